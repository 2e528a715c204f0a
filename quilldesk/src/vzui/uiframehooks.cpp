/*
 * Answers the model's callbacks by looking up the main frame, the controller or the snap function
 * afresh at each call. Where one is absent, the notification is dropped, the version text is empty
 * or the point stays as it was, so the model needs no check of its own.
 */
#include "vzui/uiframehooks.h"
#include "vzui/uipane.h"

#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/uisettings.h"
#include "vzui/uicommandlink.h"
#include "vzui/vzcontroller.h"

void FrameModelHooks::NotifyObjectChanged(UIObject* object, int kind, int flags) {
    if (UIMDIFrame* frame = UIApp::MainFrame()) frame->NotifyObjectChanged(object, kind, flags);
}

void FrameModelHooks::ModifiedChanged() {
    if (UIMDIFrame* frame = UIApp::MainFrame()) frame->UpdateWindowTitles();
    // Runs even without a frame, since only the titles depend on one.
    commandlink::RefreshCommands();
}

int FrameModelHooks::ProfileInt(const char* section, const char* key, int defaultValue) {
    return settings::ReadInt(section, key, defaultValue);
}

const char* FrameModelHooks::ServerVersionText() {
    VZController* controller = VZController::Get();
    return controller ? controller->ServerVersionText() : "";
}

void FrameModelHooks::CopyImportToClipboard(const char* customType) {
    if (VZController* controller = VZController::Get()) controller->CopyImportToClipboard(customType);
}

void FrameModelHooks::SnapPointToGrid(Page*, POINT& point) {
    if (SnapPointFunction snap = GetSnapPointFunction()) {
        // The snap function changes its 32-bit arguments in place, so the point's fields go
        // through copies of that exact type.
        std::int32_t x = point.x, y = point.y;
        snap(x, y);
        point.x = x;
        point.y = y;
    }
}
