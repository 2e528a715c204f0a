// The goto-line router's search, its paths and its storage.
#include "model/router.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include <win/global_memory.h>

#include "model/gotoview.h"
#include "model/modelhooks.h"
#include "model/uiprog.h"

namespace {

// Finds an orthogonal route between two points by best-first search, taking the memory for its
// paths and nodes from one chain of blocks. RouteGoto empties the chain, starts with a Path
// without nodes, then repeatedly takes the least open path from OpenSet and copies it for each
// direction NextStep offers. Extend prices the move, and PathPointerList decides whether the copy
// may stay open at its end point. The paths share g_context, so one search runs at a time. A found
// path lives in the chain and reads that context, so it must be used before the next search or
// FreeRouterBlocks.
constexpr int Right = 1, Down = 2, Left = 4, Up = 8;

// What the paths of the running search share.
struct SearchContext {
    // Borrowed pointers: the view must outlive each Path whose SegmentRect or Extend is still to
    // be called.
    GotoLineView* view = nullptr;
    Goto* gotoLine = nullptr;
    std::int32_t startX = 0, startY = 0;
    std::int32_t goalX = 0, goalY = 0;
    RECT target{}; // units, enlarged by 4
    // The last id handed out. Copies increment it first, so the first path has id 1 and the next
    // new id is 2.
    std::int32_t lastId = 1;
};

SearchContext g_context;
OBJECT_BLOCK* g_storage = nullptr;
bool g_searching = false;
RouteStats g_stats;
RouteCounts g_counts;
// Blocks now held, compared with g_blockLimit before each allocation. Lowering the limit refuses
// new blocks but releases none.
std::size_t g_liveBlocks = 0;
std::size_t g_blockLimit = NoRouterBlockLimit;

// Callers widen their 32-bit coordinates to 64 bits before subtracting, so neither the difference
// nor its negation overflows.
std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

int Opposite(int direction)
{
    switch (direction) {
    case Right: return Left;
    case Left: return Right;
    case Down: return Up;
    case Up: return Down;
    default: return 0;
    }
}

bool IsHorizontalMove(int direction) { return direction == Right || direction == Left; }

void ShowRouterMessage(const char* text) { Hooks().ShowMessage(0, text, ModelIconExclamation); }

// Marks a search as running for as long as it lives.
struct SearchGuard {
    SearchGuard() { g_searching = true; }
    ~SearchGuard() { g_searching = false; }
    SearchGuard(const SearchGuard&) = delete;
    SearchGuard& operator=(const SearchGuard&) = delete;
};

} // namespace

// ---- storage -------------------------------------------------------------------------------

OBJECT_BLOCK::OBJECT_BLOCK() : last(this) {}

OBJECT_BLOCK::~OBJECT_BLOCK()
{
    // Iteratively, so a long chain cannot exhaust the stack.
    OBJECT_BLOCK* b = next;
    while (b) {
        OBJECT_BLOCK* after = b->next;
        // Cut off before the delete, so the destructor of b finds no followers and the loop here
        // stays the only one walking the chain.
        b->next = nullptr;
        delete b;
        b = after;
    }
}

// Because this is noexcept, a null result makes the new expression yield null and skip the
// constructor. Callers therefore test the pointer instead of catching an exception.
void* OBJECT_BLOCK::operator new(std::size_t size) noexcept
{
    HGLOBAL mem = nullptr;
    if (g_liveBlocks < g_blockLimit)
        mem = GlobalAlloc(GMEM_FIXED, size + Capacity);
    if (!mem) {
        ShowRouterMessage("Error allocating memory.");
        return nullptr;
    }
    ++g_liveBlocks;
    return GlobalLock(mem);
}

void OBJECT_BLOCK::operator delete(void* block) noexcept
{
    if (!block)
        return;
    // For GMEM_FIXED memory the handle and the pointer are the same value, so the block's address
    // can be passed as its handle.
    GlobalUnlock(static_cast<HGLOBAL>(block));
    GlobalFree(static_cast<HGLOBAL>(block));
    --g_liveBlocks;
}

