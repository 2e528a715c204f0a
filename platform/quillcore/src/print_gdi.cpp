// The drawing half of block printing, kept apart so it follows the window layer's GDI and
// the print library's sheets. The layout is the block report's: lines of the body font
// from four line heights in, text no lower than four line heights above the sheet's
// bottom, and a sheet the engine ends gets the report's frame and "Page N" footer.
#include <windows.h>

#include <quillcore/records.h>
#include <quillio.h>

#include <cstring>
#include <string>

namespace {

struct Layout {
    int lineHeight, width, height;
    int top() const { return 4 * lineHeight; }
    int bottom() const { return height - 4 * lineHeight; }
};

void drawFooter(HDC dc, const Layout& l, qpfReportState* report) {
    int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT frame{2 * l.lineHeight, 2 * l.lineHeight, l.width - 2 * l.lineHeight,
               l.height - 2 * l.lineHeight};
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    std::string text = "Page " + std::to_string(report ? report->pageNumber : 0);
    if (report) ++report->pageNumber;
    RECT r{0, l.height - 3 * l.lineHeight, l.width, l.height};
    DrawText(dc, text.c_str(), int(text.size()), &r, DT_CENTER);
    SetBkMode(dc, oldMode);
}

}  // namespace

// Draws the lines from y on, indented from the report's margin, starting a new sheet
// through the print state whenever a line would pass the lowest allowed bottom; advances
// y past what was printed. False when a new sheet could not be started: the rest of the
// lines are dropped, as the report drops text it cannot place.
bool printLines(HDC dc, PrintState* state, qpfReportState* report, const char* const* lines,
                int& y) {
    void* font = report ? report->bodyFont : nullptr;
    HGDIOBJ old = font ? SelectObject(dc, static_cast<HGDIOBJ>(font)) : nullptr;
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    Layout l{int(tm.tmHeight + tm.tmExternalLeading), GetDeviceCaps(dc, HORZRES),
             GetDeviceCaps(dc, VERTRES)};
    if (l.lineHeight <= 0) l.lineHeight = 16;
    int x = 4 * l.lineHeight + 2 * int(tm.tmAveCharWidth);
    bool ok = true;
    for (; *lines; ++lines) {
        // A sheet with room for no line at all cannot be broken usefully: print on.
        if (state && y + l.lineHeight > l.bottom() && l.bottom() - l.top() >= l.lineHeight) {
            drawFooter(dc, l, report);
            state->end_page();
            if (!state->new_page()) {
                ok = false;
                break;
            }
            if (font) SelectObject(dc, static_cast<HGDIOBJ>(font));
            y = l.top();
        }
        TextOut(dc, x, y, *lines, int(std::strlen(*lines)));
        y += l.lineHeight;
    }
    if (old) SelectObject(dc, old);
    return ok;
}
