/*
 * Builds fonts, pens and brushes from constant tables, keeps them in owning containers and finds
 * them by name. The objects are made through replaceable creator pointers, so a creator must be
 * set before the table it is to affect is built. The font container is registered from outside,
 * while pens and brushes build theirs on the first lookup. A font is measured as it is created, so
 * its metrics describe the font actually obtained.
 */
#include "vzcommon/uirsrc.h"
#include "vzcommon/uirsrc_find.h"

#include "vzcommon/msgbox.h"

#include <cstdio>
#include <cstring>

namespace {

Fonts* g_pFonts = nullptr;
VZFontCreator g_createFont = CreateFontIndirect;
VZPenCreator g_createPen = CreatePen;
VZBrushCreator g_createBrush = CreateSolidBrush;

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

} // namespace

// A height of -12 stays as it is, while -5 and 10 both become -8. Negative heights ask for
// character height without internal leading.
FontObject::FontObject(const char* name, const char* face, int height, int weight, int italic, HDC hdc)
    : m_name(name), m_face(face), m_requestedHeight(height >= -7 ? -8 : height), m_italic(italic ? 1 : 0)
{
    CreateAndMeasure(hdc, weight);
}

// The face and weight come from the other font's handle, so a copy of a fallback font follows the
// fallback's face. The stored values serve when the handle reports none.
FontObject::FontObject(const char* name, const FontObject& other)
    : m_name(name), m_requestedHeight(other.m_requestedHeight), m_italic(other.m_italic)
{
    LOGFONT lf = {};
    GetObject(other.m_hFont, sizeof lf, &lf);
    m_face = lf.lfFaceName[0] ? lf.lfFaceName : static_cast<const char*>(other.m_face);
    CreateAndMeasure(nullptr, lf.lfWeight ? lf.lfWeight : other.m_weight);
}

void FontObject::CreateAndMeasure(HDC hdc, int weight)
{
    LOGFONT lf = {};
    lf.lfHeight = m_requestedHeight;
    lf.lfWeight = weight;
    lf.lfItalic = m_italic;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", static_cast<const char*>(m_face));
    m_hFont = g_createFont(&lf);
    if (m_hFont == nullptr) {
        // Never hand out a null font: its users select and measure it without checking.
        m_hFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        m_bFallback = true;
    }
    const bool ownDC = hdc == nullptr;
    HWND hDesktop = GetDesktopWindow();
    if (ownDC)
        hdc = GetDC(hDesktop);
    // The old font goes back into the device context afterwards: the context may be the caller's,
    // and a font still selected cannot be deleted properly.
    HGDIOBJ hOld = SelectObject(hdc, m_hFont);
    TEXTMETRIC tm = {};
    GetTextMetrics(hdc, &tm);
    // A cell height of 16 with internal leading 3 gives 13.
    m_height = tm.tmHeight - tm.tmInternalLeading;
    m_internalLeading = tm.tmInternalLeading;
    // Replaces the requested weight with that of the selected font, which can differ.
    m_weight = tm.tmWeight;
    SIZE extent = {};
    GetTextExtentPoint32(hdc, kAlphabet, 52, &extent);
    // Mean width over the 52 letters, rounded down: an extent of 370 gives 7.
    m_avgWidth = static_cast<int>(LOWORD(static_cast<DWORD>(extent.cx))) / 52;
    SelectObject(hdc, hOld);
    if (ownDC)
        ReleaseDC(hDesktop, hdc);
}

FontObject::~FontObject()
{
    // The fallback is a stock object that this class does not own.
    if (!m_bFallback)
        DeleteObject(m_hFont);
}

// The name pointer is kept, not copied, so the string must outlive the pen; brushes do the same.
PenObject::PenObject(const char* name, int style, int width, COLORREF colour)
    : m_name(name), m_style(style), m_width(width), m_colour(colour), m_hPen(g_createPen(style, width, colour))
{
}

PenObject::~PenObject() { DeleteObject(m_hPen); }

