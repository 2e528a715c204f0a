// The designer's own dialogs and sheets run over records of their kinds: the auto-save
// settings, the Call Transfer sheet with its voice item picker, and the item dialogs the
// picker opens.
#include "../model/model_fixture.h"
#include "../model/temp_dir.h"
#include "soft_fixture.h"

#include "vzsdo/blockrecordhooks.h"
#include "vzsdo/recarray.h"
#include "vzsdo/notification.h"
#include "vzsdo/softdlg.h"
#include "vzsdo/softpropsheet.h"
#include "vzsdo/softrecpbv.h"

#include "model/uifile.h"

#include <owl/window.h>
#include <win/dialog_testing.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

namespace {

// The application record as the controller keeps it: its item lists take what a dialog
// committed into them (the real one also creates the items in the program and on the server).
class TestAppRecord : public VZSoftRecMem {
public:
    TestAppRecord() : VZSoftRecMem(22004) {}
    BOOL Commit() override
    {
        for (WORD field : {25251, 25252}) {
            if (!FindVirtualField(field))
                continue;
            VZRecArray committer(VZFieldValue(field, this).AsRecArray());
            committer.Commit();
        }
        DiscardChanges();
        return TRUE;
    }
};

// The server-lists record of a chooser: OK keeps the choice in the record for the caller.
class TestListsRecord : public VZSoftRecMem {
public:
    TestListsRecord() : VZSoftRecMem(22803) {}
    BOOL Commit() override { return TRUE; }
};

class CatalogueDialogs : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        VZSoftObj::Initialize(&app);
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
        appRec = std::make_unique<TestAppRecord>();
        app.activeApp = appRec.get();
        app.typedID = 22801;  // the voice items the lists make
        app.lists[2302] = VZFieldValue(25251, appRec.get());
        app.lists[2303] = VZFieldValue(25252, appRec.get());
        AddVoiceItem("Welcome", 7);
        AddVoiceItem("Closed", 3);
    }
    void TearDown() override
    {
        for (WORD field : {25251, 25252}) {
            auto* cell = static_cast<VZObArray*>(appRec->GetFieldStorage(field));
            for (int i = 0; i < cell->GetSize(); ++i)
                delete cell->GetAt(i);
            cell->RemoveAll();
        }
        appRec.reset();
        VZSoftObj::Initialize(nullptr);
        ModelTest::TearDown();
    }
    template <class... Inserts>
    static std::string Msg(int id, const Inserts&... inserts)
    {
        return VZArgList(id, inserts...).GetText();
    }
    static std::vector<std::string> Reports()
    {
        return win::test::MessageBoxTexts();
    }
    // The record over a new Call Transfer block of the main page.
    std::unique_ptr<VZSoftRecPBV> CallTransfer()
    {
        PowerBlock* b = AddBlock(main, 394, "Transfer");
        return std::make_unique<VZSoftRecPBV>(RecordTypeForBlockType(b->type), b, b->handle, b->type);
    }
    void AddVoiceItem(const char* name, SHORT id, BOOL inUse = FALSE)
    {
        auto* item = new TestTypedRecord(22801, TRUE, TRUE);  // as the application's lists hold them
        VZFieldValue(25300, item).SetText(name);
        VZFieldValue(25301, item).SetInt16(id);
        VZFieldValue(25303, item).SetInt32(inUse);
        ASSERT_TRUE(item->Commit());
        static_cast<VZObArray*>(appRec->GetFieldStorage(25251))->Add(item);
    }
    std::vector<std::string> VoiceItemNames()
    {
        std::vector<std::string> names;
        VZRecArray* items = VZFieldValue(25251, appRec.get()).AsRecArray();
        for (int i = 0; i < items->GetSize(); ++i)
            names.push_back(static_cast<const char*>(VZFieldValue(25300, items->PeekAt(i)).AsText()));
        return names;
    }

    static std::string FieldName(WORD field)
    {
        CString name;
        name.LoadString(field);
        return static_cast<const char*>(name);
    }
    static std::string Text(HWND dialog, int id)
    {
        char buffer[256] = "";
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    static HWND Page(HWND sheet)
    {
        SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
        return reinterpret_cast<HWND>(GetWindowLongPtr(sheet, DWLP_MSGRESULT));
    }
    static void SavePicture(HWND hwnd, const std::string& name)
    {
        const char* binary = std::getenv("QUILL_BINARY_DIR");
        std::filesystem::path out = std::filesystem::path(binary ? binary : ".") / "screenshots" / "vzsdo";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(win::test::SaveWindowPng(hwnd, (out / (name + ".png")).string()));
    }
    // Runs a script in the next dialog and cancels it when the script left it open.
    static void Next(std::function<void(HWND)> script)
    {
        win::test::ScriptNextDialog([script](HWND h) {
            script(h);
            if (IsWindowVisible(h))
                win::test::ClickDlgButton(h, IDCANCEL);
        });
    }

    TestController app;
    std::unique_ptr<TestAppRecord> appRec;
};

