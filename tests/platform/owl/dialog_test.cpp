// Dialogs over a template: transfer in and out, the close check, the dialog's own table,
// modeless dialogs and the control wrappers, run by scripts as a user would.
#include "dialog_test_ids.h"

#include <owl/owl.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 1)
// The transfer walks this memory control by control, so fields must follow the order in which
// AllDialog creates its transferring controls; the label and the group box have none. Packing
// matters too: name fills bytes 0 to 10 and enabled starts at 11, where normal alignment would
// move it to 12.
struct Buffer {
    char name[11];
    std::uint16_t enabled;
    std::uint16_t left;
    std::uint16_t right;
    // The two list controls transfer through pointers to data objects, which must outlive the
    // dialog; here the fixture owns them.
    TListBoxData* list;
    TComboBoxData* combo;
};
#pragma pack(pop)

// Reads at most 255 characters of a control's text, which is ample for these tests.
std::string Text(HWND dialog, int id) {
    char text[256];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Every wrapper over the template, in transfer order.
class AllDialog : public TDialog {
public:
    explicit AllDialog(TWindow* parent, Buffer* buffer = nullptr) : TDialog(parent, IDD_ALL) {
        // The sizeof is not evaluated, so a null buffer does no harm here. It yields 11: ten
        // characters and the end zero.
        name = new TEdit(this, IDC_NAME, sizeof buffer->name);
        label = new TStatic(this, IDC_LABEL, 20); // statics do not transfer
        enabled = new TCheckBox(this, IDC_ENABLED);
        side = new TGroupBox(this, IDC_SIDE);
        // Passing the group box ties both radio buttons to one group.
        left = new TRadioButton(this, IDC_LEFT, side);
        right = new TRadioButton(this, IDC_RIGHT, side);
        list = new TListBox(this, IDC_LIST);
        combo = new TComboBox(this, IDC_COMBO, 6);
        SetTransferBuffer(buffer);
    }
    bool CanClose() override {
        ++closeChecks;
        // Refuses as often as refuse says, then agrees. With 1, the first check returns false and
        // leaves 0, and the second returns true; with 0 the first check already passes.
        return refuse-- <= 0;
    }
    void CmReset() { name->SetText("reset"); }
    void ComboPicked() { picks.push_back(combo->GetSelIndex()); }

    TEdit* name;
    TStatic* label;
    TCheckBox* enabled;
    TGroupBox* side;
    TRadioButton* left;
    TRadioButton* right;
    TListBox* list;
    TComboBox* combo;
    int refuse = 0;
    int closeChecks = 0;
    std::vector<int> picks;

    DECLARE_RESPONSE_TABLE(AllDialog);
};

// Sends the reset button and a changed combo selection to the methods named; what is not listed
// here goes on to TDialog's table.
DEFINE_RESPONSE_TABLE1(AllDialog, TDialog)
    EV_COMMAND(IDC_RESET, CmReset),
    EV_CHILD_NOTIFY(IDC_COMBO, CBN_SELCHANGE, ComboPicked),
END_RESPONSE_TABLE;

class OwlDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.AddString("alpha");
        list.AddString("beta", true);
        combo.AddString("50");
        combo.AddString("100");
        // Not one of the two items, so it can only appear as text in the combo's edit field,
        // without a selected index.
        combo.Selection = "75";
        std::strcpy(buffer.name, "start");
        buffer.enabled = BST_CHECKED;
        buffer.left = BST_UNCHECKED;
        buffer.right = BST_CHECKED;
        buffer.list = &list;
        buffer.combo = &combo;
    }
    TListBoxData list;
    TComboBoxData combo;
    Buffer buffer{};
};

