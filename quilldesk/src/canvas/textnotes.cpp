#include "canvas/textnotes.h"

#include <cmath>
#include <cstring>

#include "model/uiprog.h"
#include "vzcommon/uirsrc.h"

TextNoteFontHandle::TextNoteFontHandle(const VZTextUI& note, int zoom)
{
    LOGFONT lf{};
    const FontObject* fallback = FindFont("default_textnotes");
    if (note.hasFont && !note.font.faceName.empty()) {
        std::strncpy(lf.lfFaceName, note.font.faceName.c_str(), LF_FACESIZE - 1);
        lf.lfHeight = note.font.size > 0 ? -note.font.size : note.font.size;
        lf.lfWeight = note.font.weight;
        lf.lfItalic = note.font.italic ? 1 : 0;
    } else if (fallback) {
        std::strncpy(lf.lfFaceName, fallback->GetFaceName(), LF_FACESIZE - 1);
        lf.lfHeight = fallback->GetRequestedHeight();
        lf.lfWeight = fallback->GetWeight();
        lf.lfItalic = fallback->IsItalic() ? 1 : 0;
    } else {
        std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
    }
    if (lf.lfHeight == 0)
        lf.lfHeight = -13;
    // Zoomed in floating point and truncated toward zero, but never below one pixel.
    double h = std::trunc(static_cast<double>(lf.lfHeight) * zoom / 100.0);
    if (h == 0)
        h = lf.lfHeight < 0 ? -1 : 1;
    lf.lfHeight = static_cast<LONG>(h);
    height_ = lf.lfHeight;
    font_ = ::CreateFontIndirect(&lf);
}

TextNoteFontHandle::~TextNoteFontHandle()
{
    if (font_)
        ::DeleteObject(font_);
}