TEST_F(CatalogueDialogs, AutoSaveAcceptsOneToSixtyMinutes)
{
    VZSoftRecMem rec(22809);
    VZFieldValue(25402, &rec).SetInt32(1);
    VZFieldValue(25403, &rec).SetInt32(10);
    ASSERT_TRUE(rec.Commit());
    struct {
        const char* typed;
        bool kept;
    } cases[] = {{"0", false}, {"61", false}, {"1", true}, {"60", true}};
    LONG before = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        win::test::ClearMessageBoxes();
        bool stayedOpen = false;
        Next([&](HWND h) {
            EXPECT_TRUE(Enabled(h, 103));
            win::test::TypeDlgItemText(h, 103, c.typed);
            win::test::ClickDlgButton(h, IDOK);
            stayedOpen = IsWindowVisible(h);
        });
        rec.RunDialog(14520, 11163);
        EXPECT_EQ(stayedOpen, !c.kept);
        EXPECT_EQ(win::test::MessageBoxes().size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_EQ(Reports().back(), Msg(8118, c.typed));
        }
        EXPECT_EQ(VZFieldValue(25403, &rec).AsInt32(), c.kept ? std::atoi(c.typed) : before);
        before = VZFieldValue(25403, &rec).AsInt32();
    }
    // The check box enables and disables the interval; Cancel leaves the record alone.
    Next([&](HWND h) {
        SavePicture(h, "dialog_14520");
        win::test::ClickDlgButton(h, 101);
        EXPECT_FALSE(Enabled(h, 103));
        EXPECT_FALSE(Enabled(h, 102));
        win::test::ClickDlgButton(h, 101);
        EXPECT_TRUE(Enabled(h, 103));
        win::test::ClickDlgButton(h, 101);
        win::test::TypeDlgItemText(h, 103, "5");
    });
    EXPECT_EQ(rec.RunDialog(14520, 11163), IDCANCEL);
    EXPECT_EQ(VZFieldValue(25402, &rec).AsInt32(), 1);
    EXPECT_EQ(VZFieldValue(25403, &rec).AsInt32(), 60);
}

