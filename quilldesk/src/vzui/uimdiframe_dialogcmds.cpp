// The frame's commands that run the dialogs and the help: About, the Help menu, the
// SuperBlock and verification-block commands and the comments of a page and a program.
#include "vzui/uimdiframe.h"

#include <new>

#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzui/dlgpages.h"
#include "vzui/dlgsimple.h"
#include "vzui/editmdi.h"
#include "vzui/helpcommands.h"
#include "vzui/pagecommands.h"
#include "vzui/vzcontroller.h"

namespace {

// The page window the page commands work in, after the no-page-window rule.
Program* ActiveProgram(UIMDIFrame& frame)
{
    EditMDI* window = frame.ActivePageWindowOrWarn();
    return window ? window->GetProgram() : nullptr;
}

} // namespace

void UIMDIFrame::CmAbout() { ShowAboutDialog(); }

void UIMDIFrame::CmHelpTopics() { ShowHelpTopics(GetHandle()); }

void UIMDIFrame::CmHelpOverview() { ShowHelpOverview(GetHandle()); }

void UIMDIFrame::CmUsingHelp() { ShowUsingHelp(GetHandle()); }

void UIMDIFrame::CmTutorial() { StartTutorial(GetHandle()); }

void UIMDIFrame::CmOnlineDocumentation()
{
    VZController* controller = VZController::Get();
    OpenOnlineDocumentation(GetHandle(), controller ? controller->CaptionText() : "");
}

void UIMDIFrame::CmNewSuperBlock()
{
    Program* program = ActiveProgram(*this);
    if (!program)
        return;
    for (;;) {
        char name[16] = "";
        TNamePageDialog ask(this, name, SuperBlockPageType);
        if (ask.Execute() != IDOK)
            return;
        program->Activate(); // the engine makes the page in its current program
        auto* page = new (std::nothrow) Page(program, name, SuperBlockPageType, 0);
        if (!page)
            return;
        if (!page->handle) {
            delete page; // the engine refused the name: ask again
            continue;
        }
        program->AddPage(page);
        if (!page->AddSubPageBlocks(SuperBlockPageType)) {
            program->RemovePage(page);
            return;
        }
        OpenPageWindow(program, page);
        return;
    }
}

namespace {

void DefinePages(UIMDIFrame& frame, int kind)
{
    if (Program* program = ActiveProgram(frame)) {
        TDefinePagesDialog dialog(&frame, program, kind);
        dialog.Execute();
    }
}

void ViewPages(UIMDIFrame& frame, int kind)
{
    Program* program = ActiveProgram(frame);
    if (!program)
        return;
    Page* chosen = nullptr;
    TViewPagesDialog dialog(&frame, program, &chosen, kind);
    if (dialog.Execute() != IDOK || !chosen)
        return;
    if (EditMDI* window = frame.FindPageWindow(chosen))
        frame.ActivatePageWindow(window);
    else
        frame.OpenPageWindow(program, chosen);
}

} // namespace

void UIMDIFrame::CmDefineSuperBlocks() { DefinePages(*this, SuperBlockPageType); }

void UIMDIFrame::CmDefineVerificationBlocks() { DefinePages(*this, VerificationPageType); }

void UIMDIFrame::CmViewSuperBlocks() { ViewPages(*this, SuperBlockPageType); }

void UIMDIFrame::CmViewVerificationBlocks() { ViewPages(*this, VerificationPageType); }

// The comment of the page shown in the active page window, and of its program; they last
// for the run (the SuperBlock report prints a page's).
void UIMDIFrame::CmSuperBlockComment()
{
    if (auto* pane = dynamic_cast<EditChild*>(ActivePagePane(*this, true)))
        pane->EditSuperBlockComment();
}

void UIMDIFrame::CmProgramComment()
{
    if (auto* pane = dynamic_cast<EditChild*>(ActivePagePane(*this, true)))
        pane->EditProgramComment();
}
