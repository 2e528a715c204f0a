// The controller's item commands against the process's private slapd through the real
// client-server library and the real engine: items defined, changed and deleted are media
// records on the server at once; a WAV and a fax TIFF made here are imported through the
// import call-outs and their open-file dialogs; a file the converter cannot take says so.
#include "../model/model_fixture.h"
#include "../vzui/config_dir.h"

#include "applications/vzusrapp.h"
#include "applications/vzwinapp.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"

#include "directory_fixture.h"
#include "new_app.h"
#include "media_files.h"
#include "vzapp.h"

#include <quillserv.h>
#include <sndfile.h>
#include <win/commdlg.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The library's directory session, as its own tests open it.
class ServerSession : public quillserv::test::DirectoryTest {
public:
    void Open()
    {
        SetUp();
        quillserv::Session().userId = server_.Admin().mailbox;
    }
    void Close() { TearDown(); }
    const std::string& Folder() const { return folder_; }
    void StopServer() { server_.Stop(); }
    void SetProductValue(const char* name, const char* value) { SetMachineValue(name, value); }
    void StartServer() { server_.Start(); }
    std::string StoreRoot() { return server_.StoreRoot(); }

private:
    void TestBody() override {}
};

// The controller with the application the test makes active.
class ActiveWinApp : public VZWinApp {
public:
    ActiveWinApp() : VZWinApp(::GetModuleHandle(nullptr)) {}
    VZUserApp* GetActiveUserApp() override { return active; }
    VZUserApp* active = nullptr;
};

class ServerItemsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        session.Open();
        quillserv::test::PutProgramTemplate(session.StoreRoot());
        temp = fs::path(session.Folder()) / "tmp";
        fs::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);

        // An application created on the server, edited over the engine's program.
        ASSERT_EQ(VZGetUnusedID(&appId), 0);
        const std::string name = "Voices" + std::to_string(appId);
        const std::string path = session.Folder() + name + ".ed";
        std::ofstream(path) << name;
        VZFileInfo info{};
        ASSERT_EQ(quillserv::test::CreateApp(appId, name, &info), 0);
        program->SetFilePath(path.c_str());
        app = std::make_unique<VZUserApp>(path.c_str());
        app->CopyFromServerRecord(info);
        app->SetProgram(program);
        controller.active = app.get();
        win::test::ClearMessageBoxes();
    }
    void TearDown() override
    {
        controller.active = nullptr;
        app.reset();
        if (quillserv::FindOpenApp(1, appId))
            VZFileClose(1, appId);
        unsetenv("TMPDIR");
        session.Close();
        ModelTest::TearDown();
    }

    // The file of an item's media record in the server's store; empty when there is none.
    std::string Stored(int recordId)
    {
        std::string misa = quillserv::FindOpenApp(1, appId)->currentProfile.misaFilePath;  // "d:/mmfs/..."
        std::ifstream in(fs::path(session.StoreRoot()) / misa.substr(3) / ("R" + std::to_string(recordId)),
                         std::ios::binary);
        char magic[4] = {};
        return in.read(magic, 4) ? std::string(magic, 4) : std::string();
    }
    // Whether the application's media file has a record of the id in the directory.
    bool RecordExists(int recordId)
    {
        quillserv::CLDAPFilter f("MMFSRECORD");
        f.AddStringCondition("mmfsfileid", quillserv::FindOpenApp(1, appId)->currentProfile.misaFilePath,
                             quillserv::kOpEqual);
        f.AddIntCondition("mmfsrecid", recordId, quillserv::kOpEqual);
        quillserv::CAttrList a;
        a.Add({"mmfsrecid"});
        EXPECT_GE(quillserv::CLDAP::Instance()->Search(f, a, 0), 0);
        bool found = false;
        for (std::optional<std::string> e; SUCCEEDED(quillserv::CLDAP::Instance()->GetNext(&e)) && e;)
            found = true;
        return found;
    }
    void AddItem(bool fax, const char* name, SHORT id)
    {
        std::unique_ptr<VZSoftRec> item(fax ? app->NewFaxItemRecord() : app->NewVoiceItemRecord());
        VZFieldValue(fax ? 25320 : 25300, item.get()).SetText(name);
        VZFieldValue(fax ? 25321 : 25301, item.get()).SetInt16(id);
        VZFieldValue(fax ? 25322 : 25302, item.get()).SetText(std::string(150, 'd').c_str());
        VZFieldValue list(fax ? 25252 : 25251, app.get());
        VZRecArray changes(list.AsRecArray());
        changes.Add(item.get());
        list.SetRecArray(changes);
        app->Commit();
    }
    VZSoftRec* Item(bool fax, int index)
    {
        return static_cast<VZSoftRec*>((fax ? app->GetFaxItems() : app->GetVoiceItems())->GetAt(index));
    }
    int Count(bool fax) { return (fax ? app->GetFaxItems() : app->GetVoiceItems())->GetSize(); }
    static std::vector<std::string> Boxes()
    {
        return win::test::MessageBoxTexts();
    }
    static std::string Text(int id)
    {
        CString s;
        s.LoadString(id);
        return static_cast<const char*>(s);
    }
    // Runs an import call-out whose file dialog is answered with the path.
    int Import(int (VZWinApp::*call)(VZSoftRec*), VZSoftRec* item, const fs::path& file)
    {
        win::test::ScriptNextDialog([&](HWND d) {
            win::test::TypeDlgItemText(d, IDC_FILE_NAME, file.c_str());
            win::test::ClickDlgButton(d, IDOK);
        });
        return (controller.*call)(item);
    }

    ConfigDir dirs;  // settings and the window system's folders of the test's own
    ServerSession session;
    ActiveWinApp controller;
    std::unique_ptr<VZUserApp> app;
    int appId = 0;
    fs::path temp;
};

