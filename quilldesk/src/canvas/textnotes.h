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
    // Scaled by numerator / denominator (a printer's resolution over the screen's).
    TextNoteFontHandle(const VZTextUI& note, int numerator, int denominator);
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

// The in-place editor of a note: a multi-line edit control the user can resize by its
// border, over the note's rectangle in the pane.
class VZEdit {
public:
    ~VZEdit();
    bool Create(DWORD style, const RECT& rect, HWND parent);
    HWND GetHandle() const { return hwnd_; }
    // The window rectangle in the parent's client coordinates.
    RECT GetRectInParent() const;

private:
    HWND hwnd_ = nullptr;
};

// What a note holds while it is edited: its text and rectangle (model units), and the open
// editor. The pane makes one when it opens the editor and deletes it when the edit ends.
class VZTextBase {
public:
    // The most characters a note keeps (its record's limit).
    static constexpr int MaxText = 2047;

    explicit VZTextBase(VZTextUI& note);
    virtual ~VZTextBase();

    // Opens the editor over the device rectangle of the parent; 1 when it is open.
    int BeginEdit(HWND parent, int left, int top, int right, int bottom, int zoom);
    // Stores the edited text into the note and gives the editor's final rectangle in the
    // parent's device coordinates; false (nothing changed) when no editor is open.
    bool EndEdit(RECT& out);
    // Whether an editor is open and the device point lies in it.
    bool HitEdit(int x, int y) const;
    HWND GetEditWindow() const { return edit_ ? edit_->GetHandle() : nullptr; }
    VZTextUI& Note() const { return note_; }

private:
    VZTextUI& note_;
    VZEdit* edit_ = nullptr;
    HFONT font_ = nullptr;
};
