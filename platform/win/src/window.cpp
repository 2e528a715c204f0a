// Window handles, creation and destruction, family, text and window data.
#include "internal/control_host.h"
#include "internal/nonclient.h"
#include "internal/window_impl.h"
#include "internal/window_widget.h"
#include "win/assert.h"
#include "win/menu.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace win::detail {
namespace {

// Handles are never reused, so a stale handle is reliably "not a window".
std::uintptr_t g_nextHandle = 0x10000;
// The table owns the windows: erasing an entry frees its Window. Each one sits behind a
// unique_ptr, so its address stays the same when the map grows, and references to it survive the
// creation of further windows.
std::unordered_map<HWND, std::unique_ptr<Window>>& Table() {
    static std::unordered_map<HWND, std::unique_ptr<Window>> table;
    return table;
}
// The map has no order of its own, so this list supplies one. NewWindow adds a handle to both and
// DestroyWindow removes it from both; they must stay in step.
std::vector<HWND>& Order() {
    static std::vector<HWND> order;
    return order;
}

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(hwnd, msg, wp, lp); }

Window& NewWindow() {
    auto w = std::make_unique<Window>();
    w->handle = reinterpret_cast<HWND>(g_nextHandle);
    // Handles go up in steps of 4: 0x10000, 0x10004 and so on. The returned reference is good
    // until DestroyWindow erases the entry.
    g_nextHandle += 4;
    Window& ref = *w;
    Table()[ref.handle] = std::move(w);
    Order().push_back(ref.handle);
    return ref;
}

// The desktop is made on first use, inside the initialiser of a static, so this happens once. Its
// class has to be registered before FindClass can return it. It gets no widgets, so code that
// reaches it through a handle must expect outer and client to be null.
Window& Desktop() {
    static HWND desktop = [] {
        EnsureApplication();
        WNDCLASS wc{};
        wc.lpfnWndProc = DesktopProc;
        wc.lpszClassName = "#32769";
        RegisterClassInternal(wc, {});
        Window& w = NewWindow();
        w.cls = FindClass("#32769");
        w.proc = DesktopProc;
        w.style = WS_VISIBLE | WS_CLIPCHILDREN;
        return w.handle;
    }();
    return *Table()[desktop];
}

// The property is the way back from a Qt object to its window; FromWidget reads it. DestroyWindow
// clears it again.
void MarkWidget(QWidget* widget, HWND hwnd) {
    if (widget) widget->setProperty("win.hwnd", QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(hwnd)));
}

// A top-level window's new owner: the top-level window of the one given, or none. The
// window manager learns it with the frame's new Qt parent. An owner that is the window
// itself or one it owns would make a loop and is refused.
void SetOwner(Window& w, HWND owner) {
    // A child cannot own a window, so its top-level window is taken instead. The desktop counts as
    // no owner.
    HWND root = owner && owner != GetDesktopWindow() ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Climbs the chain of owners from the new one. If A owns B, making B the owner of A meets A on
    // the way up and leaves everything as it was.
    for (HWND h = root; h; h = GetWindow(h, GW_OWNER))
        if (h == w.handle) return;
    w.owner = root;
    Window* ownerW = Find(root);
    if (auto* frame = dynamic_cast<FrameWidget*>(w.outer.data()))
        frame->setOwner(ownerW ? ownerW->outer.data() : nullptr, w.style, w.exStyle);
}

} // namespace

// The test for a living window. Null, unknown and destroyed handles all give null, so code that
// keeps an HWND across a message can look it up again, which it could not do with a Window
// pointer.
Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = Table().find(hwnd);
    return it == Table().end() ? nullptr : it->second.get();
}

void WipeWindowText(Window& w) {
    // clear() only resets the length and leaves the characters in memory. They are overwritten
    // first, with a call that the optimizer may not drop as it could a plain memset.
    explicit_bzero(w.text.data(), w.text.size());
    w.text.clear();
}

// For callers that know the window exists; where it may be gone, Find is the one to use.
Window& Get(HWND hwnd) {
    Window* w = Find(hwnd);
    WIN_ASSERT(w != nullptr);
    return *w;
}

