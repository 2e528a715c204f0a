// Response tables: which member function of a window answers which message, command or
// control notification.
//
// A class declares its table with DECLARE_RESPONSE_TABLE(cls) (last in the class body) and
// defines it in its source file:
//
//   DEFINE_RESPONSE_TABLE1(UIMDIFrame, TMDIFrame)
//     EV_COMMAND(4129, CmFileOpen),                  // void CmFileOpen()
//     EV_COMMAND_AND_ID(4211, CmRecentFile),         // void CmRecentFile(UINT id)
//     EV_COMMAND_RANGE(4096, 4123, CmShowOutput),    // void CmShowOutput(UINT id), every id of the range
//     EV_COMMAND_ENABLE(4130, CeFileSave),           // void CeFileSave(TCommandEnabler&)
//     EV_CHILD_NOTIFY(205, CBN_SELCHANGE, ZoomPicked), // void ZoomPicked(), control 205 sent that code
//     EV_MESSAGE(2025, EvEngineNotify),              // LRESULT EvEngineNotify(WPARAM, LPARAM)
//     EV_WM_SIZE,                                    // void EvSize(UINT sizeType, const TSize&)
//   END_RESPONSE_TABLE;
//
// Lookup (`Find`) searches the class's own table first and then its base's, so an entry of a
// derived class hides the base's entry for the same message or id; a handler reaches the
// base behaviour by calling the base's handler (TMDIFrame::EvSize(...)), and the EvXxx
// handlers of TWindow do the window's default processing. Commands (WM_COMMAND from a menu or
// an accelerator, and BN_CLICKED of a button) match EV_COMMAND entries; other notifications
// of a control match EV_CHILD_NOTIFY entries only. The table's entries may name private
// members of the class.
#pragma once

#include "owl/geometry.h"
#include "win/messages.h"
#include "win/types.h"

class TWindow;
class TCommandEnabler;

namespace owl {

enum class TEntryKind : unsigned char { Message, Command, CommandEnable, ChildNotify, ChildNotifyAll };

// Calls the handler on the window: WM_COMMAND's id is in the low word of wParam; for an
// enabler lParam points to the TCommandEnabler.
using TDispatcher = LRESULT (*)(TWindow& window, WPARAM wParam, LPARAM lParam);

struct TResponseTableEntry {
    UINT Msg = 0;
    UINT IdFirst = 0;
    UINT IdLast = 0;
    UINT NotifyCode = 0;
    TEntryKind Kind = TEntryKind::Message;
    TDispatcher Dispatch = nullptr; // null ends a table
};

} // namespace owl

// What is looked for, and what was found.
struct TEventInfo {
    enum TKind { Message, Command, ControlNotify, CommandEnable };
    TEventInfo(UINT msg) : Msg(msg) {}
    TEventInfo(TKind kind, UINT id, UINT notifyCode = 0) : Msg(WM_COMMAND), Id(id), NotifyCode(notifyCode), Kind(kind) {}
    UINT Msg;
    UINT Id = 0;
    UINT NotifyCode = 0;
    TKind Kind = Message;
    const owl::TResponseTableEntry* Entry = nullptr;
};

namespace owl {
// Finds the first entry of a table that answers the event; fills info.Entry.
bool SearchEntries(const TResponseTableEntry* entries, TEventInfo& info);
} // namespace owl

#define DECLARE_RESPONSE_TABLE(cls)                                                                                    \
public:                                                                                                                \
    bool Find(TEventInfo& info) override;                                                                              \
                                                                                                                       \
protected:                                                                                                             \
    static const owl::TResponseTableEntry* ResponseTableEntries()

#define OWL_RESPONSE_TABLE_BODY(cls)                                                                                   \
    const owl::TResponseTableEntry* cls::ResponseTableEntries() {                                                      \
        using TMyClass = cls;                                                                                          \
        static const owl::TResponseTableEntry entries[] = {

#define DEFINE_RESPONSE_TABLE1(cls, base)                                                                              \
    bool cls::Find(TEventInfo& info) {                                                                                 \
        return owl::SearchEntries(cls::ResponseTableEntries(), info) || base::Find(info);                              \
    }                                                                                                                  \
    OWL_RESPONSE_TABLE_BODY(cls)

// The table of a class with no base table (TWindow's own).
#define DEFINE_RESPONSE_TABLE(cls)                                                                                     \
    bool cls::Find(TEventInfo& info) { return owl::SearchEntries(cls::ResponseTableEntries(), info); }                \
    OWL_RESPONSE_TABLE_BODY(cls)

#define END_RESPONSE_TABLE                                                                                             \
    owl::TResponseTableEntry{}                                                                                         \
    }                                                                                                                  \
    ;                                                                                                                  \
    return entries;                                                                                                    \
    }                                                                                                                  \
    static_assert(true)

