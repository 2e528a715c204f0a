// The help contexts of the dialogs a user can reach and the topics of the help page: every
// context has its topic, and the page has no topic that nothing opens.
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "quillhelp.h"

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Source(const std::string& file) { return Read(std::string(std::getenv("QUILL_SOURCE_DIR")) + "/" + file); }

// The anchors of the help page as the build installs it.
std::set<std::string> PageTopics()
{
    const std::string page = Read(std::string(std::getenv("QUILL_BINARY_DIR")) + "/help/quilldesk.html");
    std::set<std::string> topics;
    const std::regex anchor(R"re(<a name="([^"]+)")re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), anchor); it != std::sregex_iterator(); ++it)
        topics.insert((*it)[1]);
    return topics;
}

// The dialog keys of the dialogs a user opens (Add block and Rename block from the page, Set
// Zoom from the View menu, the three conflicts from Paste).
const char* kReachableKeys[] = {"Add block", "Rename block", "View Options", "Item Conflict", "Block Conflict",
                                "Idential Item Conflict"};

// The keys of dialogs nothing opens (no menu item, key, button or context menu issues their
// commands, and no program is ever "Untitled"): no topic describes them.
const char* kUnreachableKeys[] = {"Save Application",       "Find PowerBlock",    "Rename",
                                  "View SuperBlock",        "View Verification Block",
                                  "Define SuperBlocks",     "Define Verification Blocks"};

// The contexts the designer's code, the login and the wizard pass, by where they come from.
const std::map<unsigned long, const char*> kCodeContexts = {
    {10020, "Help > Help on Quillmaker"},
    {20000, "the login dialog"},
    {20001, "the wizard's Connection and SSL pages"},
    {20002, "the wizard's Address/Contact page"},
    {20003, "the wizard's Name/Comments page"},
    {11112, "File > New"},
    {11120, "File > Open"},
    {11130, "File > Save As"},
    {11110, "File > Import"},
    {11111, "File > Remove Import"},
    {11131, "File > Delete"},
    {11135, "File > Locks"},
    {11030, "Define > Voice Items"},
    {11040, "Define > Fax Items"},
    {11050, "a new voice item"},
    {11055, "a voice item's content"},
    {11060, "a voice item"},
    {11070, "a new fax item"},
    {11075, "a fax item's content"},
    {11080, "a fax item"},
};

// The help ids of the pages of the sheets a user opens, as the definitions name them: every
// PowerBlock's sheet (19101-19125), the file properties (18002) and Auto Save (record 22809).
std::map<unsigned long, std::string> DefinitionContexts()
{
    std::map<unsigned long, std::string> found;
    const std::regex definition(R"((\d+) RCDATA)"), page(R"(SD_SOFTDLG, (\d+), (\d+))");
    for (const char* file : {"quilldesk/resources/definitions_blocks.rc", "quilldesk/resources/definitions_sheets.rc",
                             "quilldesk/resources/definitions_app.rc", "quilldesk/resources/definitions_records.rc"}) {
        std::istringstream lines(Source(file));
        unsigned long current = 0;
        std::smatch m;
        for (std::string line; std::getline(lines, line);) {
            if (std::regex_search(line, m, definition)) current = std::stoul(m[1]);
            const bool reached = (current >= 19101 && current <= 19125) || current == 18002 || current == 22809;
            if (reached && std::regex_search(line, m, page))
                found[std::stoul(m[2])] = std::string(file) + " " + std::to_string(current);
        }
    }
    return found;
}

TEST(HelpTopics, EveryReachableDialogHasItsTopicAndNothingElseHasOne)
{
    const std::set<std::string> topics = PageTopics();
    ASSERT_FALSE(topics.empty());
    std::set<std::string> expected = {"contents", "helponhelp", "blocks"};
    auto expect = [&](unsigned long context, const std::string& from) {
        EXPECT_TRUE(topics.count(std::to_string(context))) << context << " (" << from << ") has no topic";
        expected.insert(std::to_string(context));
    };
    std::set<unsigned long> keyContexts;
    for (const char* key : kReachableKeys) {
        const unsigned long context = FindHelpID(key);
        EXPECT_NE(context, 0u) << key;
        EXPECT_TRUE(keyContexts.insert(context).second) << key << " shares its context";
        expect(context, key);
    }
    for (const auto& [context, from] : kCodeContexts) expect(context, from);
    const auto sheets = DefinitionContexts();
    EXPECT_GE(sheets.size(), 48u);  // two pages for most of the 25 block sheets, and the others
    for (const auto& [context, from] : sheets) expect(context, from);
    for (const std::string& topic : topics)
        EXPECT_TRUE(expected.count(topic)) << "the topic " << topic << " describes what nothing opens";
}

TEST(FindHelpID, KeysOfDialogsNothingOpensAndUnknownKeysGiveZero)
{
    for (const char* key : kUnreachableKeys) EXPECT_EQ(FindHelpID(key), 0u) << key;
    for (const char* key : {"", "Identical Item Conflict", "rename block", "Add block ", "Nothing"})
        EXPECT_EQ(FindHelpID(key), 0u) << key;
    EXPECT_EQ(FindHelpID(nullptr), 0u);
}

} // namespace
