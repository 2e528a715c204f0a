/*
 * Checks that brushes, pens, fonts and bitmaps can be found by name and hold real GDI objects. The
 * brush and pen tests walk the definition tables and compare the rows with the objects found,
 * while the failure tests swap a creator function for one that returns null and then read the
 * recorded message boxes. The font tests install a fixture-owned container with SetFonts, which
 * FindFont then searches, and take it out afterwards. Creators and recorded boxes are shared by
 * the whole process, so a test clears the boxes before counting them and puts a replaced creator
 * back.
 */
#include "vzcommon/uirsrc.h"

#include <win/dialog_testing.h>
#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using win::test::MessageBoxes;

TEST(NamedBrushesAndPens, EveryTableRowIsFoundByNameWithItsColour)
{
    // The table ends at the row with a null name, so a row added behind that one would go
    // unchecked here.
    for (const BrushDef* row = BrushTable; row->name; ++row) {
        BrushObject* brush = FindBrush(row->name);
        ASSERT_NE(brush, nullptr) << row->name;
        EXPECT_NE(brush->GetHandle(), nullptr) << row->name;
        EXPECT_EQ(brush->GetColour(), row->colour) << row->name;
    }
    for (const PenDef* row = PenTable; row->name; ++row) {
        PenObject* pen = FindPen(row->name);
        ASSERT_NE(pen, nullptr) << row->name;
        EXPECT_NE(pen->GetHandle(), nullptr) << row->name;
    }
    EXPECT_EQ(FindBrush("selected_gotoblock")->GetColour(), RGB(255, 0, 0));
    EXPECT_EQ(FindBrush("Selected_GotoBlock"), nullptr);  // names are case-sensitive
    EXPECT_EQ(FindPen("no_such_pen"), nullptr);
}

TEST(NamedBrushesAndPens, PensAreCreatedWithTheirWidthAndColour)
{
    LOGPEN lp = {};
    ASSERT_NE(GetObject(FindPen("selected_goto")->GetHandle(), sizeof lp, &lp), 0);
    // LOGPEN holds the width in the x of a POINT.
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));

    PenObject* divider = FindPen("divider");
    // The divider starts at width 0 and gets its real width at run time. SetWidth works on the
    // object in place: the lookup afterwards gives the same pointer, so callers may keep it. The
    // GDI handle has to be read again, because a GDI pen cannot change its width.
    EXPECT_EQ(divider->GetWidth(), 0);
    divider->SetWidth(GetSystemMetrics(SM_CYBORDER));
    EXPECT_EQ(FindPen("divider"), divider);
    EXPECT_EQ(divider->GetWidth(), GetSystemMetrics(SM_CYBORDER));
    ASSERT_NE(GetObject(divider->GetHandle(), sizeof lp, &lp), 0);
    EXPECT_EQ(lp.lopnWidth.x, GetSystemMetrics(SM_CYBORDER));
}

