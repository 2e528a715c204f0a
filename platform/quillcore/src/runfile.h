// Run files (".run") and library files (".rll"): docs/engine-run-file.md.
#pragma once

#include "engine.h"

#include <string>
#include <vector>

namespace quillcore {

std::string encodeField(const std::string& text);
bool decodeField(const std::string& field, std::string& text);
std::uint32_t crc32(const std::string& bytes);

// The run file text of the program; empty with a code and message when it cannot be built.
int buildRunText(Program& program, long customer, long application, const std::string& name,
                 std::string& text, std::string& message);

// What an importing program needs of a library file.
struct LibraryFile {
    std::string appName;
    long customer = 0, appId = 0;
    std::vector<std::string> exportedPages;
};
int readLibraryFile(const std::string& path, LibraryFile& lib, std::string& message);

}  // namespace quillcore
