// Bitmaps and image lists by their pixels: the embossed look, masks, the 24-bit buffer's
// rows and the PowerBlock icon lists of the program's resources.
#include "vzcommon/vzimagelist.h"
#include "vzcommon/vzwnd.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The screen's device context, for bitmaps compatible with it.
class ScreenDC {
public:
    ScreenDC() : dc(::GetDC(nullptr)) {}
    ~ScreenDC()
    {
        ::ReleaseDC(nullptr, dc.m_hDC);
        // A handle from GetDC goes back through ReleaseDC, so the wrapper is emptied before its
        // own destructor runs.
        dc.m_hDC = nullptr;
    }
    VZDC dc;
};

// A colour bitmap of one colour with some pixels of another.
void Paint(VZBitmapColor& bm, int row, int col, COLORREF cr)
{
    bm.LockBits();
    // Rows are GetRowBytes apart, which can be more than three times the width, so the offset must
    // use that value.
    unsigned char* p = bm.m_pbBits + row * bm.GetRowBytes() + 3 * col;
    // The buffer holds blue, green and red in this order, the reverse of RGB's arguments.
    p[0] = GetBValue(cr);
    p[1] = GetGValue(cr);
    p[2] = GetRValue(cr);
    // TRUE writes the changed buffer back into the bitmap; PixelOf passes FALSE because it has
    // only read.
    bm.UnlockBits(TRUE);
}

COLORREF PixelOf(VZBitmapColor& bm, int row, int col)
{
    bm.LockBits();
    const unsigned char* p = bm.m_pbBits + row * bm.GetRowBytes() + 3 * col;
    COLORREF cr = RGB(p[2], p[1], p[0]);
    bm.UnlockBits(FALSE);
    return cr;
}

TEST(VZBitmapColor, RowsOfTheLockedBufferArePaddedToFourBytes)
{
    ScreenDC screen;
    VZBitmapColor bm;
    // The width 15 is chosen for its padding: 15 * 3 = 45 bytes become 48. A width of 16 needs
    // exactly 48 and would not show a wrong row length.
    ASSERT_TRUE(bm.Create(&screen.dc, 15, 4, kMagenta));
    bm.FillColor(255, 255, 255);
    Paint(bm, 2, 14, RGB(10, 20, 30));
    bm.LockBits();
    EXPECT_EQ(bm.GetRowBytes(), 48);  // 45 bytes of pixels, padded
    const unsigned char* p = bm.m_pbBits + 2 * 48 + 3 * 14;
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    EXPECT_TRUE(bm.IsPixelColor(2, 14, RGB(10, 20, 30)));
    EXPECT_TRUE(bm.IsPixelColor(3, 0, RGB(255, 255, 255)));
    // Red, green and blue weigh 30, 59 and 11 percent: (300 + 1180 + 330) / 100 is 18 in whole
    // numbers.
    EXPECT_EQ(bm.GetBrightnessAt(2, 14), (30 * 10 + 59 * 20 + 11 * 30) / 100);
    EXPECT_EQ(bm.GetBrightnessAt(0, 0), 255);
    bm.UnlockBits(FALSE);
}

TEST(VZBitmapColor, TheDisabledLookIsAGreyGlyphWithAWhiteEdgeBelowRight)
{
    ScreenDC screen;
    VZBitmapColor icon, look;
    ASSERT_TRUE(icon.Create(&screen.dc, 16, 16, kLightGrey));
    ASSERT_TRUE(look.Create(&screen.dc, 16, 16));
    icon.FillColor(192, 192, 192);
    Paint(icon, 3, 5, RGB(0, 0, 0));
    // Not dark (brightness 149 and 128): no glyph there, the mask colour stays.
    Paint(icon, 10, 10, RGB(255, 255, 0) & RGB(200, 200, 0));
    // A grey of 128 has brightness 128, which is already too bright to count as part of the glyph.
    Paint(icon, 12, 2, RGB(128, 128, 128));
    // The one black pixel at row 3, column 5 turns dark grey. Its white highlight is moved one
    // down and one right, to row 4, column 6, and the other pixels take the mask colour.
    look.CopyFrom(&icon, VZBM_DISABLED | VZBM_HILITE_DOWN | VZBM_HILITE_RIGHT);
    // look was created without a mask colour, so this one has come over from the source with
    // CopyFrom.
    EXPECT_EQ(look.GetMaskColor(), kLightGrey);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            COLORREF want = kLightGrey;
            if (r == 3 && c == 5)
                want = RGB(128, 128, 128);
            else if (r == 4 && c == 6)
                want = RGB(255, 255, 255);
            EXPECT_EQ(PixelOf(look, r, c), want) << r << "," << c;
        }
}

