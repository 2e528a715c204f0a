// The MDI client over QMdiArea: its children are QMdiSubWindows holding the children's
// client widgets; activation, maximising, tiling and closing run through the MDI messages.
#include "internal/control.h"
#include "internal/nonclient.h"
#include "internal/window_widget.h"
#include "win/gdi.h"
#include "win/mdi.h"
#include "win/menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPixmap>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <map>

namespace win::detail {
namespace {

// Each client window has one record. WM_CREATE fills it and WM_NCDESTROY erases it, so finding a
// record is also how CreateMDIWindow and Activate recognise a client that is ready. The child
// handle in it can outlive its window, which is why readers pass it through IsWindow first.
struct MdiState {
    UINT idFirstChild = 0;
    HMENU windowMenu = nullptr;
    HWND active = nullptr;
    // Set while Activate sends its messages. A nested call returns at once, so a handler or a Qt
    // signal that asks for activation cannot start a second round.
    bool activating = false;
};

// The map is built on the first call, so it does not depend on the order in which static objects
// are set up. References to a record survive the insertion of others, but not the erasure of that
// record.
std::map<HWND, MdiState>& States() {
    static std::map<HWND, MdiState> states;
    return states;
}

// Gives null when the widget is missing or is not a QMdiArea, so callers also use it to test for a
// client.
QMdiArea* AreaOf(HWND client) { return qobject_cast<QMdiArea*>(WidgetOf(client)); }

// Returns a copy, so callers can show, move or destroy children while walking the list even if the
// client's own list changes. Children already being destroyed are left out; an unknown client
// gives an empty list.
std::vector<HWND> Children(HWND client) {
    std::vector<HWND> out;
    if (Window* c = Find(client))
        for (HWND h : c->children)
            if (Window* w = Find(h); w && !w->destroying) out.push_back(h);
    return out;
}

// Null for an unknown window and for one whose outer widget is not an MDI sub-window.
QMdiSubWindow* SubOf(HWND child) {
    Window* w = Find(child);
    return w ? qobject_cast<QMdiSubWindow*>(w->outer.data()) : nullptr;
}

// Makes the child the active one: the old one hears WM_NCACTIVATE(FALSE) and both hear
// WM_MDIACTIVATE (wParam: the child losing activation, lParam: the one gaining it).
void Activate(HWND client, HWND child) {
    auto it = States().find(client);
    if (it == States().end() || it->second.activating) return;
    MdiState& st = it->second;
    // A previous child that is already gone counts as none, so nothing is sent to a dead handle.
    HWND old = IsWindow(st.active) ? st.active : nullptr;
    // A null child passes this test and leaves the client with no active child. Repeating the
    // current child does nothing, and neither does a window that does not belong to this client.
    if (child == old || (child && !IsChild(client, child))) return;
    st.activating = true;
    // Stored before any message goes out, so a handler that sends WM_MDIGETACTIVE already gets the
    // new child.
    st.active = child;
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    }
    // The old child's handlers have just run and may have destroyed the new one, so it is checked
    // again.
    if (child && IsWindow(child)) {
        // This can raise subWindowActivated, whose handler in MakeArea calls Activate again; the
        // activating flag stops that call.
        if (QMdiSubWindow* sub = SubOf(child); sub && AreaOf(client)) AreaOf(client)->setActiveSubWindow(sub);
        SendMessage(child, WM_NCACTIVATE, TRUE, 0);
        SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        // The focus message reaches DefMDIChildProc, which finds this child already active and
        // asks for no further activation.
        if (IsWindow(child)) SetFocus(child);
    }
    // Looked up afresh because a handler may have destroyed the client and erased its record, in
    // which case st no longer refers to anything.
    if (auto again = States().find(client); again != States().end()) again->second.activating = false;
}

// The sub-window's close button asks the child, as the system menu's Close would.
class CloseFilter : public QObject {
public:
    using QObject::QObject;
    // Qt's close is swallowed and turned into SC_CLOSE. With the default handling that becomes
    // WM_CLOSE for the child and then WM_MDIDESTROY for the client, so a child that answers
    // WM_CLOSE itself can stay open.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            // An ignored close event tells Qt that the close was refused, so the frame is not
            // hidden before the child has decided.
            e->ignore();
            if (auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && sub->widget())
                if (HWND h = HandleOf(sub->widget())) SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        return false;
    }
};

