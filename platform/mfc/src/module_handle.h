#pragma once

#include "win/types.h"

namespace mfc::detail {

// The handle of the module that holds this copy of the framework (as GetModuleHandle gives it).
HINSTANCE FindOwnModule();

}  // namespace mfc::detail
