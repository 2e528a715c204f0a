// The scroll-bar pane of a view pane (pane types 261 horizontal and 262 vertical): a
// scroll-bar control filling the pane. It moves its thumb for line, page, end and thumb
// requests and tells the view pane the new position, except while the thumb is dragged.
#pragma once

#include "canvas/objectchild.h"

class ScrollBar : public ChildWindow {
public:
    ScrollBar(TWindow* parent, const LayoutEntry& entry, bool horizontal);

    void SetupWindow() override;
    void SetRange(int minimum, int maximum, int lineStep, int pageStep);
    // Moves the thumb only (StepScrollBar): kind 4 a line, 5 a page (direction 2 back, 3
    // on), 6 to the start, 7 to the end.
    void Step(int direction, int kind);
    int GetPosition() const;
    // Moves the thumb and remembers the position as reported, so it is not reported back.
    void SetPosition(int position);
    int GetRangeMax() const { return Maximum; }
    bool IsHorizontal() const { return Horizontal != 0; }
    ObjectChild* GetScrolledPane() const { return Pane; }
    HWND GetControl() const { return Control; }

    void EvSize(UINT sizeType, const TSize& size);
    void EvHScroll(UINT code, UINT pos, HWND) { Scrolled(code, pos); }
    void EvVScroll(UINT code, UINT pos, HWND) { Scrolled(code, pos); }

private:
    void Scrolled(UINT code, UINT pos);
    void MoveThumb(int position);

    ObjectChild* Pane = nullptr;
    HWND Control = nullptr;
    int Horizontal;
    int LastPosition = -1;
    int Minimum = 0;
    int Maximum = 0;
    int LineStep = 1;
    int PageStep = 1;

    DECLARE_RESPONSE_TABLE(ScrollBar);
};
