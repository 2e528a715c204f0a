// The drawing half of block printing, kept apart so it follows the window layer's GDI.
#include <win/types.h>


// Text output on device contexts is not in the window layer yet: nothing is drawn and the
// caller's y stays where it was.
bool printLines(HDC, void*, const char* const*, int&) { return false; }
