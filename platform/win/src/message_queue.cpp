// The thread's message queue on top of Qt's event loop.
//
// Posted messages and translated input wait in one queue. GetMessage and PeekMessage run
// Qt's loop until the queue holds something; when no such call is waiting (a Qt-driven
// modal loop, a test), a queued dispatcher hands the messages to their windows itself.
#include "internal/window_impl.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <array>
#include <chrono>
#include <deque>
#include <thread>
#include <unistd.h>

namespace win::detail {
namespace {

// Oldest message first, except that TranslateMessage puts characters at the front. No lock guards
// this or the other state here, so all of it must be used from one thread.
std::deque<MSG> g_queue;
int g_waitDepth = 0;         // Get/PeekMessage calls running Qt's loop
int g_procDepth = 0;         // window and timer procedures running now
// True while a DispatchPending call waits in Qt's event queue, so that many posts lead to one
// call.
bool g_dispatchScheduled = false;
// Quit is a flag and not a queued message, which lets GetMessage hand out the messages already
// queued before WM_QUIT.
bool g_quitPending = false;
int g_quitCode = 0;
MSG g_current{};             // the message being handled (time and position)
// Indexed by virtual key code, mouse buttons included; SetKeyDown is the only writer.
std::array<bool, 256> g_keys{};
POINT g_cursor{};
// False until mouse input or SetCursorPos has supplied a position; until then GetCursorPos asks
// Qt.
bool g_cursorKnown = false;
// Written on failure and not reset by success in the functions here, so it means something only
// after a call has reported failure.
DWORD g_lastError = 0;

void ScheduleDispatch();

void DispatchPending() {
    // Cleared before any handler runs; otherwise a message posted by a handler could not schedule
    // the next round.
    g_dispatchScheduled = false;
    if (g_waitDepth > 0) return; // the waiting GetMessage/PeekMessage takes them
    if (g_quitPending && g_queue.empty()) {
        QCoreApplication::exit(g_quitCode);
        return;
    }
    // Only what is queued now: handlers that post again are served on the next round.
    std::size_t n = g_queue.size();
    // The queue is tested again on each turn because a handler may remove messages itself, for
    // example with a nested PeekMessage or KillTimer.
    while (n-- > 0 && !g_queue.empty() && g_waitDepth == 0) {
        // Copied and removed before the call, as the handler may change the queue. A character
        // made by TranslateMessage uses up one turn: with a key press and a timer message queued,
        // n is 2, the turns go to the key and its character, and the timer message waits for the
        // round scheduled below.
        MSG msg = g_queue.front();
        g_queue.pop_front();
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (!g_queue.empty()) ScheduleDispatch();
}

void ScheduleDispatch() {
    if (g_dispatchScheduled) return;
    EnsureApplication();
    g_dispatchScheduled = true;
    // The queued connection makes the call come later from Qt's loop, so posting never runs a
    // window procedure inside the poster.
    QMetaObject::invokeMethod(qApp, [] { DispatchPending(); }, Qt::QueuedConnection);
}

// A range of 0 to 0 accepts every message. The window -1 selects messages that have no window, and
// any other non-null window also accepts messages for its children.
bool Matches(const MSG& m, HWND hwnd, UINT min, UINT max) {
    if (min || max) {
        if (m.message < min || m.message > max) return false;
    }
    if (hwnd == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    return true;
}

// Takes the oldest message that matches; those skipped keep their place and order.
bool Take(LPMSG out, HWND hwnd, UINT min, UINT max, bool remove) {
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (!Matches(*it, hwnd, min, max)) continue;
        *out = *it;
        if (remove) g_queue.erase(it);
        return true;
    }
    return false;
}

// WM_PAINT comes when nothing else is queued, for a visible window with an invalid area.
bool TakePaint(LPMSG out, HWND hwnd, UINT min, UINT max) {
    if ((min || max) && (WM_PAINT < min || WM_PAINT > max)) return false;
    for (Window* w : AllWindows()) {
        // The invalid area is only read here. A window that does not validate itself while
        // painting is therefore reported again by the next call.
        if (w->invalid.isEmpty() || !w->client || !w->client->isVisible() || !w->redraw) continue;
        MSG m = MakeMessage(w->handle, WM_PAINT, 0, 0);
        if (!Matches(m, hwnd, min, max)) continue;
        *out = m;
        return true;
    }
    return false;
}

// The caller's window and range filters are not applied, so a filtered GetMessage also sees
// WM_QUIT. Without removal the flag stays set for the next call.
bool TakeQuit(LPMSG out, bool remove) {
    if (!g_quitPending) return false;
    *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0);
    if (remove) g_quitPending = false;
    return true;
}

// Counts a running procedure: widgets of windows it destroys must outlive it.
struct InProcedure {
    InProcedure() { ++g_procDepth; }
    ~InProcedure() { --g_procDepth; }
    // A copy would lower the count a second time when destroyed.
    InProcedure(const InProcedure&) = delete;
    InProcedure& operator=(const InProcedure&) = delete;
};

// A dispatch that came up during the wait returned without doing anything and cleared its flag.
// Messages still queued need a new one, or they would sit there until the next post.
void AfterWait() {
    if (!g_queue.empty()) ScheduleDispatch();
}

} // namespace

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    return m;
}

