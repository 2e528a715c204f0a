// A page pane's view of a real model page for the goto-line tests and the router benchmark:
// the page pane's layout rules (block, output boxes, fan, segments, joints, labels) with a
// pane font of 8 × 16 pixels at zoom 100, its display objects in 240 × 120 grid cells, and
// the pane's order of building (blocks first, then the lines one by one, each from
// Goto::GetSegments). The status line, beeps and pump are recorded or delegated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/gotoview.h"
#include "model/uiprog.h"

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

    // Pane font: average width 8, height 16 pixels, no internal leading.
    static constexpr std::int64_t Kx = 8 * 1024, Ky = 16 * 1024;
    static constexpr int CellW = 240, CellH = 120;

    // ---- GotoLineView ---------------------------------------------------------------------
    void GetOutputBoxAnchor(PowerBlock* block, const char* outputName, std::int32_t& x, std::int32_t& y,
                            std::int32_t& halfWidth) override
    {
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
        x = static_cast<std::int32_t>((ux * Kx + 4096) / 8192);
        y = static_cast<std::int32_t>((uy * Ky + 4096) / 8192);
    }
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
        ux = static_cast<std::int32_t>((x * 8192 + Kx / 2) / Kx);
        uy = static_cast<std::int32_t>((y * 8192 + Ky / 2) / Ky);
    }
    void RectLogicalToUnits(RECT& r) const
    {
        LogicalToUnits(r.left, r.top, r.left, r.top);
        LogicalToUnits(r.right, r.bottom, r.right, r.bottom);
    }
    std::int32_t HorizontalToLogical(std::int32_t ux)
    {
        std::int32_t x, y;
        UnitsToLogical(ux, 0, x, y);
        return x;
    }
    std::int32_t VerticalToLogical(std::int32_t uy)
    {
        std::int32_t x, y;
        UnitsToLogical(0, uy, x, y);
        return y;
    }
    // Block metrics of the page pane's layout entry (units 53, 256, 10, 24, 2, 4).
    std::int32_t Icon() { return HorizontalToLogical(53); }
    std::int32_t Width() { return HorizontalToLogical(256); }
    std::int32_t Label() { return VerticalToLogical(10); }
    std::int32_t Gap() { return VerticalToLogical(2); }
    std::int32_t GapX() { return HorizontalToLogical(4); }
    std::int32_t OutputOffset() { return HorizontalToLogical(24); }
    static constexpr std::int32_t Pitch = 16, FontHeight = 16, CharWidth = 8;

    RECT LogicalBlockRect(std::int32_t x, std::int32_t y)
    {
        RECT r;
        r.left = x - (Width() - Icon()) / 2;
        r.right = r.left + Width();
        r.top = y - (Label() + Gap());
        r.bottom = r.top + 2 * Label() + Icon() + 2 * Gap();
        return r;
    }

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
        for (Goto* g : later)
            AddGotoObjects(g);
    }
    // A block moved: its objects again, then every line that now needs routing.
    void MoveBlock(PowerBlock* b, std::int32_t x, std::int32_t y)
    {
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
        RemoveObjectsOf([&](const Shown& s) { return s.gotoLine == g; });
        AddGotoObjects(g);
    }
    void RemoveGotoObjects(Goto* g) { RemoveObjectsOf([&](const Shown& s) { return s.gotoLine == g; }); }
    void RemoveBlockObjects(PowerBlock* b) { RemoveObjectsOf([&](const Shown& s) { return s.block == b; }); }

    void AddBlockObjects(PowerBlock* b)
    {
        std::int32_t x, y;
        UnitsToLogical(b->x, b->y, x, y);
        RECT icon{x, y, x + Icon(), y + Icon()};
        RECT r = LogicalBlockRect(x, y);
        const std::int32_t nameWidth = CharWidth * static_cast<std::int32_t>(b->name.size());
        const std::int32_t typeName = CharWidth * static_cast<std::int32_t>(
            b->icon && b->icon->name ? std::string(b->icon->name).size() : 0);
        // Name and type boxes centred in the block's width, as wide as their texts + 2.
        auto centred = [&](std::int32_t width, std::int32_t top) {
            const std::int32_t inset = width < r.right - r.left ? (r.right - r.left - width) / 2 : 0;
            return RECT{r.left + inset, top, r.right - inset, top + Label()};
        };
        const RECT nameBox = centred(nameWidth + 2, r.top);
        const RECT typeBox = centred(typeName + 2, icon.bottom + Gap());
        blockBoxes_[b] = BlockBoxes{icon, nameBox.left, typeBox.left};
        Add(Shown{r, BlockDisplayClass, b, nullptr, nullptr, {nameBox, icon, typeBox}});

        // Output boxes and the fan.
        std::vector<GotoBlock*> shownBoxes;
        std::size_t widest = 0;
        for (GotoBlock* box : b->gotoBlocks)
            if (b->IsOutputShown(box->outputName.c_str())) {
                shownBoxes.push_back(box);
                widest = std::max(widest, box->outputName.size());
            }
        const int n = static_cast<int>(shownBoxes.size());
        RECT fan{icon.right, 0, icon.right, 0};
        if (n > 0) {
            std::int32_t o = OutputOffset();
            if (n == 1)
                o /= 2;
            else if (n > 4)
                o += o / 2;
            std::int32_t ux, uy, cx, cy;
            LogicalToUnits(icon.right, icon.top + (icon.bottom - icon.top) / 2, ux, uy);
            UnitsToLogical(ux, uy, cx, cy);
            const bool small = InfoOutputCount(b->info) < 2;
            std::int32_t side = FontHeight / 2;
            if (side % 2 == 0)
                ++side;
            const std::int32_t width = small ? side : CharWidth * static_cast<std::int32_t>(widest) + 2 * GapX();
            const std::int32_t height = small ? side : Pitch;
            const int m = (n - 1) / 2;
            for (int i = 0; i < n; ++i) {
                std::int32_t top;
                if (small && i == 0)
                    top = cy - side / 2;
                else if (i <= m)
                    top = (n % 2 ? cy - Pitch / 2 : cy - Pitch) - (m - i) * Pitch;
                else
                    top = (n % 2 ? cy + Pitch / 2 : cy) + (i - m - 1) * Pitch;
                RECT box{cx + o, top, cx + o + width, top + height};
                auto* shown = Add(Shown{box, OutputBoxDisplayClass, b, nullptr, nullptr, {}});
                boxNames_[shown] = shownBoxes[static_cast<std::size_t>(i)]->outputName;
                if (i == 0)
                    fan.top = box.top, fan.right = box.left;
                fan.bottom = box.bottom;
            }
        }
        Add(Shown{fan, BranchDisplayClass, b, nullptr, nullptr, {}});
    }

    void AddGotoObjects(Goto* g)
    {
        const std::int32_t t = FontHeight > 7 ? FontHeight / 4 : 2;
        RECT lastJoint{};
        auto& segments = g->GetSegments(*this);
        for (Segment* s : segments) {
            std::int32_t x1, y1, x2, y2;
            UnitsToLogical(s->fromX, s->fromY, x1, y1);
            UnitsToLogical(s->toX, s->toY, x2, y2);
            RECT r = y1 == y2 ? RECT{std::min(x1, x2), y1 - t, std::max(x1, x2), y1 + t}
                              : RECT{x1 - t, std::min(y1, y2), x1 + t, std::max(y1, y2)};
            Add(Shown{r, LineSegmentDisplayClass, nullptr, g, s, {}});
            RECT j = r;
            const std::int32_t cxm = (r.left + r.right) / 2, cym = (r.top + r.bottom) / 2;
            switch (s->Direction()) {
            case 1: j = RECT{r.right - t, cym - t, r.right + t, cym + t}; break;
            case 2: j = RECT{cxm - t, r.bottom - t, cxm + t, r.bottom + t}; break;
            case 4: j = RECT{r.left - t, cym - t, r.left + t, cym + t}; break;
            case 8: j = RECT{cxm - t, r.top - t, cxm + t, r.top + t}; break;
            default: break;
            }
            Add(Shown{j, LineJointDisplayClass, nullptr, g, s, {}});
            lastJoint = j;
        }
        if (g->TestFlags(GotoLabelledStub) && !segments.empty() && g->target) {
            const std::int32_t w = CharWidth * static_cast<std::int32_t>(g->target->name.size());
            const std::int32_t mid = (lastJoint.top + lastJoint.bottom) / 2;
            Add(Shown{RECT{lastJoint.right, mid - FontHeight / 2, lastJoint.right + w, mid + FontHeight / 2},
                      LineLabelDisplayClass, nullptr, g, nullptr, {}});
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
    std::vector<std::unique_ptr<Shown>> objects_;
    std::map<std::pair<int, int>, std::vector<const Shown*>> cells_;
    std::map<const Shown*, std::string> boxNames_;
    std::map<PowerBlock*, BlockBoxes> blockBoxes_;
};
