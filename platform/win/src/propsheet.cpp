// Property sheets and wizards. The sheet is a dialog of its own whose procedure keeps the
// pages: each page is a child dialog made from its template when first shown, told of
// activation and of the sheet's buttons through WM_NOTIFY, and answers in DWLP_MSGRESULT.
#include "internal/control.h"
#include "internal/dialog_impl.h"
#include "internal/resource_data.h"

#include "windows.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

// What a HPROPSHEETPAGE points to. The bytes may run past PROPSHEETPAGE, because callers append
// data of their own to it, so page() gives a view into the vector and holds only while the vector
// is not resized.
struct PSP {
    std::vector<unsigned char> copy;  // the caller's PROPSHEETPAGE, dwSize bytes of it
    PROPSHEETPAGE* page() { return reinterpret_cast<PROPSHEETPAGE*>(copy.data()); }
};

namespace win::detail {

namespace {

// In dialog units, not pixels; MakeSheet lays out with them and converts the page area later.
constexpr int kMargin = 7, kButtonW = 50, kButtonH = 14, kGap = 4, kTabH = 14;

void FilterSheetKeys();

struct SheetPage {
    HPROPSHEETPAGE psp = nullptr;
    bool owned = false;  // made here from a PROPSHEETPAGE array
    DialogTemplate tmpl;
    // Null until the page is first shown. Code that talks to all pages skips those without a
    // window.
    HWND hwnd = nullptr;
};

struct Sheet {
    DWORD flags = 0;
    HINSTANCE instance = nullptr;
    std::vector<SheetPage> pages;
    // -1 until the first Activate succeeds.
    int current = -1;
    // Null in a wizard, and tested in several places to tell the two kinds apart.
    HWND tab = nullptr;
    RECT area{};  // where pages go, in the sheet's client coordinates
    bool changed = false;
    // Releases only the pages made here; handles that came in through phpage are left alone.
    ~Sheet() {
        for (SheetPage& p : pages)
            if (p.owned) DestroyPropertySheetPage(p.psp);
    }
};

// The map holds pointers so that a Sheet keeps its address when others come and go. Alive depends
// on this, as it compares addresses.
std::map<HWND, std::unique_ptr<Sheet>>& Sheets() {
    static std::map<HWND, std::unique_ptr<Sheet>> sheets;
    return sheets;
}

Sheet* SheetOf(HWND hwnd) {
    auto it = Sheets().find(hwnd);
    return it == Sheets().end() ? nullptr : it->second.get();
}

// Whether the sheet is still there: a page may destroy it from any notification.
bool Alive(HWND sheet, const Sheet& s) { return SheetOf(sheet) == &s; }

std::optional<DialogTemplate> PageTemplate(HPROPSHEETPAGE psp) {
    PROPSHEETPAGE* p = psp->page();
    // A template in memory comes without its length, so 16 MiB is given as the upper bound for
    // parsing.
    if (p->dwFlags & PSP_DLGINDIRECT) return ParseDialogTemplate(p->pResource, 1u << 24);
    ResourceBytes b = FindResourceBytes(p->hInstance, p->pszTemplate, RT_DIALOG);
    return b ? ParseDialogTemplate(b.data, b.size) : std::nullopt;
}

LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam = 0) {
    // A page without a window answers 0, which callers take as agreement.
    if (!page) return 0;
    // On the stack, so the notification must be sent, never posted.
    PSHNOTIFY n{};
    n.hdr.hwndFrom = sheet;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Creates the page's window once and gives back the same one afterwards. s.area must be set before
// the first call, since the page is sized to it whatever its template says.
HWND MakePage(HWND sheet, Sheet& s, SheetPage& page) {
    if (page.hwnd) return page.hwnd;
    // A copy, so that the style changes below leave the stored template as it was loaded.
    DialogTemplate t = page.tmpl;
    // Page templates are usually disabled until the sheet shows them: a page is enabled here.
    t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
    PROPSHEETPAGE* p = page.psp->page();
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback) p->pfnCallback(nullptr, PSPCB_CREATE, p);
    // The page's dialog procedure gets the stored PROPSHEETPAGE as the lParam of WM_INITDIALOG,
    // and finds there any data the caller appended.
    page.hwnd = CreateDialogFromTemplate(p->hInstance ? p->hInstance : s.instance, t, sheet, p->pfnDlgProc,
                                         reinterpret_cast<LPARAM>(p));
    if (page.hwnd) MoveWindow(page.hwnd, s.area.left, s.area.top, s.area.right - s.area.left, s.area.bottom - s.area.top, FALSE);
    return page.hwnd;
}

// Sets all three buttons from one mask; what it does not name is disabled. Next and Finish share a
// place, so one is hidden when the other shows. PSWIZB_BACK with PSWIZB_FINISH enables Back, hides
// Next and shows Finish enabled.
void SetWizardButtons(HWND sheet, DWORD buttons) {
    EnableWindow(GetDlgItem(sheet, ID_WIZBACK), (buttons & PSWIZB_BACK) != 0);
    EnableWindow(GetDlgItem(sheet, ID_WIZNEXT), (buttons & PSWIZB_NEXT) != 0);
    // PSWIZB_DISABLEDFINISH also shows Finish, and the last EnableWindow leaves it grey.
    bool finish = buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    ShowWindow(GetDlgItem(sheet, ID_WIZNEXT), finish ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(sheet, ID_WIZFINISH), finish ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(sheet, ID_WIZFINISH), (buttons & PSWIZB_FINISH) != 0);
    // Return presses the button that goes on: Next, or Finish on the last page.
    SendMessage(sheet, DM_SETDEFID, finish ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

// The keys after a page is shown, as the dialog manager gives them (an edit's text selected):
// a wizard's go to the page's first control, or, where it has none, to the button that goes on
// when they were on the page left. A tabbed sheet's go to the page's first control as the sheet
// opens (unless the page chose another) and when they were on the page left, now hidden;
// elsewhere (the tabs clicked) they stay.
void FocusShownPage(HWND sheet, const Sheet& s, HWND old, HWND page) {
    if (!Alive(sheet, s) || !IsWindow(page)) return;
    const HWND focus = GetFocus();
    const HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    // Lost means no focus at all, focus outside the sheet, or focus in the page just hidden.
    const bool lost = !focus || !IsChild(sheet, focus) || (old && IsChild(old, focus));
    // The last part lets an opening tabbed sheet through when the focus is already on the first
    // control, so that SetDialogFocus still treats it as the dialog manager would.
    if (!(s.flags & PSH_WIZARD) && !lost && !(!old && focus == first)) return;
    if (first) {
        SetDialogFocus(first);
    } else if (lost) {
        // The low word of DM_GETDEFID is the button's id; the high word only says that there is
        // one.
        HWND to = s.tab ? s.tab : GetDlgItem(sheet, LOWORD(SendMessage(sheet, DM_GETDEFID, 0, 0)));
        if (to && IsWindowVisible(to) && IsWindowEnabled(to)) SetFocus(to);
    }
}

// Makes page i the shown one; asks the current page first unless told it already agreed.
bool Activate(HWND sheet, Sheet& s, int i, bool askCurrent) {
    // An index out of range is refused, which is how Back on the first page and Next on the last
    // end quietly.
    if (i < 0 || i >= static_cast<int>(s.pages.size())) return false;
    if (i == s.current) return true;
    HWND old = s.current >= 0 ? s.pages[s.current].hwnd : nullptr;
    // A nonzero answer to PSN_KILLACTIVE keeps the current page. Every notification may destroy
    // the sheet, so s is not touched again before Alive has been asked.
    if (askCurrent && old && NotifyPage(sheet, old, PSN_KILLACTIVE)) return false;
    if (!Alive(sheet, s)) return false;
    // Made before the old page is hidden, so a page that cannot be created leaves the old one in
    // place.
    HWND page = MakePage(sheet, s, s.pages[i]);
    if (!page || !Alive(sheet, s)) return false;
    if (old) ShowWindow(old, SW_HIDE);
    // Changed before PSN_SETACTIVE, so a page that asks for the current page in its handler gets
    // itself.
    s.current = i;
    if (s.tab) SendMessage(s.tab, TCM_SETCURSEL, i, 0);
    // A default set before PSN_SETACTIVE, so that the page can answer with PSM_SETWIZBUTTONS and
    // have the last word. Finish appears only if a page asks for it.
    if (s.flags & PSH_WIZARD) SetWizardButtons(sheet, (i > 0 ? PSWIZB_BACK : 0) | PSWIZB_NEXT);
    // Sent while the page is still hidden, so it can fill its controls before they are seen.
    NotifyPage(sheet, page, PSN_SETACTIVE);
    ShowWindow(page, SW_SHOW);
    FocusShownPage(sheet, s, old, page);
    return true;
}

// OK and Apply: every page made so far applies; one that refuses becomes the shown one.
bool ApplyAll(HWND sheet, Sheet& s, bool closing) {
    HWND cur = s.current >= 0 ? s.pages[s.current].hwnd : nullptr;
    // The current page is asked first; if it refuses, no page is told to apply.
    if (cur && NotifyPage(sheet, cur, PSN_KILLACTIVE)) return false;
    // Alive comes first in the condition because s.pages is gone once the sheet is.
    for (int i = 0; Alive(sheet, s) && i < static_cast<int>(s.pages.size()); ++i) {
        HWND page = s.pages[i].hwnd;
        if (!page) continue;
        // The lParam tells the page whether the sheet is about to close: 1 for OK, 0 for Apply.
        LRESULT r = NotifyPage(sheet, page, PSN_APPLY, closing);
        if (!Alive(sheet, s)) return false;
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            // Not asked again, since the current page agreed above. Pages earlier in the list have
            // already applied and are not undone.
            Activate(sheet, s, i, false);
            return false;
        }
    }
    if (!Alive(sheet, s)) return false;
    s.changed = false;
    EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);
    return true;
}

void Close(HWND sheet, INT_PTR result) {
    DialogState* d = FindDialog(sheet);
    // A modal sheet runs in a loop that EndDialog ends with the result; a modeless one is simply
    // destroyed and the result has no receiver.
    if (d && d->modal) EndDialog(sheet, result);
    else DestroyWindow(sheet);
}

bool Cancel(HWND sheet, Sheet& s) {
    HWND cur = s.current >= 0 ? s.pages[s.current].hwnd : nullptr;
    // A nonzero answer keeps the sheet open. Otherwise each page with a window gets PSN_RESET
    // before the sheet closes.
    if (cur && NotifyPage(sheet, cur, PSN_QUERYCANCEL)) return false;
    for (std::size_t i = 0; Alive(sheet, s) && i < s.pages.size(); ++i)
        if (s.pages[i].hwnd) NotifyPage(sheet, s.pages[i].hwnd, PSN_RESET);
    // A page may already have destroyed the sheet from its PSN_RESET.
    if (IsWindow(sheet)) Close(sheet, 0);
    return true;
}

// A wizard step: the page's answer 0 moves by one, -1 stays, another value names the
// page (its template id) to go to.
void WizardStep(HWND sheet, Sheet& s, UINT code, int direction) {
    HWND cur = s.current >= 0 ? s.pages[s.current].hwnd : nullptr;
    LRESULT r = NotifyPage(sheet, cur, code);
    if (r == -1 || !Alive(sheet, s)) return;
    // The neighbour stays the target when the answer matches no page's id. Only templates given by
    // number can match.
    int target = s.current + direction;
    if (r != 0) {
        for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) {
            LPCSTR t = s.pages[i].psp->page()->pszTemplate;
            if (IS_INTRESOURCE(t) && reinterpret_cast<LRESULT>(t) == r) target = i;
        }
    }
    // Not asked with PSN_KILLACTIVE, as the page has just agreed through its answer to the wizard
    // notification.
    Activate(sheet, s, target, false);
}

