#include "quillhelp.h"

#include <cstring>

namespace {

struct HelpTopic {
    const char* key;
    unsigned long context;
};

// Keys as the dialogs spell them ("Idential Item Conflict" included); the numbers are the
// anchors of the help page's sections.
constexpr HelpTopic kTopics[] = {
    {"Save Application", 10101},
    {"Add block", 10102},
    {"Rename block", 10103},
    {"View Options", 10104},
    {"Find PowerBlock", 10105},
    {"Rename", 10106},
    {"View SuperBlock", 10107},
    {"View Verification Block", 10108},
    {"Define SuperBlocks", 10109},
    {"Define Verification Blocks", 10110},
    {"Item Conflict", 10111},
    {"Block Conflict", 10112},
    {"Idential Item Conflict", 10113},
};

} // namespace

unsigned long FindHelpID(const char* helpKey)
{
    if (!helpKey)
        return 0;
    for (const HelpTopic& t : kTopics)
        if (std::strcmp(t.key, helpKey) == 0)
            return t.context;
    return 0;
}
