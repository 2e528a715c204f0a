#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "quillhelp.h"

namespace {

const char* kKeys[] = {"Save Application", "Add block", "Rename block", "View Options", "Find PowerBlock",
                       "Rename", "View SuperBlock", "View Verification Block", "Define SuperBlocks",
                       "Define Verification Blocks", "Item Conflict", "Block Conflict", "Idential Item Conflict"};

// Every key the dialogs use has its own context, and the help page has a section for it.
TEST(FindHelpID, EveryDialogKeyHasItsOwnSection)
{
    std::ifstream in(std::string(std::getenv("QUILL_BINARY_DIR")) + "/help/quilldesk.html");
    ASSERT_TRUE(in);
    std::stringstream page;
    page << in.rdbuf();
    std::set<unsigned long> seen;
    for (const char* key : kKeys) {
        unsigned long id = FindHelpID(key);
        EXPECT_NE(id, 0u) << key;
        EXPECT_TRUE(seen.insert(id).second) << key;
        EXPECT_NE(page.str().find("id=\"" + std::to_string(id) + "\""), std::string::npos) << key;
    }
}

TEST(FindHelpID, UnknownKeysGiveZero)
{
    for (const char* key : {"", "Identical Item Conflict", "rename", "Rename ", "Nothing"})
        EXPECT_EQ(FindHelpID(key), 0u) << key;
    EXPECT_EQ(FindHelpID(nullptr), 0u);
}

} // namespace
