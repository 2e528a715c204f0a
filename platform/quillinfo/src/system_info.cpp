/*
 * Compares system records field by field and decides which texts may name a system.
 */
#include "quillinfo/system_info.h"

#include <tuple>

void InitVZInfoStructs() {}

bool CSystemInfo::operator==(const CSystemInfo& o) const {
    // Ties references, so no string is copied. A field added to the class must be added here too,
    // or records differing only in it compare equal.
    auto fields = [](const CSystemInfo& s) {
        return std::tie(s.name, s.serverAddress, s.hostName, s.reserved, s.connectionType, s.contact, s.location, s.comments,
                        s.dialUpEntry, s.dialUpPassword, s.dialUpUserName, s.sslLevel, s.sslPort);
    };
    return fields(*this) == fields(o);
}

bool IsValidSystemName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t') return false;
    // Unsigned, so bytes of 0x80 and above, as in UTF-8 letters, do not count as control
    // characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
        switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '\'': case '<': case '>': case '|':
            return false;
        default: break;
        }
    }
    return true;
}
