// The variable and voice-sentence choosers, run as modal dialogs and driven by scripts:
// what they list, what they answer, and that Cancel and an empty list answer none.
#include "engine_fixture.h"
#include "list_box.h"

#include <windows.h>
#include <win/dialog_testing.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Control ids that the variable and the voice-sentence dialog share; the scripts reach the
// controls through them.
constexpr int IdList = 100;
constexpr int IdDetail = 101;

std::vector<std::string> listed(HWND dialog) { return listBoxEntries(dialog, IdList); }

// Text longer than 255 characters comes back cut short.
std::string itemText(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Picks the entry by name as a user would, then presses OK.
void pick(HWND dialog, const std::string& name) {
    auto names = listed(dialog);
    // If no entry has the name, the selection stays as it was and OK is still pressed, so a wrong
    // name shows up in the chooser's answer.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) win::test::SelectDlgItem(dialog, IdList, int(i));
    win::test::ClickDlgButton(dialog, IDOK);
}

class ChooserTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Leaves only the dialogs of the current test in the record, so the tests can count them.
        win::test::ClearDialogsShown();
    }
    // Adds an item symbol of type 35 with the given id. The block is zeroed, so fields not set
    // here read as 0, and it is not freed here once qpfAddSymbol has it. In these tests media 0 is
    // listed as a voice sentence and media 3 is not.
    Symbol* item(const char* name, int id, short media, short segment = 0) {
        auto* blk = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
        blk->media = media;
        blk->segmentType = segment;
        blk->description = strdup("greets");
        Symbol* s = nullptr;
        EXPECT_EQ(qpfAddSymbol(s, name, 35, 1, id, 1, 0, blk), 1);
        return s;
    }
};

// The variables are added out of order, so the sorted list cannot come from the order of creation.
TEST_F(ChooserTest, VariablesAreListedSortedAndTheChosenOneAnswered) {
    qpfAddVariable("Caller", 2, "");
    qpfAddVariable("Balance", 1, "0");
    qpfAddVariable("Account", 1, "");
    std::vector<std::string> shown;
    std::string detail;
    // Registered before the call, because qpfSelectVariable runs its dialog modally and returns
    // only once the script has closed it.
    win::test::ScriptNextDialog([&](HWND dialog) {
        shown = listed(dialog);
        // Entry 1 of the sorted list is Balance. Its detail is read before the choice moves to
        // Caller, which shows that the detail follows the selection.
        win::test::SelectDlgItem(dialog, IdList, 1);
        detail = itemText(dialog, IdDetail);
        pick(dialog, "Caller");
    });
    qpfHandleType* chosen = qpfSelectVariable(nullptr, -1, -1, -1, nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Account", "Balance", "Caller"}));
    EXPECT_EQ(detail, "Type: Number    Initial value: 0");
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(qpfGetVariableInfo(chosen)->name, "Caller");
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    EXPECT_EQ(win::test::DialogsShown()[0].caption, "Select Variable");
}

TEST_F(ChooserTest, FiltersByNameAndType) {
    qpfAddVariable("Caller", 2, "");
    qpfAddVariable("CallCount", 1, "");
    qpfAddVariable("Balance", 1, "");
    // a, b and c are the variable types to accept, with -1 for an unused place. Name and type must
    // both fit: "Call" with types 2 and 5 leaves out CallCount, whose type is 1. Case is ignored
    // in the name, and a null filter lets every name through.
    struct Case { const char* filter; int a, b, c; std::vector<std::string> want; };
    const Case cases[] = {
        {"", -1, -1, -1, {"Balance", "CallCount", "Caller"}},
        {"call", -1, -1, -1, {"CallCount", "Caller"}},
        {nullptr, 1, -1, -1, {"Balance", "CallCount"}},
        {"Call", 2, 5, -1, {"Caller"}},
        {"X", -1, -1, -1, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        win::test::ScriptNextDialog([&](HWND dialog) {
            shown = listed(dialog);
            win::test::ClickDlgButton(dialog, IDCANCEL);
        });
        // Cancel answers none even when the list has entries.
        EXPECT_EQ(qpfSelectVariable(c.filter, c.a, c.b, c.c, nullptr), nullptr);
        EXPECT_EQ(shown, c.want) << (c.filter ? c.filter : "(null)") << " " << c.a;
    }
}

TEST_F(ChooserTest, NothingToChooseAnswersNone) {
    // An empty list says why, and OK cannot be pressed.
    bool okEnabled = true;
    std::string detail;
    win::test::ScriptNextDialog([&](HWND dialog) {
        okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        detail = itemText(dialog, IdDetail);
        // OK is clicked although it is disabled, and the chooser must still answer none.
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(qpfSelectVariable(nullptr, -1, -1, -1, nullptr), nullptr);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(detail, "No variables are defined in this program.");

    // Without a script nobody answers: cancelled.
    qpfAddVariable("Caller", 2, "");
    EXPECT_EQ(qpfSelectVariable(nullptr, -1, -1, -1, nullptr), nullptr);

    // Without a current program there is nothing to show.
    qpfRemoveProgram(program);
    // Drops the dialogs shown above, so the check below covers only the two calls made without a
    // program.
    win::test::ClearDialogsShown();
    EXPECT_EQ(qpfSelectVariable(nullptr, -1, -1, -1, nullptr), nullptr);
    EXPECT_EQ(qpfPickVoiceSentence(nullptr, ""), nullptr);
    EXPECT_TRUE(win::test::DialogsShown().empty());
    // The fixture's program was removed above, so its handle is replaced with a live one before
    // tear-down.
    program = qpfAddProgram(nullptr, 0);
}

TEST_F(ChooserTest, VoiceSentencesLeaveFaxItemsOut) {
    item("Welcome", 12, 0);
    item("Brochure", 13, 3);
    // A segment type of 1 does not keep an item off the list; only Brochure, with media 3, is left
    // out.
    item("Goodbye", 14, 0, 1);
    auto* hello = block(393, "Hello");
    // The prompt holds 12, the id of Welcome, so the last check can trace the chosen name back to
    // this block.
    setInt16(hello, 393, "Prompt", 12);
    std::vector<std::string> shown;
    std::string detail;
    win::test::ScriptNextDialog([&](HWND dialog) {
        shown = listed(dialog);
        // A double click chooses too.
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == "Welcome") win::test::SelectDlgItem(dialog, IdList, int(i));
        detail = itemText(dialog, IdDetail);
        // Sends the notification a list box gives its parent on a double click. OK is never
        // pressed, so this message alone must choose the entry and close the dialog.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IdList, LBN_DBLCLK),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IdList)));
    });
    qpfHandleType* chosen = qpfPickVoiceSentence(nullptr, "");
    EXPECT_EQ(shown, (std::vector<std::string>{"Goodbye", "Welcome"}));
    EXPECT_EQ(detail, "Voice item 12: greets");
    ASSERT_NE(chosen, nullptr);
    const char* name = qpfGetSymbolName(chosen);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Welcome");
    EXPECT_EQ(qpfIsPBUseVSentence(hello, name), 1);
}

}  // namespace
