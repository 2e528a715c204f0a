// The check of the designer's definition catalogue: the dialog-definition resources and the
// dialog templates they name, read from the resource scripts as the resource compiler
// compiles them. It finds what the definition reader accepts but a dialog, a commit or the
// engine would stop on, and names each finding by the script's file and line.
#pragma once

#include "compiler.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillcore {
class Catalogue;
}

struct CatalogueCheckOptions {
    // Dialogs that code opens over a record of its choosing: dialog id or name -> record ids.
    std::map<std::string, std::vector<int>> openedByCode;
    // Dialog definitions that records may name although they do not exist (record -> dialog).
    std::set<std::pair<int, int>> allowedMissingDialogs;
    // The engine's block types, to which the PowerBlock records 23001-23026 must agree; none
    // leaves that part out.
    const quillcore::Catalogue* blockTypes = nullptr;
};

// Every finding as "file:line: message", in the order of the scripts.
std::vector<std::string> CheckCatalogue(const quillrc::Compiled& compiled, const CatalogueCheckOptions& options);