// Returns whether the id is one of the sheet's own, which WM_COMMAND passes on as "handled".
bool PressButton(HWND sheet, Sheet& s, int id) {
    switch (id) {
    case IDOK:
        // ApplyAll returns true only while the sheet is alive, so it can be closed here.
        if (ApplyAll(sheet, s, true)) Close(sheet, 1);
        return true;
    case ID_APPLY_NOW: ApplyAll(sheet, s, false); return true;
    case IDCANCEL: Cancel(sheet, s); return true;
    case IDHELP:
        if (s.current >= 0) NotifyPage(sheet, s.pages[s.current].hwnd, PSN_HELP);
        return true;
    case ID_WIZBACK: WizardStep(sheet, s, PSN_WIZBACK, -1); return true;
    case ID_WIZNEXT: WizardStep(sheet, s, PSN_WIZNEXT, +1); return true;
    case ID_WIZFINISH: {
        HWND cur = s.current >= 0 ? s.pages[s.current].hwnd : nullptr;
        // Nonzero keeps the wizard open. Finish closes with 1, as OK does, but sends no PSN_APPLY.
        if (NotifyPage(sheet, cur, PSN_WIZFINISH)) return true;
        Close(sheet, 1);
        return true;
    }
    default: return false;
    }
}

INT_PTR CALLBACK SheetProc(HWND sheet, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The sheet is registered only after its window exists, so messages sent during creation,
    // WM_INITDIALOG among them, find no state and get the default treatment.
    Sheet* s = SheetOf(sheet);
    if (!s) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        return HIWORD(wParam) == BN_CLICKED && PressButton(sheet, *s, LOWORD(wParam));
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The tab control is the only sender listened to; a wizard has none.
        if (hdr->hwndFrom != s->tab) return FALSE;
        if (hdr->code == TCN_SELCHANGING) {
            HWND cur = s->current >= 0 ? s->pages[s->current].hwnd : nullptr;
            // TRUE stops the tab control from changing. The old page is asked here, while it is
            // still current, so TCN_SELCHANGE below activates without asking again.
            SetWindowLongPtr(sheet, DWLP_MSGRESULT, cur && NotifyPage(sheet, cur, PSN_KILLACTIVE) ? TRUE : FALSE);
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE)
            Activate(sheet, *s, static_cast<int>(SendMessage(s->tab, TCM_GETCURSEL, 0, 0)), false);
        return FALSE;
    }
    case PSM_SETCURSEL: {
        int i = static_cast<int>(wParam);
        // A page handle in lParam overrides the index in wParam when the sheet has that page.
        for (int k = 0; lParam && k < static_cast<int>(s->pages.size()); ++k)
            if (reinterpret_cast<LPARAM>(s->pages[k].psp) == lParam) i = k;
        // A dialog procedure's return value only says whether the message was handled, so the real
        // answer goes into DWLP_MSGRESULT, here and in the messages below.
        SetWindowLongPtr(sheet, DWLP_MSGRESULT, Activate(sheet, *s, i, true));
        return TRUE;
    }
    case PSM_CHANGED:
        s->changed = true;
        EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), TRUE);
        return TRUE;
    case PSM_UNCHANGED:
        s->changed = false;
        EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);
        return TRUE;
    case PSM_SETWIZBUTTONS: SetWizardButtons(sheet, static_cast<DWORD>(lParam)); return TRUE;
    case PSM_PRESSBUTTON: {
        // The order follows the PSBTN_ numbers, from PSBTN_BACK = 0 to PSBTN_HELP = 6, since
        // wParam is the index.
        static const int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
        // Posted, so the button acts after the page has finished the handler it is calling from.
        if (wParam < std::size(ids)) PostMessage(sheet, WM_COMMAND, MAKEWPARAM(ids[wParam], BN_CLICKED),
                                                 reinterpret_cast<LPARAM>(GetDlgItem(sheet, ids[wParam])));
        return TRUE;
    }
    case PSM_SETTITLE: SetWindowText(sheet, reinterpret_cast<LPCSTR>(lParam)); return TRUE;
    case PSM_SETFINISHTEXT:
        SetDlgItemText(sheet, ID_WIZFINISH, reinterpret_cast<LPCSTR>(lParam));
        // Setting the text also brings up Finish in place of Next, with Back enabled.
        SetWizardButtons(sheet, PSWIZB_BACK | PSWIZB_FINISH);
        return TRUE;
    case PSM_CANCELTOCLOSE:
        SetDlgItemText(sheet, IDCANCEL, "Close");
        EnableWindow(GetDlgItem(sheet, IDOK), FALSE);
        return TRUE;
    case PSM_GETTABCONTROL: SetWindowLongPtr(sheet, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(s->tab)); return TRUE;
    case PSM_GETCURRENTPAGEHWND:
        SetWindowLongPtr(sheet, DWLP_MSGRESULT,
                         reinterpret_cast<LONG_PTR>(s->current >= 0 ? s->pages[s->current].hwnd : nullptr));
        return TRUE;
    case PSM_ISDIALOGMESSAGE:
        SetWindowLongPtr(sheet, DWLP_MSGRESULT, IsDialogMessage(sheet, reinterpret_cast<LPMSG>(lParam)));
        return TRUE;
    // This deletes the Sheet, so s is dead from here on. Functions further up the stack find out
    // through Alive.
    case WM_NCDESTROY: Sheets().erase(sheet); return FALSE;
    default: return FALSE;
    }
}

