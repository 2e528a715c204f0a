// A page pane's view of a real model page for the route scenes of the router benchmark and its
// route table (the goto-line and router tests route over the real page pane, pane_routing.h):
// the canvas's page layout (block, output boxes, fan, segments, joints, labels) with a pane
// font of 8 × 16 pixels at zoom 100 and the icon box at the block's stored position, its
// objects in 240 × 120 grid cells, and the pane's order of building (blocks first, then the
// lines one by one, each from Goto::GetSegments). The status line, beeps and pump are
// recorded or delegated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canvas/pagelayout.h"
#include "canvas/zoomunits.h"
#include "model/gotoview.h"
#include "model/uiprog.h"

// Stands in for a page pane so that goto lines can be routed over a model page without a window.
// Rebuild turns blocks into rectangles first and then asks each goto for its segments; GetSegments
// is handed this view and can query it for anchors, block rectangles and the objects in an area.
// Objects are owned by objects_, while cells_ and boxNames_ only point to them, so adding and
// removing go through Add and RemoveObjectsOf. Anchors are given in units, but the object walk
// works in logical pixels.
class TestPageView : public GotoLineView {
public:
    struct Shown {
        RECT rect;
        int classId;
        PowerBlock* block = nullptr;
        Goto* gotoLine = nullptr;
        Segment* segment = nullptr;
        // A block meets a rectangle only through its name, icon and type boxes.
        std::vector<RECT> boxes;
    };

    explicit TestPageView(Page* page) : page_(page) {}

    static constexpr int CellW = 240, CellH = 120;

    // ---- GotoLineView ---------------------------------------------------------------------
    void GetOutputBoxAnchor(PowerBlock* block, const char* outputName, std::int32_t& x, std::int32_t& y,
                            std::int32_t& halfWidth) override
    {
        // A box that is not found leaves all three at 0. The centre is the left edge plus the half
        // width: a box from 100 to 141 gives half width 20 and centre 120 before the change to
        // units.
        x = y = halfWidth = 0;
        for (const auto& s : objects_) {
            if (s->classId != OutputBoxDisplayClass || s->block != block || s->segment ||
                boxNames_.at(s.get()) != outputName)
                continue;
            const RECT& r = s->rect;
            std::int32_t h = (r.right - r.left) / 2, unusedY;
            LogicalToUnits(r.left + h, r.top + (r.bottom - r.top) / 2, x, y);
            LogicalToUnits(h, 0, halfWidth, unusedY);
            return;
        }
    }
    void GetBlockAnchor(PowerBlock* block, std::int32_t& x, std::int32_t& y, std::int32_t& nameOverhang,
                        std::int32_t& typeOverhang) override
    {
        x = y = 0;
        auto it = blockBoxes_.find(block);
        if (it == blockBoxes_.end())
            return;
        const BlockBoxes& b = it->second;
        const RECT& a = b.icon;
        std::int32_t unusedY;
        LogicalToUnits(a.left, a.top + (a.bottom - a.top) / 2, x, y);
        // The overhang is how far the name box reaches left of the icon: icon at 60 and name at 48
        // give 12, while a name starting at 70 gives 0, not a negative value.
        LogicalToUnits(std::max<std::int32_t>(0, a.left - b.nameLeft), 0, nameOverhang, unusedY);
        LogicalToUnits(std::max<std::int32_t>(0, a.left - b.typeLeft), 0, typeOverhang, unusedY);
    }
    RECT BlockRectAt(std::int32_t ux, std::int32_t uy) override
    {
        std::int32_t x, y;
        UnitsToLogical(ux, uy, x, y);
        RECT r = LogicalBlockRect(x, y);
        RectLogicalToUnits(r);
        return r;
    }
    void UnitsToLogical(std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y) override
    {
        ::UnitsToLogical(scale_, ux, uy, x, y);
    }
    // The walk can be resumed: its column, row and index say where to go on, and index moves past
    // an object before that object is tested. Cells are visited column by column; a rectangle from
    // 200, 100 to 500, 130 covers columns 0 to 2 and rows 0 to 1. An object lying in several of
    // these cells can be returned once for each. The cell lists must not change during a walk, as
    // index counts into them.
    bool NextObjectInRect(ObjectWalk& walk, ViewObject& out) override
    {
        const RECT& r = walk.rect;
        const int c0 = r.left / CellW, c1 = r.right / CellW, r0 = r.top / CellH, r1 = r.bottom / CellH;
        if (!walk.started) {
            walk.started = true;
            walk.column = c0;
            walk.row = r0;
            walk.index = 0;
        }
        for (; walk.column <= c1; ++walk.column, walk.row = r0) {
            for (; walk.row <= r1; ++walk.row, walk.index = 0) {
                auto cell = cells_.find({walk.column, walk.row});
                if (cell == cells_.end())
                    continue;
                const auto& list = cell->second;
                while (walk.index < list.size()) {
                    const Shown* s = list[walk.index++];
                    if (Meets(*s, r)) {
                        out = ViewObject{s->classId, s->gotoLine, s->segment};
                        ++walkedObjects;
                        return true;
                    }
                }
            }
        }
        return false;
    }
    // The log takes set and clear only; appended text shows in status alone.
    void SetStatusText(const char* text) override { status = text; statusLog.push_back("set:" + status); }
    void AppendStatusText(const char* text) override { status += text; }
    void ClearStatusText() override { status.clear(); statusLog.push_back("clear"); }
    bool PumpMessagesUntilEscape() override
    {
        ++pumps;
        return pump ? pump() : true;
    }
    void DisableMainWindow(bool disable) override { disableLog.push_back(disable); }
    void ShowStatusMessage(const char* text, bool warn) override { statusMessages.push_back({text, warn}); }
    bool IsOptionSet(std::uint32_t option) override { return (options & option) != 0; }

