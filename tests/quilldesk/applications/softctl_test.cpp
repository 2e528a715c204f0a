// The controller's services to the soft dialogs and the frame in the running designer (local
// mode): the lists by list type, the item call-outs and their messages, Define Voice Items and
// Define Fax Items, and the item clipboard between two open applications with a conflict the
// administrator resolves.
#include "softctl_fixture.h"

#include "applications/vzserverrec.h"
#include "model/clipboardprogram.h"
#include "vzsdo/softrecpbv.h"
#include "vzui/commandids.h"
#include "vzui/vzcommand.h"

#include <win/commctrl.h>
#include <win/commdlg.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

namespace {

namespace fs = std::filesystem;

CString Text(int id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The first child window of the class (depth first).
HWND ChildOfClass(HWND parent, const char* className)
{
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char name[64] = "";
        GetClassName(h, name, sizeof name);
        if (std::strcmp(name, className) == 0)
            return h;
        if (HWND inner = ChildOfClass(h, className))
            return inner;
    }
    return nullptr;
}

// ---- lists -------------------------------------------------------------------------------

TEST_F(ControllerWindowTest, ListTypesNameTheirFieldAndRecordAndTheCreatingKindWins)
{
    VZUserApp* app = OpenApp("Sales");
    enum Holder { Active, Server };
    struct Row {
        WORD type, field;
        Holder holder;
        int kind;  // the kind the server-lists record is made with when none exists
    } rows[] = {
        {2301, 25250, Active, 0}, {2302, 25251, Active, 0},  {2303, 25252, Active, 0},  {2305, 25350, Server, 2},
        {2306, 25350, Server, 1}, {2307, 25350, Server, 6},  {2308, 25350, Server, 3},  {2309, 25350, Server, 4},
        {2310, 25350, Server, 5}, {2311, 25351, Server, -1}, {2312, 25352, Server, -1}, {2313, 25353, Server, -1},
        {2314, 25253, Active, 0}, {2315, 25286, Active, 0},  {2316, 25287, Server, -1},
    };
    for (const Row& r : rows) {
        controller->ReleaseServerRec();
        VZFieldValue value;
        controller->GetListValue(r.type, value);
        EXPECT_EQ(value.GetFieldID(), r.field) << r.type;
        if (r.holder == Active) {
            EXPECT_EQ(value.GetSoftRec(), app) << r.type;
            continue;
        }
        auto* record = dynamic_cast<VZServerRec*>(value.GetSoftRec());
        ASSERT_NE(record, nullptr) << r.type;
        EXPECT_EQ(record, controller->GetServerRec(-1)) << r.type;
        EXPECT_EQ(record->GetListKind(), r.kind) << r.type;
        EXPECT_NE(value.AsRecArray(), nullptr) << r.type;
    }
    EXPECT_EQ(VZFieldValue(25351, controller->GetServerRec(-1)).AsRecArray()->GetSize(), 17);

    // The record that exists answers, whatever kind is asked for; a refresh makes it anew.
    controller->ReleaseServerRec();
    VZServerRec* openList = controller->GetServerRec(1);
    VZFieldValue imports;
    controller->GetListValue(2309, imports);
    EXPECT_EQ(imports.GetSoftRec(), openList);
    controller->RefreshList(2309);
    controller->GetListValue(2309, imports);
    ASSERT_NE(imports.GetSoftRec(), nullptr);
    EXPECT_EQ(static_cast<VZServerRec*>(imports.GetSoftRec())->GetListKind(), 4);
    VZSoftRec* importList = imports.GetSoftRec();
    controller->RefreshList(2314);
    controller->PumpList(2314, 3);
    controller->PumpList(2309, 0);
    EXPECT_EQ(controller->GetServerRec(-1), importList);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // Without an active application the application's lists are empty.
    std::unique_ptr<VZUserApp> kept = std::move(controller->apps.back());
    controller->apps.pop_back();
    for (WORD type : {2301, 2302, 2303, 2314, 2315}) {
        VZFieldValue none;
        controller->GetListValue(type, none);
        ASSERT_NE(none.GetSoftRec(), nullptr) << type;
        EXPECT_NE(none.GetSoftRec(), app) << type;
        EXPECT_EQ(none.AsRecArray()->GetSize(), 0) << type;
    }
    controller->apps.push_back(std::move(kept));
}

// ---- call-outs -----------------------------------------------------------------------------

TEST(CallOutMessages, EachServerAnswerShowsItsMessageAndGivesTheCallOutsAnswer)
{
    struct Row {
        WORD code;
        int serverAnswer, message, answer;
    } rows[] = {
        {32000, 62, 8063, 1}, {32000, 63, 8064, 1}, {32000, 64, 8065, 1}, {32000, 71, 8032, 1}, {32000, 9, 8032, 1},
        {32001, 62, 8063, 1}, {32001, 71, 8110, 1}, {32001, 60, 8033, 1},
        {32002, 64, 8065, 1}, {32002, 71, 8106, 1}, {32002, 60, 8034, 1},
        {32003, 62, 8032, 1}, {32003, 71, 8032, 1},
        {32004, 63, 8064, 1}, {32004, 71, 8110, 1}, {32004, 60, 8033, -1},
        {32005, 64, 8032, 1}, {32005, 5, 8032, 1},
        // The recorder's own answers: it said them itself, or was cancelled.
        {32000, 43901, 0, -1}, {32000, 43902, 0, 1}, {32000, 43903, 0, 1}, {32000, 43904, 0, 1},
        {32003, 43901, 0, -1}, {32003, 43902, 0, 1}, {32005, 43901, 0, -1}, {32005, 43904, 0, 1},
        {32006, 62, 8063, 1}, {32006, 71, 8110, 1}, {32006, 13, 8033, 1},
        {32007, 62, 0, -1},   {32007, 1, 0, -1},
    };
    for (const Row& r : rows) {
        const VZWinApp::CallOutFailure f = VZWinApp::CallOutFailureOf(r.code, r.serverAnswer);
        EXPECT_EQ(f.message, r.message) << r.code << " answer " << r.serverAnswer;
        EXPECT_EQ(f.answer, r.answer) << r.code << " answer " << r.serverAnswer;
    }
    const std::pair<WORD, int> refusals[] = {{32000, 8018}, {32001, 8019}, {32002, 8020}, {32003, 8018},
                                             {32004, 8019}, {32005, 8018}, {32006, 8019}, {32007, 8017}};
    for (auto [code, message] : refusals)
        EXPECT_EQ(VZWinApp::CallOutRefusalOf(code), message) << code;
}

TEST_F(ControllerWindowTest, CallOutsWithoutAnActiveApplicationAreRefusedWithTheirMessage)
{
    using CallOut = int (VZWinApp::*)(VZSoftRec*);
    const std::pair<CallOut, int> calls[] = {
        {&VZWinApp::RecordVoiceItem, 8018},  {&VZWinApp::ImportVoiceItem, 8019},     {&VZWinApp::ImportFaxItem, 8020},
        {&VZWinApp::RecordFaxItemPrompt, 8018}, {&VZWinApp::ImportFaxItemPrompt, 8019}, {&VZWinApp::RecordSpokenName, 8018},
        {&VZWinApp::ImportSpokenName, 8019}, {&VZWinApp::DeleteFaxItemContent, 8017},
    };
    for (auto [call, message] : calls) {
        win::test::ClearMessageBoxes();
        EXPECT_EQ((controller->*call)(nullptr), -1) << message;
        ASSERT_EQ(Boxes().size(), 1u) << message;
        EXPECT_EQ(Boxes()[0], std::string(Text(message))) << message;
    }
    EXPECT_TRUE(win::test::DialogsShown().empty());
}

// Offline nothing keeps a recording or an imported file: every record and import call-out says
// so (the first in a box, later ones on the status line with a beep), shows no recorder and no
// file dialog, and leaves the application unchanged. (The file dialogs are tested online.)
TEST_F(ControllerWindowTest, OfflineRecordingsAndImportsSayTheyAreNotKept)
{
    VZUserApp* app = OpenApp("Imports");
    AddItem(app, false, "Welcome", 1);
    AddItem(app, true, "Brochure", 1);
    VZSoftRec* voice = VZFieldValue(25251, app).AsRecArray()->PeekAt(0);
    VZSoftRec* fax = VZFieldValue(25252, app).AsRecArray()->PeekAt(0);
    const std::pair<int (VZWinApp::*)(VZSoftRec*), VZSoftRec*> calls[] = {
        {&VZWinApp::ImportVoiceItem, voice},   {&VZWinApp::RecordVoiceItem, voice}, {&VZWinApp::ImportFaxItem, fax},
        {&VZWinApp::ImportFaxItemPrompt, fax}, {&VZWinApp::RecordFaxItemPrompt, fax}, {&VZWinApp::RecordSpokenName, nullptr},
        {&VZWinApp::ImportSpokenName, nullptr},
    };
    win::test::ClearMessageBoxes();
    win::test::ClearMessageBeeps();
    win::test::ClearDialogsShown();
    for (auto [call, item] : calls) {
        app->ClearModified();
        EXPECT_EQ((controller->*call)(item), -1);
        EXPECT_FALSE(app->IsModified());
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{static_cast<const char*>(Text(8161))});
    EXPECT_EQ(win::test::MessageBeeps().size(), std::size(calls) - 1);
    EXPECT_TRUE(win::test::DialogsShown().empty());
    EXPECT_FALSE(app->HasSpokenName());
}

// ---- command state ----------------------------------------------------------------------------

// The controller's state as the menu bar and the tool bar show it after a refresh.
TEST_F(ControllerWindowTest, TheMenuBarAndToolBarFollowTheControllersState)
{
    VZUserApp* app = nullptr;
    struct Row {
        const char* state;
        std::function<void()> make;
        bool items, paste, palette, fullScreen;
    } rows[] = {
        {"no application", [] {}, false, false, false, false},
        {"an application", [&] { app = OpenApp("States"); }, true, false, false, false},
        {"blocks on the clipboard", [&] { controller->SetBlocksOnClipboard(); }, true, true, false, false},
        {"an item copied: the clipboard holds no blocks",
         [&] {
             AddItem(app, false, "Hello", 1);
             controller->CopyVoiceItemToClipboard(ItemAt(app, 0), TRUE, TRUE);
         },
         true, false, false, false},
        {"the palette shown", [&] { Command(CM_VIEWPALETTE); }, true, false, true, false},
        {"full screen", [&] { Command(CM_FULLSCREEN); }, true, false, true, true},
        {"the palette hidden, full screen left", [&] { Command(CM_VIEWPALETTE); Command(CM_FULLSCREEN); },
         true, false, false, false},
    };
    VZToolBar* toolBar = VZGetToolBar();
    ASSERT_NE(toolBar, nullptr);
    for (const Row& r : rows) {
        r.make();
        VZWinApp::RefreshCommands();
        EXPECT_EQ(!Grayed(CM_VOICEITEMS), r.items) << r.state;
        EXPECT_EQ(!Grayed(CM_FAXITEMS), r.items) << r.state;
        EXPECT_EQ(!Grayed(CM_EDITPASTE), r.paste) << r.state;
        EXPECT_EQ(toolBar->IsButtonEnabled(CM_EDITPASTE) != 0, r.paste) << r.state;
        EXPECT_EQ(controller->IsPaletteShown(), r.palette) << r.state;
        EXPECT_EQ(controller->IsFullScreen(), r.fullScreen) << r.state;
        EXPECT_EQ(VZCmdInterface::IsChecked(CM_VIEWPALETTE) != 0, r.palette) << r.state;
        EXPECT_EQ(VZCmdInterface::IsChecked(CM_FULLSCREEN) != 0, r.fullScreen) << r.state;
        EXPECT_EQ((GetMenuState(Frame()->GetMenu(), CM_VIEWPALETTE, MF_BYCOMMAND) & MF_CHECKED) != 0, r.palette)
            << r.state;
    }
}

// ---- Define Voice Items, Define Fax Items ----------------------------------------------------

TEST_F(ControllerWindowTest, DefineItemsRunsTheItemDialogsOfTheActiveApplication)
{
    EXPECT_TRUE(Grayed(CM_VOICEITEMS));
    EXPECT_TRUE(Grayed(CM_FAXITEMS));
    controller->DefineVoiceItems();
    controller->DefineFaxItems();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string(Text(8021)), std::string(Text(8022))}));
    EXPECT_TRUE(win::test::DialogsShown().empty());

    VZUserApp* app = OpenApp("Define");
    AddItem(app, false, "Welcome", 1, "Welcome to the line");
    AddItem(app, false, "Hours", 2, "Opening hours");
    AddItem(app, true, "Brochure", 1, "Our leaflet");
    EXPECT_FALSE(Grayed(CM_VOICEITEMS));
    EXPECT_FALSE(Grayed(CM_FAXITEMS));
    struct Row {
        UINT command;
        const char* picture;
        int rows;
    } rows[] = {{CM_VOICEITEMS, "define_voice_items.png", 2}, {CM_FAXITEMS, "define_fax_items.png", 1}};
    for (const Row& r : rows) {
        int listed = -1;
        win::test::ClearDialogsShown();
        win::test::ScriptNextDialog([&](HWND d) {
            HWND list = ChildOfClass(d, WC_LISTVIEW);
            listed = list ? static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
            win::test::SaveWindowPng(d, PngPath(r.picture));
            win::test::ClickDlgButton(d, IDCANCEL);
        });
        Command(r.command);
        EXPECT_EQ(win::test::DialogsShown().size(), 1u) << r.picture;
        EXPECT_EQ(listed, r.rows) << r.picture;
    }
    EXPECT_EQ(ItemNames(app, false), (std::vector<std::string>{"Welcome:1", "Hours:2"}));
}

