// Windows of the framework: a C++ object behind a window handle, answering messages through
// its response table (see restable.h), with a parent, children, creation attributes, set-up,
// close checks and data transfer.
//
// Life: a window object is made with its parent object (it joins the parent's children) and
// gets its window when Create runs or, for children, when the parent's SetupWindow creates
// them. A window closed by the user or by CloseWindow is destroyed and its object deleted
// (the main window's object stays until the application ends; a modal dialog's object is its
// caller's). Deleting a parent object deletes its child objects.
#pragma once

#include "owl/geometry.h"
#include "owl/restable.h"
#include "win/types.h"

#include <string>
#include <vector>

class TApplication;
class TModule;

enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

// Enabling a command: a menu item, a button or whatever shows it. Handlers of
// EV_COMMAND_ENABLE entries call Enable and SetCheck.
class TCommandEnabler {
public:
    enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };
    explicit TCommandEnabler(UINT id) : Id(id) {}
    virtual ~TCommandEnabler() = default;
    UINT GetId() const { return Id; }
    virtual void Enable(bool enable = true) { Enabled = enable; }
    virtual void SetCheck(int state) { CheckState = state; }
    virtual void SetText(const char*) {}
    bool GetEnabled() const { return Enabled; }
    int GetCheck() const { return CheckState; }
    bool WasHandled() const { return Handled; }
    void MarkHandled() { Handled = true; }

private:
    UINT Id;
    bool Enabled = true;
    int CheckState = Unchecked;
    bool Handled = false;
};

// The enabler of one item of a popup menu, by position.
class TMenuItemEnabler : public TCommandEnabler {
public:
    TMenuItemEnabler(HMENU menu, UINT id, int position) : TCommandEnabler(id), Menu(menu), Position(position) {}
    void Enable(bool enable = true) override;
    void SetCheck(int state) override;
    void SetText(const char* text) override;

private:
    HMENU Menu;
    int Position;
};

struct TWindowAttr {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int W = CW_USEDEFAULT;
    int H = CW_USEDEFAULT;
    int Id = 0;         // a child's control id
    std::string Menu;   // a top-level window's menu resource ("#n" for a number), empty: none
    void* Param = nullptr;
};

class TWindow {
public:
    // Flags of a window object.
    enum TFlag : unsigned {
        wfMainWindow = 0x1,   // the application's main window
        wfAutoCreate = 0x2,   // created by the parent's set-up
        wfFromResource = 0x4, // a control of a dialog template, attached by id
        wfModal = 0x8,        // a dialog running modally
        wfShutDown = 0x10,    // closing: delete the object once its messages are done
        wfOwnsWindow = 0x20,  // the object made its window (and destroys it with itself)
    };

    TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // The window behind a handle, when the handle belongs to a window object.
    static TWindow* GetWindowPtr(HWND hwnd);

    HWND GetHandle() const { return HWindow; }
    operator HWND() const { return HWindow; }
    bool IsWindow() const;
    TWindow* GetParentO() const { return Parent; }
    // Moves the object (and its window, when both exist) under another parent.
    void SetParent(TWindow* newParent);
    const std::vector<TWindow*>& GetChildren() const { return Children; }
    TWindow* ChildWithId(int id) const;
    TModule* GetModule() const;
    void SetModule(TModule* module) { Module = module; }
    TApplication* GetApplication() const;
    void SetFlag(TFlag flag) { Flags |= flag; }
    void ClearFlag(TFlag flag) { Flags &= ~flag; }
    bool IsFlagSet(TFlag flag) const { return (Flags & flag) != 0; }
    void EnableAutoCreate() { SetFlag(wfAutoCreate); }
    void DisableAutoCreate() { ClearFlag(wfAutoCreate); }

    TWindowAttr Attr;
    std::string Title;

    // Creation: registers the class (GetClassName, GetWindowClass) and makes the window;
    // SetupWindow runs inside, once the handle exists. Answers whether the window exists.
    virtual bool Create();
    // Shares an existing window: its messages then pass through this object first.
    void Attach(HWND hwnd);
    virtual const char* GetClassName();
    virtual void GetWindowClass(WNDCLASS& wc);
    bool Register();

    // Set-up after the window exists: creates the child windows (and attaches the controls
    // of a dialog template); CleanupWindow runs when the window is destroyed.
    virtual void SetupWindow();
    virtual void CleanupWindow();
    bool CreateChildren(); // false when a child could not be made or found

    // Closing. CanClose asks every child; CloseWindow destroys the window and deletes the
    // object when CanClose agrees; Destroy only destroys the window.
    virtual bool CanClose();
    virtual void CloseWindow(int retVal = 0);
    void ShutDownWindow(int retVal = 0);
    virtual void Destroy(int retVal = 0);