// Called on the head of the chain, whose last names the block being filled. Requesting 20 bytes
// rounds to 24 and advances used by 32 with the entry header. As used grows in multiples of 8,
// each entry stays aligned.
void* OBJECT_BLOCK::Allocate(std::size_t n)
{
    // Entries stay 8-byte aligned, as the objects carved here hold pointers.
    const std::size_t size = (n + 7) & ~std::size_t(7);
    if (size + EntryHeader >= Capacity)
        return nullptr; // would not fit even an empty block
    OBJECT_BLOCK* block = last;
    // Computed signed and clamped at 0, as fewer than 8 bytes may be left: with used at 32760 the
    // difference is -1, which would wrap to a huge room in unsigned arithmetic.
    const std::int64_t room = std::max<std::int64_t>(0, std::int64_t(block->capacity) - block->used - EntryHeader);
    if (std::int64_t(size) >= room) {
        OBJECT_BLOCK* fresh = new OBJECT_BLOCK;
        if (!fresh)
            return nullptr;
        block->next = fresh;
        last = fresh;
        block = fresh;
    }
    unsigned char* at = block->Data() + block->used;
    // Records the size asked for, not the rounded one that used advances by.
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(n), 1};
    std::copy(reinterpret_cast<const unsigned char*>(header), reinterpret_cast<const unsigned char*>(header) + 8, at);
    block->used += static_cast<std::uint32_t>(size + EntryHeader);
    return at + EntryHeader;
}

// Keeps the head block for the next search, which spares an allocation. Everything carved earlier
// becomes invalid, since the next Allocate writes over it from offset 0.
void OBJECT_BLOCK::Reset()
{
    OBJECT_BLOCK* after = next;
    next = nullptr;
    while (after) {
        OBJECT_BLOCK* following = after->next;
        after->next = nullptr;
        delete after;
        after = following;
    }
    used = 0;
    last = this;
}

std::size_t OBJECT_BLOCK::BlockCount() const
{
    std::size_t n = 0;
    for (const OBJECT_BLOCK* b = this; b; b = b->next)
        ++n;
    return n;
}

// The first object of a search creates the head block on demand. If that fails, g_storage stays
// null and the next object tries again.
void* RouterObject::operator new(std::size_t size) noexcept
{
    if (!g_storage)
        g_storage = new OBJECT_BLOCK;
    return g_storage ? g_storage->Allocate(size) : nullptr;
}

// Ends the life of the path RouteGoto returned too, as its nodes lie in these blocks. Calling it
// with no chain held does nothing.
void FreeRouterBlocks()
{
    delete g_storage;
    g_storage = nullptr;
}

OBJECT_BLOCK* RouterStorage() { return g_storage; }
void SetRouterBlockLimit(std::size_t blocks) { g_blockLimit = blocks; }
bool RouterIsSearching() { return g_searching; }
// A reference to the live figures: the next search clears them as it starts, so copy what has to
// last.
const RouteStats& LastRouteStats() { return g_stats; }
const RouteCounts& RouterCounts() { return g_counts; }

// ---- paths ---------------------------------------------------------------------------------

Path::Path(GotoLineView& view, Goto* gotoLine, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
           std::int32_t goalY, const RECT& target)
{
    g_context.view = &view;
    g_context.gotoLine = gotoLine;
    g_context.startX = startX;
    g_context.startY = startY;
    g_context.goalX = goalX;
    g_context.goalY = goalY;
    // Grown by 4 without overflowing at the 32-bit limits (a damaged file's positions).
    auto grow = [](LONG v, int by) {
        return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t(v) + by, INT32_MIN, INT32_MAX));
    };
    g_context.target = RECT{grow(target.left, -4), grow(target.top, -4), grow(target.right, 4), grow(target.bottom, 4)};
    g_context.lastId = 1;
}

