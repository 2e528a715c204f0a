// The page pane: the view pane that shows one page of a program in a page window. It turns
// the page's blocks, output boxes, fans, goto lines and text notes into display objects at
// the places the page layout gives, paints the printer-page grid under them, and answers
// the frame's change notifications one model object at a time.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "canvas/objectchild.h"

class Goto;
class Page;
class PowerBlockIcon;
class PowerBlock;
class Program;
class VZTextUI;

class EditChild : public ObjectChild {
public:
    // The Print Grid option.
    static constexpr unsigned PrintGridOption = 0x100;
    // Lines per scroll-bar position and positions of a page pane's bars.
    static constexpr int ScrollLineUnit = 50;
    static constexpr int ScrollCount = 250;

    EditChild(TWindow* parent, const LayoutEntry& entry, Program* program, Page* page);
    ~EditChild() override;

    void SetupWindow() override;
    void Paint(HDC dc, const RECT& logical) override;
    void Rebuild() override;
    // A rebuild that keeps every line's route (printing and the printer setup must not change
    // the program): only a line still waiting for one is routed.
    void RebuildKeepingLines();
    void RefreshContents() override {}
    void ObjectChanged(UIObject* object, int kind, int flags) override;
    void ComputeMetrics() override;
    void AddDisplayObjects(UIObject* object, bool invalidate) override;
    bool AllowsMultipleSelection() const override { return true; }
    bool BeginTextNoteEdit(VZTextUI* note) override;

    // Editing (pageediting.cpp).
    int QueryDrop(DragInfo& info, int x, int y) override;
    void BeginDragFeedback(DragInfo& info) override;
    void EndDragFeedback(DragInfo& info, bool dropFailed) override;
    void DropAt(DragInfo& info, int x, int y) override;
    void OutlineAt(DragInfo& info, BandList& bands, int x, int y) override;
    bool SelectObject(UIObject* object, bool exclusive, int how) override;
    VZTextUI* CreateTextNote() override;
    void MoveSelection(DragInfo& info, std::int32_t x, std::int32_t y);
    void MoveSegmentTo(DragInfo& info, std::int32_t x, std::int32_t y);
    void AddBlockFromIcon(PowerBlockIcon* icon, std::int32_t x, std::int32_t y);
    void AddBlockFromPaletteDrag(DragInfo& info, std::int32_t x, std::int32_t y);
    void OutlineSelection(DragInfo& info, BandList& bands, std::int32_t x, std::int32_t y);
    void OutlinePaletteBlock(DragInfo& info, BandList& bands, std::int32_t x, std::int32_t y);
    void OutlineSegment(DragInfo& info, BandList& bands, std::int32_t x, std::int32_t y);
    RECT IconBoxAt(std::int32_t x, std::int32_t y) const { return ::IconBoxAt(Metrics, x, y); }
    int EditSuperBlockComment();
    int EditProgramComment();

    Program* GetProgram() const { return ShownProgram; }
    Page* GetPage() const { return ShownPage; }

    RECT BlockRectAt(std::int32_t x, std::int32_t y) const { return ::BlockRectAt(Metrics, x, y); }
    bool AddBlockObjects(PowerBlock* block, bool invalidate);
    bool AddOutputBoxes(PowerBlock* block, const RECT& iconBox, std::vector<RECT>& boxes, bool invalidate);
    bool AddBranch(PowerBlock* block, const RECT& iconBox, const std::vector<RECT>& boxes, bool invalidate);
    bool AddGotoObjects(Goto* gotoLine, bool invalidate);
    bool AddTextNoteObject(VZTextUI* note, bool invalidate);
    std::vector<RECT> LayoutOutputBoxes(PowerBlock* block, const RECT& iconBox);
    // Re-creates (and so routes) the lines of every goto of the page that needs routing,
    // each block's stubs first.
    void AddAllGotoLines();
    // The print build, on a pane that prints the page: its display objects made as a rebuild
    // that keeps the lines makes them, without repainting, scroll bars or page extent, and
    // without notes whose text is empty or blank. The screen panes of the page keep theirs.
    // False (after message 49, or 50 without a page) when the build stopped.
    bool BuildPrintObjects();
    // With Smart Routing: reroutes, once each, the lines of other blocks that cross the block.
    void RerouteCrossedLines(PowerBlock* block);
    // The width of a text in the pane font, logical.
    std::int32_t TextWidth(const char* text);
    std::int32_t PageGridSpacingX() const { return GridSpacingX; }
    std::int32_t PageGridSpacingY() const { return GridSpacingY; }
    // The printable page in units the page grid is drawn with; a rebuild inside the main
    // frame takes it from the frame, measuring the printer when the frame has none yet.
    void SetPrintPageSize(std::int32_t width, std::int32_t height);
    // The printer may have changed: the next measuring asks the printer afresh.
    void SetPrinterChanged() { PrinterChanged = 2; }

private:
    // The page grid's lines where they cross the logical rectangle, in the selected pen.
    void DrawPageGrid(HDC dc, const RECT& r);
    void Add(DisplayObject* d, bool invalidate, bool& ok);
    // The display objects of the page's notes (blank ones left out on request), blocks and the
    // lines that need no routing, made without repainting; the lines that do (all of them
    // when reroute asks for it) are put in aside. False when one could not be made.
    bool AddPageObjects(bool skipBlankNotes, bool reroute, std::vector<Goto*>& aside);
    void RebuildPage(bool reroute);
    // Creates a block of the icon's type at the logical point; with askName the name
    // dialog is always used.
    void AddBlock(PowerBlockIcon* icon, std::int32_t x, std::int32_t y, bool autoName);

    Program* ShownProgram;
    Page* ShownPage;
    int PrinterChanged = 2;
    std::int32_t PageWidthUnits = 0;
    std::int32_t PageHeightUnits = 0;
    std::int32_t GridSpacingX = 0;
    std::int32_t GridSpacingY = 0;
    // TextWidth's measures on screen, by font, zoom and text.
    std::unordered_map<std::string, std::int32_t> TextWidths;
};

// The block's type name as its type line shows it.
const char* BlockTypeName(const PowerBlock* block);
