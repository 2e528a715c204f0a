// Define Voice Items and Define Fax Items in the running designer against the test server, as
// an administrator uses them: items added in the item dialogs with their WAV and TIFF imported
// through the content dialog's Import and the open-file dialog are media records on the server
// holding the converted blocks; items edited and deleted there; blocks copied with their items
// into a second application whose item has the same name.
#include "online_designer.h"

#include "applications/vzusrapp.h"
#include "canvas/editchild.h"
#include "media_files.h"
#include "model/uiprog.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/softrecpbv.h"
#include "vzui/commandids.h"
#include "vzui/editmdi.h"

#include <gtest/gtest.h>
#include <screenshots.h>
#include <sndfile.h>
#include <win/commdlg.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

using win::test::ClickDlgButton;
using win::test::ScriptNextDialog;
using win::test::TypeDlgItemText;

class ItemsOnline : public OnlineDesigner {
protected:
    // Whether the application's media file has a record of the id on the server.
    bool RecordExists(VZUserApp* app, int recordId)
    {
        const std::string misa = static_cast<const char*>(app->GetText(VZUserApp::kMisaPath));
        return !server()
                    .Values("(&(objectClass=MMFSRECORD)(mmfsfileid=" + misa + ")(mmfsrecid=" + std::to_string(recordId) +
                                "))",
                            "dn")
                    .empty();
    }
    // "Name:ID" of the application's voice (or fax) items, in list order.
    static std::vector<std::string> Items(VZUserApp* app, bool fax)
    {
        std::vector<std::string> rows;
        VZObArray* items = fax ? app->GetFaxItems() : app->GetVoiceItems();
        for (int i = 0; i < items->GetSize(); ++i) {
            auto* item = static_cast<VZSoftRec*>(items->GetAt(i));
            rows.push_back(std::string(VZFieldValue(fax ? 25320 : 25300, item).AsText()) + ":" +
                           std::to_string(VZFieldValue(fax ? 25321 : 25301, item).AsInt16()));
        }
        return rows;
    }
    static std::string Description(VZUserApp* app, bool fax, int index)
    {
        auto* item = static_cast<VZSoftRec*>((fax ? app->GetFaxItems() : app->GetVoiceItems())->GetAt(index));
        return static_cast<const char*>(VZFieldValue(fax ? 25322 : 25302, item).AsText());
    }
    // Selects one row of the item list, as a click does.
    static void SelectRow(HWND dialog, int row)
    {
        HWND list = GetDlgItem(dialog, 101);
        LVITEM state{};
        state.stateMask = LVIS_SELECTED;
        state.state = 0;
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED;
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        win::test::ProcessEvents();
    }
    static int RowCount(HWND dialog)
    {
        return static_cast<int>(SendMessage(GetDlgItem(dialog, 101), LVM_GETITEMCOUNT, 0, 0));
    }
    // The next open-file dialog answered with the path.
    static void PickFile(const std::string& path)
    {
        ScriptNextDialog([path](HWND file) {
            TypeDlgItemText(file, IDC_FILE_NAME, path.c_str());
            ClickDlgButton(file, IDOK);
        });
    }
    // The Add button of the item list: the item dialog typed and confirmed, then the content
    // dialog run by `content`.
    static void AddItem(HWND define, const char* name, const char* description, std::function<void(HWND)> content,
                        const char* id = nullptr)
    {
        ScriptNextDialog([=](HWND add) {
            TypeDlgItemText(add, 101, name);
            if (id) TypeDlgItemText(add, 102, id);
            TypeDlgItemText(add, 103, description);
            ScriptNextDialog([content](HWND dialog) {
                content(dialog);
                ClickDlgButton(dialog, IDOK);
            });
            ClickDlgButton(add, IDOK);
        });
        ClickDlgButton(define, 103);
        win::test::ProcessEvents();
    }
    PowerBlock* AddMenu(VZUserApp* app, int x, int y, SHORT prompt)
    {
        auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
        Page* main = app->GetProgram()->FindMainPage();
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(402), x, y);
        PowerBlock* menu = main->blocks.front();
        VZSoftRecPBV record(static_cast<WORD>(RecordTypeForBlockType(menu->type)), menu, menu->handle, menu->type);
        VZFieldValue(28001, &record).SetInt16(prompt);
        EXPECT_TRUE(record.Commit());
        return menu;
    }
    static SHORT Prompt(PowerBlock* block)
    {
        VZSoftRecPBV record(static_cast<WORD>(RecordTypeForBlockType(block->type)), block, block->handle, block->type);
        return VZFieldValue(28001, &record).AsInt16();
    }

    // The first bytes of the application's media record, empty when there is none.
    std::string StoredRecord(VZUserApp* app, int recordId)
    {
        const std::string misa = static_cast<const char*>(app->GetText(VZUserApp::kMisaPath));  // "d:/mmfs/..."
        std::ifstream in(std::filesystem::path(server().config().storeRoot) / misa.substr(3) /
                             ("R" + std::to_string(recordId)),
                         std::ios::binary);
        char magic[4] = {};
        return in.read(magic, 4) ? std::string(magic, 4) : std::string();
    }
};