// nextTry, nextAtPoint and open are left at their defaults, so the copy tries its directions
// afresh and belongs to no set or list yet. Copying costs the same for a long route, as only the
// pointer to the newest node is taken.
Path::Path(const Path& other, bool keepId)
    : RouterObject(), hits(other.hits), crossings(other.crossings), parallels(other.parallels), turns(other.turns),
      length(other.length), estimate(other.estimate), cost(other.cost),
      id(keepId ? other.id : ++g_context.lastId), nodeCount(other.nodeCount), newest(other.newest)
{
}

void Path::EndPoint(std::int32_t& x, std::int32_t& y) const
{
    x = newest ? newest->x : g_context.startX;
    y = newest ? newest->y : g_context.startY;
}

// The point before the last move, which is the start when the path has a single node.
bool Path::PreviousPoint(std::int32_t& x, std::int32_t& y) const
{
    if (!newest)
        return false;
    x = newest->older ? newest->older->x : g_context.startX;
    y = newest->older ? newest->older->y : g_context.startY;
    return true;
}

std::int64_t Path::DistanceToGoal() const
{
    std::int32_t x, y;
    EndPoint(x, y);
    return Abs64(std::int64_t(g_context.goalX) - x) + Abs64(std::int64_t(g_context.goalY) - y);
}

// Hands out one direction per call and remembers its place in nextTry, so a caller loops until 0.
// The reverse of the last move is skipped, leaving three directions, or four when lastDirection is
// 0.
int Path::NextStep(std::int32_t& outX, std::int32_t& outY, int lastDirection)
{
    static constexpr int kOrder[4] = {Up, Down, Right, Left};
    std::int32_t x, y;
    EndPoint(x, y);
    const std::int64_t gx = g_context.goalX, gy = g_context.goalY;
    // Strides are long far from the goal and short near it, chosen for each axis apart. With the
    // goal 130 to the right, the first step is 40; the 90 left is below 120, so 12 follows.
    const std::int64_t hStep = Abs64(gx - x) >= 120 ? 40 : 12;
    const std::int64_t vStep = Abs64(gy - y) >= 60 ? 20 : 6;
    while (nextTry < 4) {
        const int d = kOrder[nextTry++];
        if (d == Opposite(lastDirection))
            continue;
        std::int64_t nx = x, ny = y;
        switch (d) {
        case Up: ny -= vStep; break;
        case Down: ny += vStep; break;
        case Right: nx += hStep; break;
        default: nx -= hStep; break;
        }
        // A step that would end less than one stride from the goal's coordinate, short of it or
        // beyond, lands on it. With 18 left and a stride of 12, 6 would remain, so the move goes
        // the whole 18. Without this the exact comparison with the goal in RouteGoto could be
        // missed for good.
        if (IsHorizontalMove(d) && Abs64(nx - gx) < hStep)
            nx = gx;
        if (!IsHorizontalMove(d) && Abs64(ny - gy) < vStep)
            ny = gy;
        outX = static_cast<std::int32_t>(nx);
        outY = static_cast<std::int32_t>(ny);
        return d;
    }
    return 0;
}

void Path::SegmentRect(const PathSeg* node, RECT& rect) const
{
    const std::int32_t px = node->older ? node->older->x : g_context.startX;
    const std::int32_t py = node->older ? node->older->y : g_context.startY;
    RECT u;
    // The min and max order the corners, since moves to the left or up end at the smaller
    // coordinate.
    if (IsHorizontalMove(node->direction))
        u = RECT{std::min(px, node->x), node->y - 2, std::max(px, node->x), node->y + 2};
    else
        u = RECT{node->x - 2, std::min(py, node->y), node->x + 2, std::max(py, node->y)};
    g_context.view->UnitsToLogical(u.left, u.top, rect.left, rect.top);
    g_context.view->UnitsToLogical(u.right, u.bottom, rect.right, rect.bottom);
}

// Changes only the coordinate along the move, so the move stays straight and just gets longer or
// shorter.
void Path::SnapToGoto(const Segment* segment)
{
    if (!newest)
        return;
    if (IsHorizontalMove(newest->direction))
        newest->x = segment->toX;
    else
        newest->y = segment->toY;
}

