// The frame's font commands for text notes: the font of the selected notes and the
// default font new notes take.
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

void UIMDIFrame::CmDefaultTextNoteFont()
{
    const FontObject* current = FindFont("default_textnotes");
    Fonts* fonts = GetFonts();
    if (!current || !fonts)
        return;
    FontObject* chosen = ChooseFontObject(*current, GetHandle());
    if (!chosen)
        return;
    fonts->AddFont(chosen, 1);
    RecalcAllChildren();
    RefreshAllChildren();
}
