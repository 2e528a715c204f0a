/*
 * Looks for a dialog's template while the dialog is constructed and remembers the outcome, so that
 * running or creating it later can refuse without entering the framework. Help goes from a key to
 * a context number and then to WinHelp, with the help folder worked out again at each call. A
 * missing template or a failed help start is told in a message box.
 */
#include "vzui/uidialog.h"

#include <filesystem>
#include <memory>
#include <string>

#include <owl/module.h>
#include <quillhelp.h>
#include <windows.h>

#include "vzcommon/msgbox.h"
#include "vzcommon/progdir.h"
#include "vzui/dialogrules.h"

namespace {

constexpr const char* kDialogLibrary = "quilldlg.dll";

// The null test matters because FindResource takes a null module to mean the program's own file.
bool HasDialog(HINSTANCE module, const char* name) { return module && FindResource(module, name, RT_DIALOG); }

// The dialog library as a module of the framework, once it is loaded.
TModule* DialogLibrary()
{
    // Kept between calls and rebuilt when the library turns up at another handle, as it can after
    // being unloaded and loaded again.
    static std::unique_ptr<TModule> library;
    HINSTANCE handle = GetModuleHandle(kDialogLibrary);
    if (!handle)
        return nullptr;
    if (!library || library->GetHandle() != handle)
        library = std::make_unique<TModule>(kDialogLibrary, handle);
    return library.get();
}

} // namespace

DEFINE_RESPONSE_TABLE1(TBaseDialog, TDialog)
EV_COMMAND(IdHelpButton, CmHelp),
END_RESPONSE_TABLE;

TBaseDialog::TBaseDialog(TWindow* parent, const char* templateName, TModule* module)
    : TDialog(parent, templateName, module)
{
    // The base was constructed with the caller's module as given; SetModule then points it at the
    // one that holds the template. A template found only in the library therefore ends with the
    // library's module, even if the caller named another.
    TModule* own = module ? module : &GetProgramModule();
    if (HasDialog(own->GetHandle(), templateName)) {
        SetModule(own);
        templateFound_ = true;
    } else if (TModule* library = DialogLibrary(); library && HasDialog(library->GetHandle(), templateName)) {
        SetModule(library);
        templateFound_ = true;
    } else {
        BWCCMessageBox(parent ? parent->GetHandle() : nullptr, "Unable to load dialog.", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
    }
}

TBaseDialog::~TBaseDialog() = default;

int TBaseDialog::Execute()
{
    // Without its template the dialog cannot run: the caller sees a cancel.
    return templateFound_ ? TDialog::Execute() : IDCANCEL;
}

bool TBaseDialog::Create() { return templateFound_ && TDialog::Create(); }

void TBaseDialog::GetWindowClass(WNDCLASS& wc)
{
    TDialog::GetWindowClass(wc);
    // Without CS_GLOBALCLASS the window class stays local to the module that registers it.
    wc.style &= ~CS_GLOBALCLASS;
}

void TBaseDialog::SetHelpKey(const char* key) { helpContext_ = FindHelpID(key); }

void TBaseDialog::CmHelp() { ShowDesignerHelp(GetHandle(), helpContext_, false); }

std::string DesignerHelpFolder()
{
    char folder[VZ_MAX_PATH] = "";
    GetHelpDir(folder);
    if (folder[0])
        return folder;
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    // Two steps up from the executable: a program at /opt/desk/bin/app gives /opt/desk/help/. If
    // the link cannot be read the result is empty, and ShowDesignerHelp then passes a bare file
    // name.
    return (program.parent_path().parent_path() / "help").string() + "/";
}

void ShowDesignerHelp(HWND window, unsigned long context, bool ownerBox)
{
    // In WinHelp's file>window form, the part after the > names the help window that shows the
    // topic.
    std::string path = DesignerHelpFolder() + "quilldesk.hlp>proc4";
    BOOL shown = context ? WinHelp(window, path.c_str(), HELP_CONTEXT, context)
                         : WinHelp(window, path.c_str(), HELP_CONTENTS, 0);
    if (shown)
        return;
    if (ownerBox)
        WindowMessageBoxPrintf(window, "Could not load WinHelp program.", "Quillmaker", MB_OK | MB_ICONWARNING);
    else
        MessageBoxPrintf("Could not load WinHelp program.", "Quillmaker", MB_OK | MB_ICONWARNING);
}

int BWCCMessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    return MessageBox(owner, text, caption, style);
}
