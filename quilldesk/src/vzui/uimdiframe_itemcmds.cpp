// The Define menu's item commands: the controller runs the voice and fax item dialogs of the
// active application.
#include "vzui/uimdiframe.h"

#include "vzui/editmdi.h"
#include "vzui/uilayout.h"
#include "vzui/uipane.h"
#include "vzui/vzcontroller.h"

namespace {

// The item lists belong to the page window's application: without one the status line
// says so; a note being edited there is ended first, so its text is kept.
bool ReadyForItemList(UIMDIFrame& frame)
{
    EditMDI* window = frame.ActivePageWindowOrWarn();
    if (!window)
        return false;
    if (UIPane* pane = window->FindPane(PanePage))
        pane->EndTextNoteEdit();
    return true;
}

} // namespace

void UIMDIFrame::CmVoiceItems()
{
    if (!ReadyForItemList(*this))
        return;
    if (VZController* controller = VZController::Get())
        controller->DefineVoiceItems();
}

void UIMDIFrame::CmFaxItems()
{
    if (!ReadyForItemList(*this))
        return;
    if (VZController* controller = VZController::Get())
        controller->DefineFaxItems();
}