TEST_F(ItemsOnline, AVoiceItemAddedInDefineVoiceItemsHoldsItsImportedWavOnTheServer)
{
    const std::string wav = (dir_ / "welcome.wav").string();
    ASSERT_TRUE(quillconv::test::WriteWav(wav, quillconv::test::TestSound(8000, 1, 0.5), 8000, 1, SF_FORMAT_PCM_16));
    Start();
    ASSERT_FALSE(Controller()->IsLocalMode());
    EXPECT_TRUE(Grayed(CM_VOICEITEMS));
    Choose("Greetings");
    Command(CM_FILENEW);
    VZUserApp* app = Controller()->GetActiveUserApp();
    ASSERT_NE(app, nullptr) << ::testing::PrintToString(Boxes());
    EXPECT_FALSE(Grayed(CM_VOICEITEMS));

    int listed = -1;
    ScriptNextDialog([&](HWND define) {
        ScriptNextDialog([&](HWND add) {
            TypeDlgItemText(add, 101, "Welcome");
            TypeDlgItemText(add, 103, "Welcome to the line");
            ScriptNextDialog([&](HWND content) {
                ScriptNextDialog([&](HWND file) {
                    TypeDlgItemText(file, IDC_FILE_NAME, wav.c_str());
                    ClickDlgButton(file, IDOK);
                });
                ClickDlgButton(content, 111);  // Import...
                ClickDlgButton(content, IDOK);
            });
            ClickDlgButton(add, IDOK);
        });
        ClickDlgButton(define, 103);  // Add...
        win::test::ProcessEvents();
        listed = static_cast<int>(SendMessage(GetDlgItem(define, 101), LVM_GETITEMCOUNT, 0, 0));
        ClickDlgButton(define, IDOK);
    });
    Command(CM_VOICEITEMS);
    EXPECT_EQ(listed, 1);
    ASSERT_EQ(app->GetVoiceItems()->GetSize(), 1);
    auto* item = static_cast<VZSoftRec*>(app->GetVoiceItems()->GetAt(0));
    EXPECT_EQ(std::string(VZFieldValue(25300, item).AsText()), "Welcome");
    EXPECT_EQ(StoredRecord(app, VZFieldValue(25301, item).AsInt16()), "QVBK");
    EXPECT_TRUE(app->IsModified());
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// Voice and fax items defined, edited and deleted in their dialogs: the server holds a media
// record for each item that exists, with the converted WAV and TIFF; a file the converter does
// not take says so (8110) and the item stays without content.
TEST_F(ItemsOnline, ItemsDefinedEditedAndDeletedInTheirDialogsAreMediaRecordsOnTheServer)
{
    using namespace quillconv::test;
    const std::string wav = (dir_ / "welcome.wav").string(), tif = (dir_ / "page.tif").string(),
                      bad = (dir_ / "notes.wav").string();
    ASSERT_TRUE(WriteWav(wav, TestSound(8000, 1, 0.5), 8000, 1, SF_FORMAT_PCM_16));
    std::vector<TiffPage> pages(1);
    ASSERT_TRUE(WriteTiff(tif, pages));
    std::ofstream(bad) << "not a wave";
    Start();
    Choose("Item Dialogs");
    Command(CM_FILENEW);
    VZUserApp* app = Controller()->GetActiveUserApp();
    ASSERT_NE(app, nullptr) << ::testing::PrintToString(Boxes());

    int rowsAfterAdd = -1, rowsAtEnd = -1;
    win::test::AnswerNextMessageBox(IDOK);  // the file the converter does not take
    ScriptNextDialog([&](HWND define) {
        AddItem(define, "Welcome", "Welcome to the line", [&](HWND content) {
            PickFile(wav);
            ClickDlgButton(content, 111);  // Import...
        });
        AddItem(define, "Hours", "Opening hours", [&](HWND content) {
            PickFile(bad);
            ClickDlgButton(content, 111);
        });
        rowsAfterAdd = RowCount(define);
        // The rows go by name: Hours, then Welcome.
        SelectRow(define, 0);
        ScriptNextDialog([](HWND item) {
            TypeDlgItemText(item, 103, "Open from 8 to 6");
            ClickDlgButton(item, IDOK);
        });
        ClickDlgButton(define, 104);  // Edit...
        win::test::ProcessEvents();
        SelectRow(define, 1);
        ClickDlgButton(define, 105);  // Delete
        win::test::ProcessEvents();
        rowsAtEnd = RowCount(define);
        win::test::SaveWindowPng(define, quill::testing::ScreenshotPath("applications/items_online_voice.png"));
        ClickDlgButton(define, IDOK);
    });
    Command(CM_VOICEITEMS);
    EXPECT_EQ(rowsAfterAdd, 2);
    EXPECT_EQ(rowsAtEnd, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The WAV file cannot be used as a voice item.\nIts sound format is "
                                                "not supported: voice items are made from whole WAV files of 6000 "
                                                "to 192000 samples a second, at most 50 minutes long."});
    ASSERT_EQ(Items(app, false), std::vector<std::string>{"Hours:2"});
    EXPECT_EQ(Description(app, false, 0), "Open from 8 to 6");
    EXPECT_EQ(qpfFindSymbol("Welcome"), nullptr);
    ASSERT_NE(qpfFindSymbol("Hours"), nullptr);
    EXPECT_FALSE(RecordExists(app, 1)) << "Welcome's record went with it";
    EXPECT_TRUE(RecordExists(app, 2));
    EXPECT_EQ(StoredRecord(app, 2), "") << "Hours has no content";

    win::test::ClearMessageBoxes();
    ScriptNextDialog([&](HWND define) {
        AddItem(define, "Brochure", "Our leaflet", [&](HWND content) {
            PickFile(tif);
            ClickDlgButton(content, 110);  // Import the fax
            PickFile(wav);
            ClickDlgButton(content, 112);  // Import its voice part
        });
        AddItem(define, "Price List", "Prices", [](HWND) {});
        SelectRow(define, 0);  // Brochure
        ScriptNextDialog([](HWND item) {
            TypeDlgItemText(item, 103, "Our leaflet, 2 pages");
            ClickDlgButton(item, IDOK);
        });
        ClickDlgButton(define, 104);
        win::test::ProcessEvents();
        SelectRow(define, 1);  // Price List
        ClickDlgButton(define, 105);
        win::test::ProcessEvents();
        rowsAtEnd = RowCount(define);
        win::test::SaveWindowPng(define, quill::testing::ScreenshotPath("applications/items_online_fax.png"));
        ClickDlgButton(define, IDOK);
    });
    Command(CM_FAXITEMS);
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(rowsAtEnd, 1);
    ASSERT_EQ(Items(app, true), std::vector<std::string>{"Brochure:1"});
    EXPECT_EQ(Description(app, true, 0), "Our leaflet, 2 pages");
    EXPECT_EQ(StoredRecord(app, 10001), "QFBK");
    EXPECT_EQ(StoredRecord(app, 20001), "QVBK");
    EXPECT_FALSE(RecordExists(app, 10002)) << "Price List's records went with it";
    EXPECT_FALSE(RecordExists(app, 20002));
    EXPECT_TRUE(app->IsModified());
}