// ---- the item clipboard ----------------------------------------------------------------------

// Two items copied in the item editor of one application and pasted into another, where the
// ID of one is taken: the administrator gives it a new ID in the conflict dialog.
TEST_F(ControllerWindowTest, ItemsCopiedInOneApplicationArePastedIntoAnotherAfterAConflict)
{
    VZUserApp* a = OpenApp("Alpha");
    AddItem(a, false, "Hello", 1, "Hello there");
    AddItem(a, false, "Bye", 2, "Good bye");
    VZRecArray* items = VZFieldValue(25251, a).AsRecArray();
    controller->CopyVoiceItemToClipboard(items->PeekAt(0), TRUE, TRUE);
    controller->CopyVoiceItemToClipboard(items->PeekAt(1), FALSE, TRUE);
    EXPECT_FALSE(controller->IsVoiceClipboardEmpty());
    EXPECT_TRUE(controller->IsFaxClipboardEmpty());
    EXPECT_TRUE(controller->IsClipboardFromActiveApp());
    VZUserApp* clip = controller->GetClipboardApp();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(ItemNames(clip, false), (std::vector<std::string>{"Hello:1", "Bye:2"}));
    for (int i = 0; i < 2; ++i) {
        VZSoftRec* copy = VZFieldValue(25251, clip).AsRecArray()->PeekAt(i);
        EXPECT_EQ(std::string(VZFieldValue(25304, copy).AsText()), "Yes");
        EXPECT_EQ(std::string(VZFieldValue(25303, copy).AsText()), "No");
    }
    EXPECT_TRUE(controller->FindClipboardItem(0, 2, ""));
    EXPECT_TRUE(controller->FindClipboardItem(-1, 0, "Bye"));
    EXPECT_FALSE(controller->FindClipboardItem(3, 0, "Bye"));

    // Pasting into the application the items came from does nothing.
    TClipInfoList conflicts;
    int count = qpfGetAllNameConflicts(conflicts);
    EXPECT_EQ(controller->PasteVoiceItems(conflicts, count), 1);
    EXPECT_EQ(ItemNames(a, false).size(), 2u);

    VZUserApp* b = OpenApp("Beta");
    AddItem(b, false, "Other", 1, "Something else");
    EXPECT_FALSE(controller->IsClipboardFromActiveApp());
    count = qpfGetAllNameConflicts(conflicts);
    ASSERT_EQ(count, 1);  // Hello's ID is taken
    std::string asked;
    win::test::ScriptNextDialog([&](HWND d) {
        asked = win::test::DescribeDialog(d).caption;
        win::test::SaveWindowPng(d, PngPath("paste_item_conflict.png"));
        win::test::ClickDlgButton(d, 102);  // a name and ID of the administrator's
        win::test::TypeDlgItemText(d, 104, "Hello");
        win::test::TypeDlgItemText(d, 109, "12");
        win::test::ClickDlgButton(d, IDOK);
    });
    EXPECT_EQ(controller->PasteVoiceItems(conflicts, count), 1);
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(ItemNames(b, false), (std::vector<std::string>{"Other:1", "Hello:12", "Bye:2"}));
    EXPECT_NE(qpfFindSymbol("Hello"), nullptr);
    EXPECT_EQ(qpfFindSymbol("Hello")->ItemID, 12);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // Cancelling the conflict dialog pastes nothing.
    VZUserApp* c = OpenApp("Gamma");
    AddItem(c, false, "Taken", 2);
    count = qpfGetAllNameConflicts(conflicts);
    win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); });
    EXPECT_EQ(controller->PasteVoiceItems(conflicts, count), 2);
    EXPECT_EQ(ItemNames(c, false), (std::vector<std::string>{"Taken:2"}));
}