// Climbs from the object to the nearest marked ancestor, so an unmarked part inside a control
// leads to the control's window.
Window* FromWidget(const QObject* object) {
    for (; object; object = object->parent()) {
        QVariant v = object->property("win.hwnd");
        if (v.isValid()) return Find(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v.toULongLong())));
    }
    return nullptr;
}

// Returns a copy, so a caller can destroy windows while walking over it. Entries may then be stale
// and need Find.
std::vector<HWND> AllHandles() { return Order(); }

// The pointers hold only until one of the windows is destroyed; do not keep them across a message.
std::vector<Window*> AllWindows() {
    std::vector<Window*> all;
    for (HWND h : Order())
        if (Window* w = Find(h)) all.push_back(w);
    return all;
}

} // namespace win::detail

using namespace win::detail;

HWND GetDesktopWindow() { return Desktop().handle; }

// Checks class and parent, enters the window in the table, builds its widgets, then sends
// WM_NCCREATE and WM_CREATE, tells the parent and shows the window last. Messages run the
// program's own code, which may destroy the window, so the handle is looked up again between
// steps.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    EnsureApplication();
    TrackQtFocus();
    // Asking for the desktop here makes it exist before NewWindow runs, so it has the first
    // handle.
    HWND desktop = GetDesktopWindow();
    WindowClass* cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // The desktop as parent is the same as none. A window with WS_CHILD is then refused below,
    // since it needs a real parent.
    if (parent == desktop) parent = nullptr;
    Window* parentW = parent ? Find(parent) : nullptr;
    if ((parent && !parentW) || (child && !parentW)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }

    Window& w = NewWindow();
    HWND h = w.handle;
    w.cls = cls;
    w.proc = cls->proc;
    // The window is not yet marked visible, whatever the caller asked. ShowWindow at the end does
    // that, after the window has handled its creation messages.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    w.instance = instance;
    w.text = windowName ? windowName : "";
    w.extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    if (child) {
        w.parent = parent;
        // One argument serves two purposes: for a child it is the control's id, for other windows
        // the menu.
        w.id = reinterpret_cast<UINT_PTR>(menuOrId);
        parentW->children.push_back(h);
        // The default in x decides for y too, and the one in width for height; the other value is
        // then ignored.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    } else {
        // The owner is always a top-level window: given a button as parent, the new window belongs
        // to the window around the button.
        w.owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
        w.menu = menuOrId;
        if (x == CW_USEDEFAULT) x = y = 60;
        if (width == CW_USEDEFAULT) {
            width = 800;
            height = 600;
        }
    }

    // The order is that of the structure's members, with height before width and y before x. The
    // style is the caller's own, WS_VISIBLE included, unlike the one stored in w.
    CREATESTRUCT cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className, exStyle};
    if (child && IsMdiClient(parent)) {
        // An MDI child: a sub-window of the client's area, with its own caption.
        QWidget* frame = MakeMdiFrame(parent, h);
        QWidget* client = cls->factory ? cls->factory(h, cs, frame) : new ClientWidget(frame);
        if (!frame || !client) {
            DestroyWindow(h);
            return nullptr;
        }
        w.ownWidget = !cls->factory;
        w.outer = frame;
        w.client = client;
        static_cast<QMdiSubWindow*>(frame)->setWidget(client);
        MarkWidget(frame, h);
        MarkWidget(client, h);
        frame->setWindowTitle(QString::fromUtf8(w.text.c_str()));
        frame->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
        frame->hide();
    } else if (child && !ChildFrameParts(style, exStyle, cls->factory != nullptr).empty()) {
        // A child with a border, frame or caption: the client inside the frame the layer draws.
        auto* frame = new NonClientFrame(parentW->client);
        QWidget* widget = cls->factory ? cls->factory(h, cs, frame) : new ClientWidget(frame);
        if (!widget) {
            // The frame is not yet known to the window, so DestroyWindow could not delete it.
            // DestroyWindow then takes the handle out of the table and out of the parent's
            // children.
            delete frame;
            DestroyWindow(h);
            return nullptr;
        }
        // A factory may have given its widget another parent; the frame needs it as its own child.
        if (widget->parentWidget() != frame) widget->setParent(frame);
        w.ownWidget = !cls->factory;
        w.outer = frame;
        w.client = widget;
        MarkWidget(frame, h);
        MarkWidget(widget, h);
        frame->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
        frame->setClient(widget);
        // The client is shown inside a frame that stays hidden, so from here on showing or hiding
        // the frame is enough for both.
        widget->show();
        frame->hide();
    } else if (child) {
        QWidget* parentWidget = parentW->client;
        QWidget* widget = cls->factory ? cls->factory(h, cs, parentWidget) : new ClientWidget(parentWidget);
        if (!widget) {
            DestroyWindow(h);
            return nullptr;
        }
        if (widget->parentWidget() != parentWidget) widget->setParent(parentWidget);
        w.ownWidget = !cls->factory;
        // Without a frame one widget plays both parts, so code that handles outer and client must
        // allow for them being the same.
        w.outer = w.client = widget;
        MarkWidget(widget, h);
        widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
        widget->hide();
    } else {
        Window* ownerW = w.owner ? Find(w.owner) : nullptr;
        // With the owner's frame as Qt parent, the window manager learns which window this one
        // belongs to.
        auto* frame = new FrameWidget(ownerW ? ownerW->outer.data() : nullptr, style, exStyle);
        MarkWidget(frame, h);
        QWidget* client = cls->factory ? cls->factory(h, cs, frame) : new ClientWidget(frame);
        if (!client) {
            DestroyWindow(h);
            return nullptr;
        }
        if (client->parentWidget() != frame) client->setParent(frame);
        w.ownWidget = !cls->factory;
        w.outer = frame;
        w.client = client;
        frame->setClient(client);
        MarkWidget(client, h);
        client->show();
        frame->setWindowTitle(QString::fromUtf8(w.text.c_str()));
        if (w.menu) InstallMenuBar(w);
        // The first message a top-level window hears: its size limits, honoured at once.
        QSize size = TrackingSize(h, QSize(std::max(width, 1), std::max(height, 1)));
        // Asking for the size limits runs the window's procedure, which may have destroyed the
        // window; w and frame must not be used then.
        if (!Find(h)) return nullptr;
        frame->setGeometry(x, y, size.width(), size.height());
        frame->layoutChildren(); // also while hidden, when Qt tells it no resize
        WatchDecoration(frame);
        RaiseTopLevel(h);
    }
    if (style & WS_DISABLED) w.outer->setEnabled(false);
    // Without tracking, Qt reports moves only while a button is held.
    w.client->setMouseTracking(true);

    // A zero answer refuses the window. WM_CREATE below refuses with -1 instead, so there zero
    // means go on.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    if (auto* frame = dynamic_cast<NonClientFrame*>(w.outer.data())) {
        // From now on the window's procedure says where its client lies (WM_NCCALCSIZE).
        frame->setAskWindow(true);
        frame->layoutChildren();
        if (!Find(h)) return nullptr;
    }
    SyncBacking(w);
    if (!Find(h) || SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h)) return nullptr;
    NotifyGeometry(w);
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w.id)),
                    reinterpret_cast<LPARAM>(h));
    if (Find(h) && (style & WS_VISIBLE)) {
        // If both styles are given, maximized wins.
        int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
        ShowWindow(h, cmd);
    }
    // Showing the window runs its procedure again, so the handle is returned only if the window is
    // still there.
    return Find(h) ? h : nullptr;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// Takes down owned windows first, then sends WM_DESTROY, destroys the children, sends WM_NCDESTROY
