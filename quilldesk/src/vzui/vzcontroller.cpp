#include "vzui/vzcontroller.h"

namespace {
VZController* g_controller = nullptr;
}

VZController* VZController::Get() { return g_controller; }
void VZController::Set(VZController* controller) { g_controller = controller; }
