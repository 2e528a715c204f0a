// The splash window: a bitmap shown while the program starts, with an optional line of text
// and a progress gauge under it. It closes itself when its time-out has passed (or, with
// CaptureMouse, at a click); the object stays with its owner, and calls on a closed splash
// window do nothing.
#pragma once

#include "owl/window.h"

#include <string>

// A device-independent bitmap read from a file (BMP, PNG, ...).
class TDib {
public:
    explicit TDib(const char* fileName);
    ~TDib();
    TDib(const TDib&) = delete;
    TDib& operator=(const TDib&) = delete;
    bool IsOK() const { return Bitmap != nullptr; }
    HBITMAP GetBitmap() const { return Bitmap; }
    int Width() const { return W; }
    int Height() const { return H; }

private:
    HBITMAP Bitmap = nullptr;
    int W = 0, H = 0;
};

class TSplashWindow : public TWindow {
public:
    enum TStyle {
        None = 0,
        ShrinkToFit = 0x1,  // the window takes the bitmap's size (and what goes under it)
        MakeGauge = 0x2,    // a progress gauge under the bitmap
        MakeStatic = 0x4,   // a line of text under the bitmap
        CaptureMouse = 0x8, // a click closes the window
    };
    static constexpr int GaugeHeight = 14;
    static constexpr int TextHeight = 18;

    // The bitmap must outlive the window. timeOut 0: the window stays until it is destroyed.
    TSplashWindow(const TDib& dib, int width, int height, int style = None, UINT timeOut = 0,
                  const char* title = nullptr, TModule* module = nullptr);

    void SetText(const char* text);
    const std::string& GetText() const { return Text; }
    void SetPercentDone(int percent); // 0..100, painted at once
    int GetPercentDone() const { return Percent; }
    int GetSplashStyle() const { return Style; }

    const char* GetClassName() override;
    void SetupWindow() override;

    void EvPaint();
    void EvTimer(UINT timerId);
    void EvLButtonDown(UINT modKeys, const TPoint& point);
    void EvClose(); // closes the window only: the object is its owner's

private:
    const TDib& Dib;
    int Style;
    UINT TimeOut;
    int Percent = 0;
    std::string Text;

    DECLARE_RESPONSE_TABLE(TSplashWindow);
};
