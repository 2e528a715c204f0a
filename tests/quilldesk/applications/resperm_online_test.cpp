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
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The buffer holds 127 characters and the terminator, so a longer control text comes back cut. The
// control texts compared in these tests are far shorter.
std::string Text(HWND dialog, int id)
{
    char text[128] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The tests put list 31 on the server themselves, while 77 is never added there. A block on 77
// therefore names a list that reopening cannot find.
constexpr LONG kServerList = 31, kGoneList = 77;

// The helpers look at the used lists from two ends: UsedLists reads the open application's record,
// ServerLists asks the directory what was stored for an application id. UsedLists needs an active
// application; ServerLists needs only the id.
class ResPermOnline : public OnlineDesigner {
protected:
    // A Thru-Dial block on the active page naming a list, counted as its dialog would.
    PowerBlock* AddThruDial(int x, LONG list)
    {
        auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
        EXPECT_NE(pane, nullptr);
        Page* main = Frame()->GetCurrentProgram()->FindMainPage();
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(405), x, 200);
        // The block just added is expected at the front of the page's list, which is how it is
        // found again here.
        PowerBlock* block = main->blocks.front();
        // SetInt32 changes the field in the record and StoreField then carries it to the block, so
        // a later record over the same block reads the list chosen here.
        VZSoftRecPBV rec(23003, block, block->handle, 405);
        VZFieldValue(28026, &rec).SetInt32(list);
        rec.StoreField(28026);
        // The use is counted by a call of its own, where 0 means success. Without it the test
        // would rest on the block's field alone.
        EXPECT_EQ(Controller()->GetActiveUserApp()->AddResPermReference(list), 0);
        return block;
    }
    std::vector<LONG> UsedLists()
    {
        std::vector<LONG> ids;
        // The ids keep the order of the record's array, so a test that adds 31 and then 77
        // compares with exactly that order.
        VZRecArray* items = VZFieldValue(kUsedResPermField, Controller()->GetActiveUserApp()).AsRecArray();
        for (int i = 0; i < items->GetSize(); ++i)
            ids.push_back(VZFieldValue(VZResPermItem::kListID, items->PeekAt(i)).AsInt32());
        return ids;
    }
    std::vector<std::string> ServerLists(LONG appId)
    {
        // The filter needs both the object class and the application's id to match, so lists
        // stored for other applications stay out of the result.
        std::vector<std::string> ids =
            server().Values("(&(objectClass=APPRPL)(apprplid=" + std::to_string(appId) + "))", "rplid");
        // A directory search promises no order, and an id may come back more than once. Sorting
        // first brings equal ids together, as unique drops only neighbours: 31, 77, 31 becomes 31,
        // 77. The result tells which lists are held, not how often.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }
};

TEST_F(ResPermOnline, ReopeningNamesTheBlockOnAVanishedListAndKeepsTheServersOne)
{
    std::string output;
    // The entry is LDIF text, in which the blank line ends the record. It is applied before the
    // designer starts, so the list is there for the save and for the reopening.
    ASSERT_TRUE(server().Apply("dn: rplid=31," + server().config().suffix +
                                   "\nobjectClass: RESTRICTIONPERMISSION\nrplid: 31\nrplname: Local calls\n\n",
                               &output))
        << output;
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    Choose("Dialler");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Dialler") << ::testing::PrintToString(Boxes());
    // The id is kept in a local because the application is closed before the server is asked about
    // it.
    const LONG appId = Controller()->GetActiveUserApp()->GetAppID();
    AddThruDial(300, kServerList);
    // The name is copied, not the block pointer kept, because closing the application comes before
    // the name is needed for the expected message.
    const std::string gone = AddThruDial(500, kGoneList)->name;
    // Both lists count as used at this point, the one unknown to the server too. That makes the
    // later loss of 77 the work of the reopening.
    ASSERT_EQ(UsedLists(), (std::vector<LONG>{kServerList, kGoneList}));
    Command(CM_FILESAVE);
    // An unmodified program shows that the save went through; otherwise the message boxes shown so
    // far are printed to tell why.
    ASSERT_FALSE(Frame()->GetCurrentProgram()->IsModified()) << ::testing::PrintToString(Boxes());
    Command(CM_FILECLOSE);
    ASSERT_EQ(Controller()->GetUserAppCount(), 0);

    // Boxes left from the save would spoil the exact comparison below. The answer is queued before
    // the command because the box comes up while the command is still running.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_RECENTFILE0);
    ASSERT_EQ(ActiveName(), "Dialler");
    std::string named = "The following blocks reference restriction/permission lists that are not available on this "
                        "system.\n\n" + gone + "\n\nPlease verify the restriction/permission list selected for each "
                        "ThruDial block.";
    // Comparing the whole vector asks for one box and no other, with the block on 77 named in it
    // and the block on 31 left out.
    EXPECT_EQ(Boxes(), std::vector<std::string>{named});
    EXPECT_EQ(UsedLists(), std::vector<LONG>{kServerList});
    EXPECT_EQ(ServerLists(appId), std::vector<std::string>{"31"});
}

// A Thru-Dial block's property sheet opened from its page through Block Properties lists the
// server's restriction/permission lists; the one chosen is the block's and the application's.
TEST_F(ResPermOnline, TheThruDialSheetListsTheServersListsAndTheChoiceIsUsed)
{
    std::string output;
    // Two LDIF records in one text, parted by the blank line after the first. The sheet must offer
    // both names, and only the second is chosen.
    ASSERT_TRUE(server().Apply("dn: rplid=31," + server().config().suffix +
                                   "\nobjectClass: RESTRICTIONPERMISSION\nrplid: 31\nrplname: Local calls\n\n" +
                                   "dn: rplid=32," + server().config().suffix +
                                   "\nobjectClass: RESTRICTIONPERMISSION\nrplid: 32\nrplname: Long distance\n\n",
                               &output))
        << output;
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    Choose("Switchboard");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Switchboard") << ::testing::PrintToString(Boxes());
    auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
    ASSERT_NE(pane, nullptr);
    pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(405), 300, 200);
    PowerBlock* block = Frame()->GetCurrentProgram()->FindMainPage()->blocks.front();
    ASSERT_EQ(block->type, 405);
    // Block Properties works on the selection, so it is cleared first and then holds just this
    // block.
    pane->ClearSelection();
    pane->SelectObject(block, false, 1);

    // These live outside the script because it runs inside the command further down; it fills them
    // by reference and the checks follow once the sheet has closed.
    std::vector<std::string> entries;
    std::string prompt;
    win::test::ClearDialogsShown();
    win::test::ScriptNextDialog([&](HWND sheet) {
        // The page's handle is read from the sheet's message result slot. Controls 302, 303, 304
        // and 318 are looked up on the page, while the final OK goes to the sheet.
        SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
        HWND page = reinterpret_cast<HWND>(GetWindowLongPtr(sheet, DWLP_MSGRESULT));
        ASSERT_NE(page, nullptr);
        HWND lists = GetDlgItem(page, 318);
        const int count = static_cast<int>(SendMessage(lists, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[128] = "";
            SendMessage(lists, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        // The entries were read from index 0 upwards, so a position in the vector is also the
        // index in the combo box. An ASSERT that fails here leaves only the script, not the whole
        // test.
        const auto at = std::find(entries.begin(), entries.end(), "Long distance");
        ASSERT_NE(at, entries.end());
        win::test::SelectDlgItem(page, 318, static_cast<int>(at - entries.begin()));
        // The application has no voice items yet: the prompt picker's New makes one.
        EXPECT_EQ(Text(page, 302), "<new voice item>");
        // Two dialogs follow the click on 304, and their scripts are queued in the order they
        // appear: the first types the name, the second only confirms.
        win::test::ScriptNextDialog([](HWND d) {
            win::test::TypeDlgItemText(d, 101, "DialTone");
            win::test::ClickDlgButton(d, IDOK);
        });
        win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDOK); });  // its content
        win::test::ClickDlgButton(page, 304);
        EXPECT_EQ(Text(page, 302), "DialTone");
        // The number shown beside the prompt is kept as text, to be compared with the block's
        // field 28021 after the sheet is gone.
        prompt = Text(page, 303);
        const char* binary = std::getenv("QUILL_BINARY_DIR");
        const std::filesystem::path shots = std::filesystem::path(binary ? binary : ".") / "screenshots" / "applications";
        std::filesystem::create_directories(shots);
        // The picture has to be taken before OK, while the sheet is still open.
        EXPECT_TRUE(win::test::SaveWindowPng(sheet, (shots / "thru_dial_sheet.png").string()));
        win::test::ClickDlgButton(sheet, IDOK);
    });
    Command(CM_BLOCKPROPERTIES);
    ASSERT_GE(win::test::DialogsShown().size(), 1u);
    // Only the set of names matters here, so a sorted copy is compared and the combo box may list
    // them in either order.
    std::vector<std::string> sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Local calls", "Long distance"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    // A fresh record over the block shows what the sheet stored. "Long distance" was entered as
    // rplid 32, so 32 is expected in field 28026.
    VZSoftRecPBV rec(23003, block, block->handle, 405);
    EXPECT_EQ(VZFieldValue(28026, &rec).AsInt32(), 32);
    EXPECT_EQ(std::to_string(VZFieldValue(28021, &rec).AsInt16()), prompt);
    // No AddResPermReference is called in this test, so the count for 32 must come from confirming
    // the sheet.
    EXPECT_EQ(UsedLists(), std::vector<LONG>{32});
    EXPECT_TRUE(Frame()->GetCurrentProgram()->IsModified());
}

}  // namespace
