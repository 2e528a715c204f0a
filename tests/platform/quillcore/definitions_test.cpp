// The editors of a program's definitions (structures, DLL functions, custom PowerBlocks),
// run as modal dialogs driven by scripts, and the definitions in the program part.
#include "engine_fixture.h"
#include "list_box.h"
#include "memory_stream.h"

#include "engine.h"

#include <windows.h>
#include <win/dialog_testing.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Scripts type into the engine's modal editors, press their buttons and collect the problem texts,
// then the tests compare the editor's answer and the current program's definition list with what
// was typed. One script helper serves the three editors, since they share these control ids. The
// last fixture test bypasses the dialogs: it writes definitions to an in-memory program part,
// damages the lines and reads them back into a second program. The current program is process-wide
// state, so tests that switch it must restore it before looking at its definitions again.
constexpr int IdList = 100;
constexpr int IdName = 101;
constexpr int IdText = 102;
constexpr int IdProblem = 104;
constexpr int IdSet = 105;
constexpr int IdRemove = 106;

std::string itemText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

std::vector<std::string> listed(HWND dialog) { return listBoxEntries(dialog, IdList); }

// Types a definition and sets it, as a user would; the problem shown, if any.
std::string define(HWND dialog, const char* name, const char* text) {
    // The click is handled before it returns, so the problem field already holds the verdict on
    // this text. An empty result means the definition was accepted.
    win::test::TypeDlgItemText(dialog, IdName, name);
    win::test::TypeDlgItemText(dialog, IdText, text);
    win::test::ClickDlgButton(dialog, IdSet);
    return itemText(dialog, IdProblem);
}

class DefinitionsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The record of shown dialogs outlives a test, and the tests below check its size and its
        // last entry.
        win::test::ClearDialogsShown();
    }
    // Looked up through the engine on each call, so the reference belongs to whichever program is
    // current at that moment.
    static std::vector<quillcore::Definition>& defs() { return quillcore::Engine::get().current->definitions; }
    // Runs the editor with the script; its answer.
    static int run(int (*editor)(), std::function<void(HWND)> script) {
        // The script has to be registered first, because the editor returns only once its modal
        // dialog closes. Each script must therefore end by closing it with OK or Cancel.
        win::test::ScriptNextDialog(std::move(script));
        return editor();
    }
};

TEST_F(DefinitionsTest, StructuresAreCheckedWrittenPlainAndKeptOnlyOnOK) {
    std::vector<std::string> problems;
    int answer = run(&qpfDefineStructureCommand, [&](HWND d) {
        problems.push_back(define(d, "Caller", "name text,  PIN number, since DATE"));
        problems.push_back(define(d, "Bad", "name"));
        problems.push_back(define(d, "Bad", "name Money"));
        // Member names are compared without regard to case, so Name collides with name, and the
        // message quotes the second spelling.
        problems.push_back(define(d, "Bad", "name Text, Name Flag"));
        // The dollar sign separates page and block in engine names such as Sales$Hello.
        problems.push_back(define(d, "Bad$Name", "name Text"));
        problems.push_back(define(d, "Caller", "name Text"));  // replaces it
        // Refused definitions never reach the list, and setting Caller a second time replaced its
        // entry instead of adding one.
        EXPECT_EQ(listed(d), std::vector<std::string>{"Caller"});
        // What is typed when OK is pressed counts.
        win::test::TypeDlgItemText(d, IdName, "Account");
        win::test::TypeDlgItemText(d, IdText, "number Number, balance Number");
        win::test::ClickDlgButton(d, IDOK);
    });
    EXPECT_EQ(answer, qpfOK);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "",
                            "The member name needs one of the types Number, Text, Date, Time or Flag.",
                            "The member name needs one of the types Number, Text, Date, Time or Flag.",
                            "The member Name is named twice.",
                            "\"Bad$Name\" is no name: 1 to 30 characters, without $ or commas.",
                            ""}));
    // Definitions keep the order in which they were set: Caller, then Account. The list box sorts
    // by name, so below index 0 is Account and index 1 is Caller.
    ASSERT_EQ(defs().size(), 2u);
    EXPECT_EQ(defs()[0], (quillcore::Definition{quillcore::DefStructure, "Caller", "name Text"}));
    EXPECT_EQ(defs()[1].text, "number Number, balance Number");
    // A single dialog despite four refusals: problems appear inside the editor, not in message
    // boxes.
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    EXPECT_EQ(win::test::DialogsShown()[0].caption, "Define Structures");

    // Cancel, and OK on what was there, change nothing.
    EXPECT_EQ(run(&qpfDefineStructureCommand, [](HWND d) {
                  define(d, "Extra", "x Text");
                  win::test::ClickDlgButton(d, IDCANCEL);
              }),
              qpfErrNoChange);
    // Selecting an entry fills the fields, and OK then sets them again. Identical text does not
    // count as a change, so even OK answers qpfErrNoChange.
    EXPECT_EQ(run(&qpfDefineStructureCommand, [](HWND d) {
                  win::test::SelectDlgItem(d, IdList, 1);
                  EXPECT_EQ(itemText(d, IdText), "name Text");
                  win::test::ClickDlgButton(d, IDOK);
              }),
              qpfErrNoChange);
    EXPECT_EQ(defs().size(), 2u);
    // A refused definition keeps the dialog open on OK.
    EXPECT_EQ(run(&qpfDefineStructureCommand, [](HWND d) {
                  win::test::TypeDlgItemText(d, IdName, "Broken");
                  win::test::TypeDlgItemText(d, IdText, "x");
                  win::test::ClickDlgButton(d, IDOK);
                  EXPECT_TRUE(IsWindowVisible(d));
                  // Selecting replaces the refused text in the fields, which would otherwise hold
                  // up the next OK as well.
                  win::test::SelectDlgItem(d, IdList, 0);  // Account
                  win::test::ClickDlgButton(d, IdRemove);
                  win::test::ClickDlgButton(d, IDOK);
              }),
              qpfOK);
    ASSERT_EQ(defs().size(), 1u);
    EXPECT_EQ(defs()[0].name, "Caller");
}

