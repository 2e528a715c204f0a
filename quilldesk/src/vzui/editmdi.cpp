#include "vzui/editmdi.h"

#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/uicommandlink.h"
#include "vzui/vzcontroller.h"

#include <cstdio>

DEFINE_RESPONSE_TABLE1(EditMDI, UIMDIChild)
    EV_WM_MDIACTIVATE,
END_RESPONSE_TABLE;

EditMDI::EditMDI(TMDIClient& client, const LayoutGroup& group, Program* program, Page* page, const char* title)
    : UIMDIChild(client, group, title), ShownProgram(program), ShownPage(page),
      WindowNumber(program ? program->openPageWindows + 1 : 1) {
    MakePanes({PanePage});
}

EditMDI::~EditMDI() {
    // The last window of a program deletes it, also when the frame is being destroyed with the
    // application around it (the designer ends) and can no longer be found.
    UIMDIFrame* frame = UIApp::MainFrame();
    if (ShownProgram) {
        bool last = ShownProgram->openPageWindows-- == 1;
        if (last) {
            if (frame && frame->GetCurrentProgram() == ShownProgram) frame->SetCurrentProgram(nullptr);
            // The panes' display objects point into the program: they go first.
            for (TWindow* child : std::vector<TWindow*>(GetChildren()))
                if (dynamic_cast<UIPane*>(child)) delete child;
            if (frame && frame->GetCurrentPage() && frame->GetCurrentPage()->GetProgram() == ShownProgram)
                frame->ForgetCurrentPage();
            delete ShownProgram;
            ShownProgram = nullptr;
            ShownPage = nullptr;
        }
    }
    if (frame) frame->RemovePageWindow(this);
}

void EditMDI::RenumberAfterClose(int number) {
    if (number < WindowNumber) --WindowNumber;
}

void EditMDI::EvMDIActivate(HWND activated, HWND deactivated) {
    if (activated == GetHandle()) {
        ShownProgram->Activate();
        ShownPage->Activate();
        if (UIMDIFrame* frame = UIApp::MainFrame()) {
            frame->SetCurrentProgram(ShownProgram);
            frame->SetCurrentPage(ShownPage);
        }
    } else if (deactivated != GetHandle()) {
        MessageBoxById(32, "Error!", MB_ICONEXCLAMATION);
    }
    commandlink::RefreshCommands();
}

bool EditMDI::CanClose() {
    UIMDIFrame* frame = UIApp::MainFrame();
    if (frame && frame->IsClosing()) {
        // The frame asks every window first and closes the applications only when all
        // agreed; a program shown in several windows is asked about once.
        if (frame->HasAgreedToClose(ShownProgram)) return true;
        if (!AskToSave()) return false;
        frame->AgreeToClose(this);
        return true;
    }
    // Another window still shows the program: it keeps the program open and asks later.
    if (ShownProgram && ShownProgram->openPageWindows > 1) return true;
    if (!AskToSave()) return false;
    if (VZController* controller = VZController::Get()) controller->CloseApplication();
    return true;
}

bool EditMDI::AskToSave() {
    UIMDIFrame* frame = UIApp::MainFrame();
    // The user sees which program the question is about.
    if (frame && (frame->IsClosing() || (ShownProgram && ShownProgram->IsModified()))) frame->ActivatePageWindow(this);
    if (!ShownProgram || !ShownProgram->IsModified()) return true;
    char name[260];
    std::string base = UIMDIFrame::BaseName(ShownProgram->FilePath());
    std::snprintf(name, sizeof name, "Save changes to %.120s?", base.c_str());
    int answer = ::MessageBox(GetHandle(), name, "Quillmaker", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return true;
    // Without a controller the program is a local file only: the frame saves it.
    VZController* controller = VZController::Get();
    return controller ? controller->SaveApplication() == 0 : frame && frame->SaveActiveProgram();
}

void EditMDI::ObjectChanged(UIObject* object, int kind, int flags) {
    if (!object || !object->IsProgramObject()) return;
    auto* programObject = static_cast<ProgramObject*>(object);
    if (programObject->GetPage() != ShownPage) return;
    if (object == ShownPage) {
        if (kind == 3)
            ShutDownWindow(); // the page is gone: nothing to ask
        else
            RefreshPanes();
        return;
    }
    UIMDIChild::ObjectChanged(object, kind, flags);
}
