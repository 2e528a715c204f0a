// The drawing half of block printing, kept apart so it follows the window layer's GDI.
#include <windows.h>

#include <cstring>

// Draws the lines from y on, indented from the report's margin of four lines, and advances
// y past them.
bool printLines(HDC dc, void* font, const char* const* lines, int& y) {
    HGDIOBJ old = font ? SelectObject(dc, static_cast<HGDIOBJ>(font)) : nullptr;
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int lineHeight = int(tm.tmHeight + tm.tmExternalLeading);
    if (lineHeight <= 0) lineHeight = 16;
    int x = 4 * lineHeight + 2 * int(tm.tmAveCharWidth);
    for (; *lines; ++lines) {
        TextOut(dc, x, y, *lines, int(std::strlen(*lines)));
        y += lineHeight;
    }
    if (old) SelectObject(dc, old);
    return true;
}
