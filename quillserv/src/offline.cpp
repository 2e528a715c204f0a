/*
 * Keeps one flag for the process, online until SetOffline changes it.
 */
#include "offline.h"

namespace quillserv {
namespace {
bool g_offline = false;
}

bool IsOffline() { return g_offline; }
void SetOffline(bool offline) { g_offline = offline; }

}  // namespace quillserv