// A pen or brush that cannot be created is reported by name and the start goes on: every
// row is still in its table, the others with their handles.
TEST(NamedBrushesAndPens, OnesThatCannotBeCreatedAreReportedAndTheRestBuilt)
{
    const COLORREF red = RGB(255, 0, 0);
    // The creators see a colour but no name, so red marks the row to refuse. The refused pen comes
    // first in its table, which shows that building goes on to the row behind it.
    const BrushDef brushRows[] = {{"fine_brush", RGB(0, 0, 128)}, {"red_brush", red}, {nullptr, 0}};
    const PenDef penRows[] = {
        {"red_pen", PS_SOLID, 1, red}, {"fine_pen", PS_SOLID, 2, RGB(0, 0, 0)}, {nullptr, 0, 0, 0}};
    win::test::ClearMessageBoxes();
    // The program-wide tables are built on first use: put the real creators back whatever happens.
    struct Restore {
        // Each setter returns the creator it replaces, so filling these two members installs the
        // refusing creators and keeps the real ones in one step.
        VZBrushCreator brush;
        VZPenCreator pen;
        ~Restore()
        {
            // Runs on leaving the test, also when a failed ASSERT returns early, so later tests
            // get the real creators.
            VZSetBrushCreator(brush);
            VZSetPenCreator(pen);
        }
    } restore{VZSetBrushCreator([](COLORREF c) { return c == RGB(255, 0, 0) ? nullptr : CreateSolidBrush(c); }),
              VZSetPenCreator([](int style, int width, COLORREF c) {
                  return c == RGB(255, 0, 0) ? nullptr : CreatePen(style, width, c);
              })};
    {
        // Brushes are built before pens, which fixes the order of the boxes: index 0 is the brush,
        // index 1 the pen.
        Brushes brushTable(brushRows);
        Pens penTable(penRows);
        ASSERT_EQ(MessageBoxes().size(), 2u);
        EXPECT_EQ(MessageBoxes()[0].text, "Unable to create brush red_brush");
        EXPECT_EQ(MessageBoxes()[1].text, "Unable to create pen red_pen");
        for (const auto& box : MessageBoxes())
            EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONEXCLAMATION));

        ASSERT_NE(brushTable.FindBrush("red_brush"), nullptr);
        // The object exists without a handle and still knows its colour, so a caller must be ready
        // for a null handle from an object that was found.
        EXPECT_EQ(brushTable.FindBrush("red_brush")->GetHandle(), nullptr);
        EXPECT_EQ(brushTable.FindBrush("red_brush")->GetColour(), red);
        EXPECT_NE(brushTable.FindBrush("fine_brush")->GetHandle(), nullptr);
        ASSERT_NE(penTable.FindPen("red_pen"), nullptr);
        EXPECT_EQ(penTable.FindPen("red_pen")->GetHandle(), nullptr);
        EXPECT_NE(penTable.FindPen("fine_pen")->GetHandle(), nullptr);

        // A pen that cannot be made at its new width keeps its old one.
        PenObject* fine = penTable.FindPen("fine_pen");
        HPEN before = fine->GetHandle();
        // The creator returned here can be dropped, since restore already holds the real one.
        VZSetPenCreator([](int, int, COLORREF) -> HPEN { return nullptr; });
        fine->SetWidth(5);
        // The same handle and the width 2 from penRows show that the old pen is given up only
        // after a new one has been made.
        EXPECT_EQ(fine->GetHandle(), before);
        EXPECT_EQ(fine->GetWidth(), 2);
    }
}

// Gives each test its own set of built-in fonts as the program-wide one, so a test may replace or
// add fonts without touching the next test.
class NamedFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::test::ClearMessageBoxes();
        SetFonts(&fonts);
    }
    // Runs before the fixture's members are destroyed, so the program-wide pointer is cleared
    // while fonts still exists.
    void TearDown() override { SetFonts(nullptr); }
    Fonts fonts;
};

TEST_F(NamedFonts, TheBuiltInFontsAreMeasured)
{
    ASSERT_EQ(fonts.GetItemsInContainer(), 4);
    // This table ends at a null face, not at a null name like the brush and pen tables.
    for (const FontDef* row = FontTable; row->face; ++row) {
        FontObject* font = FindFont(row->name);
        ASSERT_NE(font, nullptr) << row->name;
        EXPECT_NE(font->GetHandle(), nullptr);
        // Holds for rows of -8 or below; the constructor would turn a height above that into -8.
        EXPECT_EQ(font->GetRequestedHeight(), row->height);
        EXPECT_GT(font->GetHeight(), 0);
        EXPECT_GT(font->GetAverageWidth(), 0);
    }
    EXPECT_EQ(FindFont("no_such_font"), nullptr);
    EXPECT_TRUE(MessageBoxes().empty());
    // The larger font measures larger.
    EXPECT_GT(FindFont("default_textnotes")->GetHeight(), FindFont("icon_label")->GetHeight());
}