    // ---- the pane ---------------------------------------------------------------------------
    void LogicalToUnits(std::int32_t x, std::int32_t y, std::int32_t& ux, std::int32_t& uy) const
    {
        ::LogicalToUnits(scale_, x, y, ux, uy);
    }
    void RectLogicalToUnits(RECT& r) const { ::RectLogicalToUnits(scale_, r); }
    static constexpr std::int32_t CharWidth = 8;
    static constexpr std::int32_t FontHeight = 16;

    RECT LogicalBlockRect(std::int32_t x, std::int32_t y) { return ::BlockRectAt(metrics_, x, y); }

    // Everything again: notes aside, blocks, then the lines that need no routing, then the
    // rest one by one.
    void Rebuild()
    {
        Clear();
        for (PowerBlock* b : page_->blocks)
            AddBlockObjects(b);
        std::vector<Goto*> later;
        for (PowerBlock* b : page_->blocks) {
            page_->RerouteGotosOf(b);
            for (Goto* g : b->gotos)
                later.push_back(g);
        }
        // Each line can meet the blocks and the lines added before it, but none that follow, so
        // this order is part of the result.
        for (Goto* g : later)
            AddGotoObjects(g);
    }
    // A block moved: its objects again, then every line that now needs routing.
    void MoveBlock(PowerBlock* b, std::int32_t x, std::int32_t y)
    {
        // Objects are matched by block here; those of lines carry no block and stay until
        // AddAllGotoLines redoes the ones that need routing, which must see the block at its new
        // place.
        RemoveObjectsOf([&](const Shown& s) { return s.block == b; });
        b->MoveTo(x, y);
        AddBlockObjects(b);
        AddAllGotoLines();
    }
    void AddAllGotoLines()
    {
        for (PowerBlock* b : page_->blocks)
            for (Goto* g : b->gotos)
                if (g->NeedsRouting())
                    RecreateGoto(g);
    }
    // Kind 2 for a goto: its objects away, its line laid out (routing when needed), made again.
    void RecreateGoto(Goto* g)
    {
        // The old line has to be gone before GetSegments runs, or the walk would still return its
        // objects, with pointers to the segments it had.
        RemoveObjectsOf([&](const Shown& s) { return s.gotoLine == g; });
        AddGotoObjects(g);
    }
    void RemoveGotoObjects(Goto* g) { RemoveObjectsOf([&](const Shown& s) { return s.gotoLine == g; }); }
    void RemoveBlockObjects(PowerBlock* b) { RemoveObjectsOf([&](const Shown& s) { return s.block == b; }); }