// Links the new node first, because SegmentRect, SnapToGoto and Heuristic work on it, then prices
// the move. If no node can be had, the path is left as it was.
bool Path::Extend(std::int32_t x, std::int32_t y, int direction)
{
    auto* node = new PathSeg;
    if (!node) {
        ShowRouterMessage("Out of memory while routing goto.  Goto line may be drawn incompletely.");
        return false;
    }
    std::int32_t px, py;
    // Must be read before newest changes: afterwards EndPoint would return the new point and the
    // move's length would come out as 0.
    EndPoint(px, py);
    node->older = newest;
    node->x = x;
    node->y = y;
    node->direction = static_cast<std::uint8_t>(direction);
    newest = node;
    ++nodeCount;
    nextTry = 0;

    Goto* routed = g_context.gotoLine;
    PowerBlock* routedStart = routed ? routed->StartBlock() : nullptr;
    PowerBlock* routedTarget = routed ? routed->target.get() : nullptr;
    const bool horizontal = IsHorizontalMove(direction);
    std::int32_t h = 0, c = 0, p = 0;
    bool snapped = false;
    for (bool again = true; again;) {
        again = false;
        // Counts start over on each walk, as a snap changes the rectangle and the figures of the
        // abandoned walk no longer apply.
        h = c = p = 0;
        RECT r;
        SegmentRect(node, r);
        ObjectWalk walk(r);
        ViewObject o;
        while (g_context.view->NextObjectInRect(walk, o)) {
            switch (o.classId) {
            case BlockDisplayClass:
            case OutputBoxDisplayClass:
            case BranchDisplayClass:
                ++h;
                break;
            case LineLabelDisplayClass:
                // A label counts as a hit unless its line still needs routing, or the move is
                // horizontal and the line leaves the same block as the routed one.
                if (o.gotoLine && !o.gotoLine->NeedsRouting() &&
                    !(o.gotoLine->StartBlock() == routedStart && horizontal))
                    ++h;
                break;
            case LineSegmentDisplayClass: {
                if (!o.gotoLine || !o.segment || o.gotoLine->NeedsRouting())
                    break;
                // Lines into the same target are treated gently: crossing one costs nothing, and
                // running along it in its direction is a join. Its first segment, or one running
                // the opposite way, still counts as a parallel.
                const bool sameTarget = o.gotoLine->target == routedTarget;
                const int segDirection = o.segment->Direction();
                if (IsHorizontalMove(segDirection) != horizontal) {
                    c += !sameTarget;
                } else if (sameTarget && segDirection == direction && !o.segment->IsFirst()) {
                    // Joins the line into the same block: snaps onto its end once; the
                    // walk over the snapped move then meets that line and costs nothing.
                    if (!snapped) {
                        SnapToGoto(o.segment);
                        snapped = true;
                        again = true;
                    }
                } else {
                    ++p;
                }
                break;
            }
            default:
                break;
            }
            if (again)
                break;
        }
    }
    if (node->older && node->older->direction != node->direction)
        ++turns;
    // Measured after the snap, so the length is that of the move as it finally stands.
    length += Abs64(std::int64_t(node->x) - px) + Abs64(std::int64_t(node->y) - py);
    estimate = Heuristic();
    // The counts add up move by move, so a block that two successive moves touch is counted twice.
    hits += h;
    crossings += c;
    parallels += p;
    // With 1 hit, 1 parallel, 2 turns, length 80 and an estimate of 60, the cost is 100 + 150 +
    // 100 + 80 + 60 = 490. The estimate is replaced on each move while the other parts accumulate.
    cost = HitWeight * hits + CrossingWeight * crossings + ParallelWeight * parallels + TurnWeight * turns + length +
           estimate;
    return true;
}

