// The dialog manager: dialogs from templates, the default dialog procedure, modal runs,
// the keyboard of dialogs, dialog units, and the calls that reach controls by id.
#include "internal/control.h"
#include "internal/control_host.h"
#include "internal/dialog_impl.h"
#include "internal/dialog_testing.h"

#include "windows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <map>

namespace win::detail {

namespace {

// Creates dialogs and their controls from parsed templates, runs them modally and gives them their
// keyboard behaviour. CreateDialogFromTemplate measures the font, creates the windows and sends
// WM_INITDIALOG; RunModal then pumps messages, offering each to IsDialogMessage first, until
// EndDialog sets the ended flag. DefDlgProc sits between the window and the program's dialog
// procedure. They share one DialogState per dialog, kept by handle in a map from just after the
// window is created until WM_NCDESTROY. The keyboard and default-button code walks the same flat
// list of controls, gathered by Controls.
std::map<HWND, DialogState>& Dialogs() {
    static std::map<HWND, DialogState> dialogs;
    return dialogs;
}

void RegisterDialogClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProc;
    // Room for the DWLP_ slots, in which DefDlgProc finds the dialog procedure and its message
    // result.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
}

// The character cell of a font as dialogs measure it: the average width of the letters,
// rounded, and the height.
void BaseUnits(const QFont& font, int& x, int& y) {
    QFontMetrics fm(font);
    int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // A 26th of the width of 52 letters is twice their average, so adding 1 and halving rounds it:
    // 338 pixels give 13, then 7 for an average of 6.5. At least 1 keeps dialog units from
    // collapsing to nothing.
    x = std::max(1, (letters / 26 + 1) / 2);
    y = std::max(1, fm.height());
}

QFont TemplateFont(const DialogTemplate& t) {
    QFont f = QApplication::font();
    // Without a point size the application's font is used as it is, and face, weight and italic
    // are ignored.
    if (t.pointSize) {
        if (!t.face.empty()) f.setFamily(QString::fromStdString(t.face));
        f.setPointSize(t.pointSize);
        if (t.weight) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(t.weight, 1, 1000)));
        f.setItalic(t.italic);
    }
    return f;
}

bool IsPushButton(HWND h) {
    char cls[16] = {0};
    GetClassName(h, cls, sizeof cls);
    if (strcasecmp(cls, WC_BUTTON) != 0) return false;
    // Button types are values within the mask and not separate flags, so they are compared whole.
    // Check boxes and radio buttons do not count as push buttons.
    DWORD type = GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsTabStop(HWND h) {
    LONG style = GetWindowLong(h, GWL_STYLE);
    // WS_VISIBLE is the control's own bit, so a control qualifies while its dialog is still
    // hidden, as during WM_INITDIALOG.
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Children of a dialog in window order, descending into DS_CONTROL child dialogs.
void Controls(HWND dialog, std::vector<HWND>& out) {
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The container itself is left out and its controls stand in its place, so Tab runs
        // through a page as through the dialog's own controls.
        if (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) Controls(h, out);
        else out.push_back(h);
    }
}

bool IsStatic(HWND h) {
    char cls[16] = {0};
    GetClassName(h, cls, sizeof cls);
    return strcasecmp(cls, WC_STATIC) == 0;
}

// Whether the control's text marks ch as its mnemonic ("&x"; "&&" is a plain '&').
bool HasMnemonic(HWND h, WPARAM ch) {
    // The class is checked first because the same style bit means something else in other classes.
    if (IsStatic(h) && (GetWindowLong(h, GWL_STYLE) & SS_NOPREFIX)) return false;
    char text[256] = {0};
    GetWindowText(h, text, sizeof text);
    const QString t = QString::fromUtf8(text);
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '&') continue;
        // The first single '&' decides. In "A&&B &C" the pair is skipped and C is the mnemonic; an
        // '&' at the very end marks nothing.
        if (t[i + 1] != '&') return t[i + 1].toUpper() == QChar(static_cast<char16_t>(ch)).toUpper();
        ++i;
    }
    return false;
}

