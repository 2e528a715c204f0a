/*
 * Builds the fonts of text notes and runs their in-place editing. BeginEdit opens an edit control
 * over the note's rectangle, gives it the note's text and a zoomed font, and keeps both until
 * EndEdit writes the text back and returns the rectangle the user left. Destroying VZTextBase
 * earlier closes the editor without storing its text. Widening by the window frame on opening and
 * narrowing by it on closing must stay matched, or the note would change size with each edit.
 */
#include "canvas/textnotes.h"

#include <cmath>
#include <cstring>
#include <string>

#include "model/uiprog.h"
#include "vzcommon/uirsrc.h"

TextNoteFontHandle::TextNoteFontHandle(const VZTextUI& note, int zoom) : TextNoteFontHandle(note, zoom, 100) {}

TextNoteFontHandle::TextNoteFontHandle(const VZTextUI& note, int numerator, int denominator)
{
    LOGFONT lf{};
    const FontObject* fallback = FindFont("default_textnotes");
    if (note.hasFont && !note.font.faceName.empty()) {
        // Copying at most LF_FACESIZE - 1 characters into the zeroed LOGFONT keeps the name
        // terminated.
        std::strncpy(lf.lfFaceName, note.font.faceName.c_str(), LF_FACESIZE - 1);
        // A negative height asks Windows for character height rather than cell height, so a
        // positive size is negated and a negative one is kept.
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
    // Height 0 would let Windows pick a default size, and scaling could not change it.
    if (lf.lfHeight == 0)
        lf.lfHeight = -13;
    // Scaled in floating point and truncated toward zero, but never below one pixel.
    if (denominator <= 0)
        numerator = denominator = 1;
    // At 35 percent, -13 becomes -4.55 and is cut to -4, while -1 is cut to 0 and set back to -1
    // below, keeping its sign.
    double h = std::trunc(static_cast<double>(lf.lfHeight) * numerator / denominator);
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

// ---- VZEdit -----------------------------------------------------------------------------

VZEdit::~VZEdit()
{
    if (hwnd_)
        ::DestroyWindow(hwnd_);
}

bool VZEdit::Create(DWORD style, const RECT& r, HWND parent)
{
    // A second call keeps the existing window and ignores the new style and rectangle.
    if (!hwnd_)
        hwnd_ = ::CreateWindowEx(WS_EX_LEFT, "edit", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent, nullptr, ::GetModuleHandle(nullptr), nullptr);
    return hwnd_ != nullptr;
}

RECT VZEdit::GetRectInParent() const
{
    RECT r{};
    if (!hwnd_)
        return r;
    ::GetWindowRect(hwnd_, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    HWND parent = ::GetParent(hwnd_);
    ::ScreenToClient(parent, &a);
    ::ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// ---- VZTextBase -------------------------------------------------------------------------

VZTextBase::VZTextBase(VZTextUI& note) : note_(note) {}

VZTextBase::~VZTextBase()
{
    delete edit_;
    if (font_)
        ::DeleteObject(font_);
}

int VZTextBase::BeginEdit(HWND parent, int left, int top, int right, int bottom, int zoom)
{
    // An open editor is kept as it is, and the new rectangle and zoom are ignored.
    if (edit_)
        return 1;
    const int fx = ::GetSystemMetrics(SM_CXFRAME), fy = ::GetSystemMetrics(SM_CYFRAME);
    // Grown by the sizing frame so that the note's area stays inside it: with a 4-pixel frame, 100
    // to 200 becomes 96 to 204.
    const RECT r{left - fx, top - fy, right + fx, bottom + fy};
    auto* edit = new VZEdit;
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_THICKFRAME | ES_MULTILINE | ES_AUTOVSCROLL, r, parent)) {
        delete edit;
        return 0;
    }
    edit_ = edit;
    TextNoteFontHandle zoomed(note_, zoom);
    LOGFONT lf{};
    ::GetObject(zoomed.Get(), sizeof lf, &lf);
    // The edit control does not own its font, and zoomed deletes its own on return, so a copy is
    // made that lives as long as the editor.
    font_ = ::CreateFontIndirect(&lf);
    ::SendMessage(edit_->GetHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    ::SendMessage(edit_->GetHandle(), EM_LIMITTEXT, MaxText, 0);
    ::SetWindowText(edit_->GetHandle(), note_.text);
    ::SetFocus(edit_->GetHandle());
    ::SendMessage(edit_->GetHandle(), WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    ::SendMessage(edit_->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    return 1;
}

bool VZTextBase::EndEdit(RECT& out)
{
    if (!edit_)
        return false;
    HWND hwnd = edit_->GetHandle();
    const int length = ::GetWindowTextLength(hwnd);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    ::GetWindowText(hwnd, text.data(), length + 1);
    // GetWindowTextLength may report more than is copied, so the string is cut at its first
    // terminator.
    text.resize(std::strlen(text.c_str()));
    note_.SetText(text.c_str());
    const int fx = ::GetSystemMetrics(SM_CXFRAME), fy = ::GetSystemMetrics(SM_CYFRAME);
    RECT r = edit_->GetRectInParent();
    r = RECT{r.left + fx, r.top + fy, r.right - fx, r.bottom - fy};
    // A note dragged very small keeps its left and top edges and grows to four frame widths: with
    // a 4-pixel frame, a width of 5 becomes 16.
    if (r.right - r.left < 4 * fx)
        r.right = r.left + 4 * fx;
    if (r.bottom - r.top < 4 * fy)
        r.bottom = r.top + 4 * fy;
    out = r;
    // The control goes before the font, which it uses until it is destroyed.
    delete edit_;
    edit_ = nullptr;
    if (font_)
        ::DeleteObject(font_);
    font_ = nullptr;
    return true;
}

bool VZTextBase::HitEdit(int x, int y) const
{
    if (!edit_)
        return false;
    const RECT r = edit_->GetRectInParent();
    // The right and bottom edges lie outside, as usual for a RECT.
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}