TEST_F(CatalogueDialogs, CallTransferSheet)
{
    auto pRec = CallTransfer();
    VZSoftRecPBV& rec = *pRec;
    VZFieldValue(28051, &rec).SetInt16(7);
    VZFieldValue(28052, &rec).SetInt16(1);  // the default attendant
    VZFieldValue(28053, &rec).SetText("");
    ASSERT_TRUE(rec.Commit());

    Next([&](HWND h) {
        HWND page = Page(h);
        SavePicture(h, "sheet_19102_page1");
        EXPECT_EQ(Text(page, 301), "Welcome");
        EXPECT_EQ(Text(page, 302), "7");
        EXPECT_EQ(Text(page, 303), "&Edit...");
        EXPECT_EQ(SendMessage(GetDlgItem(page, 304), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_FALSE(Enabled(page, 307));
        EXPECT_FALSE(Enabled(page, 306));
        win::test::ClickDlgButton(page, 305);
        EXPECT_TRUE(Enabled(page, 307));
        EXPECT_EQ(GetFocus(), GetDlgItem(page, 307));
        // A specific extension left blank: the record refuses and the sheet stays.
        win::test::ClickDlgButton(h, IDOK);
        ASSERT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(Reports().back(), Msg(8055, FieldName(28053).c_str()));
        win::test::ClickDlgButton(page, 304);
        EXPECT_FALSE(Enabled(page, 307));
        // The items in name order after "<none>", default and new.
        win::test::SelectDlgItem(page, 301, 3);
        EXPECT_EQ(Text(page, 301), "Closed");
        EXPECT_EQ(Text(page, 302), "3");
        win::test::ClickDlgButton(h, IDOK);  // the outputs page was never opened
    });
    EXPECT_EQ(rec.Edit(), 1);
    EXPECT_EQ(VZFieldValue(28051, &rec).AsInt16(), 3);
    EXPECT_EQ(VZFieldValue(28052, &rec).AsInt16(), 1);

    Next([&](HWND h) {
        SendMessage(h, PSM_SETCURSEL, 1, 0);
        HWND page = Page(h);
        SavePicture(h, "sheet_19102_page2");
        EXPECT_EQ(SendMessage(GetDlgItem(page, 301), LVM_GETITEMCOUNT, 0, 0),
                  VZFieldValue(28115, &rec).AsRecArray()->GetSize());
        EXPECT_GT(SendMessage(GetDlgItem(page, 301), LVM_GETITEMCOUNT, 0, 0), 0);
    });
    EXPECT_EQ(rec.Edit(), 0);
}

TEST_F(CatalogueDialogs, PickerNewItemFlow)
{
    auto pRec = CallTransfer();
    VZSoftRecPBV& rec = *pRec;
    VZFieldValue(28051, &rec).SetInt16(0);
    VZFieldValue(28052, &rec).SetInt16(1);
    ASSERT_TRUE(rec.Commit());
    app.symbols = {"Main"};
    int itemDialogs = 0;
    Next([&](HWND h) {
        HWND page = Page(h);
        EXPECT_EQ(Text(page, 301), "<none>");
        win::test::SelectDlgItem(page, 301, 2);  // the new-item entry
        EXPECT_EQ(Text(page, 303), "&New...");
        EXPECT_EQ(VZFieldValue(28051, &rec).AsInt16(), 0);  // never a value of its own
        win::test::ClickDlgButton(h, IDOK);
        ASSERT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(Reports().back(), Msg(8086));
        // A name that is a program symbol is refused and the dialog comes back.
        Next([&](HWND d) {
            ++itemDialogs;
            win::test::TypeDlgItemText(d, 101, "Main");
            win::test::ClickDlgButton(d, IDOK);
        });
        Next([&](HWND d) {
            ++itemDialogs;
            EXPECT_EQ(Text(d, 101), "Main");
            win::test::TypeDlgItemText(d, 101, "Goodbye");
            win::test::ClickDlgButton(d, IDOK);
        });
        Next([&](HWND) { ++itemDialogs; });  // the content dialog, left with Cancel
        win::test::ClickDlgButton(page, 303);
        EXPECT_EQ(Text(page, 301), "Goodbye");
        EXPECT_EQ(Text(page, 302), "1");
        win::test::ClickDlgButton(h, IDOK);
    });
    EXPECT_EQ(rec.Edit(), 1);
    EXPECT_EQ(itemDialogs, 3);
    EXPECT_EQ(Reports()[1], Msg(8047));
    EXPECT_EQ(VZFieldValue(28051, &rec).AsInt16(), 1);
    EXPECT_EQ(VoiceItemNames(), (std::vector<std::string>{"Welcome", "Closed", "Goodbye"}));
}

TEST_F(CatalogueDialogs, VoiceItemEditor)
{
    AddVoiceItem("Hold", 10, TRUE);
    AddVoiceItem("Intro", 2);
    app.copied = {"Elsewhere"};  // items of another application on the clipboard
    auto rows = [](HWND list) {
        std::vector<std::string> names;
        const int n = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = "";
            LVITEM item{};
            item.iSubItem = 0;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessage(list, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
            names.push_back(text);
        }
        return names;
    };
    auto select = [](HWND list, std::vector<int> which) {
        LVITEM none{};
        none.stateMask = LVIS_SELECTED;
        SendMessage(list, LVM_SETITEMSTATE, -1, reinterpret_cast<LPARAM>(&none));
        for (int i : which) {
            LVITEM item{};
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            SendMessage(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
        }
    };
    auto clickColumn = [](HWND dialog, int column) {
        NMLISTVIEW n{};
        n.hdr.hwndFrom = GetDlgItem(dialog, 101);
        n.hdr.idFrom = 101;
        n.hdr.code = LVN_COLUMNCLICK;
        n.iItem = -1;
        n.iSubItem = column;
        SendMessage(dialog, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&n));
    };
    app.symbols = {"Main"};
    Next([&](HWND h) {
        HWND list = GetDlgItem(h, 101);
        SavePicture(h, "dialog_14501");
        char caption[64] = "";
        GetWindowText(h, caption, sizeof caption);
        EXPECT_STREQ(caption, "Define voice items");
        EXPECT_EQ(Text(h, 102), "Voice items");
        EXPECT_EQ(rows(list), (std::vector<std::string>{"Closed", "Hold", "Intro", "Welcome"}));
        EXPECT_FALSE(Enabled(h, 104));
        EXPECT_TRUE(Enabled(h, 107));  // another application's items
        // Two rows: Copy and Delete, not Edit; an item in use cannot be deleted.
        select(list, {0, 3});
        EXPECT_FALSE(Enabled(h, 104));
        EXPECT_TRUE(Enabled(h, 105));
        EXPECT_TRUE(Enabled(h, 106));
        select(list, {1});
        EXPECT_TRUE(Enabled(h, 104));
        EXPECT_FALSE(Enabled(h, 105));
        // The ID column sorts as numbers and turns round on a second click.
        clickColumn(h, 1);
        EXPECT_EQ(rows(list), (std::vector<std::string>{"Intro", "Closed", "Welcome", "Hold"}));
        clickColumn(h, 1);
        EXPECT_EQ(rows(list), (std::vector<std::string>{"Hold", "Welcome", "Closed", "Intro"}));
        clickColumn(h, 0);
        EXPECT_EQ(rows(list), (std::vector<std::string>{"Closed", "Hold", "Intro", "Welcome"}));
        // A paste the user cancels changes nothing.
        app.pasteAnswer = 2;
        win::test::ClickDlgButton(h, 107);
        EXPECT_EQ(app.pastes, 0);
        EXPECT_EQ(rows(list).size(), 4u);
        // Copy: the clipboard holds the selected items; Paste goes gray.
        select(list, {0, 2});
        win::test::ClickDlgButton(h, 106);
        EXPECT_EQ(app.copied, (std::vector<std::string>{"Closed", "Intro"}));
        EXPECT_FALSE(Enabled(h, 107));
        // Delete the selected rows at once.
        win::test::ClickDlgButton(h, 105);
        EXPECT_EQ(rows(list), (std::vector<std::string>{"Hold", "Welcome"}));
        // Add: a program symbol's name is refused with 8122 and the dialog comes back.
        Next([&](HWND d) {
            win::test::TypeDlgItemText(d, 101, "Main");
            win::test::ClickDlgButton(d, IDOK);
        });
        Next([&](HWND d) {
            win::test::TypeDlgItemText(d, 101, "Music");
            win::test::ClickDlgButton(d, IDOK);
        });
        Next([](HWND) {});  // the content dialog
        win::test::ClickDlgButton(h, 103);
        EXPECT_EQ(Reports().back(), Msg(8122));
        EXPECT_EQ(rows(list), (std::vector<std::string>{"Hold", "Music", "Welcome"}));
        win::test::ClickDlgButton(h, IDOK);
    });
    appRec->RunDialog(14501, 11030);
    EXPECT_EQ(VoiceItemNames(), (std::vector<std::string>{"Welcome", "Hold", "Music"}));
}

// A block of a type this designer does not know, as a newer designer's program file brings
// it: "Future", saved as an Announcement with its type changed in the file to one nobody knows,
// is read back as the Obsolete block. The program read is the caller's to delete.
Program* ProgramWithAnObsoleteBlock(ModelTest& test, Page* main, const std::string& path)
{
    test.AddBlockPublic(main, 393, "Future", 0, 0);
    EXPECT_EQ(SaveProgramFile(path.c_str(), main->GetProgram()), 1);
    std::string text = ReadWholeFile(path);
    // The designer's record of the block, after the engine's part: its 12th field is the type.
    std::size_t type = text.rfind('[', text.find(",Future,", text.find("{Program}")));
    for (int commas = 0; commas < 11; ++commas)
        type = text.find(',', type) + 1;
    text.replace(type, text.find(',', type) - type, "2147483647");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return LoadProgramFile(path.c_str());
}

// Every PowerBlock sheet (19101-19125, the Obsolete block's included) opens over a new block of
// its type with every page shown, and OK stores what it holds: the note typed on its notes
// page becomes the block's, unless the record refuses a new block's values, when the sheet
// stays open with the record's message and the block keeps no note. Closed with Cancel the
// sheet changes nothing. Lists the test has no entries for are empty.
TEST_F(CatalogueDialogs, EveryBlockSheetOpensAndCloses)
{
    VZSoftRecMem empty(22803);
    for (WORD type = 2305; type <= 2316; ++type)
        if (!app.lists.count(type))
            app.lists[type] = VZFieldValue(25351, &empty);
    app.lists[2311] = app.lists[2312] = app.lists[2313] = app.lists[2315] = VZFieldValue(25351, &empty);
    TempDir dir;
    std::unique_ptr<Program> future(ProgramWithAnObsoleteBlock(*this, main, dir / "future.ed"));
    ASSERT_NE(future, nullptr);
    PowerBlock* obsolete = future->FindMainPage()->FindPowerBlock("Future");
    ASSERT_NE(obsolete, nullptr);
    ASSERT_EQ(obsolete->type, ObsoleteBlockType);

    const std::string voice = Msg(8086), fax = Msg(8087);
    auto blank = [](WORD field) { return Msg(8055, FieldName(field).c_str()); };
    const struct {
        int type;
        std::string refusal;  // the record's message for a new block; empty: OK stores
    } sheets[] = {
        {393, blank(28011)}, {394, blank(28053)}, {395, {}},          {396, {}},          {397, voice},
        {398, voice},        {399, voice},        {400, voice},       {401, {}},          {402, voice},
        {403, {}},           {404, voice},        {405, voice},       {406, blank(28081)}, {407, voice},
        {408, blank(28053)}, {142, {}},           {409, {}},          {410, blank(28061)}, {411, voice},
        {412, voice},        {413, fax},          {414, voice},       {415, blank(28241)}, {ObsoleteBlockType, {}},
    };
    std::set<int> sheetIds;
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.type);
        PowerBlock* b = sheet.type == ObsoleteBlockType
                            ? obsolete
                            : AddBlock(main, sheet.type, ("B" + std::to_string(sheet.type)).c_str());
        ASSERT_NE(b, nullptr);
        const WORD record = static_cast<WORD>(RecordTypeForBlockType(sheet.type));
        sheetIds.insert(record);
        VZSoftRecPBV rec(record, b, b->handle, sheet.type);
        const std::string note = "Note of " + std::to_string(sheet.type);
        std::string caption;
        int shown = 0;
        bool closedByOk = false;
        win::test::ClearMessageBoxes();
        Next([&](HWND h) {
            char text[80] = "";
            GetWindowText(h, text, sizeof text);
            caption = text;
            // The notes page is the last; then every other page, as far as the first lets go.
            const int pages = static_cast<int>(SendMessage(GetDlgItem(h, ID_PSTABCONTROL), TCM_GETITEMCOUNT, 0, 0));
            for (int i = pages - 1; i >= 0; --i) {
                SendMessage(h, PSM_SETCURSEL, i, 0);
                if (SendMessage(GetDlgItem(h, ID_PSTABCONTROL), TCM_GETCURSEL, 0, 0) != i)
                    continue;
                ++shown;
                if (i == pages - 1)
                    win::test::TypeDlgItemText(Page(h), 304, note.c_str());
            }
            win::test::ClickDlgButton(h, IDOK);
            closedByOk = !IsWindowVisible(h);
        });
        const int result = rec.Edit();
        EXPECT_EQ(caption, FieldName(record));  // the record's name, "Obsolete" for 23026
        EXPECT_GE(shown, 1);
        if (sheet.refusal.empty()) {
            EXPECT_EQ(Reports(), std::vector<std::string>{});
            EXPECT_TRUE(closedByOk);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(b->description, note);
            EXPECT_EQ(static_cast<const char*>(VZFieldValue(28116, &rec).AsText()), note);
        } else {
            ASSERT_FALSE(Reports().empty());
            EXPECT_EQ(Reports().front(), sheet.refusal);
            EXPECT_FALSE(closedByOk);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(b->description, "");
        }
        // And once more, closed with Cancel over a changed note: nothing changes.
        const std::string before = b->description;
        Next([](HWND h) {
            const int pages = static_cast<int>(SendMessage(GetDlgItem(h, ID_PSTABCONTROL), TCM_GETITEMCOUNT, 0, 0));
            SendMessage(h, PSM_SETCURSEL, pages - 1, 0);
            win::test::TypeDlgItemText(Page(h), 304, "Not kept");
            win::test::ClickDlgButton(h, IDCANCEL);
        });
        EXPECT_EQ(rec.Edit(), 0);
        EXPECT_EQ(b->description, before);
        EXPECT_EQ(app.attachedView, nullptr);
    }
    // Every block record's sheet: 23001 to 23026 but 23024, the outputs' element record.
    EXPECT_EQ(sheetIds.size(), 25u);
}

