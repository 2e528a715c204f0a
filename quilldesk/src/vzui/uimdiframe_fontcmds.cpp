// The frame's font commands: the font of the selected text notes, the default font new
// notes take, and the named fonts of the page panes and of the palette.
#include "vzui/uimdiframe.h"

#include "canvas/objectchild.h"
#include "model/uiprog.h"
#include "vzcommon/uirsrc.h"
#include "vzui/pagecommands.h"

#include <memory>
#include <vector>

namespace {

TextNoteFont NoteFontOf(const FontObject& font)
{
    TextNoteFont f;
    f.faceName = font.GetFaceName();
    f.size = font.GetRequestedHeight();
    f.weight = font.GetWeight();
    f.italic = static_cast<std::uint8_t>(font.IsItalic() ? 1 : 0);
    return f;
}

} // namespace

void UIMDIFrame::CmChangeTextNoteFont()
{
    ObjectChild* pane = ActivePagePane(*this, true);
    if (!pane)
        return;
    std::vector<VZTextUI*> notes;
    for (UIObject* o : pane->GetSelection().items())
        if (o->isA() == TextNoteClassId)
            notes.push_back(static_cast<VZTextUI*>(o));
    if (notes.empty()) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // The dialog starts from the first note's font (the default one when it has none).
    const VZTextUI& first = *notes.front();
    const FontObject* fallback = FindFont("default_textnotes");
    std::unique_ptr<FontObject> start;
    if (first.hasFont && !first.font.faceName.empty())
        start = std::make_unique<FontObject>("", first.font.faceName.c_str(), first.font.size, first.font.weight,
                                             first.font.italic);
    const FontObject* from = start ? start.get() : fallback;
    if (!from)
        return;
    std::unique_ptr<FontObject> chosen(ChooseFontObject(*from, GetHandle()));
    if (!chosen)
        return;
    const TextNoteFont font = NoteFontOf(*chosen);
    for (VZTextUI* note : notes) {
        note->font = font;
        note->hasFont = true;
        note->SetModified();
        NotifyObjectChanged(note, 1, 0);
    }
    RefreshAllChildren();
}

namespace {

// The font dialog on the named font; a chosen font takes its place in the font table (and
// so reaches the settings file at exit). Whether one was chosen.
bool ReplaceNamedFont(const char* name, HWND owner)
{
    const FontObject* current = FindFont(name);
    Fonts* fonts = GetFonts();
    if (!current || !fonts)
        return false;
    FontObject* chosen = ChooseFontObject(*current, owner);
    if (!chosen)
        return false;
    fonts->AddFont(chosen, 1);
    return true;
}

} // namespace

void UIMDIFrame::CmDefaultTextNoteFont()
{
    if (!ReplaceNamedFont("default_textnotes", GetHandle()))
        return;
    RecalcAllChildren();
    RefreshAllChildren();
}

// The page panes measure blocks in units of their font, so every page is laid out again,
// and the page grid is measured again in the new units.
void UIMDIFrame::CmPowerBlockFont()
{
    if (!ReplaceNamedFont("powerblock_label", GetHandle()))
        return;
    PageGridWidth = 0;
    PageGridHeight = 0;
    RecalcAllChildren();
    RefreshAllChildren();
}

// The palette panes' font (the block palette's tab window keeps fonts of its own).
void UIMDIFrame::CmPaletteFont() { ReplaceNamedFont("icon_label", GetHandle()); }