// Manhattan distance plus surcharges for turns and detours still to be expected. At the goal it is
// 0. The surcharges can exceed what the rest of the route really costs, so the first path to
// arrive need not be the cheapest one possible.
std::int64_t Path::Heuristic() const
{
    std::int32_t ex, ey;
    EndPoint(ex, ey);
    const std::int64_t x = ex, y = ey, gx = g_context.goalX, gy = g_context.goalY;
    const RECT& t = g_context.target;
    const int d = newest ? newest->direction : 0;
    std::int64_t h = Abs64(gx - x) + Abs64(gy - y);
    // The end point is level with the enlarged target and to the right of the goal, so a way round
    // is charged: the distance to the nearer edge plus half the height. With top 96, bottom 144
    // and y 110 that is 14 + 24 = 38, and 100 more after a horizontal move.
    if (x > gx && t.top < y && y < t.bottom) {
        h += std::min(y - t.top, t.bottom - y) + (std::int64_t(t.bottom) - t.top) / 2;
        h += IsHorizontalMove(d) ? 100 : (d == Down || d == Up) ? 50 : 0;
    }
    // Charges 50 when the current direction cannot lead straight to the goal, and 100 when the
    // move has also passed it. Moving right at (200, 80) with the goal at (120, 100) gives 80 + 20
    // + 100 = 200, if the target's band does not apply.
    switch (d) {
    case Right:
        if (y != gy)
            h += x <= gx ? 50 : 100;
        else if (x > gx)
            h += 50;
        break;
    case Down:
        if (x != gx)
            h += y <= gy ? 50 : 100;
        else if (y > gy)
            h += 50;
        break;
    case Left:
        if (y != gy)
            h += x >= gx ? 50 : 100;
        else if (x < gx)
            h += 50;
        break;
    case Up:
        if (x != gx)
            h += y >= gy ? 50 : 100;
        else if (y < gy)
            h += 50;
        break;
    default:
        break;
    }
    return h;
}

// Keeps the newest node of each straight run: right to 40, right to 80, down to 20 becomes right
// to 80, down to 20. It relinks nodes that copies may share, so other paths of the search should
// no longer be in use.
void Path::DropCollinearNodes()
{
    PathSeg* node = newest;
    while (node && node->older) {
        if (node->older->direction == node->direction) {
            node->older = node->older->older;
            --nodeCount;
        } else {
            node = node->older;
        }
    }
}

// Cost decides, then nearness to the goal, then the older id, so that the choice between equal
// paths is repeatable.
bool Path::isLessThan(const Path& other) const
{
    if (cost != other.cost)
        return cost < other.cost;
    const std::int64_t mine = DistanceToGoal(), theirs = other.DistanceToGoal();
    if (mine != theirs)
        return mine < theirs;
    return id < other.id;
}

void Path::printOn(std::ostream& out) const
{
    out << "Value: " << cost << " PB Intersect: " << hits << " Goto Intersect: " << crossings
        << " Parallels: " << parallels << " Turns:" << turns << " Distance: " << length << " ID: " << id;
    for (const PathSeg* n = newest; n; n = n->older) {
        const char* move = n->direction == Right ? " Right to " : n->direction == Down ? " Down to "
                         : n->direction == Left ? " Left to " : " Up to ";
        out << move << '(' << n->x << ", " << n->y << ')';
    }
    out << " Start (" << g_context.startX << ", " << g_context.startY << ')';
}

// ---- the open set --------------------------------------------------------------------------

bool OpenSet::After(const Entry& a, const Entry& b)
{
    // The keys of Path::isLessThan, then the order of insertion.
    if (a.cost != b.cost)
        return a.cost > b.cost;
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.id != b.id)
        return a.id > b.id;
    return a.order > b.order;
}

void OpenSet::insert(Path* path)
{
    if (path->open)
        return;
    path->open = true;
    ++count_;
    // The keys are copied at this moment, so a path's cost and end point must not change while it
    // is open, or its place in the heap would be wrong.
    heap_.push_back(Entry{path->cost, path->DistanceToGoal(), path->id, inserted_++, path});
    std::push_heap(heap_.begin(), heap_.end(), After);
}

// Only clears the mark and lowers the count; the entry stays in heap_ and still points at the
// path. The storage chain must therefore not be reset while the heap is in use.
void OpenSet::erase(Path* path)
{
    if (!path->open)
        return;
    path->open = false;
    --count_;
}

