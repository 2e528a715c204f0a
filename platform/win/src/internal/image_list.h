// Image lists: the layer's own objects behind HIMAGELIST.
#pragma once

#include "win/commctrl.h"

#include <QImage>

namespace win::detail {

// The image at index with its mask applied as transparency, or a null image.
QImage ImageListImage(HIMAGELIST list, int index);
QSize ImageListCellSize(HIMAGELIST list);
// Appends one image (transparent where its alpha is 0); returns its index or -1.
int AddImageToList(HIMAGELIST list, const QImage& image);

}  // namespace win::detail