class Choosers : public CatalogueDialogs {
protected:
    void SetUp() override
    {
        CatalogueDialogs::SetUp();
        servers = std::make_unique<VZSoftRecMem>(22803);
        app.lists[2306] = app.lists[2305] = VZFieldValue(25350, servers.get());
        app.lists[2316] = VZFieldValue(25287, servers.get());
        AddApp("Orders", 12, 9);
        AddApp("Billing", 4, 10);
        AddApp("Weather", 7, -1);
        for (LONG v : {9, 10}) {
            auto* vol = new VZSoftRecMem(22808);
            VZFieldValue(25400, vol).SetInt32(v);
            static_cast<VZObArray*>(servers->GetFieldStorage(25287))->Add(vol);
        }
    }
    void TearDown() override
    {
        for (WORD field : {25350, 25287}) {
            auto* cell = static_cast<VZObArray*>(servers->GetFieldStorage(field));
            for (int i = 0; i < cell->GetSize(); ++i)
                delete cell->GetAt(i);
            cell->RemoveAll();
        }
        servers.reset();
        CatalogueDialogs::TearDown();
    }
    void AddApp(const char* name, LONG id, LONG volume)
    {
        auto* a = new VZSoftRecMem(22004);
        VZFieldValue(25256, a).SetText(name);
        VZFieldValue(25255, a).SetInt32(id);
        VZFieldValue(25281, a).SetInt32(volume);
        static_cast<VZObArray*>(servers->GetFieldStorage(25350))->Add(a);
    }
    static void Select(HWND list, std::vector<int> rows)
    {
        LVITEM none{};
        none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(list, LVM_SETITEMSTATE, -1, reinterpret_cast<LPARAM>(&none));
        for (int i : rows) {
            LVITEM item{};
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            SendMessage(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    static std::string Result(VZSoftRec& rec)
    {
        VZRecArray* a = VZFieldValue(25350, &rec).AsRecArray();
        if (a->GetSize() != 1)
            return "records: " + std::to_string(a->GetSize());
        VZSoftRec* r = a->PeekAt(0);
        return std::string(VZFieldValue(25256, r).AsText()) + "|" + std::to_string(VZFieldValue(25255, r).AsInt32()) + "|" +
               std::to_string(VZFieldValue(25281, r).AsInt32());
    }
    std::unique_ptr<VZSoftRecMem> servers;
};

TEST_F(Choosers, OpenTakesSeveralNamesInQuotes)
{
    TestListsRecord rec;
    Next([&](HWND h) {
        SavePicture(h, "dialog_14512");
        char caption[64] = "";
        GetWindowText(h, caption, sizeof caption);
        EXPECT_STREQ(caption, "Open");
        EXPECT_EQ(Text(h, 1), "Open");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 104)));
        HWND list = GetDlgItem(h, 101);
        EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);
        Select(list, {0, 1});
        EXPECT_EQ(Text(h, 102), "\"Orders\" \"Billing\" ");
        win::test::ClickDlgButton(h, IDOK);
    });
    EXPECT_EQ(rec.RunDialog(14512, 11100), IDOK);
    EXPECT_EQ(Result(rec), "\"Orders\" \"Billing\" |-1|-1");
    EXPECT_EQ(app.refreshed, std::vector<WORD>{2306});
}

