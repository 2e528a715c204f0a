// The restriction/permission lists of an application in the running designer against the test
// server: an application saved with a Thru-Dial block on a list the server has and one on a
// list it lacks is reopened; the open names the second block once, drops its list from the
// application and leaves the server holding the list the application still uses.
#include "online_designer.h"

#include "applications/resperm_usage.h"
#include "applications/vzresperm.h"
#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softrecpbv.h"
#include "vzui/commandids.h"
#include "vzui/editmdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr LONG kServerList = 31, kGoneList = 77;

class ResPermOnline : public OnlineDesigner {
protected:
    // A Thru-Dial block on the active page naming a list, counted as its dialog would.
    PowerBlock* AddThruDial(int x, LONG list)
    {
        auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
        EXPECT_NE(pane, nullptr);
        Page* main = Frame()->GetCurrentProgram()->FindMainPage();
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(405), x, 200);
        PowerBlock* block = main->blocks.front();
        VZSoftRecPBV rec(23003, block, block->handle, 405);
        VZFieldValue(28026, &rec).SetInt32(list);
        rec.StoreField(28026);
        EXPECT_EQ(Controller()->GetActiveUserApp()->AddResPermReference(list), 0);
        return block;
    }
    std::vector<LONG> UsedLists()
    {
        std::vector<LONG> ids;
        VZRecArray* items = VZFieldValue(kUsedResPermField, Controller()->GetActiveUserApp()).AsRecArray();
        for (int i = 0; i < items->GetSize(); ++i)
            ids.push_back(VZFieldValue(VZResPermItem::kListID, items->PeekAt(i)).AsInt32());
        return ids;
    }
    std::vector<std::string> ServerLists(LONG appId)
    {
        std::vector<std::string> ids =
            server().Values("(&(objectClass=APPRPL)(apprplid=" + std::to_string(appId) + "))", "rplid");
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }
};

TEST_F(ResPermOnline, ReopeningNamesTheBlockOnAVanishedListAndKeepsTheServersOne)
{
    std::string output;
    ASSERT_TRUE(server().Apply("dn: rplid=31," + server().config().suffix +
                                   "\nobjectClass: RESTRICTIONPERMISSION\nrplid: 31\nrplname: Local calls\n\n",
                               &output))
        << output;
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    Choose("Dialler");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Dialler") << ::testing::PrintToString(Boxes());
    const LONG appId = Controller()->GetActiveUserApp()->GetAppID();
    AddThruDial(300, kServerList);
    const std::string gone = AddThruDial(500, kGoneList)->name;
    ASSERT_EQ(UsedLists(), (std::vector<LONG>{kServerList, kGoneList}));
    Command(CM_FILESAVE);
    ASSERT_FALSE(Frame()->GetCurrentProgram()->IsModified()) << ::testing::PrintToString(Boxes());
    Command(CM_FILECLOSE);
    ASSERT_EQ(Controller()->GetUserAppCount(), 0);

    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_RECENTFILE0);
    ASSERT_EQ(ActiveName(), "Dialler");
    std::string named = "The following blocks reference restriction/permission lists that are not available on this "
                        "system.\n\n" + gone + "\n\nPlease verify the restriction/permission list selected for each "
                        "ThruDial block.";
    EXPECT_EQ(Boxes(), std::vector<std::string>{named});
    EXPECT_EQ(UsedLists(), std::vector<LONG>{kServerList});
    EXPECT_EQ(ServerLists(appId), std::vector<std::string>{"31"});
}

}  // namespace
