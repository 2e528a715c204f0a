// The default handling of messages.
#include "internal/gdi_impl.h"
#include "internal/nonclient.h"
#include "internal/window_impl.h"
#include "win/cursor.h"

#include <QAction>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <cstring>

using namespace win::detail;

static void SetText(Window& w, LPCSTR text) {
    // The old text may be a password typed into a field: it is not left behind.
    WipeWindowText(w);
    w.text = text ? text : "";
    // Frames show the text as their title: top-level windows, MDI children and the caption
    // of a framed child.
    if (w.outer && w.outer != w.client) {
        w.outer->setWindowTitle(QString::fromUtf8(w.text.c_str()));
        if (FrameOf(w).caption) w.outer->update();
    }
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetText(*w, cs->lpszName);
        return TRUE;
    }
    case WM_SETTEXT: SetText(*w, reinterpret_cast<LPCSTR>(lParam)); return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
        else if ((wParam & 0xFFF0) == SC_MAXIMIZE) ShowWindow(hwnd, SW_MAXIMIZE);
        else if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
        else if ((wParam & 0xFFF0) == SC_MOVE || (wParam & 0xFFF0) == SC_SIZE) {
            // The point where the mouse went down, or where it is now when given none.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (!lParam) GetCursorPos(&at);
            StartTracking(hwnd, (wParam & 0xFFF0) == SC_MOVE, wParam & 0xF, QPoint(at.x, at.y));
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH bg = ResolveBrush(w->cls->background);
        if (!bg) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, bg);
        return 1;
    }
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        if (w->redraw && w->client) w->client->update();
        return 0;
    case WM_NCHITTEST:
        // The client area, else the menu bar, the caption, a sizing edge or the border.
        return DefaultHitTest(*w, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_NCCALCSIZE: {
        // The client rectangle is the window rectangle less the frame the layer draws.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        const QMargins m = FrameOf(*w).margins();
        r->left += m.left();
        r->top += m.top();
        r->right = std::max(r->left, r->right - m.right());
        r->bottom = std::max(r->top, r->bottom - m.bottom());
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        // The caption moves the window, the sizing edges size it.
        if (wParam == HTCAPTION) return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        if (static_cast<LRESULT>(wParam) >= HTLEFT && static_cast<LRESULT>(wParam) <= HTBOTTOMRIGHT)
            return SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | (wParam - HTLEFT + 1), lParam);
        return 0;
    case WM_NCLBUTTONUP:
        // The close box closes the window when the button comes up over it.
        if (wParam == HTCLOSE) return SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_SETCURSOR:
        // A child asks its parent first; otherwise the class cursor is shown.
        if ((w->style & WS_CHILD) && Find(w->parent) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT && w->cls->cursor) {
            ApplyCursor(*w, w->cls->cursor);
            return TRUE;
        }
        // The sizing edges show which way they size.
        switch (static_cast<LRESULT>(LOWORD(static_cast<DWORD_PTR>(lParam)))) {
        case HTLEFT:
        case HTRIGHT: ApplyCursor(*w, LoadCursor(nullptr, IDC_SIZEWE)); return TRUE;
        case HTTOP:
        case HTBOTTOM: ApplyCursor(*w, LoadCursor(nullptr, IDC_SIZENS)); return TRUE;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: ApplyCursor(*w, LoadCursor(nullptr, IDC_SIZENWSE)); return TRUE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: ApplyCursor(*w, LoadCursor(nullptr, IDC_SIZENESW)); return TRUE;
        case HTCLIENT:
        case HTNOWHERE:
        case HTERROR:
        case HTTRANSPARENT: return FALSE;
        default: ApplyCursor(*w, LoadCursor(nullptr, IDC_ARROW)); return TRUE; // caption, menu bar, border
        }
    case WM_KEYDOWN:
        // F1 alone asks for help about the window that has the keys.
        if (wParam == VK_F1 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
            HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), hwnd, 0, {0, 0}};
            SendMessage(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        }
        return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Unhandled, these travel up to the parent.
        if ((w->style & WS_CHILD) && Find(w->parent)) return SendMessage(w->parent, msg, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        // Active again, a window gives the keys back to the window inside it that had them
        // when another top-level window took them (a dialog's control, a frame's pane);
        // where that one can no longer take them, it takes them itself.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
            HWND focus = GetFocus();
            if (!focus || (focus != hwnd && !IsChild(hwnd, focus))) {
                HWND kept = KeptFocus(hwnd);
                SetFocus(kept ? kept : hwnd);
            }
        }
        return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window; F10 enters its menu bar.
        if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
            return SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        if (wParam == VK_F10) {
            Window* top = Find(GetAncestor(hwnd, GA_ROOT));
            if (top && top->menuBar && !top->menuBar->actions().isEmpty())
                top->menuBar->setActiveAction(top->menuBar->actions().first());
        }
        return 0;
    case WM_SYSCHAR: {
        // Alt and a letter opens the menu-bar popup with that mnemonic.
        Window* top = Find(GetAncestor(hwnd, GA_ROOT));
        if (!top || !top->menuBar) return 0;
        const QChar key = QChar(static_cast<char16_t>(wParam)).toUpper();
        for (QAction* a : top->menuBar->actions()) {
            const QString text = a->text();
            const qsizetype amp = text.indexOf('&');
            if (amp >= 0 && amp + 1 < text.size() && text[amp + 1].toUpper() == key && a->isEnabled()) {
                top->menuBar->setActiveAction(a);
                return 0;
            }
        }
        return 0;
    }
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE:
    case WM_SHOWWINDOW:
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_CREATE: return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(
            GetSysColorBrush(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    default: return 0;
    }
}