TEST(VZBitmapColor, ANonSquareImageIsTestedPixelForPixel)
{
    ScreenDC screen;
    VZBitmapColor icon, look;
    // The sides differ so that mixing up rows and columns shows. The one pixel that is not dark
    // sits in the last corner, row 23 and column 39, which a loop with swapped limits would miss.
    ASSERT_TRUE(icon.Create(&screen.dc, 40, 24, kMagenta));
    ASSERT_TRUE(look.Create(&screen.dc, 40, 24));
    icon.FillColor(0, 0, 128);  // all dark
    Paint(icon, 23, 39, kMagenta);
    look.SetDisabledColors(RGB(64, 64, 64), CLR_INVALID);
    look.CopyFrom(&icon, VZBM_DISABLED);
    int grey = 0;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 40; ++c)
            grey += PixelOf(look, r, c) == RGB(64, 64, 64);
    // 40 * 24 = 960 pixels, less the magenta corner, leaves 959.
    EXPECT_EQ(grey, 40 * 24 - 1);
    EXPECT_EQ(PixelOf(look, 23, 39), kMagenta);
}

TEST(VZBitmapBW, TheMaskMarksExactlyTheMaskColourAndThePatternHalfTheRest)
{
    ScreenDC screen;
    VZBitmapColor icon;
    ASSERT_TRUE(icon.Create(&screen.dc, 16, 8, kMagenta));
    icon.FillColor(255, 0, 255);
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r)
            Paint(icon, r, c, RGB(0, 128, 0));  // left half: the image
    VZBitmapBW mask;
    ASSERT_TRUE(mask.Create(16, 8));
    // A set bit in the mask stands for the mask colour, here columns 8 to 15. With 0 as the second
    // argument the image half stays wholly clear.
    mask.BuildMask(&icon, 0);
    mask.LockBits();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(mask.GetPixel(r, c), c >= 8) << r << "," << c;
    mask.UnlockBits(FALSE);

    // With 0x10 every second pixel of the image half is masked too, like a chessboard: 32 of its
    // 64. The half in the mask colour stays set.
    mask.BuildMask(&icon, 0x10);
    mask.LockBits();
    int masked = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            masked += mask.GetPixel(r, c);
            // Neighbours in a row must differ. Column 7 is compared with column 6, because column
            // 8 already belongs to the fully masked half.
            EXPECT_NE(mask.GetPixel(r, c), mask.GetPixel(r, c + 1 < 8 ? c + 1 : c - 1)) << r << "," << c;
        }
    EXPECT_EQ(masked, 32);
    for (int r = 0; r < 8; ++r)
        for (int c = 8; c < 16; ++c)
            EXPECT_TRUE(mask.GetPixel(r, c));
    mask.UnlockBits(FALSE);
}

TEST(VZBitmapBW, LockedBitsAreMostSignificantBitFirst)
{
    VZBitmapBW bw;
    ASSERT_TRUE(bw.Create(20, 3));
    bw.Fill(FALSE);
    bw.LockBits();
    bw.SetPixel(1, 9, TRUE);
    // Written back and locked again, so the bit read below has been through the bitmap and not
    // just the buffer.
    bw.UnlockBits(TRUE);
    bw.LockBits();
    BITMAP bm;
    bw.GetBitmap(&bm);
    // Pixel 9 is in byte 9 / 8 = 1, at bit 9 % 8 = 1 counted from the top: 0x80 >> 1 = 0x40. The
    // row length comes from the bitmap, since rows are padded.
    EXPECT_EQ(bw.m_pbBits[1 * bm.bmWidthBytes + 1], 0x40);
    EXPECT_TRUE(bw.GetPixel(1, 9));
    EXPECT_FALSE(bw.GetPixel(1, 8));
    bw.UnlockBits(FALSE);
}

POINT IconAt(int i, bool zoomed)
{
    // Twelve icons to a row. The large ones stand 44 apart, and their three rows end at 132, so
    // the small ones start at 140. Icon 25, for example, is at 44,88 large and at 54,188 small.
    return zoomed ? POINT{(i % 12) * 44 + 10, 140 + (i / 12) * 24} : POINT{(i % 12) * 44, (i / 12) * 44};
}

