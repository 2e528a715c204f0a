// The command entries of the main frame's response table, the enabler that grays what this
// build cannot run, and the debugger's handlers, which do nothing.
#include "vzui/uimdiframe.h"

#include "vzui/commandtable.h"
#include "vzui/uimdiframe_commandnames.h"
#include "vzui/vzcommand.h"

#include <iterator>

namespace {

#define UIMDIFRAME_NO_ACTION_NAME(id, handler) {id, id, #handler, true},
#define UIMDIFRAME_NAME(id, handler) {id, id, #handler, false},
#define UIMDIFRAME_ID_NAME(first, last, handler) {first, last, #handler, false},
#define UIMDIFRAME_NO_ACTION_ID_NAME(first, last, handler) {first, last, #handler, true},
constexpr FrameCommandEntry kNames[] = {
    UIMDIFRAME_NO_ACTION_COMMANDS(UIMDIFRAME_NO_ACTION_NAME) UIMDIFRAME_COMMANDS(UIMDIFRAME_NAME)
        UIMDIFRAME_OWN_COMMANDS(UIMDIFRAME_NAME) UIMDIFRAME_NO_ACTION_ID_COMMANDS(UIMDIFRAME_NO_ACTION_ID_NAME)
            UIMDIFRAME_ID_COMMANDS(UIMDIFRAME_ID_NAME)
            UIMDIFRAME_OWN_ID_COMMANDS(UIMDIFRAME_ID_NAME)};
#undef UIMDIFRAME_NO_ACTION_NAME
#undef UIMDIFRAME_NO_ACTION_ID_NAME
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
        UIMDIFRAME_NO_ACTION_COMMANDS(UIMDIFRAME_ENTRY) UIMDIFRAME_COMMANDS(UIMDIFRAME_ENTRY)
            UIMDIFRAME_OWN_COMMANDS(UIMDIFRAME_ENTRY)
            UIMDIFRAME_NO_ACTION_ID_COMMANDS(UIMDIFRAME_ID_ENTRY) UIMDIFRAME_ID_COMMANDS(UIMDIFRAME_ID_ENTRY)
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

// The debugger's commands: the table answers them and nothing follows (Toggle Breakpoint
// would only collect the selected blocks' names for a debugger that is not there).
#define UIMDIFRAME_NO_ACTION(id, handler)                                                                              \
    void UIMDIFrame::handler() {}
UIMDIFRAME_NO_ACTION_COMMANDS(UIMDIFRAME_NO_ACTION)
#undef UIMDIFRAME_NO_ACTION
void UIMDIFrame::CmDebugAttach(UINT) {}
