// The soft property sheet over the fixture's sheet 31100 (pages 31002 and 31003) and record
// 30011: caption, pages over one record, OK over the pages shown, Cancel, and page switches.
#include "dialog_fixture.h"

#include "vzsdo/softpropsheet.h"

#include <functional>

namespace {

// The pages address their controls by other ids: on page 1, 201 shows kName and pressing 204 sets
// kChoice to 1; on page 2, 302 shows kName and 301 shows kNotes.
enum { kName = 30311, kTime = 30312, kChoice = 30313, kNotes = 30314 };

// Each test passes Run a script that plays the user while rec.Edit() has the sheet open. Checks
// inside the script see the live sheet; checks after Run see what the record kept.
class SoftSheet : public SoftDialogTest {
protected:
    void SetUp() override
    {
        SoftDialogTest::SetUp();
        VZFieldValue(kName, &rec).SetText("Lobby");
        VZFieldValue(kChoice, &rec).SetInt16(0);
        VZFieldValue(kNotes, &rec).SetText("first note");
        // Committed so that a cancelled edit has these values to fall back to.
        ASSERT_TRUE(rec.Commit());
    }

    // The answer is taken from DWLP_MSGRESULT, not from SendMessage's return value, so it has to
    // be read before another message to the sheet can replace it.
    static HWND Page(HWND sheet)
    {
        SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
        return reinterpret_cast<HWND>(GetWindowLongPtr(sheet, DWLP_MSGRESULT));
    }
    // Pages count from 0. False means the sheet stayed where it was, as when the page being left
    // holds a time it can't read.
    static bool SelectPage(HWND sheet, int i)
    {
        SendMessage(sheet, PSM_SETCURSEL, i, 0);
        return GetWindowLongPtr(sheet, DWLP_MSGRESULT) != 0;
    }

    // The script is set up before Edit, which returns once the sheet has closed. A sheet still
    // visible when the script ends is cancelled, so a script cut short by a failed ASSERT doesn't
    // leave the dialog waiting.
    int Run(const std::function<void(HWND)>& script)
    {
        win::test::ScriptNextDialog([&](HWND h) {
            script(h);
            if (IsWindowVisible(h))
                win::test::ClickDlgButton(h, IDCANCEL);
        });
        return rec.Edit();
    }

    VZSoftRecMem rec{30011};
};

TEST_F(SoftSheet, PagesShowTheRecordAndTheirReactionsRun)
{
    const int result = Run([&](HWND h) {
        char caption[64] = "";
        GetWindowText(h, caption, sizeof caption);
        EXPECT_STREQ(caption, "Fixture sheet");
        EXPECT_FALSE(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
        EXPECT_NE(GetDlgItem(h, IDHELP), nullptr);
        HWND page = Page(h);
        EXPECT_EQ(Text(page, 201), "Lobby");
        EXPECT_EQ(Send(page, 203, BM_GETCHECK), BST_CHECKED);
        EXPECT_FALSE(Enabled(page, 202));  // choice 0 disables the time
        SavePicture(h, "sheet_31100_page1");
        // The button writes choice 1 to the record at once, without waiting for OK, and the page
        // reacts by enabling the time and moving the focus to it.
        win::test::ClickDlgButton(page, 204);
        EXPECT_TRUE(Enabled(page, 202));
        EXPECT_EQ(GetFocus(), GetDlgItem(page, 202));
        EXPECT_EQ(VZFieldValue(kChoice, &rec).AsInt16(), 1);
        // Help shows the page's help id.
        win::test::ClickDlgButton(h, IDHELP);
        EXPECT_EQ(app.helpShown, std::vector<DWORD>{11902});
        // F1 where the keys are (a field of the page) asks the same.
        win::test::Key(GetDlgItem(page, 201), VK_F1);
        win::test::ProcessEvents();
        EXPECT_EQ(app.helpShown, (std::vector<DWORD>{11902, 11902}));
        // A change on page 1 shows on page 2, and page 1 is shown again from the record.
        win::test::TypeDlgItemText(page, 201, "Hall");
        ASSERT_TRUE(SelectPage(h, 1));
        HWND page2 = Page(h);
        EXPECT_EQ(Text(page2, 302), "Hall");
        EXPECT_EQ(Text(page2, 301), "first note");
        SavePicture(h, "sheet_31100_page2");
        // Changed directly in the record while page 2 is up. Page 1 can show "Foyer" only if it is
        // refilled on return instead of keeping its typed "Hall".
        VZFieldValue(kName, &rec).SetText("Foyer");
        ASSERT_TRUE(SelectPage(h, 0));
        EXPECT_EQ(Text(Page(h), 201), "Foyer");
        win::test::ClickDlgButton(h, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Field(rec, kName), "Foyer");
    EXPECT_EQ(VZFieldValue(kChoice, &rec).AsInt16(), 1);
}

TEST_F(SoftSheet, OkChecksOnlyThePagesShownAndTheRecord)
{
    const int result = Run([&](HWND h) {
        HWND page = Page(h);
        win::test::TypeDlgItemText(page, 201, "");
        win::test::ClickDlgButton(h, IDOK);  // the record refuses a blank name
        // A refused OK must leave the sheet open, or the next text would have no page to go to.
        ASSERT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(Reports().back(), "A name is needed.");
        win::test::TypeDlgItemText(page, 201, "Gate");
        win::test::ClickDlgButton(h, IDOK);  // page 2 never opened: not asked
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Field(rec, kName), "Gate");
    EXPECT_EQ(app.detachCount, 1);  // released once, when the sheet closed
}

TEST_F(SoftSheet, AnUnreadableTimeKeepsItsPage)
{
    Run([&](HWND h) {
        HWND page = Page(h);
        // Choice 0 keeps field 202 disabled, so the button has to enable it before text is typed
        // there.
        win::test::ClickDlgButton(page, 204);
        win::test::TypeDlgItemText(page, 202, "31:00");
        // No clock shows 31:00, so the page can't be left: one message box appears and the same
        // page window stays current.
        EXPECT_FALSE(SelectPage(h, 1));
        EXPECT_EQ(Page(h), page);
        EXPECT_EQ(win::test::MessageBoxes().size(), 1u);
        win::test::TypeDlgItemText(page, 202, "07:30");
        EXPECT_TRUE(SelectPage(h, 1));
    });
    // The script leaves the sheet open, so Run cancels it and the seeded name remains.
    EXPECT_EQ(Field(rec, kName), "Lobby");
}

TEST_F(SoftSheet, CancelAndTheCloseBoxLeaveTheRecordAsItWas)
{
    for (bool closeBox : {false, true}) {
        const int result = Run([&](HWND h) {
            HWND page = Page(h);
            win::test::TypeDlgItemText(page, 201, "Changed");
            win::test::ClickDlgButton(page, 204);
            if (closeBox)
                SendMessage(h, WM_CLOSE, 0, 0);
            else
                win::test::ClickDlgButton(h, IDCANCEL);
        });
        // Both ways out answer 0 and also undo the choice that button 204 had already put into the
        // record.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Field(rec, kName), "Lobby");
        EXPECT_EQ(VZFieldValue(kChoice, &rec).AsInt16(), 0);
    }
}

} // namespace
