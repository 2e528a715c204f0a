// Paste conflicts reported by the real engine, resolved through the two conflict dialogs.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include <quillcore.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include "../model/model_fixture.h"
#include "vzcommon/vzfault.h"
#include "vzui/vzcpycon.h"

namespace {

using win::test::ClickDlgButton;
using win::test::ScriptNextDialog;
using win::test::TypeDlgItemText;

// Sets up two programs whose items and blocks clash, copies from one to the other through the
// engine's clipboard, and checks how the resolver settles the clashes. Copy leaves the target
// active and fills the conflict list; a resolver built on that list then opens dialogs, which
// scripts queued beforehand answer by control number. The answers are read back from the
// clipboard's own records, since the resolver writes its decisions there. Which program is active
// decides where items land and what a name clashes with, so the order of the Activate calls
// matters. Refusals go to a fault handler that stores the text and answers OK at once, so no
// message box holds up a test.
class RecordingFaults : public VZFaultHandlerObj {
public:
    std::vector<std::string> shown;

protected:
    int ShowMessageBox(int, int, int, const char* text) override
    {
        shown.emplace_back(text ? text : "");
        return IDOK;
    }
};

// The application's items as the controller would answer for them.
class Items : public VZPasteItemSource {
public:
    // The tests set this flag to act out a paste within the same application; it is false unless a
    // test changes it.
    bool IsClipboardFromActiveApp() override { return fromActive; }
    bool FindClipboardItem(int, long, const char*) override { return false; }
    bool IsVoiceItemIdInUse(long id) override { return voiceIds.count(id) != 0; }
    bool IsFaxItemIdInUse(long id) override { return faxIds.count(id) != 0; }
    bool fromActive = false;
    // Voice and fax ids are two separate number ranges, so the same id may be in use in one and
    // free in the other.
    std::set<long> voiceIds, faxIds;
};

void AddItem(const char* name, int id, short media)
{
    // Zeroed memory leaves the fields other than media at 0. The block is passed to the engine
    // with the symbol and is not freed here.
    auto* data = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
    data->media = media;
    Symbol* s = nullptr;
    // The item goes into whichever program is active, so a caller activates the right one first. A
    // failed ASSERT leaves this helper, which is why it returns void.
    ASSERT_EQ(qpfAddSymbol(s, name, 35, 1, id, 1, 0, data), 1) << name;
}

std::string Text(HWND d, int id)
{
    char t[256] = "";
    GetDlgItemText(d, id, t, sizeof t);
    return t;
}

class ConflictTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Installed before the programs are filled, so that messages from the set-up are recorded
        // too.
        SetFaultHandler(&faults);
        win::test::ClearDialogsShown();
        // The source: items and blocks to copy.
        program->Activate();
        AddItem("Welcome", 12, 0);
        AddItem("Hours", 40, 0);
        AddItem("Menu", 41, 0);
        AddItem("Order", 7, 3);
        AddItem("Spare", 77, 0);
        AddBlock(main, 393, "Greeting");
        AddBlock(main, 396, "End");
        // From here on the target is built and made active, so the second group of AddItem calls
        // lands in it and not in the source.
        target = new Program("target.ed", 0);
        targetMain = new Page(target, "Main", MainPageType, 0);
        target->AddPage(targetMain);
        target->Activate();
        AddItem("Welcome", 12, 0);   // identical
        AddItem("Hours", 41, 0);     // name taken, with another id
        AddItem("Other", 40, 0);     // the id of Hours taken
        AddItem("Menu", 41 + 100, 0); // identical name only... a name conflict
        AddItem("Order", 7, 3);      // identical fax item
        AddBlock(targetMain, 393, "Greeting");
        AddBlock(targetMain, 396, "End");
        // The ids the target's items have just been given: 12, 41, 40 and 141 for voice, 7 for
        // fax. 77, the id of Spare, is left out, so Spare starts without a conflict.
        items.voiceIds = {12, 41, 40, 141};
        items.faxIds = {7};
        Copy({"Welcome", "Hours", "Order", "Spare"}, {"Greeting"});
    }
    void TearDown() override
    {
        // The target goes while the fault handler is still in place. The handler is a member of
        // this fixture, so the pointer to it must be cleared before the fixture itself is
        // destroyed.
        delete target;
        SetFaultHandler(nullptr);
        ModelTest::TearDown();
    }
    // Refills the clipboard from the source and then collects the conflicts with the target. It
    // can be called again within a test, but a resolver built earlier belongs to the previous
    // list.
    void Copy(std::vector<const char*> itemNames, std::vector<const char*> blocks)
    {
        // The engine copies from the active program and page, so the source has to be active until
        // the last item is on the clipboard.
        program->Activate();
        main->Activate();
        qpfEmptyClipboard();
        qpfSetClipType(1);
        for (const char* b : blocks)
            ASSERT_EQ(qpfCopyPowerblocks(b), qpfOK);
        // End goes along with each copy, even when no blocks are named. The target has an End too,
        // which is why a conflict list is not empty even where the items are ignored.
        ASSERT_EQ(qpfCopyPowerblocks("End"), qpfOK);
        for (const char* n : itemNames)
            ASSERT_EQ(qpfAddSymToClipboard(n), qpfOK);
        // Conflicts are judged against the active program, so the target must be active before the
        // list is asked for. It stays active for the dialogs and the paste.
        target->Activate();
        targetMain->Activate();
        // Starts from an empty list, so nothing from an earlier Copy is counted again.
        conflicts = TClipInfoList{};
        qpfGetAllNameConflicts(conflicts);
    }
    // Finds a record by its original name in the clipboard's list, not in the conflict list. That
    // also reaches Spare, which the engine did not report. The result is null for an unknown name,
    // and the tests use it without checking.
    TClipInfo* Record(const char* name)
    {
        TClipInfoList* all = qpfGetClipboardList();
        for (int i = 0; i < all->count; ++i)
            if (std::strcmp(all->items[i]->name, name) == 0)
                return all->items[i];
        return nullptr;
    }
    // Looks in the list as the engine filled it, so records that a resolver adds later do not show
    // up here.
    bool Conflicting(const char* name) const
    {
        for (int i = 0; i < conflicts.count; ++i)
            if (std::strcmp(conflicts.items[i]->name, name) == 0)
                return true;
        return false;
    }
    void Picture(HWND d, const char* name)
    {
        // Without the variable the pictures go to a screenshots folder under the current
        // directory.
        const char* binary = std::getenv("QUILL_BINARY_DIR");
        std::filesystem::path out = std::filesystem::path(binary ? binary : ".") / "screenshots";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(win::test::SaveWindowPng(d, (out / (std::string(name) + ".png")).string()));
    }

    RecordingFaults faults;
    Items items;
    Program* target = nullptr;
    Page* targetMain = nullptr;
    TClipInfoList conflicts;
};