// and only then drops the record. The entry stays in the table during the messages, so the
// procedure can still read the window's text and data.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->destroying || hwnd == GetDesktopWindow()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Set before anything else runs: a DestroyWindow for the same handle from within one of the
    // messages below then fails instead of starting over.
    w->destroying = true;
    // AllHandles gives a copy, which matters because each nested call shortens the real list. Find
    // skips those that went in the meantime.
    for (HWND h : AllHandles())
        if (Window* other = Find(h); other && other->owner == hwnd) DestroyWindow(h);
    if (w->outer) w->outer->hide();
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && Find(w->parent))
        SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)),
                    reinterpret_cast<LPARAM>(hwnd));
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Each child removes itself from w->children as it goes, so the loop needs a copy. The parent
    // has heard WM_DESTROY by now, while its children still existed.
    std::vector<HWND> children = w->children;
    for (HWND c : children) DestroyWindow(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    ForgetWindow(hwnd);
    // The procedure may have destroyed the menu itself while handling the messages, hence the
    // IsMenu test.
    if (w->menu && IsMenu(w->menu)) DestroyMenu(w->menu);
    FreeMenuBar(*w);
    // The parent is looked up afresh, as the messages may have changed or removed it.
    if (Window* p = Find(w->parent)) std::erase(p->children, hwnd);
    // The widgets live on until the deferred deletion. Without the property, events that still
    // reach them no longer lead to this handle.
    for (QWidget* widget : {w->outer.data(), w->client.data()})
        if (widget) widget->setProperty("win.hwnd", QVariant());
    // Deleted later: the widget may be inside one of its own event handlers now.
    if (w->outer) w->outer->deleteLater();
    std::erase(Order(), hwnd);
    // Wiped before the entry goes, since freeing the string would leave its characters in memory.
    // After the erase below, w no longer points to anything.
    WipeWindowText(*w);
    Table().erase(hwnd);
    return TRUE;
}

