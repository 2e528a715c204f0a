// The handler each id of the main frame's table reaches, by name, as the frame's command
// lists give it (vzui/uimdiframe_commandlist.h).
#pragma once

#include <windows.h>

#include <cstddef>

struct FrameCommandEntry {
    UINT first, last;
    const char* handler;
    bool noAction;  // the debugger's: answered, and nothing follows
};
const FrameCommandEntry* FrameCommandEntries();
std::size_t FrameCommandEntryCount();
