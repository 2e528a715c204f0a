// The geometry of a goto line: leads out of the output box and into the target, hand-made
// lines kept when blocks move, the fixed three-segment middle and the searched one, stubs,
// and the segment edits of the page panes.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "model/gotoview.h"
#include "model/router.h"
#include "model/uiprog.h"

namespace {

// Page coordinates come from files and drags; arithmetic on them is done in 64 bits and
// stored back saturated, so a damaged file can bend a line but never overflow.
std::int32_t Clamp32(std::int64_t v)
{
    // Saturates instead of wrapping: a sum of 2147483650 is stored as 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

bool IsHorizontal(const Segment* s)
{
    // Direction 1 runs to the right and 4 to the left; the fitting code below relies on this to
    // tell which way a horizontal segment goes.
    int d = s->Direction();
    return d == 1 || d == 4;
}

// Tests the coordinates only, so a segment of zero length also counts as vertical.
bool IsVertical(const Segment* s) { return s->fromX == s->toX; }

// Strictly between a and b, in whichever order they come.
bool StrictlyBetween(std::int32_t v, std::int32_t a, std::int32_t b)
{
    // A value equal to either end fails, so MergeEndSegments never shrinks an end segment to
    // nothing.
    return std::min(a, b) < v && v < std::max(a, b);
}

} // namespace

// Routing is done on demand. A goto whose output is hidden keeps an empty array, so each call for
// it goes through Route again.
InsertArray<Segment*>& Goto::GetSegments(GotoLineView& view)
{
    if (segments.empty() || NeedsRouting())
        Route(view);
    return segments;
}

void Goto::DeleteSegments()
{
    for (Segment* s : segments)
        delete s;
    segments.clear();
}

// The array runs from the target back to the output box, while each segment itself points towards
// the target. So front()->to is the entry point and back()->from the output anchor. A negative
// position appends at the output box's end and 0 inserts at the target's end; the goto owns the
// new segment.
Segment* Goto::AddSegment(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY, int position)
{
    Segment* s = new (std::nothrow) Segment(fromX, fromY, toX, toY);
    if (!s) {
        ModelMessageById(46);
        return nullptr;
    }
    s->owner = this;
    if (position < 0)
        segments.push_back(s);
    else
        segments.InsertAt(s, static_cast<std::size_t>(position));
    SetModified();
    return s;
}

void Goto::AppendSegment(Segment* segment)
{
    segment->owner = this;
    segments.push_back(segment);
}

// Takes the segment out without freeing it; the caller deletes it afterwards. A segment of another
// goto is ignored.
void Goto::RemoveSegment(Segment* segment)
{
    auto it = std::find(segments.begin(), segments.end(), segment);
    if (it == segments.end())
        return;
    segments.erase(it);
    SetModified();
}

int Goto::IndexOfSegment(const Segment* segment) const
{
    auto it = std::find(segments.begin(), segments.end(), segment);
    return it == segments.end() ? -1 : static_cast<int>(it - segments.begin());
}

// Rebuilds the line from the current anchors. Stubs and hidden outputs are settled first, then a
// hand-made line is adapted if possible, and otherwise lead-in, middle and lead-out are laid anew
// in that order.
void Goto::Route(GotoLineView& view)
{
    ClearFlags(GotoNeedsRouting);
    PowerBlock* start = StartBlock();
    if (!start || !start->IsOutputShown(outputName.c_str())) {
        DeleteSegments();
        return;
    }
    std::int32_t sx = 0, sy = 0, w = 0;
    view.GetOutputBoxAnchor(start, outputName.c_str(), sx, sy, w);
    std::int32_t tx = 0, ty = 0, nameOverhang = 0, typeOverhang = 0;
    if (target)
        view.GetBlockAnchor(target, tx, ty, nameOverhang, typeOverhang);
    // The lead-in has to clear whichever name or type box sticks out further: overhangs of 20 and
    // 12 give 28.
    std::int64_t leadIn = std::int64_t(std::max(nameOverhang, typeOverhang)) + 8;

    // A stub is one horizontal piece that ignores the target: with sx 100 and w 6 it ends at 124.
    // Clearing GotoManual stops a later Route from treating it as a hand-made line.
    if (flags & (GotoStub | GotoLabelledStub)) {
        DeleteSegments();
        AddSegment(sx, sy, Clamp32(std::int64_t(sx) + w + 18), sy);
        ClearFlags(GotoManual);
        return;
    }
    if ((flags & GotoManual) && AdaptManualRoute(sx, sy, tx, ty, w))
        return;
    // Also needed after a failed AdaptManualRoute, which may have cut off and freed part of the
    // line already.
    DeleteSegments();

    const std::int64_t dx = std::int64_t(tx) - sx, dy = Abs64(std::int64_t(ty) - sy);
    std::int64_t leadOut = std::int64_t(w) + 10;
    // Close neighbours get a shorter lead-out so that x1 stays left of x2. With w 6 and dx 24, x2
    // is sx + 14; the usual lead-out would put x1 at sx + 16 and force a detour, the short one
    // puts it at sx + 10.
    if (start->CountShownOutputs() == 1 && dy < 24 && dx > 0 && dx < 32)
        leadOut = std::int64_t(w) + 4;
    // Between near blocks the overhang is ignored, since a long lead-in would use up the gap.
    if (leadIn <= 10 || (dy < 32 && dx > 0 && dx < 96))
        leadIn = 10;

    const std::int32_t x1 = Clamp32(sx + leadOut), x2 = Clamp32(tx - leadIn);
    AddSegment(x2, ty, tx, ty);
    // RouteSearched adds no segment before it is sure to succeed, so RouteSimple can take over
    // with only the lead-in in the array.
    if (!view.IsOptionSet(SmartRoutingOption) || !RouteSearched(view, x1, sy, x2, ty))
        RouteSimple(view, x1, sy, x2, ty);
    if (leadOut != 0)
        AddSegment(sx, sy, x1, sy);
    MergeEndSegments();
    ClearFlags(GotoManual);
}

// Joins the two leads with three segments, added from the target end. When x1 is not right of x2
// the vertical one stands halfway: from (110, 50) to (210, 90) it is at x 160. Otherwise the line
// has to run back to the left along a horizontal at a height chosen from the block rectangles.
void Goto::RouteSimple(GotoLineView& view, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (x1 <= x2) {
        const std::int32_t xm = Clamp32(x1 + (std::int64_t(x2) - x1) / 2);
        AddSegment(xm, y2, x2, y2);
        AddSegment(xm, y1, xm, y2);
        AddSegment(x1, y1, xm, y1);
        return;
    }
    PowerBlock* start = StartBlock();
    const RECT s = start ? view.BlockRectAt(start->x, start->y) : RECT{};
    // Without a target the start's own rectangle is used, which leads to the last case below: 10
    // under the block.
    const RECT t = target ? view.BlockRectAt(target->x, target->y) : s;
    std::int64_t y;
    if (std::int64_t(s.bottom) + 10 <= t.top)
        y = s.bottom + (std::int64_t(t.top) - s.bottom) / 2;
    else if (std::int64_t(t.bottom) + 10 < s.top)
        y = t.bottom + (std::int64_t(s.top) - t.bottom) / 2;
    else
        y = std::int64_t(std::max(s.bottom, t.bottom)) + 10;
    // A bottom of 100 above a top of 140 gives 120, the middle of the gap. Blocks that overlap in
    // height, with bottoms 100 and 130, give 140, below both.
    const std::int32_t yr = Clamp32(y);
    AddSegment(x2, yr, x2, y2);
    AddSegment(x1, yr, x2, yr);
    AddSegment(x1, y1, x1, yr);
}

bool Goto::RouteSearched(GotoLineView& view, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    // One searched line at a time, from the first pump to the last: a line asked for
    // meanwhile (by a window painted from the pump) gets the fixed pattern, and the main
    // window stays off until the outer search is done.
    static bool busy = false;
    if (busy || RouterIsSearching())
        return false;
    // The destructor clears busy, so each return below lets the next line be searched.
    struct Busy {
        Busy() { busy = true; }
        ~Busy() { busy = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } guard;
    RECT targetRect{};
    if (target)
        targetRect = view.BlockRectAt(target->x, target->y);

    // The window is disabled before messages are pumped, and every exit from here on has to enable
    // it again.
    view.DisableMainWindow(true);
    if (!view.PumpMessagesUntilEscape()) {
        view.DisableMainWindow(false);
        return false;
    }
    view.SetStatusText("Routing goto lines.");
    Path* path = nullptr;
    if (!RouteGoto(this, view, x1, y1, x2, y2, targetRect, path)) {
        FreeRouterBlocks();
        view.ClearStatusText();
        view.DisableMainWindow(false);
        return false;
    }
    view.ClearStatusText();
    view.DisableMainWindow(false);

    path->DropCollinearNodes();
    const PathSeg* node = path->newest;
    // The path is linked from its newest node back to its oldest, which is the order the array
    // needs. Nodes A, B, C, with C newest, give B to C and then A to B; the step after the loop
    // joins (x1, y1) to A.
    while (node && node->older) {
        AddSegment(node->older->x, node->older->y, node->x, node->y);
        node = node->older;
    }
    if (node)
        AddSegment(x1, y1, node->x, node->y);
    delete path;
    FreeRouterBlocks();
    return true;
}

// Fits a hand-made line to moved ends and keeps as much of its shape as it can. False tells Route
// to lay the line anew; by then segments may be gone, so the array must not be used as it stands.
bool Goto::AdaptManualRoute(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, std::int32_t w)
{
    if (segments.empty())
        return false;
    const Segment* first = segments.front();
    const Segment* last = segments.back();
    const std::int32_t oldTx = first->toX, oldTy = first->toY, oldSx = last->fromX, oldSy = last->fromY;
    const bool startMoved = sx != oldSx || sy != oldSy;
    const bool entryMoved = tx != oldTx || ty != oldTy;
    const std::int64_t ddx = std::int64_t(sx) - oldSx, ddy = std::int64_t(sy) - oldSy;

    // Both blocks moved together: the whole line moves with them.
    if (startMoved && entryMoved && ddx == std::int64_t(tx) - oldTx && ddy == std::int64_t(ty) - oldTy) {
        for (Segment* s : segments) {
            s->fromX = Clamp32(s->fromX + ddx);
            s->toX = Clamp32(s->toX + ddx);
            s->fromY = Clamp32(s->fromY + ddy);
            s->toY = Clamp32(s->toY + ddy);
        }
        return true;
    }
    if (!(flags & GotoManual))
        return false;
    // The blocks have changed sides, so the old shape no longer fits: a start at 100 with its
    // target at 300 is given up once the start passes to the target's right.
    if ((oldTx < oldSx && sx < tx) || (oldSx < oldTx && tx < sx))
        return false;
    // e and m are the inner ends of the two leads. Normally e lies left of m; when the target is
    // to the left the order is reversed, which is why the fitting code tests both directions.
    const std::int32_t e = Clamp32(std::int64_t(sx) + w + 4);
    const std::int32_t m = Clamp32(std::int64_t(tx) - 10);
    // When both ends moved apart, each end is fitted in turn.
    if ((entryMoved || !startMoved) && !FitTargetEnd(tx, ty, e, m))
        return false;
    if (startMoved && !FitStartEnd(sx, sy, e, m))
        return false;
    return true;
}

// Cuts the line back from the target end to a vertical segment left of the lead-in (or a
// horizontal one crossing into the free band between the leads) and leads it into the
// entry point from there.
bool Goto::FitTargetEnd(std::int32_t tx, std::int32_t ty, std::int32_t e, std::int32_t m)
{
    // The first look sees the old lead-in, which is not accepted as a horizontal to keep; look > 0
    // leaves that to the segments behind it.
    for (int look = 0;; ++look) {
        if (segments.empty())
            return false;
        Segment* f = segments.front();
        if (IsVertical(f) && f->fromX <= m) {
            // With tx 200, m is 190. A vertical at x 150 is stretched to end at ty, and a new
            // lead-in from 150 to 200 goes in front of it.
            f->toY = ty;
            AddSegment(f->fromX, ty, tx, ty, 0);
            return true;
        }
        if (look > 0 && IsHorizontal(f)) {
            const bool rightward = f->Direction() == 1;
            if (rightward ? (e < f->fromX && f->fromX < m) : (m < f->fromX && f->fromX < e)) {
                // Trimmed to end at m, followed by a vertical and the lead-in. Both go in at
                // position 0, so the one added last ends up first, next to the target.
                f->toX = m;
                AddSegment(m, f->toY, m, ty, 0);
                AddSegment(m, ty, tx, ty, 0);
                return true;
            }
        }
        // Not usable, so it is dropped and the next one towards the output box is tried. If none
        // fits, the whole line has been freed and the result is false.
        segments.erase(segments.begin());
        delete f;
    }
}

// The mirror image at the output box's end.
bool Goto::FitStartEnd(std::int32_t sx, std::int32_t sy, std::int32_t e, std::int32_t m)
{
    for (int look = 0;; ++look) {
        if (segments.empty())
            return false;
        Segment* l = segments.back();
        if (IsVertical(l) && l->fromX >= e) {
            // Only the from end moves, so the joint with the rest of the line stays put; the new
            // lead-out is appended because the output box's end is the back of the array.
            l->fromY = sy;
            AddSegment(sx, sy, l->fromX, sy);
            return true;
        }
        if (look > 0 && IsHorizontal(l)) {
            const bool rightward = l->Direction() == 1;
            if (rightward ? (e < l->toX && l->toX < m) : (m < l->toX && l->toX < e)) {
                l->fromX = e;
                AddSegment(e, sy, e, l->fromY);
                AddSegment(sx, sy, e, sy);
                return true;
            }
        }
        segments.pop_back();
        delete l;
    }
}

// Removes the overlap where the line doubles back over one of its leads. If the lead-in runs from
// 170 to 200 and the segment before it from 180 back to 170, the lead-in becomes 180 to 200 and
// the other is deleted.
void Goto::MergeEndSegments()
{
    if (segments.size() >= 2) {
        Segment* first = segments[0];
        Segment* second = segments[1];
        if (second->fromY == first->fromY && StrictlyBetween(second->fromX, first->fromX, first->toX)) {
            first->fromX = second->fromX;
            first->fromY = second->fromY;
            RemoveSegment(second);
            delete second;
        }
    }
    // The size is tested again because the first merge may have left a single segment.
    if (segments.size() >= 2) {
        Segment* last = segments.back();
        Segment* before = segments[segments.size() - 2];
        if (before->toY == last->fromY && StrictlyBetween(before->toX, last->fromX, last->toX)) {
            last->toX = before->toX;
            last->toY = before->toY;
            RemoveSegment(before);
            delete before;
        }
    }
}

// Shifts an inner segment sideways and keeps the line connected. A perpendicular neighbour has its
// shared end moved along; a parallel one cannot follow, so a connecting piece is inserted. Moving
// a vertical from x 160 to 180 turns a neighbour 110 to 160 into 110 to 180.
void Goto::MoveSegment(GotoLineView& view, Segment* segment, std::int32_t x, std::int32_t y)
{
    const int i = IndexOfSegment(segment);
    if (i < 0)
        return;
    // The end segments are tied to the anchors. Refusing them also guarantees that both
    // neighbours, i + 1 and i - 1, exist.
    if (i == 0 || i == static_cast<int>(segments.size()) - 1) {
        view.ShowStatusMessage("Can not move first or last segments in a goto line.", true);
        return;
    }
    const bool horizontal = IsHorizontal(segment);
    const POINT oldFrom{segment->fromX, segment->fromY}, oldTo{segment->toX, segment->toY};
    POINT newFrom = oldFrom, newTo = oldTo;
    if (IsVertical(segment))
        newFrom.x = newTo.x = x;
    else
        newFrom.y = newTo.y = y;

    Segment* source = segments[static_cast<std::size_t>(i) + 1];
    if (IsHorizontal(source) == horizontal) {
        // Inserting at i + 1 leaves the moved segment at i and the target-side neighbour at i - 1,
        // so the lookup below still holds.
        AddSegment(oldFrom.x, oldFrom.y, newFrom.x, newFrom.y, i + 1);
    } else {
        source->toX = newFrom.x;
        source->toY = newFrom.y;
    }
    Segment* towardsTarget = segments[static_cast<std::size_t>(i) - 1];
    if (IsHorizontal(towardsTarget) == horizontal) {
        AddSegment(newTo.x, newTo.y, oldTo.x, oldTo.y, i);
    } else {
        towardsTarget->fromX = newTo.x;
        towardsTarget->fromY = newTo.y;
    }
    segment->fromX = newFrom.x;
    segment->fromY = newFrom.y;
    segment->toX = newTo.x;
    segment->toY = newTo.y;
    // Makes the next Route try to adapt this shape instead of replacing it.
    SetFlags(GotoManual);
    SetModified();
}

// Splitting a horizontal 100 to 200 at x 140 adds 100 to 140 behind it and leaves the segment
// itself with 140 to 200. A point beyond the ends is pulled to the nearest end, which gives one
// part zero length.
void Goto::SplitSegment(Segment* segment, std::int32_t x, std::int32_t y)
{
    const int i = IndexOfSegment(segment);
    if (i < 0)
        return;
    // The point's projection onto the segment, kept within its ends.
    POINT p;
    if (IsVertical(segment)) {
        p.x = segment->fromX;
        p.y = std::clamp(y, std::min(segment->fromY, segment->toY), std::max(segment->fromY, segment->toY));
    } else {
        p.x = std::clamp(x, std::min(segment->fromX, segment->toX), std::max(segment->fromX, segment->toX));
        p.y = segment->fromY;
    }
    // The part towards the target stays first in the array.
    if (!AddSegment(segment->fromX, segment->fromY, p.x, p.y, i + 1))
        return;
    segment->fromX = p.x;
    segment->fromY = p.y;
    SetFlags(GotoManual);
    SetModified();
}

// Joins the segment with the next one towards the target that has the same direction, skipping
// empty segments between them. The given segment survives and takes over the partner's to end.
void Goto::JoinSegment(GotoLineView& view, Segment* segment)
{
    const int i = IndexOfSegment(segment);
    if (i < 0)
        return;
    // Looks first, so a refused join changes nothing.
    int partner = -1;
    for (int j = i - 1; j >= 0; --j) {
        const Segment* s = segments[static_cast<std::size_t>(j)];
        if (s->Direction() == segment->Direction()) {
            partner = j;
            break;
        }
        if (!s->IsEmpty()) {
            view.ShowStatusMessage("Segments must be in same direction and aligned before they can be joined.", true);
            return;
        }
    }
    if (partner < 0)
        return;
    Segment* merged = segments[static_cast<std::size_t>(partner)];
    segment->toX = merged->toX;
    segment->toY = merged->toY;
    // The partner and the empty segments between it and the joined one go.
    for (int j = i - 1; j >= partner; --j) {
        // Counting down keeps the indexes valid, since each removal shifts only the segments above
        // it.
        Segment* gone = segments[static_cast<std::size_t>(j)];
        RemoveSegment(gone);
        delete gone;
    }
    SetModified();
}
