// The small print services of the designer: the printer-setup dialog, the release of the
// printer settings at exit, the printer DC that panes draw on while they render for the
// printer, and the printable page size behind the page editor's page-grid lines.
#pragma once

#include <windows.h>

#include <cstdint>

class EditChild;
class FontObject;

// The printer-setup dialog; the choice holds for later jobs. Afterwards the caller makes
// the active page window recompute its page grid.
void PrintSetup();
// Releases the stored printer settings (the main frame's close check).
void PrintCleanup();
// The current printer's DC, or null; the caller neither deletes nor releases it.
HDC PrinterDC();
// The printable page in the pane's units (1/8 of its font's average character width
// across, 1/8 of its character height down), for the page-grid lines. refresh: the
// printer may have changed. Without a printer, or on a page too small to print on,
// both are 0. Always answers 0.
int GetPrintPageSize(EditChild* pane, std::int32_t& width, std::int32_t& height, int refresh);
// The same for a pane font.
int GetPrintPageSize(const FontObject* paneFont, std::int32_t& width, std::int32_t& height, int refresh);
