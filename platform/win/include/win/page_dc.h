// Device contexts over page images, for the platform's print support: a layer that prints
// (or previews) creates a page, hands the HDC to the code that draws, and then takes the
// page's pixels to its printer. Not for the system's own code, which gets its printer DCs
// from the print library.
#pragma once

#include "win/types.h"

class QPainter;

namespace win {

// A white page of width x height device pixels at dpi dots per inch. GetDeviceCaps answers
// the page's size, resolution and DT_RASPRINTER. Deleted with DeleteDC.
HDC CreatePageDC(int width, int height, int dpi);
// The page's pixels: 32 bits each (blue, green, red, unused), bytesPerLine apart, top row
// first; valid until the DC is deleted. Null for any other DC.
const unsigned char* PagePixels(HDC hdc, int* width, int* height, int* bytesPerLine);
// Makes the page white again for the next page.
BOOL ClearPage(HDC hdc);
// Draws what was drawn on the page since it was made or cleared onto a painter whose
// coordinates are the page's device pixels (a printer or PDF writer scaled to them): as
// drawing commands, so text stays text.
BOOL PlayPage(HDC hdc, QPainter& target);

} // namespace win