TEST_F(NamedFonts, SmallAndPositiveHeightsBecomeMinusEight)
{
    // Negative heights are character heights in pixels. -7 and -5 are smaller than eight pixels,
    // and 0 and 12 are not negative, so these four end at -8, while -9 below is kept.
    for (int height : {-7, -5, 0, 12}) {
        FontObject font("x", "arial", height, 400);
        EXPECT_EQ(font.GetRequestedHeight(), -8) << height;
    }
    EXPECT_EQ(FontObject("x", "arial", -9, 400).GetRequestedHeight(), -9);
}

TEST_F(NamedFonts, AnUnknownFaceStillGivesAUsableFont)
{
    // The GDI font mapper picks the nearest installed face, so an unknown name is no failure and
    // gives a font that can be measured.
    FontObject font("x", "No Such Face At All", -12, 700, 1);
    EXPECT_NE(font.GetHandle(), nullptr);
    EXPECT_GT(font.GetHeight(), 0);
    EXPECT_GT(font.GetAverageWidth(), 0);
}

// A font that cannot be created is reported and still usable: its users select and
// measure it without checking.
TEST_F(NamedFonts, AFontThatCannotBeCreatedFallsBackToTheSystemFont)
{
    VZFontCreator previous = VZSetFontCreator([](const LOGFONT*) -> HFONT { return nullptr; });
    {
        // The inner scope destroys these fonts before the creator is put back and before the
        // fallback is checked.
        Fonts broken;
        ASSERT_EQ(broken.GetItemsInContainer(), 4);
        for (int i = 0; i < 4; ++i) {
            FontObject* font = broken.At(i);
            // IsCreated tells a font of its own from the fallback; the handle does not, being
            // non-null in both cases.
            EXPECT_FALSE(font->IsCreated());
            EXPECT_NE(font->GetHandle(), nullptr);
            EXPECT_GT(font->GetHeight(), 0);
            EXPECT_GT(font->GetAverageWidth(), 0);
        }
        ASSERT_EQ(MessageBoxes().size(), 4u);
        EXPECT_EQ(MessageBoxes()[0].text, "Unable to create font icon_label");
        EXPECT_EQ(MessageBoxes()[3].text, "Unable to create font default_textnotes");
        EXPECT_EQ(MessageBoxes()[0].type, MB_ICONEXCLAMATION);
    }
    VZSetFontCreator(previous);
    // The shared fallback survived the broken fonts' deletion.
    FontObject again("x", "arial", -11, 400);
    EXPECT_TRUE(again.IsCreated());
    // GetObject answers 0 for a deleted handle, so a non-zero answer shows the stock font is still
    // there.
    HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONT lf = {};
    EXPECT_NE(GetObject(stock, sizeof lf, &lf), 0);
}

TEST_F(NamedFonts, AReplacedFontIsFoundAgainAtTheEnd)
{
    FontObject* old = FindFont("icon_label");
    auto* bold = new FontObject("icon_label", "arial", -14, 700, 1);
    // With the flag 1 the font of the same name leaves the container and the new one goes to the
    // end: the count stays 4 and icon_label moves from index 0 to 3. After this call old is
    // compared by address and not used otherwise.
    fonts.AddFont(bold, 1);
    EXPECT_EQ(FindFont("icon_label"), bold);
    ASSERT_EQ(fonts.GetItemsInContainer(), 4);
    EXPECT_EQ(fonts.At(3), bold);
    EXPECT_NE(fonts.At(0), old);
    EXPECT_EQ(bold->IsItalic(), 1);
    EXPECT_GT(bold->GetWeight(), 400);

    FontObject copy("copy", *bold);
    EXPECT_STREQ(copy.GetName(), "copy");
    EXPECT_EQ(copy.GetRequestedHeight(), -14);
    EXPECT_EQ(copy.IsItalic(), 1);
    EXPECT_EQ(copy.GetHeight(), bold->GetHeight());

    // Without the replace flag the new font goes behind the old one, which still wins.
    auto* second = new FontObject("icon_label", "arial", -20, 400);
    // The lookup takes the first match from the front: bold stands at index 3, the new one behind
    // it at 4.
    fonts.AddFont(second, 0);
    EXPECT_EQ(FindFont("icon_label"), bold);
}