TEST_F(Choosers, NewShowsTheChoiceAndTakesWhatWasTypedLast)
{
    TestListsRecord rec;
    Next([&](HWND h) {
        HWND list = GetDlgItem(h, 101);
        Select(list, {2});  // Weather has no volume: an empty box, never "-1"
        EXPECT_EQ(Text(h, 102), "Weather");
        EXPECT_EQ(Text(h, 104), "7");
        Select(list, {1});
        EXPECT_EQ(Text(h, 102), "Billing");
        EXPECT_EQ(Text(h, 106), "10");
        // A name typed and confirmed at once, without leaving the box, is what OK takes.
        win::test::TypeDlgItemText(h, 102, "Payroll");
        SetDlgItemText(h, 104, "x1");  // letters in the ID box (typing would refuse them)
        win::test::ClickDlgButton(h, IDOK);
    });
    EXPECT_EQ(rec.RunDialog(14511, 11090), IDOK);
    EXPECT_EQ(Result(rec), "Payroll|0|10");
}

// New and Save As are a name to type: the keys start in the file name box, so typing at once
// names the application; the choosers of existing applications start on the list.
TEST_F(Choosers, NewAndSaveAsStartInTheNameBox)
{
    app.lists[2307] = app.lists[2306];
    const struct {
        WORD dialog;
        int focus;
    } cases[] = {{14511, 102}, {14509, 102}, {14512, 101}};
    for (const auto& c : cases) {
        TestListsRecord rec;
        HWND focus = nullptr, expected = nullptr;
        std::string typed;
        Next([&](HWND h) {
            focus = GetFocus();
            expected = GetDlgItem(h, c.focus);
            if (c.focus == 102) {
                for (const char* key : {"P", "a", "y"})
                    win::test::Key(nullptr, std::toupper(key[0]), 0, key);
                typed = Text(h, 102);
            }
            win::test::ClickDlgButton(h, IDCANCEL);
        });
        rec.RunDialog(c.dialog, 11090);
        EXPECT_EQ(focus, expected) << c.dialog;
        if (c.focus == 102) {
            EXPECT_EQ(typed, "Pay") << c.dialog;
        }
    }
}

