// Text notes on the canvas: the font a note draws with, made from what the model keeps of
// it.
#pragma once

#include <windows.h>

class VZTextUI;

// The note's own font for one drawing or editing; deleted at the end of the scope. A note
// without a usable font description draws with the default "default_textnotes" font.
class TextNoteFontHandle {
public:
    // zoom: the percent the height is scaled by (the editor's font), 100 for drawing.
    explicit TextNoteFontHandle(const VZTextUI& note, int zoom = 100);
    ~TextNoteFontHandle();
    TextNoteFontHandle(const TextNoteFontHandle&) = delete;
    TextNoteFontHandle& operator=(const TextNoteFontHandle&) = delete;
    HFONT Get() const { return font_; }
    // The LOGFONT height used, after zooming (never 0: at least one pixel).
    LONG Height() const { return height_; }

private:
    HFONT font_ = nullptr;
    LONG height_ = 0;
};
