// Resource scripts to compiled resources (the layout of win/resformat.h).
//
// The language: STRINGTABLE; MENU with POPUP, MENUITEM and SEPARATOR; ACCELERATORS;
// DIALOG/DIALOGEX with CONTROL and the usual control keywords (LTEXT, PUSHBUTTON, EDITTEXT,
// ...); RCDATA given as 16-bit words (numbers, names, expressions; a number or expression
// with an L suffix gives 32 bits; "text" gives its bytes and a zero, padded to whole words);
// BITMAP and ICON from files; CONTROLCLASS "name" declares a control class that the program
// registers itself. Resources are numbered or named; a name is kept in upper case.
#pragma once

#include "diagnostics.h"
#include "preprocessor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillrc {

struct ResourceId {
    bool numeric = true;
    std::uint16_t id = 0;
    std::string name;
    bool operator==(const ResourceId& o) const {
        return numeric == o.numeric && (numeric ? id == o.id : name == o.name);
    }
    std::string describe() const;
};

struct Resource {
    ResourceId type;
    ResourceId name;
    std::vector<std::uint8_t> data;
    Location where;
    // Where each part was written: every 16-bit word of an RCDATA, every control of a
    // DIALOG. Checks of the compiled data name the script's line with it.
    std::vector<Location> partsAt;
};

struct Compiled {
    std::vector<Resource> resources;
    std::vector<std::string> files;  // every file read: scripts, headers, bitmaps, icons
};

// Throws CompileError at the first error.
Compiled compile(const std::vector<std::string>& scripts, const std::vector<std::string>& includeDirs,
                 const FileReader& reader = diskReader());

}  // namespace quillrc
