// The recent-files list: its entries, its File menu items and the settings file.
#include "config_dir.h"

#include "vzui/uirecent.h"

#include <string>
#include <vector>

namespace {

// Gives each test a popup menu that already holds two items, and a RecentFileList that starts out
// empty. The tests mostly call Load, change the list with Add, Remove or MoveToTop, and compare
// the menu through Tail() or a single slot through Get(). The menu belongs to the fixture and is
// passed to each call that changes it.
class RecentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = CreatePopupMenu();
        AppendMenu(file_, MF_STRING, 4129, "&Open...");
        AppendMenu(file_, MF_STRING, 24310, "E&xit");
    }
    void TearDown() override { DestroyMenu(file_); }

    // The items after Exit: "-" for a separator, else the item text.
    std::vector<std::string> Tail() const
    {
        std::vector<std::string> out;
        int count = GetMenuItemCount(file_);
        // Positions 0 and 1 are the Open and Exit items from SetUp, so the recent-files part
        // starts at 2. Another fixed item in SetUp means a new start value here.
        for (int i = 2; i < count; ++i) {
            if (GetMenuState(file_, i, MF_BYPOSITION) & MF_SEPARATOR) {
                out.push_back("-");
                continue;
            }
            char text[200];
            GetMenuString(file_, i, text, sizeof text, MF_BYPOSITION);
            out.push_back(std::to_string(GetMenuItemID(file_, i)) + " " + text);
        }
        return out;
    }
    using V = std::vector<std::string>;

    // Members are built in this order and destroyed in reverse, so the settings folder exists
    // before the list and outlives it.
    ConfigDir dir_;
    HMENU file_ = nullptr;
    RecentFileList list_;
};

TEST_F(RecentFiles, OpeningAShownEntryMovesItToTheTop)
{
    list_.Load();
    list_.Build(file_);
    // Each Add puts its entry on top, so the entries go in last-first: Gamma, Beta, then Alpha
    // ends up as item 1. The menu id is 4210 plus the position.
    for (const char* e : {"Gamma|3|0", "Beta|2|0", "Alpha|1|0"}) list_.Add(file_, e);
    EXPECT_EQ(Tail(), (V{"-", "4211 &1 Alpha", "4212 &2 Beta", "4213 &3 Gamma"}));
    // Gamma is on show as item 3, so it moves instead of being copied: Alpha and Beta slide down
    // one and the count stays at three.
    list_.Add(file_, "Gamma|3|0");
    EXPECT_EQ(Tail(), (V{"-", "4211 &1 Gamma", "4212 &2 Alpha", "4213 &3 Beta"}));
    // Adding the top entry again changes nothing.
    list_.Add(file_, "Gamma|3|0");
    EXPECT_EQ(list_.Shown(), 3);
}

TEST_F(RecentFiles, LimitKeepsHiddenEntriesThatCountAsNew)
{
    dir_.WriteSettings("[Quillmaker Past Programs Opened]\nNumber of Past Programs Opened=3\n"
                       "Last Opened 1=Alpha|1|0\nLast Opened 2=Beta|2|0\nLast Opened 3=Gamma|3|0\n");
    list_.Load();
    list_.Build(file_);
    list_.Add(file_, "Delta|4|0");
    EXPECT_EQ(Tail(), (V{"-", "4211 &1 Delta", "4212 &2 Alpha", "4213 &3 Beta"}));
    // With a limit of 3, Delta pushes Gamma from slot 3 to slot 4. It leaves the menu but stays in
    // the list.
    EXPECT_STREQ(list_.Get(4), "Gamma|3|0");
    list_.Add(file_, "Gamma|3|0");
    EXPECT_EQ(Tail(), (V{"-", "4211 &1 Gamma", "4212 &2 Delta", "4213 &3 Alpha"}));
    EXPECT_STREQ(list_.Get(5), "Gamma|3|0"); // the hidden copy moved down, as for any new entry
}

