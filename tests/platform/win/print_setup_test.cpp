// The print setup dialog driven by scripts: what it gives back in the caller's memory
// blocks, what it shows from them next time, and the page DC it makes.
#include <windows.h>
#include <win/dialog_testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Drives PrintDlg without a user and checks the PRINTDLG it leaves behind. A test sets flags in
// pd_, queues a script where a dialog is expected, calls PrintDlg, then reads the results through
// Mode and Name. The script has to be queued before the call, because it runs while the modal
// dialog is open. Handles left in pd_ are passed to the next PrintDlg call of the same test, and
// some tests rely on that. Whatever is still in pd_ at the end belongs to the fixture, which
// releases it in TearDown.
class PrintSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record of dialogs outlives a test, so it is emptied here; otherwise at(0) and size()
        // would count dialogs from earlier tests.
        win::test::ClearDialogsShown();
        pd_ = PRINTDLG{};
        pd_.lStructSize = sizeof pd_;
        pd_.Flags = PD_PRINTSETUP;
    }
    void TearDown() override {
        if (pd_.hDevMode) {
            // GlobalFree returns null on success and the handle itself on failure, so a block that
            // was already freed shows up here.
            EXPECT_EQ(GlobalFree(pd_.hDevMode), nullptr);
        }
        if (pd_.hDevNames) {
            EXPECT_EQ(GlobalFree(pd_.hDevNames), nullptr);
        }
        if (pd_.hDC) {
            EXPECT_TRUE(DeleteDC(pd_.hDC));
        }
    }

    // Copies the structure out so that no lock is held when the caller looks at it. If the block
    // cannot be locked the result is all zeros, and the size check has already recorded a failure.
    DEVMODE Mode() const {
        DEVMODE dm{};
        EXPECT_GE(GlobalSize(pd_.hDevMode), sizeof dm);
        if (const void* p = GlobalLock(pd_.hDevMode)) {
            std::memcpy(&dm, p, sizeof dm);
            GlobalUnlock(pd_.hDevMode);
        }
        return dm;
    }
    // Driver, device and output of the DEVNAMES block.
    std::string Name(int which) const {
        std::string out;
        if (const auto* p = static_cast<const char*>(GlobalLock(pd_.hDevNames))) {
            DEVNAMES dn;
            std::memcpy(&dn, p, sizeof dn);
            // The offsets count from the start of the block to zero-terminated strings: which = 0
            // gives the driver, 1 the device, 2 the output. The text is copied into out before the
            // block is unlocked.
            WORD offsets[] = {dn.wDriverOffset, dn.wDeviceOffset, dn.wOutputOffset};
            out = p + offsets[which];
            GlobalUnlock(pd_.hDevNames);
        }
        return out;
    }
    static void Choose(HWND dialog, const char* paper, int orientation) {
        // Starting at -1 searches the whole list, and a missing entry gives CB_ERR, which is
        // negative. A failed ASSERT leaves only Choose, so the script that called it still goes on
        // to press its button and the dialog closes.
        LRESULT pdf = SendDlgItemMessage(dialog, IDC_PRINT_NAME, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("PDF file"));
        ASSERT_GE(pdf, 0);
        win::test::SelectDlgItem(dialog, IDC_PRINT_NAME, static_cast<int>(pdf));
        // Looked up after the printer is selected, so the index fits the paper list as it stands
        // for that printer.
        LRESULT i = SendDlgItemMessage(dialog, IDC_PRINT_PAPER, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(paper));
        ASSERT_GE(i, 0) << paper;
        win::test::SelectDlgItem(dialog, IDC_PRINT_PAPER, static_cast<int>(i));
        win::test::ClickDlgButton(dialog, orientation);
    }

    PRINTDLG pd_;
};

