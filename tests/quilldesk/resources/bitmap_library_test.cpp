// The bitmap library holds a picture for every block type and palette group the engine's
// catalogue names, so no page or palette meets a missing bitmap.
#include <gtest/gtest.h>
#include <quillcore.h>
#include <windows.h>

#include <set>
#include <string>

namespace {

std::set<std::string> CatalogueBitmapNames()
{
    std::set<std::string> names = {"OBSOLETED", "RLL"};  // the model's own obsolete and import icons
    for (int kind : {0, 1}) {
        IconInfoTable table = nullptr;
        qpfGetPowerBlockList(table, kind, 1, 0, 0, 0);
        for (IconInfoTable group = table; group && *group; ++group) {
            names.insert((*group)->bitmap);
            for (PowerBlockInfo* info = (*group)->infos; info->name; ++info)
                names.insert(info->bitmap);
        }
    }
    return names;
}

TEST(BitmapLibrary, EveryCatalogueBitmapIsAFortyPixelPicture)
{
    HMODULE library = LoadLibrary("quillbmp.dll");
    ASSERT_NE(library, nullptr);
    const std::set<std::string> names = CatalogueBitmapNames();
    ASSERT_GT(names.size(), 30u);
    for (const std::string& name : names) {
        HBITMAP bitmap = LoadBitmap(library, name.c_str());
        ASSERT_NE(bitmap, nullptr) << name;
        BITMAP info{};
        ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0) << name;
        EXPECT_EQ(info.bmWidth, 40) << name;
        EXPECT_EQ(info.bmHeight, 40) << name;
        DeleteObject(bitmap);
    }
    FreeLibrary(library);
}

}  // namespace
