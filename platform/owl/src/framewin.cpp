// Frame windows: menu, accelerators, client window and the route of commands.
#include "owl/framewin.h"

#include "owl/applicat.h"
#include "owl/module.h"

#include "windows.h"

#include <algorithm>

// Gives a window its client, menu, accelerators and command routing. The client fills the frame
// and is handed its focus. RouteCommand collects the window objects from the focused one outwards,
// asks them in turn for a handler and falls back to the frame itself; a derived frame can extend
// the route by overriding CommandRoute.
TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd, TModule* module)
    : TWindow(parent, title, module) {
    if (!parent) Attr.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
    SetClientWindow(clientWnd);
}

void TFrameWindow::SetClientWindow(TWindow* client) {
    ClientWnd = client;
    if (!client) return;
    client->SetParent(this);
    client->Attr.Style |= WS_CHILD | WS_VISIBLE;
    client->EnableAutoCreate();
}

bool TFrameWindow::AssignMenu(const char* menuName) {
    Attr.Menu = menuName ? menuName : "";
    if (!HWindow) return true;
    HMENU menu = Attr.Menu.empty() ? nullptr : GetModule()->LoadMenu(Attr.Menu.c_str());
    if (!Attr.Menu.empty() && !menu) return false;
    HMENU old = ::GetMenu(HWindow);
    ::SetMenu(HWindow, menu);
    // SetMenu leaves the replaced menu alive, so it is destroyed here, after it has been detached.
    if (old) ::DestroyMenu(old);
    return true;
}

const char* TFrameWindow::GetClassName() { return "OwlFrame"; }

bool TFrameWindow::PreProcessMsg(MSG& msg) {
    HACCEL table = HAccel;
    // A frame's own table wins; only the main window falls back to the application's.
    if (!table && IsFlagSet(wfMainWindow))
        if (TApplication* app = GetApplication()) table = app->GetAccelerators();
    return table && HWindow && ::TranslateAccelerator(HWindow, table, &msg);
}

void TFrameWindow::CommandRoute(std::vector<TWindow*>& route) {
    HWND focus = ::GetFocus();
    // Focus on the frame itself or outside it adds nothing to the route.
    if (!focus || focus == HWindow || !::IsChild(HWindow, focus)) return;
    for (HWND h = focus; h && h != HWindow; h = ::GetParent(h))
        if (TWindow* w = GetWindowPtr(h)) route.push_back(w);
}

TWindow* TFrameWindow::RouteCommand(TEventInfo& info) {
    std::vector<TWindow*> route;
    CommandRoute(route);
    for (TWindow* w : route)
        if (w != this && w->Find(info)) return w;
    return Find(info) ? this : nullptr;
}

bool TFrameWindow::IdleAction(long idleCount) { return TWindow::IdleAction(idleCount); }

void TFrameWindow::EvSize(UINT sizeType, const TSize& size) {
    DefaultProcessing();
    // A minimised frame has no useful size to pass on, so the client keeps its old one.
    if (ClientWnd && ClientWnd->GetHandle() && sizeType != SIZE_MINIMIZED)
        ::MoveWindow(ClientWnd->GetHandle(), 0, 0, size.cx, size.cy, TRUE);
}

void TFrameWindow::EvSetFocus(HWND lostFocus) {
    if (ClientWnd && ClientWnd->GetHandle()) ::SetFocus(ClientWnd->GetHandle());
    else TWindow::EvSetFocus(lostFocus);
}

// Sent as a close request, so that exit takes the same path as closing the window by hand.
void TFrameWindow::CmExit() { SendMessage(WM_CLOSE); }

DEFINE_RESPONSE_TABLE1(TFrameWindow, TWindow)
    EV_WM_SIZE,
    EV_WM_SETFOCUS,
    EV_COMMAND(CM_EXIT, CmExit),
END_RESPONSE_TABLE;
