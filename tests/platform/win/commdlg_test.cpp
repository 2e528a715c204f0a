// The open, save and font dialogs driven by scripts: what they list, what they refuse,
// and what they give back.
#include <windows.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <temp_folder.h>

namespace fs = std::filesystem;

namespace {

// Drives the modal file and font dialogs from inside: each test registers a callback, then makes
// the blocking API call, and the callback types, clicks and checks while the dialog is up. Answers
// to message boxes are queued before the click that raises them, because the click runs the
// dialog's check at once. The file tests share one request structure that points into buffers of
// the fixture, so results are read from those buffers after the call returns. The recorded message
// boxes are cleared before a test that counts them.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string tmpl = quill::testing::MakeTempFolder("commdlg_test_");
        ASSERT_FALSE(tmpl.empty());
        dir_ = tmpl;
        std::ofstream(dir_ / "greeting.wav") << "RIFF";
        std::ofstream(dir_ / "notes.txt") << "x";
        fs::create_directory(dir_ / "prompts");
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
        ofn_ = OPENFILENAME{};
        ofn_.lStructSize = sizeof ofn_;
        // The filter is pairs of label and pattern ended by an empty string; the literal's own
        // terminator supplies the last of the two closing nulls.
        ofn_.lpstrFilter = "WAV File (*.WAV)\0*.wav\0All files\0*\0";
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = sizeof title_;
        // The structure keeps just a pointer, so the text has to live in a member; the c_str() of
        // a temporary would dangle before the dialog opens.
        ofn_.lpstrInitialDir = dirText_.assign(dir_.string()).c_str();
        ofn_.lpstrTitle = "Import voice item";
        ofn_.lpstrDefExt = "WAV";
        ofn_.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        // The buffer is also input, the name the dialog starts with. The member is not
        // initialized, so without this the dialog would read leftover bytes.
        file_[0] = 0;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Gives the index of the whole entry, or LB_ERR, which is negative; callers therefore compare
    // with 0. Starting at -1 searches from the first entry.
    static LRESULT Find(HWND dialog, const char* entry) {
        return SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(entry));
    }

    fs::path dir_;
    std::string dirText_;
    OPENFILENAME ofn_;
    char file_[260];
    char title_[64];
};

TEST_F(FileDialogTest, OpenListsTheFilterAndRefusesMissingFiles) {
    win::test::ScriptNextDialog([](HWND dialog) {
        EXPECT_GE(Find(dialog, "greeting.wav"), 0);
        EXPECT_GE(Find(dialog, "[prompts]"), 0);
        EXPECT_LT(Find(dialog, "notes.txt"), 0);
        // The first click is refused: a message box is answered and the dialog stays open, so the
        // same script can go on to a name that exists.
        win::test::AnswerNextMessageBox(IDOK);
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, "missing");
        win::test::ClickDlgButton(dialog, IDOK);
        EXPECT_TRUE(IsWindowVisible(dialog));
        // The default extension in upper case still finds the file.
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, "greeting");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    // The name comes back spelled as on disk, although "greeting" with the default extension "WAV"
    // would give "greeting.WAV".
    EXPECT_EQ(fs::path(file_), dir_ / "greeting.wav");
    EXPECT_STREQ(title_, "greeting.wav");
    // The offsets are indexes into the returned path, so adding them to the buffer must land on
    // the name and on the extension after its dot.
    EXPECT_STREQ(file_ + ofn_.nFileOffset, "greeting.wav");
    EXPECT_STREQ(file_ + ofn_.nFileExtension, "wav");
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    // The default extension was added before the lookup, so the typed "missing" is reported as
    // "missing.WAV".
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "missing.WAV\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Import voice item");
    EXPECT_EQ(win::test::DialogsShown().at(0).caption, "Import voice item");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacing) {
    // This replaces the flags from SetUp, so the file is no longer required to exist and an
    // existing one brings up the question.
    ofn_.Flags = OFN_OVERWRITEPROMPT;
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, "greeting.wav");
        // No leaves the dialog open with the name still typed; the second click asks again and Yes
        // ends it, hence two message boxes.
        win::test::AnswerNextMessageBox(IDNO);
        win::test::ClickDlgButton(dialog, IDOK);
        EXPECT_TRUE(IsWindowVisible(dialog));
        win::test::AnswerNextMessageBox(IDYES);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_EQ(fs::path(file_), dir_ / "greeting.wav");
    EXPECT_EQ(win::test::MessageBoxes().size(), 2u);
}

TEST_F(FileDialogTest, CancelAndShortBuffer) {
    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    // Cancel and failure both return FALSE; the extended error tells them apart, and 0 means the
    // user cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // Four characters cannot hold the full path, so accepting the file fails after the dialog
    // instead of cutting the name.
    ofn_.nMaxFile = 4;
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, "greeting.wav");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST(FontDialogTest, StartsFromTheFontAndGivesBackTheChoice) {
    win::test::ClearMessageBoxes();
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    // A negative height is the character height in pixels. At 96 dots per inch 16 pixels are 16 *
    // 72 / 96 = 12 points, the size the dialog must show.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST;
    win::test::ScriptNextDialog([](HWND dialog) {
        char text[64];
        GetDlgItemText(dialog, IDC_FONT_FACE, text, sizeof text);
        EXPECT_STREQ(text, "DejaVu Sans");
        GetDlgItemText(dialog, IDC_FONT_SIZE, text, sizeof text);
        EXPECT_STREQ(text, "12");
        // CF_FORCEFONTEXIST makes an unknown face an error: one message box, and the dialog stays
        // for another try.
        win::test::TypeDlgItemText(dialog, IDC_FONT_FACE, "No Such Face");
        win::test::AnswerNextMessageBox(IDOK);
        win::test::ClickDlgButton(dialog, IDOK);
        EXPECT_TRUE(IsWindowVisible(dialog));
        win::test::TypeDlgItemText(dialog, IDC_FONT_FACE, "DejaVu Sans");
        win::test::TypeDlgItemText(dialog, IDC_FONT_SIZE, "24");
        win::test::ClickDlgButton(dialog, IDC_FONT_BOLD);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
    // 24 points are 24 * 96 / 72 = 32 pixels, negative again for character height; the point size
    // below is in tenths, so 240.
    EXPECT_EQ(lf.lfHeight, -32);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(cf.iPointSize, 240);
    EXPECT_EQ(win::test::MessageBoxes().size(), 1u);
}

// A face that is not installed but is drawn with an installed family of the same metrics
// (Arial with Liberation Sans) is taken as it stands: only the size is changed here.
TEST(FontDialogTest, AFaceDrawnWithAMetricCompatibleFamilyIsTaken) {
    win::test::ClearMessageBoxes();
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "arial");
    lf.lfHeight = -15;
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST;
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FONT_SIZE, "14");
        // No box is expected. The answer is there so that an unwanted one does not block the run,
        // and the cancel below ends a dialog that refused the face, so the test fails instead of
        // hanging.
        win::test::AnswerNextMessageBox(IDOK);
        win::test::ClickDlgButton(dialog, IDOK);
        if (IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "arial");
    EXPECT_EQ(cf.iPointSize, 140);
    EXPECT_TRUE(win::test::MessageBoxes().empty());
}

}  // namespace
