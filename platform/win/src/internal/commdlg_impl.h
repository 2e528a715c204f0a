// Shared by the common dialogs' sources: the error CommDlgExtendedError reports.
#pragma once

#include "win/types.h"

namespace win::detail {

void SetCommDlgError(DWORD error);

}  // namespace win::detail
