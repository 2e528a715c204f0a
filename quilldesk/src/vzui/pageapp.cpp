// The offline view of the active application for the command rules.
#include "vzui/pageapp.h"

#include "canvas/objectchild.h"
#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/vzcontroller.h"

namespace {

ObjectChild* ActivePane()
{
    // The frame object can exist without a window, so its handle is checked before the active page
    // is asked for.
    UIMDIFrame* frame = UIApp::MainFrame();
    return frame && frame->GetHandle() ? PagePaneOf(frame->ActivePageWindow()) : nullptr;
}

// Holds no state: each answer that depends on the pane looks it up afresh, so one instance serves
// whichever page window is active.
class PageWindowApp : public VZActiveApp {
public:
    int GetSelectionKind() override
    {
        // The first selected object alone decides the kind; with nothing selected, or an object of
        // another class, the answer is 0.
        ObjectChild* pane = ActivePane();
        UIObject* first = pane ? pane->FirstSelected() : nullptr;
        switch (first ? first->isA() : 0) {
        case PowerBlockClassId: return 1;
        case TextNoteClassId: return 2;
        case GotoClassId: return 3;
        default: return 0;
        }
    }
    int GetSelectionCount() override
    {
        ObjectChild* pane = ActivePane();
        return pane ? pane->SelectionCount() : 0;
    }
    bool IsEditingTextNote() override
    {
        ObjectChild* pane = ActivePane();
        return pane && pane->PointerMode() == 7;
    }
    // A program file is neither part of a server application nor exported.
    bool IsComplete() override { return false; }
    bool IsExported() override { return false; }
    int GetImportCount() override { return 0; }
    int GetZoomLevel() override
    {
        ObjectChild* pane = ActivePane();
        return pane ? pane->GetZoom() : 100;
    }
    // A zoom set through this view is ignored; GetZoomLevel reports the pane's own zoom, or 100
    // without a pane.
    void SetZoomLevel(int) override {}
};

} // namespace

VZActiveApp* ActivePageWindowApp()
{
    // The object lives until the program ends, so a caller's pointer stays valid even after the
    // page window closes; its methods then fall back to their answers for no pane.
    static PageWindowApp app;
    UIMDIFrame* frame = UIApp::MainFrame();
    return frame && frame->GetHandle() && frame->ActivePageWindow() ? &app : nullptr;
}

bool PageClipboardHoldsObjects() { return UIMDIFrame::ClipboardHoldsObjects(); }
