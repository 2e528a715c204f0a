// Device contexts, mapping, fonts, text, bitmaps and raster operations on memory surfaces.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A memory device context with a colour bitmap of the given size, filled white.
class Surface {
public:
    Surface(int w, int h) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, GetStockObject(WHITE_BRUSH));
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(int l, int t, int r, int b, COLORREF c) const {
        HBRUSH br = CreateSolidBrush(c);
        RECT rc{l, t, r, b};
        FillRect(dc, &rc, br);
        DeleteObject(br);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(GdiTest, SizeGripHasThreeRidgesInTheCorner) {
    Surface s(20, 20);
    RECT grip{0, 0, 20, 20};
    ASSERT_TRUE(DrawFrameControl(s.dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP));
    // Each ridge: a light diagonal over two shadow ones, rising from the bottom edge to the right edge.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    int lights = 0, shadows = 0;
    for (int x = 0; x < 20; ++x) {
        lights += GetPixel(s.dc, x, 19) == light;
        shadows += GetPixel(s.dc, x, 19) == shadow;
    }
    EXPECT_EQ(lights, 3);
    EXPECT_EQ(shadows, 6);
    EXPECT_EQ(GetPixel(s.dc, 2, 2), GetSysColor(COLOR_BTNFACE));  // the face away from the corner
    EXPECT_FALSE(DrawFrameControl(s.dc, &grip, 99, 0));
}

TEST(GdiTest, TextMetricsAreConsistent) {
    Surface s(50, 50);
    struct Case {
        const char* face;
        int height;
        int weight;
    };
    for (Case c : {Case{"arial", -11, 400}, Case{"arial", -15, 700}, Case{"Helv", -10, 700}, Case{"Courier New", 20, 400}}) {
        SCOPED_TRACE(c.face);
        HFONT f = CreateFont(c.height, 0, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, c.face);
        HGDIOBJ was = SelectObject(s.dc, f);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(s.dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GE(tm.tmInternalLeading, 0);
        EXPECT_LE(tm.tmInternalLeading, tm.tmHeight);
        EXPECT_GE(tm.tmExternalLeading, 0);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_EQ(tm.tmWeight, c.weight);
        if (c.height < 0) EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height); // the character height
        else EXPECT_NEAR(tm.tmHeight, c.height, 1);                                 // the cell height
        SIZE one, two;
        GetTextExtentPoint32(s.dc, "W", 1, &one);
        GetTextExtentPoint32(s.dc, "WW", 2, &two);
        EXPECT_EQ(one.cy, tm.tmHeight);
        EXPECT_GT(two.cx, one.cx);
        LOGFONT lf;
        ASSERT_EQ(GetObject(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, c.face);
        EXPECT_EQ(lf.lfHeight, c.height);
        SelectObject(s.dc, was);
        DeleteObject(f);
    }
}

TEST(GdiTest, MappingModesRoundTrip) {
    Surface s(10, 10);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 100, 100, nullptr);
    for (int zoom : {50, 100, 150, 200}) {
        SCOPED_TRACE(zoom);
        SetViewportExtEx(s.dc, zoom, zoom, nullptr);
        SetWindowOrgEx(s.dc, 30, 40, nullptr);
        POINT lp{130, 240};
        LPtoDP(s.dc, &lp, 1);
        EXPECT_EQ(lp.x, 100 * zoom / 100);
        EXPECT_EQ(lp.y, 200 * zoom / 100);
        // The finer space survives a trip through the coarser one: device points when
        // zoomed out, logical points when zoomed in.
        for (POINT start : {POINT{0, 0}, POINT{7, 13}, POINT{-5, 99}}) {
            POINT p = start;
            if (zoom <= 100) {
                DPtoLP(s.dc, &p, 1);
                LPtoDP(s.dc, &p, 1);
            } else {
                LPtoDP(s.dc, &p, 1);
                DPtoLP(s.dc, &p, 1);
            }
            EXPECT_EQ(p.x, start.x);
            EXPECT_EQ(p.y, start.y);
        }
    }
    // Isotropic mapping keeps units square.
    SetMapMode(s.dc, MM_ISOTROPIC);
    SetWindowOrgEx(s.dc, 0, 0, nullptr);
    SetWindowExtEx(s.dc, 100, 100, nullptr);
    SetViewportExtEx(s.dc, 200, 50, nullptr);
    POINT p{100, 100};
    LPtoDP(s.dc, &p, 1);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 50);
    // Metric mode: 254 units make an inch (96 pixels) and y grows upward.
    SetMapMode(s.dc, MM_LOMETRIC);
    POINT m{254, 254};
    LPtoDP(s.dc, &m, 1);
    EXPECT_EQ(m.x, 96);
    EXPECT_EQ(m.y, -96);
    SetMapMode(s.dc, MM_TEXT);
    POINT t{3, 4};
    LPtoDP(s.dc, &t, 1);
    EXPECT_EQ(t.x, 3);
}

