// The program folder, read from the product's registry key. The library only reads the registry.
#pragma once

#include <string>

namespace quillserv {

inline constexpr char kProductKey[] = "SOFTWARE\\Corvan\\Tessavone\\Quillmaker";
inline constexpr int kResultNoProgramFolder = 49;

// Value "ProgDir" of the key under the local machine (at most 260 bytes): the program folder,
// ending with the folder separator so that file names are appended directly. 0, or 49 with an
// empty folder when the key or the value is missing.
int ReadProgramFolder(const char* keyName, std::string* folder);

}  // namespace quillserv