// Keys typed while the client itself has the focus (no child holds it) become the client's
// key messages, so the program's loop sees them (its accelerators), as with any window;
// Qt's scroll area would otherwise take the arrow and page keys to scroll itself. Likewise
// the keys of a child whose frame holds Qt's focus (the window system gives it to the frame
// of the child it activates) are that child's key messages: they pass the frame, unused,
// on their way up to the area.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, HWND client) : QObject(parent), client_(client) {}
    // Installed on the area itself. The result of ForwardInput becomes the filter's result: true
    // ends the event here, false leaves it to Qt.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* area = qobject_cast<QMdiArea*>(watched);
        if (!area) return false;
        if (area->hasFocus()) return ForwardInput(client_, area, e);
        auto* sub = qobject_cast<QMdiSubWindow*>(QApplication::focusWidget());
        // The area is compared so that only a frame belonging to this client is served, not one
        // that sits in some other QMdiArea.
        HWND child = sub && sub->mdiArea() == area ? HandleOf(sub->widget()) : nullptr;
        return child && ForwardInput(child, sub, e);
    }

private:
    HWND client_;
};

// Tiles or cascades the children that are shown and not minimised (and, with
// MDITILE_SKIPDISABLED, enabled): a maximised child is restored first. Tiling horizontally
// stacks them full width from top to bottom; vertically it sets them side by side, full
// height. Cascading steps each one down and right by a caption's height.
void Arrange(HWND client, bool tile, UINT flags) {
    if (!AreaOf(client)) return;
    std::vector<HWND> kids;
    // Works on the copied list, since restoring a child sends messages that may alter the client's
    // own.
    for (HWND child : Children(client)) {
        if (!IsWindowVisible(child) || IsIconic(child)) continue;
        if ((flags & MDITILE_SKIPDISABLED) && !IsWindowEnabled(child)) continue;
        if (IsZoomed(child)) ShowWindow(child, SW_RESTORE);
        kids.push_back(child);
    }
    if (kids.empty()) return;
    RECT rc;
    GetClientRect(client, &rc);
    const int n = static_cast<int>(kids.size());
    if (!tile) {
        // Front-most last, so the active child ends on top.
        const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        // Two thirds of the client, but at least 100 by 80: a client of 900 by 600 gives windows
        // of 600 by 400.
        const int w = std::max<int>(rc.right * 2 / 3, 100), h = std::max<int>(rc.bottom * 2 / 3, 80);
        for (int i = 0; i < n; ++i) {
            // Walks the list backwards, so the first child in it is placed and raised last and
            // ends furthest down and right.
            HWND child = kids[static_cast<std::size_t>(n - 1 - i)];
            MoveWindow(child, i * step, i * step, w, h, TRUE);
            if (QMdiSubWindow* sub = SubOf(child)) sub->raise();
        }
        return;
    }
    // Without the horizontal bit the children go side by side, whatever the other flags are.
    const bool horizontal = (flags & MDITILE_HORIZONTAL) != 0;
    for (int i = 0; i < n; ++i) {
        if (horizontal) {
            // Both edges come from the same formula, so neighbours meet without a gap and the last
            // one reaches the bottom despite integer division. A height of 100 with three children
            // gives the edges 0, 33, 66 and 100, so the last is 34 high.
            int top = rc.bottom * i / n, bottom = rc.bottom * (i + 1) / n;
            MoveWindow(kids[static_cast<std::size_t>(i)], 0, top, rc.right, bottom - top, TRUE);
        } else {
            int left = rc.right * i / n, right = rc.right * (i + 1) / n;
            MoveWindow(kids[static_cast<std::size_t>(i)], left, 0, right - left, rc.bottom, TRUE);
        }
    }
}