void SetCurrentMessage(const MSG& msg) { g_current = msg; }

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD character) {
    MSG m = MakeMessage(hwnd, message, wParam, lParam);
    // The character travels with the key message until TranslateMessage turns it into WM_CHAR or
    // WM_SYSCHAR; 0 means the key has none.
    m.lPrivate = character;
    // The wheels carry a screen point; the other mouse messages a client point.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL) {
        // With the client area at screen point (100, 50), a client point (10, 20) becomes (110,
        // 70). The result also becomes the known cursor position, while lParam keeps the client
        // point.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        g_cursor = p;
        g_cursorKnown = true;
        m.pt = p;
    }
    // Moves coalesce, as the pointer only needs its latest position.
    if (message == WM_MOUSEMOVE && !g_queue.empty() && g_queue.back().message == WM_MOUSEMOVE &&
        g_queue.back().hwnd == hwnd) {
        // Only the newest entry is ever replaced. Move, button down, move stays three messages, so
        // a click keeps its place between the moves.
        g_queue.back() = m;
    } else {
        g_queue.push_back(m);
    }
    ScheduleDispatch();
}

void SetKeyDown(int vk, bool down) {
    if (vk > 0 && vk < 256) g_keys[static_cast<std::size_t>(vk)] = down;
}

// Built from the recorded key state, not from Qt: left button plus Ctrl gives 1 | 8 = 9.
WPARAM MouseKeyFlags() {
    WPARAM k = 0;
    if (g_keys[VK_LBUTTON]) k |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON]) k |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON]) k |= MK_MBUTTON;
    if (g_keys[VK_SHIFT]) k |= MK_SHIFT;
    if (g_keys[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

// ---- timers ---------------------------------------------------------------------------

namespace {
// The window is part of the key because two windows may use the same timer id; timers without a
// window have a null one.
struct TimerKey {
    HWND hwnd;
    UINT_PTR id;
    bool operator<(const TimerKey& o) const { return hwnd != o.hwnd ? hwnd < o.hwnd : id < o.id; }
};
std::map<TimerKey, QTimer*>& Timers() {
    static std::map<TimerKey, QTimer*> timers;
    return timers;
}
UINT_PTR g_nextThreadTimer = 0x7F00;
} // namespace

void KillWindowTimers(HWND hwnd) {
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.hwnd == hwnd) {
            it->second->deleteLater();
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
    // Removes everything queued for the window, not just its timer messages.
    std::erase_if(g_queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

} // namespace win::detail

using namespace win::detail;

// ---- sending and posting --------------------------------------------------------------

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    // Keeps g_procDepth above zero during the call, which makes GetMessage put off deleting
    // widgets. Calling a procedure directly would bypass that.
    InProcedure running;
    return proc(hwnd, msg, wParam, lParam);
}

// Runs the procedure at once, ahead of anything queued. The current message is left alone, so
// GetMessageTime and GetMessagePos still describe the last dispatched one.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == reinterpret_cast<HWND>(0xffff)) {
        // Goes by handle and looks each one up again, since a procedure called earlier in the loop
        // may have destroyed a later window.
        for (HWND h : AllHandles())
            if (Window* w = Find(h); w && !(w->style & WS_CHILD) && h != GetDesktopWindow())
                CallWindowProc(w->proc, h, msg, wParam, lParam);
        return 0;
    }
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindowProc(w->proc, hwnd, msg, wParam, lParam);
}

LRESULT SendDlgItemMessage(HWND parent, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(parent, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == reinterpret_cast<HWND>(0xffff)) {
        for (Window* w : AllWindows())
            if (!(w->style & WS_CHILD) && w->handle != GetDesktopWindow()) PostMessage(w->handle, msg, wParam, lParam);
        return TRUE;
    }
    // A null window is accepted: that is a message for the thread, as PostThreadMessage sends it.
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG m = MakeMessage(hwnd, msg, wParam, lParam);
    g_queue.push_back(m);
    ScheduleDispatch();
    return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, msg, wParam, lParam); }

void PostQuitMessage(int exitCode) {
    g_quitPending = true;
    g_quitCode = exitCode;
    ScheduleDispatch();
}