// Two blocks copied with Edit > Copy take their items along; pasted into a second open
// application that has an item of the same name, the conflict dialog gives the item a new
// name and ID, the server copies its recording under that ID, and the pasted block plays it.
TEST_F(ItemsOnline, BlocksPastedIntoAnotherApplicationBringTheirItemsUnderTheNamesAndIdsChosen)
{
    using namespace quillconv::test;
    const std::string wav = (dir_ / "hello.wav").string();
    ASSERT_TRUE(WriteWav(wav, TestSound(8000, 1, 0.5), 8000, 1, SF_FORMAT_PCM_16));
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    // Items typed with their IDs; recorded ones get the WAV.
    struct Item {
        const char* name;
        const char* id;
        bool recorded;
    };
    auto define = [&](std::vector<Item> items) {
        ScriptNextDialog([&, items](HWND dialog) {
            for (const Item& item : items)
                AddItem(
                    dialog, item.name, "",
                    [&, recorded = item.recorded](HWND content) {
                        if (!recorded) return;
                        PickFile(wav);
                        ClickDlgButton(content, 111);
                    },
                    item.id);
            ClickDlgButton(dialog, IDOK);
        });
        Command(CM_VOICEITEMS);
    };
    Choose("Paste Target");
    Command(CM_FILENEW);
    VZUserApp* target = Controller()->GetActiveUserApp();
    ASSERT_NE(target, nullptr) << ::testing::PrintToString(Boxes());
    define({{"Hello", "5", false}});
    ASSERT_EQ(Items(target, false), (std::vector<std::string>{"Hello:5"}));

    Choose("Paste Source");
    Command(CM_FILENEW);
    VZUserApp* source = Controller()->GetActiveUserApp();
    ASSERT_NE(source, nullptr) << ::testing::PrintToString(Boxes());
    define({{"Hello", "1", true}, {"Bye", "2", true}});
    ASSERT_EQ(Items(source, false), (std::vector<std::string>{"Hello:1", "Bye:2"}));
    PowerBlock* hello = AddMenu(source, 300, 100, 1);
    PowerBlock* bye = AddMenu(source, 300, 300, 2);
    auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
    pane->ClearSelection();
    pane->SelectObject(hello, false, 1);
    pane->SelectObject(bye, false, 1);
    Command(CM_EDITCOPY);
    ASSERT_NE(Controller()->GetClipboardApp(), nullptr);
    EXPECT_EQ(Items(Controller()->GetClipboardApp(), false), (std::vector<std::string>{"Hello:1", "Bye:2"}));

    // To the target's page window, where Hello's name is taken.
    for (UIMDIChild* window : Frame()->GetPageWindows())
        if (auto* page = dynamic_cast<EditMDI*>(window); page && page->GetProgram() == target->GetProgram())
            Frame()->ActivatePageWindow(window);
    win::test::ProcessEvents();
    ASSERT_EQ(Controller()->GetActiveUserApp(), target);
    std::vector<std::string> asked;
    auto resolve = [&](const char* name, const char* id) {
        ScriptNextDialog([&asked, name, id](HWND conflict) {
            asked.push_back(win::test::DescribeDialog(conflict).caption);
            win::test::SaveWindowPng(conflict, quill::testing::ScreenshotPath("applications/items_online_conflict.png"));
            ClickDlgButton(conflict, 102);  // a name and ID of the administrator's
            TypeDlgItemText(conflict, 104, name);
            TypeDlgItemText(conflict, 109, id);
            ClickDlgButton(conflict, IDOK);
        });
    };
    resolve("Hello Source", "12");
    Command(CM_EDITPASTE);
    pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
    ASSERT_EQ(pane->PointerMode(), 4) << ::testing::PrintToString(asked);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONDOWN, 120, 300);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONUP, 120, 300);
    win::test::ProcessEvents();
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    EXPECT_FALSE(asked.empty());
    const std::vector<std::string> items = Items(target, false);
    EXPECT_NE(std::find(items.begin(), items.end(), "Hello Source:12"), items.end()) << ::testing::PrintToString(items);
    EXPECT_NE(std::find(items.begin(), items.end(), "Hello:5"), items.end()) << "the target's own item stays";
    EXPECT_NE(std::find(items.begin(), items.end(), "Bye:2"), items.end()) << "no conflict: pasted as it was";
    EXPECT_EQ(StoredRecord(target, 2), "QVBK");
    // The server copied the recording under the new ID.
    EXPECT_EQ(StoredRecord(target, 12), "QVBK");
    // The pasted block that played Hello plays the item under its new ID.
    std::vector<SHORT> prompts;
    for (PowerBlock* b : target->GetProgram()->FindMainPage()->blocks)
        if (b->type == 402) prompts.push_back(Prompt(b));
    std::sort(prompts.begin(), prompts.end());
    EXPECT_EQ(prompts, (std::vector<SHORT>{2, 12}));
    win::test::SaveWindowPng(Frame()->GetHandle(), quill::testing::ScreenshotPath("applications/items_online_pasted.png"));
}

}  // namespace
