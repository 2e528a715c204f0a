// The state table: which handler a save, export, undo of an export or save onto an existing
// application runs, by the state of the application concerned. Rows are looked up in order;
// the first whose state matches (complete, lock owner, usage) decides.
#pragma once

#include "vzstate.h"

namespace quillserv {

enum VZOperation {
    kOpSaveIncomplete = 0,
    kOpSaveComplete = 1,
    kOpSaveAsIncomplete = 2,
    kOpSaveAsComplete = 3,
    kOpExport = 4,
    kOpUnexportIncomplete = 5,
    kOpUnexportComplete = 6,
    kOperationCount = 7
};

enum class VZHandler {
    None,    // no operation reaches this cell
    Return,  // return the cell's code
    I0,      // incomplete save, mode 0
    QI,      // ask, then incomplete save mode 1; complete and importable cleared
    QUI,     // ask, then incomplete save mode 1 (undo export)
    S0,      // complete save, mode 0
    EX,      // export
    QEX,     // ask, then complete save mode 0
    UC,      // complete save mode 4 (undo export, stays complete)
    CI,      // copy onto the existing target, incomplete
    QCI,     // ask, then as CI
    CC,      // copy onto the existing target, complete
    M20,     // tell the administrator to save as instead; 20
};

struct VZCell {
    VZHandler handler = VZHandler::None;
    int code = 0;  // for Return
};

struct VZStateRow {
    VZState state;
    const char* name = nullptr;  // null ends the table
    VZCell cells[kOperationCount];
};

class VZStateBehaviour {
public:
    static VZStateBehaviour* Instance();
    static void DestroyInstance();

    // The first row whose state matches, or null. Nothing is kept between lookups: a lookup made
    // while another operation waits for an answer cannot change the row that one dispatches.
    const VZStateRow* FindRow(const VZState& state) const;
    const VZStateRow* Rows() const { return rows_; }

private:
    VZStateBehaviour();
    VZStateRow rows_[17];
};

}  // namespace quillserv
