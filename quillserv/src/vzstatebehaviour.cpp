/*
 * Decides by table which handler a save, export or undo of an export runs for an application in a
 * given state. The singleton builds its rows once, in the constructor. FindRow scans them and
 * hands back a pointer into that object, which stays valid until DestroyInstance. Choosing the
 * cell and running its handler are left to the caller.
 */
#include "vzstatebehaviour.h"

namespace quillserv {

namespace {

VZStateBehaviour* g_instance = nullptr;

constexpr VZCell R(int code) { return {VZHandler::Return, code}; }
constexpr VZCell H(VZHandler handler) { return {handler, 0}; }
constexpr VZCell _ = {VZHandler::None, 0};

// exists and importable keep their defaults, as Matches ignores them.
VZState Key(int complete, int owner, int usage) {
    VZState s;
    s.complete = complete;
    s.lockOwner = owner;
    s.usage = usage;
    return s;
}

}  // namespace

VZStateBehaviour* VZStateBehaviour::Instance() {
    if (!g_instance) g_instance = new VZStateBehaviour();
    return g_instance;
}

void VZStateBehaviour::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VZStateBehaviour::VZStateBehaviour() {
    using enum VZHandler;
    const VZCell cc = H(CC), m20 = H(M20);
    // Cells follow VZOperation: for a complete, unused application locked by me, export (index 4)
    // gives EX. Two rows are named LockedByMe+Assigned and differ in completeness, so a name does
    // not identify a row.
    const VZStateRow table[16] = {
        {Key(1, kLockedByNone, 3), "LockedByNone+Imported+Assigned", {_, _, R(68), cc, _, _, _}},
        {Key(1, kLockedByNone, 1), "LockedByNone+Assigned", {_, _, R(68), cc, _, _, _}},
        {Key(1, kLockedByNone, 2), "LockedByNone+Imported", {_, _, R(67), cc, _, _, _}},
        {Key(1, kLockedByNone, 0), "LockedByNone+Complete+NotInUse", {_, _, H(QCI), cc, _, _, _}},
        {Key(0, kLockedByNone, 0), "LockedByNone+Incomplete", {_, _, H(CI), cc, _, _, _}},
        {Key(1, kLockedByOther, 3), "LockedByOther+Imported+Assigned", {_, _, R(20), m20, _, _, _}},
        {Key(1, kLockedByOther, 1), "LockedByOther+Assigned", {_, _, R(20), m20, _, _, _}},
        {Key(1, kLockedByOther, 2), "LockedByOther+Imported", {_, _, R(20), m20, _, _, _}},
        {Key(1, kLockedByOther, 0), "LockedByOther+Complete+NotInUse", {_, _, R(20), m20, _, _, _}},
        {Key(0, kLockedByOther, 0), "LockedByOther+Incomplete", {_, _, R(20), m20, _, _, _}},
        {Key(1, kLockedByMe, 3), "LockedByMe+Imported+Assigned", {R(68), H(S0), R(5), R(7), H(EX), R(22), R(23)}},
        {Key(1, kLockedByMe, 1), "LockedByMe+Assigned", {R(68), H(S0), R(5), R(7), H(EX), R(22), H(UC)}},
        {Key(0, kLockedByMe, 1), "LockedByMe+Assigned", {R(68), _, R(5), R(7), _, R(22), _}},
        {Key(1, kLockedByMe, 2), "LockedByMe+Imported", {R(68), H(S0), R(5), R(7), H(QEX), R(22), R(23)}},
        {Key(1, kLockedByMe, 0), "LockedByMe+Complete+NotInUse", {H(QI), H(S0), R(5), R(7), H(EX), H(QUI), H(UC)}},
        {Key(0, kLockedByMe, 0), "LockedByMe+Incomplete", {H(I0), _, R(5), R(7), _, H(I0), _}},
    };
    for (int i = 0; i < 16; ++i) rows_[i] = table[i];
    // This key equals that of the row LockedByMe+Incomplete, but it is never compared: the null
    // name ends the scan first.
    rows_[16] = VZStateRow{Key(0, 0, 0), nullptr, {}};
}

// Callers must expect null: an incomplete, imported application, for example, has no row.
const VZStateRow* VZStateBehaviour::FindRow(const VZState& state) const {
    for (const VZStateRow* row = rows_; row->name; ++row)
        if (row->state.Matches(state)) return row;
    return nullptr;
}

}  // namespace quillserv