TEST_F(OwlDialogTest, OkMovesTheDataInAndOut) {
    AllDialog dialog(nullptr, &buffer);
    struct Shown {
        std::string name, combo;
        UINT enabled, right;
        int listSel;
    } shown{};
    // Execute does not return until the dialog ends, so the script has to be set up before it and
    // then acts on the open dialog.
    win::test::ScriptNextDialog([&](HWND h) {
        // Records what the transfer in has put into the controls, before the script changes them.
        shown = {Text(h, IDC_NAME), Text(h, IDC_COMBO), IsDlgButtonChecked(h, IDC_ENABLED),
                 IsDlgButtonChecked(h, IDC_RIGHT), dialog.list->GetSelIndex()};
        win::test::TypeDlgItemText(h, IDC_NAME, "a name longer than ten");
        win::test::ClickDlgButton(h, IDC_ENABLED);
        win::test::ClickDlgButton(h, IDC_LEFT);
        win::test::SelectDlgItem(h, IDC_LIST, 0);
        // Typing replaces the whole text, so nothing of this entry remains after the next one.
        win::test::TypeDlgItemText(h, IDC_COMBO, "80%");
        win::test::TypeDlgItemText(h, IDC_COMBO, "123456"); // cut at the limit less the end zero
        win::test::ClickDlgButton(h, IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(shown.name, "start");
    EXPECT_EQ(shown.combo, "75");
    EXPECT_EQ(shown.enabled, BST_CHECKED);
    EXPECT_EQ(shown.right, BST_CHECKED);
    EXPECT_EQ(shown.listSel, 1);

    EXPECT_STREQ(buffer.name, "a name lon"); // the edit takes at most the limit less the end zero
    EXPECT_EQ(int(buffer.enabled), BST_UNCHECKED); // copies: the packed fields cannot be bound by reference
    EXPECT_EQ(int(buffer.left), BST_CHECKED);
    EXPECT_EQ(int(buffer.right), BST_UNCHECKED);
    // The transfer out updates the selection and must neither lose nor repeat the strings.
    EXPECT_EQ(list.Strings, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(list.SelIndices, std::vector<int>{0});
    EXPECT_EQ(combo.Selection, "12345");
    // The typed text matches no item, so there is no index to report.
    EXPECT_EQ(combo.SelIndex, -1);
    EXPECT_FALSE(dialog.GetHandle()); // the window is gone, the object is the caller's
}

// OK asks CanClose before it transfers and closes, while Cancel does neither. In the second case
// OK uses up the single refusal and Cancel then ends the dialog, which gives one check, IDCANCEL
// and an unchanged buffer.
TEST_F(OwlDialogTest, CancelAndARefusedCloseLeaveTheBufferAlone) {
    struct Case {
        const char* name;
        int refuse;
        std::vector<int> buttons;
        int result;
        int closeChecks;
    } cases[] = {
        {"cancel", 0, {IDCANCEL}, IDCANCEL, 0},
        {"refused then cancelled", 1, {IDOK, IDCANCEL}, IDCANCEL, 1},
        {"refused then accepted", 1, {IDOK, IDOK}, IDOK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is shared by all cases, and an accepted one would leave "typed" in it for the
        // next.
        std::strcpy(buffer.name, "start");
        AllDialog dialog(nullptr, &buffer);
        dialog.refuse = c.refuse;
        bool openAfterFirst = false;
        win::test::ScriptNextDialog([&](HWND h) {
            win::test::TypeDlgItemText(h, IDC_NAME, "typed");
            for (std::size_t i = 0; i < c.buttons.size(); ++i) {
                win::test::ClickDlgButton(h, c.buttons[i]);
                if (i == 0) openAfterFirst = IsWindowVisible(h);
            }
        });
        EXPECT_EQ(dialog.Execute(), c.result);
        EXPECT_EQ(dialog.closeChecks, c.closeChecks);
        // Where a second button follows, the first must have left the dialog open; the lone Cancel
        // must have closed it.
        EXPECT_EQ(openAfterFirst, c.buttons.size() > 1);
        EXPECT_STREQ(buffer.name, c.result == IDOK ? "typed" : "start");
    }
}

TEST_F(OwlDialogTest, TheDialogsTableAnswersItsButtonsAndNotifications) {
    AllDialog dialog(nullptr, &buffer);
    std::string afterReset;
    win::test::ScriptNextDialog([&](HWND h) {
        win::test::ClickDlgButton(h, IDC_RESET);
        // The click has run CmReset by the time it returns, so the new text can be read at once.
        afterReset = Text(h, IDC_NAME);
        win::test::SelectDlgItem(h, IDC_COMBO, 1);
        win::test::SelectDlgItem(h, IDC_COMBO, 0);
        SendMessage(h, WM_CLOSE, 0, 0); // the close box cancels
        win::test::ProcessEvents();
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(afterReset, "reset");
    // The index is read at each notification, so both picks are logged in order; filling the combo
    // at the start must not count as a pick.
    EXPECT_EQ(dialog.picks, (std::vector<int>{1, 0}));
}

TEST_F(OwlDialogTest, WrappersOfAModelessDialog) {
    // Created with new because a modeless dialog deletes itself when it closes. After that neither
    // the dialog nor its wrappers may be touched, which is why the last check uses only the
    // handle.
    auto* dialog = new AllDialog(nullptr);
    ASSERT_TRUE(dialog->Create());
    HWND h = dialog->GetHandle();
    // The window handle of a child control leads back to the wrapper made for it in the
    // constructor.
    EXPECT_EQ(TWindow::GetWindowPtr(GetDlgItem(h, IDC_NAME)), dialog->name);

    dialog->right->Check();
    dialog->left->Check(); // checking one radio button clears the others of its group
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_RIGHT), BST_UNCHECKED);
    EXPECT_EQ(dialog->left->GetCheck(), BST_CHECKED);
    // With no transfer buffer the box starts unchecked, so one toggle checks it.
    dialog->enabled->Toggle();
    EXPECT_EQ(dialog->enabled->GetCheck(), BST_CHECKED);

    // The list keeps the order of insertion: gamma is 0, alpha 1 and beta 2. Sorted, alpha would
    // be found at 0.
    for (const char* s : {"gamma", "alpha", "beta"}) dialog->list->AddString(s);
    EXPECT_EQ(dialog->list->GetCount(), 3);
    EXPECT_EQ(dialog->list->FindExactString("alpha"), 1);
    // A prefix is enough here, unlike in FindExactString, and the result is the index of the item
    // selected.
    EXPECT_EQ(dialog->list->SetSelString("be"), 2);
    EXPECT_EQ(dialog->list->GetSelString(), "beta");
    dialog->list->DeleteString(0);
    // With gamma deleted, the later items move up by one and alpha becomes the first.
    EXPECT_EQ(dialog->list->GetString(0), "alpha");

    dialog->combo->AddString("50");
    dialog->combo->AddString("100");
    // Text equal to an item also selects that item, while "77" below is kept as plain text.
    dialog->combo->SetText("100");
    EXPECT_EQ(dialog->combo->GetSelIndex(), 1);
    dialog->combo->SetText("77");
    EXPECT_EQ(dialog->combo->GetText(), "77");
    dialog->label->SetText("shown");
    EXPECT_EQ(dialog->label->GetText(), "shown");

    // Esc reaches the modeless dialog through the application's key handling.
    TApplication app("OwlDialogTest");
    // The key message below is addressed to the focused window, so the focus must first be on a
    // control of this dialog.
    dialog->name->SetFocus();
    MSG msg{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}, 0};
    EXPECT_TRUE(app.ProcessAppMsg(msg));
    win::test::ProcessEvents();
    EXPECT_FALSE(IsWindow(h)); // closed; the object deleted itself
}

TEST_F(OwlDialogTest, AMissingTemplateCannotRun) {
    TDialog dialog(nullptr, "NO_SUCH_DIALOG");
    // Distinct from IDOK and IDCANCEL, so a caller can tell a dialog that never opened from one
    // the user closed.
    EXPECT_EQ(dialog.Execute(), -1);
    EXPECT_FALSE(dialog.Create());
}

} // namespace
