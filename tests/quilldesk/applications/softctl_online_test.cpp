// Define Voice Items in the running designer against the test server, as an administrator uses
// it: a new application, an item added in the item dialogs and its WAV imported through the
// content dialog's Import and the open-file dialog; the item is a media record on the server
// holding the converted voice block.
#include "online_designer.h"

#include "applications/vzusrapp.h"
#include "media_files.h"
#include "vzsdo/fieldvalue.h"
#include "vzui/commandids.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <win/commdlg.h>

#include <fstream>
#include <string>

namespace {

using win::test::ClickDlgButton;
using win::test::ScriptNextDialog;
using win::test::TypeDlgItemText;

class ItemsOnline : public OnlineDesigner {
protected:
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

}  // namespace
