// The soft dialog runtime over the fixture's dialog 31001 and record 30010: fields shown and
// taken back by every plain kind of control, the notification pump and its reactions, and
// OK, Cancel and Help.
#include "dialog_fixture.h"

#include "vzsdo/notification.h"
#include "vzsdo/sdotokens.h"
#include "vzsdo/softctrl.h"

#include <functional>

namespace {

// Fields of record 30010. In the tests 30301 goes with edit 101, 30302 with edit 102, 30303 with
// the check boxes 103 and 119, 30304 with combo box 104, which stores a position, 30305 with combo
// box 105, which stores a key, 30306 with the radio group 1001 and its buttons 106 to 108, and
// 30307 with the up-down's edit 110.
enum { kName = 30301, kCode = 30302, kCheck = 30303, kPos = 30304, kKey = 30305, kRadio = 30306, kCount = 30307,
       kTime = 30308 };

class SoftDialog : public SoftDialogTest {
protected:
    // Sets the start state the tests count on and commits it, since this is what Cancel returns
    // to. Position 1 opens on Beta, key 90 on Gamma, and the unchecked box starts with its group
    // disabled. The base class goes first because it fills the list that the combo boxes show.
    void SetUp() override
    {
        SoftDialogTest::SetUp();
        AddOutput(rec, "Next", "Menu");
        AddOutput(rec, "Busy", "Hang Up");
        VZFieldValue(kName, &rec).SetText("Desk");
        VZFieldValue(kCode, &rec).SetText("0");
        VZFieldValue(kCheck, &rec).SetInt16(0);
        VZFieldValue(kPos, &rec).SetInt16(1);
        VZFieldValue(kKey, &rec).SetInt32(90);
        VZFieldValue(kRadio, &rec).SetInt16(0);
        VZFieldValue(kCount, &rec).SetInt32(3);
        ASSERT_TRUE(rec.Commit());
    }
    void TearDown() override
    {
        FreeRecords(rec, 28115);
        SoftDialogTest::TearDown();
    }

    // Runs the record's dialog with a script and answers its result; the soft dialog stays
    // reachable for the script through dlg.
    int Run(const std::function<void(HWND)>& script)
    {
        dlg = std::make_unique<VZSoftDlg>(31001, &rec, 11901);
        // The script must be handed over before Execute, which does not return until the dialog
        // has ended.
        win::test::ScriptNextDialog([&](HWND h) {
            script(h);
            // A failed ASSERT in the script only leaves the script. Without this click the dialog
            // would stay open and Execute would not come back.
            if (IsWindowVisible(h))  // not ended by the script
                win::test::ClickDlgButton(h, IDCANCEL);
        });
        const int result = dlg->Execute(1);
        EXPECT_TRUE(dlg->IsQueueEmpty());
        return result;
    }
    VZSoftCtrl* Ctrl(WORD id) { return dlg->GetCtrl(id); }

