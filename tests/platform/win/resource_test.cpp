// Resources found per module: a resource library loaded by name gives back its strings,
// menu, accelerators, data and bitmap exactly as its script wrote them; the program's own
// resources are another module.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Looks up resources of several kinds in a library and compares them with values written out in
// the tests. The library is loaded once for the suite and its handle shared through lib_; the
// tests only read from it and release the objects they create themselves. Raw data goes through
// Data, with Words building the expected bytes. A null module stands for the running program,
// which lets the tests show that one number means different things in different modules.
class ResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lib_ = LoadLibrary("quillrestest.dll"); }
    static void TearDownTestSuite() {
        if (lib_) FreeLibrary(lib_);
    }
    // A fatal failure in SetUp skips the test body, so the tests can use lib_ without checking it.
    void SetUp() override { ASSERT_NE(lib_, nullptr) << "resource library not found"; }

    // Gives an empty vector when nothing is found. The locked pointer leads into the module's own
    // memory and needs no unlocking; copying the bytes keeps the result usable after the module is
    // unloaded.
    static std::vector<unsigned char> Data(HMODULE module, LPCSTR name, LPCSTR type) {
        HRSRC r = FindResource(module, name, type);
        if (!r) return {};
        auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(module, r)));
        return {p, p + SizeofResource(module, r)};
    }

    static HMODULE lib_;
};
HMODULE ResourceTest::lib_ = nullptr;

std::vector<unsigned char> Words(std::initializer_list<WORD> words) {
    std::vector<unsigned char> b;
    for (WORD w : words) {
        // Low byte first, as resource scripts store words: 25402 is 0x633A and becomes 3A 63.
        b.push_back(static_cast<unsigned char>(w & 0xFF));
        b.push_back(static_cast<unsigned char>(w >> 8));
    }
    return b;
}