// The 24 cells of the block types, the cell of every type the table lacks and End Block's.
constexpr int kBlockIcons = 26;

TEST(BlockIconLists, TheBlockIconsOfFortyScaleToTwenty)
{
    CreateIconImageLists();
    ASSERT_NE(BlockIconList, nullptr);
    ASSERT_NE(ZoomedBlockIconList, nullptr);
    EXPECT_EQ(BlockIconList->GetImageCount(), kBlockIcons);
    EXPECT_EQ(BlockIconList->GetCellSize().cx, 40);
    EXPECT_EQ(BlockIconList->GetCellSize().cy, 40);
    EXPECT_EQ(BlockIconList->GetBkColor(), kMagenta);
    EXPECT_EQ(ZoomedBlockIconList->GetImageCount(), kBlockIcons);
    EXPECT_EQ(ZoomedBlockIconList->GetCellSize().cx, 40);

    win::test::ClearMessageBoxes();
    // One percent of 40 rounds down to 0, and a list needs cells of at least one pixel, so the
    // size is held at 1.
    RebuildZoomedBlockIconList(1);  // under one pixel: still a list
    ASSERT_NE(ZoomedBlockIconList, nullptr);
    EXPECT_EQ(ZoomedBlockIconList->GetCellSize().cx, 1);
    EXPECT_EQ(ZoomedBlockIconList->GetImageCount(), kBlockIcons);
    EXPECT_TRUE(win::test::MessageBoxes().empty());
    // 40 * 50 / 100 = 20 pixels a side.
    RebuildZoomedBlockIconList(50);
    ASSERT_NE(ZoomedBlockIconList, nullptr);
    EXPECT_EQ(ZoomedBlockIconList->GetImageCount(), kBlockIcons);
    EXPECT_EQ(ZoomedBlockIconList->GetCellSize().cx, 20);
    EXPECT_EQ(ZoomedBlockIconList->GetCellSize().cy, 20);
    EXPECT_EQ(ZoomedBlockIconList->GetBkColor(), kMagenta);

    // Every icon at both sizes on a white window, for the eye and for the pixels: the
    // tile's face, the Begin icon's green disc, the white between the icons.
    WNDCLASS wc = {};
    wc.lpszClassName = "Block Icon Sheet";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg != WM_PAINT)
            return DefWindowProc(h, msg, wp, lp);
        PAINTSTRUCT ps;
        VZDC dc(BeginPaint(h, &ps));
        for (int i = 0; i < kBlockIcons; ++i) {
            BlockIconList->Draw(&dc, i, IconAt(i, false).x, IconAt(i, false).y, ILD_TRANSPARENT);
            ZoomedBlockIconList->Draw(&dc, i, IconAt(i, true).x, IconAt(i, true).y, ILD_TRANSPARENT);
        }
        // The handle belongs to BeginPaint and EndPaint, so the wrapper lets go of it before it is
        // destroyed.
        dc.m_hDC = nullptr;
        EndPaint(h, &ps);
        return 0;
    };
    RegisterClass(&wc);
    // A popup without a border has its client area at the window's corner, so the points of IconAt
    // serve for drawing and for reading pixels. The width is twelve cells of 44.
    HWND wnd = CreateWindow(wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 12 * 44, 220, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);
    UpdateWindow(wnd);
    win::test::ProcessEvents();
    auto at = [wnd](POINT p, int dx, int dy) { return win::test::WindowPixel(wnd, p.x + dx, p.y + dy); };
    EXPECT_EQ(at(IconAt(19, false), 9, 20), RGB(0, 128, 0));  // Begin: its green disc
    // Scaling blends neighbouring colours, so the half-size disc is tested for being clearly
    // greener than red and not for an exact colour.
    COLORREF small = at(IconAt(19, true), 5, 10);             // the same at half size
    EXPECT_GT(GetGValue(small), GetRValue(small) + 40);
    EXPECT_EQ(at(IconAt(0, false), 5, 5), RGB(192, 192, 192));   // a tile's face
    // A large icon is 40 wide in a cell of 44, so x = 42 falls in the gap. For the small one
    // below, x = 25 is past its 20 pixels.
    EXPECT_EQ(at(IconAt(0, false), 42, 5), RGB(255, 255, 255));  // between the icons
    EXPECT_EQ(at(IconAt(0, true), 25, 5), RGB(255, 255, 255));
    // Every cell has a picture: the grey tile of the cell for types the table lacks, and
    // End Block's page with its teal arrow.
    EXPECT_EQ(at(IconAt(24, false), 5, 5), RGB(128, 128, 128));
    EXPECT_EQ(at(IconAt(25, false), 30, 12), RGB(0, 128, 128));
    // The picture is written for people to look at when the variable is set; the checks do not
    // depend on it.
    if (const char* binary = std::getenv("QUILL_BINARY_DIR")) {
        std::filesystem::create_directories(std::string(binary) + "/screenshots");
        win::test::SaveWindowPng(wnd, std::string(binary) + "/screenshots/blockicons.png");
    }
    // The window goes first, because its paint handler draws from both lists.
    DestroyWindow(wnd);
    DestroyIconImageLists();
    EXPECT_EQ(BlockIconList, nullptr);
}