// Steps through the children in list order and wraps at both ends. A sole child gets itself back,
// which callers have to expect; null means there are no children.
HWND NextChild(HWND client, HWND from, bool previous) {
    std::vector<HWND> kids = Children(client);
    if (kids.empty()) return nullptr;
    auto it = std::find(kids.begin(), kids.end(), from);
    std::ptrdiff_t i = it == kids.end() ? 0 : it - kids.begin();
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(kids.size());
    // The remainder of a negative number is negative in C++, hence the added n. Going back from
    // index 0 of three gives (-1 + 3) % 3 = 2, the last child.
    return kids[static_cast<std::size_t>(((previous ? i - 1 : i + 1) % n + n) % n)];
}

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        MdiState st;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // A client made without creation parameters keeps the defaults: first id 0 and no window
        // menu.
        if (cs && cs->lpCreateParams) {
            auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            st.idFirstChild = ccs->idFirstChild;
            st.windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
        }
        States()[hwnd] = st;
        return 0;
    }
    // From here on Activate and CreateMDIWindow find no record and refuse this handle.
    case WM_NCDESTROY: States().erase(hwnd); return DefWindowProc(hwnd, msg, wp, lp);
    case WM_MDICREATE: {
        auto* mcs = reinterpret_cast<const MDICREATESTRUCT*>(lp);
        if (!mcs) return 0;
        // Takes the same path as a direct call to CreateMDIWindow, so default places, styles and
        // activation are the same either way.
        return reinterpret_cast<LRESULT>(CreateMDIWindow(mcs->szClass, mcs->szTitle, mcs->style, mcs->x, mcs->y, mcs->cx,
                                                         mcs->cy, hwnd, static_cast<HINSTANCE>(mcs->hOwner), mcs->lParam));
    }
    case WM_MDIDESTROY: {
        HWND child = reinterpret_cast<HWND>(wp);
        if (!IsChild(hwnd, child)) return 0;
        bool wasActive = States()[hwnd].active == child;
        // Chosen before the child is destroyed, because its place in the list is lost afterwards.
        // The neighbour before it is taken, wrapping to the last.
        HWND next = wasActive ? NextChild(hwnd, child, true) : nullptr;
        DestroyWindow(child);
        if (wasActive) {
            // Cleared first, so Activate treats the next child as a change from no active child.
            States()[hwnd].active = nullptr;
            // With a sole child, NextChild handed back the one just destroyed, and the client is
            // left with none active.
            if (next != child && IsWindow(next)) Activate(hwnd, next);
        }
        return 0;
    }
    case WM_MDIACTIVATE: Activate(hwnd, reinterpret_cast<HWND>(wp)); return 0;
    case WM_MDIGETACTIVE: {
        HWND active = IsWindow(States()[hwnd].active) ? States()[hwnd].active : nullptr;
        // The lParam is an optional BOOL that receives whether the active child is maximised;
        // CreateMDIWindow uses it to decide how to show a new child.
        if (lp) *reinterpret_cast<BOOL*>(lp) = active && IsZoomed(active);
        return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDINEXT: {
        // A null wParam starts from the active child, and a nonzero lParam steps backwards.
        HWND from = wp ? reinterpret_cast<HWND>(wp) : States()[hwnd].active;
        if (HWND next = NextChild(hwnd, from, lp != 0)) Activate(hwnd, next);
        return 0;
    }
    case WM_MDIMAXIMIZE: ShowWindow(reinterpret_cast<HWND>(wp), SW_MAXIMIZE); return 0;
    case WM_MDIRESTORE: ShowWindow(reinterpret_cast<HWND>(wp), SW_RESTORE); return 0;
    case WM_MDITILE: Arrange(hwnd, true, static_cast<UINT>(wp)); return TRUE;
    case WM_MDICASCADE: Arrange(hwnd, false, static_cast<UINT>(wp)); return TRUE;
    case WM_MDIICONARRANGE: return 0;
    // A null wParam or lParam leaves the matching menu as it is. The result is the frame's menu
    // from before the call.
    case WM_MDISETMENU: {
        HWND frame = GetParent(hwnd);
        HMENU old = GetMenu(frame);
        if (wp) SetMenu(frame, reinterpret_cast<HMENU>(wp));
        if (lp) States()[hwnd].windowMenu = reinterpret_cast<HMENU>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU: return reinterpret_cast<LRESULT>(GetMenu(GetParent(hwnd)));
    case WM_SETFOCUS:
        // Passes the focus on to the active child. Without one the client keeps it, and KeyFilter
        // then sends the keys to the client.
        if (HWND active = States()[hwnd].active; IsWindow(active)) SetFocus(active);
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

QWidget* MakeArea(HWND hwnd, const CREATESTRUCT&, QWidget* parent) {
    auto* area = new QMdiArea(parent);
    // The filter is a child object of the area and is deleted with it.
    area->installEventFilter(new KeyFilter(area, hwnd));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on a sub-window (or Qt's own switching) activates through the MDI messages.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [hwnd](QMdiSubWindow* sub) {
        // Qt reports a null sub-window when none is active any more. That is ignored, so the
        // record keeps its active child.
        if (!sub || !sub->widget()) return;
        if (HWND child = HandleOf(sub->widget()); child && IsWindow(hwnd)) Activate(hwnd, child);
    });
    return area;
}

// The variable exists so that its initialiser registers the class when the program is loaded;
// MakeArea then supplies the widget for each window of it.
const bool g_registered = [] {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = MdiClientProc;
    // A class brush may be a system colour index plus one; the one is added so that colour 0 is
    // not mistaken for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = "MDICLIENT";
    return RegisterWidgetClass(wc, MakeArea) != 0;
}();

} // namespace

