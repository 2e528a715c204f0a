#include "canvas/grid.h"

#include <algorithm>
#include <functional>
#include <new>

#include "canvas/dispobj.h"

void GridElement::Add(DisplayObject* object)
{
    const int layer = object->Layer();
    auto at = std::partition_point(objects.begin(), objects.end(),
                                   [&](const DisplayObject* o) { return o->Layer() < layer; });
    objects.insert(at, object);
}

bool GridElement::Remove(DisplayObject* object)
{
    auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end())
        return false;
    objects.erase(it);
    return true;
}

Grid::Grid(ObjectChild* pane, std::int32_t cellWidth, std::int32_t cellHeight)
    : pane_(pane), cellWidth_(cellWidth > 0 ? cellWidth : CellWidth), cellHeight_(cellHeight > 0 ? cellHeight : CellHeight)
{
}

Grid::Span Grid::SpanOf(const RECT& r) const
{
    return Span{r.left / cellWidth_, r.right / cellWidth_, r.top / cellHeight_, r.bottom / cellHeight_};
}

GridElement* Grid::Find(std::int32_t column, std::int32_t row) const
{
    auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : it->second.get();
}

const GridElement* Grid::Cell(std::int32_t column, std::int32_t row) const { return Find(column, row); }

bool Grid::Add(DisplayObject* object)
{
    if (!object) {
        ++internalErrors_;
        return false;
    }
    const Span s = SpanOf(object->rect);
    if ((std::int64_t(s.c1) - s.c0 + 1) * (std::int64_t(s.r1) - s.r0 + 1) > MaxCellsPerObject || s.c1 < s.c0 ||
        s.r1 < s.r0)
        return false;
    std::vector<GridElement*> entered;
    try {
        for (std::int32_t c = s.c0; c <= s.c1; ++c)
            for (std::int32_t r = s.r0; r <= s.r1; ++r) {
                GridElement* cell = Find(c, r);
                if (!cell) {
                    auto made = std::make_unique<GridElement>(c, r);
                    cell = made.get();
                    cells_.emplace(std::make_pair(r, c), std::move(made));
                }
                cell->Add(object);
                entered.push_back(cell);
            }
    } catch (const std::bad_alloc&) {
        for (GridElement* cell : entered)
            cell->Remove(object);
        return false;
    }
    return true;
}

void Grid::Remove(DisplayObject* object)
{
    if (!object)
        return;
    const Span s = SpanOf(object->rect);
    // Only existing cells are visited: an object too large to enter was never in any.
    for (auto it = cells_.lower_bound({s.r0, INT32_MIN}); it != cells_.end() && it->first.first <= s.r1; ++it) {
        const std::int32_t c = it->first.second;
        if (c < s.c0 || c > s.c1)
            continue;
        if (!it->second->Remove(object))
            ++internalErrors_;
    }
}

void Grid::Flush() { cells_.clear(); }

DisplayObject* Grid::FindAt(std::int32_t x, std::int32_t y) const
{
    const GridElement* cell = Find(x / cellWidth_, y / cellHeight_);
    if (!cell)
        return nullptr;
    for (auto it = cell->objects.rbegin(); it != cell->objects.rend(); ++it)
        if ((*it)->ContainsPoint(x, y))
            return *it;
    return nullptr;
}

// The first existing cell of the span at or after (column, row), columns outer and rows
// inner. Small spans are stepped through; huge ones (coordinates near the limits) look only
// at the cells that exist.
const GridElement* Grid::NextCell(std::int32_t column, std::int32_t row, const Span& s) const
{
    const std::int64_t area = (std::int64_t(s.c1) - s.c0 + 1) * (std::int64_t(s.r1) - s.r0 + 1);
    if (area <= 4096) {
        for (std::int64_t c = column; c <= s.c1; ++c)
            for (std::int64_t r = c == column ? row : s.r0; r <= s.r1; ++r)
                if (const GridElement* cell = Find(std::int32_t(c), std::int32_t(r)))
                    return cell;
        return nullptr;
    }
    const GridElement* best = nullptr;
    for (const auto& [key, cell] : cells_) {
        const std::int32_t c = cell->column, r = cell->row;
        if (c < s.c0 || c > s.c1 || r < s.r0 || r > s.r1 || c < column || (c == column && r < row))
            continue;
        if (!best || c < best->column || (c == best->column && r < best->row))
            best = cell.get();
    }
    return best;
}