TEST_F(NamedFonts, TheFontDialogGivesANewFontOfTheSameName)
{
    FontObject start("default_textnotes", "DejaVu Sans", -16, 400);
    // The script must be set before ChooseFontObject is called, because that call does not return
    // until the dialog closes.
    win::test::ScriptNextDialog([](HWND dialog) {
        char face[64];
        GetDlgItemText(dialog, IDC_FONT_FACE, face, sizeof face);
        EXPECT_STREQ(face, "DejaVu Sans");
        win::test::TypeDlgItemText(dialog, IDC_FONT_SIZE, "24");
        win::test::ClickDlgButton(dialog, IDC_FONT_BOLD);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    // The caller owns the returned font, hence the unique_ptr.
    std::unique_ptr<FontObject> chosen(ChooseFontObject(start, nullptr));
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetName(), "default_textnotes");
    EXPECT_STREQ(chosen->GetFaceName(), "DejaVu Sans");
    // 24 points at 96 dots per inch are 24 * 96 / 72 = 32 pixels, negative as a character height.
    EXPECT_EQ(chosen->GetRequestedHeight(), -32);
    EXPECT_GT(chosen->GetWeight(), 400);
    EXPECT_GT(chosen->GetHeight(), start.GetHeight());

    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    EXPECT_EQ(ChooseFontObject(start, nullptr), nullptr);
}

TEST(NamedBitmaps, LoadedOnceAndKept)
{
    win::test::ClearMessageBoxes();
    BitmapObject* icon = GetIcon("TESTICON");
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->GetHandle(), nullptr);
    EXPECT_EQ(icon->GetWidth(), 5);
    EXPECT_EQ(icon->GetHeight(), 3);
    // The second call gives the object already loaded, so pointers to it can be compared and kept.
    EXPECT_EQ(GetIcon("TESTICON"), icon);
    EXPECT_EQ(FindIcon("TESTICON"), icon);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST(NamedBitmaps, AMissingBitmapIsReportedOnceAndKeptWithoutBitmap)
{
    win::test::ClearMessageBoxes();
    // FindIcon looks among the loaded bitmaps and loads nothing itself. The name must not have
    // been asked for earlier in the process, or this would find the kept object.
    EXPECT_EQ(FindIcon("NOSUCHBITMAP"), nullptr);
    BitmapObject* missing = GetIcon("NOSUCHBITMAP");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetHandle(), nullptr);
    EXPECT_EQ(missing->GetWidth(), 0);
    // The failed object is kept like a loaded one, so the second request neither tries again nor
    // opens a second box.
    EXPECT_EQ(GetIcon("NOSUCHBITMAP"), missing);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, "Error loading bitmap NOSUCHBITMAP");
    EXPECT_EQ(MessageBoxes()[0].type, 0u);
}

TEST(NamedBitmaps, NotInTheProgramTheBitmapLibraryIsSearched)
{
    win::test::ClearMessageBoxes();
    HMODULE library = LoadLibrary("vzcommon_test_bitmaps.dll");
    ASSERT_NE(library, nullptr);
    // Shows that the name is not found without the library, so the success below must come from
    // SetBitmapModule.
    EXPECT_EQ(LoadBitmap(nullptr, "LIBICON"), nullptr);
    SetBitmapModule(library);
    BitmapObject* icon = GetIcon("LIBICON");
    // Taken out before the checks, so a failed ASSERT cannot leave the library set for later
    // tests. The loaded icon does not need it any more.
    SetBitmapModule(nullptr);
    ASSERT_NE(icon->GetHandle(), nullptr);
    EXPECT_EQ(icon->GetWidth(), 5);
    EXPECT_EQ(icon->GetHeight(), 3);
    EXPECT_TRUE(MessageBoxes().empty());
}

} // namespace
