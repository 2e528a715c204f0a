// Named drawing resources. Every window draws with fonts, pens, brushes and bitmaps that it
// asks for by name ("normal_powerblock", "selected_goto"), so colours, widths and faces are
// decided here. Names compare case-sensitively; the oldest of equal names wins.
#pragma once

#include "vzcommon/vzstring.h"

#include <windows.h>

#include <memory>
#include <vector>

class FontObject {
public:
    // A height of -7 or more (any positive height too) becomes -8. A font that cannot be
    // created falls back to the system's default font, so the handle is always usable.
    FontObject(const char* name, const char* face, int height, int weight, int italic = 0, HDC hdc = nullptr);
    // The font of another under a new name, with its requested height and italic flag.
    FontObject(const char* name, const FontObject& other);
    ~FontObject();
    FontObject(const FontObject&) = delete;
    FontObject& operator=(const FontObject&) = delete;

    const char* GetName() const { return m_name; }
    const char* GetFaceName() const { return m_face; }
    HFONT GetHandle() const { return m_hFont; }
    operator HFONT() const { return m_hFont; }
    int GetHeight() const { return m_height; }  // cell height less internal leading
    int GetAverageWidth() const { return m_avgWidth; }
    int GetInternalLeading() const { return m_internalLeading; }
    int GetWeight() const { return m_weight; }
    int GetRequestedHeight() const { return m_requestedHeight; }
    int IsItalic() const { return m_italic; }
    // Whether the requested font could be created (else the handle is the fallback).
    bool IsCreated() const { return !m_bFallback; }

private:
    void CreateAndMeasure(HDC hdc, int weight);

    CString m_name;
    CString m_face;
    HFONT m_hFont = nullptr;
    bool m_bFallback = false;
    int m_height = 0;
    int m_avgWidth = 0;
    int m_internalLeading = 0;
    int m_weight = 0;
    int m_requestedHeight = 0;
    unsigned char m_italic = 0;
};

class PenObject {
public:
    PenObject(const char* name, int style, int width, COLORREF colour);
    ~PenObject();
    PenObject(const PenObject&) = delete;
    PenObject& operator=(const PenObject&) = delete;

    const char* GetName() const { return m_name; }
    HPEN GetHandle() const { return m_hPen; }
    operator HPEN() const { return m_hPen; }
    int GetWidth() const { return m_width; }
    COLORREF GetColour() const { return m_colour; }
    // Recreates the pen with another width (the divider takes the system's border height).
    void SetWidth(int width);

private:
    const char* m_name;
    int m_style;
    int m_width;
    COLORREF m_colour;
    HPEN m_hPen;
};

class BrushObject {
public:
    BrushObject(const char* name, COLORREF colour);
    ~BrushObject();
    BrushObject(const BrushObject&) = delete;
    BrushObject& operator=(const BrushObject&) = delete;

    const char* GetName() const { return m_name; }
    HBRUSH GetHandle() const { return m_hBrush; }
    operator HBRUSH() const { return m_hBrush; }
    COLORREF GetColour() const { return m_colour; }

private:
    HBRUSH m_hBrush;
    COLORREF m_colour;
    const char* m_name;
};

class BitmapObject {
public:
    // Loads the bitmap resource of the name from the program, else from the bitmap
    // library; a failed load leaves no bitmap and a size of 0.
    explicit BitmapObject(const char* name);
    ~BitmapObject();
    BitmapObject(const BitmapObject&) = delete;
    BitmapObject& operator=(const BitmapObject&) = delete;

    const char* GetName() const { return m_name; }
    HBITMAP GetHandle() const { return m_hBitmap; }
    operator HBITMAP() const { return m_hBitmap; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    CString m_name;
    HBITMAP m_hBitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// Rows of the constant tables; each ends with a row without name (fonts: without face).
struct FontDef {
    const char* name;
    const char* face;
    short height;
    short weight;
};
struct PenDef {
    const char* name;
    short style;
    short width;
    COLORREF colour;
};
struct BrushDef {
    const char* name;
    COLORREF colour;
};
extern const FontDef FontTable[];
extern const PenDef PenTable[];
extern const BrushDef BrushTable[];

class Fonts {
public:
    // One font per row; a font that cannot be created is reported and still added.
    explicit Fonts(const FontDef* table = FontTable);
    FontObject* FindFont(const char* name) const;
    // With bReplace 1 the font of the same name is removed and deleted first; the new one
    // goes to the end. Users of a replaced font look it up again.
    void AddFont(FontObject* font, int bReplace);
    int GetItemsInContainer() const { return static_cast<int>(m_fonts.size()); }
    FontObject* At(int index) const { return m_fonts.at(static_cast<std::size_t>(index)).get(); }

private:
    std::vector<std::unique_ptr<FontObject>> m_fonts;
};

class Pens {
public:
    explicit Pens(const PenDef* table = PenTable);
    PenObject* FindPen(const char* name) const;

private:
    std::vector<std::unique_ptr<PenObject>> m_pens;
};

class Brushes {
public:
    explicit Brushes(const BrushDef* table = BrushTable);
    BrushObject* FindBrush(const char* name) const;

private:
    std::vector<std::unique_ptr<BrushObject>> m_brushes;
};

class Bitmaps {
public:
    BitmapObject* FindIcon(const char* name) const;
    // Found, or loaded once and kept (also when the load failed, so it is not retried).
    BitmapObject* GetIcon(const char* name);
    int GetItemsInContainer() const { return static_cast<int>(m_bitmaps.size()); }

private:
    std::vector<std::unique_ptr<BitmapObject>> m_bitmaps;
};

// The program-wide tables. The font table belongs to the application object, which
// creates it at start and registers it here; the others are made on first use.
Fonts* GetFonts();
void SetFonts(Fonts* pFonts);
Pens& GetPens();
Brushes& GetBrushes();
Bitmaps& GetBitmaps();

// Shortcuts on the program-wide tables.
FontObject* FindFont(const char* name);
PenObject* FindPen(const char* name);
BrushObject* FindBrush(const char* name);
BitmapObject* FindIcon(const char* name);
BitmapObject* GetIcon(const char* name);

// The bitmap resource library, searched after the program's own resources.
void SetBitmapModule(HINSTANCE hModule);
HINSTANCE GetBitmapModule();

// Fonts are made through this function (CreateFontIndirect unless replaced); a test puts
// in one that fails to see the fallback. Null restores the default; answers the previous.
using VZFontCreator = HFONT (*)(const LOGFONT*);
VZFontCreator VZSetFontCreator(VZFontCreator create);
// Pens and brushes likewise (CreatePen, CreateSolidBrush unless replaced).
using VZPenCreator = HPEN (*)(int style, int width, COLORREF colour);
VZPenCreator VZSetPenCreator(VZPenCreator create);
using VZBrushCreator = HBRUSH (*)(COLORREF colour);
VZBrushCreator VZSetBrushCreator(VZBrushCreator create);

// The system font dialog on the given font; a new font of the same name with the chosen
// face, height, weight and italic flag, or null when the user cancels.
FontObject* ChooseFontObject(const FontObject& start, HWND hOwner);
