// The Find PowerBlock search over a real program in the engine.
#include <algorithm>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "vzui/pbsearch.h"

namespace {

// Case is ignored for ASCII letters only, so the accented pair does not match. Matching starts
// after the "$": for "Sub$Menu1" the pattern "MENU*" fits and "Sub*" does not. Without a star the
// whole name has to agree, and a backslash does not escape a star.
TEST(PBSearchPattern, Table)
{
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } rows[] = {
        {"MNMain", "MN*", true},    {"mnx", "MN*", true},        {"XMN", "MN*", false},
        {"TopMenu", "*MENU", true}, {"TopMenus", "*MENU", false}, {"AMenuB", "*MENU*", true},
        {"AZ", "A*Z", true},        {"ABBZ", "a*z", true},       {"ABBZX", "A*Z", false},
        {"Any", "*", true},         {"", "*", true},             {"", "", true},
        {"A", "", false},           {"Menu", "Menu", true},      {"Menus", "Menu", false},
        {"Sub$Menu1", "MENU*", true}, {"Sub$Menu1", "Sub*", false}, {"A*B", "A**B", true}, // a star after the first matches only itself
        {"A*B", "A*\\*B", false},   {"\xe9t\xe9", "\xc9T\xc9", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MatchBlockPattern(row.name, row.pattern), row.match) << row.name << " ~ " << row.pattern;
}

TEST(PBSearchHistory, KeepsTenDistinctMostRecentFirst)
{
    TPBSearchInfo info;
    EXPECT_TRUE(info.AddToHistory("a"));
    // A repeated entry is refused, but "A" counts as different from "a".
    EXPECT_FALSE(info.AddToHistory("a"));
    EXPECT_TRUE(info.AddToHistory("A"));
    for (int i = 0; i < 10; ++i)
        info.AddToHistory("t" + std::to_string(i));
    // Twelve distinct entries went in: "a", "A" and "t0" to "t9". The two oldest were dropped.
    ASSERT_EQ(info.history.size(), 10u);
    EXPECT_EQ(info.history.front(), "t9");
    EXPECT_EQ(info.history.back(), "t0");
    EXPECT_EQ(CutToField(std::string(50, 'x')).size(), 39u);
}

// Five blocks in all: three on the main page, and on "Sub" the "Begin" that AddSubPageBlocks
// brings plus "SubMenu". Type 402 occurs once on each page.
class PBSearchTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        AddBlock(main, 142, "Begin");
        AddBlock(main, 402, "MainMenu");
        AddBlock(main, 393, "Hello");
        sub = AddPage("Sub", SuperBlockPageType);
        ASSERT_TRUE(sub->AddSubPageBlocks(SuperBlockPageType));
        AddBlock(sub, 402, "SubMenu");
        program->Activate();
    }
    // Sorts the result so that the tests do not depend on the order in which Query finds blocks.
    // With strip, names come without the "Sub$" in front.
    std::vector<std::string> Run(TPBSearchInfo& info, bool strip = false)
    {
        std::vector<std::string> r = info.Query(strip);
        std::sort(r.begin(), r.end());
        return r;
    }
    Page* sub = nullptr;
};

TEST_F(PBSearchTest, EveryTypeAndScope)
{
    TPBSearchInfo info;
    EXPECT_EQ(Run(info), (std::vector<std::string>{"Begin", "Hello", "MainMenu", "Sub$Begin", "Sub$SubMenu"}));
    info.pattern = "*menu";
    EXPECT_EQ(Run(info), (std::vector<std::string>{"MainMenu", "Sub$SubMenu"}));
    // The name pattern applies along with the search type, so it is opened up again before types
    // are tested.
    info.pattern = "*";
    info.searchType = SearchBlockType;
    EXPECT_TRUE(Run(info).empty()); // no type chosen
    info.typeIndex = TPBSearchInfo::TypeIndexOf(qpfGetPowerBlockName(402));
    EXPECT_EQ(info.typeIndex, 402);
    EXPECT_EQ(Run(info), (std::vector<std::string>{"MainMenu", "Sub$SubMenu"}));
    info.scope = 1;
    info.scopePageName = "Sub";
    EXPECT_EQ(Run(info, true), (std::vector<std::string>{"SubMenu"}));
    info.scopePageName = "Main";
    EXPECT_EQ(Run(info, true), (std::vector<std::string>{"MainMenu"}));
    info.searchType = SearchIncomplete;
    info.scope = 0;
    std::vector<std::string> incomplete = Run(info);
    // Looks for one name only, since other blocks may count as incomplete too.
    EXPECT_NE(std::find(incomplete.begin(), incomplete.end(), "MainMenu"), incomplete.end()); // no prompt yet
    info.searchType = SearchSuperBlockCalls;
    EXPECT_TRUE(Run(info).empty()); // no SuperBlock named
    info.searchType = SearchVariable;
    info.variableName = "Nothing";
    EXPECT_TRUE(Run(info).empty());
    // Counts the blocks looked through and not those found: the last query found none, yet all 3 +
    // 2 were visited.
    EXPECT_EQ(info.blockCount, 5);
}

TEST_F(PBSearchTest, PageNamesAreCopiedAndOverflowIsTold)
{
    TPBSearchInfo info;
    // False means that all names fitted.
    EXPECT_FALSE(info.FetchPageNames());
    std::vector<std::string> names = info.pageNames;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Main", "Sub"}));
    // With "Main" and "Sub" already there, MaxPages - 1 more make MaxPages + 1, one too many. The
    // fetch then returns true and keeps MaxPages names.
    for (int i = 0; i < TPBSearchInfo::MaxPages - 1; ++i)
        AddPage(("P" + std::to_string(i)).c_str(), SuperBlockPageType);
    program->Activate();
    EXPECT_TRUE(info.FetchPageNames());
    EXPECT_EQ(info.pageNames.size(), std::size_t(TPBSearchInfo::MaxPages));
}

} // namespace