void OpenSet::DropTakenOut()
{
    while (!heap_.empty() && !heap_.front().path->open) {
        std::pop_heap(heap_.begin(), heap_.end(), After);
        heap_.pop_back();
    }
}

Path* const* OpenSet::begin()
{
    DropTakenOut();
    return &heap_.front().path;
}

// Dead entries are dropped first, so the front is an open path. The caller takes over the path
// returned.
Path* OpenSet::TakeLeast()
{
    DropTakenOut();
    if (heap_.empty())
        return nullptr;
    Path* least = heap_.front().path;
    std::pop_heap(heap_.begin(), heap_.end(), After);
    heap_.pop_back();
    erase(least);
    return least;
}

void OpenSet::DeleteAll()
{
    for (const Entry& e : heap_)
        if (e.path->open) {
            e.path->open = false;
            delete e.path;
        }
    heap_.clear();
    count_ = 0;
}

// ---- the point list ------------------------------------------------------------------------

namespace {

std::uint64_t PointKey(std::int32_t x, std::int32_t y)
{
    // Each coordinate goes through an unsigned 32-bit type, so a negative x does not spread its
    // sign into the half that holds y.
    return std::uint64_t(std::uint32_t(y)) << 32 | std::uint32_t(x);
}

} // namespace

// Returns the slot holding the point, or the free slot where it belongs. The table must not be
// empty and must have a free slot, or the probing would not end.
PathPointerList::Slot& PathPointerList::SlotOf(std::int32_t x, std::int32_t y)
{
    const std::uint64_t key = PointKey(x, y);
    const std::size_t mask = slots_.size() - 1;
    // The low 32 bits of the product depend on x alone, so the index is taken from the upper half,
    // where y has its effect. Masking works because the table size is a power of two: 256, then
    // doubled.
    std::size_t i = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[i].pointer && slots_[i].key != key)
        i = (i + 1) & mask;
    return slots_[i];
}

void PathPointerList::Grow()
{
    std::vector<Slot> old(std::max<std::size_t>(256, slots_.size() * 2));
    // Swapped before the loop, because SlotOf probes slots_, which has to be the new table by
    // then.
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.pointer)
            SlotOf(s.pointer->x, s.pointer->y) = s;
}

PathPointer* PathPointerList::FindPointer(const Path* path) const
{
    // An empty table would make the mask wrap round and SlotOf read a slot that does not exist.
    if (slots_.empty())
        return nullptr;
    std::int32_t x, y;
    path->EndPoint(x, y);
    return const_cast<PathPointerList*>(this)->SlotOf(x, y).pointer;
}

void PathPointerList::RegisterPath(Path* path)
{
    PathPointer* pointer = FindPointer(path);
    if (!pointer) {
        pointer = new PathPointer;
        if (!pointer)
            return;
        path->EndPoint(pointer->x, pointer->y);
        // At most half full, so every probe ends at a free slot soon.
        if (2 * (used_ + 1) > slots_.size())
            Grow();
        // Looked up after a possible Grow, which moves the slots. A table of 256 takes 128 points,
        // and the 129th doubles it.
        Slot& slot = SlotOf(pointer->x, pointer->y);
        slot.key = PointKey(pointer->x, pointer->y);
        slot.pointer = pointer;
        ++used_;
    }
    // Appended, so the list keeps the order the paths came in.
    Path** link = &pointer->first;
    while (*link)
        link = &(*link)->nextAtPoint;
    path->nextAtPoint = nullptr;
    *link = path;
}

void PathPointerList::UnregisterPath(Path* path)
{
    PathPointer* pointer = FindPointer(path);
    if (!pointer)
        return;
    for (Path** link = &pointer->first; *link; link = &(*link)->nextAtPoint) {
        if (*link == path) {
            *link = path->nextAtPoint;
            path->nextAtPoint = nullptr;
            return;
        }
    }
}

