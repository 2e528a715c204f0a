// MDI frame, client and children over the layer's MDI windows.
#include "owl/mdi.h"

#include "internal.h"

#include "owl/module.h"

#include "windows.h"

#include <algorithm>

namespace {
// Ids the client gives its children: clear of the command ids of menus.
constexpr UINT kFirstChildId = 0xFF00;
CLIENTCREATESTRUCT g_clientCreate{nullptr, kFirstChildId};
} // namespace

// ---- client -----------------------------------------------------------------------------

TMDIClient::TMDIClient(TModule* module) : TWindow(nullptr, nullptr, module) {
    // The parent is still null here; TFrameWindow::SetClientWindow supplies the frame when the
    // client is handed to it.
    Attr.Style = WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE;
    Attr.X = Attr.Y = Attr.W = Attr.H = 0;
    Attr.Param = &g_clientCreate;
}

const char* TMDIClient::GetClassName() { return "MDICLIENT"; }

bool TMDIClient::Create() { return TWindow::Create(); }

TMDIChild* TMDIClient::GetActiveMDIChild() const {
    auto active = reinterpret_cast<HWND>(SendMessage(WM_MDIGETACTIVE));
    return dynamic_cast<TMDIChild*>(GetWindowPtr(active));
}

void TMDIClient::CascadeChildren() { SendMessage(WM_MDICASCADE); }
void TMDIClient::TileChildren(UINT flags) { SendMessage(WM_MDITILE, flags); }
void TMDIClient::ArrangeIcons() { SendMessage(WM_MDIICONARRANGE); }

// CanClose is asked before the first child is shut down, so a refusal leaves them all open.
bool TMDIClient::CloseChildren() {
    if (!CanClose()) return false;
    // A copy, because shutting a child down may change the client's own list during the loop.
    std::vector<TWindow*> children = GetChildren();
    for (TWindow* c : children)
        if (auto* child = dynamic_cast<TMDIChild*>(c); child && child->GetHandle()) child->ShutDownWindow();
    return true;
}

void TMDIClient::CmCascadeChildren() { CascadeChildren(); }
void TMDIClient::CmTileChildren() { TileChildren(); }
void TMDIClient::CmArrangeIcons() { ArrangeIcons(); }
void TMDIClient::CmCloseChildren() { CloseChildren(); }

DEFINE_RESPONSE_TABLE1(TMDIClient, TWindow)
    EV_COMMAND(CM_CASCADECHILDREN, CmCascadeChildren),
    EV_COMMAND(CM_TILECHILDREN, CmTileChildren),
    EV_COMMAND(CM_ARRANGEICONS, CmArrangeIcons),
    EV_COMMAND(CM_CLOSECHILDREN, CmCloseChildren),
END_RESPONSE_TABLE;

// ---- frame ------------------------------------------------------------------------------

TMDIFrame::TMDIFrame(const char* title, const char* menuName, TMDIClient& client, TModule* module)
    : TFrameWindow(nullptr, title, &client, module) {
    Attr.Menu = menuName ? menuName : "";
}

// The constructor takes a TMDIClient, which makes the cast valid; a client of another type set
// later would break it.
TMDIClient* TMDIFrame::GetClientWindow() const { return static_cast<TMDIClient*>(ClientWnd); }

const char* TMDIFrame::GetClassName() { return "OwlMDIFrame"; }

// The MDI keys, such as Ctrl+F4 and Ctrl+F6, go first, before an accelerator can take them.
bool TMDIFrame::PreProcessMsg(MSG& msg) {
    if (TMDIClient* client = GetClientWindow(); client && client->GetHandle() &&
                                                 ::TranslateMDISysAccel(client->GetHandle(), &msg))
        return true;
    return TFrameWindow::PreProcessMsg(msg);
}

LRESULT TMDIFrame::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMDIClient* client = GetClientWindow();
    // An MDI frame needs DefFrameProc with the client's handle in place of the plain default, or
    // child activation and the menu of a maximised child would not work.
    return ::DefFrameProc(HWindow, client ? client->GetHandle() : nullptr, msg, wParam, lParam);
}

// Lets commands reach the active child and the client even when the focus lies outside them. With
// the focus in an edit of the active child, the base route is edit, child, client and nothing is
// added; with the focus on the frame it is empty, and child, then client are added.
void TMDIFrame::CommandRoute(std::vector<TWindow*>& route) {
    TFrameWindow::CommandRoute(route);
    TMDIClient* client = GetClientWindow();
    if (!client) return;
    if (TMDIChild* active = client->GetActiveMDIChild(); active && std::ranges::find(route, active) == route.end())
        route.push_back(active);
    if (std::ranges::find(route, client) == route.end()) route.push_back(client);
}

// DefFrameProc already fits the client into the frame, so the base class's MoveWindow is left out.
void TMDIFrame::EvSize(UINT, const TSize&) { DefaultProcessing(); }

DEFINE_RESPONSE_TABLE1(TMDIFrame, TFrameWindow)
    EV_WM_SIZE,
END_RESPONSE_TABLE;

// ---- children ---------------------------------------------------------------------------

TMDIChild::TMDIChild(TMDIClient& parent, const char* title, TWindow* clientWnd, TModule* module)
    : TFrameWindow(&parent, title, clientWnd, module) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME |
                 WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    DisableAutoCreate(); // made when the program opens it, not with the client
}

TMDIClient* TMDIChild::GetClient() const { return dynamic_cast<TMDIClient*>(Parent); }

const char* TMDIChild::GetClassName() { return "OwlMDIChild"; }

bool TMDIChild::Create() {
    if (HWindow) return true;
    TMDIClient* client = GetClient();
    if (!client || !client->GetHandle() || !Register()) return false;
    // The window gets messages before CreateMDIWindow returns, and the pushed object is the one
    // they belong to. The pop comes before the check for failure, so a failed creation does not
    // leave this object behind for the next window.
    owl::detail::PushCreating(this);
    HWND h = ::CreateMDIWindow(GetClassName(), Title.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H,
                               client->GetHandle(), GetModule()->GetHandle(), reinterpret_cast<LPARAM>(Attr.Param));
    owl::detail::PopCreating();
    if (!h) return false;
    SetFlag(wfOwnsWindow);
    return IsWindow();
}

// An MDI child must be destroyed through its client, which then activates another child. On that
// path retVal is not used.
void TMDIChild::Destroy(int retVal) {
    TMDIClient* client = GetClient();
    if (HWindow && client && client->GetHandle())
        client->SendMessage(WM_MDIDESTROY, reinterpret_cast<WPARAM>(HWindow));
    else TFrameWindow::Destroy(retVal);
}

LRESULT TMDIChild::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // MDI children need this default procedure for activation, maximising and their system menu
    // keys.
    return ::DefMDIChildProc(HWindow, msg, wParam, lParam);
}