TEST_F(ConflictTest, PureRules)
{
    // An empty conflict list is enough here: the rules take the record as an argument and look up
    // names and ids in the active target.
    TConflictResolveObj resolver(TClipInfoList{}, &items);
    TClipInfo r{};
    const struct {
        const char* name;
        const char* proposal;
    } rows[] = {{"Menu", "Menu1"}, {"Menu9", "Menu10"}, {"Block007", "Block8"}, {"Greeting", "Greeting1"},
                {"Begin", "Begin1"}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZABC9", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB10"}};
    // A trailing number counts up and loses its leading zeros, so Block007 gives Block8; a name
    // without one gets 1. The last row is already 30 characters long: 9 becoming 10 needs one
    // more, so the C before it is dropped and the length stays 30.
    for (const auto& row : rows) {
        r = TClipInfo{};
        std::strcpy(r.name, row.name);
        resolver.MakeDefaultName(r);
        EXPECT_STREQ(r.newName, row.proposal) << row.name;
    }
    // Menu1 is taken once Menu1 exists in the target.
    AddBlock(targetMain, 393, "Menu1");
    r = TClipInfo{};
    std::strcpy(r.name, "Menu");
    resolver.MakeDefaultName(r);
    EXPECT_STREQ(r.newName, "Menu2");
    // Thirty digits: the last nine count up, the rest make room.
    r = TClipInfo{};
    std::strcpy(r.name, "123456789012345678901234567890");
    resolver.MakeDefaultName(r);
    // The last nine digits, 234567890, become 234567891, so no extra digit is needed and the
    // length stays 30.
    EXPECT_STREQ(r.newName, "123456789012345678901234567891");

    r = TClipInfo{};
    r.media = 0;
    resolver.AssignFreeItemId(r);
    // The lowest free id is taken. With 12, 40, 41 and 141 in use that is 1; once 1 and 2 are
    // taken as well, the next call moves on to 3.
    EXPECT_EQ(r.newId, 1);
    items.voiceIds.insert({1, 2});
    resolver.AssignFreeItemId(r);
    EXPECT_EQ(r.newId, 3);
    // Ids run from 1 to 3000, both ends included, and must not be in use; 3000 passes because no
    // voice item has it.
    EXPECT_FALSE(resolver.IsItemIdValid(0, 0));
    EXPECT_FALSE(resolver.IsItemIdValid(0, 3001));
    EXPECT_TRUE(resolver.IsItemIdValid(0, 3000));
    // One character over the limit of 30. The next name is short enough but belongs to a block in
    // the target.
    EXPECT_FALSE(resolver.IsNewNameValid(std::string(31, 'x').c_str()));
    EXPECT_FALSE(resolver.IsNewNameValid("Greeting"));
}