TEST_F(RecentFiles, TenthItemAndNamesAndAmpersands)
{
    EXPECT_EQ(RecentFileList::ItemText(10, "Ten|10|0"), "1&0 Ten");
    EXPECT_EQ(RecentFileList::ItemText(2, "|Leading|5|0"), "&2 Leading");
    // A single ampersand in a menu text marks the shortcut letter, so one that belongs to the name
    // has to be doubled to be seen.
    EXPECT_EQ(RecentFileList::ItemText(1, "Salt & Pepper|7|1"), "&1 Salt && Pepper");
}

TEST_F(RecentFiles, LongEntryLosesTheEndOfItsName)
{
    // The entry is 200 + 8 = 208 characters. The cut to 127 keeps the 8 characters of "|12345|2"
    // and so leaves 119 of the name.
    std::string longName(200, 'n');
    std::string cut = RecentFileList::CutEntry((longName + "|12345|2").c_str());
    EXPECT_EQ(cut.size(), 127u);
    EXPECT_EQ(cut.substr(cut.size() - 8), "|12345|2");
    EXPECT_EQ(RecentFileList::CutEntry("Short|1|0"), "Short|1|0");
}

TEST_F(RecentFiles, SeparatorGoesWithTheLastItem)
{
    list_.Load();
    // Build is not called here: Add alone brings the separator along with the first item, and does
    // so again after Remove has emptied the list.
    list_.Add(file_, "Only|1|0");
    EXPECT_EQ(Tail(), (V{"-", "4211 &1 Only"}));
    EXPECT_EQ(list_.Remove(file_, "Only|1|0"), 1);
    EXPECT_EQ(Tail(), V{});
    list_.Add(file_, "Again|2|0");
    EXPECT_EQ(Tail(), (V{"-", "4211 &1 Again"}));
    EXPECT_EQ(list_.Remove(file_, "Missing|9|9"), 0);
}

TEST_F(RecentFiles, RemovingEntryTwoMovesTheRestUp)
{
    list_.Load();
    for (const char* e : {"D|4|0", "C|3|0", "B|2|0", "A|1|0"}) list_.Add(file_, e);
    EXPECT_EQ(list_.Remove(file_, list_.Get(2)), 1);
    EXPECT_EQ(Tail(), (V{"-", "4211 &1 A", "4212 &2 C", "4213 &3 D"}));
    // The slot freed at the end reads as an empty string; null is the answer for a position
    // outside the list, such as 11.
    EXPECT_STREQ(list_.Get(4), "");
}

TEST_F(RecentFiles, LimitsFromTheSettingsFileAndWrittenBack)
{
    struct Case {
        const char* count;
        // The limit is held between 0 and 10: 15 becomes 10, -3 becomes 0 and 4 stays.
        int limit;
    } cases[] = {{"15", 10}, {"-3", 0}, {"4", 4}};
    for (const Case& c : cases) {
        dir_.WriteSettings(std::string("[Quillmaker Past Programs Opened]\nNumber of Past Programs Opened=") + c.count +
                           "\nLast Opened 1=A|1|0\n");
        RecentFileList list;
        list.Load();
        EXPECT_EQ(list.Limit(), c.limit) << c.count;
        list.Add(file_, "B|2|0"); // a limit of 0 never changes the entries
        list.Save();
        std::string text = dir_.ReadSettings();
        EXPECT_NE(text.find("Number of Past Programs Opened=" + std::to_string(c.limit)), std::string::npos);
        EXPECT_NE(text.find(c.limit ? "Last Opened 1=B|2|0" : "Last Opened 1=A|1|0"), std::string::npos) << text;
        // Save writes the key of the tenth slot whatever the limit is, even with one or two
        // entries filled.
        EXPECT_NE(text.find("Last Opened 10="), std::string::npos);
    }
}

TEST_F(RecentFiles, MoveToTopRange)
{
    list_.Load();
    // Positions count from 1 to 10. Those just outside, 0 and 11, answer 0, while 1 is accepted
    // even though nothing has been added.
    EXPECT_EQ(list_.MoveToTop(file_, 0), 0);
    EXPECT_EQ(list_.MoveToTop(file_, 11), 0);
    EXPECT_EQ(list_.MoveToTop(file_, 1), 1);
    EXPECT_EQ(list_.Get(11), nullptr);
}

} // namespace
