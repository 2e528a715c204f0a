// The tool-bar strip: a row of BITBUTTON buttons laid out from the tool bar's layout
// record, the tool bar's command-state view, and the hints of the buttons under the
// pointer.
#pragma once

#include "owl/window.h"
#include "vzui/bitbutton.h"
#include "vzui/uilayout.h"
#include "vzui/vzcommand.h"

class PenObject;

// The window that shows the status text the strip's hints go to (the main frame).
class VZStatusTextSink {
public:
    virtual ~VZStatusTextSink() = default;
    // A null text clears the line; temporary texts hold against ordinary ones for a while.
    virtual void SetStatusText(const char* text, int temporary) = 0;
};

// One button of the strip: a BITBUTTON window whose creation data are the picture, the
// caption font and the picture's share of the width.
class BitButton : public TWindow {
public:
    BitButton(TWindow* parent, int commandId, const char* caption, int x, int y, int w, int h, int imageIndex);
    const char* GetClassName() override { return "BITBUTTON"; }
    void GetWindowClass(WNDCLASS& wc) override;

    BitButtonCreateParams Params;
};

class IconBoxChild : public TWindow {
public:
    IconBoxChild(TWindow* parent, const ToolBarLayout* layout);
    ~IconBoxChild() override;

    const char* GetClassName() override { return "ICONBOX"; }
    void GetWindowClass(WNDCLASS& wc) override;
    void SetupWindow() override;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

    // Shows or hides the strip and has the frame lay itself out again (message 2024).
    void SetVisible(bool visible);
    bool IsVisible() const { return VisibleFlags != 0; }
    // When shown: the strip at the rectangle's top, as wide as it; the rectangle's top
    // moves down by the strip's height.
    void PlaceAtTop(TRect& rect);
    VZToolBar* GetToolBar() const { return ToolBar; }

    void EvPaint();
    void EvMouseMove(UINT modKeys, const TPoint& point);

private:
    const ToolBarLayout* Layout;
    int VisibleFlags = 0;
    PenObject* Divider;
    VZToolBar* ToolBar;

    DECLARE_RESPONSE_TABLE(IconBoxChild);
};
