// The display objects of the page pane: a block with its name, icon and type boxes, one
// output box, the fan from a block to its boxes, one piece of a goto line, the joint at its
// end, the label of a stubbed goto, and a text note: their class ids, layers, the model
// objects they stand for, layout and hit tests (displayobjects.cpp), drawing
// (displaydraw.cpp), status-line hints and mouse actions (displayactions.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/dispobj.h"
#include "canvas/pagelayout.h"
#include "model/gotoview.h"

class Goto;
class GotoBlock;
class PowerBlock;
class Segment;
class VZTextUI;

class PowerBlockObject : public DisplayObject {
public:
    void Draw(HDC dc, const DrawContext& context, const RECT* clip) override;
    const char* HoverHint() override;
    const char* DragHint() override;
    const char* SelectHint() override;
    int Action(std::int32_t x, std::int32_t y, int kind) override;
    // rect: where the pane puts the block (its stored position at the icon box's top-left
    // corner); the widths of the block's name and type name in the pane font.
    PowerBlockObject(ObjectChild* pane, PowerBlock* block, const RECT& rect, const PageMetrics& metrics,
                     std::int32_t nameWidth, std::int32_t typeWidth);

    int isA() const override { return BlockDisplayClass; }
    int Layer() const override { return 1; }
    int IsMovable() const override { return 1; }
    RECT AnchorRect() const override { return iconBox; }
    // In the icon, name or type box (right and bottom edges excluded); the empty corners of
    // the rectangle do not count.
    bool ContainsPoint(std::int32_t x, std::int32_t y) const override;
    bool IntersectsRect(const RECT& r) const override;
    // The three boxes move with the rectangle.
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;

    // The three boxes, each centred in the rectangle; the rectangle narrows to the widest.
    void Layout(const PageMetrics& metrics, std::int32_t nameWidth, std::int32_t typeWidth);

    RECT nameBox{};
    RECT iconBox{};
    RECT typeBox{};
};

class GotoBlockObject : public DisplayObject {
public:
    void Draw(HDC dc, const DrawContext& context, const RECT* clip) override;
    const char* HoverHint() override;
    const char* SelectHint() override;
    GotoBlockObject(ObjectChild* pane, GotoBlock* box, const RECT& rect, PowerBlock* block);
    int isA() const override { return OutputBoxDisplayClass; }
    int Layer() const override { return 5; }
    bool RefersTo(const UIObject* object) const override;

    PowerBlock* block;
};

class LineSegmentObject : public DisplayObject {
public:
    void Draw(HDC dc, const DrawContext& context, const RECT* clip) override;
    const char* HoverHint() override;
    const char* DragHint() override;
    const char* SelectHint() override;
    int Action(std::int32_t x, std::int32_t y, int kind) override;
    LineSegmentObject(ObjectChild* pane, Segment* segment, const RECT& rect, bool horizontal);
    int isA() const override { return LineSegmentDisplayClass; }
    int Layer() const override { return 4; }
    bool RefersTo(const UIObject* object) const override;

    Goto* gotoLine;
    std::int32_t horizontal;
};

class LineLabelObject : public DisplayObject {
public:
    void Draw(HDC dc, const DrawContext& context, const RECT* clip) override;
    LineLabelObject(ObjectChild* pane, Goto* gotoLine, const RECT& rect);
    int isA() const override { return LineLabelDisplayClass; }
    int Layer() const override { return 3; }
};

class LineBlockObject : public DisplayObject {
public:
    void Draw(HDC dc, const DrawContext& context, const RECT* clip) override;
    const char* HoverHint() override;
    const char* SelectHint() override;
    int Action(std::int32_t x, std::int32_t y, int kind) override;
    LineBlockObject(ObjectChild* pane, Segment* segment, const RECT& rect);
    int isA() const override { return LineJointDisplayClass; }
    int Layer() const override { return 5; }
    bool RefersTo(const UIObject* object) const override;

    Goto* gotoLine;
};

class BranchObject : public DisplayObject {
public:
    void Draw(HDC dc, const DrawContext& context, const RECT* clip) override;
    BranchObject(ObjectChild* pane, PowerBlock* block, const RECT& rect, POINT start, const std::vector<POINT>& points);
    int isA() const override { return BranchDisplayClass; }
    int Layer() const override { return 1; }
    // A click on a fan reaches what lies under it.
    bool ContainsPoint(std::int32_t, std::int32_t) const override { return false; }

    POINT start;
    std::vector<POINT> points;
};

class VZTextDObj : public DisplayObject {
public:
    void Draw(HDC dc, const DrawContext& context, const RECT* clip) override;
    const char* HoverHint() override;
    const char* DragHint() override;
    const char* SelectHint() override;
    int Action(std::int32_t x, std::int32_t y, int kind) override;
    VZTextDObj(ObjectChild* pane, VZTextUI* note, const RECT& rect);
    int isA() const override { return TextNoteDisplayClass; }
    int Layer() const override { return 0; }
};

// The first display object of the model object that belongs to the pane and has the class.
DisplayObject* FindDisplayObject(const UIObject* object, const ObjectChild* pane, int classId);