TEST(GdiTest, DrawingFollowsTheMapping) {
    Surface s(100, 100);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 100, 100, nullptr);
    SetViewportExtEx(s.dc, 50, 50, nullptr);
    SetWindowOrgEx(s.dc, 20, 0, nullptr);
    s.Fill(20, 0, 60, 40, RGB(0, 0, 255)); // device 0..19
    SetMapMode(s.dc, MM_TEXT);
    SetWindowOrgEx(s.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(s.dc, 19, 19), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(s.dc, 20, 19), RGB(255, 255, 255));
}

// Every origin and extent together, at several zoom factors, with flipped axes: each
// conversion must follow device = (logical - window origin) * viewport / window extent +
// viewport origin, and DPtoLP must undo LPtoDP wherever the device space is the finer one.
TEST(GdiTest, MappingWithBothOriginsAndExtentsAtEveryZoom) {
    Surface s(10, 10);
    struct Mapping {
        POINT windowOrg, viewportOrg;
        SIZE windowExt;
        int signX, signY;  // flipped viewport axes
    };
    const Mapping mappings[] = {
        {{0, 0}, {0, 0}, {100, 100}, 1, 1},        {{30, -40}, {5, 7}, {100, 100}, 1, 1},
        {{-250, 120}, {300, -20}, {100, 100}, 1, -1}, {{17, 33}, {-11, 250}, {1000, 400}, -1, 1},
        {{1000, 2000}, {64, 48}, {3, 7}, -1, -1},
    };
    for (const Mapping& m : mappings) {
        for (int zoom : {25, 50, 75, 100, 125, 200, 400}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " window org " << m.windowOrg.x << ","
                                            << m.windowOrg.y << " viewport org " << m.viewportOrg.x << ","
                                            << m.viewportOrg.y);
            ASSERT_NE(SetMapMode(s.dc, MM_ANISOTROPIC), 0);
            SIZE vext{m.signX * m.windowExt.cx * zoom / 100, m.signY * m.windowExt.cy * zoom / 100};
            ASSERT_TRUE(SetWindowExtEx(s.dc, m.windowExt.cx, m.windowExt.cy, nullptr));
            ASSERT_TRUE(SetViewportExtEx(s.dc, vext.cx ? vext.cx : m.signX, vext.cy ? vext.cy : m.signY, nullptr));
            POINT oldOrg;
            ASSERT_TRUE(SetWindowOrgEx(s.dc, m.windowOrg.x, m.windowOrg.y, &oldOrg));
            ASSERT_TRUE(SetViewportOrgEx(s.dc, m.viewportOrg.x, m.viewportOrg.y, nullptr));
            POINT org;
            GetWindowOrgEx(s.dc, &org);
            EXPECT_EQ(org.x, m.windowOrg.x);
            GetViewportOrgEx(s.dc, &org);
            EXPECT_EQ(org.y, m.viewportOrg.y);
            SIZE we, ve;
            GetWindowExtEx(s.dc, &we);
            GetViewportExtEx(s.dc, &ve);
            EXPECT_EQ(we.cx, m.windowExt.cx);
            for (POINT l : {POINT{0, 0}, m.windowOrg, POINT{m.windowOrg.x + 37, m.windowOrg.y - 91},
                            POINT{-1234, 5678}}) {
                POINT d = l;
                ASSERT_TRUE(LPtoDP(s.dc, &d, 1));
                const double ex = double(l.x - m.windowOrg.x) * ve.cx / we.cx + m.viewportOrg.x;
                const double ey = double(l.y - m.windowOrg.y) * ve.cy / we.cy + m.viewportOrg.y;
                EXPECT_NEAR(d.x, ex, 0.5) << l.x;
                EXPECT_NEAR(d.y, ey, 0.5) << l.y;
                // Logical points come back wherever one logical unit is at least a device pixel.
                if (std::abs(ve.cx) >= std::abs(we.cx) && std::abs(ve.cy) >= std::abs(we.cy)) {
                    POINT back = d;
                    ASSERT_TRUE(DPtoLP(s.dc, &back, 1));
                    EXPECT_EQ(back.x, l.x);
                    EXPECT_EQ(back.y, l.y);
                }
            }
            // Device points come back wherever one device pixel is at least a logical unit.
            if (std::abs(ve.cx) <= std::abs(we.cx) && std::abs(ve.cy) <= std::abs(we.cy)) {
                for (POINT d0 : {POINT{0, 0}, m.viewportOrg, POINT{9, -3}, POINT{-77, 401}}) {
                    POINT p = d0;
                    DPtoLP(s.dc, &p, 1);
                    LPtoDP(s.dc, &p, 1);
                    EXPECT_EQ(p.x, d0.x);
                    EXPECT_EQ(p.y, d0.y);
                }
            }
            // Two points at once are converted alike.
            POINT pair[2] = {{1, 2}, {3, 4}};
            POINT one = pair[1];
            LPtoDP(s.dc, pair, 2);
            LPtoDP(s.dc, &one, 1);
            EXPECT_EQ(pair[1].x, one.x);
            EXPECT_EQ(pair[1].y, one.y);
        }
    }
    SetMapMode(s.dc, MM_TEXT);
    SetWindowOrgEx(s.dc, 0, 0, nullptr);
    SetViewportOrgEx(s.dc, 0, 0, nullptr);
}