#define OWL_ENTRY(msg, first, last, code, kind, call)                                                                  \
    owl::TResponseTableEntry {                                                                                         \
        msg, first, last, code, owl::TEntryKind::kind, [](TWindow & w_, WPARAM wp_, LPARAM lp_) -> LRESULT {           \
            (void)wp_;                                                                                                 \
            (void)lp_;                                                                                                 \
            auto& self_ = static_cast<TMyClass&>(w_);                                                                  \
            call;                                                                                                      \
        }                                                                                                              \
    }

#define EV_COMMAND(id, method) OWL_ENTRY(WM_COMMAND, id, id, 0, Command, self_.method(); return 0)
#define EV_COMMAND_AND_ID(id, method)                                                                                  \
    OWL_ENTRY(WM_COMMAND, id, id, 0, Command, self_.method(LOWORD(wp_)); return 0)
#define EV_COMMAND_RANGE(first, last, method)                                                                          \
    OWL_ENTRY(WM_COMMAND, first, last, 0, Command, self_.method(LOWORD(wp_)); return 0)
#define EV_COMMAND_ENABLE(id, method)                                                                                  \
    OWL_ENTRY(WM_COMMAND, id, id, 0, CommandEnable, self_.method(*reinterpret_cast<TCommandEnabler*>(lp_)); return 0)
#define EV_COMMAND_ENABLE_RANGE(first, last, method)                                                                   \
    OWL_ENTRY(WM_COMMAND, first, last, 0, CommandEnable,                                                               \
              self_.method(*reinterpret_cast<TCommandEnabler*>(lp_));                                                  \
              return 0)
#define EV_CHILD_NOTIFY(id, code, method)                                                                              \
    OWL_ENTRY(WM_COMMAND, id, id, code, ChildNotify, self_.method(); return 0)
// void method(UINT notifyCode): every notification of the control.
#define EV_CHILD_NOTIFY_ALL_CODES(id, method)                                                                          \
    OWL_ENTRY(WM_COMMAND, id, id, 0, ChildNotifyAll, self_.method(HIWORD(wp_)); return 0)
// LRESULT method(WPARAM, LPARAM): any message, by number (user messages included).
#define EV_MESSAGE(msg, method) OWL_ENTRY(msg, 0, 0, 0, Message, return self_.method(wp_, lp_))

// Window messages, unpacked. Each calls the handler of the same name (EvSize for WM_SIZE);
// TWindow's handlers do the default processing.
#define OWL_POINT_LP TPoint(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_))
#define EV_WM_CLOSE OWL_ENTRY(WM_CLOSE, 0, 0, 0, Message, self_.EvClose(); return 0)
#define EV_WM_DESTROY OWL_ENTRY(WM_DESTROY, 0, 0, 0, Message, self_.EvDestroy(); return 0)
#define EV_WM_SIZE                                                                                                     \
    OWL_ENTRY(WM_SIZE, 0, 0, 0, Message, self_.EvSize(static_cast<UINT>(wp_), TSize(LOWORD(lp_), HIWORD(lp_)));        \
              return 0)
#define EV_WM_MOVE OWL_ENTRY(WM_MOVE, 0, 0, 0, Message, self_.EvMove(OWL_POINT_LP); return 0)
#define EV_WM_PAINT OWL_ENTRY(WM_PAINT, 0, 0, 0, Message, self_.EvPaint(); return 0)
#define EV_WM_ERASEBKGND                                                                                               \
    OWL_ENTRY(WM_ERASEBKGND, 0, 0, 0, Message, return self_.EvEraseBkgnd(reinterpret_cast<HDC>(wp_)) ? 1 : 0)
#define EV_WM_TIMER OWL_ENTRY(WM_TIMER, 0, 0, 0, Message, self_.EvTimer(static_cast<UINT>(wp_)); return 0)
#define OWL_MOUSE(msg, method)                                                                                         \
    OWL_ENTRY(msg, 0, 0, 0, Message, self_.method(static_cast<UINT>(wp_), OWL_POINT_LP); return 0)
#define EV_WM_MOUSEMOVE OWL_MOUSE(WM_MOUSEMOVE, EvMouseMove)
#define EV_WM_LBUTTONDOWN OWL_MOUSE(WM_LBUTTONDOWN, EvLButtonDown)
#define EV_WM_LBUTTONUP OWL_MOUSE(WM_LBUTTONUP, EvLButtonUp)
#define EV_WM_LBUTTONDBLCLK OWL_MOUSE(WM_LBUTTONDBLCLK, EvLButtonDblClk)
#define EV_WM_RBUTTONDOWN OWL_MOUSE(WM_RBUTTONDOWN, EvRButtonDown)
#define EV_WM_RBUTTONUP OWL_MOUSE(WM_RBUTTONUP, EvRButtonUp)
#define EV_WM_NCMOUSEMOVE                                                                                              \
    OWL_ENTRY(WM_NCMOUSEMOVE, 0, 0, 0, Message, self_.EvNCMouseMove(static_cast<UINT>(wp_), OWL_POINT_LP); return 0)
