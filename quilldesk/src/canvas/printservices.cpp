// Print services over the print library's printer choice.
#include "canvas/printservices.h"

#include "canvas/editchild.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"

#include <print_state.h>

// Printer work goes through a temporary PrintState on the main window, so this code keeps no
// printer state of its own. Both page-size calls end in the font version, which reads the
// printer's resolution, scales the pane font to it and divides the sheet by that font's measures.
void PrintSetup() { PrintState(VZGetMainWindow()).setup(); }

void PrintCleanup() { PrintState(VZGetMainWindow()).cleanup(0); }

HDC PrinterDC() { return PrintState(VZGetMainWindow()).get_printer_dc(0); }

int GetPrintPageSize(EditChild* pane, std::int32_t& width, std::int32_t& height, int refresh) {
    return GetPrintPageSize(pane ? pane->GetFont() : nullptr, width, height, refresh);
}

int GetPrintPageSize(const FontObject* paneFont, std::int32_t& width, std::int32_t& height, int refresh) {
    // Zeroed first, so the early returns below leave an empty page size behind.
    width = height = 0;
    PrintState state(VZGetMainWindow());
    HDC printer = state.get_printer_dc(refresh ? 2 : 1);
    if (!printer || !paneFont) return 0;
    const int horzRes = GetDeviceCaps(printer, HORZRES);
    const int vertRes = GetDeviceCaps(printer, VERTRES);
    const int p = GetDeviceCaps(printer, LOGPIXELSY);
    const int px = GetDeviceCaps(printer, LOGPIXELSX);
    HDC screen = GetDC(nullptr);
    const int s = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    if (s <= 0) return 0;
    // The pane font scaled to the printer, measured there.
    FontObject printFont("", paneFont->GetFaceName(), -(paneFont->GetHeight() * p / s), paneFont->GetWeight(),
                         paneFont->IsItalic(), printer);
    const int c = printFont.GetHeight();
    const int a = printFont.GetAverageWidth();
    const int pageWidth = horzRes - px;
    // Besides one logical inch, the height gives up one line of the scaled font.
    const int pageHeight = vertRes - p - c;
    // A sheet with no room to print on has no page grid.
    if (c <= 0 || a <= 0 || pageWidth <= 0 || pageHeight <= 0) return 0;
    // Eighths of a character, rounded to nearest: 1000 pixels at an average width of 30 give
    // (16000 + 30) / 60 = 267, where 8000 / 30 is 266.67.
    width = (pageWidth * 16 + a) / (2 * a);
    height = (pageHeight * 16 + c) / (2 * c);
    return 0;
}
