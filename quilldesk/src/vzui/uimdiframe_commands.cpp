// The command entries of the main frame's response table, the enabler that grays what this
// build cannot run, and the handlers whose work exists here.
#include "vzui/uimdiframe.h"

#include "vzui/commandtable.h"
#include "vzui/uimdiframe_commandnames.h"
#include "vzui/vzcommand.h"

#include <iterator>

namespace {

#define UIMDIFRAME_PENDING_NAME(id, handler) {id, id, #handler, true},
#define UIMDIFRAME_NAME(id, handler) {id, id, #handler, false},
#define UIMDIFRAME_ID_NAME(first, last, handler) {first, last, #handler, false},
#define UIMDIFRAME_PENDING_ID_NAME(first, last, handler) {first, last, #handler, true},
constexpr FrameCommandEntry kNames[] = {
    UIMDIFRAME_COMMANDS(UIMDIFRAME_PENDING_NAME) UIMDIFRAME_BUILT_COMMANDS(UIMDIFRAME_NAME)
        UIMDIFRAME_OWN_COMMANDS(UIMDIFRAME_NAME) UIMDIFRAME_ID_COMMANDS(UIMDIFRAME_PENDING_ID_NAME)
            UIMDIFRAME_BUILT_ID_COMMANDS(UIMDIFRAME_ID_NAME)
            UIMDIFRAME_OWN_ID_COMMANDS(UIMDIFRAME_ID_NAME)};
#undef UIMDIFRAME_PENDING_NAME
#undef UIMDIFRAME_PENDING_ID_NAME
#undef UIMDIFRAME_NAME
#undef UIMDIFRAME_ID_NAME

} // namespace

const FrameCommandEntry* FrameCommandEntries() { return kNames; }
std::size_t FrameCommandEntryCount() { return std::size(kNames); }

const owl::TResponseTableEntry* UIMDIFrame::CommandTableEntries()
{
    using TMyClass = UIMDIFrame;
#define UIMDIFRAME_ENTRY(id, handler) EV_COMMAND(id, handler), EV_COMMAND_ENABLE(id, CeCommand),
#define UIMDIFRAME_ID_ENTRY(first, last, handler)                                                                     \
    EV_COMMAND_RANGE(first, last, handler), EV_COMMAND_ENABLE_RANGE(first, last, CeCommand),
    static const owl::TResponseTableEntry entries[] = {
        // The debugger's enablers come first so that they win over the general one.
        EV_COMMAND_ENABLE_RANGE(CM_DEBUGFIRST, CM_DEBUGLAST, CeDebugCommand),
        UIMDIFRAME_COMMANDS(UIMDIFRAME_ENTRY) UIMDIFRAME_BUILT_COMMANDS(UIMDIFRAME_ENTRY)
            UIMDIFRAME_OWN_COMMANDS(UIMDIFRAME_ENTRY)
            UIMDIFRAME_ID_COMMANDS(UIMDIFRAME_ID_ENTRY) UIMDIFRAME_BUILT_ID_COMMANDS(UIMDIFRAME_ID_ENTRY)
            UIMDIFRAME_OWN_ID_COMMANDS(UIMDIFRAME_ID_ENTRY)
        // Tile, Cascade and Reset Windows are grayed only when this build cannot run them;
        // the MDI client answers them.
        EV_COMMAND_ENABLE(CM_WINDOWTILE, CeCommand),
        EV_COMMAND_ENABLE(CM_WINDOWCASCADE, CeCommand),
        owl::TResponseTableEntry{}};
#undef UIMDIFRAME_ENTRY
#undef UIMDIFRAME_ID_ENTRY
    return entries;
}

void UIMDIFrame::CeCommand(TCommandEnabler& ce)
{
    const UINT id = ce.GetId();
    // The output items are built with their states each time their popup opens.
    if (id >= CM_OUTPUT0 && id <= CM_HIDEALLOUTPUTS)
        return;
    const CommandRow* row = FindCommandRow(id);
    bool enabled = IsCommandAvailable(id);
    const bool tracked = row && row->rule != CommandRule::Untracked && VZCmdInterface::GetCommandHandler();
    if (enabled && tracked)
        enabled = VZCmdInterface::IsEnabled(id);
    ce.Enable(enabled);
    if (tracked && (row->rule == CommandRule::Palette || row->rule == CommandRule::FullScreen))
        ce.SetCheck(VZCmdInterface::IsChecked(id) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void UIMDIFrame::CeDebugCommand(TCommandEnabler&) {}

// The handlers below belong to commands whose work this build does not hold yet: their
// items are grayed, and the keys of those without an item reach a handler that does
// nothing (see IsCommandAvailable).
#define UIMDIFRAME_NOT_YET(id, handler)                                                                                \
    void UIMDIFrame::handler() {}
UIMDIFRAME_COMMANDS(UIMDIFRAME_NOT_YET)
#undef UIMDIFRAME_NOT_YET
void UIMDIFrame::CmDebugAttach(UINT) {}
