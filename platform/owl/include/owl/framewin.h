// Frame windows: a top-level (or MDI child) window with a menu, accelerators and an optional
// client window that fills its client area. Commands from its menu and keys go first to the
// window with the focus and its parents, then to the frame.
#pragma once

#include "owl/window.h"

// Command ids the framework answers itself.
constexpr UINT CM_EXIT = 24310;
constexpr UINT CM_CASCADECHILDREN = 24361;
constexpr UINT CM_TILECHILDREN = 24362;
constexpr UINT CM_ARRANGEICONS = 24363;
constexpr UINT CM_CLOSECHILDREN = 24364;

class TFrameWindow : public TWindow {
public:
    TFrameWindow(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr, TModule* module = nullptr);

    TWindow* GetClientWindow() const { return ClientWnd; }
    void SetClientWindow(TWindow* client);
    // The menu resource of the frame; applied at once when the window exists.
    bool AssignMenu(const char* menuName);
    // Keys of this frame; without one the main window uses the application's table.
    void SetAccelerators(HACCEL table) { HAccel = table; }
    HACCEL GetAccelerators() const { return HAccel; }

    bool PreProcessMsg(MSG& msg) override;
    TWindow* RouteCommand(TEventInfo& info) override;
    bool IdleAction(long idleCount) override;
    const char* GetClassName() override;

    void EvSize(UINT sizeType, const TSize& size); // the client window fills the client area
    void EvSetFocus(HWND lostFocus);               // the focus goes on to the client window
    void CmExit();                                 // closes the frame as the user would

protected:
    // The windows a command visits before the frame itself, in order.
    virtual void CommandRoute(std::vector<TWindow*>& route);

    TWindow* ClientWnd = nullptr;
    HACCEL HAccel = nullptr;

    DECLARE_RESPONSE_TABLE(TFrameWindow);
};
