#include "model/lsmsg.h"

#include <string>

#include "model/lsmsgids.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/progdir.h"

namespace {

constexpr const char* kTemplate = "QDLM_LS_MSG";

// The template's module: the program's own resources first, then the dialog library the
// designer loads at start for templates it does not hold itself.
HINSTANCE TemplateModule()
{
    HMODULE program = GetModuleHandle(nullptr);
    if (FindResource(program, kTemplate, RT_DIALOG))
        return program;
    HMODULE library = GetModuleHandle("quilldlg.dll");
    if (library && FindResource(library, kTemplate, RT_DIALOG))
        return library;
    return nullptr;
}

} // namespace

TLSMsg::TLSMsg(HWND parent, short* answerMode, const std::string& message)
    : parent_(parent), answerMode_(answerMode), message_(message)
{
    *answerMode_ = LoadSaveAsk;
}

INT_PTR TLSMsg::Execute()
{
    HINSTANCE module = TemplateModule();
    if (!module) {
        MessageBox(parent_, "Unable to load dialog.", "Error", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    return DialogBoxParam(module, kTemplate, parent_, DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK TLSMsg::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        reinterpret_cast<TLSMsg*>(lParam)->SetupWindow(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<TLSMsg*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (msg != WM_COMMAND || !self)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_LSMSG_NOMORE:
        if (HIWORD(wParam) == BN_CLICKED)
            self->ToggleAnswerMode();
        return TRUE;
    case IDOK:
    case IDCANCEL:
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    case IDHELP:
        self->CmHelp(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

void TLSMsg::SetupWindow(HWND dialog)
{
    SetDlgItemText(dialog, IDC_LSMSG_TEXT, message_.c_str());
    CheckDlgButton(dialog, IDC_LSMSG_NOMORE, BST_UNCHECKED);
}

void TLSMsg::ToggleAnswerMode()
{
    *answerMode_ = *answerMode_ == LoadSaveGoOn ? LoadSaveAsk : LoadSaveGoOn;
}

// The dialog has no help key of its own: Help opens the contents of the designer's help.
void TLSMsg::CmHelp(HWND dialog)
{
    char folder[VZ_MAX_PATH] = "";
    GetHelpDir(folder);
    std::string path = std::string(folder) + "quilldesk.hlp>proc4";
    if (!WinHelp(dialog, path.c_str(), HELP_CONTENTS, 0))
        MessageBoxPrintf("Could not load WinHelp program.", "Quillmaker", MB_OK | MB_ICONWARNING);
}

// Owned by the main window, which stays disabled while it asks: a second load or save
// started from the frame in the middle of this one would share its state.
int LoadSaveDialogQuestion::Ask(short* answerMode, const std::string& message)
{
    TLSMsg dialog(VZGetMainWindow(), answerMode, message);
    return dialog.Execute() == IDOK ? 1 : 0;
}