TEST_F(Choosers, ColumnsSortAndMoreEntriesArrive)
{
    TestListsRecord rec;
    Next([&](HWND h) {
        HWND list = GetDlgItem(h, 101);
        auto first = [&] {
            char text[64] = "";
            LVITEM item{};
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessage(list, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&item));
            return std::string(text);
        };
        NMLISTVIEW n{};
        n.hdr.hwndFrom = list;
        n.hdr.idFrom = 101;
        n.hdr.code = LVN_COLUMNCLICK;
        n.iSubItem = 1;  // ID, as numbers
        SendMessage(h, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&n));
        EXPECT_EQ(first(), "Billing");
        SendMessage(h, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&n));
        EXPECT_EQ(first(), "Orders");
        n.iSubItem = 2;  // Volume ID, as text: 10 before 9
        SendMessage(h, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&n));
        EXPECT_EQ(first(), "Weather");
        // Further entries of the server list: the pump, then their rows.
        AddApp("Survey", 30, 9);
        SendMessage(h, VZ_WM_MORELIST, 0, 3);
        EXPECT_EQ(app.pumped, (std::vector<std::pair<WORD, int>>{{2306, 3}}));
        EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 4);
    });
    rec.RunDialog(14512, 11100);
}

} // namespace

namespace {

// The choosers' fixture with every server list the catalogue's dialogs name: the ones the
// test fills and empty ones for the rest.
class EveryDialog : public Choosers {
protected:
    void SetUp() override
    {
        Choosers::SetUp();
        empty = std::make_unique<VZSoftRecMem>(22803);
        for (WORD type = 2304; type <= 2316; ++type)
            if (!app.lists.count(type))
                app.lists[type] = VZFieldValue(25351, empty.get());
    }
    void TearDown() override
    {
        empty.reset();
        Choosers::TearDown();
    }
    std::unique_ptr<VZSoftRecMem> empty;
};

// Every dialog and sheet of the catalogue opens over a record of its kind and closes with
// OK and with Cancel, and releases the controller's view.
TEST_F(EveryDialog, EveryDialogAndSheetOpensAndClosesWithOkAndCancel)
{
    TestListsRecord lists;
    VZSoftRecMem voiceItem(22801), faxItem(22802), autoSave(22809), pages(24001), times(24002), numbers(24003);
    VZFieldValue(25403, &autoSave).SetInt32(10);
    VZFieldValue(31001, &pages).SetText("text");
    VZFieldValue(31032, &numbers).SetInt16(5);
    for (VZSoftRec* r : std::initializer_list<VZSoftRec*>{&autoSave, &pages, &numbers})
        ASSERT_TRUE(r->Commit());
    struct Case {
        WORD id;
        bool sheet;
        VZSoftRec* rec;
        int okResult;  // what OK answers over the record as the case gives it
    };
    const int ok = IDOK, sheetOk = 1;
    const Case cases[] = {
        {14501, false, appRec.get(), ok}, {14505, false, appRec.get(), ok},
        {14502, false, &voiceItem, ok},   {14503, false, &voiceItem, ok},   {14504, false, &voiceItem, ok},
        {14506, false, &faxItem, ok},     {14507, false, &faxItem, ok},     {14508, false, &faxItem, ok},
        {14509, false, &lists, ok},       {14510, false, &lists, ok},       {14511, false, &lists, ok},
        {14512, false, &lists, ok},       {14513, false, &lists, ok},       {14514, false, &lists, ok},
        {14515, false, &lists, ok},       {14520, false, &autoSave, ok},    {16004, false, &times, ok},
        {16005, false, &numbers, ok},
        {18001, true, &lists, sheetOk},   {18002, true, appRec.get(), sheetOk},
        {19001, true, &times, sheetOk},   {19002, true, &numbers, sheetOk}, {20002, true, &pages, sheetOk},
    };
    for (const Case& c : cases) {
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.id << (cancel ? " Cancel" : " OK"));
            win::test::ClearMessageBoxes();
            win::test::ClearDialogsShown();
            bool opened = false, closed = false;
            win::test::ScriptNextDialog([&](HWND h) {
                opened = true;
                if (c.sheet) {  // every page shown once, the last first
                    const int n = static_cast<int>(SendMessage(GetDlgItem(h, ID_PSTABCONTROL), TCM_GETITEMCOUNT, 0, 0));
                    for (int i = n - 1; i >= 0; --i)
                        SendMessage(h, PSM_SETCURSEL, i, 0);
                }
                if (cancel && !GetDlgItem(h, IDCANCEL))
                    SendMessage(h, WM_CLOSE, 0, 0);  // only a Close button: the close box cancels
                else
                    win::test::ClickDlgButton(h, cancel ? IDCANCEL : IDOK);
                closed = !IsWindowVisible(h);
                if (!closed)
                    win::test::ClickDlgButton(h, IDCANCEL);
            });
            int result;
            if (c.sheet) {
                VZSoftPropSheet sheet(c.id, c.rec);
                result = sheet.Execute();
            } else {
                VZSoftDlg dlg(c.id, c.rec, 1);
                result = dlg.Execute(1);
                EXPECT_TRUE(dlg.IsQueueEmpty());
            }
            EXPECT_TRUE(opened);
            EXPECT_TRUE(closed) << ::testing::PrintToString(Reports());
            EXPECT_EQ(result, cancel ? (c.sheet ? 0 : IDCANCEL) : c.okResult);
            EXPECT_TRUE(win::test::MessageBoxes().empty()) << ::testing::PrintToString(Reports());
            EXPECT_EQ(app.attachedView, nullptr);  // the view is released when it closes
        }
    }
}

} // namespace

