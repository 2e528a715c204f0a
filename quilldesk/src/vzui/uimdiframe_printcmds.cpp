// The frame's print commands: the flow of the active page, the printer setup, after which
// the active page measures its page grid on the chosen paper, and the reports of the
// current program.
#include "vzui/uimdiframe.h"

#include "canvas/editchild.h"
#include "canvas/pageprint.h"
#include "canvas/printservices.h"
#include "canvas/reports.h"
#include "model/uiprog.h"
#include "vzui/pagecommands.h"


namespace {

// Prints one report of the frame's current program; without one, status text 33 and a beep.
void PrintCurrentProgram(UIMDIFrame& frame, void (*print)(Program*))
{
    Program* program = frame.GetCurrentProgram();
    if (!program) {
        frame.SetStatusTextById(33, 1);
        ::MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    print(program);
}

} // namespace

void UIMDIFrame::CmPrintFlow()
{
    PageGridWidth = 0;
    PageGridHeight = 0;
    auto* pane = dynamic_cast<EditChild*>(ActivePagePane(*this, true));
    if (!pane)
        return;
    Program* program = pane->GetProgram();
    const bool wasModified = program && program->IsModified();
    pane->SetPrinterChanged();
    const std::string file = PrintPage(pane->GetPage());
    // The print took the page's display objects; they come back with the lines as they were.
    pane->RebuildKeepingLines();
    // Printing never makes a program count as changed.
    if (program && !wasModified)
        program->ClearModified();
    // Where the flow went, said once the rebuild's progress texts are done; a print
    // cancelled or refused leaves no word of an earlier one.
    SetStatusText(file.empty() ? "" : ("Flow printed into " + file).c_str(), 0);
}

void UIMDIFrame::CmPrintSetup()
{
    PageGridWidth = 0;
    PageGridHeight = 0;
    PrintSetup();
    RecalcAllChildren();
    // The paper may have changed: the active page measures its page grid again. A printer
    // choice changes no program: the lines keep their routes, and an unchanged program is
    // marked unchanged again.
    if (auto* pane = dynamic_cast<EditChild*>(PagePaneOf(ActivePageWindow()))) {
        Program* program = pane->GetProgram();
        const bool wasModified = program && program->IsModified();
        pane->SetPrinterChanged();
        pane->RebuildKeepingLines();
        if (program && !wasModified)
            program->ClearModified();
    }
}

void UIMDIFrame::CmPrintSuperBlocks() { PrintCurrentProgram(*this, PrintSuperBlockReport); }

void UIMDIFrame::CmPrintBlockDetails() { PrintCurrentProgram(*this, PrintBlockReport); }

void UIMDIFrame::CmPrintItems() { PrintCurrentProgram(*this, PrintVoiceFaxScript); }
