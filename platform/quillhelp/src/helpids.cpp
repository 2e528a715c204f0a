#include "quillhelp.h"

#include <cstring>

namespace {

struct HelpTopic {
    const char* key;
    unsigned long context;
};

// Keys as the dialogs spell them ("Idential Item Conflict" included); the numbers are the
// anchors of the help page's sections. The page describes only dialogs a user can reach:
// nothing opens the file-name, Find PowerBlock, SuperBlock or verification-block dialogs, so
// their keys have no topic and open the contents.
constexpr HelpTopic kTopics[] = {
    {"Add block", 10102},
    {"Rename block", 10103},
    {"View Options", 10104},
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