    void AddBlockObjects(PowerBlock* b)
    {
        std::int32_t x, y;
        UnitsToLogical(b->x, b->y, x, y);
        const RECT icon = IconBoxAt(metrics_, x, y);
        const RECT r = LogicalBlockRect(x, y);
        const std::int32_t nameWidth = CharWidth * static_cast<std::int32_t>(b->name.size());
        const std::int32_t typeName = CharWidth * static_cast<std::int32_t>(
            b->icon && b->icon->name ? std::string(b->icon->name).size() : 0);
        // Name and type boxes centred in the block's width, as wide as their texts + 2.
        auto centred = [&](std::int32_t width, std::int32_t top) {
            // In a block 100 wide a box of 34 is inset by 33 on both sides; a text as wide as the
            // block or wider gets inset 0 and so the block's full width.
            const std::int32_t inset = width < r.right - r.left ? (r.right - r.left - width) / 2 : 0;
            return RECT{r.left + inset, top, r.right - inset, top + metrics_.labelHeight};
        };
        const RECT nameBox = centred(nameWidth + 2, r.top);
        const RECT typeBox = centred(typeName + 2, icon.bottom + metrics_.gapY);
        blockBoxes_[b] = BlockBoxes{icon, nameBox.left, typeBox.left};
        // The object's rectangle spans the whole block, but the three boxes decide whether it is
        // met, so the empty areas beside the name and type do not count.
        Add(Shown{r, BlockDisplayClass, b, nullptr, nullptr, {nameBox, icon, typeBox}});

        // Output boxes and the fan.
        std::vector<GotoBlock*> shownBoxes;
        std::size_t widest = 0;
        for (GotoBlock* box : b->gotoBlocks)
            if (b->IsOutputShown(box->outputName.c_str())) {
                shownBoxes.push_back(box);
                widest = std::max(widest, box->outputName.size());
            }
        // The width passed is that of the longest shown name. The flag looks at the outputs the
        // block's info has, not at those shown, so a block showing one output of three passes
        // false.
        const std::vector<RECT> boxes = LayoutOutputBoxes(metrics_, scale_, icon, static_cast<int>(shownBoxes.size()),
                                                          InfoOutputCount(b->info) < 2,
                                                          CharWidth * static_cast<std::int32_t>(widest));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            auto* shown = Add(Shown{boxes[i], OutputBoxDisplayClass, b, nullptr, nullptr, {}});
            boxNames_[shown] = shownBoxes[i]->outputName;
        }
        Add(Shown{BranchGeometryOf(scale_, icon, boxes).rect, BranchDisplayClass, b, nullptr, nullptr, {}});
    }

    void AddGotoObjects(Goto* g)
    {
        // Kept beyond the loop, because the label is placed by the joint of the last segment.
        RECT lastJoint{};
        auto& segments = g->GetSegments(*this);
        for (Segment* s : segments) {
            POINT from, to;
            UnitsToLogical(s->fromX, s->fromY, from.x, from.y);
            UnitsToLogical(s->toX, s->toY, to.x, to.y);
            bool horizontal = false;
            const RECT r = SegmentRect(metrics_, from, to, horizontal);
            Add(Shown{r, LineSegmentDisplayClass, nullptr, g, s, {}});
            lastJoint = JointRect(metrics_, r, s->Direction());
            Add(Shown{lastJoint, LineJointDisplayClass, nullptr, g, s, {}});
        }
        // Without a segment lastJoint would still be all zeros, and the text comes from the
        // target, so both are required besides the flag.
        if (g->TestFlags(GotoLabelledStub) && !segments.empty() && g->target) {
            const std::int32_t w = CharWidth * static_cast<std::int32_t>(g->target->name.size());
            Add(Shown{LabelRect(lastJoint, w, FontHeight), LineLabelDisplayClass, nullptr, g, nullptr, {}});
        }
    }

    void Clear()
    {
        cells_.clear();
        objects_.clear();
        boxNames_.clear();
        blockBoxes_.clear();
    }
    const std::vector<std::unique_ptr<Shown>>& Objects() const { return objects_; }

    // A non-empty intersection, as the window system's rectangle tests have it.
    static bool Intersects(const RECT& a, const RECT& b)
    {
        // The comparison is strict, so rectangles that only touch do not meet: for 0 to 10 and 10
        // to 20 it asks whether 10 is below 10. An empty rectangle meets nothing.
        return std::max(a.left, b.left) < std::min(a.right, b.right) &&
               std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
    }
    static bool Meets(const Shown& s, const RECT& r)
    {
        if (!Intersects(s.rect, r))
            return false;
        if (s.boxes.empty())
            return true;
        for (const RECT& box : s.boxes)
            if (Intersects(box, r))
                return true;
        return false;
    }

    std::uint32_t options = 0;
    std::function<bool()> pump;
    int pumps = 0;
    // Counts what the walk returned, repeats included; Clear does not reset it.
    std::int64_t walkedObjects = 0;
    std::string status;
    std::vector<std::string> statusLog;
    std::vector<bool> disableLog;
    std::vector<std::pair<std::string, bool>> statusMessages;

private:
    struct BlockBoxes {
        RECT icon;
        std::int32_t nameLeft, typeLeft;
    };
    // The cell lists are cleared first because the test reads each object through its pointer. The
    // box name goes with its object, so a later object at the same address does not inherit it.
    template <class F>
    void RemoveObjectsOf(F matches)
    {
        for (auto& [key, list] : cells_)
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Shown* s) { return matches(*s); }),
                       list.end());
        for (auto it = objects_.begin(); it != objects_.end();) {
            if (matches(**it)) {
                boxNames_.erase(it->get());
                it = objects_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The object is held by pointer, so its address stays good while objects_ grows. It is entered
    // in each cell its rectangle touches, right and bottom edges included: left 230 and right 250
    // put it in columns 0 and 1. NextObjectInRect divides the same way, which keeps the two in
    // step, also for negative coordinates, which round toward 0.
    Shown* Add(Shown s)
    {
        objects_.push_back(std::make_unique<Shown>(s));
        Shown* p = objects_.back().get();
        for (int c = s.rect.left / CellW; c <= s.rect.right / CellW; ++c)
            for (int r = s.rect.top / CellH; r <= s.rect.bottom / CellH; ++r)
                cells_[{c, r}].push_back(p);
        return p;
    }

    Page* page_;
    UnitScale scale_{CharWidth, FontHeight};
    PageMetrics metrics_{};
    std::vector<std::unique_ptr<Shown>> objects_;
    std::map<std::pair<int, int>, std::vector<const Shown*>> cells_;
    std::map<const Shown*, std::string> boxNames_;
    std::map<PowerBlock*, BlockBoxes> blockBoxes_;
};