DisplayObject* Grid::NextInRect(GridWalk& walk) const
{
    const Span s = SpanOf(walk.rect);
    if (!walk.started) {
        walk.started = true;
        walk.column = s.c0;
        walk.row = s.r0;
        walk.index = 0;
    }
    while (const GridElement* cell = NextCell(walk.column, walk.row, s)) {
        if (cell->column != walk.column || cell->row != walk.row) {
            walk.column = cell->column;
            walk.row = cell->row;
            walk.index = 0;
        }
        while (walk.index < cell->objects.size()) {
            DisplayObject* o = cell->objects[walk.index++];
            if (o->IntersectsRect(walk.rect))
                return o;
        }
        walk.index = 0;
        if (walk.row < s.r1) {
            ++walk.row;
        } else if (walk.column < s.c1) {
            ++walk.column;
            walk.row = s.r0;
        } else {
            break;
        }
    }
    walk.started = false;
    return nullptr;
}

DisplayObject* Grid::NextToPaint(PaintQuery& query) const
{
    if (!query.started) {
        query.started = true;
        query.result.clear();
        query.next = 0;
        const Span s = SpanOf(query.rect);
        std::vector<const GridElement*> found;
        for (auto it = cells_.lower_bound({s.r0, INT32_MIN}); it != cells_.end() && it->first.first <= s.r1; ++it)
            if (it->second->column >= s.c0 && it->second->column <= s.c1)
                found.push_back(it->second.get());
        // Columns outer, rows inner.
        std::sort(found.begin(), found.end(), [](const GridElement* a, const GridElement* b) {
            return a->column != b->column ? a->column < b->column : a->row < b->row;
        });
        for (const GridElement* cell : found)
            for (DisplayObject* o : cell->objects) {
                if (!o->IntersectsRect(query.rect) ||
                    std::find(query.result.begin(), query.result.end(), o) != query.result.end())
                    continue;
                const int layer = o->Layer();
                auto at = std::partition_point(query.result.begin(), query.result.end(),
                                               [&](const DisplayObject* p) { return p->Layer() < layer; });
                query.result.insert(at, o);
            }
    }
    if (query.next >= query.result.size()) {
        query.started = false;
        return nullptr;
    }
    return query.result[query.next++];
}

void Grid::ObjectsInLayerOrder(const RECT& r, std::vector<DisplayObject*>& out) const
{
    out.clear();
    const Span s = SpanOf(r);
    // Each object with its place in the layers' order, taken once per paint (the order asks
    // for it many times while sorting).
    struct Placed {
        int layer;
        std::uint64_t added;
        DisplayObject* object;
    };
    std::vector<Placed> met;
    // Row by row, only the cells of the rectangle's columns; an object of several cells is
    // taken where it is met first.
    const std::uint64_t walk = ++walks_;
    for (auto row = cells_.lower_bound({s.r0, s.c0}); row != cells_.end() && row->first.first <= s.r1;) {
        const std::int32_t at = row->first.first;
        for (auto it = row; it != cells_.end() && it->first.first == at && it->first.second <= s.c1; ++it) {
            if (it->first.second < s.c0)
                continue;
            for (DisplayObject* o : it->second->objects) {
                if (o->metByWalk == walk)
                    continue;
                o->metByWalk = walk;
                if (o->IntersectsRect(r))
                    met.push_back(Placed{o->Layer(), o->added, o});
            }
        }
        if (at == INT32_MAX)
            break;
        row = cells_.lower_bound({at + 1, s.c0});
    }
    std::sort(met.begin(), met.end(), [](const Placed& a, const Placed& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        return a.added != b.added ? a.added < b.added : std::less<>()(a.object, b.object);
    });
    out.reserve(met.size());
    for (const Placed& p : met)
        out.push_back(p.object);
}

int Grid::CellSpan(const RECT& r) const
{
    const Span s = SpanOf(r);
    const std::int64_t n = (std::int64_t(s.c1) - s.c0) * (std::int64_t(s.r1) - s.r0);
    return static_cast<int>(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
}
