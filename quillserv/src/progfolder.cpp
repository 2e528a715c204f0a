/*
 * Reads the program folder through ReadMachineValue and turns its true or false into a result
 * code.
 */
#include "progfolder.h"

#include "registry.h"

namespace quillserv {

int ReadProgramFolder(const char* keyName, std::string* folder) {
    folder->clear();
    if (!ReadMachineValue(keyName, "ProgDir", folder, 260)) {
        folder->clear();
        return kResultNoProgramFolder;
    }
    return 0;
}

}  // namespace quillserv