namespace {

// The windows whose enabling is watched, and the order in which they were enabled or disabled.
std::map<HWND, WNDPROC> watchedProcs;
std::vector<std::pair<int, bool>> enablings;

LRESULT CALLBACK WatchEnabling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ENABLE)
        enablings.push_back({GetDlgCtrlID(hwnd), wParam != 0});
    return CallWindowProc(watchedProcs[hwnd], hwnd, msg, wParam, lParam);
}

void WatchEnabling(HWND dialog, std::initializer_list<int> ids)
{
    for (int id : ids) {
        HWND w = GetDlgItem(dialog, id);
        ASSERT_NE(w, nullptr) << id;
        watchedProcs[w] = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(WatchEnabling))));
    }
}

// The pump over the designer's own definitions.
TEST_F(EveryDialog, TheSecurityPageEnablesItsControlsInTheOrderOfItsReactions)
{
    VZFieldValue(25267, appRec.get()).SetInt32(0);
    ASSERT_TRUE(appRec->Commit());
    enablings.clear();
    Next([&](HWND h) {
        SendMessage(h, PSM_SETCURSEL, 1, 0);  // Security: dialog definition 14519
        HWND page = Page(h);
        SavePicture(h, "sheet_18002_page2");
        EXPECT_EQ(SendMessage(GetDlgItem(page, 101), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        WatchEnabling(page, {102, 103, 104, 105});
        win::test::ClickDlgButton(page, 101);
        win::test::ClickDlgButton(page, 101);
    });
    VZSoftPropSheet sheet(18002, appRec.get());
    EXPECT_EQ(sheet.Execute(), 0);
    EXPECT_EQ(enablings, (std::vector<std::pair<int, bool>>{
                             {102, true}, {104, true}, {103, true}, {105, true},
                             {102, false}, {104, false}, {103, false}, {105, false}}));
    watchedProcs.clear();
}

TEST_F(EveryDialog, SaveAsRetitlesItselfAndItsOkButtonInTheFirstPump)
{
    TestListsRecord rec;
    VZSoftDlg dlg(14509, &rec, 11080);
    Next([&](HWND h) {
        SavePicture(h, "dialog_14509");
        char caption[64] = "";
        GetWindowText(h, caption, sizeof caption);
        EXPECT_STREQ(caption, "Save As");
        EXPECT_EQ(Text(h, 1), "Save As");
        EXPECT_TRUE(dlg.IsQueueEmpty());  // its own 1037 went in the same pump
    });
    EXPECT_EQ(dlg.Execute(1), IDCANCEL);
    ASSERT_FALSE(win::test::DialogsShown().empty());
    EXPECT_EQ(win::test::DialogsShown().back().caption, "Save As");
}

} // namespace

namespace {

// A double click on one row is OK, in every chooser but Locks, which only shows the list.
TEST_F(EveryDialog, ADoubleClickedRowIsOkExceptInTheLocksChooser)
{
    app.lists[2310] = VZFieldValue(25350, servers.get());
    const struct {
        WORD id;
        std::vector<int> rows;
        int result;
    } cases[] = {{14512, {1}, IDOK}, {14511, {0}, IDOK}, {14512, {0, 1}, IDCANCEL}, {14515, {1}, IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " rows " << c.rows.size());
        TestListsRecord rec;
        bool closedByDoubleClick = false;
        Next([&](HWND h) {
            HWND list = GetDlgItem(h, 101);
            Select(list, c.rows);
            NMITEMACTIVATE n{};
            n.hdr.hwndFrom = list;
            n.hdr.idFrom = 101;
            n.hdr.code = NM_DBLCLK;
            n.iItem = c.rows.front();
            SendMessage(h, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&n));
            win::test::ProcessEvents();
            closedByDoubleClick = !IsWindowVisible(h);
        });
        EXPECT_EQ(rec.RunDialog(c.id, 1), c.result);
        EXPECT_EQ(closedByDoubleClick, c.result == IDOK);
        if (c.result == IDOK && c.id == 14512) {
            EXPECT_EQ(Result(rec), "Billing|-1|-1");
        }
        if (c.result == IDOK && c.id == 14511) {
            EXPECT_EQ(Result(rec), "Orders|12|9");
        }
    }
}

// The content dialogs of a new voice or fax item start with the keys on the default OK (the
// name is fixed there): Return closes them, it does not start a recording or an import.
TEST_F(EveryDialog, TheItemContentDialogsStartOnTheirDefaultOk)
{
    VZSoftRecMem voiceItem(22801), faxItem(22802);
    for (auto [id, rec] : {std::pair<WORD, VZSoftRec*>{14503, &voiceItem}, {14507, &faxItem}}) {
        SCOPED_TRACE(id);
        HWND focus = nullptr, ok = nullptr;
        bool closedByReturn = false;
        Next([&](HWND h) {
            focus = GetFocus();
            ok = GetDlgItem(h, IDOK);
            win::test::Key(nullptr, VK_RETURN);
            win::test::ProcessEvents();
            closedByReturn = !IsWindowVisible(h);
            if (!closedByReturn)
                SendMessage(h, WM_CLOSE, 0, 0);
        });
        VZSoftDlg dlg(id, rec, 1);
        EXPECT_EQ(dlg.Execute(1), IDOK);
        EXPECT_EQ(focus, ok);
        EXPECT_TRUE(closedByReturn);
        EXPECT_TRUE(app.calls.empty()) << ::testing::PrintToString(app.calls);
    }
}

// The application chooser stands centred over the window it belongs to (the active one),
// not on the screen's centre, which may lie partly off that window.
TEST_F(EveryDialog, TheChooserStandsCentredOverTheActiveWindow)
{
    TWindow window(nullptr, "Owner");
    window.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    window.Attr.X = 30, window.Attr.Y = 20, window.Attr.W = 700, window.Attr.H = 500;
    ASSERT_TRUE(window.Create());
    SetActiveWindow(window.GetHandle());
    RECT o{}, d{};
    GetWindowRect(window.GetHandle(), &o);
    TestListsRecord rec;
    Next([&](HWND h) {
        GetWindowRect(h, &d);
        win::test::ClickDlgButton(h, IDCANCEL);
    });
    EXPECT_EQ(rec.RunDialog(14511, 11090), IDCANCEL);
    EXPECT_NEAR((d.left + d.right) / 2, (o.left + o.right) / 2, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, (o.top + o.bottom) / 2, 1);
    window.Destroy();
}

// Enter in the file name box right after typing: the typed name is what OK takes.
TEST_F(EveryDialog, ANameTypedAndConfirmedWithEnterReachesTheResult)
{
    TestListsRecord rec;
    Next([&](HWND h) {
        Select(GetDlgItem(h, 101), {1});
        EXPECT_EQ(Text(h, 102), "Billing");
        win::test::TypeDlgItemText(h, 102, "Payroll");
        win::test::Key(GetDlgItem(h, 102), VK_RETURN);
        win::test::ProcessEvents();
        EXPECT_FALSE(IsWindowVisible(h));
    });
    EXPECT_EQ(rec.RunDialog(14511, 11090), IDOK);
    EXPECT_EQ(Result(rec), "Payroll|4|10");
}

} // namespace