// ---- family -------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    // A child reports its parent, a popup its owner. Any other top-level window reports null even
    // if it has an owner, which GetWindow with GW_OWNER would show.
    if (w->style & WS_CHILD) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : GetDesktopWindow();
    // For a button in a dialog owned by a main window, GA_ROOT stops at the dialog, while
    // GA_ROOTOWNER goes on through the owner to the main window.
    case GA_ROOT:
        while (w->style & WS_CHILD && Find(w->parent)) w = Find(w->parent);
        return w->handle;
    case GA_ROOTOWNER:
        // Climbs to the top of the parents, then steps to the owner, and repeats until a window
        // has none. It ends because SetOwner refuses loops.
        for (;;) {
            while (w->style & WS_CHILD && Find(w->parent)) w = Find(w->parent);
            if (!Find(w->owner)) return w->handle;
            w = Find(w->owner);
        }
    }
    return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = Find(child);
    if (!w) return nullptr;
    if (newParent == GetDesktopWindow()) newParent = nullptr;
    Window* np = newParent ? Find(newParent) : nullptr;
    if (newParent && !np) return nullptr;
    // The result is the former parent, with the desktop standing for none, so null is left to mean
    // failure.
    HWND old = w->parent ? w->parent : GetDesktopWindow();
    // The old parent's list is updated before the new one's, so that setting the same parent again
    // does not list the child twice; it moves to the end.
    if (Window* op = Find(w->parent)) std::erase(op->children, child);
    w->parent = newParent;
    if (np) {
        np->children.push_back(child);
                QRect geo = w->outer->geometry();
        // Qt hides a widget and may move it when its parent changes. The geometry saved above is
        // therefore put back, and the visibility taken from the style.
        w->outer->setParent(np->client);
        w->outer->setGeometry(geo);
        w->outer->setVisible((w->style & WS_VISIBLE) != 0);
    }
    return old;
}

// Climbs from hwnd through its parents, so grandchildren count too, but a window is not its own
// child. The climb ends at the first window without WS_CHILD, so owners are not considered.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

// Points into the parent's own list, so it is valid only until a child is added or removed. Null
// means a top-level window, for which GetWindow gathers the siblings itself.
static const std::vector<HWND>* Siblings(Window& w) {
    if ((w.style & WS_CHILD) && Find(w.parent)) return &Find(w.parent)->children;
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
    std::vector<HWND> tops;
    const std::vector<HWND>* sib = Siblings(*w);
    if (!sib) {
        for (Window* t : AllWindows())
            if (!(t->style & WS_CHILD) && t->handle != GetDesktopWindow()) tops.push_back(t->handle);
        // tops was declared outside the block so that it outlives this pointer to it.
        sib = &tops;
    }
    auto it = std::find(sib->begin(), sib->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return sib->empty() ? nullptr : sib->front();
    case GW_HWNDLAST: return sib->empty() ? nullptr : sib->back();
    // The last sibling has no next one and the first no previous one; both give null rather than
    // wrapping round.
    case GW_HWNDNEXT: return (it == sib->end() || it + 1 == sib->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib->end() || it == sib->begin()) ? nullptr : *(it - 1);
    }
    return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD); }