// A block copied with the frame's Copy brings its voice item along; pasted into another
// application whose item has that ID, the item gets a new ID there and the pasted block plays
// it under the new ID.
TEST_F(ControllerWindowTest, ABlockCopiedBetweenApplicationsTakesItsItemUnderANewId)
{
    VZUserApp* a = OpenApp("Source");
    AddItem(a, false, "Hello", 1, "Hello there");
    Page* page = a->GetProgram()->FindMainPage();
    PowerBlock* menu = Block(page, 402, "Menu", 340, 68);
    {
        VZSoftRecPBV record(static_cast<WORD>(RecordTypeForBlockType(menu->type)), menu, menu->handle, menu->type);
        VZFieldValue(28001, &record).SetInt16(1);
        ASSERT_TRUE(record.Commit());
    }
    EditChild* pane = Activate(a);
    ASSERT_NE(pane, nullptr);
    pane->ClearSelection();
    pane->SelectObject(menu, false, 1);
    EXPECT_TRUE(controller->IsBlockClipboardEmpty());
    Command(CM_EDITCOPY);
    EXPECT_FALSE(controller->IsBlockClipboardEmpty());
    EXPECT_FALSE(Grayed(CM_EDITPASTE));
    ASSERT_NE(controller->GetClipboardApp(), nullptr);
    EXPECT_EQ(ItemNames(controller->GetClipboardApp(), false), (std::vector<std::string>{"Hello:1"}));

    VZUserApp* b = OpenApp("Target");
    AddItem(b, false, "Other", 1);
    pane = Activate(b);
    ASSERT_NE(pane, nullptr);
    win::test::ScriptNextDialog([&](HWND d) {
        win::test::ClickDlgButton(d, 102);
        win::test::TypeDlgItemText(d, 104, "Hello");
        win::test::TypeDlgItemText(d, 109, "12");
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_EDITPASTE);
    ASSERT_EQ(pane->PointerMode(), 4);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONDOWN, 120, 300);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONUP, 120, 300);
    win::test::ProcessEvents();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(ItemNames(b, false), (std::vector<std::string>{"Other:1", "Hello:12"}));
    PowerBlock* pasted = b->GetProgram()->FindMainPage()->FindPowerBlock("Menu");
    ASSERT_NE(pasted, nullptr);
    VZSoftRecPBV record(static_cast<WORD>(RecordTypeForBlockType(pasted->type)), pasted, pasted->handle, pasted->type);
    EXPECT_EQ(VZFieldValue(28001, &record).AsInt16(), 12);
    // The pasted block uses the new item, not the item that had the ID before.
    VZRecArray* items = VZFieldValue(25251, b).AsRecArray();
    EXPECT_EQ(std::string(VZFieldValue(25303, items->PeekAt(0)).AsText()), "No");
    EXPECT_EQ(std::string(VZFieldValue(25303, items->PeekAt(1)).AsText()), "Yes");
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("paste_block_with_item.png")));
}

} // namespace