namespace {

// Fax Select's first fax item picker offers only the new-item entry while the application
// has no fax items: OK refuses it with the fax message.
TEST_F(CatalogueDialogs, AFaxPickerLeftOnTheNewItemEntryIsRefused)
{
    PowerBlock* b = AddBlock(main, 413, "Faxes");
    VZSoftRecPBV rec(RecordTypeForBlockType(b->type), b, b->handle, b->type);
    Next([&](HWND h) {
        HWND page = Page(h);
        EXPECT_EQ(Text(page, 302), "<new fax item>");
        EXPECT_EQ(Text(page, 304), "&New...");
        win::test::ClickDlgButton(h, IDOK);
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(Reports(), std::vector<std::string>{Msg(8087)});
    });
    EXPECT_EQ(rec.Edit(), 0);
}

// The block's references around its real sheet: released while it runs, the old ones back
// after Cancel, the new ones after OK.
TEST_F(CatalogueDialogs, ACancelledSheetLeavesTheReferencesAsTheyWere)
{
    PowerBlock* b = AddBlock(main, 394, "Transfer");
    {
        VZSoftRecPBV rec(RecordTypeForBlockType(b->type), b, b->handle, b->type);
        VZFieldValue(28051, &rec).SetInt16(7);
        VZFieldValue(28052, &rec).SetInt16(1);
        ASSERT_TRUE(rec.Commit());
        rec.AddVoiceFaxItems();
    }
    ASSERT_EQ(app.voiceRefs, (std::map<LONG, int>{{7, 1}}));
    VZBlockRecordHooks hooksOfRecords;
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        std::map<LONG, int> whileOpen;
        Next([&](HWND h) {
            whileOpen = app.voiceRefs;
            win::test::SelectDlgItem(Page(h), 301, 3);  // "Closed", item 3
            win::test::ClickDlgButton(h, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(hooksOfRecords.EditBlockProperties(b), ok ? 1 : 0);
        EXPECT_EQ(whileOpen[7], 0);
        EXPECT_EQ(app.voiceRefs[7], ok ? 0 : 1);
        EXPECT_EQ(app.voiceRefs[3], ok ? 1 : 0);
    }
}

} // namespace

namespace {

// Dialog 16004: the condition of the text box's change reaction reads the record, which
// already holds what was just typed.
TEST_F(EveryDialog, AChangeReactionsConditionSeesTheTextJustTyped)
{
    VZSoftRecMem rec(24002);
    VZFieldValue(31023, &rec).SetText("");
    ASSERT_TRUE(rec.Commit());
    VZSoftDlg dlg(16004, &rec, 102);
    Next([&](HWND h) {
        win::test::TypeDlgItemText(h, 4004, "12:30");
        EXPECT_EQ(std::string(VZFieldValue(31023, &rec).AsText()), "12:30");
        EXPECT_TRUE(Enabled(h, 4002));
        EXPECT_TRUE(Enabled(h, 4003));
        win::test::TypeDlgItemText(h, 4004, "");
        EXPECT_FALSE(Enabled(h, 4002));
        EXPECT_FALSE(Enabled(h, 4003));
        EXPECT_TRUE(dlg.IsQueueEmpty());
    });
    EXPECT_EQ(dlg.Execute(1), IDCANCEL);
    EXPECT_EQ(std::string(VZFieldValue(31023, &rec).AsText()), "");
}

} // namespace