TEST_F(ConflictTest, EveryKindOfConflictThroughTheDialogs)
{
    // Spare is missing from this list on purpose, since its conflict arises only during the run.
    for (const char* n : {"Welcome", "Hours", "Order", "Greeting", "End"})
        ASSERT_TRUE(Conflicting(n)) << n;
    TConflictResolveObj resolver(conflicts, &items);
    std::vector<std::string> captions;
    auto record = [&](HWND d) { captions.push_back(win::test::DescribeDialog(d).caption); };
    // Records come in the engine's order; each dialog answers by what it shows.
    std::function<void(HWND)> answer = [&](HWND d) {
        record(d);
        std::string text = Text(d, 100);
        if (text.find("block called 'Greeting'") != std::string::npos) {
            Picture(d, "conflict_block");
            EXPECT_EQ(Text(d, 103), "Greeting1");
            // A block has no item id to propose, so the control that shows one is hidden.
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 108)));
            ClickDlgButton(d, IDOK);
        } else if (text.find("voice item called 'Welcome'") != std::string::npos) {
            Picture(d, "conflict_identical");
            // Control 112 is the choice preset for an identical item. The caption of button 105
            // follows the choice, so it is read after 111 is clicked.
            EXPECT_TRUE(IsDlgButtonChecked(d, 112));
            ClickDlgButton(d, 111); // replace
            EXPECT_EQ(Text(d, 105), "Replace All");
            ClickDlgButton(d, IDOK);
        } else if (text.find("voice item called 'Hours'") != std::string::npos) {
            Picture(d, "conflict_name");
            EXPECT_EQ(Text(d, 103), "Hours1");
            // Switches from the proposed Hours1 to a name and id typed in fields 104 and 109. The
            // dialog stays open after a refused OK, so one script can try several entries in turn.
            ClickDlgButton(d, 102);
            TypeDlgItemText(d, 104, "Opening");
            TypeDlgItemText(d, 109, "0");
            ClickDlgButton(d, IDOK); // id 0 refused
            TypeDlgItemText(d, 109, "3001");
            ClickDlgButton(d, IDOK); // refused too
            TypeDlgItemText(d, 104, std::string(31, 'x').c_str());
            EXPECT_EQ(Text(d, 104).size(), 30u); // the field holds what the record holds
            // The name belongs to a block, yet it is refused for an item: both kinds share one set
            // of names. The id 77 is free, so the name alone is at fault.
            TypeDlgItemText(d, 104, "Greeting");
            TypeDlgItemText(d, 109, "77");
            ClickDlgButton(d, IDOK); // a name in use: refused
            TypeDlgItemText(d, 104, "Opening");
            // 77 is accepted because no item in the target uses it. It is also the id Spare brings
            // along, so this answer creates the conflict that the Spare branch handles.
            TypeDlgItemText(d, 109, "77");
            ClickDlgButton(d, IDOK);
        } else if (text.find("voice item called 'Spare'") != std::string::npos) {
            // It joined the run when Hours took its id.
            EXPECT_NE(Text(d, 108), "77");
            ClickDlgButton(d, IDOK);
        } else if (text.find("fax item called 'Order'") != std::string::npos) {
            ClickDlgButton(d, 110); // skip
            EXPECT_EQ(Text(d, 105), "Skip All");
            ClickDlgButton(d, IDOK);
        } else {
            ADD_FAILURE() << "unexpected dialog: " << text;
            // Cancelling ends the run, so an unknown dialog fails the test instead of leaving it
            // waiting.
            ClickDlgButton(d, IDCANCEL);
        }
    };
    EXPECT_FALSE(Conflicting("Spare"));
    // One script for each dialog: Greeting, Welcome, Hours, Order and Spare. End conflicts as well
    // but is settled without a dialog.
    for (int i = 0; i < 5; ++i)
        ScriptNextDialog(answer);
    EXPECT_EQ(resolver.ResolveAll(), 1);
    EXPECT_EQ(captions.size(), 5u);
    // The resolver's own count has grown by one for Spare, while the fixture's list keeps the
    // engine's count.
    EXPECT_EQ(resolver.GetCount(), conflicts.count + 1);
    EXPECT_NE(Record("Spare")->newId, 77);
    EXPECT_NE(Record("Spare")->newId, -1);
    EXPECT_EQ(Record("End")->endMark, 1);
    EXPECT_STREQ(Record("Greeting")->newName, "Greeting1");
    EXPECT_EQ(Record("Welcome")->replace, 1);
    EXPECT_STREQ(Record("Hours")->newName, "Opening");
    EXPECT_EQ(Record("Hours")->newId, 77);
    EXPECT_EQ(Record("Order")->skip, 1);
    // One message for id 0, one for 3001 and one for the name Greeting, in the order they were
    // typed.
    EXPECT_EQ(faults.shown.size(), 3u);
    EXPECT_EQ(faults.shown[0], "The specified voice item ID is either invalid or currently in use.");
    EXPECT_EQ(faults.shown[2], "The specified voice item name is either invalid or currently in use.");

    // The pasted blocks follow the resolution.
    ASSERT_EQ(qpfPastePowerblocks(0, 0), qpfOK);
    // The target is still active, so this finds the pasted copy under its new name.
    EXPECT_NE(qpfFindPowerBlock("Greeting1", 1, 0), nullptr);
}