namespace {

// A restriction and permission list a copied block uses travels with it: the clipboard keeps a
// copy marked connected (the application's own entry stays as it was), and the paste adds one
// use of the list to the target application.
TEST_F(ControllerWindowTest, ARestrictionListCopiedWithABlockIsUsedByTheApplicationItIsPastedInto)
{
    auto used = [](VZUserApp* app) {
        std::vector<std::string> lists;
        VZObArray* entries = app->GetUsedResPerms();
        for (int i = 0; i < entries->GetSize(); ++i) {
            auto* e = static_cast<VZSoftRec*>(entries->GetAt(i));
            lists.push_back(std::to_string(VZFieldValue(25378, e).AsInt32()) + "x" +
                            std::to_string(VZFieldValue(25379, e).AsInt32()) + " " +
                            static_cast<const char*>(VZFieldValue(25381, e).AsText()));
        }
        return lists;
    };
    // Local mode knows the lists 6 "RPL 1" and 4 "RPL 2".
    VZUserApp* a = OpenApp("Lists");
    controller->AddResPermReference(6);
    controller->AddResPermReference(6);
    ASSERT_EQ(used(a), std::vector<std::string>{"6x2 No"});
    controller->CopyResPermListToClipboard(99, TRUE);  // a list the application does not use
    EXPECT_EQ(controller->GetClipboardApp(), nullptr);
    controller->CopyResPermListToClipboard(6, TRUE);
    ASSERT_NE(controller->GetClipboardApp(), nullptr);
    EXPECT_EQ(used(controller->GetClipboardApp()), std::vector<std::string>{"6x2 Yes"});
    EXPECT_EQ(used(a), std::vector<std::string>{"6x2 No"});

    VZUserApp* b = OpenApp("Other");
    EXPECT_EQ(controller->PasteResPerms(), 0);
    EXPECT_EQ(used(b), std::vector<std::string>{"6x1 No"});
    EXPECT_EQ(controller->PasteImports(), -1);  // no imports on the clipboard
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

} // namespace

namespace {

// A copied call of an imported application puts that application ("Name.ID") on the
// clipboard once; a text without a point is all ID.
TEST_F(ControllerWindowTest, ImportedApplicationsOfCopiedCallsJoinTheClipboardOnce)
{
    OpenApp("Caller");
    auto imports = [&] {
        std::vector<std::string> list;
        VZObArray* apps = controller->GetClipboardApp()->GetImportedApps();
        for (int i = 0; i < apps->GetSize(); ++i) {
            auto* r = static_cast<VZSoftRec*>(apps->GetAt(i));
            list.push_back(std::string(VZFieldValue(25256, r).AsText()) + "|" +
                           std::to_string(VZFieldValue(25255, r).AsInt32()));
        }
        return list;
    };
    struct Row {
        const char* library;
        int answer;
    } rows[] = {{"Billing.1234", 0}, {"Billing.1234", -1}, {"Opening.hours.2001", 0}, {"3005", 0}};
    for (const Row& r : rows)
        EXPECT_EQ(controller->CopyImportToClipboard(r.library), r.answer) << r.library;
    EXPECT_EQ(imports(), (std::vector<std::string>{"Billing|1234", "Opening.hours|2001", "|3005"}));
    EXPECT_TRUE(controller->IsClipboardFromActiveApp());
}

} // namespace

namespace {

// A block's property sheet in the running designer lists the active application's voice
// items in its item picker, through the controller's list types.
TEST_F(ControllerWindowTest, ABlocksPropertySheetListsTheApplicationsItems)
{
    VZUserApp* app = OpenApp("Pickers");
    AddItem(app, false, "Welcome", 1);
    AddItem(app, false, "Hours", 2);
    PowerBlock* menu = Block(app->GetProgram()->FindMainPage(), 402, "Menu", 340, 68);
    EditChild* pane = Activate(app);
    ASSERT_NE(pane, nullptr);
    pane->ClearSelection();
    pane->SelectObject(menu, false, 1);
    std::vector<std::string> entries;
    win::test::ScriptNextDialog([&](HWND sheet) {
        HWND combo = ChildOfClass(sheet, "ComboBox");
        ASSERT_NE(combo, nullptr);
        const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[128] = "";
            SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        win::test::SaveWindowPng(sheet, PngPath("menu_sheet_items.png"));
        win::test::ClickDlgButton(sheet, IDCANCEL);
    });
    Command(CM_BLOCKPROPERTIES);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Welcome"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Hours"), entries.end());
}

} // namespace

