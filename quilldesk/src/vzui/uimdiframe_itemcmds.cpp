// The Define menu's item commands: the controller runs the voice and fax item dialogs of the
// active application.
#include "vzui/uimdiframe.h"

#include "vzui/vzcontroller.h"

void UIMDIFrame::CmVoiceItems()
{
    if (VZController* controller = VZController::Get())
        controller->DefineVoiceItems();
}

void UIMDIFrame::CmFaxItems()
{
    if (VZController* controller = VZController::Get())
        controller->DefineFaxItems();
}
