// Window objects: the handle map, the shared window procedure, message dispatch through the
// response tables, creation, children, closing and data transfer.
#include "internal.h"

#include "owl/applicat.h"
#include "owl/module.h"

#include "windows.h"

#include <algorithm>
#include <unordered_map>

namespace owl::detail {
namespace {

// Every window that has an object is listed here by handle. The function-local static is built on
// first use, so a window made during static initialisation finds it ready.
std::unordered_map<HWND, TWindow*>& Objects() {
    static std::unordered_map<HWND, TWindow*> objects;
    return objects;
}

// A stack, because creation nests: a parent creates its children while its own CreateWindowEx call
// is still running.
std::vector<TWindow*>& Creating() {
    static std::vector<TWindow*> creating;
    return creating;
}

} // namespace

void PushCreating(TWindow* window) { Creating().push_back(window); }
void PopCreating() { Creating().pop_back(); }

// Binds a handle to the object being created when its first message arrives.
struct TBinder {
    static TWindow* Bind(HWND hwnd) {
        auto& creating = Creating();
        // If the innermost object already has its handle, this message belongs to some window that
        // no object is creating, and StdWndProc leaves it to the system's default.
        if (creating.empty() || creating.back()->GetHandle()) return nullptr;
        TWindow* w = creating.back();
        // Binding at the first message, not after CreateWindowEx returns, lets the object receive
        // WM_NCCREATE and WM_CREATE itself.
        Objects()[hwnd] = w;
        TWindowAccess::SetHandle(*w, hwnd);
        return w;
    }
};

LRESULT CALLBACK StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWindow* w = TWindow::GetWindowPtr(hwnd);
    if (!w && !(w = TBinder::Bind(hwnd))) return ::DefWindowProc(hwnd, msg, wParam, lParam);
    return TWindowAccess::Receive(*w, msg, wParam, lParam);
}

} // namespace owl::detail

using owl::detail::StdWndProc;

bool owl::SearchEntries(const TResponseTableEntry* e, TEventInfo& info) {
    // The table ends at an entry without Dispatch, and the first match wins, so a narrow entry
    // must stand before a range that also covers its id.
    for (; e && e->Dispatch; ++e) {
        const bool inRange = info.Id >= e->IdFirst && info.Id <= e->IdLast;
        bool hit = false;
        switch (info.Kind) {
        case TEventInfo::Message: hit = e->Kind == TEntryKind::Message && e->Msg == info.Msg; break;
        case TEventInfo::Command: hit = e->Kind == TEntryKind::Command && inRange; break;
        case TEventInfo::CommandEnable: hit = e->Kind == TEntryKind::CommandEnable && inRange; break;
        case TEventInfo::ControlNotify:
            // A button click also matches a plain Command entry, so one handler for id 101 serves
            // both a button and a menu item with that id.
            hit = inRange && ((e->Kind == TEntryKind::ChildNotify && e->NotifyCode == info.NotifyCode) ||
                              e->Kind == TEntryKind::ChildNotifyAll ||
                              (e->Kind == TEntryKind::Command && info.NotifyCode == BN_CLICKED));
            break;
        }
        if (hit) {
            info.Entry = e;
            return true;
        }
    }
    return false;
}

// ---- enablers ---------------------------------------------------------------------------

