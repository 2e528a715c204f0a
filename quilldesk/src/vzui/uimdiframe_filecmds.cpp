// The frame's File commands: the application commands go to the application controller,
// which finds the active application and says what it refuses; Close and Exit keep a running
// note edit, then the window's own close check runs (the save question of a changed program).
#include "vzui/uimdiframe.h"

#include "canvas/objectchild.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"
#include "vzui/vzcontroller.h"

namespace {

void CommitNoteEdit(UIMDIFrame& frame)
{
    if (ObjectChild* pane = PagePaneOf(frame.ActivePageWindow()))
        pane->EndTextNoteEdit();
}

} // namespace

void UIMDIFrame::CmFileClose()
{
    CommitNoteEdit(*this);
    TMDIClient* client = GetClientWindow();
    TMDIChild* active = client ? client->GetActiveMDIChild() : nullptr;
    if (active && active->GetHandle())
        active->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void UIMDIFrame::CmExit()
{
    CommitNoteEdit(*this);
    SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Each application command is one call of the controller; without one (a test's frame) the
// commands are grayed and do nothing.
#define UIMDIFRAME_CONTROLLER_COMMAND(handler, operation)                                                              \
    void UIMDIFrame::handler()                                                                                         \
    {                                                                                                                  \
        if (VZController* controller = VZController::Get()) controller->operation();                                   \
    }
UIMDIFRAME_CONTROLLER_COMMAND(CmFileNew, NewApplication)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileSave, SaveApplication)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileSaveAs, SaveApplicationAs)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileImport, ImportApplication)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileRemoveImport, RemoveImport)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileExport, ExportApplication)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileUndoExport, UndoExport)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileDelete, DeleteApplication)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileLocks, ShowLocks)
UIMDIFRAME_CONTROLLER_COMMAND(CmFileProperties, EditProperties)
UIMDIFRAME_CONTROLLER_COMMAND(CmAutoSaveOptions, EditAutoSaveOptions)
#undef UIMDIFRAME_CONTROLLER_COMMAND
