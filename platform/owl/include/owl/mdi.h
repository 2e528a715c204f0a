// Multiple-document windows: the MDI frame, its client (the system class "MDICLIENT",
// whose messages pass through the client object first) and the MDI children.
#pragma once

#include "owl/framewin.h"
#include "win/mdi.h"

class TMDIChild;

class TMDIClient : public TWindow {
public:
    explicit TMDIClient(TModule* module = nullptr);

    const char* GetClassName() override; // "MDICLIENT"
    bool Create() override;

    TMDIChild* GetActiveMDIChild() const;
    void CascadeChildren();
    // MDITILE_VERTICAL or MDITILE_HORIZONTAL, with MDITILE_SKIPDISABLED.
    void TileChildren(UINT flags = MDITILE_VERTICAL);
    void ArrangeIcons();
    // Asks every child object whether it may close, then closes them all; false (and nothing
    // closed) when one refuses.
    bool CloseChildren();

    void CmCascadeChildren();
    void CmTileChildren();
    void CmArrangeIcons();
    void CmCloseChildren();

    DECLARE_RESPONSE_TABLE(TMDIClient);
};

class TMDIFrame : public TFrameWindow {
public:
    TMDIFrame(const char* title, const char* menuName, TMDIClient& client, TModule* module = nullptr);

    TMDIClient* GetClientWindow() const;
    bool PreProcessMsg(MSG& msg) override; // the MDI keys (Ctrl+F4, Ctrl+F6), then the accelerators
    const char* GetClassName() override;

    // The frame leaves the client's place to the default frame procedure.
    void EvSize(UINT sizeType, const TSize& size);

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override; // DefFrameProc
    void CommandRoute(std::vector<TWindow*>& route) override; // focus chain, active child, client

    DECLARE_RESPONSE_TABLE(TMDIFrame);
};

class TMDIChild : public TFrameWindow {
public:
    TMDIChild(TMDIClient& parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
              TModule* module = nullptr);

    bool Create() override;                 // through the client (WM_MDICREATE)
    void Destroy(int retVal = 0) override;  // through the client (WM_MDIDESTROY)
    const char* GetClassName() override;
    TMDIClient* GetClient() const;

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override; // DefMDIChildProc
};
