/*
 * Keeps the run's one controller and two installed function pointers, owning none of them.
 * SetFactory must precede MakeRegistered, which ignores the factory's return value and answers
 * with whatever was registered through Set, possibly null.
 */
#include "vzui/vzcontroller.h"

namespace {
VZController* g_controller = nullptr;
VZController::Factory g_factory = nullptr;
VZController::RefusedStart g_refusedStart = nullptr;
}

VZController* VZController::Get() { return g_controller; }
void VZController::Set(VZController* controller) { g_controller = controller; }
void VZController::SetFactory(Factory make) { g_factory = make; }
VZController* VZController::MakeRegistered()
{
    if (!g_controller && g_factory) g_factory();
    return g_controller;
}
void VZController::SetRefusedStart(RefusedStart end) { g_refusedStart = end; }
void VZController::EndRefusedStart(const char* commandLine)
{
    if (g_refusedStart) g_refusedStart(commandLine);
}
