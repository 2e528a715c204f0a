/*
 * Prints the flow of one page: PrintPage opens the job, makes a PrintEdit for it, lets RenderPages
 * draw and then tells the user how it went. RenderPages swaps the pane font for one scaled to the
 * printer, builds the display objects with it and finds the tiles they cover. DrawTile then moves
 * the objects of one tile onto the sheet and back, and DrawHeader names the tile. The pane's flags
 * and sheet count carry the outcome back to PrintPage, which reads them before it deletes the
 * pane.
 */
#include "canvas/pageprint.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <climits>
#include <set>
#include <string>
#include <utility>

#include <print_state.h>

#include "canvas/displayobjects.h"
#include "canvas/drawutil.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"
#include "vzui/uiapp.h"
#include "vzui/uilayout.h"
#include "vzui/uimdiframe.h"

namespace {

constexpr unsigned PrintFrameOption = 0x200;

// Tile and sheet positions are summed in 64 bits; a result outside LONG sticks at the nearest
// limit instead of wrapping round to the other sign.
LONG Saturated(std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// A DC of a window (the screen's for none), released at the end of the scope.
class WinDC {
public:
    explicit WinDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~WinDC()
    {
        if (dc_)
            ::ReleaseDC(window_, dc_);
    }
    WinDC(const WinDC&) = delete;
    WinDC& operator=(const WinDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Clips the DC to a logical rectangle.
void ClipTo(HDC dc, const RECT& logical)
{
    // Clip regions are in device units while the callers hold logical ones, so the corners are
    // converted first. SelectClipRgn works on a copy of the region, which is why the region can be
    // deleted right after.
    POINT corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    ::LPtoDP(dc, corners, 2);
    HRGN region = ::CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    ::SelectClipRgn(dc, region);
    ::DeleteObject(region);
}

} // namespace

PrintEdit::PrintEdit(PrintState* state, const LayoutEntry& entry, Program* program, Page* page)
    : EditChild(nullptr, entry, program, page), PrintFont(EditChild::GetFont()), State(state),
      Printer(state ? state->make_printer_dc(0) : nullptr)
{
}

PrintEdit::~PrintEdit()
{
    // The display objects refer to this pane: they go before it.
    ClearDisplayObjects();
    delete ScaledFont;
}

FontObject* PrintEdit::GetFont() { return PrintFont; }

void PrintEdit::NoteFontScale(int& numerator, int& denominator) const
{
    // The resolutions stay set after rendering, so the scaled font's presence decides: notes scale
    // by 600/96 on a 600 dpi printer with a 96 dpi screen while it lives, and by 1/1 otherwise.
    if (ScaledFont && PrinterDpiY > 0 && ScreenDpiY > 0) {
        numerator = PrinterDpiY;
        denominator = ScreenDpiY;
    } else {
        numerator = denominator = 1;
    }
}

void PrintEdit::RenderPages()
{
    if (!Printer)
        return;
    HDC dc = Printer;
    const int horzRes = ::GetDeviceCaps(dc, HORZRES);
    const int vertRes = ::GetDeviceCaps(dc, VERTRES);
    const int p = ::GetDeviceCaps(dc, LOGPIXELSY);
    const int px = ::GetDeviceCaps(dc, LOGPIXELSX);
    // One logical unit is one printer pixel.
    ::SetMapMode(dc, MM_ANISOTROPIC);
    ::SetViewportExtEx(dc, 1000, 1000, nullptr);
    ::SetWindowExtEx(dc, 1000, 1000, nullptr);
    ::SetViewportOrgEx(dc, 0, 0, nullptr);
    ::SetWindowOrgEx(dc, 0, 0, nullptr);

    WinDC screen(nullptr);
    const int s = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    if (p <= 0 || px <= 0 || s <= 0)
        return;

    // The pane font at the printer's resolution, measured there. The page's notes draw
    // with copies of their own fonts scaled alike (NoteFontScale): the model keeps its fonts.
    FontObject* screenFont = PrintFont;
    // Multiplying before the integer division keeps the fraction: a height of 12 at p = 600 and s
    // = 96 gives -75, where dividing first would give -72.
    ScaledFont = new FontObject("", screenFont->GetFaceName(), -(screenFont->GetHeight() * p / s),
                                screenFont->GetWeight(), screenFont->IsItalic(), dc);
    PrintFont = ScaledFont;
    PrinterDpiY = p;
    ScreenDpiY = s;
    HGDIOBJ previousFont = ::SelectObject(dc, ScaledFont->GetHandle());
    // Run at each exit after the font swap. The font is taken out of the DC before it is deleted,
    // since GDI must not delete a selected font. The metrics come last, when PrintFont is the
    // screen font again.
    auto restore = [&] {
        ClearDisplayObjects();
        if (previousFont)
            ::SelectObject(dc, previousFont);
        PrintFont = screenFont;
        delete ScaledFont;
        ScaledFont = nullptr;
        ComputeMetrics();
    };

    // Units and the label height in printer pixels.
    ComputeMetrics();
    if (!BuildPrintObjects())
        return restore();

    // An inch goes to the margins, half on each side, and one label height to the header. With
    // 4800 by 6400 pixels at 600 dpi and a label of 100, a tile is 4200 wide and 5700 high.
    const std::int64_t w = std::int64_t(horzRes) - px;
    const std::int64_t t = std::int64_t(vertRes) - p - Metrics.labelHeight;
    // A sheet with no room to print on (an inch of paper or less) prints nothing.
    if (w <= 0 || t <= 0)
        return restore();

    std::int32_t left, top, right, bottom;
    ContentExtent(left, top, right, bottom);
    // A negative extent is replaced by one tile's width, so the last column comes out as (w - 1) /
    // w = 0.
    if (right < 0)
        right = static_cast<std::int32_t>(std::min<std::int64_t>(w, INT32_MAX));
    if (bottom < 0)
        bottom = static_cast<std::int32_t>(std::min<std::int64_t>(t, INT32_MAX));

    // The tiles that hold something, row by row from (0, 0): the same sheets, in the same
    // order, as walking every tile of the grid, without visiting the empty ones between.
    std::set<std::pair<std::int64_t, std::int64_t>> tiles;  // (row, column), from 0
    for (const auto& layer : Layers) {
        for (const DisplayObject* d : layer) {
            const RECT& r = d->rect;
            // Empty objects and those wholly left of or above the origin need no sheet; one that
            // only begins there counts from column or row 0.
            if (r.left >= r.right || r.top >= r.bottom || r.right <= 0 || r.bottom <= 0)
                continue;
            const std::int64_t c0 = std::max<std::int64_t>(r.left, 0) / w;
            const std::int64_t r0 = std::max<std::int64_t>(r.top, 0) / t;
            // Right and bottom edges are exclusive, hence the - 1: with w = 4200 an object from
            // 4000 to 8400 covers columns 0 and 1, since 8399 / 4200 is 1. The content extent caps
            // the last column and row.
            const std::int64_t c1 = std::min<std::int64_t>(std::int64_t(r.right) - 1, std::int64_t(right) - 1) / w;
            const std::int64_t r1 = std::min<std::int64_t>(std::int64_t(r.bottom) - 1, std::int64_t(bottom) - 1) / t;
            // Checked before the loops, so one huge object cannot fill the set first. The set's
            // own size is checked after each object, because tiles shared by several objects count
            // once.
            if ((c1 - c0 + 1) * (r1 - r0 + 1) > MaxSheets) {
                TooManySheets = true;
                return restore();
            }
            for (std::int64_t row = r0; row <= r1; ++row)
                for (std::int64_t column = c0; column <= c1; ++column)
                    tiles.emplace(row, column);
            if (static_cast<std::int64_t>(tiles.size()) > MaxSheets) {
                TooManySheets = true;
                return restore();
            }
        }
    }

    for (const auto& [row, column] : tiles) {
        const std::int64_t x = column * w, y = row * t;
        const RECT tile{Saturated(x), Saturated(y), Saturated(x + w), Saturated(y + t)};
        if (!State->new_page()) {
            Refused = true;
            break;
        }
        ++Sheets;
        if (DrawTile(tile, tile.left, tile.top, p, px, static_cast<std::int32_t>(w), static_cast<std::int32_t>(t))) {
            ::SetWindowOrgEx(dc, 0, 0, nullptr);
            const RECT header{px / 2, p / 4, static_cast<LONG>(w), p / 4 + Metrics.labelHeight};
            DrawHeader(header, static_cast<int>(column + 1), static_cast<int>(row + 1));
        }
        // Every sheet begun is finished, so the job can go on.
        if (!State->end_page()) {
            Refused = true;
            break;
        }
        // ESC between two sheets cancels the job.
        if (!PumpMessagesUntilEscape()) {
            // The keys are polled after the last sheet too, so ESC there still drops the whole
            // job.
            Cancelled = true;
            break;
        }
    }
    restore();
}

int PrintEdit::DrawTile(const RECT& tile, std::int32_t x, std::int32_t y, int p, int px, std::int32_t w,
                        std::int32_t t)
{
    HDC dc = Printer;
    // The tile lands half an inch in from the sheet's left and top. An object at x = 4300 in the
    // tile that begins at 4200 is drawn at 4300 + 300 - 4200 = 400 when px is 600.
    const RECT area{px / 2, p / 2, Saturated(std::int64_t(px / 2) + w), Saturated(std::int64_t(p / 2) + t)};
    const DrawContext context{x, y, px, p};
    bool drew = false;
    for (const auto& layer : Layers) {
        // GetClipBox answers logical units, which ClipTo takes, so the clip can be put back after
        // the layer. Clipping to the area cuts what reaches beyond the tile; the neighbouring
        // tile's sheet shows that part.
        RECT before{};
        const bool hadBox = ::GetClipBox(dc, &before) != ERROR;
        ClipTo(dc, area);
        for (DisplayObject* d : layer) {
            RECT met;
            if (!::IntersectRect(&met, &d->rect, &tile))
                continue;
            const RECT was = d->rect;
            const std::int64_t width = std::int64_t(was.right) - was.left, height = std::int64_t(was.bottom) - was.top;
            d->SetBounds(Saturated(std::int64_t(was.left) + px / 2 - x), Saturated(std::int64_t(was.top) + p / 2 - y),
                         Saturated(width), Saturated(height));
            d->Draw(dc, context, &area);
            d->SetBounds(was.left, was.top, Saturated(width), Saturated(height));
            // The saved rectangle is written back whatever SetBounds made of it, so the object
            // stands exactly in its flow place for the next tile it meets.
            d->rect = was;
            drew = true;
        }
        if (hadBox)
            ClipTo(dc, before);
        else
            ::SelectClipRgn(dc, nullptr);
    }
    UIApp* app = UIApp::Get();
    if (app && app->IsOptionSet(PrintFrameOption)) {
        BrushObject* border = FindBrush("powerblock_border");
        ::FrameRect(dc, &area, border ? border->GetHandle() : static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    return drew ? 1 : 0;
}

std::string FlowHeaderText(const std::string& program, const std::string& page, int column, int row)
{
    // Row 28 gives 27 % 26 = 1 and so the letter B. Rows start at 1; a row of 0 would give the
    // character before A.
    const char letter = static_cast<char>('A' + (row - 1) % 26);
    return program + " (" + page + ")     Page " + letter + "-" + std::to_string(column);
}

void PrintEdit::DrawHeader(const RECT& header, int column, int row)
{
    // The application's name, which its program file carries without folder or extension
    // (as the page window's title shows it), not the file's whole path.
    const std::string application =
        GetProgram() ? std::filesystem::path(GetProgram()->name).stem().string() : std::string();
    const std::string text = FlowHeaderText(application, GetPage() ? GetPage()->name : std::string(), column, row);
    HDC dc = Printer;
    UseFont font(dc, PrintFont->GetHandle());
    SIZE size{};
    ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int x = header.left + (header.right - header.left - size.cx) / 2;
    ::ExtTextOut(dc, x, header.top, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

std::string PrintPage(Page* page)
{
    std::string written;
    if (!page)
        return written;
    PrintState state(VZGetMainWindow());
    const LayoutEntry* entry = LayoutEntryForPane(PanePage);
    PrintEdit* pane = entry ? new (std::nothrow) PrintEdit(&state, *entry, page->GetProgram(), page) : nullptr;
    if (!pane) {
        MessageBoxPrintf("Error allocating memory for print job.", "Error!", MB_ICONEXCLAMATION);
        return written;
    }
    if (!state.failed && state.begin_job("Application flow")) {
        pane->RenderPages();
        // A cancelled job is not ended: the print state drops it unprinted.
        const bool printed = !pane->WasCancelled() && state.end_job() != 0;
        // Cancelling and too many sheets come first because they have messages of their own. The
        // file name is passed on only when the job ended well and no earlier case applied.
        if (pane->WasCancelled())
            MessageBoxPrintf("Printing the flow was cancelled; nothing was printed.", "Quillmaker", MB_ICONINFORMATION);
        else if (pane->TooLarge())
            MessageBoxPrintf("The page is too large to print: it needs more than %d sheets.", "Quillmaker",
                             MB_ICONEXCLAMATION, static_cast<int>(PrintEdit::MaxSheets));
        else if (pane->SheetsPrinted() > 0 && (!printed || pane->SheetRefused()))
            MessageBoxPrintf("Printing the flow failed: the printer or the PDF file refused a sheet.", "Quillmaker",
                             MB_ICONEXCLAMATION);
        else if (printed)
            written = PrintState::last_output();
    }
    // The pane goes while the print state still lives, which made its printer DC.
    delete pane;
    return written;
}
