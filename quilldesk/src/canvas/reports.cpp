// Report layout: fonts sized to the sheet, margins in line heights, a frame and "Page n"
// on every sheet, and text that wraps and breaks sheets.
#include "canvas/reports.h"

#include "model/uiprog.h"

#include <print_state.h>
#include <quillcore.h>

#include <cstring>
#include <vector>
#include <memory>

namespace {

ReportState g_state;

// Texts are measured and drawn in the same rectangle: from x to the right margin.
int RightEdge() { return g_state.pageWidth - 4 * g_state.lineHeight; }
int LowestBottom() { return g_state.pageHeight - 4 * g_state.lineHeight; }

RECT MeasureText(HDC dc, const std::string& text, int x, int y) {
    RECT r{x, y, RightEdge(), y};
    DrawText(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
    return r;
}

void DrawAt(HDC dc, const std::string& text, RECT r) {
    r.right = std::max<LONG>(r.right, RightEdge());
    DrawText(dc, text.c_str(), int(text.size()), &r, DT_EXPANDTABS | DT_WORDBREAK);
}

// Ends the sheet and starts the next one; false when no sheet could be started.
bool NextSheet(HDC dc, PrintState* ps, int* y) {
    *y = g_state.top;
    DrawReportFooter(dc);
    ps->end_page();
    return ps->new_page() != 0;
}

}  // namespace

ReportState& CurrentReportState() { return g_state; }

ReportFontHeights ReportFontHeightsFor(int vertRes) {
    int q = vertRes / 82;
    if (q >= 74 && q <= 76) return {82, 98, 121};
    int s1 = static_cast<std::int16_t>(vertRes / 75);
    int s2 = static_cast<int>(s1 * 1.195122);
    int s3 = static_cast<int>(s2 * 1.2346939);
    return {s1, s2, s3};
}

void DrawReportFooter(HDC dc) {
    const int lh = g_state.lineHeight;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT frame{2 * lh, 2 * lh, g_state.pageWidth - 2 * lh, g_state.pageHeight - 2 * lh};
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    std::string text = "Page " + std::to_string(g_state.engine.pageNumber++);
    HGDIOBJ oldFont = g_state.engine.bodyFont ? SelectObject(dc, static_cast<HGDIOBJ>(g_state.engine.bodyFont)) : nullptr;
    RECT r{0, g_state.pageHeight - 3 * lh, g_state.pageWidth, g_state.pageHeight};
    DrawText(dc, text.c_str(), int(text.size()), &r, DT_CENTER);
    if (oldFont) SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
}

std::string BreakLongWords(HDC dc, const std::string& text, int x, int y) {
    RECT r = MeasureText(dc, text, x, y);
    const int line = RightEdge() - x;
    if (r.right - r.left <= line) return text;
    std::string out, word;
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            word.clear();
        } else if (!word.empty()) {
            SIZE size{};
            GetTextExtentPoint32(dc, word.c_str(), int(word.size()), &size);
            if (size.cx > line) {
                out.push_back(' ');
                word.clear();
            }
        }
        out.push_back(c);
        if (c != ' ' && c != '\n') word.push_back(c);
    }
    return out;
}

// Prints the text, and each rest that goes to a new sheet, in a loop. Text at the top
// of a fresh sheet is never moved on whole, and a part that cannot be split is printed
// where it stands, so every turn prints something and the loop ends.
void PrintReportText(const ReportTextRecord& rec) {
    if (!rec.dc) return;
    HDC dc = rec.dc;
    HGDIOBJ oldFont = rec.font ? SelectObject(dc, rec.font) : nullptr;
    std::string pending = rec.text ? rec.text : "";
    int& y = *rec.y;
    if (pending.empty()) {
        if (rec.advance) y = MeasureText(dc, "dummy", rec.x, y).bottom;
    }
    while (!pending.empty()) {
        std::string text = BreakLongWords(dc, pending, rec.x, y);
        RECT r = MeasureText(dc, text, rec.x, y);
        if (r.bottom <= LowestBottom()) {
            DrawAt(dc, text, r);
            if (rec.advance) y = r.bottom;
            break;
        }
        const bool hasLineFeed = text.find('\n') != std::string::npos;
        const char sep = hasLineFeed ? '\n' : ' ';
        const bool freshSheet = y <= g_state.top;
        if (!freshSheet && !hasLineFeed && LowestBottom() - y < 10 * g_state.lineHeight) {
            // Short text near the bottom goes to the next sheet whole.
            if (!rec.printState || !NextSheet(dc, rec.printState, &y)) break;
            if (rec.font) SelectObject(dc, rec.font);
            continue;
        }
        // The longest part up to a separator that fits, found by halving over the
        // separators (each measure lays out the whole part).
        std::vector<std::size_t> seps;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == sep) seps.push_back(i);
        std::string first = text, rest;
        auto partBefore = [&](std::size_t at) {
            std::size_t end = sep == '\n' && at > 0 && text[at - 1] == '\r' ? at - 1 : at;
            return text.substr(0, end);
        };
        auto fits = [&](const std::string& part) { return MeasureText(dc, part, rec.x, y).bottom <= LowestBottom(); };
        std::size_t lo = 0, hi = seps.size();  // candidates seps[lo..hi-1]; the answer is below hi
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            std::string part = partBefore(seps[mid]);
            if (!part.empty() && fits(part))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0) {
            std::size_t at = seps[lo - 1];
            first = partBefore(at);
            rest = sep == ' ' ? text.substr(at + 1) : text.substr(at);
        } else if (!seps.empty() && seps.front() > 0) {
            // Not even the part before the first separator fits: it goes alone.
            std::size_t at = seps.front();
            first = partBefore(at);
            rest = sep == ' ' ? text.substr(at + 1) : text.substr(at);
        }
        RECT fr = MeasureText(dc, first, rec.x, y);
        if (fr.bottom > LowestBottom() && !freshSheet) {
            // Not even the first line fits here: all of it goes to the next sheet.
            if (!rec.printState || !NextSheet(dc, rec.printState, &y)) break;
            if (rec.font) SelectObject(dc, rec.font);
            continue;
        }
        DrawAt(dc, first, fr);
        if (rest.empty()) {
            if (rec.advance) y = fr.bottom;
            break;
        }
        if (!rec.printState || !NextSheet(dc, rec.printState, &y)) break;  // the rest is dropped
        if (rec.font) SelectObject(dc, rec.font);
        pending = rest;
    }
    if (oldFont) SelectObject(dc, oldFont);
}