void TMenuItemEnabler::Enable(bool enable) {
    TCommandEnabler::Enable(enable);
    ::EnableMenuItem(Menu, static_cast<UINT>(Position), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

void TMenuItemEnabler::SetCheck(int state) {
    TCommandEnabler::SetCheck(state);
    ::CheckMenuItem(Menu, static_cast<UINT>(Position), MF_BYPOSITION | (state ? MF_CHECKED : MF_UNCHECKED));
}

void TMenuItemEnabler::SetText(const char* text) {
    ::ModifyMenu(Menu, static_cast<UINT>(Position), MF_BYPOSITION | MF_STRING, GetId(), text ? text : "");
}

// ---- life -------------------------------------------------------------------------------

TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : Title(title ? title : ""), Parent(parent), Module(module) {
    // A parent makes this a visible child that CreateChildren will create along with it. Without
    // one it is an ordinary overlapped window that the program creates itself.
    if (parent) {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        Attr.X = Attr.Y = Attr.W = Attr.H = 0;
        SetFlag(wfAutoCreate);
        parent->AddChild(this);
    } else {
        Attr.Style = WS_OVERLAPPEDWINDOW;
    }
}

TWindow::~TWindow() {
    if (HWND h = HWindow) {
        const bool owned = IsFlagSet(wfOwnsWindow);
        WNDPROC previous = PrevProc;
        // The object leaves the map before its window is destroyed, so messages sent during
        // DestroyWindow cannot reach a half-destroyed object. EvDestroy and CleanupWindow are
        // therefore not called on this path. A window that was only attached is kept and gets its
        // previous procedure back.
        Detach();
        if (owned) {
            ::DestroyWindow(h);
        } else if (previous && ::IsWindow(h)) {
            ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        }
    }
    while (!Children.empty()) delete Children.back();
    // Each child's destructor makes this same call on its parent, which is what shrinks Children
    // and ends the loop above.
    if (Parent) Parent->RemoveChild(this);
}

TWindow* TWindow::GetWindowPtr(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& objects = owl::detail::Objects();
    auto it = objects.find(hwnd);
    return it == objects.end() ? nullptr : it->second;
}

bool TWindow::IsWindow() const { return HWindow && ::IsWindow(HWindow); }

void TWindow::AddChild(TWindow* child) { Children.push_back(child); }

void TWindow::RemoveChild(TWindow* child) {
    std::erase(Children, child);
    // Only the link is cut; the child is not deleted and its window stays. The test leaves alone a
    // child that already has another parent.
    if (child->Parent == this) child->Parent = nullptr;
}

void TWindow::SetParent(TWindow* newParent) {
    if (newParent == Parent) return;
    // This must come before the assignment, because RemoveChild sets Parent to null.
    if (Parent) Parent->RemoveChild(this);
    Parent = newParent;
    if (newParent) {
        newParent->AddChild(this);
        // The window itself moves only when both sides have one. With a null new parent only the
        // objects are parted.
        if (HWindow && newParent->HWindow) ::SetParent(HWindow, newParent->HWindow);
    }
}

TWindow* TWindow::ChildWithId(int id) const {
    for (TWindow* c : Children)
        if (c->Attr.Id == id) return c;
    return nullptr;
}

TModule* TWindow::GetModule() const {
    // The nearest module wins: the window's own, then that of its parents, then the application,
    // then the program. The result is never null, which lets callers use it unchecked.
    if (Module) return Module;
    if (Parent) return Parent->GetModule();
    if (TApplication* app = GetApplicationObject()) return app;
    return &GetProgramModule();
}

TApplication* TWindow::GetApplication() const { return GetApplicationObject(); }

HWND TWindow::ParentHandle() const { return Parent ? Parent->HWindow : nullptr; }

// ---- classes and creation ---------------------------------------------------------------

const char* TWindow::GetClassName() { return "OwlWindow"; }

void TWindow::GetWindowClass(WNDCLASS& wc) {
    wc.style = CS_DBLCLKS;
    // Create compares a class's procedure with this one to tell whether its windows bind
    // themselves. An override that puts another procedure here gets its window through Attach
    // instead.
    wc.lpfnWndProc = StdWndProc;
    wc.hInstance = GetModule()->GetHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // Windows expects a system colour used as a class brush to be given as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = GetClassName();
}

bool TWindow::Register() {
    WNDCLASS wc{};
    // A class already registered under this name is used as it stands, so GetWindowClass has no
    // effect for later windows with the same name and module.
    if (::GetClassInfo(GetModule()->GetHandle(), GetClassName(), &wc)) return true;
    // GetWindowClass fills only some of the fields; the rest must be zero.
    wc = WNDCLASS{};
    GetWindowClass(wc);
    return ::RegisterClass(&wc) != 0;
}

bool TWindow::Create() {
    if (HWindow) return true;
    if (!Register()) return false;
    HINSTANCE instance = GetModule()->GetHandle();
    WNDCLASS wc{};
    // With StdWndProc as the class procedure, the object is bound during creation and WM_CREATE
    // runs SetupWindow. A window of any other class, such as a standard control, knows nothing of
    // the object yet, so it is attached and set up after the call.
    const bool ours = ::GetClassInfo(instance, GetClassName(), &wc) && wc.lpfnWndProc == StdWndProc;
    HMENU menu = nullptr;
    // For a child window, CreateWindowEx takes the control id in the menu argument.
    if (Attr.Style & WS_CHILD) menu = reinterpret_cast<HMENU>(static_cast<std::intptr_t>(Attr.Id));
    else if (!Attr.Menu.empty()) menu = GetModule()->LoadMenu(Attr.Menu.c_str());
    owl::detail::PushCreating(this);
    HWND h = ::CreateWindowEx(Attr.ExStyle, GetClassName(), Title.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H,
                              ParentHandle(), menu, instance, Attr.Param);
    owl::detail::PopCreating();
    if (!h) return false;
    SetFlag(wfOwnsWindow);
    if (!ours) {
        Attach(h);
        SetupWindow();
    }
    // Asks again, since set-up code may already have destroyed the window.
    return IsWindow();
}

void TWindow::Attach(HWND hwnd) {
    // An object keeps its first window; attaching again has no effect until Detach. Attach does
    // not set wfOwnsWindow, so the destructor will not destroy a window that was only attached.
    if (!hwnd || HWindow) return;
    auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    // Null stands for a window whose class already uses StdWndProc. Storing StdWndProc here would
    // make DefWindowProc call back into this object without end.
    PrevProc = proc == StdWndProc ? nullptr : proc;
    HWindow = hwnd;
    owl::detail::Objects()[hwnd] = this;
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StdWndProc));
}

