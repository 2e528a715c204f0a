// A pane's spatial index of its display objects in cells of 240 × 120 logical units: the hit
// test at a point (topmost first), the walk over the objects meeting a rectangle, and the
// distinct objects to paint for a small repaint, ordered by layer. The grid never owns
// display objects; an object's rectangle must not change while it is in the grid.
//
// Walks keep their state in the caller's walk record, so two walks never disturb each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <windows.h>

#include "model/gotoview.h"

class DisplayObject;
class ObjectChild;

// One cell: its indices and its objects, ordered by layer ascending; within one layer the
// object added last comes first.
class GridElement {
public:
    GridElement(std::int32_t column, std::int32_t row) : column(column), row(row) {}

    const char* nameOf() const { return "QPFOBJECT"; }
    int isA() const { return 0; }
    unsigned hashValue() const { return 0; }
    bool isEqual(const GridElement& other) const { return column == other.column && row == other.row; }
    bool isLessThan(const GridElement& other) const
    {
        return row != other.row ? row < other.row : column < other.column;
    }

    // Before the objects of its own layer that are already there.
    void Add(DisplayObject* object);
    // False when the cell does not hold the object (the cell stays unchanged).
    bool Remove(DisplayObject* object);

    std::int32_t column;
    std::int32_t row;
    std::vector<DisplayObject*> objects;
};

// The rectangle walk's state: the walk record the goto-line view hands its pane.
using GridWalk = ObjectWalk;

// The paint query's state: the distinct objects found and the read position.
struct PaintQuery {
    explicit PaintQuery(const RECT& r) : rect(r) {}
    RECT rect;
    std::vector<DisplayObject*> result;
    std::size_t next = 0;
    bool started = false;
};

class Grid {
public:
    static constexpr std::int32_t CellWidth = 240;
    static constexpr std::int32_t CellHeight = 120;
    // An object spanning more cells than this (a damaged file's coordinates) is refused.
    static constexpr std::int64_t MaxCellsPerObject = 1 << 16;

    explicit Grid(ObjectChild* pane, std::int32_t cellWidth = CellWidth, std::int32_t cellHeight = CellHeight);

    // Enters the object into every cell it occupies, creating missing cells; all or
    // nothing: false (and the object in no cell) when it is null or a cell cannot be had.
    bool Add(DisplayObject* object);
    // Takes the object out of every existing cell it occupies; a cell lacking it is counted
    // as an internal error.
    void Remove(DisplayObject* object);
    // Deletes every cell; the display objects stay.
    void Flush();

    // The topmost object whose ContainsPoint holds at the logical point; within a layer
    // the one added first.
    DisplayObject* FindAt(std::int32_t x, std::int32_t y) const;
    // The next object that meets walk.rect, once per cell it lies in; null at the end, after
    // which the same walk starts again from the beginning.
    DisplayObject* NextInRect(GridWalk& walk) const;
    // The distinct objects meeting query.rect, lower layers first, one per call; null at the
    // end.
    DisplayObject* NextToPaint(PaintQuery& query) const;
    // The distinct objects meeting r in the order the pane's layers hold them: lower layers
    // first, within a layer in the order the pane took them in. Only the cells r covers are
    // looked at.
    void ObjectsInLayerOrder(const RECT& r, std::vector<DisplayObject*>& out) const;
    // (right / 240 − left / 240) × (bottom / 120 − top / 120).
    int CellSpan(const RECT& r) const;

    std::size_t CellCount() const { return cells_.size(); }
    const GridElement* Cell(std::int32_t column, std::int32_t row) const;
    int InternalErrors() const { return internalErrors_; }
    ObjectChild* Pane() const { return pane_; }

private:
    struct Span {
        std::int32_t c0, c1, r0, r1;
    };
    Span SpanOf(const RECT& r) const;
    GridElement* Find(std::int32_t column, std::int32_t row) const;
    const GridElement* NextCell(std::int32_t column, std::int32_t row, const Span& s) const;

    ObjectChild* pane_;
    std::int32_t cellWidth_;
    std::int32_t cellHeight_;
    // Ordered by row, then column.
    std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<GridElement>> cells_;
    int internalErrors_ = 0;
    // Walks made over the cells, each object marked with the last that met it.
    mutable std::uint64_t walks_ = 0;
};
