// Lines, outlines and blits, pixel for pixel: each case draws on a patterned surface and the
// hash of the result must stay what the layer drew when the cases were written. Faster paths
// for any of these calls must leave every pixel where it was. Run with
// QUILL_PRINT_HASHES=1 to print the table of hashes instead of checking it (and with
// QUILL_PNG_DIR=<folder> keep each case there as a PNG).
#include <windows.h>
#include <win/page_dc.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int W = 97, H = 61;

std::uint64_t Fnv(const void* data, std::size_t size, std::uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// A colour bitmap of w x h with a pattern of many colours (set through its bits, not
// drawn), selected into its own memory DC.
class Pattern {
public:
    Pattern(int w, int h, int seed, int bits = 32) : w(w), h(h) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = bits == 1 ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned r = (x * 37 + y * 11 + seed * 53) & 0xFF, g = (x * 5 + y * 29 + seed) & 0xFF,
                               b = ((x ^ y) * 13 + seed * 7) & 0xFF;
                // Stripes of pure black and white among the colours, for the mono cases.
                const bool stripe = ((x / 7 + y / 5 + seed) % 3) == 0;
                px[static_cast<std::size_t>(y) * w + x] =
                    stripe ? (((x + y) & 1) ? 0xFFFFFF : 0) : (r << 16 | g << 8 | b);
            }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBits(dc, bitmap, 0, static_cast<UINT>(h), px.data(), &info, DIB_RGB_COLORS);
    }
    ~Pattern() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::uint64_t Hash() const {
        const std::vector<std::uint32_t> px = Pixels();
        return Fnv(px.data(), px.size() * 4);
    }
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), px.data(), &info, DIB_RGB_COLORS);
        return px;
    }
    // Saves the surface, four times enlarged, for a reviewer, into the folder QUILL_PNG_DIR
    // names (if it does).
    void Save(const std::string& name) const {
        const char* folder = std::getenv("QUILL_PNG_DIR");
        if (!folder) return;
        std::vector<std::uint32_t> px = Pixels();
        QImage img(reinterpret_cast<const uchar*>(px.data()), w, h, w * 4, QImage::Format_RGB32);
        std::string file = name;
        for (char& c : file)
            if (c == ' ' || c == ',') c = '-';
        img.scaled(w * 4, h * 4).save(QString::fromStdString(std::string(folder) + "/gdi-exact-" + file + ".png"));
    }
    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// The pane's mapping: window extent 100, viewport extent the zoom, the scroll origin.
void Zoom(HDC dc, int zoom, int originX = 0, int originY = 0) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, zoom, zoom, nullptr);
    SetWindowOrgEx(dc, originX, originY, nullptr);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// A pen selected for the scope.