TEST_F(DefinitionsTest, ACustomBlockCallsADefinedFunctionThatStaysWhileItIsCalled) {
    std::string refused;
    EXPECT_EQ(run(&qpfCustomPowerBlockCommand, [&](HWND d) {
                  refused = define(d, "CheckPin", "Verify: Valid, Invalid");
                  win::test::ClickDlgButton(d, IDCANCEL);
              }),
              qpfErrNoChange);
    EXPECT_EQ(refused, "No DLL function Verify is defined.");

    std::vector<std::string> problems;
    EXPECT_EQ(run(&qpfDefineDLLProtoCommand, [&](HWND d) {
                  // Spacing and case are free on input. This is stored as "pins.so: Flag (Text,
                  // Number)", as checked below.
                  problems.push_back(define(d, "Verify", "pins.so:flag(text , NUMBER)"));
                  problems.push_back(define(d, "Log", "pins.so: None ()"));
                  problems.push_back(define(d, "Bad", "pins.so Flag (Text)"));
                  problems.push_back(define(d, "Bad", "pins.so: Money (Text)"));
                  // OK also takes what stands in the fields, so leaving Bad there would keep the
                  // dialog open.
                  win::test::TypeDlgItemText(d, IdName, "");  // the refused one given up
                  win::test::TypeDlgItemText(d, IdText, "");
                  win::test::ClickDlgButton(d, IDOK);
              }),
              qpfOK);
    EXPECT_EQ(problems[0], "");
    EXPECT_EQ(problems[1], "");
    EXPECT_EQ(problems[2], "Write it as library: Type (Type, ...), for example billing.so: Number (Text).");
    EXPECT_EQ(problems[3], "The answer's type is missing: Number, Text, Date, Time, Flag or None.");
    EXPECT_EQ(run(&qpfCustomPowerBlockCommand, [&](HWND d) {
                  // Valid and valid count as the same output. The results land at indexes 4 and 5,
                  // after the four from the function editor.
                  problems.push_back(define(d, "CheckPin", "Verify: Valid, Invalid, valid"));
                  problems.push_back(define(d, "CheckPin", "Verify:Valid,Invalid"));
                  win::test::ClickDlgButton(d, IDOK);
              }),
              qpfOK);
    EXPECT_EQ(problems[4], "The output valid is named twice.");
    EXPECT_EQ(problems[5], "");
    ASSERT_EQ(defs().size(), 3u);
    EXPECT_EQ(defs()[0], (quillcore::Definition{quillcore::DefFunction, "Verify", "pins.so: Flag (Text, Number)"}));
    EXPECT_EQ(defs()[1].text, "pins.so: None ()");
    EXPECT_EQ(defs()[2], (quillcore::Definition{quillcore::DefCustomBlock, "CheckPin", "Verify: Valid, Invalid"}));

    // The function a custom block calls is not removed; the one nobody calls is.
    EXPECT_EQ(run(&qpfDefineDLLProtoCommand, [&](HWND d) {
                  // Only functions are listed here, in name order, so index 1 is Verify although
                  // it was defined before Log.
                  EXPECT_EQ(listed(d), (std::vector<std::string>{"Log", "Verify"}));
                  win::test::SelectDlgItem(d, IdList, 1);
                  win::test::ClickDlgButton(d, IdRemove);
                  refused = itemText(d, IdProblem);
                  win::test::SelectDlgItem(d, IdList, 0);
                  win::test::ClickDlgButton(d, IdRemove);
                  win::test::ClickDlgButton(d, IDOK);
              }),
              qpfOK);
    EXPECT_EQ(refused, "The custom PowerBlock CheckPin calls Verify.");
    EXPECT_EQ(defs().size(), 2u);

    // A custom block's own editor opens on it (a block of type -100 calls it by name).
    std::string shown;
    // The editor parameter is a plain function pointer, so the block name is fixed inside a lambda
    // without captures, which converts to one.
    EXPECT_EQ(run([] { return qpfOpenCustomPB("CheckPin"); },
                  [&](HWND d) {
                      shown = itemText(d, IdName) + " = " + itemText(d, IdText);
                      win::test::ClickDlgButton(d, IDCANCEL);
                  }),
              qpfErrNoChange);
    EXPECT_EQ(shown, "CheckPin = Verify: Valid, Invalid");
    EXPECT_EQ(win::test::DialogsShown().back().caption, "Custom PowerBlocks");
}

