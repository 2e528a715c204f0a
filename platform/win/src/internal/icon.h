// What an HICON of the layer holds, for the windows and controls that show icons.
#pragma once

#include "win/types.h"

#include <QImage>

namespace win::detail {

// The icon's image (null for a handle that is no icon of ours).
QImage IconImage(HICON icon);

}  // namespace win::detail