HWND GetDlgItem(HWND parent, int id) {
    Window* w = Find(parent);
    if (!w) return nullptr;
    // Looks at direct children only. If several share an id, the first in the parent's list is
    // returned.
    for (HWND c : w->children)
        if (Window* cw = Find(c); cw && static_cast<int>(cw->id) == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// Visits a child, then everything below it, then the next sibling. The first FALSE from the
// procedure ends the whole walk, at whatever depth, and becomes the result.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* w = Find(parent ? parent : GetDesktopWindow());
    if (!w || !proc) return FALSE;
    // A copy, because the procedure may create or destroy windows. Children that went since are
    // skipped by the IsWindow test.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (!IsWindow(c)) continue;
        if (!proc(c, lParam)) return FALSE;
        // The procedure may have destroyed the child: the walk goes on with its siblings.
        if (IsWindow(c) && !EnumChildWindows(c, proc, lParam)) return FALSE;
    }
    return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (Window* w : AllWindows()) {
        if (w->style & WS_CHILD || w->handle == GetDesktopWindow()) continue;
        // Compares class records rather than names, so FindClass decides which names count as
        // equal. A null class or title matches any window.
        if (className && w->cls != FindClass(className)) continue;
        if (windowName && w->text != windowName) continue;
        return w->handle;
    }
    return nullptr;
}

// ---- text ---------------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    // Sent as a message so that the window's procedure has a say in its text. A null text counts
    // as an empty one.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!IsWindow(hwnd) || !buffer || size <= 0) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- window data --------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Negative indexes name fixed fields of the window. From 0 up, an index is a byte offset into
    // the extra bytes that the class asked for.
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: break;
    }
    // With 12 extra bytes and an 8-byte LONG_PTR, offsets 0 to 4 read a full value. Offset 8
    // leaves room for 4 bytes only and is read as a LONG.
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        // A 32-bit slot at the end of the extra bytes.
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= w->extra.size()) {
            LONG v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR v;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The old value is read first, by the same rules for the index. It may itself be 0, so a 0
    // result alone does not mean failure.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
        if (w->style & WS_CHILD) SetParent(hwnd, reinterpret_cast<HWND>(value));
        else SetOwner(*w, reinterpret_cast<HWND>(value));
        return old;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); return old;
    case GWL_STYLE: {
        // Visibility is not changed through the style. The current flag is kept, so that it goes
        // on matching what the widgets show.
        DWORD visible = w->style & WS_VISIBLE;
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | visible;
        // A control follows its new style (a list view's single selection, shared images).
        if (ControlWidget* c = FindControl(hwnd)) c->styleChanged(w->style);
        return old;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWLP_USERDATA: w->userData = value; return old;
    default: break;
    }
    // Picks the slot width just as GetWindowLongPtr does, so a value is read back from the bytes
    // it was written to. In a 4-byte slot only the low 32 bits are kept.
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, sizeof value);
    } else if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        LONG v = static_cast<LONG>(value);
        std::memcpy(w->extra.data() + index, &v, sizeof v);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w || index < 0 || static_cast<std::size_t>(index) + sizeof(WORD) > w->extra.size()) return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = Find(hwnd);
    if (!w || !name) return FALSE;
    // A second call with the same name replaces the value. Only the handle is stored; destroying
    // the window does not release what it refers to.
    w->props[name] = data;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Window* w = Find(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(name);
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Window* w = Find(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(name);
    if (it == w->props.end()) return nullptr;
    // Taken out before the erase makes the iterator invalid. The caller gets the handle back and
    // can release what it stands for.
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}