// A character as a mnemonic of the dialog's controls, looked for from the control after the
// focus on, so controls that share one take turns. A button is pressed as a click does; a
// label or group box gives the focus to the first control after it that takes Tab, an edit
// with its text selected. Hidden and disabled controls are passed over.
bool PressMnemonic(HWND dialog, WPARAM ch) {
    // Space, Return, Tab and Escape also arrive as characters and are no mnemonics.
    if (ch <= ' ') return false;
    std::vector<HWND> all;
    Controls(dialog, all);
    auto after = std::find(all.begin(), all.end(), GetFocus());
    // With the focus on B, the controls A B C D are tried as C D A B, the focused one last. If the
    // focus is elsewhere the order stays as it is.
    std::rotate(all.begin(), after == all.end() ? all.begin() : after + 1, all.end());
    for (HWND h : all) {
        if (!IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
        const LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
        // The control's own answer decides whether its text can hold a mnemonic; an '&' typed into
        // an edit is only text.
        if (!(code & (DLGC_BUTTON | DLGC_STATIC)) || !HasMnemonic(h, ch)) continue;
        if (code & DLGC_STATIC) {
            HWND next = GetNextDlgTabItem(dialog, h, FALSE);
            // The key counts as used even when no control can take the focus.
            if (!next || next == h) return true;
            SetDialogFocus(next);
        } else {
            SetFocus(h);
            SendMessage(h, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

}  // namespace

void SetDialogFocus(HWND control) {
    SetFocus(control);
    // The focus may have gone elsewhere while it was being set, so it is checked first.
    // ES_MULTILINE is tested only after the control says it has a selection, since other classes
    // use that bit differently.
    if (GetFocus() == control && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) &&
        !(GetWindowLong(control, GWL_STYLE) & ES_MULTILINE))
        SendMessage(control, EM_SETSEL, 0, -1);
}

// The pointer stays good while other dialogs come and go, but not past this dialog's WM_NCDESTROY.
// Code that sends or dispatches messages has to look it up again.
DialogState* FindDialog(HWND dialog) {
    auto it = Dialogs().find(dialog);
    return it == Dialogs().end() ? nullptr : &it->second;
}

// The window stays hidden until its controls exist and WM_INITDIALOG has been answered. The result
// is null when the window or, without DS_NOFAILCREATE, a control cannot be created, and also when
// the procedure destroys the dialog while initialising.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM init) {
    EnsureApplication();
    RegisterStandardControls();
    RegisterDialogClass();

    DialogState state;
    state.font = TemplateFont(t);
    BaseUnits(state.font, state.baseX, state.baseY);
    auto px = [&](int du, bool horizontal) {
        // A horizontal unit is a quarter of the character width and a vertical one an eighth of
        // its height. With a cell of 7 by 16, 50 units across are 87.5, rounded to 88 pixels, and
        // 14 down are 28.
        return horizontal ? MulDiv(du, state.baseX, 4) : MulDiv(du, state.baseY, 8);
    };

    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    // DS_CONTROL alone also makes a child. It loses its frame styles, and WS_EX_CONTROLPARENT lets
    // Controls descend into it.
    bool child = (style & (DS_CONTROL | WS_CHILD)) != 0;
    if (child) {
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    RECT r{0, 0, px(t.cx, true), px(t.cy, false)};
    // The template gives the client area, so the frame and a menu are added around it.
    if (!child) AdjustWindowRectEx(&r, style, !t.menu.empty(), exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    POINT at{px(t.x, true), px(t.y, false)};
    // The template's place is relative to the owner's client area, while a top-level window is
    // placed on the screen.
    if (!child && owner && !(style & DS_ABSALIGN)) ClientToScreen(owner, &at);
    // A template that gives no place (0, 0) is centred as DS_CENTER asks: over the window of
    // the owner, or of the program's active window, or on the screen; the procedure may move
    // it while it initialises.
    if (!child && ((style & DS_CENTER) || (t.x == 0 && t.y == 0))) {
        RECT area;
        HWND over = owner ? GetAncestor(owner, GA_ROOT) : GetActiveWindow();
        if (!over || !GetWindowRect(over, &area)) GetWindowRect(GetDesktopWindow(), &area);
        at = {area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
        // Whole on the screen, its caption first.
        RECT screen;
        GetWindowRect(GetDesktopWindow(), &screen);
        // The left and top edges are applied last and win: a dialog 1000 wide on a screen 800 wide
        // is first moved to -200 and then back to 0.
        at.x = std::max<LONG>(screen.left, std::min<LONG>(at.x, screen.right - w));
        at.y = std::max<LONG>(screen.top, std::min<LONG>(at.y, screen.bottom - h));
    }

    HMENU menu = nullptr;
    if (!child && !t.menu.empty())
        menu = LoadMenu(instance, t.menu.isOrdinal ? MAKEINTRESOURCE(t.menu.ordinal) : t.menu.text.c_str());
    std::string className = (t.className.isOrdinal || t.className.text.empty()) ? std::string(WC_DIALOG) : t.className.text;
    // Messages sent during this call find no dialog procedure yet, so with the standard class the
    // program's procedure does not see WM_CREATE.
    HWND dialog = CreateWindowEx(exStyle, className.c_str(), t.caption.c_str(), style & ~WS_VISIBLE, at.x, at.y, w, h,
                                 owner, child ? nullptr : menu, instance, nullptr);
    if (!dialog) {
        // No window has taken the menu over, so it is freed here.
        if (menu) DestroyMenu(menu);
        return nullptr;
    }
    // The state and the procedure must be in place before WM_INITDIALOG, whose handler may call
    // MapDialogRect or EndDialog.
    Dialogs()[dialog] = state;
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (QWidget* client = WidgetOf(dialog)) client->setFont(state.font);

    for (const DialogItemTemplate& item : t.items) {
        // A title given as a number, such as 101, is passed on as the text "#101".
        std::string title = item.title.isOrdinal ? "#" + std::to_string(item.title.ordinal) : item.title.text;
        HWND control = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), title.c_str(),
                                      item.style | WS_CHILD, px(item.x, true), px(item.y, false), px(item.cx, true),
                                      px(item.cy, false), dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)),
                                      instance, item.creationData.empty() ? nullptr : const_cast<std::uint8_t*>(item.creationData.data()));
        if (!control && !(t.style & DS_NOFAILCREATE)) {
            // Destroying the dialog takes the controls made so far with it, and its state through
            // WM_NCDESTROY.
            DestroyWindow(dialog);
            return nullptr;
        }
    }

    // TRUE asks for the first control to have the focus, unless the procedure has just given
    // the focus to a control of its own choosing (which it means to keep).
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The handler may destroy any of these windows, so the handles are tested again before each
    // later use.
    const bool defaultFocus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
    const HWND chosen = GetFocus();
    if (defaultFocus && first && IsWindow(first) && !(chosen && IsChild(dialog, chosen)))
        SetDialogFocus(first);
    if (IsWindow(dialog) && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

// Returns what EndDialog was given, IDCANCEL when the dialog was destroyed without it, or -1 when
// the handle is no dialog. The dialog is destroyed on the way out.
INT_PTR RunModal(HWND dialog, HWND owner) {
    DialogState* state = FindDialog(dialog);
    if (!state) return -1;
    state->modal = true;
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // An owner that was already disabled, for example by another modal dialog, must stay so
    // afterwards.
    bool reenable = root && IsWindowEnabled(root);
    if (root) EnableWindow(root, FALSE);
    // The dialog's window is the toolkit's child of its owner's: disabling the owner made the
    // toolkit forget which control of the dialog has the keys, and activating the dialog would
    // then give them to its first control. It learns the dialog's choice again.
    if (HWND focus = GetFocus(); focus && IsChild(dialog, focus))
        if (Window* f = Find(focus); f && f->client) f->client->setFocus(Qt::OtherFocusReason);
    ShowWindow(dialog, SW_SHOWNORMAL);
    StartScriptedDialog(dialog);
    MSG msg;
    bool quit = false;
    // The state is looked up on every turn because a dispatched message may have destroyed the
    // dialog. One ended during WM_INITDIALOG leaves at once, without fetching a message.
    while ((state = FindDialog(dialog)) && !state->ended) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // WM_QUIT was meant for the loop outside as well, so it is posted again after the
            // cleanup.
            quit = true;
            break;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    INT_PTR result = state ? state->result : IDCANCEL;
    FinishScriptedDialog(dialog, result);
    // The owner is enabled before the dialog goes away; while disabled it could not become active,
    // and another window would come to the front.
    if (reenable) EnableWindow(root, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (root && IsWindow(root)) SetActiveWindow(root);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

}  // namespace win::detail

using namespace win::detail;

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
    if (proc) {
        // Cleared so that a procedure which sets no result answers 0 and not the result of an
        // earlier message.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(dialog, msg, wParam, lParam);
        if (r) {
            // These messages answer with the procedure's own result.
            if (msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) ||
                msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM)
                return r;
            // The procedure may have destroyed the dialog, and its result slot with it.
            return IsWindow(dialog) ? GetWindowLongPtr(dialog, DWLP_MSGRESULT) : r;
        }
        // FALSE from the procedure leaves the focus alone. Without a procedure the case below
        // answers TRUE, and the first control gets it.
        if (msg == WM_INITDIALOG) return 0;
    }
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // Closing only asks for Cancel and destroys nothing itself. A disabled Cancel button
        // blocks it; without such a button the command goes out with a null handle.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID: {
        std::vector<HWND> all;
        Controls(dialog, all);
        for (HWND h : all)
            if (IsPushButton(h) && (GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return MAKELRESULT(static_cast<WORD>(GetDlgCtrlID(h)), DC_HASDEFID);
        // Zero lacks DC_HASDEFID, and Return then falls back to IDOK.
        return 0;
    }
    // Every other push button is set back to the plain style, so the old default does not remain
    // beside the new one.
    case DM_SETDEFID: {
        std::vector<HWND> all;
        Controls(dialog, all);
        for (HWND h : all)
            if (IsPushButton(h))
                SendMessage(h, BM_SETSTYLE, GetDlgCtrlID(h) == static_cast<int>(wParam) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_HELP: {
        // Help about a dialog is its Help button's; one without passes the question up.
        HWND help = GetDlgItem(dialog, IDHELP);
        if (help && IsWindowVisible(help) && IsWindowEnabled(help) && IsPushButton(help)) {
            SendMessage(help, BM_CLICK, 0, 0);
            return TRUE;
        }
        return DefWindowProc(dialog, msg, wParam, lParam);
    }
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR: {
        // Keys the controls leave alone reach the dialog itself, also when no modal loop
        // of ours runs: they act as in IsDialogMessage, of the dialog that holds this one
        // when it is a part of another (a property page: Return presses the sheet's button).
        HWND holder = dialog;
        while ((GetWindowLong(holder, GWL_STYLE) & WS_CHILD) && FindDialog(GetParent(holder))) holder = GetParent(holder);
        MSG m{dialog, msg, wParam, lParam, 0, {0, 0}, 0};
        if (IsDialogMessage(holder, &m)) return 0;
        return DefWindowProc(dialog, msg, wParam, lParam);
    }
    case WM_NEXTDLGCTL: {
        // A control named by its handle, or the one after (wParam 0) or before the focus.
        HWND to = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        // A null handle or a window outside the dialog is ignored.
        if (to && IsChild(dialog, to)) SetDialogFocus(to);
        return 0;
    }
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProc(dialog, msg, wParam, lParam);
        // Erased last, so the procedure and the default handling still find the state during this
        // message.
        Dialogs().erase(dialog);
        return r;
    }
    default: return DefWindowProc(dialog, msg, wParam, lParam);
    }
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND owner, DLGPROC proc, LPARAM init) {
    auto t = ParseDialogTemplate(tmpl, 1u << 24);
    return t ? CreateDialogFromTemplate(instance, *t, owner, proc, init) : nullptr;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND owner, DLGPROC proc, LPARAM init) {
    auto t = ParseDialogTemplate(tmpl, 1u << 24);
    if (!t) return -1;
    // RunModal shows the dialog itself, after it has disabled the owner.
    t->style &= ~WS_VISIBLE;
    HWND dialog = CreateDialogFromTemplate(instance, *t, owner, proc, init);
    if (!dialog) return -1;
    return RunModal(dialog, owner);
}

// Only records the result and hides a modal dialog; RunModal destroys it once its loop has ended,
// so the handle is still valid in the calling procedure. A modeless dialog is merely marked, and
// its owner has to destroy it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = FindDialog(dialog);
    if (!state) return FALSE;
    state->ended = true;
    state->result = result;
    if (!state->modal) return TRUE;
    ShowWindow(dialog, SW_HIDE);
    PostMessage(dialog, WM_NULL, 0, 0);  // wakes the modal loop
    return TRUE;
}

// TRUE means the message has been used up and must not be dispatched as well.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    // With Alt held the control with the focus is not asked whether it wants the character.
    if (msg->message == WM_SYSCHAR) return PressMnemonic(dialog, msg->wParam);
    if (msg->message == WM_CHAR) {
        // A character the dialog itself got was passed on by the control with the focus.
        HWND target = msg->hwnd == dialog ? GetFocus() : msg->hwnd;
        // A control that wants characters keeps them, so an x typed into an edit does not press
        // the button marked "&x".
        if (target && IsChild(dialog, target) &&
            (SendMessage(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) &
             (DLGC_WANTCHARS | DLGC_WANTMESSAGE)))
            return FALSE;
        return PressMnemonic(dialog, msg->wParam);
    }
    if (msg->message != WM_KEYDOWN) return FALSE;
    // Comes before the Tab case, which does not look at Ctrl and would take Ctrl+Tab as a plain
    // Tab.
    if (SheetPageKey(msg->hwnd, static_cast<int>(msg->wParam), GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0,
                     GetKeyState(VK_MENU) < 0))
        return TRUE;
    HWND focus = GetFocus();
    switch (static_cast<int>(msg->wParam)) {
    case VK_RETURN: {
        if (focus && (GetWindowLong(focus, GWL_STYLE) & ES_WANTRETURN)) {
            char cls[16] = {0};
            GetClassName(focus, cls, sizeof cls);
            // The style bit has this meaning only for edits, hence the class check. FALSE lets
            // Return reach the edit as a new line.
            if (strcasecmp(cls, WC_EDIT) == 0) return FALSE;
        }
        // A push button with the focus takes precedence over the default button.
        if (focus && IsPushButton(focus) && IsChild(dialog, focus)) {
            SendMessage(focus, BM_CLICK, 0, 0);
            return TRUE;
        }
        LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        HWND button = GetDlgItem(dialog, id);
        // A disabled default button swallows Return, so the dialog cannot be confirmed past it.
        if (button && !IsWindowEnabled(button)) return TRUE;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    case VK_ESCAPE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return TRUE;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    case VK_TAB: {
        bool back = GetKeyState(VK_SHIFT) < 0;
        // The search wraps around at both ends, and Tab is used up even when there is nowhere to
        // go.
        if (HWND next = GetNextDlgTabItem(dialog, focus, back)) SetDialogFocus(next);
        return TRUE;
    }
    default: return FALSE;
    }
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* s = FindDialog(dialog);
    if (!s || !rect) return FALSE;
    // Each edge is scaled by itself, as controls' places are. With a base of 7, left 8 and right
    // 58 become 14 and 102.
    rect->left = MulDiv(rect->left, s->baseX, 4);
    rect->right = MulDiv(rect->right, s->baseX, 4);
    rect->top = MulDiv(rect->top, s->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, s->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    EnsureApplication();
    int x, y;
    // Measured from the application's font; a dialog with a font of its own needs MapDialogRect.
    BaseUnits(QApplication::font(), x, y);
    return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SetWindowText(h, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    // Emptied first, so a missing control leaves an empty string in the buffer.
    if (buffer && size > 0) buffer[0] = 0;
    HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<UINT>(GetWindowText(h, buffer, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits 0xFFFFFFFF are written as "-1" when signed and as "4294967295" when not.
    std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, s.c_str());
}

// Accepts one whole number with blanks around it. A result of 0 is ambiguous, and only translated
// tells the number 0 from a failure.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char text[64] = {0};
    if (!GetDlgItemText(dialog, id, text, sizeof text) && !GetDlgItem(dialog, id)) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // Unsigned, a sign is not skipped and fails the digit test, so "-5" is refused.
    if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    unsigned long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Checked after each digit, so v cannot overflow. The signed limit allows 2147483648
        // because it is valid after a minus; without one it is refused further down.
        if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    if (isSigned && !negative && v > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    // "-5" comes back as 4294967291, which is -5 again when cast to int.
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND h = GetDlgItem(dialog, id);
    if (!h) return FALSE;
    SendMessage(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    // Ids without a control are passed over, and a check outside the range clears the whole group.
    for (int id = first; id <= last; ++id)
        if (HWND h = GetDlgItem(dialog, id)) SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all;
    Controls(dialog, all);
    if (all.empty()) return nullptr;
    int n = static_cast<int>(all.size());
    // Without a known control the search starts at the first one, or at the last when going back.
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (all[i] == control) start = i;
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second remainder keeps the index positive: going back from 0 among 4
        // gives -1, then 3. The last round comes to the starting control itself.
        int i = start < 0 ? (previous ? n - k : k - 1) : ((start + (previous ? -k : k)) % n + n) % n;
        if (IsTabStop(all[i])) return all[i];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!control) return GetNextDlgTabItem(dialog, nullptr, previous);
    // The group: from the last WS_GROUP window at or before the control to the next one.
    std::vector<HWND> all;
    Controls(dialog, all);
    int at = -1;
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
        if (all[i] == control) at = i;
    // A control that is not in this dialog has no group.
    if (at < 0) return nullptr;
    int first = at;
    while (first > 0 && !(GetWindowLong(all[first], GWL_STYLE) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < static_cast<int>(all.size()) && !(GetWindowLong(all[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
    int size = last - first + 1;
    for (int k = 1; k < size; ++k) {
        // The index wraps within the group: in a group from 3 to 5, going on from 5 leads to 3 and
        // going back from 3 leads to 5.
        int i = first + ((at - first + (previous ? -k : k)) % size + size) % size;
        LONG style = GetWindowLong(all[i], GWL_STYLE);
        // WS_TABSTOP is not asked for, since arrow keys also reach members of a group that Tab
        // skips.
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return all[i];
    }
    return control;
}
