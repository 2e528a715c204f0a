// The goto-line router: a bounded best-first search over orthogonal moves for the middle
// part of a goto line. Candidate routes are Paths whose cost counts the display objects
// their moves run into, the lines they cross or run beside, their turns and length, plus an
// estimate of what remains. Every object of a search is carved from one chain of memory
// blocks that is freed as a whole when the search ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include <windows.h>

class Goto;
class GotoLineView;
class Segment;

// A chain of memory blocks, each one allocation: this header, then a data area of
// Capacity bytes. Every object carved from it is preceded by an 8-byte entry header (its
// size and 1 for "in use"). Objects are never freed one by one.
class OBJECT_BLOCK {
public:
    static constexpr std::uint32_t Capacity = 0x7FFF;
    static constexpr std::uint32_t EntryHeader = 8;

    OBJECT_BLOCK();
    ~OBJECT_BLOCK();
    OBJECT_BLOCK(const OBJECT_BLOCK&) = delete;
    OBJECT_BLOCK& operator=(const OBJECT_BLOCK&) = delete;

    // n bytes from the chain's last block, chaining a new block when they do not fit;
    // null when a block cannot be had or the request is larger than a block holds.
    void* Allocate(std::size_t n);
    void Free(void*) {}
    // Destroys the blocks after this one and marks this one empty.
    void Reset();
    // Blocks in the chain, this one included.
    std::size_t BlockCount() const;

    // One block (header and data area); on failure "Error allocating memory." and null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }

    OBJECT_BLOCK* last;
    OBJECT_BLOCK* next = nullptr;
    std::uint32_t used = 0;
    std::uint32_t capacity = Capacity;
};

// Objects of a search take their memory from the router's chain; deleting one frees nothing.
struct RouterObject {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void*) noexcept {}
};

// One node of a path: the point a move ended at and the move's direction (1 right, 2 down,
// 4 left, 8 up). Nodes chain from the newest to the oldest; copies share the older part.
struct PathSeg : RouterObject {
    PathSeg* older = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t direction = 0;
};

// Cost weights of a path.
constexpr std::int64_t HitWeight = 100;
constexpr std::int64_t CrossingWeight = 1;
constexpr std::int64_t ParallelWeight = 150;
constexpr std::int64_t TurnWeight = 50;

class Path : public RouterObject {
public:
    static constexpr int ClassId = 364;

    // The first path of a search: no nodes, all counts 0, id 1. Sets the search context;
    // the target rectangle (units) is enlarged by 4 on every side.
    Path(GotoLineView& view, Goto* gotoLine, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
         std::int32_t goalY, const RECT& target);
    // A copy sharing the node chain; the id is kept or the search's next one.
    Path(const Path& other, bool keepId);

    int isA() const { return ClassId; }
    const char* nameOf() const { return "QPFOBJECT"; }

    // Adds a node at (x, y) reached in the direction and counts what the move meets;
    // false when the node cannot be allocated.
    bool Extend(std::int32_t x, std::int32_t y, int direction);
    // The next direction to try (1, 2, 4 or 8) with the point one step away, or 0.
    int NextStep(std::int32_t& x, std::int32_t& y, int lastDirection);
    std::int64_t Heuristic() const;
    // The move that ended at the node, widened by 2 across, in the view's logical units.
    void SegmentRect(const PathSeg* node, RECT& rect) const;
    void EndPoint(std::int32_t& x, std::int32_t& y) const;
    bool PreviousPoint(std::int32_t& x, std::int32_t& y) const;
    void SnapToGoto(const Segment* segment);
    void DropCollinearNodes();
    bool isLessThan(const Path& other) const;
    void printOn(std::ostream& out) const;
    // Manhattan distance from the end point to the goal.
    std::int64_t DistanceToGoal() const;