// Drawing checked pixel by pixel through a mapping that moves, zooms by two across, halves
// down and flips the y axis: logical y grows upward from the bottom of the surface.
TEST(GdiTest, DrawingThroughAFlippedZoomedMappingLandsOnTheRightPixels) {
    Surface s(100, 100);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 100, 100, nullptr);
    SetViewportExtEx(s.dc, 200, -50, nullptr);
    SetWindowOrgEx(s.dc, 10, 20, nullptr);
    SetViewportOrgEx(s.dc, 4, 90, nullptr);
    // Logical x 10..30 -> device 4..44; logical y 20..60 -> device 90 down to 70.
    s.Fill(10, 20, 30, 60, RGB(0, 0, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ was = SelectObject(s.dc, pen);
    MoveToEx(s.dc, 35, 40, nullptr);  // device (54, 80)
    LineTo(s.dc, 45, 40);             // device (74, 80)
    SelectObject(s.dc, was);
    DeleteObject(pen);
    SetMapMode(s.dc, MM_TEXT);
    SetWindowOrgEx(s.dc, 0, 0, nullptr);
    SetViewportOrgEx(s.dc, 0, 0, nullptr);
    const struct {
        int x, y;
        COLORREF colour;
    } pixels[] = {
        {4, 71, RGB(0, 0, 255)},     {43, 71, RGB(0, 0, 255)},    {4, 89, RGB(0, 0, 255)},
        {43, 89, RGB(0, 0, 255)},    {3, 80, RGB(255, 255, 255)}, {44, 80, RGB(255, 255, 255)},
        {20, 69, RGB(255, 255, 255)}, {20, 91, RGB(255, 255, 255)}, {54, 80, RGB(255, 0, 0)},
        {73, 80, RGB(255, 0, 0)},    {75, 80, RGB(255, 255, 255)}, {60, 79, RGB(255, 255, 255)},
    };
    for (const auto& p : pixels) EXPECT_EQ(GetPixel(s.dc, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(GdiTest, RasterOperations) {
    struct Case {
        DWORD rop;
        COLORREF dst, src, brush, want;
    };
    const Case cases[] = {
        {SRCCOPY, RGB(10, 20, 30), RGB(200, 100, 50), 0, RGB(200, 100, 50)},
        {SRCINVERT, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00), 0, RGB(0x0F, 0xF0, 0xFF)},
        {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x3C), 0, RGB(0x30, 0x0C, 0x3C)},
        {SRCPAINT, RGB(0xF0, 0x0F, 0x00), RGB(0x0F, 0x00, 0x3C), 0, RGB(0xFF, 0x0F, 0x3C)},
        {NOTSRCCOPY, RGB(1, 2, 3), RGB(0, 255, 15), 0, RGB(255, 0, 240)},
        {DSTINVERT, RGB(0, 255, 15), RGB(9, 9, 9), 0, RGB(255, 0, 240)},
        {MERGEPAINT, RGB(0x0F, 0, 0), RGB(0xFF, 0xFF, 0xF0), 0, RGB(0x0F, 0, 0x0F)},
        {PATCOPY, RGB(1, 2, 3), RGB(9, 9, 9), RGB(7, 8, 9), RGB(7, 8, 9)},
        {PATINVERT, RGB(0xFF, 0, 0), RGB(9, 9, 9), RGB(0xFF, 0xFF, 0), RGB(0, 0xFF, 0)},
        {BLACKNESS, RGB(1, 2, 3), RGB(9, 9, 9), 0, RGB(0, 0, 0)},
        {WHITENESS, RGB(1, 2, 3), RGB(9, 9, 9), 0, RGB(255, 255, 255)},
    };
    Surface dst(4, 4), src(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        dst.Fill(0, 0, 4, 4, c.dst);
        src.Fill(0, 0, 4, 4, c.src);
        HBRUSH b = CreateSolidBrush(c.brush);
        HGDIOBJ was = SelectObject(dst.dc, b);
        ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop));
        EXPECT_EQ(GetPixel(dst.dc, 1, 1), c.want);
        EXPECT_EQ(GetPixel(dst.dc, 2, 2), c.want);
        EXPECT_EQ(GetPixel(dst.dc, 0, 0), c.dst); // outside the target
        SelectObject(dst.dc, was);
        DeleteObject(b);
    }
}

