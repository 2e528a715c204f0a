// Ends a designer started in the test's process as the program ends: its frame closed as the
// user closes it, the application object gone, and the WM_QUIT that closing posted taken as the
// program's own message loop would take it. Left queued, that message would end the next
// message pump of the process, a later test's print job say, as if the user had cancelled it.
#pragma once

#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <win/testing.h>
#include <windows.h>

#include <memory>

inline void EndDesigner(std::unique_ptr<UIApp>& app)
{
    if (app) {
        if (UIMDIFrame* frame = app->GetMainFrame(); frame && frame->GetHandle())
            frame->SendMessage(WM_CLOSE);
        win::test::ProcessEvents();
        app.reset();
    }
    // Also when the test ended the designer itself (File > Exit) and dropped it.
    MSG quit;
    while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}
