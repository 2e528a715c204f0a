// The real designer with a program page open in a page window (the flow of
// PageWindowTest), and commands sent to the frame as a menu or a command message sends them.
#pragma once

#include "../canvas/page_fixture.h"

#include "model/clipboardprogram.h"

#include <win/dialog_testing.h>

#include <string>
#include <vector>

class PageCommandTest : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        Start();
        Frame()->MoveWindow(0, 0, 900, 640, true);
        pane = Open(MakeFlowFile());
        ASSERT_NE(pane, nullptr);
        page = pane->GetPage();
        // The clipboard is the process's and outlives a designer: each test starts with it
        // empty, as a designer's first start does.
        if (ClipboardProgram* clipboard = UIMDIFrame::Clipboard())
            clipboard->Empty();
        win::test::ClearMessageBoxes();
        win::test::ClearMessageBeeps();
        win::test::ClearDialogsShown();
    }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    PowerBlock* Named(const char* name) { return page->FindPowerBlock(name); }
    PowerBlock* OfType(int type)
    {
        for (PowerBlock* b : page->blocks)
            if (b->type == type)
                return b;
        return nullptr;
    }
    void Select(std::initializer_list<UIObject*> objects)
    {
        pane->ClearSelection();
        for (UIObject* o : objects)
            pane->SelectObject(o, false, 1);
    }
    static std::vector<std::string> Boxes()
    {
        return win::test::MessageBoxTexts();
    }
    void SetOption(unsigned bit, bool on) { app->SetOption(bit, on); }
    bool Grayed(UINT id) { return GetMenuState(Frame()->GetMenu(), id, MF_BYCOMMAND) & MF_GRAYED; }

    EditChild* pane = nullptr;
    Page* page = nullptr;
};