TEST(GdiTest, MonochromeConversionsUseTextAndBackgroundColours) {
    // A mask from a colour image: the source's background colour becomes white.
    Surface colour(4, 1);
    colour.Fill(0, 0, 2, 1, RGB(255, 0, 255));
    colour.Fill(2, 0, 4, 1, RGB(0, 128, 0));
    HDC monoDc = CreateCompatibleDC(colour.dc);
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ was = SelectObject(monoDc, mono);
    BITMAP bm;
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 2);
    SetBkColor(colour.dc, RGB(255, 0, 255));
    BitBlt(monoDc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
    BYTE bits[2] = {};
    ASSERT_EQ(GetBitmapBits(mono, 2, bits), 2);
    EXPECT_EQ(bits[0] & 0xF0, 0xC0); // most significant bit first: pixels 0 and 1 set
    // Monochrome onto colour: 0 bits take the text colour, 1 bits the background.
    Surface out(4, 1);
    SetTextColor(out.dc, RGB(10, 20, 30));
    SetBkColor(out.dc, RGB(200, 210, 220));
    BitBlt(out.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(200, 210, 220));
    EXPECT_EQ(GetPixel(out.dc, 3, 0), RGB(10, 20, 30));
    // A memory DC's first bitmap is monochrome, so "compatible" bitmaps are too.
    HDC fresh = CreateCompatibleDC(nullptr);
    HBITMAP compat = CreateCompatibleBitmap(fresh, 8, 8);
    GetObject(compat, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(compat);
    DeleteDC(fresh);
    SelectObject(monoDc, was);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(GdiTest, StretchBltScalesAndDibRowsArePadded) {
    Surface src(2, 2), dst(4, 4);
    src.Fill(0, 0, 1, 1, RGB(255, 0, 0));
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst.dc, 2, 2), RGB(255, 255, 255));

    // 15 pixels of 24 bits: rows of 48 bytes, top row first with a negative height.
    Surface wide(15, 2);
    wide.Fill(0, 0, 15, 1, RGB(1, 2, 3));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 15;
    bi.bmiHeader.biHeight = -2;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    std::vector<BYTE> buf(96, 0xEE);
    ASSERT_EQ(GetDIBits(wide.dc, wide.bitmap, 0, 2, buf.data(), &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 96u);
    EXPECT_EQ(buf[0], 3); // blue, green, red
    EXPECT_EQ(buf[2], 1);
    EXPECT_EQ(buf[45], 0); // padding
    EXPECT_EQ(buf[48], 255); // second row: white
    // The bits come back the same way.
    buf[48] = 0;
    buf[49] = 0;
    buf[50] = 200;
    ASSERT_EQ(SetDIBits(wide.dc, wide.bitmap, 0, 2, buf.data(), &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(wide.dc, 0, 1), RGB(200, 0, 0));
    // Asking for the format fills in the header.
    BITMAPINFO probe{};
    probe.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_GT(GetDIBits(wide.dc, wide.bitmap, 0, 2, nullptr, &probe, DIB_RGB_COLORS), 0);
    EXPECT_EQ(probe.bmiHeader.biWidth, 15);
    EXPECT_EQ(probe.bmiHeader.biBitCount, 32);
    EXPECT_EQ(probe.bmiHeader.biSizeImage, 15u * 4 * 2);
}

TEST(GdiTest, DrawTextWrapsAndMeasures) {
    Surface s(200, 100);
    TEXTMETRIC tm;
    GetTextMetrics(s.dc, &tm);
    const char* text = "one two three four five six";
    RECT wide{0, 0, 1000, 0};
    int h1 = DrawText(s.dc, text, -1, &wide, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h1, tm.tmHeight);
    SIZE extent;
    GetTextExtentPoint32(s.dc, text, static_cast<int>(std::strlen(text)), &extent);
    EXPECT_EQ(wide.right, extent.cx);
    RECT narrow{0, 0, extent.cx / 2, 0};
    int h2 = DrawText(s.dc, text, -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(h2, 2 * tm.tmHeight);
    EXPECT_EQ(narrow.bottom, h2);
    EXPECT_LE(narrow.right, extent.cx / 2);
    // A prefix character is not measured; "&&" is one ampersand.
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    DrawText(s.dc, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(s.dc, "File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(a.right, b.right);
    // Drawing paints inside the rectangle only.
    SetTextColor(s.dc, RGB(0, 0, 0));
    SetBkMode(s.dc, TRANSPARENT);
    RECT box{10, 10, 60, 30};
    DrawText(s.dc, "WWWWWWWWWWWWWWWWWWWW", -1, &box, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    bool inside = false;
    for (int x = 10; x < 60; ++x)
        for (int y = 10; y < 30; ++y) inside |= GetPixel(s.dc, x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(inside);
    for (int y = 0; y < 100; ++y) EXPECT_EQ(GetPixel(s.dc, 70, y), RGB(255, 255, 255));
}

TEST(GdiTest, ClippingAndObjectLifetime) {
    Surface s(20, 20);
    IntersectClipRect(s.dc, 5, 5, 10, 10);
    s.Fill(0, 0, 20, 20, RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(s.dc, 10, 10), RGB(255, 255, 255));
    RECT box;
    EXPECT_EQ(GetClipBox(s.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    SelectClipRgn(s.dc, nullptr);
    EXPECT_EQ(GetClipBox(s.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);

    // A pen deleted while selected goes when it is deselected; stock objects never go.
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    HGDIOBJ was = SelectObject(s.dc, pen);
    EXPECT_EQ(GetObjectType(was), static_cast<DWORD>(OBJ_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    SelectObject(s.dc, was);
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
    // SaveDC and RestoreDC bring back the mapping and colours.
    int saved = SaveDC(s.dc);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetTextColor(s.dc, RGB(9, 9, 9));
    RestoreDC(s.dc, saved);
    EXPECT_EQ(GetMapMode(s.dc), MM_TEXT);
    EXPECT_EQ(GetTextColor(s.dc), RGB(0, 0, 0));
}

TEST(GdiTest, MonochromePatternBrushTakesTextAndBackgroundColours) {
    // The checkerboard of a mask: rows alternately 0xAA and 0x55, two bytes a row.
    const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    Surface s(16, 16);
    SetTextColor(s.dc, RGB(255, 0, 0));
    SetBkColor(s.dc, RGB(0, 0, 255));
    HGDIOBJ was = SelectObject(s.dc, brush);
    ASSERT_TRUE(PatBlt(s.dc, 0, 0, 16, 16, PATCOPY));
    EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(0, 0, 255)); // a 1 bit: background colour
    EXPECT_EQ(GetPixel(s.dc, 1, 0), RGB(255, 0, 0)); // a 0 bit: text colour
    EXPECT_EQ(GetPixel(s.dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(s.dc, 9, 8), RGB(255, 0, 0)); // tiled
    EXPECT_FALSE(PatBlt(s.dc, 0, 0, 4, 4, SRCCOPY)); // a pattern operation has no source
    SelectObject(s.dc, was);
    DeleteObject(brush);
}

TEST(GdiTest, TextAlignmentPlacesTheReferencePoint) {
    struct Case {
        UINT align;
        bool left, right; // ink expected left / right of x = 100
    };
    for (Case c : {Case{TA_LEFT, false, true}, Case{TA_RIGHT, true, false}, Case{TA_CENTER, true, true}}) {
        SCOPED_TRACE(c.align);
        Surface s(200, 40);
        SetBkMode(s.dc, TRANSPARENT);
        SetTextAlign(s.dc, c.align | TA_TOP);
        TextOut(s.dc, 100, 5, "MMMM", 4);
        bool inkLeft = false, inkRight = false;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 40; ++y)
                if (GetPixel(s.dc, x, y) != RGB(255, 255, 255)) (x < 100 ? inkLeft : inkRight) = true;
        EXPECT_EQ(inkLeft, c.left);
        EXPECT_EQ(inkRight, c.right);
    }
}

TEST(GdiTest, PageDeviceContextForPrinting) {
    HDC page = win::CreatePageDC(850, 1100, 100);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetDeviceCaps(page, LOGPIXELSY), 100);
    EXPECT_EQ(GetDeviceCaps(page, HORZRES), 850);
    EXPECT_EQ(GetDeviceCaps(page, HORZSIZE), 215); // 8.5 inches
    EXPECT_EQ(GetDeviceCaps(page, TECHNOLOGY), DT_RASPRINTER);
    RECT r{0, 0, 10, 10};
    FillRect(page, &r, GetStockObject(BLACK_BRUSH));
    int w = 0, h = 0, stride = 0;
    const unsigned char* px = win::PagePixels(page, &w, &h, &stride);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 850);
    EXPECT_EQ(h, 1100);
    EXPECT_EQ(px[5 * stride + 5 * 4], 0);
    EXPECT_EQ(px[20 * stride + 20 * 4], 255);
    EXPECT_TRUE(win::ClearPage(page));
    EXPECT_EQ(px[5 * stride + 5 * 4], 255);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(win::PagePixels(screen, &w, &h, &stride), nullptr);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(DeleteDC(page));
}

TEST(GdiTest, ScreenDeviceContextsShareTheScreen) {
    // Drag outlines drawn on the desktop in screen coordinates: XOR twice leaves nothing.
    HDC a = GetDC(nullptr);
    HDC b = GetDCEx(GetDesktopWindow(), nullptr, DCX_CACHE | DCX_WINDOW);
    RECT r{100, 100, 140, 130};
    COLORREF before = GetPixel(b, 100, 100);
    DrawFocusRect(a, &r);
    EXPECT_NE(GetPixel(b, 100, 100), before);
    DrawFocusRect(b, &r);
    EXPECT_EQ(GetPixel(a, 100, 100), before);
    ReleaseDC(nullptr, a);
    ReleaseDC(GetDesktopWindow(), b);
    // A printer device made by name draws on a page, not on the screen.
    HDC printer = CreateDC("WINSPOOL", "Printer", nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    DeleteDC(printer);
}

TEST(GdiTest, RectangleHelpers) {
    RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r;
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{5, 5, 10, 10}));
    UnionRect(&r, &a, &b);
    EXPECT_EQ(r.right, 20);
    EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
    EXPECT_EQ(MulDiv(7, 3, 2), 11);   // 10.5 rounds away from zero
    EXPECT_EQ(MulDiv(-7, 3, 2), -11);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

} // namespace

namespace {

// What drawing keeps between calls (scaled pictures, clip regions, fonts and their text
// widths) must follow every change of what it was made from.
TEST(GdiTest, WhatDrawingKeepsBetweenCallsFollowsEveryChange) {
    Surface target(40, 40), picture(8, 8);
    // A picture drawn scaled, changed, and drawn again the same way shows its new pixels.
    picture.Fill(0, 0, 8, 8, RGB(255, 0, 0));
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 16, 16, picture.dc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 8, 8), RGB(255, 0, 0));
    picture.Fill(0, 0, 8, 8, RGB(0, 0, 255));
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 16, 16, picture.dc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 8, 8), RGB(0, 0, 255));
    SetPixel(picture.dc, 4, 4, RGB(0, 255, 0));
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 16, 16, picture.dc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 8, 8), RGB(0, 255, 0));
    // Also when a painter drew the change (a wide pen).
    HPEN wide = CreatePen(PS_SOLID, 9, RGB(90, 60, 30));
    HGDIOBJ was = SelectObject(picture.dc, wide);
    MoveToEx(picture.dc, 0, 4, nullptr);
    LineTo(picture.dc, 8, 4);
    SelectObject(picture.dc, was);
    DeleteObject(wide);
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 16, 16, picture.dc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 8, 8), RGB(90, 60, 30));
    // Another picture of the same size is its own.
    Surface other(8, 8);
    other.Fill(0, 0, 8, 8, RGB(10, 20, 30));
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 16, 16, other.dc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 8, 8), RGB(10, 20, 30));

    // A fill follows the clip as it changes between fills, also back to a clip had before.
    target.Fill(0, 0, 40, 40, RGB(255, 255, 255));
    HRGN left = CreateRectRgn(0, 0, 20, 40), right = CreateRectRgn(20, 0, 40, 40);
    SelectClipRgn(target.dc, left);
    target.Fill(0, 0, 40, 40, RGB(1, 1, 1));
    EXPECT_EQ(GetPixel(target.dc, 10, 10), RGB(1, 1, 1));
    EXPECT_EQ(GetPixel(target.dc, 30, 10), RGB(255, 255, 255));
    SelectClipRgn(target.dc, right);
    target.Fill(0, 0, 40, 40, RGB(2, 2, 2));
    EXPECT_EQ(GetPixel(target.dc, 10, 10), RGB(1, 1, 1));
    EXPECT_EQ(GetPixel(target.dc, 30, 10), RGB(2, 2, 2));
    const int saved = SaveDC(target.dc);
    IntersectClipRect(target.dc, 20, 0, 40, 20);
    target.Fill(0, 0, 40, 40, RGB(3, 3, 3));
    EXPECT_EQ(GetPixel(target.dc, 30, 10), RGB(3, 3, 3));
    EXPECT_EQ(GetPixel(target.dc, 30, 30), RGB(2, 2, 2));
    RestoreDC(target.dc, saved);
    target.Fill(0, 0, 40, 40, RGB(4, 4, 4));
    EXPECT_EQ(GetPixel(target.dc, 30, 30), RGB(4, 4, 4));
    EXPECT_EQ(GetPixel(target.dc, 10, 10), RGB(1, 1, 1));
    SelectClipRgn(target.dc, nullptr);
    target.Fill(0, 0, 40, 40, RGB(5, 5, 5));
    EXPECT_EQ(GetPixel(target.dc, 10, 10), RGB(5, 5, 5));
    DeleteObject(left);
    DeleteObject(right);

    // Text is measured in the font and at the scale it is drawn with, whichever came before.
    HFONT small = CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HFONT large = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    auto width = [&](HFONT font) {
        HGDIOBJ was = SelectObject(target.dc, font);
        SIZE size{};
        GetTextExtentPoint32(target.dc, "Menu", 4, &size);
        SelectObject(target.dc, was);
        return size.cx;
    };
    const LONG smallWidth = width(small), largeWidth = width(large);
    EXPECT_GT(largeWidth, smallWidth * 3 / 2);
    EXPECT_EQ(width(small), smallWidth);
    SetMapMode(target.dc, MM_ANISOTROPIC);
    SetWindowExtEx(target.dc, 100, 100, nullptr);
    SetViewportExtEx(target.dc, 200, 200, nullptr);
    // Twice the scale: about the same logical width, measured from a font twice the size.
    EXPECT_NEAR(width(small), smallWidth, 2);
    SetMapMode(target.dc, MM_TEXT);
    EXPECT_EQ(width(large), largeWidth);
    DeleteObject(small);
    DeleteObject(large);
}

} // namespace