void TWindow::Detach() {
    if (!HWindow) return;
    auto& objects = owl::detail::Objects();
    // The entry is erased only if it still names this object, as another may have been attached to
    // the same handle since.
    if (auto it = objects.find(HWindow); it != objects.end() && it->second == this) objects.erase(it);
    HWindow = nullptr;
}

// Runs once the handle is bound, either from WM_CREATE or straight after Attach. An override that
// leaves out this call gets no child windows.
void TWindow::SetupWindow() { CreateChildren(); }

void TWindow::CleanupWindow() {}

bool TWindow::CreateChildren() {
    bool all = true;
    // Loops over a copy, because a child's set-up may add to or remove from Children.
    std::vector<TWindow*> children = Children;
    for (TWindow* c : children) {
        if (c->HWindow) continue;
        if (c->IsFlagSet(wfFromResource)) {
            // A child from a resource already has its window, made with the dialog, so it is
            // looked up by id and attached, not created.
            HWND h = ::GetDlgItem(HWindow, c->Attr.Id);
            if (!h) {
                all = false;
                continue;
            }
            c->Attach(h);
            c->SetupWindow();
        } else if (c->IsFlagSet(wfAutoCreate)) {
            // Create stands first so that one failed child does not keep the next from being
            // created.
            all = c->Create() && all;
        }
    }
    return all;
}

// ---- closing ----------------------------------------------------------------------------

bool TWindow::CanClose() {
    std::vector<TWindow*> children = Children;
    // Children without a window are not asked, and the first refusal ends the search.
    for (TWindow* c : children)
        if (c->HWindow && !c->CanClose()) return false;
    return true;
}

void TWindow::CloseWindow(int retVal) {
    // The object may be deleted when this returns, so the caller must not use it afterwards.
    if (CanClose()) ShutDownWindow(retVal);
}

