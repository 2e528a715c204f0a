// The frame's commands that run the engine's editors of the program's definitions:
// structures, DLL functions and custom PowerBlocks. The program file keeps what they
// define, so a change marks the program changed.
#include "vzui/uimdiframe.h"

#include "model/uiprog.h"
#include "vzplt/palettemdi.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"

#include <quillcore.h>

namespace {

// The editor over the program of the active page window (the engine's current program
// for the call); whether it changed the program's definitions.
Program* EditedProgram(UIMDIFrame& frame, int (*editor)())
{
    if (!ActivePagePane(frame, true))
        return nullptr;
    Program* program = frame.ActivePageWindow()->GetProgram();
    if (!program)
        return nullptr;
    program->Activate();
    if (editor() != qpfOK)
        return nullptr;
    program->SetModified();
    return program;
}

} // namespace

void UIMDIFrame::CmDefineStructures() { EditedProgram(*this, &qpfDefineStructureCommand); }

void UIMDIFrame::CmDefineDllFunctions() { EditedProgram(*this, &qpfDefineDLLProtoCommand); }

// The palette shows the program's groups again.
void UIMDIFrame::CmCustomPowerBlock()
{
    Program* program = EditedProgram(*this, &qpfCustomPowerBlockCommand);
    if (!program || !CurrentPalette)
        return;
    CurrentPalette->SetProgram(nullptr);
    CurrentPalette->SetProgram(program);
}