TEST_F(ConflictTest, CancelAnswersTwoAndTheAllButtonsHold)
{
    {
        // The inner scope destroys this resolver before Copy refills the clipboard and the list it
        // was built on.
        TConflictResolveObj resolver(conflicts, &items);
        // One script is enough, because the first cancelled dialog ends the whole run with the
        // answer 2.
        ScriptNextDialog([](HWND d) { ClickDlgButton(d, IDCANCEL); });
        EXPECT_EQ(resolver.ResolveAll(), 2);
    }
    // Change All in the first name dialog: the other name conflicts take their proposals.
    Copy({"Hours", "Menu"}, {"Greeting"});
    {
        TConflictResolveObj resolver(conflicts, &items);
        int shown = 0;
        ScriptNextDialog([&](HWND d) {
            ++shown;
            // Button 105 accepts the proposal here and for the name conflicts still to come, so
            // Hours, Menu and Greeting are settled by a single dialog.
            ClickDlgButton(d, 105);
        });
        EXPECT_EQ(resolver.ResolveAll(), 1);
        EXPECT_EQ(shown, 1);
        EXPECT_STREQ(Record("Hours")->newName, "Hours1");
        EXPECT_STREQ(Record("Menu")->newName, "Menu1");
        EXPECT_STREQ(Record("Greeting")->newName, "Greeting1");
    }
    // Items pasted back into their own application cause no dialog.
    items.fromActive = true;
    Copy({"Welcome", "Order"}, {});
    {
        TConflictResolveObj resolver(conflicts, &items);
        // Welcome and Order are dropped before ResolveAll runs, so the count is already 1 here.
        EXPECT_EQ(resolver.GetCount(), 1); // the End block only
        const std::size_t before = win::test::DialogsShown().size();
        EXPECT_EQ(resolver.ResolveAll(), 1);
        EXPECT_EQ(win::test::DialogsShown().size(), before);
    }
}

TEST_F(ConflictTest, SkipAllSkipsTheLaterIdenticalItems)
{
    // AddItem writes to the active program, so each side is activated in turn to give both the
    // same fax item with id 8.
    program->Activate();
    AddItem("Fax2", 8, 3);
    target->Activate();
    AddItem("Fax2", 8, 3);
    Copy({"Order", "Fax2"}, {});
    TConflictResolveObj resolver(conflicts, &items);
    int shown = 0;
    ScriptNextDialog([&](HWND d) {
        ++shown;
        // Skip is chosen first, because button 105 applies the current choice to the identical
        // items that follow.
        ClickDlgButton(d, 110);
        ClickDlgButton(d, 105);
    });
    EXPECT_EQ(resolver.ResolveAll(), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Record("Order")->skip, 1);
    EXPECT_EQ(Record("Fax2")->skip, 1);
}

} // namespace
