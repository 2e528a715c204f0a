// The main frame's user messages: the engine's notification and the requests the rest of
// the designer sends the frame.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr UINT LayoutChildrenMessage = 2024;   // lay out tool bar, status line, MDI client
constexpr UINT EngineNotifyMessage = 2025;     // wParam code, lParam the code's data
constexpr UINT CapabilityQuery = 2026;         // answered 1 by the frame, 2 by MDI children
constexpr UINT ShowBlockMessage = 2027;        // wParam -1 or 0, lParam ShowBlockRecord*
constexpr UINT OpenProgramFileMessage = 2028;  // lParam the file path
constexpr UINT ProgramChangedMessage = 2029;   // nothing to do; sent after model changes
constexpr UINT EngineBusyTextMessage = 2030;   // lParam a text
constexpr UINT ArrangeChildrenMessage = 2031;  // 0 tile, 1 cascade, others nothing
constexpr UINT FrameMessage2126 = 2126;        // nothing
constexpr UINT GroupIconChosenMessage = 1232;  // lParam the GroupIcon
constexpr UINT QueryActiveCanvasMessage = 1234; // answers the active page pane or 0

// The window system's non-client mouse move.
constexpr UINT NonClientMouseMove = 0x00A0;

// Timer 7 of the main frame: the controller's auto-save tick.
constexpr UINT AutoSaveTimerId = 7;

// Message 2027's record.
struct ShowBlockRecord {
    char name[128];      // "page$block" or "block"
    std::int32_t action; // low 16 bits: 1 show, 2 toggle mark, 4 mark, 8 unmark, 16 current, 32 forget current
};

// Codes of message 2025.
enum EngineNotifyCode : int {
    EngineBlockChanged = 1,
    EngineBusy = 3,
    EngineIdle = 4,
    EngineStatusText = 5,
    EngineGroupsChanged = 6,
    EngineProgramChanged = 7,
    EngineBlockDefinitionChanged = 8,
    EngineShowMainPage = 9,
    EngineShowPage = 10,
    EngineImportsChanged = 11,
};

// The designer's cursor hook for the engine's busy notices: does nothing and answers 1.
int SetCursorShape(int kind, int reserved, int systemCursorId);