// The position is usually 0, 0 at first; MakeSheet places the buttons when it knows how many there
// are.
DialogItemTemplate Button(const char* text, int id, int x, int y, bool def, bool visible = true) {
    DialogItemTemplate b = MakeItem(WC_BUTTON, text, id, x, y, kButtonW, kButtonH,
                                    WS_TABSTOP | (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    if (!visible) b.style &= ~WS_VISIBLE;
    return b;
}

// Collects the pages, lays out the sheet around the largest, creates it, and shows the first page.
// On failure it returns null, and the pages it made itself are released.
HWND MakeSheet(const PROPSHEETHEADER& h) {
    FilterSheetKeys();
    auto s = std::make_unique<Sheet>();
    s->flags = h.dwFlags;
    s->instance = h.hInstance;
    // The array is walked by the dwSize of its first element, because callers may use structures
    // longer than PROPSHEETPAGE; stepping by sizeof would land in the middle of the second page.
    std::size_t stride = (h.dwFlags & PSH_PROPSHEETPAGE) && h.ppsp && h.ppsp->dwSize ? h.ppsp->dwSize : sizeof(PROPSHEETPAGE);
    for (UINT i = 0; i < h.nPages; ++i) {
        SheetPage p;
        if (h.dwFlags & PSH_PROPSHEETPAGE) {
            p.psp = CreatePropertySheetPage(reinterpret_cast<LPCPROPSHEETPAGE>(
                reinterpret_cast<const unsigned char*>(h.ppsp) + static_cast<std::size_t>(i) * stride));
            p.owned = true;
        } else {
            p.psp = h.phpage[i];
        }
        auto t = p.psp ? PageTemplate(p.psp) : std::nullopt;
        if (!t) {
            // This page is not in s->pages yet, so the Sheet's destructor would miss it. The
            // earlier ones are released with s.
            if (p.owned) DestroyPropertySheetPage(p.psp);
            return nullptr;
        }
        p.tmpl = std::move(*t);
        s->pages.push_back(std::move(p));
    }
    if (s->pages.empty()) return nullptr;

    // The sheet in the pages' dialog units: the largest page, tabs above, buttons below.
    bool wizard = h.dwFlags & PSH_WIZARD;
    int pw = 0, ph = 0;
    for (const SheetPage& p : s->pages) pw = std::max<int>(pw, p.tmpl.cx), ph = std::max<int>(ph, p.tmpl.cy);
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.caption = h.pszCaption && !IS_INTRESOURCE(h.pszCaption) ? h.pszCaption : "";
    if ((h.dwFlags & PSH_PROPTITLE) && !t.caption.empty()) t.caption = "Properties for " + t.caption;
    // The sheet takes the first page's font, so that its dialog units match those the page was
    // designed in.
    t.pointSize = s->pages[0].tmpl.pointSize;
    t.face = s->pages[0].tmpl.face;
    t.weight = s->pages[0].tmpl.weight;
    // A tabbed sheet with pages of 200 by 100 gets areaTop 23, width 218, buttonsY 132 and a
    // height of 153. A wizard with the same pages gets 7, 214, 114 and 135.
    int areaTop = wizard ? kMargin : kMargin + kTabH + 2;
    int width = pw + 2 * kMargin + (wizard ? 0 : 4);
    int buttonsY = areaTop + ph + (wizard ? kMargin : kMargin + 2);
    t.cx = static_cast<short>(width);
    t.cy = static_cast<short>(buttonsY + kButtonH + kMargin);
    if (!wizard) {
        // Added before the buttons, so it comes first in the tab order.
        t.items.push_back(MakeItem(WC_TABCONTROL, "", ID_PSTABCONTROL, kMargin, kMargin, width - 2 * kMargin,
                                   buttonsY - kMargin - kGap, WS_TABSTOP | WS_CLIPSIBLINGS));
    }
    std::vector<DialogItemTemplate> buttons;
    if (wizard) {
        buttons = {Button("< &Back", ID_WIZBACK, 0, 0, false), Button("&Next >", ID_WIZNEXT, 0, 0, true),
                   Button("Finish", ID_WIZFINISH, 0, 0, false, false), Button("Cancel", IDCANCEL, 0, 0, false)};
    } else {
        buttons = {Button("OK", IDOK, 0, 0, true), Button("Cancel", IDCANCEL, 0, 0, false)};
        if (!(h.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back(Button("&Apply", ID_APPLY_NOW, 0, 0, false));
    }
    if (h.dwFlags & PSH_HASHELP) buttons.push_back(Button("Help", IDHELP, 0, 0, false));
    // Right-aligned; Finish shares Next's place.
    int x = width - kMargin;
    // Placed from the right, last button first. At width 218, Apply is at 161, Cancel at 107 and
    // OK at 53. Finish is skipped so that it uses up no width.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (it->id == ID_WIZFINISH) continue;
        x -= kButtonW;
        it->x = static_cast<short>(x), it->y = static_cast<short>(buttonsY);
        if (it->id == ID_WIZNEXT)
            for (auto& f : buttons)
                if (f.id == ID_WIZFINISH) f.x = it->x, f.y = it->y;
        x -= kGap;
    }
    for (auto& b : buttons) t.items.push_back(b);

    // PSCB_PRECREATE comes before there is a window, so the handle passed is null.
    if ((h.dwFlags & PSH_USECALLBACK) && h.pfnCallback) h.pfnCallback(nullptr, PSCB_PRECREATE, 0);
    HWND sheet = CreateDialogFromTemplate(h.hInstance, t, h.hwndParent, SheetProc, 0);
    if (!sheet) return nullptr;
    // Taken before the move; the pointer stays good until WM_NCDESTROY removes the entry.
    Sheet* state = s.get();
    Sheets()[sheet] = std::move(s);
    state->tab = GetDlgItem(sheet, ID_PSTABCONTROL);
    // Apply waits for a page to report a change with PSM_CHANGED.
    EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);

    // The pages' area: the tab control's display area, or the top of a wizard.
    RECT area{kMargin, areaTop, kMargin + pw, areaTop + ph};
    // From dialog units to pixels, in the sheet's font. A wizard uses this result; a tabbed sheet
    // replaces it below.
    MapDialogRect(sheet, &area);
    if (state->tab) {
        for (const SheetPage& p : state->pages) {
            TCITEM item{};
            item.mask = TCIF_TEXT;
            PROPSHEETPAGE* psp = p.psp->page();
            // The page's own title counts only with PSP_USETITLE and when it is text, not a
            // resource number; otherwise the template's caption is used.
            std::string title = (psp->dwFlags & PSP_USETITLE) && psp->pszTitle && !IS_INTRESOURCE(psp->pszTitle)
                                    ? psp->pszTitle
                                    : p.tmpl.caption;
            item.pszText = title.data();
            SendMessage(state->tab, TCM_INSERTITEM, SendMessage(state->tab, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
        }
        RECT tr;
        GetWindowRect(state->tab, &tr);
        POINT tl{tr.left, tr.top};
        ScreenToClient(sheet, &tl);
        RECT display{0, 0, tr.right - tr.left, tr.bottom - tr.top};
        // Turns the control's full rectangle into the part inside its tabs, counted from the
        // control's corner. With tl = (10, 10) and a display of (4, 24, 296, 196), the area is
        // (14, 34, 306, 206) in the sheet's client.
        SendMessage(state->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        area = {tl.x + display.left, tl.y + display.top, tl.x + display.right, tl.y + display.bottom};
    }
    state->area = area;

    // Page 0 opens when no template matches pStartPage or nStartPage is too large.
    int start = 0;
    if (h.dwFlags & PSH_USEPSTARTPAGE) {
        for (int i = 0; i < static_cast<int>(state->pages.size()); ++i)
            if (state->pages[i].psp->page()->pszTemplate == h.pStartPage) start = i;
    } else if (h.nStartPage < state->pages.size()) {
        start = static_cast<int>(h.nStartPage);
    }
    // Must follow the setting of area, as the first page is sized to it. If the page cannot be
    // made, the sheet is taken down, and its state goes with it.
    if (!Activate(sheet, *state, start, false)) {
        DestroyWindow(sheet);
        return nullptr;
    }
    if ((h.dwFlags & PSH_USECALLBACK) && h.pfnCallback) h.pfnCallback(sheet, PSCB_INITIALIZED, 0);
    return sheet;
}

}  // namespace

// Turns Ctrl+Tab, Ctrl+PgDn and Ctrl+PgUp into a page change for the nearest sheet above the
// window. True means the key is used up, even when the current page refused to leave.
bool SheetPageKey(HWND window, int vk, bool ctrl, bool shift, bool alt) {
    if (!ctrl || alt) return false;
    int step = 0;
    switch (vk) {
    case VK_TAB: step = shift ? -1 : 1; break;
    case VK_NEXT: step = 1; break;
    case VK_PRIOR: step = -1; break;
    default: return false;
    }
    HWND sheet = window;
    while (sheet && !SheetOf(sheet)) sheet = GetParent(sheet);
    Sheet* s = sheet ? SheetOf(sheet) : nullptr;
    // In a wizard or a sheet of one page the key is not taken and goes on to the control.
    if (!s || !s->tab || s->pages.size() < 2) return false;
    const int count = static_cast<int>(s->pages.size());
    // Adding count keeps the result from going negative: from page 0 of 3, a step of -1 gives (0 -
    // 1 + 3) % 3 = 2.
    const int next = (s->current + step + count) % count;
    // The keys stay on the tab control when they were there; otherwise they go to the new
    // page's first control, as the old page (and its focus) is hidden.
    const bool onTab = GetFocus() == s->tab;
    // A page may switch to another page or destroy the sheet while it is being activated; the
    // focus moves only if the page asked for is still the current one.
    if (Activate(sheet, *s, next, true) && Alive(sheet, *s) && !onTab && s->current == next) {
        HWND page = s->pages[static_cast<std::size_t>(next)].hwnd;
        if (HWND first = GetNextDlgTabItem(page, nullptr, FALSE)) SetDialogFocus(first);
        else SetFocus(s->tab);
    }
    return true;
}

namespace {

// The sheet's keys reach it before the control with the focus, which might take them for
// itself (a combo box steps its choice on Ctrl+PgDn, a multi-line edit types a tab).
class SheetKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The filter sees every event of the application, so it leaves early when no sheet is
        // open.
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || Sheets().empty()) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = key->modifiers();
        int vk = 0;
        switch (key->key()) {
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Key_Backtab, which therefore counts as Tab with Shift in the
        // call below.
        case Qt::Key_Backtab: vk = VK_TAB; break;
        case Qt::Key_PageDown: vk = VK_NEXT; break;
        case Qt::Key_PageUp: vk = VK_PRIOR; break;
        default: return false;
        }
        HWND window = HandleOf(watched);
        return window && SheetPageKey(window, vk, mods & Qt::ControlModifier,
                                      (mods & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab,
                                      mods & Qt::AltModifier);
    }
};

void FilterSheetKeys() {
    EnsureApplication();
    // The static makes this happen once, however many sheets are opened; the application owns the
    // filter.
    static const bool installed = (qApp->installEventFilter(new SheetKeys(qApp)), true);
    (void)installed;
}

}  // namespace

}  // namespace win::detail

using namespace win::detail;

HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE page) {
    if (!page) return nullptr;
    auto* p = new PSP;
    // The caller's dwSize bytes are copied, and the rest up to a full PROPSHEETPAGE is zero. A
    // shorter structure thus reads as having its later fields unset, and dwSize is raised to
    // match.
    std::size_t size = std::max<std::size_t>(page->dwSize, sizeof(PROPSHEETPAGE));
    p->copy.assign(reinterpret_cast<const unsigned char*>(page), reinterpret_cast<const unsigned char*>(page) + page->dwSize);
    p->copy.resize(size);
    p->page()->dwSize = static_cast<DWORD>(size);
    return p;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!page) return FALSE;
    PROPSHEETPAGE* p = page->page();
    // The callback runs while the copy still exists, so it can free what the structure points to.
    // The handle is dead afterwards.
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback) p->pfnCallback(nullptr, PSPCB_RELEASE, p);
    delete page;
    return TRUE;
}

// Returns -1 when there is no header or the sheet cannot be made. A modeless sheet returns its
// window handle at once; a modal one runs until closed, and Close passes 1 for OK or Finish and 0
// for Cancel.
INT_PTR PropertySheet(LPCPROPSHEETHEADER header) {
    if (!header) return -1;
    HWND sheet = MakeSheet(*header);
    if (!sheet) return -1;
    if (header->dwFlags & PSH_MODELESS) {
        ShowWindow(sheet, SW_SHOW);
        return reinterpret_cast<INT_PTR>(sheet);
    }
    return RunModal(sheet, header->hwndParent);
}