TEST_F(DefinitionsTest, ThePartKeepsTheDefinitionsAndRefusesDamagedOnes) {
    MemoryLineStream plain;
    ASSERT_EQ(qpfWriteProgram(nullptr, &plain, 0), qpfOK);
    ASSERT_GE(plain.lines.size(), 2u);
    EXPECT_EQ(plain.lines[1].rfind("[QuillCore,1,", 0), 0u) << plain.lines[1];  // as before definitions

    // Assigned directly, without the editors' checks. The function must precede the block that
    // calls it, or reading the part back would fail.
    defs() = {{quillcore::DefStructure, "Caller", "name Text"},
              {quillcore::DefFunction, "Verify", "pins.so: Flag (Text)"},
              {quillcore::DefCustomBlock, "CheckPin", "Verify: Valid, Invalid"}};
    MemoryLineStream out;
    ASSERT_EQ(qpfWriteProgram(nullptr, &out, 0), qpfOK);
    const std::vector<std::string> lines = out.lines;
    // The trailing 3 is the number of definitions. Having any raises the second field from 1 to 2.
    EXPECT_EQ(lines[1], "[QuillCore,2,1,0,0,0,0,0,3,]");
    // A comma inside a text is written as "~," so that it does not end the field.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[DEF,2,CheckPin,Verify: Valid~, Invalid,]"), lines.end());

    // Reads into a program of its own and copies the definitions out before that program is
    // removed. Callers must reactivate the fixture's program before they use defs().
    auto read = [](std::vector<std::string> text) {
        auto* copy = qpfAddProgram(nullptr, 0);
        MemoryLineStream in;
        in.lines = std::move(text);
        int r = qpfReadProgram(nullptr, &in, 0, nullptr);
        std::vector<quillcore::Definition> got = quillcore::Engine::get().current->definitions;
        qpfRemoveProgram(copy);
        return std::make_pair(r, got);
    };
    auto [r, got] = read(lines);
    EXPECT_EQ(r, qpfOK);
    qpfActivateProgram(program);
    EXPECT_EQ(got, defs());

    auto replaced = [&](const std::string& from, const std::string& to) {
        auto copy = lines;
        for (auto& l : copy)
            if (l.find(from) != std::string::npos) l.replace(l.find(from), from.size(), to);
        return copy;
    };
    // In turn: an unknown member type, an unknown kind of definition, a count of 2 for three
    // records, a call to an undefined function, and a version 1 header over definitions. A
    // replacement that matched nothing would read as qpfOK and fail the test.
    for (auto damaged : {replaced("name Text", "name Money"), replaced("[DEF,2,", "[DEF,3,"),
                         replaced(",3,]", ",2,]"), replaced("Verify: Valid", "Other: Valid"),
                         replaced("[QuillCore,2,", "[QuillCore,1,")}) {
        EXPECT_EQ(read(damaged).first, qpfErrFormat);
    }
    // A custom block before the function it calls is damage too.
    auto swapped = lines;
    auto fn = std::find_if(swapped.begin(), swapped.end(), [](auto& l) { return l.rfind("[DEF,1,", 0) == 0; });
    // The records stand as structure, function, block, so the neighbour is CheckPin. Count and
    // contents stay valid and only the order is wrong.
    std::iter_swap(fn, fn + 1);
    EXPECT_EQ(read(swapped).first, qpfErrFormat);
    qpfActivateProgram(program);
}

// Uses no fixture, since that would create a program. No script is registered either: the editors
// have to answer before they open a dialog.
TEST(Definitions, WithoutAProgramTheEditorsAnswerSo) {
    quillcore::Program* was = quillcore::Engine::get().current;
    quillcore::Engine::get().current = nullptr;
    EXPECT_EQ(qpfDefineStructureCommand(), qpfErrNoProgram);
    EXPECT_EQ(qpfDefineDLLProtoCommand(), qpfErrNoProgram);
    EXPECT_EQ(qpfCustomPowerBlockCommand(), qpfErrNoProgram);
    // Put back because later tests share the engine. The checks above are EXPECT, not ASSERT, so a
    // failure still reaches this line.
    quillcore::Engine::get().current = was;
}

}  // namespace
