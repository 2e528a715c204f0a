// The frame's Close and Exit: a running note edit is kept, then the window's own close
// check runs (the save question of a changed program).
#include "vzui/uimdiframe.h"

#include "canvas/objectchild.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"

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
