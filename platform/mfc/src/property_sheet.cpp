// Property sheets: the pages' notifications go to their objects, and the sheet's window is
// subclassed so that the sheet object sees its buttons first.
#include "mfc/property_sheet.h"

#include "mfc/module_state.h"

#include <windows.h>

#include <map>

namespace {

// The sheet being made, for the creation callback, which carries no value of its own.
thread_local CPropertySheet* t_creating = nullptr;

// Finds the sheet object for a window. SheetCallback adds the entry; WM_NCDESTROY, the end of
// DoModal or the destructor removes it, and removing it twice does no harm.
std::map<HWND, CPropertySheet*>& Sheets() {
    static std::map<HWND, CPropertySheet*> sheets;
    return sheets;
}

}  // namespace

// ---- pages --------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, const char* caption) : CDialog(templateId), caption_(caption ? caption : "") {}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // The window layer hands the page its PROPSHEETPAGE; its lParam is the page object.
        auto* psp = reinterpret_cast<PROPSHEETPAGE*>(lParam);
        // Only WM_INITDIALOG is unwrapped this way; in other messages lParam has its ordinary
        // meaning and passes through as it came.
        return CDialog::DialogProc(hwnd, msg, wParam, psp->lParam);
    }
    return CDialog::DialogProc(hwnd, msg, wParam, lParam);
}

// The return value says whether the notification was handled; the page's answer to the sheet
// travels in *result. PSN_RESET and PSN_HELP leave *result untouched.
BOOL CPropertyPage::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; return TRUE;
    // The sense is inverted: TRUE in *result keeps the page active, so a true OnKillActive must
    // become FALSE. PSN_WIZFINISH works the same way.
    case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; return TRUE;
    case PSN_WIZNEXT: *result = OnWizardNext(); return TRUE;
    case PSN_WIZBACK: *result = OnWizardBack(); return TRUE;
    case PSN_WIZFINISH: *result = OnWizardFinish() ? FALSE : TRUE; return TRUE;
    case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
    case PSN_RESET: OnReset(); return TRUE;
    case PSN_HELP: OnHelp(); return TRUE;
    default: return FALSE;
    }
}

// ---- sheets -------------------------------------------------------------------------------

CPropertySheet::CPropertySheet(const std::string& caption, HWND parent, UINT startPage)
    : caption_(caption), parent_(parent), startPage_(startPage) {}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd) Sheets().erase(m_hWnd);
}

// Only the pointer is kept, and nothing here deletes it, so the page must outlive its use by the
// sheet. The order of the calls is the order of the page indexes.
void CPropertySheet::AddPage(CPropertyPage* page) {
    page->sheet_ = this;
    pages_.push_back(page);
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == page) return static_cast<int>(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    int i = GetActiveIndex();
    return i >= 0 ? pages_[static_cast<std::size_t>(i)] : nullptr;
}

// Asks the sheet for its current page window, reads the answer from DWLP_MSGRESULT and matches it
// against the page objects. Without a sheet window, or without a match, the answer is -1.
int CPropertySheet::GetActiveIndex() const {
    if (!m_hWnd) return -1;
    SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
    auto page = reinterpret_cast<HWND>(GetWindowLongPtr(m_hWnd, DWLP_MSGRESULT));
    // The null test matters: a page without a window has a null m_hWnd and would otherwise match a
    // null answer.
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (page && pages_[i]->m_hWnd == page) return static_cast<int>(i);
    return -1;
}

// Before the window exists the index is only stored for DoModal. Afterwards the active page is
// read back, because the current page can refuse to give way. With three pages, index 3 is
// rejected.
bool CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return false;
    if (!m_hWnd) {
        startPage_ = static_cast<UINT>(index);
        return true;
    }
    SendMessage(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return GetActiveIndex() == index;
}

// Without a window the flags are dropped, not remembered for later.
void CPropertySheet::SetWizardButtons(DWORD flags) const {
    if (m_hWnd) SendMessage(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void CPropertySheet::SetTitle(const std::string& title) {
    caption_ = title;
    if (m_hWnd) ::SetWindowText(m_hWnd, title.c_str());
}

BOOL CPropertySheet::OnCommand(WPARAM, LPARAM) { return FALSE; }

INT_PTR CPropertySheet::DoModal() {
    // These records and the captions they point to must stay in place until PropertySheet returns.
    std::vector<PROPSHEETPAGE> psps(pages_.size());
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PROPSHEETPAGE& p = psps[i];
        p = {};
        p.dwSize = sizeof(PROPSHEETPAGE);
        p.dwFlags = pages_[i]->caption_.empty() ? PSP_DEFAULT : PSP_USETITLE;
        p.hInstance = AfxGetResourceHandle();
        p.pszTemplate = MAKEINTRESOURCE(pages_[i]->templateId_);
        p.pszTitle = pages_[i]->caption_.c_str();
        p.pfnDlgProc = &CPropertyPage::PageProc;
        p.lParam = reinterpret_cast<LPARAM>(pages_[i]);
    }
    // Works on a copy, so flags set in m_psh beforehand are kept and m_psh itself stays unchanged
    // between runs.
    PROPSHEETHEADER h = m_psh;
    h.dwSize = sizeof h;
    h.dwFlags |= PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | (wizard_ ? PSH_WIZARD : 0);
    h.hwndParent = parent_;
    h.hInstance = AfxGetResourceHandle();
    h.pszCaption = caption_.c_str();
    h.nPages = static_cast<UINT>(psps.size());
    h.nStartPage = startPage_;
    h.ppsp = psps.data();
    h.pfnCallback = &CPropertySheet::SheetCallback;
    // Saved and restored so that a sheet opened from within another one on this thread leaves the
    // outer sheet's pointer intact.
    CPropertySheet* outer = t_creating;
    t_creating = this;
    INT_PTR result = PropertySheet(&h);
    t_creating = outer;
    if (m_hWnd) Sheets().erase(m_hWnd);
    m_hWnd = nullptr;
    // The handles are cleared so that the same objects can run again without stale windows.
    for (CPropertyPage* page : pages_) page->m_hWnd = nullptr;
    return result;
}

int CALLBACK CPropertySheet::SheetCallback(HWND hwnd, UINT msg, LPARAM) {
    CPropertySheet* self = t_creating;
    if (msg != PSCB_INITIALIZED || !self || !hwnd) return 0;
    self->m_hWnd = hwnd;
    // The map entry and the old procedure are stored before the window procedure is replaced,
    // since SheetWndProc needs both from its first message.
    Sheets()[hwnd] = self;
    self->sheetProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CPropertySheet::SheetWndProc));
    ::SetWindowText(hwnd, self->caption_.c_str());
    return 0;
}

// Offers WM_COMMAND to the sheet object first; a true OnCommand stops the message there, and
// everything else goes on to the original procedure.
LRESULT CALLBACK CPropertySheet::SheetWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Sheets().find(hwnd);
    if (it == Sheets().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    CPropertySheet* self = it->second;
    // Read before OnCommand runs, so forwarding does not touch the sheet object afterwards.
    WNDPROC next = self->sheetProc_;
    if (msg == WM_COMMAND && self->OnCommand(wParam, lParam)) return 0;
    if (msg == WM_NCDESTROY) Sheets().erase(hwnd);
    return CallWindowProc(next, hwnd, msg, wParam, lParam);
}