TEST_F(ServerItemsTest, ItemsDefinedAndDeletedAreMediaRecordsOnTheServerAtOnce)
{
    AddItem(false, "Welcome", 1);
    AddItem(true, "Brochure", 2);
    ASSERT_EQ(Count(false), 1);
    ASSERT_EQ(Count(true), 1);
    EXPECT_TRUE(RecordExists(1));
    EXPECT_TRUE(RecordExists(10002)) << "the fax page";
    EXPECT_TRUE(RecordExists(20002)) << "the fax item's voice part";
    EXPECT_NE(qpfFindSymbol("Welcome"), nullptr);
    EXPECT_TRUE(app->IsModified());
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // Deleting the voice item removes its record and its symbol.
    VZFieldValue list(25251, app.get());
    VZRecArray changes(list.AsRecArray());
    changes.RemoveAt(0);
    list.SetRecArray(changes);
    app->Commit();
    EXPECT_EQ(Count(false), 0);
    EXPECT_FALSE(RecordExists(1));
    EXPECT_EQ(qpfFindSymbol("Welcome"), nullptr);

    // With the application no longer open on the server the item is refused there and made
    // nowhere.
    ASSERT_EQ(VZFileClose(1, appId), 0);
    AddItem(false, "Late", 3);
    EXPECT_EQ(Count(false), 0);
    EXPECT_EQ(qpfFindSymbol("Late"), nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(8028)});
}

TEST_F(ServerItemsTest, AWavAndAFaxTiffAreImportedAndAnUnsupportedWavIsSaid)
{
    AddItem(false, "Welcome", 1);
    AddItem(true, "Brochure", 2);
    using namespace quillconv::test;
    ASSERT_TRUE(WriteWav((temp / "greeting.wav").string(), TestSound(8000, 1, 0.5), 8000, 1, SF_FORMAT_PCM_16));
    std::vector<TiffPage> pages(1);
    ASSERT_TRUE(WriteTiff((temp / "page.tif").string(), pages));
    std::ofstream(temp / "notes.wav") << "not a wave";

    // What an import killed part-way left: its private folder with the converter's partial block.
    fs::create_directory(temp / "MediaItemKi11ed");
    std::ofstream(temp / "MediaItemKi11ed" / "block.part4242") << "half a voice block";

    EXPECT_EQ(Import(&VZWinApp::ImportVoiceItem, Item(false, 0), temp / "greeting.wav"), 0);
    EXPECT_EQ(Stored(1), "QVBK");
    EXPECT_FALSE(fs::exists(temp / "MediaItemKi11ed"));
    EXPECT_EQ(Import(&VZWinApp::ImportFaxItem, Item(true, 0), temp / "page.tif"), 0);
    EXPECT_EQ(Stored(10002), "QFBK");
    EXPECT_EQ(Import(&VZWinApp::ImportFaxItemPrompt, Item(true, 0), temp / "greeting.wav"), 0);
    EXPECT_EQ(Stored(20002), "QVBK");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // A file the converter does not take: 8110 for a WAV, a cut one too, 8106 for a TIF; the
    // record stays.
    fs::copy_file(temp / "greeting.wav", temp / "cut.wav");
    fs::resize_file(temp / "cut.wav", fs::file_size(temp / "greeting.wav") / 2);
    EXPECT_EQ(Import(&VZWinApp::ImportVoiceItem, Item(false, 0), temp / "notes.wav"), 1);
    EXPECT_EQ(Import(&VZWinApp::ImportVoiceItem, Item(false, 0), temp / "cut.wav"), 1);
    EXPECT_EQ(Import(&VZWinApp::ImportFaxItem, Item(true, 0), temp / "notes.wav"), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Text(8110), Text(8110), Text(8106)}));
    EXPECT_EQ(Stored(1), "QVBK");

    // A page at a printer's resolution, or of a printer's width: the refusal names the limits.
    for (auto change : {+[](TiffPage& p) { p.xDpi = p.yDpi = 300; }, +[](TiffPage& p) { p.width = 2480; }}) {
        std::vector<TiffPage> printed(1);
        change(printed[0]);
        ASSERT_TRUE(WriteTiff((temp / "printed.tif").string(), printed));
        win::test::ClearMessageBoxes();
        EXPECT_EQ(Import(&VZWinApp::ImportFaxItem, Item(true, 0), temp / "printed.tif"), 1);
        ASSERT_EQ(Boxes().size(), 1u);
        for (const char* limit : {"1728, 2048 or 2432 pixels wide", "204 dpi across", "98, 196 or 391 dpi down"})
            EXPECT_NE(Boxes()[0].find(limit), std::string::npos) << limit << " in " << Boxes()[0];
    }

    // The spoken name: made on first use as item 9999, then imported.
    EXPECT_FALSE(app->HasSpokenName());
    win::test::ClearMessageBoxes();
    EXPECT_EQ(Import(&VZWinApp::ImportSpokenName, nullptr, temp / "greeting.wav"), 0);
    EXPECT_TRUE(app->HasSpokenName());
    EXPECT_EQ(Stored(9999), "QVBK");
    EXPECT_NE(std::string(app->GetText(VZUserApp::kSpokenName)).find("\\_R9999"), std::string::npos);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// The import dialogs take a file path of any length (they once cut it at 127 characters) and