TEST_F(ResourceTest, DataBlockComesBackByteExact) {
    // Nine words, so 18 bytes; comparing vectors also catches a wrong size or added padding.
    std::vector<unsigned char> expected = Words({0x1001, 0x0001, 0x3203, 25402, 4, 0x8001, 0x0002, 0xFFFF, 0xFFFE});
    EXPECT_EQ(Data(lib_, MAKEINTRESOURCE(22809), RT_RCDATA), expected);
    // A name of # and decimal digits means the same resource as the number.
    EXPECT_EQ(Data(lib_, "#22809", RT_RCDATA), expected);
    EXPECT_EQ(Data(lib_, "nameddata", RT_RCDATA), Words({7}));
    // A block stored under a name is found by no number, and types are kept apart.
    EXPECT_EQ(FindResource(lib_, MAKEINTRESOURCE(7), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResource(lib_, MAKEINTRESOURCE(22809), RT_BITMAP), nullptr);
    EXPECT_EQ(FindResource(lib_, MAKEINTRESOURCE(22810), RT_RCDATA), nullptr);
}

TEST_F(ResourceTest, StringsByNumber) {
    char buffer[64];
    // The count returned leaves out the terminating zero.
    EXPECT_EQ(LoadString(lib_, 1, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Hello");
    EXPECT_EQ(LoadString(lib_, 8118, buffer, sizeof buffer), 51);
    EXPECT_STREQ(buffer, "The save interval must be between 1 and 60 minutes.");
    // A short buffer keeps whole characters: "Grü" is 4 bytes, "Grüß" 6.
    EXPECT_EQ(LoadString(lib_, 9, buffer, 6), 4);
    EXPECT_STREQ(buffer, "Gr\xC3\xBC");
    // A missing string also empties the buffer, so the text of the call before does not linger.
    EXPECT_EQ(LoadString(lib_, 2, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ResourceTest, MenuComesBack) {
    HMENU menu = LoadMenu(lib_, "MainMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    char text[64];
    // By position, because an item that opens a submenu is not found by a command number of its
    // own.
    GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    GetMenuString(file, 101, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(file, 102, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(GetSubMenu(menu, 1), 201, MF_BYCOMMAND) & MF_CHECKED);
    // Destroys the submenus too, so file must not be destroyed separately or used after this.
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenu(lib_, "NOMENU"), nullptr);
}

TEST_F(ResourceTest, AcceleratorsComeBack) {
    HACCEL keys = LoadAccelerators(lib_, "KEYS");
    ASSERT_NE(keys, nullptr);
    // One entry more than expected, so a surplus accelerator would raise the count above 3.
    ACCEL entries[4]{};
    ASSERT_EQ(CopyAcceleratorTable(keys, entries, 4), 3);
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[0].key, 'O');
    EXPECT_EQ(entries[0].cmd, 101);
    EXPECT_EQ(entries[1].fVirt, FVIRTKEY);
    EXPECT_EQ(entries[1].key, VK_DELETE);
    // Without FVIRTKEY the key is a character code, not a virtual key; Z is the 26th letter, so
    // Ctrl+Z is 26.
    EXPECT_EQ(entries[2].fVirt, 0);
    EXPECT_EQ(entries[2].key, 26);  // Ctrl+Z as a character
    DestroyAcceleratorTable(keys);
}

TEST_F(ResourceTest, BitmapComesBackPixelForPixel) {
    HBITMAP bitmap = LoadBitmap(lib_, MAKEINTRESOURCE(1000));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 255, 255));
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);

    // The same strip as an image list of 2-pixel cells, magenta transparent.
    HIMAGELIST list = ImageList_LoadBitmap(lib_, MAKEINTRESOURCE(1000), 2, 0, RGB(255, 0, 255));
    ASSERT_NE(list, nullptr);
    // The bitmap is 4 pixels wide, and 4 / 2 gives two cells.
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    ImageList_Destroy(list);
}

TEST_F(ResourceTest, IconsFromResourcesAndStandardOnes) {
    HICON icon = LoadIcon(lib_, "AppIcon");
    ASSERT_NE(icon, nullptr);
    // Names are matched without regard to case. The same handle comes back for both, so the test
    // does not destroy it.
    EXPECT_EQ(LoadIcon(lib_, "APPICON"), icon);  // shared
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    HBITMAP target = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 4, 4};
    // A known white ground: a pixel that still reads white afterwards was not painted by the icon.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Drawn one pixel in, so the icon's top left pixel lands on (1, 1) and (0, 0) has to stay
    // white.
    ASSERT_TRUE(DrawIcon(dc, 1, 1, icon));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 255, 255));  // transparent
    EXPECT_EQ(GetPixel(dc, 1, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    EXPECT_NE(LoadIcon(nullptr, IDI_WARNING), nullptr);
    EXPECT_EQ(LoadIcon(lib_, "NOICON"), nullptr);
}

TEST_F(ResourceTest, EachModuleHasItsOwnResources) {
    char buffer[32];
    // String 1 exists in both modules: "Program" here, "Hello" in lib_. A null module and the
    // program's own handle must give the same one.
    EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Program");
    EXPECT_EQ(LoadString(GetModuleHandle(nullptr), 1, buffer, sizeof buffer), 7);
    EXPECT_EQ(Data(nullptr, MAKEINTRESOURCE(7), RT_RCDATA), Words({0x0707}));
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(22809), RT_RCDATA), nullptr);
    // Number 7 is data in the program only, so a miss here shows that the search does not move on
    // to another module.
    EXPECT_EQ(FindResource(lib_, MAKEINTRESOURCE(7), RT_RCDATA), nullptr);
}

TEST_F(ResourceTest, DesignerResourceLibrariesLoadByName) {
    for (const char* name : {"quilldlg.dll", "quillbmp.dll"}) {
        SCOPED_TRACE(name);
        HMODULE m = LoadLibrary(name);
        ASSERT_NE(m, nullptr);
        // Each library has to export this symbol; loading alone would not show that it is there.
        EXPECT_NE(GetProcAddress(m, "quill_resource_table"), nullptr);
        EXPECT_EQ(FindResource(m, MAKEINTRESOURCE(1), RT_RCDATA), nullptr);
        FreeLibrary(m);
    }
}

}  // namespace
