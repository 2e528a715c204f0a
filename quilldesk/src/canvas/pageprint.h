// Page printing: the flow of one page drawn at printer resolution by a page pane that exists
// only for the job and cut into a grid of printer pages, the tiles. Each tile that holds
// something is printed on a sheet of its own under a header naming the program, the page
// and the tile's place (Page B-3 is the third tile of the second row).
#pragma once

#include <cstdint>
#include <string>

#include "canvas/editchild.h"

class FontObject;
class Page;
class PrintState;
struct LayoutEntry;

// Prints the page as the job "Application flow" on the printer chosen with Print Setup (a
// printer or a PDF file). The page windows keep their display objects; the program's
// model is not touched, except that lines waiting to be routed are routed. A job that
// fails after it began (a sheet the printer or the file refused, or one cancelled with ESC)
// leaves nothing behind and is reported in a message box. Answers the file the flow went
// into (empty on a printer or when nothing was printed), for the status line to tell.
std::string PrintPage(Page* page);

// The header of a printed tile: "program (page)     Page B-3" for the third tile of the second
// row; rows go A to Z and start again at A, columns count on without limit.
std::string FlowHeaderText(const std::string& program, const std::string& page, int column, int row);

class PrintEdit : public EditChild {
public:
    // The pane prints into the job the print state opened (not owned) from the layout entry
    // of the page pane; it takes the job's printer DC at once.
    PrintEdit(PrintState* state, const LayoutEntry& entry, Program* program, Page* page);
    ~PrintEdit() override;

    // Renders every tile that holds something onto its own sheet of the open job.
    void RenderPages();
    // Draws every display object that meets the tile (x, y, x + w, y + t), moved onto the
    // sheet's printable area; 1 when it drew one, else 0. p and px: the printer's vertical
    // and horizontal resolution.
    int DrawTile(const RECT& tile, std::int32_t x, std::int32_t y, int p, int px, std::int32_t w, std::int32_t t);
    // The header line of the tile in the given column and row (from 1), centred in the
    // rectangle.
    void DrawHeader(const RECT& header, int column, int row);

    // While the pages are rendered, the pane font scaled to the printer.
    FontObject* GetFont() override;
    LRESULT CapabilityBits() const override { return 28; }
    HDC PaneDC() override { return Printer; }
    void NoteFontScale(int& numerator, int& denominator) const override;

    // Sheets begun and the job's failure in the walk (a sheet refused).
    int SheetsPrinted() const { return Sheets; }
    bool SheetRefused() const { return Refused; }
    // Set when ESC was pressed while the sheets were printed; the job is to be dropped.
    bool WasCancelled() const { return Cancelled; }
    // Set when the page needs more sheets than a job may hold; nothing is printed.
    bool TooLarge() const { return TooManySheets; }
    // The most sheets one page may print.
    static constexpr std::int64_t MaxSheets = 10000;

private:
    FontObject* PrintFont;
    PrintState* State;
    HDC Printer;
    FontObject* ScaledFont = nullptr;  // owned while rendering
    int PrinterDpiY = 0;
    int ScreenDpiY = 0;
    int Sheets = 0;
    bool Refused = false;
    bool Cancelled = false;
    bool TooManySheets = false;
};
