// Property sheets over the window layer's PropertySheet. Pages attach to their objects when
// their windows are initialised; the sheet attaches from the layer's creation callback.
#include "owl/propsht.h"

#include "internal.h"

#include "owl/module.h"

#include "windows.h"

namespace {

// The sheet being run, for the creation callback, which carries no value of its own.
thread_local TPropertySheet* t_starting = nullptr;

} // namespace

// ---- pages --------------------------------------------------------------------------------

TPropertyPage::TPropertyPage(TPropertySheet* parent, int templateId, TModule* module)
    : TDialog(parent, templateId, module) {
    PageInfo.dwSize = sizeof(PROPSHEETPAGE);
    PageInfo.dwFlags = PSP_DEFAULT;
    PageInfo.pszTemplate = MAKEINTRESOURCE(templateId);
    PageInfo.pfnDlgProc = PageDialogProc;
    // The page object travels in lParam, which is how PageDialogProc finds it when the window
    // appears.
    PageInfo.lParam = reinterpret_cast<LPARAM>(this);
}

TPropertySheet* TPropertyPage::GetSheet() const { return dynamic_cast<TPropertySheet*>(GetParentO()); }

INT_PTR CALLBACK TPropertyPage::PageDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the first WM_INITDIALOG passes. Once the page is attached, its messages go to
    // StdWndProc and come back here through the dialog's previous procedure; FALSE then asks for
    // the dialog's default handling.
    if (msg != WM_INITDIALOG || TWindow::GetWindowPtr(hwnd)) return FALSE;
    // The window layer hands the page its PROPSHEETPAGE; its lParam is the page object.
    auto* info = reinterpret_cast<PROPSHEETPAGE*>(lParam);
    auto* page = info ? reinterpret_cast<TPropertyPage*>(info->lParam) : nullptr;
    if (!page) return FALSE;
    page->Attach(hwnd);
    // This message was sent before Attach put StdWndProc in place, so it is handed to the object
    // directly; otherwise the page would miss its own WM_INITDIALOG.
    return TWindowAccess::Receive(*page, msg, wParam, lParam);
}

// ---- sheets -------------------------------------------------------------------------------

TPropertySheet::TPropertySheet(TWindow* parent, const char* title, unsigned startPage, bool isWizard, DWORD flags,
                               TModule* module)
    : TWindow(parent, title, module), StartPage(startPage), Flags(flags | PSH_NOAPPLYNOW) {
    // The TWindow constructor marks any window with a parent for automatic creation, but a sheet
    // gets its window only from Execute.
    DisableAutoCreate();
    if (isWizard) Flags |= PSH_WIZARD;
}

void TPropertySheet::AddPage(TPropertyPage& page) {
    if (page.GetParentO() != this) page.SetParent(this);
    Pages.push_back(&page);
}

int CALLBACK TPropertySheet::SheetCallback(HWND hwnd, UINT msg, LPARAM) {
    if (msg != PSCB_INITIALIZED || !t_starting) return 0;
    TPropertySheet* sheet = t_starting;
    // Cleared at once, so that no later callback can attach this sheet a second time.
    t_starting = nullptr;
    sheet->Attach(hwnd);
    // The sheet's WM_CREATE went by before Attach, so the set-up that WindowProc does on that
    // message is called here.
    sheet->SetupWindow();
    return 0;
}

int TPropertySheet::Execute() {
    if (HWindow || Pages.empty()) return -1;
    std::vector<HPROPSHEETPAGE> handles;
    for (TPropertyPage* page : Pages) {
        // Works on a copy, so PageInfo keeps a null hInstance and the module is looked up afresh
        // at each run.
        PROPSHEETPAGE info = page->PageInfo;
        if (!info.hInstance) info.hInstance = page->GetModule()->GetHandle();
        handles.push_back(::CreatePropertySheetPage(&info));
    }
    PROPSHEETHEADER header{};
    header.dwSize = sizeof header;
    header.dwFlags = Flags | PSH_USECALLBACK;
    header.hwndParent = Parent ? Parent->GetHandle() : nullptr;
    header.hInstance = GetModule()->GetHandle();
    header.pszCaption = Title.c_str();
    header.nPages = static_cast<UINT>(handles.size());
    header.nStartPage = StartPage;
    header.phpage = handles.data();
    header.pfnCallback = SheetCallback;
    // A sheet may be started while another is still starting; the earlier value is put back after
    // the run. That also removes this pointer if the callback never came.
    TPropertySheet* outer = t_starting;
    t_starting = this;
    SetFlag(wfModal);
    INT_PTR result = ::PropertySheet(&header);
    ClearFlag(wfModal);
    t_starting = outer;
    for (HPROPSHEETPAGE h : handles) ::DestroyPropertySheetPage(h);
    return static_cast<int>(result);
}

LRESULT TPropertySheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A close request becomes a click on Cancel, so the property sheet ends its own modal run.
    // TWindow::EvClose would instead destroy the window and delete this object.
    if (msg == WM_CLOSE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(HWindow, IDCANCEL)));
        return 0;
    }
    return TWindow::WindowProc(msg, wParam, lParam);
}
