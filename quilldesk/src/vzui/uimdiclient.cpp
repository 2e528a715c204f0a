#include "vzui/uimdiclient.h"

#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

DEFINE_RESPONSE_TABLE1(UIMDIClient, TMDIClient)
    EV_WM_MOUSEMOVE,
    EV_COMMAND(CM_TILECHILDREN, CmTileChildren),
    EV_COMMAND(CM_CASCADECHILDREN, CmCascadeChildren),
    EV_COMMAND(CM_RESETWINDOWS, CmResetWindows),
END_RESPONSE_TABLE;

UIMDIClient::UIMDIClient(TModule* module) : TMDIClient(module) {}

bool UIMDIClient::Create() { return TMDIClient::Create(); }

void UIMDIClient::EvMouseMove(UINT modKeys, const TPoint& point) {
    if (UIMDIFrame* frame = UIApp::MainFrame()) frame->SetStatusText(nullptr, 0);
    TMDIClient::EvMouseMove(modKeys, point);
}

void UIMDIClient::CmTileChildren() {
    if (UIMDIFrame* frame = UIApp::MainFrame()) frame->SendMessage(ArrangeChildrenMessage, 0);
}

void UIMDIClient::CmCascadeChildren() {
    if (UIMDIFrame* frame = UIApp::MainFrame()) frame->SendMessage(ArrangeChildrenMessage, 1);
}

void UIMDIClient::CmResetWindows() {
    UIMDIFrame* frame = UIApp::MainFrame();
    if (!frame) return;
    // The palette window has no window of its own, so placing it changes nothing on screen;
    // without one the block palette is toggled.
    if (!frame->HasCurrentPalette()) frame->CmViewPalette();
    frame->SendMessage(ArrangeChildrenMessage, 2);
}