TEST(VZImageListEx, ADisabledToolBarPictureIsDrawnEmbossed)
{
    VZImageListEx bar;
    ASSERT_TRUE(bar.LoadFromBitmap(1001, 16, 10, kLightGrey));
    EXPECT_EQ(bar.GetImageCount(), 15);
    EXPECT_EQ(bar.GetCellSize().cy, 15);
    ScreenDC screen;
    VZBitmapColor target;
    ASSERT_TRUE(target.Create(&screen.dc, 16, 15));
    // Filled with the mask colour, so a pixel that the drawing leaves alone counts as neither grey
    // nor white nor other.
    target.FillColor(192, 192, 192);
    {
        // The device context is gone before the pixels are read, since GDI wants a bitmap out of
        // any device context while its bits are fetched.
        VZDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.SelectBitmap(&target);
        bar.DrawEffect(&dc, 10, 0, 0, ILD_TRANSPARENT, 0x16, nullptr, CLR_INVALID, CLR_INVALID);  // Delete: a red cross
    }
    EXPECT_EQ(bar.GetImageCount(), 15);  // the treated copy is gone again
    int grey = 0, white = 0, other = 0;
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 16; ++c) {
            COLORREF p = PixelOf(target, r, c);
            grey += p == RGB(128, 128, 128);
            white += p == RGB(255, 255, 255);
            other += p != RGB(128, 128, 128) && p != RGB(255, 255, 255) && p != kLightGrey;
        }
    EXPECT_GT(grey, 10);
    EXPECT_GT(white, 3);
    // None of the picture's own colours may remain: the result holds the dark grey, the white and
    // the background.
    EXPECT_EQ(other, 0);
}

TEST(VZImageList, AListThatCannotBeMadeIsReportedOnceAndDrawsNothing)
{
    win::test::ClearMessageBoxes();
    VZImageListEx a, b;
    EXPECT_FALSE(a.CreateSized(0, 0, ILC_MASK, 1, 1));
    EXPECT_FALSE(b.CreateSized(0, 0, ILC_MASK, 1, 1));
    // Two objects failed but one box was shown, so the report is shared between the lists and not
    // kept per object.
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Unable to create image list");
    ScreenDC screen;
    EXPECT_FALSE(a.Draw(&screen.dc, 0, 0, 0, ILD_NORMAL));
    EXPECT_EQ(a.GetImageCount(), 0);
    VZBitmapColor image;
    VZBitmapBW mask;
    // A list that was not made can still be called: drawing fails, the count is 0 and Add answers
    // -1, so callers need no check of their own.
    EXPECT_EQ(a.Add(&image, &mask), -1);

    // A bitmap on a device context that does not exist.
    VZDC gone(reinterpret_cast<HDC>(static_cast<UINT_PTR>(0xDEAD0)));
    VZBitmapColor none;
    EXPECT_FALSE(none.Create(&gone, 10, 10, kMagenta));
    EXPECT_FALSE(none.Create(&gone, 10, 10, kMagenta));
    // One box for the image lists and one for the bitmaps, although Create failed twice just
    // above.
    ASSERT_EQ(win::test::MessageBoxes().size(), 2u);
    EXPECT_EQ(win::test::MessageBoxes()[1].text, "Unable to create bitmap");
    none.FillColor(1, 2, 3);  // nothing happens
    // Emptied so that the made-up handle is not in the wrapper when it is destroyed.
    gone.m_hDC = nullptr;
}

} // namespace