void TWindow::ShutDownWindow(int retVal) {
    SetFlag(wfShutDown);
    // Held while the window goes, so that the last message of the destruction does not
    // delete the object under this call; it is deleted once, here or by that message later.
    ++Depth;
    Destroy(retVal);
    --Depth;
    // Outside any message the object is deleted here. Called from a WM_CLOSE handler, Depth is 1
    // at this point, and ReceiveMessage deletes it once that handler has returned. Either way it
    // must have been allocated with new.
    if (Depth == 0 && !HWindow) delete this;
}

void TWindow::Destroy(int) {
    if (HWindow) ::DestroyWindow(HWindow);
}

// ---- messages ---------------------------------------------------------------------------

LRESULT TWindow::ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages nest, for instance when a handler calls SendMessage. Each one links to the event
    // outside it, so DefaultProcessing sees the innermost and the outer one is restored
    // afterwards.
    TCurrentEvent event{msg, wParam, lParam, CurrentEvent};
    CurrentEvent = &event;
    ++Depth;
    LRESULT result = 0;
    try {
        result = WindowProc(msg, wParam, lParam);
    } catch (...) {
        // An exception must not travel through the system's frames that called the window
        // procedure. It is presented here and the message answers 0.
        owl::detail::PresentException(std::current_exception());
    }
    CurrentEvent = event.Outer;
    --Depth;
    // WM_NCDESTROY is the last message a window gets. Detaching after WindowProc leaves the handle
    // valid for its handlers and default processing.
    if (msg == WM_NCDESTROY) Detach();
    // Only the outermost message may delete, since callers further up the stack still use the
    // object. Without wfShutDown the object outlives its window and can be created again.
    if (Depth == 0 && !HWindow && IsFlagSet(wfShutDown)) delete this;
    return result;
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND)
        return EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    // Set-up comes before the table search, so a WM_CREATE handler in a derived class finds the
    // child windows in place.
    if (msg == WM_CREATE) SetupWindow();
    TEventInfo info(msg);
    if (Find(info)) return info.Entry->Dispatch(*this, wParam, lParam);
    return DefaultProcessing();
}

LRESULT TWindow::DefaultProcessing() {
    // Passes on the message as it arrived, not the arguments a handler was given. Changing those
    // has no effect on the default, and a handler called outside a message gets 0.
    if (!CurrentEvent || !HWindow) return 0;
    return DefWindowProc(CurrentEvent->Msg, CurrentEvent->WParam, CurrentEvent->LParam);
}

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (PrevProc) return ::CallWindowProc(PrevProc, HWindow, msg, wParam, lParam);
    return ::DefWindowProc(HWindow, msg, wParam, lParam);
}

LRESULT TWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
    // A control handle marks a notification, which is looked up in this window's own table.
    // Without one the command came from a menu or accelerator and goes through RouteCommand, which
    // an override may send to another window.
    if (control) {
        TEventInfo info(TEventInfo::ControlNotify, id, notifyCode);
        if (Find(info))
            return info.Entry->Dispatch(*this, MAKEWPARAM(id, notifyCode), reinterpret_cast<LPARAM>(control));
        return DefaultProcessing();
    }
    TEventInfo info(TEventInfo::Command, id, notifyCode);
    if (TWindow* w = RouteCommand(info)) return info.Entry->Dispatch(*w, MAKEWPARAM(id, notifyCode), 0);
    return DefaultProcessing();
}

TWindow* TWindow::RouteCommand(TEventInfo& info) { return Find(info) ? this : nullptr; }

bool TWindow::RouteCommandEnable(TCommandEnabler& enabler) {
    TEventInfo info(TEventInfo::CommandEnable, enabler.GetId());
    // The same routing as for the command itself, so an item is enabled by the window that would
    // carry it out. The handler gets the enabler through lParam.
    TWindow* w = RouteCommand(info);
    if (!w) return false;
    enabler.MarkHandled();
    info.Entry->Dispatch(*w, MAKEWPARAM(enabler.GetId(), 0), reinterpret_cast<LPARAM>(&enabler));
    return true;
}

