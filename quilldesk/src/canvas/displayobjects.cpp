/*
 * Lays out and hit-tests what the page pane shows. A block's constructor splits its rectangle into
 * three boxes, which later move along with the rectangle and decide what counts as a hit. Objects
 * that stand for two model objects enter the lists of both and answer RefersTo for both, so either
 * one leads to them. The lookup at the end goes the other way, from a model object's list to its
 * display object in one pane.
 */
#include "canvas/displayobjects.h"

#include <algorithm>
#include <climits>

#include "canvas/drawutil.h"
#include "model/uiprog.h"

namespace {

bool InBox(const RECT& b, std::int32_t x, std::int32_t y) { return b.left <= x && x < b.right && b.top <= y && y < b.bottom; }

// The class id is checked before the cast. A missing segment, a missing owner or an owner of
// another class gives null, which AlsoRegisterWith ignores.
Goto* OwningGoto(Segment* segment)
{
    return segment && segment->owner && segment->owner->isA() == GotoClassId ? static_cast<Goto*>(segment->owner)
                                                                              : nullptr;
}

} // namespace

PowerBlockObject::PowerBlockObject(ObjectChild* owner, PowerBlock* block, const RECT& r, const PageMetrics& metrics,
                                   std::int32_t nameWidth, std::int32_t typeWidth)
    : DisplayObject(owner, block, r)
{
    // Layout reads rect, which the base constructor has already set.
    Layout(metrics, nameWidth, typeWidth);
}

void PowerBlockObject::Layout(const PageMetrics& m, std::int32_t nameWidth, std::int32_t typeWidth)
{
    // In 64 bits, saturated: a damaged file's positions lie near the 32-bit limits.
    auto sat = [](std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    // A label's box is its text's width (and 2) centred on the block; a text wider than the
    // block widens its box, and so the block's rectangle, so that the block's repaints and
    // its selection cover the whole text.
    auto label = [&](const RECT& row, std::int32_t textWidth, RECT& out) {
        // For a row from 100 to 140 and a text 57 wide, want is 59 and have is 40. The left edge
        // becomes 100 - 19 / 2 = 91 and the right 91 + 59 = 150, so the odd pixel goes to the
        // right.
        const std::int64_t want = std::int64_t(textWidth) + 2, have = std::int64_t(row.right) - row.left;
        if (want <= have) {
            CenterRect(row, static_cast<std::int32_t>(want), 0, out);
            return;
        }
        out = row;
        out.left = sat(row.left - (want - have) / 2);
        out.right = sat(std::int64_t(out.left) + want);
    };
    // The rows are stacked from rect.top, each starting gapY below the box before it. All take
    // their sides from rect, which must therefore stay unchanged until the three boxes are done.
    const std::int64_t line = m.pitch;
    RECT box = rect;
    box.bottom = sat(std::int64_t(box.top) + line);
    label(box, nameWidth, nameBox);
    const std::int64_t iconTop = std::int64_t(nameBox.bottom) + m.gapY;
    box = RECT{rect.left, sat(iconTop), rect.right, sat(iconTop + m.iconSize)};
    CenterRect(box, m.iconSize, 0, iconBox);
    const std::int64_t typeTop = std::int64_t(iconBox.bottom) + m.gapY;
    box = RECT{rect.left, sat(typeTop), rect.right, sat(typeTop + line)};
    label(box, typeWidth, typeBox);
    // The widest box, the earlier one on equal lefts.
    const RECT* widest = &nameBox;
    // The boxes share one centre, so comparing left edges is enough to find the widest.
    for (const RECT* b : {&iconBox, &typeBox})
        if (b->left < widest->left)
            widest = b;
    // Only the sides change; top and bottom stay as given. A further Layout call would centre on
    // these new sides.
    rect.left = widest->left;
    rect.right = widest->right;
}

void PowerBlockObject::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    // The distance is taken from the old rectangle, so the boxes must move before the base class
    // replaces it. From left 100 to 30, each box moves by -70. Width and height resize only the
    // rectangle, not the boxes.
    const std::int64_t dx = std::int64_t(left) - rect.left, dy = std::int64_t(top) - rect.top;
    auto sat = [](std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    for (RECT* b : {&nameBox, &iconBox, &typeBox})
        *b = RECT{sat(b->left + dx), sat(b->top + dy), sat(b->right + dx), sat(b->bottom + dy)};
    DisplayObject::SetBounds(left, top, width, height);
}

bool PowerBlockObject::ContainsPoint(std::int32_t x, std::int32_t y) const
{
    return InBox(iconBox, x, y) || InBox(nameBox, x, y) || InBox(typeBox, x, y);
}

bool PowerBlockObject::IntersectsRect(const RECT& r) const
{
    // Touching the rectangle alone is not enough: an area that lies in a gap or an empty corner
    // misses the block.
    return RectsMeet(rect, r) && (RectsMeet(nameBox, r) || RectsMeet(iconBox, r) || RectsMeet(typeBox, r));
}

GotoBlockObject::GotoBlockObject(ObjectChild* owner, GotoBlock* box, const RECT& r, PowerBlock* b)
    : DisplayObject(owner, box, r), block(b)
{
    // The block may be null; the box is then listed under its own model object only.
    AlsoRegisterWith(block);
}

bool GotoBlockObject::RefersTo(const UIObject* object) const { return object == model || object == block; }

LineSegmentObject::LineSegmentObject(ObjectChild* owner, Segment* segment, const RECT& r, bool isHorizontal)
    : DisplayObject(owner, segment, r), gotoLine(OwningGoto(segment)), horizontal(isHorizontal ? 1 : 0)
{
    // Enters the piece in the goto's list too, matching the two objects RefersTo accepts.
    AlsoRegisterWith(gotoLine);
}

bool LineSegmentObject::RefersTo(const UIObject* object) const { return object == model || object == gotoLine; }

LineLabelObject::LineLabelObject(ObjectChild* owner, Goto* g, const RECT& r) : DisplayObject(owner, g, r) {}

LineBlockObject::LineBlockObject(ObjectChild* owner, Segment* segment, const RECT& r)
    : DisplayObject(owner, segment, r), gotoLine(OwningGoto(segment))
{
    AlsoRegisterWith(gotoLine);
}

bool LineBlockObject::RefersTo(const UIObject* object) const { return object == model || object == gotoLine; }

BranchObject::BranchObject(ObjectChild* owner, PowerBlock* block, const RECT& r, POINT s, const std::vector<POINT>& p)
    : DisplayObject(owner, block, r), start(s), points(p)
{
}

VZTextDObj::VZTextDObj(ObjectChild* owner, VZTextUI* note, const RECT& r) : DisplayObject(owner, note, r) {}

DisplayObject* FindDisplayObject(const UIObject* object, const ObjectChild* pane, int classId)
{
    if (!object)
        return nullptr;
    // One model object can be shown in several panes and by several classes, so both must match.
    // The class id is compared exactly.
    for (DisplayObject* d : object->displayObjects)
        if (d->pane == pane && d->isA() == classId)
            return d;
    return nullptr;
}
