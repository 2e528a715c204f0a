// The status line at the bottom of the main frame: one text with a priority. A temporary
// text (priority 3) is shown in red and holds against lower priorities for four seconds.
#pragma once

#include "owl/window.h"

class FontObject;

class StatusLineChild : public TWindow {
public:
    static constexpr int TemporaryPriority = 3;
    static constexpr int MaxText = 255;

    explicit StatusLineChild(TWindow* parent);

    const char* GetClassName() override { return "STATUSLINE"; }
    void GetWindowClass(WNDCLASS& wc) override;

    // Takes the text when the priority is not below the current one; a null text counts as
    // empty. With update the line is repainted at once, whatever the priority.
    void SetText(int priority, const char* text, bool update);
    // At the current priority the text is appended; above it, it replaces; below, nothing.
    void AppendText(int priority, const char* text, bool update);
    // Shows or hides the line and has the frame lay itself out again (message 2024).
    void SetVisible(bool visible);
    bool IsVisible() const { return VisibleFlags != 0; }
    // When shown: the line along the rectangle's bottom; the rectangle's bottom moves up.
    void PlaceAtBottom(TRect& rect);
    int GetLineHeight() const;

    const char* GetText() const { return Text; }
    int GetPriority() const { return Priority; }
    // Lets texts of any priority in again (after a cleared progress text).
    void ResetPriority() { Priority = 0; }

    void EvTimer(UINT timerId);
    void EvPaint();

private:
    int VisibleFlags = 0;
    int Priority = 0;
    char Text[MaxText + 1];
    FontObject* Font;

    DECLARE_RESPONSE_TABLE(StatusLineChild);
};