namespace {

// Through the real menus and the item editor: two voice items copied in one application's
// Define Voice Items and pasted in another's, where one's ID is taken and gets a new one.
TEST_F(ControllerWindowTest, TheItemEditorsCopyAndPasteCarryItemsBetweenApplications)
{
    VZUserApp* a = OpenApp("Alpha");
    AddItem(a, false, "Hello", 1);
    AddItem(a, false, "Bye", 2);
    win::test::ScriptNextDialog([&](HWND d) {
        HWND list = GetDlgItem(d, 101);
        LVITEM state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        win::test::ProcessEvents();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 106)));
        win::test::ClickDlgButton(d, 106);
        win::test::ProcessEvents();
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 107)));  // not back into the application they came from
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_VOICEITEMS);
    ASSERT_NE(controller->GetClipboardApp(), nullptr);
    EXPECT_EQ(ItemNames(controller->GetClipboardApp(), false).size(), 2u);

    VZUserApp* b = OpenApp("Beta");
    AddItem(b, false, "Other", 1);
    int rows = -1;
    win::test::ScriptNextDialog([&](HWND d) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 107)));
        win::test::ScriptNextDialog([](HWND conflict) {
            win::test::ClickDlgButton(conflict, 102);
            win::test::TypeDlgItemText(conflict, 104, "Hello");
            win::test::TypeDlgItemText(conflict, 109, "12");
            win::test::ClickDlgButton(conflict, IDOK);
        });
        win::test::ClickDlgButton(d, 107);
        win::test::ProcessEvents();
        rows = static_cast<int>(SendMessage(GetDlgItem(d, 101), LVM_GETITEMCOUNT, 0, 0));
        win::test::SaveWindowPng(d, PngPath("editor_after_paste.png"));
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_VOICEITEMS);
    EXPECT_EQ(rows, 3);
    // The editor copies its rows in the order it shows them (by name).
    EXPECT_EQ(ItemNames(b, false), (std::vector<std::string>{"Other:1", "Bye:2", "Hello:12"}));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

} // namespace

