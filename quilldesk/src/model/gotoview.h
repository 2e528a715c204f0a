// What the goto-line code reads of the page pane that shows a goto's page: the anchors and
// block rectangles, the walk over the pane's display objects, the status line and the
// message pump used while a line is searched. The page pane (EditChild) implements it, so
// the model includes no canvas header.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

class Goto;
class PowerBlock;
class Segment;

// The class ids of the page pane's display objects, which the router tells apart.
enum DisplayClassId : int {
    BlockDisplayClass = 308,
    OutputBoxDisplayClass = 309,
    LineSegmentDisplayClass = 310,
    LineLabelDisplayClass = 311,
    LineJointDisplayClass = 312,
    BranchDisplayClass = 313,
    TextNoteDisplayClass = 314,
};

// One display object met by a walk: its class and, for the objects of a goto line, the
// goto and the segment it shows (a label shows its goto only).
struct ViewObject {
    int classId = 0;
    Goto* gotoLine = nullptr;
    Segment* segment = nullptr;
};

// The state of one walk over the display objects that meet a rectangle. The caller owns
// it, so walks never share state; the pane keeps its cursor in the last three fields.
struct ObjectWalk {
    RECT rect{}; // logical
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::size_t index = 0;
    bool started = false;

    explicit ObjectWalk(const RECT& r) : rect(r) {}
};

// "Smart Routing": the option bit that lets the router search a goto's middle part.
constexpr std::uint32_t SmartRoutingOption = 0x1;

class GotoLineView {
public:
    virtual ~GotoLineView() = default;

    // ObjectChild::GetOutputBoxAnchor, in units: the centre of the block's box of that
    // output and its half width; all 0 when the pane shows no such box.
    virtual void GetOutputBoxAnchor(PowerBlock* block, const char* outputName, std::int32_t& x, std::int32_t& y,
                                    std::int32_t& halfWidth) = 0;
    // ObjectChild::GetBlockAnchor, in units: the left edge and vertical centre of the
    // block's icon box and how far its name and type boxes stick out to the left. x and y
    // are 0 and the overhangs untouched when the pane shows no such block.
    virtual void GetBlockAnchor(PowerBlock* block, std::int32_t& x, std::int32_t& y, std::int32_t& nameOverhang,
                                std::int32_t& typeOverhang) = 0;
    // EditChild::BlockRectAt, in units: where a block lies whose icon box starts at (x, y).
    virtual RECT BlockRectAt(std::int32_t x, std::int32_t y) = 0;
    // ObjectChild::UnitsToLogical.
    virtual void UnitsToLogical(std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y) = 0;
    // ObjectChild::NextObjectInRect over the pane's grid: true with the next display object
    // meeting walk.rect (an object spanning several cells may come once per cell), false
    // at the end of the walk.
    virtual bool NextObjectInRect(ObjectWalk& walk, ViewObject& object) = 0;

    // The main frame's status line at priority 2: replace, append, clear.
    virtual void SetStatusText(const char* text) = 0;
    virtual void AppendStatusText(const char* text) = 0;
    virtual void ClearStatusText() = 0;
    // The drawing and message utilities: the pump lets only painting, ESC and quit through
    // and answers false when ESC was pressed (or the program is quitting).
    virtual bool PumpMessagesUntilEscape() = 0;
    virtual void DisableMainWindow(bool disable) = 0;
    virtual void ShowStatusMessage(const char* text, bool warn) = 0;
    // UIApp::IsOptionSet.
    virtual bool IsOptionSet(std::uint32_t option) = 0;
};