    // Messages.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // What the window does with the message being handled when nothing answers it.
    LRESULT DefaultProcessing();
    virtual bool Find(TEventInfo& info);
    // WM_COMMAND: commands route (RouteCommand), control notifications go to this window's table.
    virtual LRESULT EvCommand(UINT id, HWND control, UINT notifyCode);
    // The window whose table answers a command or enabler, searching from this window (a
    // frame searches from the focus window up first); null when none.
    virtual TWindow* RouteCommand(TEventInfo& info);
    // Enables one command through the first EV_COMMAND_ENABLE handler on the route.
    bool RouteCommandEnable(TCommandEnabler& enabler);
    // Keys and other messages before they are dispatched (accelerators, dialog keys).
    virtual bool PreProcessMsg(MSG& msg);
    virtual bool IdleAction(long idleCount);

    // Data transfer: with a transfer buffer, every child control with transfer enabled moves
    // its data to (tdGetData) or from (tdSetData) its part of the buffer, in child order.
    virtual void TransferData(TTransferDirection direction);
    void SetTransferBuffer(void* buffer) { TransferBuffer = buffer; }
    void* GetTransferBuffer() const { return TransferBuffer; }
    virtual UINT Transfer(void* buffer, TTransferDirection direction);
    void EnableTransfer() { TransferEnabled = true; }
    void DisableTransfer() { TransferEnabled = false; }
    bool IsTransferEnabled() const { return TransferEnabled; }

    // Window calls on this window.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool ShowWindow(int cmd);
    void SetCaption(const char* title);
    TRect GetClientRect() const;
    TRect GetWindowRect() const;
    bool MoveWindow(int x, int y, int w, int h, bool repaint = false);
    bool SetWindowPos(HWND after, int x, int y, int w, int h, UINT flags);
    void Invalidate(bool erase = true);
    void UpdateWindow();
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    HWND SetFocus();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    bool SetTimer(UINT id, UINT ms);
    bool KillTimer(UINT id);
    HMENU GetMenu() const;

    // Default handlers of the window messages of restable.h: each does DefaultProcessing,
    // except where said.
    void EvClose();   // closes as the user asked: CanClose, then destroy (and delete)
    void EvDestroy(); // CleanupWindow; the main window ends the message loop
    void EvSize(UINT sizeType, const TSize& size);
    void EvMove(const TPoint& origin);
    void EvPaint();
    bool EvEraseBkgnd(HDC dc);
    void EvTimer(UINT timerId);
    void EvMouseMove(UINT modKeys, const TPoint& point);
    void EvLButtonDown(UINT modKeys, const TPoint& point);
    void EvLButtonUp(UINT modKeys, const TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const TPoint& point);
    void EvRButtonDown(UINT modKeys, const TPoint& point);
    void EvRButtonUp(UINT modKeys, const TPoint& point);
    void EvNCMouseMove(UINT hitTest, const TPoint& screenPoint);
    UINT EvNCHitTest(const TPoint& screenPoint);
    bool EvSetCursor(HWND cursorWindow, UINT hitTest, UINT mouseMsg);
    void EvGetMinMaxInfo(MINMAXINFO& info);
    void EvActivate(UINT active, bool minimized, HWND other);
    void EvActivateApp(bool active, DWORD threadId);
    void EvMenuSelect(UINT itemId, UINT flags, HMENU menu);
    void EvInitMenuPopup(HMENU popup, UINT index, bool sysMenu); // also asks the command enablers
    void EvMDIActivate(HWND activated, HWND deactivated);
    void EvSetFocus(HWND lostFocus);
    void EvKillFocus(HWND gettingFocus);
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
    void EvChar(UINT key, UINT repeatCount, UINT flags);
    void EvHScroll(UINT code, UINT pos, HWND control);
    void EvVScroll(UINT code, UINT pos, HWND control);
    void EvSysCommand(UINT cmd, const TPoint& point);
    void EvShowWindow(bool show, UINT status);

protected:
    // The procedure that answers what this object leaves: DefWindowProc, or the window's
    // own procedure when the object was attached to an existing window.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The parent's window handle for creation.
    HWND ParentHandle() const;

    HWND HWindow = nullptr;
    TWindow* Parent = nullptr;

private:
    friend struct TWindowAccess;
    LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Detach();
    void AddChild(TWindow* child);
    void RemoveChild(TWindow* child);

    struct TCurrentEvent {
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
        TCurrentEvent* Outer;
    };
    TCurrentEvent* CurrentEvent = nullptr;
    TModule* Module = nullptr;
    std::vector<TWindow*> Children;
    unsigned Flags = 0;
    WNDPROC PrevProc = nullptr; // attached windows: their own procedure
    int Depth = 0;              // messages of this object being handled
    void* TransferBuffer = nullptr;
    bool TransferEnabled = false;

protected:
    static const owl::TResponseTableEntry* ResponseTableEntries();
};