#define EV_WM_NCHITTEST OWL_ENTRY(WM_NCHITTEST, 0, 0, 0, Message, return self_.EvNCHitTest(OWL_POINT_LP))
#define EV_WM_SETCURSOR                                                                                                \
    OWL_ENTRY(WM_SETCURSOR, 0, 0, 0, Message,                                                                          \
              return self_.EvSetCursor(reinterpret_cast<HWND>(wp_), LOWORD(lp_), HIWORD(lp_)) ? 1 : 0)
#define EV_WM_GETMINMAXINFO                                                                                            \
    OWL_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, Message, self_.EvGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lp_)); return 0)
#define EV_WM_ACTIVATE                                                                                                 \
    OWL_ENTRY(WM_ACTIVATE, 0, 0, 0, Message,                                                                           \
              self_.EvActivate(LOWORD(wp_), HIWORD(wp_) != 0, reinterpret_cast<HWND>(lp_));                            \
              return 0)
#define EV_WM_ACTIVATEAPP                                                                                              \
    OWL_ENTRY(WM_ACTIVATEAPP, 0, 0, 0, Message, self_.EvActivateApp(wp_ != 0, static_cast<DWORD>(lp_)); return 0)
#define EV_WM_MENUSELECT                                                                                               \
    OWL_ENTRY(WM_MENUSELECT, 0, 0, 0, Message,                                                                         \
              self_.EvMenuSelect(LOWORD(wp_), HIWORD(wp_), reinterpret_cast<HMENU>(lp_));                              \
              return 0)
#define EV_WM_INITMENUPOPUP                                                                                            \
    OWL_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, Message,                                                                      \
              self_.EvInitMenuPopup(reinterpret_cast<HMENU>(wp_), LOWORD(lp_), HIWORD(lp_) != 0);                      \
              return 0)
// The layer's WM_MDIACTIVATE: wParam the child losing activation, lParam the one gaining it.
#define EV_WM_MDIACTIVATE                                                                                              \
    OWL_ENTRY(WM_MDIACTIVATE, 0, 0, 0, Message,                                                                        \
              self_.EvMDIActivate(reinterpret_cast<HWND>(lp_), reinterpret_cast<HWND>(wp_));                           \
              return 0)
#define EV_WM_SETFOCUS                                                                                                 \
    OWL_ENTRY(WM_SETFOCUS, 0, 0, 0, Message, self_.EvSetFocus(reinterpret_cast<HWND>(wp_)); return 0)
#define EV_WM_KILLFOCUS                                                                                                \
    OWL_ENTRY(WM_KILLFOCUS, 0, 0, 0, Message, self_.EvKillFocus(reinterpret_cast<HWND>(wp_)); return 0)
#define OWL_KEY(msg, method)                                                                                           \
    OWL_ENTRY(msg, 0, 0, 0, Message,                                                                                   \
              self_.method(static_cast<UINT>(wp_), LOWORD(lp_), HIWORD(lp_));                                          \
              return 0)
#define EV_WM_KEYDOWN OWL_KEY(WM_KEYDOWN, EvKeyDown)
#define EV_WM_KEYUP OWL_KEY(WM_KEYUP, EvKeyUp)
#define EV_WM_CHAR OWL_KEY(WM_CHAR, EvChar)
#define OWL_SCROLL(msg, method)                                                                                        \
    OWL_ENTRY(msg, 0, 0, 0, Message,                                                                                   \
              self_.method(LOWORD(wp_), static_cast<UINT>(static_cast<SHORT>(HIWORD(wp_))),                            \
                           reinterpret_cast<HWND>(lp_));                                                               \
              return 0)
#define EV_WM_HSCROLL OWL_SCROLL(WM_HSCROLL, EvHScroll)
#define EV_WM_VSCROLL OWL_SCROLL(WM_VSCROLL, EvVScroll)
#define EV_WM_SYSCOMMAND                                                                                               \
    OWL_ENTRY(WM_SYSCOMMAND, 0, 0, 0, Message, self_.EvSysCommand(static_cast<UINT>(wp_), OWL_POINT_LP); return 0)
#define EV_WM_SHOWWINDOW                                                                                               \
    OWL_ENTRY(WM_SHOWWINDOW, 0, 0, 0, Message, self_.EvShowWindow(wp_ != 0, static_cast<UINT>(lp_)); return 0)