bool TWindow::PreProcessMsg(MSG&) { return false; }

bool TWindow::IdleAction(long idleCount) {
    // Each child is called before its answer is joined in, so one that wants more idle time does
    // not keep the others from theirs.
    bool more = false;
    std::vector<TWindow*> children = Children;
    for (TWindow* c : children)
        if (c->HWindow) more = c->IdleAction(idleCount) || more;
    return more;
}

// ---- data transfer ----------------------------------------------------------------------

void TWindow::TransferData(TTransferDirection direction) {
    if (!TransferBuffer) return;
    auto* at = static_cast<char*>(TransferBuffer);
    // The buffer is read as one packed record in the order of Children. If the first child returns
    // 4, the next starts at offset 4; the base Transfer returns 0 and takes no room. Changing the
    // order of construction therefore changes the layout the buffer must have.
    for (TWindow* c : Children)
        if (c->IsTransferEnabled()) at += c->Transfer(at, direction);
}

UINT TWindow::Transfer(void*, TTransferDirection) { return 0; }

// ---- calls on the window ----------------------------------------------------------------

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return HWindow ? ::SendMessage(HWindow, msg, wParam, lParam) : 0;
}
bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return HWindow && ::PostMessage(HWindow, msg, wParam, lParam);
}
// The result tells whether the window was visible before, not whether the call succeeded.
bool TWindow::ShowWindow(int cmd) { return HWindow && ::ShowWindow(HWindow, cmd); }
void TWindow::SetCaption(const char* title) {
    // Kept even without a window, because Create takes its caption from Title.
    Title = title ? title : "";
    if (HWindow) ::SetWindowText(HWindow, Title.c_str());
}
TRect TWindow::GetClientRect() const {
    TRect r;
    if (HWindow) ::GetClientRect(HWindow, &r);
    return r;
}
TRect TWindow::GetWindowRect() const {
    TRect r;
    if (HWindow) ::GetWindowRect(HWindow, &r);
    return r;
}
bool TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
    if (!HWindow) {
        // Before creation the position is only stored, and Create uses it later.
        Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h;
        return true;
    }
    return ::MoveWindow(HWindow, x, y, w, h, repaint);
}
bool TWindow::SetWindowPos(HWND after, int x, int y, int w, int h, UINT flags) {
    return HWindow && ::SetWindowPos(HWindow, after, x, y, w, h, flags);
}
void TWindow::Invalidate(bool erase) {
    if (HWindow) ::InvalidateRect(HWindow, nullptr, erase);
}
void TWindow::UpdateWindow() {
    if (HWindow) ::UpdateWindow(HWindow);
}
// As in Windows, true means the window was disabled before the call.
bool TWindow::EnableWindow(bool enable) { return HWindow && ::EnableWindow(HWindow, enable); }
bool TWindow::IsWindowEnabled() const { return HWindow && ::IsWindowEnabled(HWindow); }
bool TWindow::IsWindowVisible() const { return HWindow && ::IsWindowVisible(HWindow); }
bool TWindow::IsIconic() const { return HWindow && ::IsIconic(HWindow); }
bool TWindow::IsZoomed() const { return HWindow && ::IsZoomed(HWindow); }
HWND TWindow::SetFocus() { return HWindow ? ::SetFocus(HWindow) : nullptr; }
// Without a window this answers with the style that Create would ask for.
DWORD TWindow::GetStyle() const { return HWindow ? static_cast<DWORD>(::GetWindowLong(HWindow, GWL_STYLE)) : Attr.Style; }
DWORD TWindow::GetExStyle() const {
    return HWindow ? static_cast<DWORD>(::GetWindowLong(HWindow, GWL_EXSTYLE)) : Attr.ExStyle;
}
bool TWindow::SetTimer(UINT id, UINT ms) { return HWindow && ::SetTimer(HWindow, id, ms, nullptr) != 0; }
bool TWindow::KillTimer(UINT id) { return HWindow && ::KillTimer(HWindow, id); }
HMENU TWindow::GetMenu() const { return HWindow ? ::GetMenu(HWindow) : nullptr; }

