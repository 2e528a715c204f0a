// The outlines of a running drag, drawn with NOT-XOR on a pane's device context: drawing a
// shape twice restores the pixels, so showing and hiding are the same drawing.
#pragma once

#include <memory>
#include <vector>

#include <windows.h>

#include "model/uiobject.h"

class ObjectChild;

class BandObject : public UIObject {
public:
    int isA() const override { return 0; }
    virtual void Draw(ObjectChild& pane) = 0;
    virtual void Offset(LONG dx, LONG dy) = 0;
};

class RectBandObject : public BandObject {
public:
    explicit RectBandObject(const RECT& r) : rect(r) {}
    void Draw(ObjectChild& pane) override;
    void Offset(LONG dx, LONG dy) override { OffsetRect(&rect, dx, dy); }
    RECT rect;
};

class LineBandObject : public BandObject {
public:
    LineBandObject(LONG x1, LONG y1, LONG x2, LONG y2) : from{x1, y1}, to{x2, y2} {}
    void Draw(ObjectChild& pane) override;
    void Offset(LONG dx, LONG dy) override;
    POINT from, to;
};

class BandList {
public:
    void Begin(ObjectChild* pane, LONG x, LONG y);
    void AddRect(const RECT& r);
    void AddLine(LONG x1, LONG y1, LONG x2, LONG y2);
    void Show(bool shown);
    void MoveTo(LONG x, LONG y);
    void Clear();
    // A pane that goes takes its outlines with it, undrawn.
    void Forget(const ObjectChild* pane);

    ObjectChild* Pane() const { return pane_; }
    bool IsShown() const { return shown_; }
    std::size_t Count() const { return shapes_.size(); }

private:
    void Append(BandObject* shape);

    ObjectChild* pane_ = nullptr;
    std::vector<std::unique_ptr<BandObject>> shapes_;
    LONG x_ = 0, y_ = 0;
    bool shown_ = false;
};

// The one band list of the program.
BandList& TheBandList();