TEST_F(PrintSetupTest, LandscapeChoiceComesBackAndIsShownNextTime) {
    win::test::ScriptNextDialog([](HWND dialog) {
        Choose(dialog, "A4", IDC_PRINT_LANDSCAPE);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ASSERT_TRUE(PrintDlg(&pd_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd_.hDC, nullptr);
    DEVMODE dm = Mode();
    short orientation = dm.dmOrientation, paper = dm.dmPaperSize, width = dm.dmPaperWidth, length = dm.dmPaperLength;
    EXPECT_EQ(orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(paper, DMPAPER_A4);
    // Tenths of a millimetre: A4 is 210 by 297 mm. Landscape does not swap the two; only
    // dmOrientation tells the page is turned.
    EXPECT_EQ(width, 2100);
    EXPECT_EQ(length, 2970);
    EXPECT_TRUE(dm.dmFields & DM_ORIENTATION);
    EXPECT_TRUE(dm.dmFields & DM_PAPERSIZE);
    EXPECT_STREQ(dm.dmDeviceName, "PDF file");
    EXPECT_EQ(Name(1), "PDF file");
    EXPECT_EQ(Name(2), "FILE:");
    EXPECT_EQ(win::test::DialogsShown().at(0).caption, "Print Setup");

    // The blocks handed back in select the same printer, paper and orientation; OK
    // replaces them with new ones.
    HGLOBAL oldMode = pd_.hDevMode;
    win::test::ScriptNextDialog([](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_LANDSCAPE), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_PORTRAIT), static_cast<UINT>(BST_UNCHECKED));
        char text[64] = {};
        GetDlgItemText(dialog, IDC_PRINT_PAPER, text, sizeof text);
        EXPECT_STREQ(text, "A4");
        GetDlgItemText(dialog, IDC_PRINT_NAME, text, sizeof text);
        EXPECT_STREQ(text, "PDF file");
        win::test::ClickDlgButton(dialog, IDC_PRINT_PORTRAIT);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ASSERT_TRUE(PrintDlg(&pd_));
    orientation = Mode().dmOrientation;
    EXPECT_EQ(orientation, DMORIENT_PORTRAIT);
    // Only the old handle's value was kept. It must not be freed again, since pd_ now holds the
    // new block.
    EXPECT_EQ(GlobalSize(oldMode), 0u);  // freed
}

TEST_F(PrintSetupTest, CancelLeavesTheCallersBlocks) {
    win::test::ScriptNextDialog([](HWND dialog) {
        Choose(dialog, "Legal", IDC_PRINT_LANDSCAPE);
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(PrintDlg(&pd_));
    // Zero tells a cancel from a failure, as PrintDlg returns FALSE for both.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd_.hDevMode, nullptr);
    EXPECT_EQ(pd_.hDevNames, nullptr);
    EXPECT_EQ(win::test::DialogsShown().size(), 1u);

    pd_.lStructSize = sizeof pd_ - 1;
    EXPECT_FALSE(PrintDlg(&pd_));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(PrintSetupTest, ReturnDefaultAnswersWithoutADialog) {
    // Replaces PD_PRINTSETUP from SetUp. Asking for the default needs both block handles null on
    // entry, which they still are here.
    pd_.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd_));
    EXPECT_TRUE(win::test::DialogsShown().empty());
    DEVMODE dm = Mode();
    short orientation = dm.dmOrientation;
    EXPECT_EQ(orientation, DMORIENT_PORTRAIT);
    EXPECT_STREQ(dm.dmDeviceName, Name(1).c_str());
    // With no printer on the system the default is the PDF file.
    EXPECT_FALSE(Name(1).empty());
    ASSERT_NE(pd_.hDC, nullptr);
    EXPECT_LT(GetDeviceCaps(pd_.hDC, HORZRES), GetDeviceCaps(pd_.hDC, VERTRES));

    // Handing in blocks while asking for the default is an error, and they stay.
    HGLOBAL mode = pd_.hDevMode;
    // The first call filled in both handles, so repeating it unchanged is enough to cause the
    // error.
    EXPECT_FALSE(PrintDlg(&pd_));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
    EXPECT_EQ(pd_.hDevMode, mode);
    EXPECT_GE(GlobalSize(mode), sizeof(DEVMODE));
}

TEST_F(PrintSetupTest, ReturnedDCHasThePageOfTheChoice) {
    struct Case {
        const char* paper;
        int orientation;
        // Counted at 150 dpi: Letter is 8.5 by 11 inches, so 1275 by 1650; A4 landscape is 297 /
        // 25.4 * 150 = 1754 by 210 / 25.4 * 150 = 1240, rounded.
        int width, height;  // device pixels at the DC's resolution
    };
    const Case cases[] = {
        {"Letter", IDC_PRINT_PORTRAIT, 1275, 1650},
        {"Letter", IDC_PRINT_LANDSCAPE, 1650, 1275},
        {"A4", IDC_PRINT_LANDSCAPE, 1754, 1240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + (c.orientation == IDC_PRINT_LANDSCAPE ? " landscape" : " portrait"));
        pd_.Flags = PD_PRINTSETUP | PD_RETURNDC;
        // Capturing c by reference works because the script runs inside the PrintDlg call of the
        // same round. From the second round on, the dialog starts from the blocks of the round
        // before, so Choose sets every choice anew.
        win::test::ScriptNextDialog([&c](HWND dialog) {
            Choose(dialog, c.paper, c.orientation);
            win::test::ClickDlgButton(dialog, IDOK);
        });
        ASSERT_TRUE(PrintDlg(&pd_));
        ASSERT_NE(pd_.hDC, nullptr);
        int dpi = GetDeviceCaps(pd_.hDC, LOGPIXELSX);
        short quality = Mode().dmPrintQuality;
        EXPECT_EQ(dpi, quality);
        // Scales the table to the actual resolution; at 300 dpi a width of 1275 becomes 2550.
        // Multiplying first keeps the integer division from losing the fraction of dpi / 150.
        EXPECT_EQ(GetDeviceCaps(pd_.hDC, HORZRES), c.width * dpi / 150);
        EXPECT_EQ(GetDeviceCaps(pd_.hDC, VERTRES), c.height * dpi / 150);
        EXPECT_EQ(GetDeviceCaps(pd_.hDC, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_TRUE(DeleteDC(pd_.hDC));
        // Cleared so that neither a later failure nor TearDown deletes the same DC twice.
        pd_.hDC = nullptr;
    }
}

}  // namespace