// Either sign is enough, so a window that has its area but no record also counts as a client.
bool IsMdiClient(HWND hwnd) { return States().count(hwnd) > 0 || AreaOf(hwnd) != nullptr; }

// Builds the empty frame for a child and hands it to the client's area; it does not put the
// child's own widget inside. Null means the given window is not an MDI client.
QWidget* MakeMdiFrame(HWND client, HWND child) {
    QMdiArea* area = AreaOf(client);
    if (!area) return nullptr;
    auto* sub = new QMdiSubWindow;
    // Qt must not delete the frame as part of a close, since the child decides through WM_CLOSE
    // whether it goes.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // No toolkit logo in the caption: children set their own icon if they have one.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    sub->setWindowIcon(QIcon(blank));
    sub->installEventFilter(new CloseFilter(sub));
    WatchSubWindow(sub);
    area->addSubWindow(sub);
    (void)child;
    return sub;
}

} // namespace win::detail

using namespace win::detail;

// The client must have had its WM_CREATE, else the result is null. The child is created hidden,
// then shown, then activated, in that order.
HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                     HINSTANCE instance, LPARAM lParam) {
    auto it = States().find(client);
    if (it == States().end()) return nullptr;
    const UINT id = it->second.idFirstChild + static_cast<UINT>(Children(client).size());
    // Default places cascade from the top-left, two thirds of the client's size.
    RECT rc;
    GetClientRect(client, &rc);
    const int n = static_cast<int>(Children(client).size());
    // A default x sets y as well, whatever was passed for it. The third child (n = 2) goes to 48,
    // 48, and the ninth (n = 8) starts again at 0, 0.
    if (x == CW_USEDEFAULT) x = y = (n % 8) * 24;
    // A default width replaces the height too, with at least 200 by 150.
    if (width == CW_USEDEFAULT) {
        width = std::max<int>(200, rc.right * 2 / 3);
        height = std::max<int>(150, rc.bottom * 2 / 3);
    }
    MDICREATESTRUCT mcs{className, title, instance, x, y, width, height, style, lParam};
    // Asked before the new child exists: if the active child is maximised, the new one opens
    // maximised too.
    const bool maximized = [&] {
        BOOL max = FALSE;
        SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max));
        return max != FALSE;
    }();
    // WS_VISIBLE is removed so the child does not appear before ShowWindow below gives it its
    // final state. The caption, border and button styles are added whatever the caller passed. The
    // creation parameter points to the MDICREATESTRUCT, which holds the resolved place and size
    // but the caller's own style.
    HWND child = CreateWindowEx(WS_EX_MDICHILD, className, title,
                                (style | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                 WS_MINIMIZEBOX | WS_MAXIMIZEBOX) & ~WS_VISIBLE,
                                x, y, width, height, client, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance,
                                &mcs);
    if (!child) return nullptr;
    ShowWindow(child, (maximized || (style & WS_MAXIMIZE)) ? SW_SHOWMAXIMIZED : SW_SHOW);
    // Sent as a message, not called directly, so a window procedure that replaces the client's
    // also sees the activation.
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    return child;
}