// ---- retrieving -----------------------------------------------------------------------

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    EnsureApplication();
    for (;;) {
        // The order of the three calls is the priority: queued messages, then quit, then painting.
        if (Take(msg, hwnd, filterMin, filterMax, true) || TakeQuit(msg, true) ||
            TakePaint(msg, hwnd, filterMin, filterMax)) {
            AfterWait();
            return msg->message != WM_QUIT;
        }
        // While this is above zero, DispatchPending leaves the queue alone, so messages that
        // arrive reach this caller instead of being dispatched behind its back.
        ++g_waitDepth;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Widgets of destroyed windows go now, unless a procedure is running: it may have
        // been called from the very widget (a control's notification) that it destroyed.
        if (g_procDepth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        --g_waitDepth;
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    EnsureApplication();
    ++g_waitDepth;
    // Lets Qt deliver pending input and timeouts into the queue first, without blocking when there
    // are none.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --g_waitDepth;
    const bool removeIt = (remove & PM_REMOVE) != 0;
    bool found = Take(msg, hwnd, filterMin, filterMax, removeIt) || TakeQuit(msg, removeIt) ||
                 TakePaint(msg, hwnd, filterMin, filterMax);
    AfterWait();
    return found ? TRUE : FALSE;
}

// Returns after one round of Qt events, which need not have queued a message, so callers should
// look again and not count on finding one.
BOOL WaitMessage() {
    EnsureApplication();
    if (!g_queue.empty()) return TRUE;
    ++g_waitDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --g_waitDepth;
    AfterWait();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    }
    if (msg->lPrivate) {
        MSG ch = *msg;
        ch.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        ch.wParam = msg->lPrivate;
        ch.lPrivate = 0;
        // For a key press carrying 'a' (97), a WM_CHAR with wParam 97 goes ahead of all waiting
        // messages.
        g_queue.push_front(ch); // the character comes right after its key
        ScheduleDispatch();
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    SetCurrentMessage(*msg);
    // A timer message with a callback in lParam goes to that callback and skips the window
    // procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        InProcedure running;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    Window* w = Find(msg->hwnd);
    // The window may have gone since the message was queued; the message is then dropped.
    if (!w) return 0;
    return CallWindowProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return g_current.time; }

DWORD GetMessagePos() {
    // Each coordinate keeps its low 16 bits: (300, 200) gives 200 * 65536 + 300 = 13107500. Points
    // left of or above the origin are negative, so callers must unpack them as signed values.
    return MAKELONG(static_cast<WORD>(g_current.pt.x), static_cast<WORD>(g_current.pt.y));
}

UINT RegisterWindowMessage(LPCSTR name) {
    static std::map<std::string, UINT> names;
    if (!name) return 0;
    // The size is read before the insertion, so the first name gets 0xC000 and the second 0xC001.
    // A known name keeps its entry and number.
    auto [it, added] = names.emplace(name, 0xC000 + static_cast<UINT>(names.size()));
    return it->second;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::getpid()); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    if (!IsWindow(hwnd)) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return GetCurrentThreadId();
}

// SendMessage is a plain call on the same thread, so there is never a sender in another thread to
// report.
BOOL InSendMessage() { return FALSE; }

// ---- timers ---------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    EnsureApplication();
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (!hwnd) {
        // Without a window, the caller's id counts only if it names a running timer, which is then
        // set again. A first call with id 5 gets a new number, so the returned id is the one to
        // pass to KillTimer.
        if (!id || !Timers().count({nullptr, id})) id = g_nextThreadTimer++;
    }
    // A reference into the map: a new key starts as null and is filled below, while an existing
    // timer is reused and restarted.
    QTimer*& timer = Timers()[{hwnd, id}];
    if (!timer) timer = new QTimer(qApp);
    // Drops the handler of an earlier SetTimer; otherwise the old callback would be queued as
    // well.
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, [hwnd, id, proc] {
        if (hwnd && !IsWindow(hwnd)) return;
        // One WM_TIMER at a time per timer, as the system coalesces them.
        for (const MSG& m : g_queue)
            if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id) return;
        g_queue.push_back(MakeMessage(hwnd, WM_TIMER, id, reinterpret_cast<LPARAM>(proc)));
        ScheduleDispatch();
    });
    // Intervals below 10 ms are raised to 10, so 0 does not flood the queue.
    timer->start(static_cast<int>(std::max<UINT>(elapseMs, 10)));
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto it = Timers().find({hwnd, id});
    if (it == Timers().end()) return FALSE;
    it->second->stop();
    it->second->deleteLater();
    Timers().erase(it);
    // A timeout may already be queued; removing it keeps the timer from firing after it was
    // killed.
    std::erase_if(g_queue, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; });
    return TRUE;
}

DWORD GetTickCount() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set. The cast keeps the low bits and
    // the count wraps, so measure intervals by unsigned subtraction.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Blocks the whole thread: no Qt events, timers or messages are handled meanwhile.
void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- keys and pointer -----------------------------------------------------------------

SHORT GetKeyState(int vk) {
    if (vk <= 0 || vk >= 256) return 0;
    // The high bit makes the value negative, so a test for less than zero works. The low toggle
    // bit is not reported.
    return g_keys[static_cast<std::size_t>(vk)] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    if (!g_cursorKnown && QCoreApplication::instance()) {
        QPoint p = QCursor::pos();
        *point = {p.x(), p.y()};
        return TRUE;
    }
    *point = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Stored first, so the position can be read back even before an application exists.
    g_cursor = {x, y};
    g_cursorKnown = true;
    if (QCoreApplication::instance()) QCursor::setPos(x, y);
    return TRUE;
}

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD error) { g_lastError = error; }