// Takes charge of the path, which may be deleted on return. At one point the distances agree, so
// equal costs are settled by id: against a held path of cost 300 and id 5, a newcomer of cost 300
// is dropped with id 9 but evicts with id 3. Only open paths are compared, so a point already
// expanded can be reached again.
void PathPointerList::AddPath(OpenSet& open, Path* path)
{
    PathPointer* pointer = FindPointer(path);
    Path* first = pointer ? pointer->first : nullptr;
    if (!first) {
        open.insert(path);
        RegisterPath(path);
    } else if (path->isLessThan(*first)) {
        for (Path* p = pointer->first; p;) {
            Path* after = p->nextAtPoint;
            open.erase(p);
            delete p;
            p = after;
        }
        // Cleared before registering, which appends to this list and would otherwise walk through
        // the evicted paths.
        pointer->first = nullptr;
        open.insert(path);
        RegisterPath(path);
    } else if (!first->isLessThan(*path)) {
        open.insert(path);
        RegisterPath(path);
    } else {
        delete path;
    }
}

// ---- the search ----------------------------------------------------------------------------

std::int64_t RouteBudget(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY)
{
    const std::int64_t distance = Abs64(std::int64_t(startX) - goalX) + Abs64(std::int64_t(startY) - goalY);
    return std::min<std::int64_t>(1000, std::max<std::int64_t>(250, 2 * distance));
}

bool RouteGoto(Goto* gotoLine, GotoLineView& view, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
               std::int32_t goalY, const RECT& target, Path*& path)
{
    path = nullptr;
    // A request made while another search runs leaves before the statistics, the context and the
    // storage chain are touched, since the running search still depends on them.
    if (g_searching)
        return false;
    SearchGuard guard;
    g_stats = RouteStats{};
    ++g_counts.searches;
    OpenSet open;
    PathPointerList points;
    if (g_storage)
        g_storage->Reset();
    const std::int64_t budget = RouteBudget(startX, startY, goalX, goalY);
    g_stats.budget = budget;

    auto fail = [&](bool outOfMemory) {
        open.DeleteAll();
        ++g_counts.failed;
        g_stats.outOfMemory = outOfMemory;
        return false;
    };
    Path* first = new Path(view, gotoLine, startX, startY, goalX, goalY, target);
    if (!first)
        return fail(true);
    open.insert(first);
    points.RegisterPath(first);

    std::int64_t lastPoll = 0;
    for (std::int64_t i = 0;; ++i) {
        // Tested before a path is taken out, so a budget of 300 allows 301 of them, for i from 0
        // to 300.
        if (i > budget)
            return fail(false);
        const std::int64_t step = i + 1;
        // Polls on the first round and then each 201 rounds, at steps 1, 202, 403 and so on, so
        // ESC takes effect with that delay.
        if (i == 0 || step - lastPoll > 200) {
            lastPoll = step;
            if (!view.PumpMessagesUntilEscape()) {
                g_stats.escaped = true;
                return fail(false);
            }
            view.AppendStatusText(".");
        }
        Path* least = open.TakeLeast();
        if (!least)
            return fail(false);
        // Must follow the take-out: the point list may name open paths only, or AddPath would
        // compare newcomers with a path already deleted.
        points.UnregisterPath(least);
        ++g_stats.expansions;

        std::int32_t ex, ey;
        least->EndPoint(ex, ey);
        // The goal is tested when a path is taken out, not when it is created, so a cheaper path
        // still open gets its turn first. Having left the set, this one is spared by DeleteAll.
        if (ex == goalX && ey == goalY) {
            open.DeleteAll();
            g_stats.found = true;
            g_stats.hits = least->hits;
            g_stats.crossings = least->crossings;
            g_stats.parallels = least->parallels;
            g_stats.turns = least->turns;
            path = least;
            return true;
        }
        const int last = least->newest ? least->newest->direction : 0;
        std::int32_t nx, ny;
        while (int d = least->NextStep(nx, ny, last)) {
            // Going straight on keeps the id and a turn gets a new one, so at equal cost and
            // distance an established line wins over a later branch.
            Path* copy = new Path(*least, d == last);
            if (!copy || !copy->Extend(nx, ny, d)) {
                delete least;
                return fail(true);
            }
            points.AddPath(open, copy);
        }
        delete least;
    }
}