// The frame's default procedure: commands that name a child activate it, and size and focus are
// passed down to the client.
LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: {
        // Window-menu items name the children by id.
        auto it = States().find(client);
        // The high word is 0 for a command from a menu. TranslateAccelerator sends 1 there, so its
        // commands do not pick a child.
        if (it != States().end() && HIWORD(wp) == 0) {
            for (HWND child : Children(client))
                if (static_cast<UINT>(GetDlgCtrlID(child)) == LOWORD(wp)) {
                    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
                    return 0;
                }
        }
        return 0;
    }
    case WM_SIZE:
        // The client fills the frame's whole client area, whose new width and height are packed in
        // lParam. A program that places its client itself must not pass WM_SIZE on.
        if (IsWindow(client)) MoveWindow(client, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_SETFOCUS:
        // The client hands the focus on to its active child, so it travels from frame to client to
        // child.
        if (IsWindow(client)) SetFocus(client);
        return 0;
    default: return DefWindowProc(frame, msg, wp, lp);
    }
}

LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wp, LPARAM lp) {
    HWND client = GetParent(child);
    switch (msg) {
    // Left to the client, which destroys the child and activates a neighbour; destroying the child
    // here would skip that second step.
    case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
        // Activate ends by focusing the child, which leads back here. The test ends the round, as
        // the child is active by then.
        if (reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) != child)
            SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of this wParam for itself, so they are masked off
        // before comparing.
        switch (wp & 0xFFF0) {
        // Goes through the child's own window procedure, so a program can prompt or refuse in
        // WM_CLOSE.
        case SC_CLOSE: SendMessage(child, WM_CLOSE, 0, 0); return 0;
        case SC_MAXIMIZE: SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_RESTORE: SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_NEXTWINDOW: SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), 0); return 0;
        default: return DefWindowProc(child, msg, wp, lp);
        }
    default: return DefWindowProc(child, msg, wp, lp);
    }
}

// Meant for the message loop: TRUE says the key was used and must not be dispatched. It needs Ctrl
// held and an active child, and takes the MDI client, not the frame.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !IsMdiClient(client)) return FALSE;
    // GetKeyState sets the high bit of a short while the key is down, so a negative value means
    // pressed.
    if (GetKeyState(VK_CONTROL) >= 0) return FALSE;
    HWND active = reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
    if (!active) return FALSE;
    if (msg->wParam == VK_F4) {
        SendMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    if (msg->wParam == VK_F6 || msg->wParam == VK_TAB) {
        // Shift makes the lParam nonzero, which turns the step backwards.
        SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(active), GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    }
    return FALSE;
}
