// The page pane's side of the goto-line view: anchors and block rectangles from this pane's
// own display objects and metrics, the walk over its grid, and the main frame's status
// line, message pump and options. The page pane hands one to Goto::GetSegments.
#pragma once

#include "canvas/drawutil.h"
#include "canvas/grid.h"
#include "canvas/pagelayout.h"
#include "canvas/zoomunits.h"
#include "model/gotoview.h"

class PaneGotoView : public GotoLineView {
public:
    PaneGotoView(const ObjectChild* pane, const Grid& grid, const UnitScale& scale, const PageMetrics& metrics)
        : pane_(pane), grid_(grid), scale_(scale), metrics_(metrics)
    {
    }

    void GetOutputBoxAnchor(PowerBlock* block, const char* outputName, std::int32_t& x, std::int32_t& y,
                            std::int32_t& halfWidth) override;
    void GetBlockAnchor(PowerBlock* block, std::int32_t& x, std::int32_t& y, std::int32_t& nameOverhang,
                        std::int32_t& typeOverhang) override;
    RECT BlockRectAt(std::int32_t x, std::int32_t y) override;
    void UnitsToLogical(std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y) override;
    bool NextObjectInRect(ObjectWalk& walk, ViewObject& object) override;
    void SetStatusText(const char* text) override;
    void AppendStatusText(const char* text) override;
    void ClearStatusText() override;
    bool PumpMessagesUntilEscape() override;
    void DisableMainWindow(bool disable) override;
    void ShowStatusMessage(const char* text, bool warn) override;
    bool IsOptionSet(std::uint32_t option) override;

private:
    // A width in logical units as units.
    std::int32_t WidthInUnits(std::int32_t width) const;

    const ObjectChild* pane_;
    const Grid& grid_;
    UnitScale scale_;
    PageMetrics metrics_;
};

// Lays out many goto lines one after another (a rebuild, the lines a move marked): the main
// window stays off from the first line to the last (MainWindowOffHold), and the router's text
// stays on the status line from the first line to the last instead of being set, dotted and
// cleared again for every line, each a repaint of the status line that cost more than most
// searches. The line is repainted only when what it shows changes: the text at the first line,
// the dots of a search's polls, the clear at the batch's end. Batches nest.
class LineRoutingBatch {
public:
    LineRoutingBatch();
    ~LineRoutingBatch();
    LineRoutingBatch(const LineRoutingBatch&) = delete;
    LineRoutingBatch& operator=(const LineRoutingBatch&) = delete;

private:
    MainWindowOffHold off_;
};