struct UsePen {
    UsePen(HDC dc, int style, int width, COLORREF c) : dc(dc), pen(CreatePen(style, width, c)) { old = SelectObject(dc, pen); }
    ~UsePen() {
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    HDC dc;
    HPEN pen;
    HGDIOBJ old;
};

// Lines from the middle to points all round: every octant, steep and shallow, exact
// diagonals, and a line of no length.
void Star(HDC dc, int cx, int cy, int r) {
    const int ends[][2] = {{r, 0}, {r, r / 3}, {r, r}, {r / 3, r}, {0, r}, {-r / 3, r}, {-r, r}, {-r, r / 3},
                           {-r, 0}, {-r, -r / 3}, {-r, -r}, {-r / 3, -r}, {0, -r}, {r / 3, -r}, {r, -r}, {r, -r / 3},
                           {0, 0}, {1, 0}, {0, 1}, {2, 7}, {-7, 2}};
    for (const auto& e : ends) Line(dc, cx, cy, cx + e[0], cy + e[1]);
}

// A polyline that crosses itself and runs back over its own pixels.
void Crossing(HDC dc, int ox, int oy, int s) {
    const POINT pts[] = {{ox, oy},         {ox + 3 * s, oy + 2 * s}, {ox + 3 * s, oy},     {ox, oy + 2 * s},
                         {ox, oy},         {ox + 3 * s, oy},         {ox + s, oy + 2 * s}, {ox + s, oy - s},
                         {ox + 2 * s, oy + 3 * s}};
    Polyline(dc, pts, static_cast<int>(sizeof pts / sizeof pts[0]));
}

// Horizontal and vertical lines as a page grid draws them, long beyond the surface.
void GridLines(HDC dc, int step, int extent) {
    for (int x = step; x < extent; x += step) Line(dc, x, 0, x, extent);
    for (int y = step; y < extent; y += step) Line(dc, 0, y, extent, y);
}

struct Case {
    std::string name;
    std::function<void(HDC)> draw;
    std::uint64_t hash;
};

const COLORREF Red = RGB(200, 30, 60);

std::vector<Case> LineCases() {
    std::vector<Case> cases = {
        {"solid star", [](HDC dc) { UsePen p(dc, PS_SOLID, 1, Red); Star(dc, 48, 30, 25); }, 0},
        {"solid crossing polyline", [](HDC dc) { UsePen p(dc, PS_SOLID, 1, Red); Crossing(dc, 10, 15, 12); }, 0},
        {"solid edges and far off the surface",
         [](HDC dc) {
             UsePen p(dc, PS_SOLID, 0, RGB(0, 90, 255));
             Line(dc, 0, 0, W, 0);
             Line(dc, 0, H - 1, W, H - 1);
             Line(dc, 0, 0, 0, H);
             Line(dc, W - 1, H, W - 1, -1);
             Line(dc, -50, -20, 150, 90);
             Line(dc, -1000, 30, 100000, 30);
             Line(dc, 30, -100000, 30, 100000);
             Line(dc, -70000, -50000, 70000, 50000);
             Line(dc, 200, 10, 300, 10);
             Line(dc, 10, -5, 10, -1);
         },
         0},
        {"solid zoom 35 page grid",
         [](HDC dc) {
             Zoom(dc, 35, 1234, 567);
             UsePen p(dc, PS_SOLID, 1, RGB(192, 192, 192));
             GridLines(dc, 37, 3000);
             Star(dc, 1234 + 140, 567 + 90, 60);
         },
         0},
        {"solid zoom 62 page grid",
         [](HDC dc) {
             Zoom(dc, 62, 50, 75);
             UsePen p(dc, PS_SOLID, 1, RGB(192, 192, 192));
             GridLines(dc, 29, 600);
             Crossing(dc, 60, 80, 20);
         },
         0},
        {"solid zoom 89 negative origin",
         [](HDC dc) {
             Zoom(dc, 89, -40, -30);
             UsePen p(dc, PS_SOLID, 1, Red);
             GridLines(dc, 13, 200);
             Star(dc, 0, 0, 30);
         },
         0},
        {"solid inside a complex clip",
         [](HDC dc) {
             IntersectClipRect(dc, 5, 4, 90, 55);
             ExcludeClipRect(dc, 30, 20, 60, 40);
             ExcludeClipRect(dc, 10, 10, 14, 50);
             UsePen p(dc, PS_SOLID, 1, Red);
             Star(dc, 48, 30, 40);
             GridLines(dc, 6, 100);
         },
         0},
        {"cosmetic width 2 at zoom 35, wide at 100",
         [](HDC dc) {
             {
                 Zoom(dc, 35);
                 UsePen p(dc, PS_SOLID, 2, RGB(255, 0, 255));
                 Star(dc, 60, 60, 50);
             }
             SetMapMode(dc, MM_TEXT);
             UsePen p(dc, PS_SOLID, 2, RGB(0, 160, 0));
             Line(dc, 60, 5, 90, 5);
             Line(dc, 90, 5, 90, 50);
             Crossing(dc, 50, 20, 10);
         },
         0},
        {"wide pen 3 and a null pen",
         [](HDC dc) {
             {
                 UsePen p(dc, PS_SOLID, 3, RGB(0, 0, 128));
                 Star(dc, 40, 30, 20);
             }
             UsePen p(dc, PS_NULL, 1, Red);
             Star(dc, 40, 30, 25);
         },
         0},
    };
    // Dashed pens, transparent and opaque, along polylines whose pattern runs on across
    // corners, straight and under a zoom.
    const int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    const char* const styleNames[] = {"dash", "dot", "dashdot", "dashdotdot"};
    for (int i = 0; i < 4; ++i)
        for (int mode : {TRANSPARENT, OPAQUE}) {
            const int style = styles[i];
            cases.push_back({std::string(styleNames[i]) + (mode == OPAQUE ? " opaque" : " transparent"),
                             [style, mode](HDC dc) {
                                 SetBkMode(dc, mode);
                                 SetBkColor(dc, RGB(0, 200, 200));
                                 UsePen p(dc, style, 1, Red);
                                 Crossing(dc, 5, 10, 11);
                                 Star(dc, 70, 30, 22);
                                 Line(dc, -30, 58, 200, 58);
                                 IntersectClipRect(dc, 0, 0, 60, 61);
                                 Line(dc, 3, 3, 95, 3);
                                 Zoom(dc, 44, 10, 10);
                                 Line(dc, 10, 110, 300, 110);
                                 Line(dc, 20, 10, 20, 200);
                             },
                             0});
        }
    // Every mix mode, with a crossing polyline (pixels met twice), a dashed opaque line and
    // lines through each other.
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
        cases.push_back({"rop2 " + std::to_string(rop),
                         [rop](HDC dc) {
                             SetROP2(dc, rop);
                             {
                                 UsePen p(dc, PS_SOLID, 1, RGB(0x5A, 0xC3, 0x0F));
                                 Crossing(dc, 8, 12, 12);
                                 Star(dc, 70, 30, 20);
                                 Line(dc, 0, 50, W, 50);
                                 Line(dc, 0, 50, W, 50);
                             }
                             SetBkMode(dc, OPAQUE);
                             SetBkColor(dc, RGB(0xF0, 0x0F, 0x66));
                             UsePen p(dc, PS_DASHDOT, 1, RGB(0x11, 0x22, 0xEE));
                             Crossing(dc, 40, 5, 9);
                             Zoom(dc, 62, 5, 5);
                             Line(dc, 5, 80, 150, 80);
                         },
                         0});
    }
    const std::vector<Case> more = {
        {"xor drag outline drawn twice",
         [](HDC dc) {
             SetROP2(dc, R2_NOTXORPEN);
             UsePen p(dc, PS_SOLID, 1, RGB(0, 0, 0));
             for (int pass = 0; pass < 2; ++pass) {
                 Line(dc, 10, 10, 80, 10);
                 LineTo(dc, 80, 50);
                 LineTo(dc, 10, 50);
                 LineTo(dc, 10, 10);
             }
             Line(dc, 20, 20, 70, 40);
         },
         0},
        {"rectangles, outlines and focus frames",
         [](HDC dc) {
             HBRUSH b = CreateSolidBrush(RGB(250, 240, 10));
             HGDIOBJ oldBrush = SelectObject(dc, b);
             {
                 UsePen p(dc, PS_SOLID, 1, Red);
                 Rectangle(dc, 3, 3, 40, 25);
                 Rectangle(dc, 50, 3, 51, 4);
             }
             {
                 SetROP2(dc, R2_XORPEN);
                 UsePen p(dc, PS_DOT, 1, RGB(255, 255, 255));
                 Rectangle(dc, 20, 15, 70, 45);
                 SetROP2(dc, R2_COPYPEN);
             }
             SelectObject(dc, GetStockObject(NULL_BRUSH));
             {
                 Zoom(dc, 55, 0, 0);
                 UsePen p(dc, PS_SOLID, 0, RGB(0, 0, 0));
                 Rectangle(dc, 10, 60, 150, 100);
             }
             SetMapMode(dc, MM_TEXT);
             RECT f{60, 30, 90, 58};
             DrawFocusRect(dc, &f);
             RECT g{62, 32, 80, 50};
             DrawFocusRect(dc, &g);
             DrawFocusRect(dc, &g);
             SelectObject(dc, oldBrush);
             DeleteObject(b);
         },
         0},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// A solid and a monochrome pattern brush for the operations that take the brush.
struct Brushes {
    Brushes() {
        static const WORD rows[8] = {0xAA, 0x55, 0xCC, 0x33, 0xF0, 0x0F, 0x81, 0x7E};
        bits = CreateBitmap(8, 8, 1, 1, rows);
        pattern = CreatePatternBrush(bits);
        solid = CreateSolidBrush(RGB(0x3C, 0xA5, 0x69));
    }
    ~Brushes() {
        DeleteObject(pattern);
        DeleteObject(solid);
        DeleteObject(bits);
    }
    HBITMAP bits;
    HBRUSH pattern, solid;
};

// Fills with solid, pattern and hatched brushes, frames, inversions and text, plain and
// under a zoom and a clip.
std::vector<Case> FillCases() {
    auto fills = [](HDC dc) {
        Brushes b;
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
        Pattern colours(5, 3, 11);
        HBRUSH colourPattern = CreatePatternBrush(colours.bitmap);
        SetTextColor(dc, RGB(255, 0, 255));
        SetBkColor(dc, RGB(192, 192, 192));
        SetBrushOrgEx(dc, 2, 3, nullptr);
        const RECT a{2, 2, 40, 20}, c{30, 10, 90, 30}, e{5, 35, 50, 58}, f{55, 33, 95, 59}, g{-10, -10, 8, 8};
        FillRect(dc, &a, b.solid);
        FillRect(dc, &c, b.pattern);
        FillRect(dc, &e, colourPattern);
        SetBkMode(dc, OPAQUE);
        FillRect(dc, &f, hatch);
        SetBkMode(dc, TRANSPARENT);
        FillRect(dc, &g, hatch);
        FillRect(dc, &a, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        FrameRect(dc, &f, b.pattern);
        InvertRect(dc, &e);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        DeleteObject(colourPattern);
        DeleteObject(hatch);
    };
    auto text = [](HDC dc) {
        HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        HGDIOBJ was = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 2, 2, "Welcome", 7);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(0, 0, 128));
        SetTextColor(dc, RGB(255, 255, 255));
        TextOut(dc, 2, 18, "Menu 1", 6);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(20, 20, 20));
        SetTextAlign(dc, TA_RIGHT);
        TextOut(dc, 95, 2, "Next", 4);
        const RECT box{60, 20, 85, 32};
        ExtTextOut(dc, 84, 20, ETO_CLIPPED, &box, "Key Pressed", 11, nullptr);
        SetTextAlign(dc, TA_CENTER | TA_BASELINE);
        TextOut(dc, 48, 45, "Goodbye", 7);
        SetTextAlign(dc, TA_LEFT);
        SetBkColor(dc, RGB(255, 204, 204));
        const RECT label{5, 46, 40, 60};
        ExtTextOut(dc, 5, 46, ETO_OPAQUE | ETO_CLIPPED, &label, "Welcome", 7, nullptr);
        const int dx[] = {9, 9, 9, 9};
        ExtTextOut(dc, 50, 48, 0, nullptr, "abcd", 4, dx);
        RECT wrap{2, 30, 45, 61};
        DrawText(dc, "Callers hear the welcome\r\nand the menu.", -1, &wrap,
                 DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
        SelectObject(dc, was);
        DeleteObject(font);
    };
    return {
        {"fills", fills, 0},
        {"fills zoom 62 clipped",
         [fills](HDC dc) {
             IntersectClipRect(dc, 4, 4, 90, 50);
             ExcludeClipRect(dc, 20, 20, 30, 30);
             Zoom(dc, 62, -3, -2);
             fills(dc);
         },
         0},
        {"text", text, 0},
        {"text zoom 35", [text](HDC dc) { Zoom(dc, 35, 0, 0); text(dc); }, 0},
        {"text zoom 79 clipped",
         [text](HDC dc) {
             IntersectClipRect(dc, 3, 5, 70, 58);
             Zoom(dc, 79, 2, 1);
             text(dc);
         },
         0},
    };
}

std::vector<Case> BlitCases() {
    std::vector<Case> cases;
    struct Op {
        DWORD rop;
        const char* name;
    };
    const Op ops[] = {{SRCCOPY, "SRCCOPY"},       {SRCPAINT, "SRCPAINT"},     {SRCAND, "SRCAND"},
                      {SRCINVERT, "SRCINVERT"},   {SRCERASE, "SRCERASE"},     {NOTSRCCOPY, "NOTSRCCOPY"},
                      {NOTSRCERASE, "NOTSRCERASE"}, {MERGECOPY, "MERGECOPY"}, {MERGEPAINT, "MERGEPAINT"},
                      {PATCOPY, "PATCOPY"},       {PATPAINT, "PATPAINT"},     {PATINVERT, "PATINVERT"},
                      {DSTINVERT, "DSTINVERT"},   {BLACKNESS, "BLACKNESS"},   {WHITENESS, "WHITENESS"},
                      {0x00B8074A, "PSDPxax"},    {0x00E20746, "DSPDxax"},    {0x00AA0029, "D"}};
    for (const Op& op : ops)
        for (int brush = 0; brush < 2; ++brush) {
            const DWORD rop = op.rop;
            cases.push_back({std::string("blit ") + op.name + (brush ? " pattern brush" : " solid brush"),
                             [rop, brush](HDC dc) {
                                 Pattern src(50, 40, 3);
                                 Brushes b;
                                 SetTextColor(dc, RGB(10, 200, 30));
                                 SetBkColor(dc, RGB(240, 20, 250));
                                 SetBrushOrgEx(dc, 3, 5, nullptr);
                                 HGDIOBJ was = SelectObject(dc, brush ? b.pattern : b.solid);
                                 // Partly outside the source and partly outside the destination.
                                 BitBlt(dc, 5, 7, 60, 40, src.dc, -3, 10, rop);
                                 BitBlt(dc, 70, 30, 40, 40, src.dc, 10, 0, rop);
                                 BitBlt(dc, 0, 0, 4, 4, src.dc, 0, 0, rop);
                                 PatBlt(dc, 30, 45, 50, 10, rop);
                                 SelectObject(dc, was);
                             },
                             0});
        }
    const std::vector<Case> more = {
        {"blit monochrome onto colour",
         [](HDC dc) {
             Pattern mono(40, 30, 4, 1);
             SetTextColor(dc, RGB(10, 20, 30));
             SetBkColor(dc, RGB(200, 210, 220));
             BitBlt(dc, 2, 2, 40, 30, mono.dc, 0, 0, SRCCOPY);
             BitBlt(dc, 45, 2, 40, 30, mono.dc, 0, 0, SRCAND);
             BitBlt(dc, 20, 30, 40, 30, mono.dc, 0, 0, SRCINVERT);
             BitBlt(dc, 60, 35, 40, 30, mono.dc, 0, 0, SRCPAINT);
         },
         0},
        {"blit colour onto monochrome and back",
         [](HDC dc) {
             Pattern colour(50, 40, 5);
             Pattern mono(50, 40, 6, 1);
             SetBkColor(colour.dc, RGB(255, 255, 255));
             BitBlt(mono.dc, 0, 0, 50, 40, colour.dc, 0, 0, SRCCOPY);
             SetBkColor(colour.dc, RGB(0, 0, 0));
             BitBlt(mono.dc, 10, 10, 30, 20, colour.dc, 0, 0, SRCINVERT);
             BitBlt(dc, 0, 0, 50, 40, mono.dc, 0, 0, SRCCOPY);
             Pattern mono2(30, 30, 7, 1);
             BitBlt(mono2.dc, 0, 0, 30, 30, mono.dc, 5, 5, SRCAND);
             BitBlt(dc, 55, 5, 30, 30, mono2.dc, 0, 0, SRCCOPY);
         },
         0},
        {"blit within one surface, both ways",
         [](HDC dc) {
             BitBlt(dc, 10, 8, 50, 30, dc, 0, 0, SRCCOPY);
             BitBlt(dc, 30, 20, 50, 30, dc, 40, 25, SRCCOPY);
             BitBlt(dc, 5, 5, 40, 40, dc, 7, 6, SRCINVERT);
         },
         0},
        {"blit into a zoomed and flipped mapping",
         [](HDC dc) {
             Pattern src(40, 30, 8);
             Zoom(dc, 62, -10, -5);
             BitBlt(dc, 0, 0, 40, 30, src.dc, 0, 0, SRCCOPY);
             BitBlt(dc, 100, 40, -40, 30, src.dc, 0, 0, SRCCOPY);
             SetMapMode(dc, MM_TEXT);
             StretchBlt(dc, 60, 0, 30, 60, src.dc, 0, 0, 40, 30, SRCCOPY);
             SetStretchBltMode(dc, HALFTONE);
             StretchBlt(dc, 0, 40, 70, 20, src.dc, 5, 5, 20, 20, SRCCOPY);
             SetStretchBltMode(dc, COLORONCOLOR);
             StretchBlt(dc, 75, 40, 20, 20, src.dc, 0, 0, -40, 30, SRCINVERT);
         },
         0},
        {"blit inside a complex clip",
         [](HDC dc) {
             Pattern src(W, H, 9);
             IntersectClipRect(dc, 4, 3, 92, 57);
             ExcludeClipRect(dc, 20, 10, 50, 30);
             ExcludeClipRect(dc, 60, 0, 62, 61);
             BitBlt(dc, 0, 0, W, H, src.dc, 0, 0, SRCCOPY);
             BitBlt(dc, 10, 20, 60, 30, src.dc, 20, 5, SRCINVERT);
             PatBlt(dc, 0, 50, W, 5, DSTINVERT);
         },
         0},
        {"device-independent bits stretched",
         [](HDC dc) {
             // An 8-bit bottom-up bitmap with a colour table, a 24-bit and a 1-bit one.
             struct {
                 BITMAPINFOHEADER header;
                 RGBQUAD colors[256];
             } info{};
             info.header.biSize = sizeof(BITMAPINFOHEADER);
             info.header.biWidth = 13;
             info.header.biHeight = 9;
             info.header.biPlanes = 1;
             info.header.biBitCount = 8;
             info.header.biCompression = BI_RGB;
             for (int i = 0; i < 256; ++i)
                 info.colors[i] = RGBQUAD{BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
             std::vector<BYTE> bits8(16 * 9);
             for (std::size_t i = 0; i < bits8.size(); ++i) bits8[i] = BYTE(i * 5);
             auto* bi = reinterpret_cast<BITMAPINFO*>(&info);
             Zoom(dc, 49, 0, 0);
             StretchDIBits(dc, 4, 4, 53, 53, 0, 0, 13, 9, bits8.data(), bi, DIB_RGB_COLORS, SRCCOPY);
             StretchDIBits(dc, 80, 10, 26, 100, 2, 1, 8, 6, bits8.data(), bi, DIB_RGB_COLORS, SRCAND);
             SetMapMode(dc, MM_TEXT);
             info.header.biBitCount = 24;
             info.header.biHeight = -9;
             std::vector<BYTE> bits24(40 * 9);
             for (std::size_t i = 0; i < bits24.size(); ++i) bits24[i] = BYTE(i * 11);
             StretchDIBits(dc, 60, 30, 30, 25, 0, 0, 13, 9, bits24.data(), bi, DIB_RGB_COLORS, SRCCOPY);
             info.header.biBitCount = 1;
             info.header.biHeight = 9;
             info.colors[0] = RGBQUAD{0, 0, 255, 0};
             info.colors[1] = RGBQUAD{255, 255, 0, 0};
             std::vector<BYTE> bits1(4 * 9);
             for (std::size_t i = 0; i < bits1.size(); ++i) bits1[i] = BYTE(0x5A ^ (i * 17));
             StretchDIBits(dc, 10, 35, 13, 9, 0, 0, 13, 9, bits1.data(), bi, DIB_RGB_COLORS, SRCCOPY);
             SetDIBitsToDevice(dc, 30, 40, 13, 9, 0, 0, 0, 9, bits1.data(), bi, DIB_RGB_COLORS);
         },
         0},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

bool PrintHashes() { return std::getenv("QUILL_PRINT_HASHES") != nullptr; }

void Check(const std::vector<Case>& cases, const std::vector<std::uint64_t>& want, int surfaceBits = 32) {
    if (!PrintHashes()) {
        ASSERT_EQ(cases.size(), want.size());
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Pattern surface(W, H, 1, surfaceBits);
        const int saved = SaveDC(surface.dc);
        cases[i].draw(surface.dc);
        RestoreDC(surface.dc, saved);
        const std::uint64_t got = surface.Hash();
        if (PrintHashes()) {
            std::printf("        0x%016llxull, // %s\n", static_cast<unsigned long long>(got), cases[i].name.c_str());
            surface.Save(cases[i].name);
        } else
            EXPECT_EQ(got, want[i]) << cases[i].name;
    }
}

TEST(GdiExactTest, LinesAndOutlines) {
    Check(LineCases(), {
        0x330c50228a67e3eaull, // solid star
        0x0124ccadb186e9c8ull, // solid crossing polyline
        0xe842dc156c2dd6d3ull, // solid edges and far off the surface
        0x45d10862a4d9cb41ull, // solid zoom 35 page grid
        0x4675689bd75933c0ull, // solid zoom 62 page grid
        0x1ff6f6d103fed531ull, // solid zoom 89 negative origin
        0x424266d82e00c576ull, // solid inside a complex clip
        0x6d23fa2c757a587eull, // cosmetic width 2 at zoom 35, wide at 100
        0xbda5821980551d2full, // wide pen 3 and a null pen
        0x9c74cd9b6bfb4c42ull, // dash transparent
        0x87096deb62a3f8b3ull, // dash opaque
        0x985db38f88f240daull, // dot transparent
        0x3f1de518cdc40d23ull, // dot opaque
        0x9dfa9f3d87150d1full, // dashdot transparent
        0x4d4ef7efe77d0663ull, // dashdot opaque
        0xa928b9452dbfc0a0ull, // dashdotdot transparent
        0x35ee0167eaf01439ull, // dashdotdot opaque
        0xad9728dbb11a42d1ull, // rop2 1
        0xfb5d252710ff8862ull, // rop2 2
        0xe5c60e3287184271ull, // rop2 3
        0x5ff6d250e46f623bull, // rop2 4
        0xd5b55c44a883c221ull, // rop2 5
        0x4eb419eb8420d24bull, // rop2 6
        0xb0f071b96fa8e0dcull, // rop2 7
        0x57d892a2bc5cd4dfull, // rop2 8
        0xa89eb8031fe092f0ull, // rop2 9
        0x31e8e364976a3d6dull, // rop2 10
        0x2a220f91adaea8eaull, // rop2 11
        0x302b0e0fe91d4d86ull, // rop2 12
        0x815b7b25fbf76ddbull, // rop2 13
        0x5f5ae0d1a2dafffbull, // rop2 14
        0xea3efc37386fc31cull, // rop2 15
        0x20d9fb73e82fa4e9ull, // rop2 16
        0xbff5713c2cfd492aull, // xor drag outline drawn twice
        0xc4997d8a68166b95ull, // rectangles, outlines and focus frames
    });
}

TEST(GdiExactTest, LinesOnAMonochromeBitmap) {
    std::vector<Case> cases = LineCases();
    cases.resize(10);
    Check(cases, {
        0xe91b1fe53ea1bf9eull, // solid star
        0x729f916e80462843ull, // solid crossing polyline
        0xb685bf301db9462eull, // solid edges and far off the surface
        0x4e3b4459f130754eull, // solid zoom 35 page grid
        0xaa8f6eeb8d6064eeull, // solid zoom 62 page grid
        0xc8033d07c0f31503ull, // solid zoom 89 negative origin
        0x4526ec42cd4a9303ull, // solid inside a complex clip
        0x316014070f5bebbeull, // cosmetic width 2 at zoom 35, wide at 100
        0x40d29ee221bec9aeull, // wide pen 3 and a null pen
        0x826b176723ee98f3ull, // dash transparent
    }, 1);
}

TEST(GdiExactTest, FillsAndText) {
    Check(FillCases(), {
        0x3f615ab6a8d864b6ull, // fills
        0xb2d50f3f31182d4aull, // fills zoom 62 clipped
        0x3f75445f6879cd28ull, // text
        0xf35e4fb14cff71e5ull, // text zoom 35
        0x0b383385ae968c0aull, // text zoom 79 clipped
    });
}

TEST(GdiExactTest, Blits) {
    Check(BlitCases(), {
        0xe1bfd71808020719ull, // blit SRCCOPY solid brush
        0xe1bfd71808020719ull, // blit SRCCOPY pattern brush
        0xec26676254d9fe7eull, // blit SRCPAINT solid brush
        0xec26676254d9fe7eull, // blit SRCPAINT pattern brush
        0xe59a7f70b7080169ull, // blit SRCAND solid brush
        0xe59a7f70b7080169ull, // blit SRCAND pattern brush
        0x60a9c8329e4d5c18ull, // blit SRCINVERT solid brush
        0x60a9c8329e4d5c18ull, // blit SRCINVERT pattern brush
        0xcfd3b43a9a7ef6cbull, // blit SRCERASE solid brush
        0xcfd3b43a9a7ef6cbull, // blit SRCERASE pattern brush
        0x825a1b9cbe1c0f3cull, // blit NOTSRCCOPY solid brush
        0x825a1b9cbe1c0f3cull, // blit NOTSRCCOPY pattern brush
        0x476bc4428064523full, // blit NOTSRCERASE solid brush
        0x476bc4428064523full, // blit NOTSRCERASE pattern brush
        0xc145f6c4bd9a636bull, // blit MERGECOPY solid brush
        0x203c94c64c1c3d33ull, // blit MERGECOPY pattern brush
        0xcdf55e4168362396ull, // blit MERGEPAINT solid brush
        0xcdf55e4168362396ull, // blit MERGEPAINT pattern brush
        0x180c652c6db94da2ull, // blit PATCOPY solid brush
        0x82cf8d524f1462f4ull, // blit PATCOPY pattern brush
        0x6d0c129d434c677aull, // blit PATPAINT solid brush
        0x608e414ff2ebcbb2ull, // blit PATPAINT pattern brush
        0x49789d648b94ed7cull, // blit PATINVERT solid brush
        0x68d23d9e525e29f0ull, // blit PATINVERT pattern brush
        0x00c7c2956e154cebull, // blit DSTINVERT solid brush
        0x00c7c2956e154cebull, // blit DSTINVERT pattern brush
        0x291c98917352a418ull, // blit BLACKNESS solid brush
        0x291c98917352a418ull, // blit BLACKNESS pattern brush
        0x0a37974c455f18d5ull, // blit WHITENESS solid brush
        0x0a37974c455f18d5ull, // blit WHITENESS pattern brush
        0x6f547d2e230383afull, // blit PSDPxax solid brush
        0x80b991199821e807ull, // blit PSDPxax pattern brush
        0x80ba39e5a5effee8ull, // blit DSPDxax solid brush
        0x7189dec637553a94ull, // blit DSPDxax pattern brush
        0x2a220f91adaea8eaull, // blit D solid brush
        0x2a220f91adaea8eaull, // blit D pattern brush
        0x5402beb40d5e662eull, // blit monochrome onto colour
        0x3225bf099d5f539full, // blit colour onto monochrome and back
        0x665627e0e4b4cb30ull, // blit within one surface, both ways
        0xaca9ce46374f8cebull, // blit into a zoomed and flipped mapping
        0x51f1874720b70312ull, // blit inside a complex clip
        0xef4bcdd018e91fc5ull, // device-independent bits stretched
    });
}

// A window's own device context, and a printer page that also keeps what was drawn as
// commands.
TEST(GdiExactTest, WindowAndPrinterPage) {
    std::vector<std::uint64_t> got;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GdiExactTarget";
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "GdiExactTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    win::test::ProcessEvents();
    HDC dc = GetDC(hwnd);
    Pattern src(W, H, 2);
    BitBlt(dc, 0, 0, W, H, src.dc, 0, 0, SRCCOPY);
    Zoom(dc, 70, 20, 10);
    {
        UsePen p(dc, PS_SOLID, 1, Red);
        GridLines(dc, 17, 400);
        SetROP2(dc, R2_XORPEN);
        Star(dc, 80, 50, 40);
        SetROP2(dc, R2_COPYPEN);
    }
    BitBlt(dc, 30, 30, 30, 30, src.dc, 0, 0, SRCINVERT);
    ReleaseDC(hwnd, dc);
    int w = 0, h = 0;
    std::vector<COLORREF> pixels = win::test::ClientPixels(hwnd, &w, &h);
    EXPECT_EQ(w, W);
    got.push_back(Fnv(pixels.data(), pixels.size() * sizeof(COLORREF)));
    DestroyWindow(hwnd);

    HDC page = win::CreatePageDC(W, H, 100);
    ASSERT_NE(page, nullptr);
    BitBlt(page, 0, 0, W, H, src.dc, 0, 0, SRCCOPY);
    {
        UsePen p(page, PS_SOLID, 1, Red);
        Star(page, 48, 30, 25);
        SetROP2(page, R2_NOTXORPEN);
        Crossing(page, 5, 5, 10);
        SetROP2(page, R2_COPYPEN);
        UsePen q(page, PS_DASH, 1, RGB(0, 0, 255));
        GridLines(page, 11, 200);
    }
    int pw = 0, ph = 0, stride = 0;
    const unsigned char* bits = win::PagePixels(page, &pw, &ph, &stride);
    ASSERT_NE(bits, nullptr);
    got.push_back(Fnv(bits, static_cast<std::size_t>(stride) * ph));
    QImage played(W, H, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        QPainter p(&played);
        win::PlayPage(page, p);
    }
    got.push_back(Fnv(played.constBits(), static_cast<std::size_t>(played.sizeInBytes())));
    DeleteDC(page);

    const std::vector<std::uint64_t> want = {
        0xfdb475bec785e7baull,
        0x9194da04449b92adull,
        0x9194da04449b92adull,
    };
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (PrintHashes())
            std::printf("0x%016llxull,\n", static_cast<unsigned long long>(got[i]));
        else
            EXPECT_EQ(got[i], want[i]) << i;
    }
}

} // namespace