// ---- default handlers -------------------------------------------------------------------

void TWindow::EvClose() {
    if (IsFlagSet(wfMainWindow)) {
        TApplication* app = GetApplication();
        // The main window is only destroyed, so its object lives on after the loop ends, while the
        // other branch deletes the object as well. The application, where there is one, decides on
        // closing.
        if (app ? app->CanClose() : CanClose()) Destroy();
    } else {
        CloseWindow();
    }
}

void TWindow::EvDestroy() {
    // Clean-up runs while the handle is still valid, before the destruction goes on.
    CleanupWindow();
    if (IsFlagSet(wfMainWindow)) ::PostQuitMessage(0);
    DefaultProcessing();
}

void TWindow::EvInitMenuPopup(HMENU popup, UINT, bool sysMenu) {
    if (!sysMenu && popup) {
        const int count = ::GetMenuItemCount(popup);
        for (int i = 0; i < count; ++i) {
            UINT id = ::GetMenuItemID(popup, i);
            if (id == 0 || id == static_cast<UINT>(-1)) continue; // separators and popups
            TMenuItemEnabler enabler(popup, id, i);
            // An item that no window has an enable handler for keeps the state it had.
            RouteCommandEnable(enabler);
        }
    }
    DefaultProcessing();
}

// These defaults pass the message on unchanged. An override that does not call its base version
// suppresses the system's own handling.
void TWindow::EvSize(UINT, const TSize&) { DefaultProcessing(); }
void TWindow::EvMove(const TPoint&) { DefaultProcessing(); }
// The default validates the window. An override must do so too, through BeginPaint or this call,
// or WM_PAINT keeps coming.
void TWindow::EvPaint() { DefaultProcessing(); }
bool TWindow::EvEraseBkgnd(HDC) { return DefaultProcessing() != 0; }
void TWindow::EvTimer(UINT) { DefaultProcessing(); }
void TWindow::EvMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvNCMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
UINT TWindow::EvNCHitTest(const TPoint&) { return static_cast<UINT>(DefaultProcessing()); }
bool TWindow::EvSetCursor(HWND, UINT, UINT) { return DefaultProcessing() != 0; }
void TWindow::EvGetMinMaxInfo(MINMAXINFO&) { DefaultProcessing(); }
void TWindow::EvActivate(UINT, bool, HWND) { DefaultProcessing(); }
void TWindow::EvActivateApp(bool, DWORD) { DefaultProcessing(); }
void TWindow::EvMenuSelect(UINT, UINT, HMENU) { DefaultProcessing(); }
void TWindow::EvMDIActivate(HWND, HWND) { DefaultProcessing(); }
void TWindow::EvSetFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKillFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvKeyUp(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvChar(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvHScroll(UINT, UINT, HWND) { DefaultProcessing(); }
void TWindow::EvVScroll(UINT, UINT, HWND) { DefaultProcessing(); }
// The default carries out moving, sizing and closing from the system menu, so an override must
// pass on the commands it does not handle.
void TWindow::EvSysCommand(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvShowWindow(bool, UINT) { DefaultProcessing(); }

// Only these three handlers are listed for every window. A derived class that overrides another,
// such as EvPaint, must list it in its own table, as TSplashWindow does; otherwise WindowProc goes
// straight to DefaultProcessing.
DEFINE_RESPONSE_TABLE(TWindow)
    EV_WM_CLOSE,
    EV_WM_DESTROY,
    EV_WM_INITMENUPOPUP,
END_RESPONSE_TABLE;
