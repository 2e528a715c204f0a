// Dialog templates built in memory, in the window layer's compiled layout, for the small
// dialogs of layers that have no resource file of their own (the engine, the recorder).
#pragma once

#include "win/dialog.h"
#include "win/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {

class DialogBytes {
public:
    // Position and size in dialog units; the font is the layer's 8-point default.
    DialogBytes(const char* caption, short cx, short cy);
    DialogBytes& item(const char* className, const char* text, int id, short x, short y, short cx,
                      short cy, DWORD style);
    LPCDLGTEMPLATE get();  // valid while the builder lives

private:
    std::string caption_;
    short cx_, cy_;
    std::vector<unsigned char> head_, items_, whole_;
    std::uint16_t count_ = 0;
};

}  // namespace win