namespace {

// PolyPolyline draws each polyline as Polyline draws it: the pixels of lines drawn with
// MoveToEx and LineTo one by one, in every mix mode, with dashes, zoomed and clipped.
TEST(GdiTest, PolyPolylineDrawsEachPolylineAsPolylineDoes) {
    const POINT points[] = {{2, 3}, {50, 3},  {40, 1}, {40, 35}, {5, 30}, {45, 8},  {45, 8},  {45, 30},
                            {10, 20}, {30, 20}, {30, 36}, {10, 36}, {10, 20}};
    const DWORD counts[] = {2, 2, 2, 2, 5};
    struct Case {
        int rop;
        int style;
        bool zoomed;
        bool clipped;
    };
    const Case cases[] = {{R2_COPYPEN, PS_SOLID, false, false}, {R2_XORPEN, PS_SOLID, false, false},
                          {R2_COPYPEN, PS_DOT, false, false},   {R2_NOTXORPEN, PS_DASH, true, false},
                          {R2_COPYPEN, PS_SOLID, true, true},   {R2_XORPEN, PS_DASHDOT, false, true}};
    for (const Case& c : cases) {
        Surface one(64, 40), many(64, 40);
        HPEN pen = CreatePen(c.style, 1, RGB(200, 30, 90));
        HRGN clip = CreateRectRgn(8, 4, 44, 33);
        for (HDC dc : {one.dc, many.dc}) {
            SelectObject(dc, pen);
            SetROP2(dc, c.rop);
            SetBkColor(dc, RGB(20, 220, 20));
            if (c.zoomed) {
                SetMapMode(dc, MM_ANISOTROPIC);
                SetWindowExtEx(dc, 100, 100, nullptr);
                SetViewportExtEx(dc, 137, 137, nullptr);
            }
            if (c.clipped)
                SelectClipRgn(dc, clip);
        }
        const POINT* at = points;
        for (DWORD n : counts) {
            if (n == 2) {
                MoveToEx(one.dc, at[0].x, at[0].y, nullptr);
                LineTo(one.dc, at[1].x, at[1].y);
            } else {
                Polyline(one.dc, at, static_cast<int>(n));
            }
            at += n;
        }
        ASSERT_TRUE(PolyPolyline(many.dc, points, counts, 5));
        for (HDC dc : {one.dc, many.dc}) {
            SelectClipRgn(dc, nullptr);
            SetMapMode(dc, MM_TEXT);
            SelectObject(dc, GetStockObject(BLACK_PEN));
        }
        int drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(GetPixel(many.dc, x, y), GetPixel(one.dc, x, y))
                    << x << "," << y << " rop " << c.rop << " style " << c.style;
                drawn += GetPixel(one.dc, x, y) != RGB(255, 255, 255);
            }
        EXPECT_GT(drawn, 40);
        DeleteObject(pen);
        DeleteObject(clip);
    }
    // A polyline of fewer than two points is refused, and nothing is drawn.
    Surface s(10, 10);
    const DWORD bad[] = {2, 1};
    EXPECT_FALSE(PolyPolyline(s.dc, points, bad, 2));
    EXPECT_EQ(GetPixel(s.dc, 5, 3), RGB(255, 255, 255));
    EXPECT_TRUE(PolyPolyline(s.dc, points, counts, 0));
}

} // namespace