    // Declared ahead of dlg so that it is destroyed after it: the dialog was given a pointer to
    // this record.
    VZSoftRecMem rec{30010};
    std::unique_ptr<VZSoftDlg> dlg;
};

TEST_F(SoftDialog, OpensWithTheFieldsShownAndTheStartReactionsRun)
{
    // Not committed, so this run starts from a changed record. The up-down's lower bound turns the
    // 0 into 1, both in the edit and in the field.
    VZFieldValue(kCount, &rec).SetInt32(0);  // below the range 1..5
    Run([&](HWND h) {
        SavePicture(h, "dialog_31001");
        EXPECT_EQ(Text(h, 101), "Desk");
        EXPECT_EQ(Text(h, 102), "");  // "0" opens empty
        EXPECT_EQ(Send(h, 103, BM_GETCHECK), BST_UNCHECKED);
        EXPECT_FALSE(Enabled(h, 102));  // the unchecked box disabled its group
        EXPECT_FALSE(Enabled(h, 112));
        EXPECT_EQ(Send(h, 104, CB_GETCURSEL), 1);
        EXPECT_EQ(Text(h, 104), "Beta");
        EXPECT_EQ(Text(h, 105), "Gamma");  // keyed: the entry whose key is 90
        EXPECT_EQ(Send(h, 106, BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(Text(h, 110), "1");
        EXPECT_EQ(Number(rec, kCount), 1);  // the range moved the field too
        EXPECT_EQ(Send(h, 109, LVM_GETITEMCOUNT), 2);
        // The dialog retitled itself, and its own 1037 ran in the same pump.
        char caption[64] = "";
        GetWindowText(h, caption, sizeof caption);
        EXPECT_STREQ(caption, "Fixture retitled");
        EXPECT_EQ(Text(h, 114), "Started");
        EXPECT_EQ(Text(h, 115), "Title changed");
        EXPECT_EQ(app.attachedView, dlg->GetWindow());
        // Centred on the desktop.
        RECT rc;
        GetWindowRect(h, &rc);
        // Each half is rounded on its own, and MulDiv rounds to the nearest number, so the test
        // has to compute the same way. On a screen 1024 wide a dialog 301 wide has a half of 151
        // and starts at 512 - 151 = 361; a truncating 301 / 2 would give 362.
        EXPECT_EQ(rc.left, MulDiv(GetSystemMetrics(SM_CXSCREEN), 1, 2) - MulDiv(rc.right - rc.left, 1, 2));
        EXPECT_EQ(rc.top, MulDiv(GetSystemMetrics(SM_CYSCREEN), 1, 2) - MulDiv(rc.bottom - rc.top, 1, 2));
    });
}

TEST_F(SoftDialog, ControlsShowAndReadBackTheirValues)
{
    // The table runs one dialog per row on the shared record: before sets fields with no dialog
    // open, script works while it is open, and after looks at the record once it has closed.
    // result is the button id that ended it, IDCANCEL where the script leaves the closing to Run.
    struct Case {
        const char* what;
        std::function<void()> before;          // on the record, before the dialog opens
        std::function<void(HWND)> script;      // inside the dialog
        std::function<void()> after;           // on the record once the dialog ended
        int result;
    };
    const Case cases[] = {
        {"a cleared edit stores the empty text", [] {},
         [](HWND h) {
             win::test::TypeDlgItemText(h, 101, "");
             win::test::ClickDlgButton(h, IDOK);
         },
         [&] { EXPECT_EQ(Field(rec, kName), ""); }, IDOK},
        {"a check box over 2 opens checked and an indeterminate box reads back 2",
         [&] { VZFieldValue(kCheck, &rec).SetInt16(2); },
         [&](HWND h) {
             EXPECT_EQ(Send(h, 103, BM_GETCHECK), BST_CHECKED);
             EXPECT_TRUE(Enabled(h, 102));
             EXPECT_EQ(Send(h, 119, BM_GETCHECK), BST_CHECKED);
             // BM_SETCHECK sends no click notification, so nothing has stored the new state yet
             // and the transfer is called by hand.
             Send(h, 119, BM_SETCHECK, BST_INDETERMINATE);
             Ctrl(119)->Transfer(VZSoftIntrfc::CtrlToField);
             EXPECT_EQ(VZFieldValue(kCheck, &rec).AsInt16(), 2);
         },
         [] {}, IDCANCEL},
        {"a keyed combo whose key is gone opens without selection, or on the first entry under 0x008",
         [&] { VZFieldValue(kKey, &rec).SetInt32(55); },
         [&](HWND h) {
             // 55 is none of the keys 70, 80 and 90. Box 105 is left with no selection, index -1,
             // and reading that back stores -1 in place of the key.
             EXPECT_EQ(Send(h, 105, CB_GETCURSEL), -1);
             EXPECT_EQ(Send(h, 118, CB_GETCURSEL), 0);
             Ctrl(105)->Transfer(VZSoftIntrfc::CtrlToField);
             EXPECT_EQ(Number(rec, kKey), -1);
             // Entry 1 has the key 70 + 10 = 80, and that is what gets stored; the same kind of
             // pick in 104 stores the index 2 itself.
             win::test::SelectDlgItem(h, 105, 1);
             EXPECT_EQ(Number(rec, kKey), 80);
             win::test::SelectDlgItem(h, 104, 2);
             EXPECT_EQ(VZFieldValue(kPos, &rec).AsInt16(), 2);  // a position, not a key
         },
         [] {}, IDCANCEL},
        {"no radio button checked reads back the count",
         [] {},
         [&](HWND h) {
             for (int id : {106, 107, 108})
                 Send(h, id, BM_SETCHECK, BST_UNCHECKED);
             // The group is transferred through its own id 1001. The buttons have the positions 0
             // to 2, so 3 can stand for no button without clashing with one.
             Ctrl(1001)->Transfer(VZSoftIntrfc::CtrlToField);
             EXPECT_EQ(VZFieldValue(kRadio, &rec).AsInt16(), 3);
         },
         [] {}, IDCANCEL},
        {"a radio value of 7 for three buttons checks none",
         [&] { VZFieldValue(kRadio, &rec).SetInt16(7); },
         [&](HWND h) {
             for (int id : {106, 107, 108})
                 EXPECT_EQ(Send(h, id, BM_GETCHECK), BST_UNCHECKED) << id;
         },
         [] {}, IDCANCEL},
        {"a click on a radio button stores its position and runs its reactions",
         [] {},
         [&](HWND h) {
             // 107 is the second button, hence 1. Its reactions disable 113; going back to 106
             // enables it again and gives it the focus.
             win::test::ClickDlgButton(h, 107);
             EXPECT_EQ(VZFieldValue(kRadio, &rec).AsInt16(), 1);
             EXPECT_FALSE(Enabled(h, 113));
             win::test::ClickDlgButton(h, 106);
             EXPECT_TRUE(Enabled(h, 113));
             EXPECT_EQ(GetFocus(), GetDlgItem(h, 113));
             win::test::ClickDlgButton(h, IDOK);
         },
         [&] { EXPECT_EQ(VZFieldValue(kRadio, &rec).AsInt16(), 0); }, IDOK},
        {"up-down 1..5 over 9 opens on 5", [&] { VZFieldValue(kCount, &rec).SetInt32(9); },
         [&](HWND h) {
             EXPECT_EQ(Text(h, 110), "5");
             win::test::ClickDlgButton(h, IDOK);
         },
         [&] { EXPECT_EQ(Number(rec, kCount), 5); }, IDOK},
        {"digits then letters in the buddy store the digits' number", [] {},
         [&](HWND h) {
             // 12 is outside 1..5 and still reaches the field: the bounds that corrected the value
             // on opening don't hold back typed text. With no leading digit the number is 0.
             win::test::TypeDlgItemText(h, 110, "12ab");
             EXPECT_EQ(Number(rec, kCount), 12);
             win::test::TypeDlgItemText(h, 110, "ab");
             EXPECT_EQ(Number(rec, kCount), 0);
         },
         [] {}, IDCANCEL},
        {"a list view's second transfer replaces its rows and keeps its columns", [] {},
         [&](HWND h) {
             Ctrl(109)->Transfer(VZSoftIntrfc::FieldToCtrl);
             EXPECT_EQ(Send(h, 109, LVM_GETITEMCOUNT), 2);
             LVCOLUMN column{};
             column.mask = LVCF_WIDTH;
             // Columns 0 to 2 exist and column 3 must not; a second transfer that added its
             // columns again would fail here.
             EXPECT_TRUE(Send(h, 109, LVM_GETCOLUMN, 2, reinterpret_cast<LPARAM>(&column)));
             EXPECT_FALSE(Send(h, 109, LVM_GETCOLUMN, 3, reinterpret_cast<LPARAM>(&column)));
             char text[32] = "";
             LVITEM item{};
             item.iSubItem = 1;
             item.pszText = text;
             item.cchTextMax = sizeof text;
             Send(h, 109, LVM_GETITEMTEXT, 1, reinterpret_cast<LPARAM>(&item));
             EXPECT_STREQ(text, "Hang Up");
         },
         [] {}, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_EQ(Run(c.script), c.result);
        c.after();
        // The rows share one record. Dropping what is uncommitted keeps a value such as the key 55
        // from reaching the next row.
        rec.DiscardChanges();
    }
}

TEST_F(SoftDialog, TypedTextReachesTheRecordBeforeTheReactions)
{
    Run([&](HWND h) {
        win::test::TypeDlgItemText(h, 101, "x");
        // The condition saw "x"; the text a reaction put into the code box raised nothing,
        // so its field kept its value; a reaction aimed at a missing control was skipped.
        EXPECT_EQ(Field(rec, kName), "x");
        EXPECT_EQ(Text(h, 102), "Name seen");
        EXPECT_EQ(Field(rec, kCode), "0");
        EXPECT_TRUE(Enabled(h, 116));
        EXPECT_EQ(Text(h, 116), "Went on");
        win::test::TypeDlgItemText(h, 101, "");
        EXPECT_FALSE(Enabled(h, 116));
        EXPECT_TRUE(dlg->IsQueueEmpty());
    });
    EXPECT_EQ(Field(rec, kName), "Desk");  // Cancel dropped it
}

TEST_F(SoftDialog, TheCheckBoxEnablesAndDisablesItsGroup)
{
    Run([&](HWND h) {
        win::test::ClickDlgButton(h, 103);
        EXPECT_TRUE(Enabled(h, 102));
        EXPECT_TRUE(Enabled(h, 112));
        EXPECT_EQ(VZFieldValue(kCheck, &rec).AsInt16(), 1);
        win::test::ClickDlgButton(h, 103);
        EXPECT_FALSE(Enabled(h, 102));
        EXPECT_EQ(VZFieldValue(kCheck, &rec).AsInt16(), 0);
    });
}

TEST_F(SoftDialog, OkValidatesThenCommitsAndStaysOpenOnEitherRefusal)
{
    // Stays -1 if a failed ASSERT ends the script early, which the check for 0 at the end then
    // catches.
    int detachesWhileOpen = -1;
    const int result = Run([&](HWND h) {
        // A time that does not parse: its message, and the dialog stays open.
        win::test::TypeDlgItemText(h, 113, "25:99");
        win::test::ClickDlgButton(h, IDOK);
        ASSERT_TRUE(IsWindowVisible(h));
        ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
        // Cleared so that the time no longer stops OK and the next refusal comes from the record
        // alone. The 4 typed next lies within 1..5, so the up-down's range is not what refuses it.
        win::test::TypeDlgItemText(h, 113, "");
        // The record's verification refuses 4: its message, still open, view kept.
        win::test::TypeDlgItemText(h, 110, "4");
        win::test::ClickDlgButton(h, IDOK);
        ASSERT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(Reports().back(), "Four is not allowed.");
        // Taken while the dialog is open: 0 shows that neither refused OK detached the view. The
        // single detach counted after the run belongs to the accepted OK.
        detachesWhileOpen = app.detachCount;
        EXPECT_EQ(app.attachedView, dlg->GetWindow());
        win::test::TypeDlgItemText(h, 110, "2");
        win::test::TypeDlgItemText(h, 101, "Front");
        win::test::ClickDlgButton(h, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(detachesWhileOpen, 0);
    EXPECT_EQ(app.detachCount, 1);
    EXPECT_EQ(Number(rec, kCount), 2);
    EXPECT_EQ(Field(rec, kName), "Front");
}

TEST_F(SoftDialog, CancelAndTheCloseBoxLeaveTheRecordAsItWas)
{
    // The second round opens on the same record, so it also depends on the first having put the
    // fields back.
    for (UINT how : {UINT(IDCANCEL), UINT(WM_CLOSE)}) {
        const int result = Run([&](HWND h) {
            win::test::TypeDlgItemText(h, 101, "Changed");
            win::test::ClickDlgButton(h, 103);
            if (how == WM_CLOSE)
                SendMessage(h, WM_CLOSE, 0, 0);
            else
                win::test::ClickDlgButton(h, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(Field(rec, kName), "Desk");
        EXPECT_EQ(VZFieldValue(kCheck, &rec).AsInt16(), 0);
    }
}

TEST_F(SoftDialog, HelpShowsTheHelpIdGivenAtCreation)
{
    Run([&](HWND h) {
        // 9 is IDHELP. Help leaves the dialog open, so the Cancel in Run ends it.
        win::test::ClickDlgButton(h, 9);
        EXPECT_TRUE(IsWindowVisible(h));
    });
    EXPECT_EQ(app.helpShown, std::vector<DWORD>{11901});
}

TEST_F(SoftDialog, QueueRules)
{
    Run([&](HWND h) {
        // A duplicate of a pending notification is dropped: one initialisation, not two.
        const int attaches = app.attachCount;
        // Posting only queues; the attach is counted after ProcessNotifications. Both objects are
        // handed over with the call and not freed here.
        dlg->PostNotification(new VZNotification(31001, SD_N_INIT));
        dlg->PostNotification(new VZNotification(31001, SD_N_INIT));
        dlg->ProcessNotifications();
        EXPECT_EQ(app.attachCount, attaches + 1);
        EXPECT_TRUE(dlg->IsQueueEmpty());
        // 11025 with no attached view does nothing; with one, nothing has control 2008 here.
        app.attachedView = nullptr;
        SendMessage(h, VZ_WM_MORELIST, 0, 3);
        EXPECT_EQ(app.attachCount, attaches + 1);
        // The view has to be put back before the second message, or that one would be ignored for
        // the same reason as the first.
        app.attachedView = dlg->GetWindow();
        SendMessage(h, VZ_WM_MORELIST, 0, 3);
        EXPECT_TRUE(dlg->IsQueueEmpty());
        // GetCtrl: the dialog's own id is a plain control; 0 and ids without a window none.
        EXPECT_NE(dlg->GetCtrl(31001), nullptr);
        EXPECT_EQ(dlg->GetCtrl(0), nullptr);
        EXPECT_EQ(dlg->GetCtrl(999), nullptr);
    });
}

TEST_F(SoftDialog, RecordRunsItsOwnDialog)
{
    // Run is of no use here because the record creates the dialog itself, so the script has to end
    // it with its own OK.
    win::test::ScriptNextDialog([](HWND h) {
        win::test::TypeDlgItemText(h, 101, "Run");
        win::test::ClickDlgButton(h, IDOK);
    });
    EXPECT_EQ(rec.RunDialog(0, 0), IDOK);
    EXPECT_EQ(Field(rec, kName), "Run");
    EXPECT_TRUE(rec.IsModified());
    ASSERT_FALSE(win::test::DialogsShown().empty());
    EXPECT_EQ(win::test::DialogsShown().back().caption, "Fixture retitled");
}

// Voice item pickers over the fixture's dialog 31004: "<default system prompt>" and the
// new-item entry (style 0x019) above a second picker with "<none>" and the new-item entry
// (0x015), which the check box 407 disables.
class ItemPickers : public SoftDialogTest {
protected:
    enum { kDefaultOrNew = 30331, kNoneOrNew = 30332, kNoSecond = 30333 };
    void SetUp() override
    {
        SoftDialogTest::SetUp();
        const struct {
            const char* name;
            SHORT id;
        } items[] = {{"Welcome", 7}, {"Closed", 3}};
        // The names are not in the order of their ids, so an id mistaken for a position would
        // show: Welcome has 7, Closed has 3.
        for (const auto& i : items) {
            auto* item = new VZSoftRecMem(30005);
            VZFieldValue(25300, item).SetText(i.name);
            VZFieldValue(25301, item).SetInt16(i.id);
            ASSERT_TRUE(item->Commit());
            Cell(holder, 30321)->Add(item);
        }
        app.lists[2302] = VZFieldValue(30321, &holder);
    }
    void TearDown() override
    {
        FreeRecords(holder, 30321);
        SoftDialogTest::TearDown();
    }
    int Run(const std::function<void(HWND)>& script)
    {
        dlg = std::make_unique<VZSoftDlg>(31004, &rec, 11904);
        win::test::ScriptNextDialog([&](HWND h) {
            script(h);
            if (IsWindowVisible(h))
                win::test::ClickDlgButton(h, IDCANCEL);
        });
        const int result = dlg->Execute(1);
        EXPECT_TRUE(dlg->IsQueueEmpty());
        return result;
    }
    VZSoftRecMem rec{30013};
    std::unique_ptr<VZSoftDlg> dlg;
};

TEST_F(ItemPickers, DefaultSystemPromptWithoutNoneStandsForZeroAndIsStoredAs5000)
{
    // Both stored forms of the default open on the same entry and read back as 5000, so a 0 in the
    // record does not survive the round trip.
    for (SHORT value : {0, 5000}) {
        SCOPED_TRACE(value);
        VZFieldValue(kDefaultOrNew, &rec).SetInt16(value);
        VZFieldValue(kNoneOrNew, &rec).SetInt16(7);
        ASSERT_TRUE(rec.Commit());
        EXPECT_EQ(Run([&](HWND h) {
                      SavePicture(h, "dialog_31004");
                      EXPECT_EQ(Text(h, 401), "<default system prompt>");
                      // The default is not an item of the list, so 402 shows no number and 403 is
                      // disabled. The second picker holds item 7, so 405 shows its number and 406
                      // is enabled.
                      EXPECT_EQ(Text(h, 402), "");
                      EXPECT_FALSE(Enabled(h, 403));
                      EXPECT_EQ(Text(h, 404), "Welcome");
                      EXPECT_EQ(Text(h, 405), "7");
                      EXPECT_TRUE(Enabled(h, 406));
                      dlg->GetCtrl(1010)->Transfer(VZSoftIntrfc::CtrlToField);
                      EXPECT_EQ(VZFieldValue(kDefaultOrNew, &rec).AsInt16(), 5000);
                      win::test::ClickDlgButton(h, IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(VZFieldValue(kDefaultOrNew, &rec).AsInt16(), 5000);
        EXPECT_EQ(VZFieldValue(kNoneOrNew, &rec).AsInt16(), 7);
    }
}

// The new-item entry is never a value: OK refuses it while the picker is enabled, and a
// picker a reaction disabled keeps the value it had.
TEST_F(ItemPickers, TheNewItemEntryIsRefusedOrLeavesTheFieldAsItWas)
{
    VZFieldValue(kDefaultOrNew, &rec).SetInt16(3);
    VZFieldValue(kNoneOrNew, &rec).SetInt16(7);
    VZFieldValue(kNoSecond, &rec).SetInt16(0);
    ASSERT_TRUE(rec.Commit());
    EXPECT_EQ(Run([&](HWND h) {
                  EXPECT_EQ(Text(h, 401), "Closed");
                  win::test::SelectDlgItem(h, 404, 1);  // "<new voice item>"
                  EXPECT_EQ(Text(h, 406), "&New...");
                  EXPECT_TRUE(Enabled(h, 406));
                  EXPECT_EQ(Text(h, 405), "");
                  EXPECT_EQ(VZFieldValue(kNoneOrNew, &rec).AsInt16(), 7);
                  win::test::ClickDlgButton(h, IDOK);
                  ASSERT_TRUE(IsWindowVisible(h));
                  EXPECT_EQ(Reports(), std::vector<std::string>{Msg(8086)});
                  // The check box disables the picker, its button with it; OK now closes.
                  win::test::ClickDlgButton(h, 407);
                  EXPECT_FALSE(Enabled(h, 404));
                  EXPECT_FALSE(Enabled(h, 406));
                  win::test::ClickDlgButton(h, IDOK);
                  EXPECT_FALSE(IsWindowVisible(h));
              }),
              IDOK);
    // Still one report: the second OK went through without a new message because the disabled
    // picker no longer stops it.
    EXPECT_EQ(Reports().size(), 1u);
    // The disabled picker wrote nothing, so the 7 from before the dialog is kept although the
    // new-item entry was the one last selected.
    EXPECT_EQ(VZFieldValue(kNoneOrNew, &rec).AsInt16(), 7);
    EXPECT_EQ(VZFieldValue(kNoSecond, &rec).AsInt16(), 1);
    EXPECT_EQ(VZFieldValue(kDefaultOrNew, &rec).AsInt16(), 3);
}

} // namespace