// Cancel imports nothing.
TEST_F(ServerItemsTest, ImportsAskForAFileOfAnyPathLength)
{
    AddItem(false, "Welcome", 1);
    AddItem(true, "Brochure", 1);
    app->ClearModified();
    fs::path deep = temp / std::string(90, 'a') / std::string(90, 'b') / std::string(60, 'c');
    fs::create_directories(deep);
    const std::string wav = (deep / "greeting.wav").string(), tif = (deep / "page.tif").string();
    using namespace quillconv::test;
    ASSERT_TRUE(WriteWav(wav, TestSound(8000, 1, 0.5), 8000, 1, SF_FORMAT_PCM_16));
    std::vector<TiffPage> pages(1);
    ASSERT_TRUE(WriteTiff(tif, pages));
    ASSERT_GT(wav.size(), 260u);

    VZSoftRec* voice = Item(false, 0);
    VZSoftRec* fax = Item(true, 0);
    struct Row {
        int (VZWinApp::*call)(VZSoftRec*);
        VZSoftRec* item;
        std::string file;
        const char* caption;
        const char* filter;
    } rows[] = {
        {&VZWinApp::ImportVoiceItem, voice, wav, "Import voice item", "WAV File (*.WAV)"},
        {&VZWinApp::ImportFaxItem, fax, tif, "Import fax item", "TIF File (*.TIF)"},
        {&VZWinApp::ImportFaxItemPrompt, fax, wav, "Import voice item", "WAV File (*.WAV)"},
    };
    for (const Row& r : rows) {
        std::string filterShown;
        win::test::ScriptNextDialog([&](HWND d) {
            char text[128] = "";
            GetDlgItemText(d, IDC_FILE_TYPES, text, sizeof text);
            filterShown = text;
            win::test::TypeDlgItemText(d, IDC_FILE_NAME, r.file.c_str());
            win::test::ClickDlgButton(d, IDOK);
        });
        win::test::ClearDialogsShown();
        app->ClearModified();
        EXPECT_EQ((controller.*r.call)(r.item), 0) << r.caption;
        ASSERT_EQ(win::test::DialogsShown().size(), 1u);
        EXPECT_EQ(win::test::DialogsShown()[0].caption, r.caption);
        EXPECT_EQ(filterShown, r.filter);
        EXPECT_TRUE(app->IsModified()) << r.caption;
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();

        win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); });
        app->ClearModified();
        EXPECT_EQ((controller.*r.call)(r.item), -1) << r.caption;
        EXPECT_FALSE(app->IsModified()) << r.caption;
    }
}

// Recording through the real recorder: without a recording device it says so itself, and a
// recording cancelled is no failure; neither adds the message about storing on the server.
TEST_F(ServerItemsTest, TheRecorderAnswersForItselfWhenItHasNoDeviceOrIsCancelled)
{
    AddItem(false, "Welcome", 1);
    auto useDevice = [&](const char* device) { session.SetProductValue("RecordingDevice", device); };

    useDevice("quill_no_such_device");
    win::test::ClearMessageBoxes();
    EXPECT_EQ(controller.RecordVoiceItem(Item(false, 0)), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("No voice can be recorded"), std::string::npos) << Boxes()[0];

    useDevice("null"); // ALSA's device that hears silence: the recorder's dialog opens
    win::test::ClearMessageBoxes();
    bool shown = false;
    win::test::ScriptNextDialog([&](HWND dialog) {
        shown = true;
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(controller.RecordVoiceItem(Item(false, 0)), -1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

} // namespace

namespace {

// The customer's minimum password length as the length check reads it online: the server
// gives none here (no check); with the server gone the read fails, is said, and the length
// asked for is one no password reaches, so a new telset password is refused.
TEST_F(ServerItemsTest, AnUnreadableCustomerProfileIsSaidAndRefusesNewPasswords)
{
    EXPECT_EQ(controller.GetCustomerProfileValue(), 0);
    EXPECT_TRUE(Boxes().empty());
    session.StopServer();
    EXPECT_EQ(controller.GetCustomerProfileValue(), VZWinApp::kUnknownPasswordLength);
    session.StartServer();
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(8153)});
}

} // namespace
