/*
 * Keeps a note's edges, font and text; both setters call SetModified even when the values are
 * unchanged.
 */
#include "model/uiprog.h"

VZTextUI::VZTextUI(Page* page, std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b, const TextNoteFont& f)
    : left(l), right(r), top(t), bottom(b), font(f), hasFont(true)
{
    // Sets the back pointer only; the page's textNotes list, which saving walks, is not touched
    // here.
    owner = page;
}

void VZTextUI::GetRect(std::int32_t& l, std::int32_t& r, std::int32_t& t, std::int32_t& b) const
{
    l = left;
    r = right;
    t = top;
    b = bottom;
}

void VZTextUI::SetRect(std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b)
{
    left = l;
    right = r;
    top = t;
    bottom = b;
    SetModified();
}

void VZTextUI::SetText(const char* t)
{
    // Null is stored as an empty text.
    text = t ? t : "";
    SetModified();
}