void PenObject::SetWidth(int width)
{
    // The new pen is made before the old one goes, so a failure leaves the old handle and width in
    // place. After success, handles fetched earlier are invalid.
    HPEN hNew = g_createPen(m_style, width, m_colour);
    if (hNew == nullptr)
        return;
    DeleteObject(m_hPen);
    m_hPen = hNew;
    m_width = width;
}

BrushObject::BrushObject(const char* name, COLORREF colour)
    : m_hBrush(g_createBrush(colour)), m_colour(colour), m_name(name)
{
}

BrushObject::~BrushObject() { DeleteObject(m_hBrush); }

Fonts::Fonts(const FontDef* table)
{
    // The end of the table is marked by a null face here, but by a null name for pens and brushes.
    for (const FontDef* row = table; row->face != nullptr; ++row) {
        auto font = std::make_unique<FontObject>(row->name, row->face, row->height, row->weight);
        if (!font->IsCreated())
            MessageBoxPrintf("Unable to create font %s", "Error!", MB_ICONEXCLAMATION, row->name);
        m_fonts.push_back(std::move(font));
    }
}

FontObject* Fonts::FindFont(const char* name) const
{
    return FindNamed(m_fonts, name);
}

// Takes ownership of the font, which must not already be in the container: replacing would delete
// it before it is added again.
void Fonts::AddFont(FontObject* font, int bReplace)
{
    if (bReplace == 1) {
        FontObject* old = FindNamed(m_fonts, font->GetName());
        // Compares addresses, so just the font found is removed and later ones of equal name stay.
        std::erase_if(m_fonts, [old](const auto& f) { return f.get() == old; });
    }
    m_fonts.emplace_back(font);
}

Pens::Pens(const PenDef* table)
{
    for (const PenDef* row = table; row->name != nullptr; ++row) {
        auto pen = std::make_unique<PenObject>(row->name, row->style, row->width, row->colour);
        // A failed pen is reported but still added, so a lookup can return an object with a null
        // handle.
        if (pen->GetHandle() == nullptr)
            MessageBoxPrintf("Unable to create pen %s", "Error!", MB_ICONEXCLAMATION, row->name);
        m_pens.push_back(std::move(pen));
    }
}

PenObject* Pens::FindPen(const char* name) const
{
    return FindNamed(m_pens, name);
}

Brushes::Brushes(const BrushDef* table)
{
    for (const BrushDef* row = table; row->name != nullptr; ++row) {
        auto brush = std::make_unique<BrushObject>(row->name, row->colour);
        if (brush->GetHandle() == nullptr)
            MessageBoxPrintf("Unable to create brush %s", "Error!", MB_ICONEXCLAMATION, row->name);
        m_brushes.push_back(std::move(brush));
    }
}

BrushObject* Brushes::FindBrush(const char* name) const
{
    return FindNamed(m_brushes, name);
}

// Affects fonts created from now on; existing ones keep their handles.
VZFontCreator VZSetFontCreator(VZFontCreator create)
{
    VZFontCreator old = g_createFont;
    g_createFont = create ? create : CreateFontIndirect;
    return old;
}

VZPenCreator VZSetPenCreator(VZPenCreator create)
{
    VZPenCreator old = g_createPen;
    g_createPen = create ? create : CreatePen;
    return old;
}

VZBrushCreator VZSetBrushCreator(VZBrushCreator create)
{
    VZBrushCreator old = g_createBrush;
    g_createBrush = create ? create : CreateSolidBrush;
    return old;
}

Fonts* GetFonts() { return g_pFonts; }
// Stores the pointer without deleting the previous container.
void SetFonts(Fonts* pFonts) { g_pFonts = pFonts; }

Pens& GetPens()
{
    static Pens pens;
    return pens;
}

Brushes& GetBrushes()
{
    static Brushes brushes;
    return brushes;
}

// Gives null until a font container is registered, unlike pens and brushes, which create theirs on
// demand.
FontObject* FindFont(const char* name) { return g_pFonts ? g_pFonts->FindFont(name) : nullptr; }
PenObject* FindPen(const char* name) { return GetPens().FindPen(name); }
BrushObject* FindBrush(const char* name) { return GetBrushes().FindBrush(name); }