    std::int32_t hits = 0;
    std::int32_t crossings = 0;
    std::int32_t parallels = 0;
    std::int32_t turns = 0;
    std::int64_t length = 0;
    std::int64_t estimate = 0;
    std::int64_t cost = 0;
    std::int32_t id = 1;
    std::int32_t nodeCount = 0;
    std::int32_t nextTry = 0;
    PathSeg* newest = nullptr;
    // The next open path ending at the same point (the point list's chain).
    Path* nextAtPoint = nullptr;
    // In the open set (OpenSet).
    bool open = false;
};

// The open paths that end at one point. Two pointers are equal when their points are.
struct PathPointer : RouterObject {
    std::int32_t x = 0;
    std::int32_t y = 0;
    Path* first = nullptr; // not owned
};

// The open paths, least first by Path::isLessThan; paths that order alike keep the order they
// came in. A binary heap of the paths' ordering keys: a path taken out before its turn (a
// dearer one evicted from its point) only leaves the heap when it reaches the top, so no
// search of the heap is needed.
class OpenSet {
public:
    void insert(Path* path);
    // Takes the path out; one not in the set is left alone.
    void erase(Path* path);
    // The least path, taken out; null when the set is empty.
    Path* TakeLeast();
    // The least path stays in; the set must not be empty.
    Path* const* begin();
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Deletes every path in the set and empties it.
    void DeleteAll();

private:
    struct Entry {
        std::int64_t cost;
        std::int64_t distance;
        std::int32_t id;
        std::uint64_t order;
        Path* path;
    };
    static bool After(const Entry& a, const Entry& b);
    void DropTakenOut();
    std::vector<Entry> heap_;
    std::size_t count_ = 0;
    std::uint64_t inserted_ = 0;
};

class PathPointerList {
public:
    // Keeps only the cheapest paths per point: evicts dearer ones, drops a dearer new one.
    void AddPath(OpenSet& open, Path* path);
    // Adds the path to its end point's pointer, creating it; when the pointer cannot be
    // allocated the path stays unregistered.
    void RegisterPath(Path* path);
    // Takes the path out of its end point's list; an unregistered path is left alone.
    void UnregisterPath(Path* path);
    PathPointer* FindPointer(const Path* path) const;

private:
    // An open-addressing table of the pointers by point: a search looks a point up for
    // every candidate, and the order of the points plays no part.
    struct Slot {
        std::uint64_t key = 0;
        PathPointer* pointer = nullptr; // none: the slot is free
    };
    Slot& SlotOf(std::int32_t x, std::int32_t y);
    void Grow();
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// Figures of the last search, for the status of a route and for measuring the router.
struct RouteStats {
    std::int64_t budget = 0;
    std::int64_t expansions = 0; // paths taken out of the open set
    bool found = false;
    bool escaped = false;
    bool outOfMemory = false;
    std::int32_t hits = 0; // of the path found
    std::int32_t crossings = 0;
    std::int32_t parallels = 0;
    std::int32_t turns = 0;
};

// The search from (startX, startY) to (goalX, goalY) round the target rectangle (units).
// True with the path found (the caller deletes it and calls FreeRouterBlocks); false when
// no route was found, the budget ran out, ESC was pressed or memory failed.
bool RouteGoto(Goto* gotoLine, GotoLineView& view, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
               std::int32_t goalY, const RECT& target, Path*& path);
// Destroys the router's storage chain.
void FreeRouterBlocks();
// The search budget: min(1000, max(250, 2 × Manhattan distance)).
std::int64_t RouteBudget(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY);
// True while a search runs (a route asked for meanwhile takes the fixed pattern).
bool RouterIsSearching();
const RouteStats& LastRouteStats();
// Searches run since the process started and how many of them found no route (the line then
// takes the fixed pattern), for measuring the router over many lines.
struct RouteCounts {
    std::int64_t searches = 0;
    std::int64_t failed = 0;
};
const RouteCounts& RouterCounts();
// The router's storage chain, or null when none is held.
OBJECT_BLOCK* RouterStorage();

// Fault injection for tests and measurements: at most this many blocks can be had at a
// time, as when memory runs out.
constexpr std::size_t NoRouterBlockLimit = SIZE_MAX;
void SetRouterBlockLimit(std::size_t blocks);