namespace {

// The controller with an application record the test makes active (no frame).
class RecordWinApp : public VZWinApp {
public:
    RecordWinApp() : VZWinApp(::GetModuleHandle(nullptr)) {}
    VZUserApp* GetActiveUserApp() override { return active; }
    VZUserApp* active = nullptr;
};

// Whether the clipboard came from the active application: online its ID tells, in local
// mode (where every application has ID 1) its name, with case.
TEST(ItemClipboardSource, OnlineTheApplicationIdTellsLocallyTheName)
{
    // Settings, registry and the library's log in folders of the test's own.
    ConfigDir dir;
    std::ofstream(dir.root() + "/config/quillmaker/registry.conf")
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\nProgDir=" << dir.root() << "/\n";
    struct Row {
        bool local;
        const char* fromName;
        LONG fromId;
        const char* activeName;
        LONG activeId;
        bool same;
    } rows[] = {
        {false, "Sales", 1234, "Sales", 1234, true},  {false, "Sales", 1234, "Sales", 1235, false},
        {false, "Sales", 1234, "Other", 1234, true},  {true, "Sales", 1, "Sales", 1, true},
        {true, "Sales", 1, "Other", 1, false},        {true, "Sales", 1, "sales", 1, false},
    };
    for (const Row& r : rows) {
        RecordWinApp controller;
        if (r.local)
            controller.Init("");
        VZUserApp from, to;
        from.SetText(VZUserApp::kName, r.fromName);
        from.SetInt(VZUserApp::kID, r.fromId);
        to.SetText(VZUserApp::kName, r.activeName);
        to.SetInt(VZUserApp::kID, r.activeId);
        controller.active = &from;
        EXPECT_FALSE(controller.IsClipboardFromActiveApp());  // nothing on the clipboard yet
        ASSERT_EQ(controller.CopyImportToClipboard("Billing.7"), 0);
        EXPECT_TRUE(controller.IsClipboardFromActiveApp());
        controller.active = &to;
        EXPECT_EQ(controller.IsClipboardFromActiveApp() != FALSE, r.same)
            << r.local << " " << r.fromName << " " << r.activeName << " " << r.activeId;
        controller.active = nullptr;
    }
}

} // namespace
