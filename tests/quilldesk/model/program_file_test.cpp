// Program files over the real engine: the round trip of every record kind, the layout of a
// minimal file, saves that must never lose the last good file, damaged and cut files, and
// the fixes of ids and line ends.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/lslog.h"
#include "model/uifile.h"
#include "lock_held_elsewhere.h"
#include "model_fixture.h"
#include "temp_dir.h"

namespace {

// Splits at each LF and drops one CR before it, so CR LF and bare LF files give the same list. A
// file that ends with a line end gives no extra empty entry, which is why the id counter comes out
// as the last element. Tests that care about the line ends themselves must look at the raw
// content.
std::vector<std::string> Lines(const std::string& content)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(content);
    while (std::getline(in, line)) {
        // back() on an empty string is undefined, so a line that is just an LF must skip this
        // check.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The designer's part of a file: from "{Program}" to the end.
std::vector<std::string> ModelPart(const std::string& content)
{
    // Only a line that is exactly {Program} starts the part. Without one the result is empty, so a
    // caller checks the size before it indexes.
    std::vector<std::string> lines = Lines(content);
    auto at = std::find(lines.begin(), lines.end(), "{Program}");
    return std::vector<std::string>(at, lines.end());
}

// Works on its own copy, so the caller's order is kept. Repeated lines stay in, so two files
// compare equal only when each line occurs equally often in both.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Stands in for the user at the load and save questions: every message is recorded in the order it
// was asked and gets the same reply. In these tests 1 means go on and 0 means abort. The answer
// mode passed in is left as it was.
class AnswerAlways : public LoadSaveQuestion {
public:
    int Ask(short*, const std::string& message) override
    {
        asked.push_back(message);
        return answer;
    }
    int answer = 1;
    std::vector<std::string> asked;
};

// Base of the program file tests. It points the log and the questions at objects of the test, so a
// test can check the file, the log, the questions and the message boxes after one call. Program
// `program` belongs to the base fixture, while `loaded` belongs to this one and is deleted in
// TearDown.
class ProgramFileTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The log goes into the test's own folder, so Log() shows only what this test caused. The
        // problem count is held outside the fixture and would otherwise carry over from the test
        // before.
        SetLoadSaveLogPath(dir / "qpflslog.txt");
        ResetLoadSaveProblemCount();
        SetLoadSaveQuestion(&question);
    }
    void TearDown() override
    {
        // The registered question object is a member of this fixture, so it must be unregistered
        // before the fixture is destroyed, or a later save or load would call a dead object.
        SetLoadSaveQuestion(nullptr);
        // A test that deletes `loaded` itself must set it to null or assign a new program, or this
        // would delete it a second time. Null is fine here.
        delete loaded;
        ModelTest::TearDown();
    }
    // Saves the fixture's program, deletes it and loads the file into a fresh one.
    Program* SaveAndReload(const std::string& path)
    {
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The load
        // is therefore tried even after a failed save, and callers check the result for null.
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        // Both pointers are cleared because the main page goes with its program. Blocks and gotos
        // a test fetched earlier are gone as well, and it has to look them up again in the
        // returned program.
        program = nullptr;
        main = nullptr;
        return LoadProgramFile(path.c_str());
    }
    std::string Log() { return ReadWholeFile(dir / "qpflslog.txt"); }
    bool Showed(const char* text)
    {
        // Compares the whole text, so a message that only contains the wanted words does not
        // count.
        return std::any_of(hooks.messages.begin(), hooks.messages.end(),
                           [&](const RecordingHooks::Shown& s) { return s.text == text; });
    }

    TempDir dir;
    AnswerAlways question;
    Program* loaded = nullptr;
};

// A save checks each block against the engine: one whose engine block went by another
// name, on the main page or another, is reported invalid, whatever handle it still holds.
TEST_F(ProgramFileTest, SaveReportsABlockTheEngineNoLongerHasUnderItsName)
{
    AddBlock(main, 393, "Kept");
    PowerBlock* onMain = AddBlock(main, 393, "Hello");
    // The second page has a block of the same name as the main page, so the check has to look on
    // the block's own page. Kept and There stay untouched and show that valid blocks raise no
    // question.
    Page* sales = AddPage("Sales", SuperBlockPageType);
    PowerBlock* onSales = AddBlock(sales, 393, "Hello");
    AddBlock(sales, 393, "There");
    int retry = 0;
    // The renaming goes straight to the engine, so the model block still says Hello and still
    // holds its handle. Only a lookup by name can notice the difference.
    ASSERT_EQ(qpfRenamePowerBlock(onMain->handle, "Elsewhere", retry), 0);
    ASSERT_EQ(qpfRenamePowerBlock(onSales->handle, "Elsewhere", retry), 0);
    std::string path = dir / "renamed.ed";
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    // Two equal messages, one for each renamed block. The save still returns 1 because the
    // question is answered with go on.
    const std::vector<std::string> invalid(
        2, "Load and Save Error!!\n\nHello. This PowerBlock was found to be invalid.\n Continue Saving?");
    EXPECT_EQ(question.asked, invalid);
}

TEST_F(ProgramFileTest, MinimalProgramLayout)
{
    std::string path = dir / "min.ed";
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    EXPECT_FALSE(program->IsModified());
    std::string content = ReadWholeFile(path);
    // rfind with position 0 tests for a prefix: it can only match at the very start of the
    // content.
    EXPECT_EQ(content.rfind("{FileHeader}\r\n[Corvan Quillmaker Graphical Editor File,V9.01,]\r\n{EndofFileHeader}\r\n", 0), 0u);
    for (std::size_t i = content.find('\n'); i != std::string::npos; i = content.find('\n', i + 1))
        ASSERT_EQ(content[i - 1], '\r') << "every line ends with CR LF";
    std::vector<std::string> part = ModelPart(content);
    // Seventeen lines are the {Program} mark, its record and the fifteen lines compared below.
    // This must hold before the elements are indexed.
    ASSERT_EQ(part.size(), 17u);
    EXPECT_EQ(part[0], "{Program}");
    // The record starts with the program's id, 1, and ends with the zoom level, 100 by default.
    // The part between is not compared.
    EXPECT_EQ(part[1].rfind("[1,0,0,0,,,0,", 0), 0u) << part[1];
    EXPECT_EQ(part[1].substr(part[1].size() - 6), ",100,]");
    const std::vector<std::string> rest(part.begin() + 2, part.end());
    // Ids come from one counter: the program took 1 and the page Main took 2, so the page record
    // starts with 2 and the last line, the counter, is 2 as well. An empty section still writes
    // both its marks.
    EXPECT_EQ(rest, (std::vector<std::string>{"{EndofProgram}", "{Pages}", "[2,Main,0,]", "{EndofPages}",
                                              "{PowerBlocks}", "{EndofPowerBlocks}", "{GotoBlocks}",
                                              "{EndofGotoBlocks}", "{Gotos}", "{EndofGotos}", "{Segments}",
                                              "{EndofSegments}", "{TextNotes}", "{EndOfTextNotes}", "2"}));
}

TEST_F(ProgramFileTest, VersionTextFollowsTheServer)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "V9.01"}, {"V2.0.1", "V9.01"}, {"V1.07.2", "V9.00"}, {"V1.06.04", "V9.00"},
        {"X1.0", "V9.00"}, {"1.06", "V9.01"}, {"V3.1", "V9.01"},
    };
    // The table fixes the odd cases: an empty version is stamped like a new server, X1.0 is
    // treated like a V1 server, and 1.06 without a letter in front is not. The buffer of 16 holds
    // the five characters of a stamp and its terminator with room to spare.
    for (const auto& [server, version] : cases) {
        hooks.serverVersion = server;
        char out[16];
        ProgramFileVersion(out);
        EXPECT_STREQ(out, version) << server;
    }
}

// A program with every record kind: pages of each type, a block of every type the palette
// offers, hidden and shown outputs, a group header, gotos with segments and stubs, notes
// with fonts, a call of an imported application and all the application fields.
void BuildEverything(Program* program, Page* main, ModelTest& t)
{
    VZFileInfo& f = program->properties;
    f.customerId = 7;
    f.appId = 1234;
    f.appMediaType = 2;
    // The comma in the text matters: commas separate the fields of a record, so an unescaped one
    // would shift every field behind it.
    std::strcpy(f.appDescr, "Front desk, after hours");
    std::strcpy(f.appName, "FrontDesk");
    f.spokenNameRecorded = 1;
    std::strcpy(f.appSpokenName, "front desk");
    std::strcpy(f.verfFaxNum, "555-0100");
    f.verfFaxNumModifiable = 1;
    std::strcpy(f.verfContactId, "ops");
    f.updatePsswdNeeded = 1;
    // Holds a zero byte in the middle and bytes above 0x7f, so the field survives only if it is
    // treated as eight raw bytes. Copying it as a string would stop at the fourth byte.
    const std::uint8_t encoded[8] = {0x9c, 0x01, 0xff, 0x00, 0x7e, 0x33, 0x80, 0x02};
    std::memcpy(f.updatePsswd, encoded, 8);
    f.mntadnThruDial = 1;
    std::strcpy(f.designerText, "123");
    f.designerValue = 1;
    f.importable = 1;
    f.compiledOk = 1;
    f.comfPrmtModifiable = 1;
    std::strcpy(f.lockingPc, "pc-1");
    std::strcpy(f.lockingUser, "admin");
    f.modNum = 9;
    f.visible = 1;
    f.appVerNum = 3;
    f.appPreviousVerNum = 2;
    f.volumeId = 4;
    std::strcpy(f.runFilePath, "/srv/a.run");
    std::strcpy(f.rllFilePath, "/srv/a.rll");
    std::strcpy(f.misaFilePath, "mmfs:12");
    std::strcpy(f.newEDPath, "/srv/a.ed");
    // Differs from the default of 100, so a zoom level lost on the way shows.
    program->zoomLevel = 75;

    // Counts the blocks placed so far and spreads them over the page: the first goes to 100,0, the
    // second to 110,40, the third to 120,80.
    int n = 0;
    for (GroupIcon* g : BlockIconSet->groups)
        for (PowerBlockIcon* icon : g->icons) {
            int type = icon->info->type;
            if (type == 181 || main->FindPowerBlock(icon->info->name))
                continue;
            // The name is built from the type number, so the lookups below and in the tests can
            // use B402, B393 and B142 without knowing the palette's names.
            std::string name = "B" + std::to_string(type);
            PowerBlock* b = t.AddBlockPublic(main, type, name.c_str(), 100 + 10 * n, 40 * n);
            ++n;
            if (b && !b->gotoBlocks.empty())
                b->gotoBlocks.back()->shown = 0; // a hidden output
        }
    // These three blocks carry the gotos. A failed ASSERT leaves only this function, so each
    // caller has to check HasFatalFailure() before it goes on.
    PowerBlock* menu = main->FindPowerBlock("B402");
    PowerBlock* ann = main->FindPowerBlock("B393");
    PowerBlock* begin = main->FindPowerBlock("B142");
    ASSERT_TRUE(menu && ann && begin);
    // A comma and a line break inside one field: written as they are, they would end the field and
    // the record's line.
    menu->SetDescription("Main menu, line one\r\nline two");
    // Keys is a group header, not a single output. The goto from it carries the header flag, and
    // in the engine the outputs of the group, such as 1, lead to the target.
    Goto* header = menu->AddGoto(ann, "Keys", 0);
    ASSERT_NE(header, nullptr);
    Goto* start = begin->AddGoto(menu, "Start", 0);
    ASSERT_NE(start, nullptr);
    // A new segment does not belong to a goto until its owner is set, and a save asks about a
    // segment whose owner is no goto. The two segments meet at 30,20.
    start->segments.push_back(new Segment(10, 20, 30, 20));
    start->segments.back()->owner = start;
    start->segments.push_back(new Segment(30, 20, 30, 60));
    start->segments.back()->owner = start;
    Goto* stub = menu->AddGoto(begin, "Timeout", 0);
    ASSERT_NE(stub, nullptr);
    // A goto drawn as a labelled stub, with its own colour, so the flags and colour fields hold
    // something other than a plain goto's values.
    stub->SetFlags(GotoStub | GotoLabelledStub);
    stub->colour = 0x00ff00;
    menu->gotoBlocks[0]->offset = 12;

    PowerBlockIcon* call = BlockIconSet->FindIconByType(ImportedAppCallType);
    ASSERT_NE(call, nullptr);
    // The name is changed in a local copy, because the palette's info is shared by every block of
    // that type. The block takes its custom type, Billing.2001, from this name.
    PowerBlockInfo callInfo = *call->info;
    callInfo.name = "Billing.2001";
    main->Activate();
    int retry = 0;
    auto* imported = new PowerBlock(main, "CallBilling", &callInfo, call, 700, 700, retry);
    ASSERT_NE(imported->handle, nullptr);
    main->AddPowerBlock(imported);
    imported->info = call->info; // the palette's info outlives the local copy

    Page* sub = t.AddPagePublic("Sub", SuperBlockPageType);
    ASSERT_TRUE(sub->AddSubPageBlocks(SuperBlockPageType));
    Page* check = t.AddPagePublic("Check", VerificationPageType);
    ASSERT_TRUE(check->AddSubPageBlocks(VerificationPageType));
    // A goto on a page other than the main one, between two blocks that AddSubPageBlocks has just
    // made.
    check->FindPowerBlock("Begin")->AddGoto(check->FindPowerBlock("Success"), "Start", 0);

    auto* note = new VZTextUI(main, 5, 200, 10, 80, TextNoteFont{"DejaVu Sans", 12, 700, 1});
    main->AddTextNote(note);
    // Comma, tilde and line break in one note, the characters that a record cannot hold unescaped
    // without losing the text's shape.
    note->SetText("Open 9-5, Mon~Fri\r\nClosed, holidays");
    // A second note on another page that is never given a text, so the empty text and the owner
    // field are covered too.
    auto* plain = new VZTextUI(sub, 1, 2, 3, 4, TextNoteFont{"Serif", 9, 400, 0});
    sub->AddTextNote(plain);
}

TEST_F(ProgramFileTest, RoundTripKeepsEveryRecord)
{
    BuildEverything(program, main, *this);
    // Without this the test would go on with a half-built program after an ASSERT failed inside
    // BuildEverything.
    ASSERT_FALSE(HasFatalFailure());
    std::string first = dir / "first.ed";
    loaded = SaveAndReload(first);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsModified());
    // The streamed message is evaluated only when the check fails, that is when the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(question.asked.empty()) << question.asked.front();
    EXPECT_EQ(loaded->zoomLevel, 75);
    // One byte above 0x7f is enough to show that the raw field was neither cut nor changed in
    // sign.
    EXPECT_EQ(loaded->properties.updatePsswd[0], 0x9c);
    EXPECT_STREQ(loaded->properties.newEDPath, "/srv/a.ed");
    Page* m = loaded->FindMainPage();
    ASSERT_NE(m, nullptr);
    PowerBlock* menu = m->FindPowerBlock("B402");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->description, "Main menu, line one\r\nline two");
    EXPECT_EQ(menu->gotoBlocks[0]->offset, 12);
    EXPECT_EQ(menu->gotoBlocks.back()->shown, 0);
    ASSERT_NE(menu->FindGoto("Keys"), nullptr);
    EXPECT_TRUE(menu->FindGoto("Keys")->TestFlags(GotoHeader));
    // The goto was drawn from the header Keys, yet output 1 of the group must be connected in the
    // engine. OutputIndex counts the model's outputs, and EngineOutputIndex turns that into the
    // engine's own index.
    EXPECT_EQ(qpfGetGotoConnection(menu->handle, menu->EngineOutputIndex(menu->OutputIndex("1"))),
              m->FindPowerBlock("B393")->handle);
    EXPECT_EQ(m->FindPowerBlock("B142")->FindGoto("Start")->segments.size(), 2u);
    EXPECT_EQ(m->FindPowerBlock("CallBilling")->customType, "Billing.2001");
    ASSERT_EQ(m->textNotes.size(), 1u);
    EXPECT_STREQ(m->textNotes.front()->text, "Open 9-5, Mon~Fri\r\nClosed, holidays");
    EXPECT_EQ(m->textNotes.front()->font.italic, 1);
    EXPECT_EQ(m->textNotes.front()->font.weight, 700);

    std::string second = dir / "second.ed";
    // Saving what was loaded must give the same lines again, so nothing was dropped or altered in
    // a way the single checks above would miss.
    ASSERT_EQ(SaveProgramFile(second.c_str(), loaded), 1);
    // Lists come back in the other order, so records are compared as sets.
    EXPECT_EQ(Sorted(Lines(ReadWholeFile(first))), Sorted(Lines(ReadWholeFile(second))));
}

// The bytes a save writes are those the first writer of the format wrote, for every record
// kind and every escape (kept in SAVED_BYTES_PATH): the program as built, and the same
// program loaded from its file and saved again, whose lists come back in the other order.
TEST_F(ProgramFileTest, SavedBytesAreTheFormatsOwn)
{
    BuildEverything(program, main, *this);
    ASSERT_FALSE(HasFatalFailure());
    // The calls below name no program: they act on the engine's active one, so it has to be this
    // one.
    program->Activate();
    ASSERT_NE(qpfAddVariable("Greeting", 2, "Hello, caller~\r\nnext line"), nullptr);
    PowerBlock* menu = main->FindPowerBlock("B402");
    // Fills a block's own data in the engine with a text that needs escaping. The offset must be
    // found first, since a negative one means the symbol is unknown. The text and its terminator
    // take five bytes.
    const auto offset = qpfSDOGetSymbolOffset(402, "ValidKeys");
    ASSERT_GE(offset, 0);
    char* keys = qpfSDOAllocateMem(402, "ValidKeys", menu->handle, offset);
    ASSERT_NE(keys, nullptr);
    std::strcpy(keys, "1,2~");
    const std::string built = dir / "built.ed", again = dir / "again.ed";
    ASSERT_EQ(SaveProgramFile(built.c_str(), program), 1);
    loaded = LoadProgramFile(built.c_str());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(SaveProgramFile(again.c_str(), loaded), 1);
    for (const auto& [saved, expected] : {std::pair{built, "built.ed"}, std::pair{again, "again.ed"}}) {
        const std::vector<std::string> have = Lines(ReadWholeFile(saved));
        const std::vector<std::string> want = Lines(ReadWholeFile(std::string(SAVED_BYTES_PATH) + "/" + expected));
        // Stops early when the expected file gives no lines, since the comparison below would then
        // have nothing to compare.
        ASSERT_FALSE(want.empty()) << expected;
        EXPECT_EQ(have.size(), want.size()) << expected;
        // Goes line by line first, so a difference is reported with its line number. Only as many
        // lines as both have are compared; the size check above catches the rest.
        for (std::size_t i = 0; i < std::min(have.size(), want.size()); ++i)
            ASSERT_EQ(have[i], want[i]) << expected << " line " << i + 1;
        // Lines() drops the line ends, so only this last check covers them and a missing end at
        // the end of the file.
        EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(std::string(SAVED_BYTES_PATH) + "/" + expected)) << expected;
    }
}

// The text with its one occurrence of `from` replaced.
std::string ReplacedOnce(const std::string& text, const std::string& from, const std::string& to)
{
    // When `from` is missing, at + 1 wraps round to 0 and the second search finds nothing either,
    // so just the first check fails and the text comes back unchanged. A second occurrence fails
    // too, because the caller could not tell which one was replaced.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
}

// The boxes, gotos and segments are written while the blocks are. An object that needs more
// than its line (a problem to ask about, an id to give out) must leave every line, question
// and id as a walk of each section in turn gives them: the file is the clean save's but for
// that object's own lines.
TEST_F(ProgramFileTest, AnObjectThatNeedsMoreThanItsLineChangesOnlyItsOwnLines)
{
    // A chain of six blocks, A0 to A5, with five gotos of two segments each, so the broken object
    // in the middle has sound neighbours before and after it.
    PowerBlock* previous = nullptr;
    for (int i = 0; i < 6; ++i) {
        PowerBlock* b = AddBlock(main, 393, ("A" + std::to_string(i)).c_str(), 34 + i * 340, 68);
        if (previous) {
            Goto* g = previous->AddGoto(b, "Next", 0);
            ASSERT_NE(g, nullptr);
            for (int k = 0; k < 2; ++k) {
                // The numbers make each segment's line its own. The goto from A2 to A3 is made
                // when i is 3, so its segments are 3,0,13,20 and 3,1,13,21, which is what
                // segmentLine writes below.
                g->segments.push_back(new Segment(i, k, i + 10, k + 20));
                g->segments.back()->owner = g;
            }
        }
        previous = b;
    }
    const std::string first = dir / "first.ed", clean = dir / "clean.ed", broken = dir / "broken.ed";
    loaded = SaveAndReload(first);
    ASSERT_NE(loaded, nullptr);
    // The clean file is saved from the loaded program, not from the built one, because loading
    // turns the lists round. The broken saves come from the same program, so their lines stand in
    // the same order.
    ASSERT_EQ(SaveProgramFile(clean.c_str(), loaded), 1);
    const std::string cleanBytes = ReadWholeFile(clean);
    Page* m = loaded->FindMainPage();
    PowerBlock* a2 = m->FindPowerBlock("A2");
    Goto* g = a2->FindGoto("Next");
    ASSERT_TRUE(a2 && g && g->segments.size() == 2);
    const std::int32_t bit = a2->FindOutput("Next")->bit;
    PowerBlock* a3 = g->target;
    // The fields of a goto's line: its id, the bit of its output, colour, flags, the block it
    // starts from and the block it leads to. The last one is 0 when there is no target.
    auto gotoLine = [&](std::int32_t id, std::int32_t end) {
        return "[" + std::to_string(id) + "," + std::to_string(bit) + "," + std::to_string(g->colour) + "," +
               std::to_string(g->flags) + "," + std::to_string(a2->id) + "," + std::to_string(end) + ",]\r\n";
    };
    // The goto's segments were made with the goto to A3.
    auto segmentLine = [&](int k, std::int32_t gotoId) {
        return "[3," + std::to_string(k) + ",13," + std::to_string(k + 20) + "," + std::to_string(gotoId) + ",]\r\n";
    };
    const std::string invalid = "Load and Save Error!!\n\nA2\nInvalid connection found between two blocks.\n Continue Saving?";

    // One way to break the program and to mend it again. The expected file is a function because
    // it is worked out after the save: in the last case the new id is not known before.
    struct Case {
        const char* what;
        std::function<void()> breakIt, mendIt;
        std::function<std::string()> expected;
        std::vector<std::string> asked;
    };
    // Read before any case runs, because the last case overwrites the id and the clean file still
    // holds this one.
    const std::int32_t oldId = g->id;
    const Case cases[] = {
        {"a box of an output the block does not have",
         [&] { a2->gotoBlocks[0]->outputName = "Nowhere"; }, [&] { a2->gotoBlocks[0]->outputName = "Next"; },
         [&] { return ReplacedOnce(cleanBytes, "[" + std::to_string(bit) + ",0," + std::to_string(a2->id) + ",]\r\n", ""); },
         {invalid}},
        {"a goto without its target", [&] { g->target = nullptr; }, [&] { g->target = a3; },
         [&] { return ReplacedOnce(cleanBytes, gotoLine(oldId, a3->id), gotoLine(oldId, 0)); }, {invalid}},
        {"a segment of no goto", [&] { g->segments[1]->owner = a2; }, [&] { g->segments[1]->owner = g; },
         [&] { return ReplacedOnce(cleanBytes, segmentLine(1, oldId), segmentLine(1, 0)); },
         {"Load and Save Error!!\n\nInvalid connection found between two blocks.\n Continue Saving?"}},
        {"a goto without an id", [&] { g->id = 0; }, [&] {},
         [&] {
             // The goto gets the next id; its segments carry it.
             const std::int32_t fresh = g->id;
             // The new id shows in four places: the goto's own line, its two segments' lines and
             // the id counter at the end of the file.
             std::string bytes = ReplacedOnce(cleanBytes, gotoLine(oldId, a3->id), gotoLine(fresh, a3->id));
             bytes = ReplacedOnce(bytes, segmentLine(0, oldId), segmentLine(0, fresh));
             bytes = ReplacedOnce(bytes, segmentLine(1, oldId), segmentLine(1, fresh));
             // The counter's line goes up by exactly one. The line ends on both sides make sure
             // that a whole line is replaced, not the same digits inside a record.
             return ReplacedOnce(bytes, "\r\n" + std::to_string(fresh - 1) + "\r\n", "\r\n" + std::to_string(fresh) + "\r\n");
         },
         {}},
    };
    for (const Case& c : cases) {
        question.asked.clear();
        c.breakIt();
        // Taken just before the save, so that any id the save gives out is seen.
        const std::int32_t counter = loaded->idCounter;
        ASSERT_EQ(SaveProgramFile(broken.c_str(), loaded), 1) << c.what;
        // Mended at once, so the next case starts from a sound program. The goto without an id is
        // not put back and therefore has to stay the last case.
        c.mendIt();
        EXPECT_EQ(question.asked, c.asked) << c.what;
        // A problem that is only asked about must not use up an id. The case without a question is
        // the one that does take a new id, so it is left out here.
        if (!c.asked.empty()) {
            EXPECT_EQ(loaded->idCounter, counter) << c.what;
        }
        const std::string bytes = ReadWholeFile(broken);
        const std::string expected = c.expected();
        EXPECT_TRUE(bytes == expected) << c.what << "\n" << bytes;
    }
}

// A box is written with the bit of the output its name finds first among its block's outputs:
// when an earlier output has the same name, and when the boxes are not in their outputs' order.
TEST_F(ProgramFileTest, ABoxIsWrittenWithTheFirstOutputOfItsName)
{
    // A block with at least four outputs is needed, since the test changes the third and swaps the
    // first with the fourth.
    AddBlock(main, 402, "Menu");
    const std::string first = dir / "first.ed", saved = dir / "saved.ed";
    loaded = SaveAndReload(first);
    ASSERT_NE(loaded, nullptr);
    PowerBlock* menu = loaded->FindMainPage()->FindPowerBlock("Menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->gotoBlocks.size(), 4u);
    PowerBlockInfo* palette = menu->info;
    PowerBlockInfo twin = *palette;
    // Confirms the starting point: box i belongs to output i. Otherwise the changes below would
    // not produce the orders they are meant to.
    for (int i = 0; i < InfoOutputCount(palette); ++i)
        ASSERT_EQ(menu->gotoBlocks[std::size_t(i)]->outputName, OutputName(InfoOutput(palette, i)));

    // The boxes' lines of the block as saved, in order.
    auto boxLines = [&] {
        const std::vector<std::string> lines = Lines(ReadWholeFile(saved));
        auto at = std::find(lines.begin(), lines.end(), "{GotoBlocks}");
        std::vector<std::string> mine;
        // The owner is the last field of a box's line. The comma in front keeps id 3 from matching
        // a line that ends with 13.
        const std::string owner = "," + std::to_string(menu->id) + ",]";
        // The length is checked first, because the subtraction in compare would wrap round on a
        // shorter line and give a position outside the string.
        for (; at != lines.end() && *at != "{EndofGotoBlocks}"; ++at)
            if (at->size() > owner.size() && at->compare(at->size() - owner.size(), owner.size(), owner) == 0)
                mine.push_back(*at);
        return mine;
    };
    auto expectedLines = [&] {
        // Builds the lines from the model as it is at the moment of the call, through the lookup
        // by name. It must therefore be called while the changed info or order is still in place.
        std::vector<std::string> lines;
        for (GotoBlock* box : menu->gotoBlocks)
            lines.push_back("[" + std::to_string(menu->FindOutput(box->outputName.c_str())->bit) + "," +
                            std::to_string(box->offset) + "," + std::to_string(menu->id) + ",]");
        return lines;
    };

    // The third output takes the name of the second: its box finds the second.
    twin.outputs[2].name = twin.outputs[1].name;
    // If both outputs had the same bit, the file could not show which of them was found.
    ASSERT_NE(twin.outputs[2].bit, twin.outputs[1].bit);
    // Points at a local copy, so it must go back to the palette's info before this function ends:
    // `loaded` is deleted only later, in TearDown.
    menu->info = &twin;
    menu->gotoBlocks[2]->outputName = OutputName(twin.outputs[1]);
    ASSERT_EQ(SaveProgramFile(saved.c_str(), loaded), 1);
    // Both lists are collected while the twin is in use and compared after the palette's info is
    // back, so a failed check leaves nothing changed.
    const std::vector<std::string> repeated = boxLines();
    const std::vector<std::string> repeatedExpected = expectedLines();
    menu->info = palette;
    menu->gotoBlocks[2]->outputName = OutputName(InfoOutput(palette, 2));
    EXPECT_EQ(repeated, repeatedExpected);
    // Checks the third box against the second output's bit directly, without relying on
    // FindOutput, which the expected lines are built with.
    EXPECT_EQ(repeated[2].rfind("[" + std::to_string(twin.outputs[1].bit) + ",", 0), 0u) << repeated[2];

    // Boxes out of their outputs' order.
    std::swap(menu->gotoBlocks[0], menu->gotoBlocks[3]);
    ASSERT_EQ(SaveProgramFile(saved.c_str(), loaded), 1);
    EXPECT_EQ(boxLines(), expectedLines());
    std::swap(menu->gotoBlocks[0], menu->gotoBlocks[3]);
    EXPECT_TRUE(question.asked.empty());
}

// Every object read marks the program modified, and every notification refreshes the
// designer's menus and tool bar: a load tells it nothing, the program ending unmodified.
TEST_F(ProgramFileTest, ALoadTellsTheDesignerOfTheModifiedFlagAtMostOnce)
{
    // Forty blocks and thirty-nine gotos, so a notification for each object read would show as a
    // large count.
    PowerBlock* previous = nullptr;
    for (int i = 0; i < 40; ++i) {
        PowerBlock* b = AddBlock(main, 393, ("B" + std::to_string(i)).c_str(), 34 + i * 340, 68);
        if (previous)
            previous->AddGoto(b, "Next", 0);
        previous = b;
    }
    const std::string path = dir / "forty.ed";
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    // Reset after building and saving, so that only what the load itself reports is counted.
    hooks.modifiedChanges = 0;
    loaded = LoadProgramFile(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsModified());
    EXPECT_EQ(hooks.modifiedChanges, 0);
}

// A library built by the engine from a second program, imported into the fixture's
// program and called there: the import survives a save and a load into a fresh program.
TEST_F(ProgramFileTest, RoundTripKeepsARealImportedApplication)
{
    std::string libPath = dir / "Billing.ed";
    {
        // The scope ends the library's program before the import. What the import needs is in the
        // files that the two build calls left in the folder.
        Program library(libPath.c_str(), 0);
        auto* libMain = new Page(&library, "Main", MainPageType, 0);
        library.AddPage(libMain);
        PowerBlock* begin = AddBlock(libMain, 142, "Begin");
        PowerBlock* end = AddBlock(libMain, 396, "End");
        ASSERT_NE(begin->AddGoto(end, "Start", 0), nullptr);
        library.Activate();
        // The number 2001 comes back in the library's name: the file Billing built with it is
        // imported as Billing.2001.
        ASSERT_EQ(qpfBuildProgram(libPath.c_str(), 7, 2001, 0, nullptr, 0, 0, 0), qpfOK);
        ASSERT_EQ(qpfBuildLibrary(libPath.c_str()), qpfOK);
    }
    // The library's program was the active one, so the fixture's program has to be made active
    // again before more work in the engine.
    program->Activate();
    std::string rll = dir / "Billing.rll";
    const char* name = qpfImportRLL(program->handle, rll.c_str(), nullptr);
    ASSERT_STREQ(name, "Billing.2001");
    // Makes the palette group for the imported application. Its one icon supplies the info and
    // picture for the call block, so it must exist before the block is made.
    program->EnsureImportGroup(name);
    ASSERT_FALSE(program->importGroups.empty());
    ASSERT_EQ(program->importGroups.front()->icons.size(), 1u);
    PowerBlockIcon* callIcon = program->importGroups.front()->icons.front();
    main->Activate();
    int retry = 0;
    auto* call = new PowerBlock(main, "CallBilling", callIcon->info, callIcon, 300, 40, retry);
    ASSERT_NE(call->handle, nullptr);
    main->AddPowerBlock(call);
    PowerBlock* begin = AddBlock(main, 142, "Begin");
    ASSERT_NE(begin->AddGoto(call, "Start", 0), nullptr);
    // The call block counts as a use of the library in the engine. The same count is expected
    // again after the load.
    ASSERT_EQ(qpfRLLInUse(program->handle, "Billing.2001"), 1);

    std::string first = dir / "first.ed";
    loaded = SaveAndReload(first);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(question.asked.empty()) << question.asked.front();
    const char** libs = nullptr;
    ASSERT_EQ(qpfGetRLList(loaded->handle, &libs), 1);
    EXPECT_STREQ(libs[0], "Billing.2001");
    ASSERT_EQ(loaded->importGroups.size(), 1u);
    ASSERT_EQ(loaded->importGroups.front()->icons.size(), 1u);
    PowerBlock* again = loaded->FindMainPage()->FindPowerBlock("CallBilling");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->customType, "Billing.2001");
    EXPECT_EQ(again->type, ImportedAppCallType);
    // A call whose library was not found again would get the obsoleted icon. Together with the
    // custom type this shows that the block is tied to the import of the new program.
    EXPECT_NE(again->icon, ObsoletedIcon());
    EXPECT_EQ(qpfRLLInUse(loaded->handle, "Billing.2001"), 1);
    EXPECT_EQ(qpfGetGotoConnection(loaded->FindMainPage()->FindPowerBlock("Begin")->handle, 0), again->handle);

    std::string second = dir / "second.ed";
    ASSERT_EQ(SaveProgramFile(second.c_str(), loaded), 1);
    EXPECT_EQ(Sorted(Lines(ReadWholeFile(first))), Sorted(Lines(ReadWholeFile(second))));
}

// Every server version text the stamping tells apart: the file must read back whatever
// version it is stamped with, every record and field that version holds.
class ServerVersionRoundTrip : public ProgramFileTest,
                               public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ServerVersionRoundTrip, FileReadsBackWhatWasWritten)
{
    const auto [server, stamp] = GetParam();
    hooks.serverVersion = server;
    BuildEverything(program, main, *this);
    ASSERT_FALSE(HasFatalFailure());
    std::string path = dir / "app.ed";
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    // The stamp is the last field of the header's record, so it is searched together with the
    // comma before it and the closing bracket.
    EXPECT_NE(ReadWholeFile(path).find(std::string(",") + stamp + ",]"), std::string::npos);
    delete program;
    program = nullptr;
    main = nullptr;
    loaded = LoadProgramFile(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(question.asked.empty()) << question.asked.front();
    EXPECT_TRUE(hooks.messages.empty()) << hooks.messages.front().text;
    EXPECT_STREQ(loaded->properties.appName, "FrontDesk");
    EXPECT_EQ(loaded->properties.appId, 1234);
    EXPECT_EQ(loaded->properties.updatePsswd[0], 0x9c);
    EXPECT_STREQ(loaded->properties.newEDPath, "/srv/a.ed");
    // A 9.00 file has no zoom level: it loads with the default.
    EXPECT_EQ(loaded->zoomLevel, std::strcmp(stamp, "V9.01") == 0 ? 75 : 100);
    // Main, Sub and Check, the pages BuildEverything leaves behind.
    EXPECT_EQ(loaded->pages.size(), 3u);
    ASSERT_EQ(loaded->FindMainPage()->textNotes.size(), 1u);
    EXPECT_EQ(loaded->FindMainPage()->textNotes.front()->font.italic, 1);
}

INSTANTIATE_TEST_SUITE_P(ProgramFile, ServerVersionRoundTrip,
                         ::testing::Values(std::pair{"", "V9.01"}, std::pair{"V2.0.1", "V9.01"},
                                           std::pair{"V1.07.2", "V9.00"}, std::pair{"V1.06.04", "V9.00"},
                                           std::pair{"X1.0", "V9.00"}, std::pair{"V3.1", "V9.01"}));

TEST_F(ProgramFileTest, StaleTemporaryFilesOfTheProgramAreRemovedBySaving)
{
    // What saves killed part-way leave, and names that only look alike.
    const char* stale[] = {"app.ed.tmp-Ab12Cd", "app.BAK.tmp-x9Y8z7"};
    // Each name misses the pattern in one way: five characters after the dash, seven, a character
    // that is no letter or digit, another program's name, a longer name that ends the same, and a
    // file in a subfolder. Removing too much would destroy files that belong to others.
    const char* kept[] = {"app.ed.tmp-Ab12C", "app.ed.tmp-Ab12Cd7", "app.ed.tmp-Ab-2Cd", "other.ed.tmp-Ab12Cd",
                          "xapp.ed.tmp-Ab12Cd", "sub/app.ed.tmp-Ab12Cd"};
    std::filesystem::create_directory(dir / "sub");
    for (const char* name : stale)
        WriteWholeFile(dir / name, "half a program");
    for (const char* name : kept)
        WriteWholeFile(dir / name, "someone else's");
    std::string path = dir / "app.ed";
    // The first save finds no file to replace and makes no backup. Only the second one goes
    // through the backup's steps.
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1); // with a backup this time
    for (const char* name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const char* name : kept)
        EXPECT_EQ(ReadWholeFile(dir / name), "someone else's") << name;
    EXPECT_TRUE(std::filesystem::exists(dir / "app.BAK"));
}

// Two processes saving one program at once: neither takes the other's temporary files for a
// killed save's leftovers, so every save of both succeeds and the file is always whole.
TEST_F(ProgramFileTest, TwoProcessesSavingOneProgramLeaveEachOthersTemporariesAlone)
{
    for (int i = 0; i < 30; ++i)
        AddBlock(main, 393, ("Ann" + std::to_string(i)).c_str());
    const std::string path = dir / "app.ed";
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    // Both processes save the same unchanged program, so every good save writes exactly these
    // bytes, whichever process finishes last.
    const std::string whole = ReadWholeFile(path);
    constexpr int kSaves = 150;
    pid_t children[2];
    for (pid_t& child : children) {
        // Each child gets its own copy of the program and the engine's state, so the two share
        // nothing but the folder.
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            for (int i = 0; i < kSaves; ++i)
                failed += SaveProgramFile(path.c_str(), program) != 1;
            // _exit leaves without running destructors, so a child cannot remove the folder the
            // other process is still using or carry on with the test run. An exit status keeps
            // only eight bits, so the count is capped; 0 still means that no save failed.
            _exit(std::min(failed, 100));
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children must have ended before the folder is inspected, since a running save has
        // temporary files there by right.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed in one process";
    }
    EXPECT_EQ(ReadWholeFile(path), whole);
    EXPECT_EQ(ReadWholeFile(dir / "app.BAK"), whole);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A killed save's temporary goes with the next save even when it still looks fresh; one whose
// save still runs (it holds the lock) stays.
TEST_F(ProgramFileTest, OnlyTemporariesOfSavesThatEndedAreRemoved)
{
    const std::string path = dir / "app.ed";
    // Killed and Living both have six letters, so both names fit the pattern of a temporary file
    // and only the lock tells them apart.
    WriteWholeFile(dir / "app.ed.tmp-Killed", "half a program");
    WriteWholeFile(dir / "app.ed.tmp-Living", "a program being written");
    LockHeldElsewhere writer(dir / "app.ed.tmp-Living"); // another process's save, still at work
    // Without the lock the file would rightly be taken for a leftover, and the test would prove
    // nothing.
    ASSERT_TRUE(writer.held());
    EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "app.ed.tmp-Killed"));
    EXPECT_EQ(ReadWholeFile(dir / "app.ed.tmp-Living"), "a program being written");
    writer.Release();
    // Its writer gone, the next save removes it.
    EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "app.ed.tmp-Living"));
}

TEST_F(ProgramFileTest, SavingKeepsTheLastGoodFileAndItsBackup)
{
    std::string path = dir / "app.ed";
    std::string bak = dir / "app.BAK";
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    std::string v1 = ReadWholeFile(path);
    // Changes the program so that the second save differs from the first, and the file and its
    // backup can be told apart.
    AddBlock(main, 393, "A");
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    std::string v2 = ReadWholeFile(path);
    EXPECT_EQ(ReadWholeFile(bak), v1);
    EXPECT_NE(v2, v1);

    // The disk refuses the third save part-way: a file-size limit makes writes fail.
    for (int i = 0; i < 40; ++i)
        AddBlock(main, 393, ("More" + std::to_string(i)).c_str());
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write fail with an error instead, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The forty
    // blocks added above need far more than 600 bytes.
    small.rlim_cur = 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = SaveProgramFile(path.c_str(), program);
    // Put back before the checks, because a failing one may need to write output of its own.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Showed("Error writing to file.  Program save is not complete."));
    // A failed save must leave the program marked as modified, or the user could close it and lose
    // the work.
    EXPECT_TRUE(program->IsModified());
    EXPECT_EQ(ReadWholeFile(path), v2);
    EXPECT_EQ(ReadWholeFile(bak), v1);
    int files = 0;
    // Counts the entries besides the log: the program file and its backup make two, so any
    // leftover would make it three.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename() != "qpflslog.txt";
    EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

TEST_F(ProgramFileTest, WriteProtectedBackupWarnsAndStillSaves)
{
    std::string path = dir / "app.ed";
    std::string bak = dir / "app.BAK";
    WriteWholeFile(path, "old");
    WriteWholeFile(bak, "older");
    chmod(bak.c_str(), 0444);
    // The save still succeeds without a new backup. One warning is shown, and the protected file
    // keeps its old content.
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    EXPECT_EQ(hooks.messages.size(), 1u);
    EXPECT_TRUE(Showed("A backup copy of the current program cannot be made because the existing backup is "
                       "write protected."));
    EXPECT_EQ(ReadWholeFile(bak), "older");
    EXPECT_NE(ReadWholeFile(path), "old");
}

TEST_F(ProgramFileTest, SavingThroughASymbolicLinkReplacesItsTarget)
{
    std::filesystem::create_directory(dir / "real");
    std::string target = dir / "real/app.ed";
    std::string link = dir / "app.ed";
    WriteWholeFile(target, "old");
    // The link's text is relative, so it is resolved from the folder that holds the link, not from
    // the current one.
    std::filesystem::create_symlink("real/app.ed", link);
    ASSERT_EQ(SaveProgramFile(link.c_str(), program), 1);
    // A rename onto the link itself would replace it with a plain file. The save has to work at
    // the link's target, and the backup belongs beside that target.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadWholeFile(target), "old");
    EXPECT_EQ(ReadWholeFile(dir / "real/app.BAK"), "old");
}

TEST_F(ProgramFileTest, AFileNamedLikeItsBackupKeepsTheNewContent)
{
    // The backup's path for this file is the file itself, so moving the old content into place as
    // the backup must not overwrite what was just saved.
    std::string path = dir / "app.BAK";
    WriteWholeFile(path, "old");
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    EXPECT_NE(ReadWholeFile(path), "old");
}

TEST_F(ProgramFileTest, ANameAtTheLengthLimitSavesWithItsBackup)
{
    // With .ed the name has 253 characters and with .BAK 254, both within the usual limit of 255
    // for a file name. A temporary name made by simply adding .tmp- and six characters would have
    // 264 and could not be created.
    std::string stem = dir / std::string(250, 'n');
    std::string path = stem + ".ed";
    WriteWholeFile(path, "old");
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    EXPECT_NE(ReadWholeFile(path), "old");
    EXPECT_EQ(ReadWholeFile(stem + ".BAK"), "old");
}

// A dot in a folder's name is no extension, only the last extension of the file is replaced, and a
// name without one gets .BAK added.
TEST(BackupPath, ReplacesOnlyTheFilesExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/p/app.ed", "/p/app.BAK"}, {"/p.v1/app", "/p.v1/app.BAK"}, {"app.x.ed", "app.x.BAK"}, {"app", "app.BAK"}};
    for (const auto& [path, bak] : cases)
        EXPECT_EQ(BackupPath(path), bak) << path;
}

TEST_F(ProgramFileTest, SaveIntoAMissingFolderFails)
{
    EXPECT_EQ(SaveProgramFile((dir / "no/such/app.ed").c_str(), program), 0);
    EXPECT_TRUE(Showed("Error opening selected file."));
    // A load from a path that does not exist gives null, so there is no program to delete.
    EXPECT_EQ(LoadProgramFile((dir / "absent.ed").c_str()), nullptr);
}

// Saves a program with a few blocks and gotos and hands back the file's lines.
class DamagedFileTest : public ProgramFileTest {
protected:
    void SetUp() override
    {
        ProgramFileTest::SetUp();
        PowerBlock* a = AddBlock(main, 393, "A");
        PowerBlock* b = AddBlock(main, 393, "B");
        Goto* g = a->AddGoto(b, "Next", 0);
        ASSERT_NE(g, nullptr);
        g->segments.push_back(new Segment(0, 0, 10, 0));
        g->segments.back()->owner = g;
        path = dir / "app.ed";
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        lines = Lines(ReadWholeFile(path));
        // The program is deleted once its lines are kept, so each load starts without another
        // program in the engine, and the messages of the setup do not count in the tests.
        delete program;
        program = nullptr;
        main = nullptr;
        hooks.messages.clear();
        ASSERT_TRUE(question.asked.empty());
    }
    // The line's index within the designer's part (the engine's part has sections of the
    // same names).
    static std::size_t Index(const std::vector<std::string>& in, const std::string& line)
    {
        // The result counts from the start of the whole list, so it can be used directly to index
        // or insert. A line that is not there gives the list's size, so callers must name lines
        // that exist.
        auto part = std::find(in.begin(), in.end(), "{Program}");
        return std::size_t(std::find(part, in.end(), line) - in.begin());
    }
    Program* LoadEdited(const std::vector<std::string>& edited, const char* lineEnd = "\r\n")
    {
        std::string content;
        for (const std::string& l : edited)
            content += l + lineEnd;
        WriteWholeFile(path, content);
        // Overwrites `loaded` without deleting what it held, so a test that loads a second time
        // must delete the first program before the call.
        return loaded = LoadProgramFile(path.c_str());
    }
    std::string path;
    std::vector<std::string> lines;
};

TEST_F(DamagedFileTest, EitherLineEndLoads)
{
    ASSERT_NE(LoadEdited(lines, "\n"), nullptr);
    EXPECT_EQ(loaded->FindMainPage()->blocks.size(), 2u);
}

TEST_F(DamagedFileTest, CutFileFailsWithoutLoopingWhateverTheAnswer)
{
    for (int answer : {1, 0}) {
        question.answer = answer;
        // Tries every cut from one line up to all but the last, with both answers. Even a file
        // that lacks only the id counter must fail, and no answer may keep the loader reading past
        // the end.
        for (std::size_t cut = 1; cut < lines.size(); ++cut) {
            hooks.messages.clear();
            EXPECT_EQ(LoadEdited(std::vector<std::string>(lines.begin(), lines.begin() + cut)), nullptr) << cut;
            EXPECT_TRUE(Showed("Error reading file or unexpected end of file")) << cut;
        }
    }
    // Cut in the middle of the blocks: logged, not asked.
    question.asked.clear();
    std::vector<std::string> edited = lines;
    // Keeps the section's mark and the first of its two block records.
    edited.resize(Index(edited, "{PowerBlocks}") + 2);
    EXPECT_EQ(LoadEdited(edited), nullptr);
    EXPECT_TRUE(question.asked.empty());
    EXPECT_NE(Log().find(" 3 Unexpected end of file.\r\n"), std::string::npos) << Log();
}

TEST_F(DamagedFileTest, UnknownRecordIsAskedLoggedAndSkipped)
{
    std::vector<std::string> edited = lines;
    edited.insert(edited.begin() + Index(edited, "{EndofPages}"), "garbage without marks");
    ASSERT_NE(LoadEdited(edited), nullptr);
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_EQ(question.asked[0], "Load and Save Error!!\n\nLoad Error.\nContinue?");
    EXPECT_NE(Log().find(" 4 Load Error.\r\nContinue?\r\n"), std::string::npos) << Log();
    EXPECT_EQ(loaded->FindMainPage()->blocks.size(), 2u);

    // Abort ends the load with the failure message.
    delete loaded;
    // Cleared because the program was just deleted and TearDown deletes whatever this points to.
    loaded = nullptr;
    question.answer = 0;
    EXPECT_EQ(LoadEdited(edited), nullptr);
    EXPECT_TRUE(Showed("Error reading file or unexpected end of file"));
}

TEST_F(DamagedFileTest, BlockOfAnUnknownPageIsDroppedAlone)
{
    std::vector<std::string> edited = lines;
    std::size_t at = Index(edited, "{PowerBlocks}") + 1;
    std::string& block = edited[at];
    std::size_t owner = 0; // the Owner field is the 11th
    // Counts commas and stops one past the tenth, which is the first character of the eleventh
    // field. The text from there to the next comma is then replaced.
    for (int commas = 0; commas < 10; ++owner)
        commas += block[owner] == ',';
    block.replace(owner, block.find(',', owner) - owner, "999");
    ASSERT_NE(LoadEdited(edited), nullptr);
    // The block, then its two output boxes, the goto to it and that goto's segment.
    ASSERT_EQ(question.asked.size(), 5u);
    EXPECT_NE(question.asked[0].find("B. Could not load this PowerBlock.  It may be dropped."), std::string::npos);
    EXPECT_NE(question.asked[4].find("Could not connect two blocks properly."), std::string::npos);
    // Only A is left, so the questions about B did not cost its neighbour. 999 is simply an id
    // that no page of the file has.
    EXPECT_EQ(loaded->FindMainPage()->blocks.size(), 1u);
    EXPECT_NE(Log().find(" 3 "), std::string::npos);
}

TEST_F(DamagedFileTest, DroppedBlockNeverFreesThePalettesInfo)
{
    // A block that claims to own its info and that the engine does not know.
    std::vector<std::string> edited = lines;
    edited.insert(edited.begin() + Index(edited, "{EndofPowerBlocks}"), "[600,Ghost,,0,0,1,0,0,0,0,2,393,,]");
    ASSERT_NE(LoadEdited(edited), nullptr);
    EXPECT_EQ(question.asked.size(), 1u);
    // The palette's entry must still be readable. Had the dropped block freed the info it claimed,
    // every later block of this type would use freed memory.
    EXPECT_STREQ(BlockIconSet->FindIconByType(393)->info->name, "Announcement");
}

TEST_F(DamagedFileTest, IdsAtTheEndOfTheirRangeAreGivenOutAfresh)
{
    std::vector<std::string> edited = lines;
    // The largest 32-bit signed number: one more id counted on from here would overflow.
    edited.back() = "2147483647";
    ASSERT_NE(LoadEdited(edited), nullptr);
    PowerBlock* b = loaded->FindMainPage()->blocks.front();
    EXPECT_GT(b->GetId(), 0);
    EXPECT_LT(b->GetId(), 100);
    // Saves and loads once more to show that the new ids are consistent: the one goto still finds
    // both its blocks. The lists may come back in either order, so the gotos of both blocks are
    // added up.
    std::string again = dir / "again.ed";
    ASSERT_EQ(SaveProgramFile(again.c_str(), loaded), 1);
    delete loaded;
    ASSERT_NE(loaded = LoadProgramFile(again.c_str()), nullptr);
    EXPECT_EQ(loaded->FindMainPage()->blocks.front()->gotos.size() + loaded->FindMainPage()->blocks.back()->gotos.size(), 1u);
}

TEST_F(DamagedFileTest, PageTheEngineRefusesLeavesNothingBehind)
{
    // A page record the engine's part does not know, and a block and note that name it.
    std::vector<std::string> edited = lines;
    edited.insert(edited.begin() + Index(edited, "{EndofPages}"), "[500,Ghost,1,]");
    edited.insert(edited.begin() + Index(edited, "{EndofPowerBlocks}"), "[501,Haunt,,0,0,0,0,0,0,0,500,393,,]");
    edited.insert(edited.begin() + Index(edited, "{EndOfTextNotes}"), "[500,1,2,3,4,Sans,9,400,boo,0,]");
    // Each of the three records is asked about and dropped by itself, and the load still succeeds
    // with the one real page.
    ASSERT_NE(LoadEdited(edited), nullptr);
    ASSERT_EQ(question.asked.size(), 3u);
    EXPECT_NE(question.asked[0].find("Ghost. Could not load this PowerBlock"), std::string::npos);
    EXPECT_NE(question.asked[1].find(". Could not load this PowerBlock"), std::string::npos);
    EXPECT_NE(question.asked[2].find("Error Loading Text Note."), std::string::npos);
    EXPECT_EQ(loaded->pages.size(), 1u);
}

TEST_F(DamagedFileTest, SecondRecordOfOneEngineObjectIsDropped)
{
    // Two records naming one engine page or block would share its handle: deleting either
    // would leave the other pointing at a freed engine object.
    std::vector<std::string> edited = lines;
    std::string page = edited[Index(edited, "{Pages}") + 1];
    std::string block = edited[Index(edited, "{PowerBlocks}") + 1];
    // The copy keeps everything from the first comma on and gets a new id, so the two records
    // differ in their id alone and name the same object in the engine.
    edited.insert(edited.begin() + Index(edited, "{EndofPages}"), "[700" + page.substr(page.find(',')));
    edited.insert(edited.begin() + Index(edited, "{EndofPowerBlocks}"), "[701" + block.substr(block.find(',')));
    ASSERT_NE(LoadEdited(edited), nullptr);
    EXPECT_EQ(question.asked.size(), 2u);
    ASSERT_EQ(loaded->pages.size(), 1u);
    Page* main = loaded->FindMainPage();
    ASSERT_EQ(main->blocks.size(), 2u);
    EXPECT_NE(main->blocks.front()->handle, main->blocks.back()->handle);
}

TEST_F(DamagedFileTest, MissingEnginePartFails)
{
    // The header takes the first three lines. Everything between it and {Program} is the engine's
    // part, which is left out here.
    std::vector<std::string> edited(lines.begin(), lines.begin() + 3);
    edited.insert(edited.end(), lines.begin() + Index(lines, "{Program}"), lines.end());
    EXPECT_EQ(LoadEdited(edited), nullptr);
    EXPECT_TRUE(Showed("Error reading file or unexpected end of file"));
}

TEST_F(DamagedFileTest, DamagedHeaderIsAsked)
{
    std::vector<std::string> edited = lines;
    edited[1] = "not a header";
    // Going on does not rescue a file without a valid header: the load still returns null and
    // shows the failure message.
    EXPECT_EQ(LoadEdited(edited), nullptr);
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_NE(question.asked[0].find("Invalid file header found."), std::string::npos);
    EXPECT_TRUE(Showed("Error reading file or unexpected end of file"));

    hooks.messages.clear();
    question.answer = 0; // Abort: no further message
    EXPECT_EQ(LoadEdited(edited), nullptr);
    EXPECT_TRUE(hooks.messages.empty());
}

TEST_F(DamagedFileTest, ProgramRecordKeepsTheFieldsReadBeforeADamagedOne)
{
    // The record cut after its sixth field (the application's name).
    std::vector<std::string> edited = lines;
    std::string& record = edited[Index(edited, "{Program}") + 1];
    std::vector<std::string> fields;
    // Starts at 1 to skip the opening bracket. Every field ends with a comma, the last one too, so
    // the number of commas is the number of fields.
    for (std::size_t from = 1, comma; (comma = record.find(',', from)) != std::string::npos; from = comma + 1)
        fields.push_back(record.substr(from, comma - from));
    ASSERT_EQ(fields.size(), 38u);
    fields[1] = "7";
    fields[5] = "FrontDesk";
    // Puts the record together again from its first six fields, with neither the other thirty-two
    // nor the closing bracket.
    record = "[" + fields[0];
    for (int i = 1; i < 6; ++i)
        record += "," + fields[std::size_t(i)];
    record += ",";
    ASSERT_NE(LoadEdited(edited), nullptr);
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_NE(question.asked[0].find("Invalid file header found."), std::string::npos);
    EXPECT_EQ(loaded->properties.customerId, 7);
    EXPECT_STREQ(loaded->properties.appName, "FrontDesk");
    EXPECT_EQ(loaded->id, std::stoi(fields[0]));
    // The zoom level is the last field and was cut off, so the default stays.
    EXPECT_EQ(loaded->zoomLevel, 100);
    EXPECT_EQ(loaded->FindMainPage()->blocks.size(), 2u);
}

TEST_F(DamagedFileTest, BlockTypesOfOldFilesAreRenumberedOrRefused)
{
    // A file of version 7.00: its program record ends after the 29th field.
    std::vector<std::string> old = lines;
    old[1].replace(old[1].find("V9.01"), 5, "V7.00");
    std::string& record = old[Index(old, "{Program}") + 1];
    std::size_t cut = 0;
    // Ends just past the twenty-ninth comma, so the twenty-ninth field stays whole with its
    // separator and only the bracket has to be added.
    for (int commas = 0; commas < 29; ++cut)
        commas += record[cut] == ',';
    record = record.substr(0, cut) + "]";
    const std::size_t at = Index(old, "{PowerBlocks}") + 1;
    // 362 is an old number for what is now 393, a difference of 31. The other two lie so close to
    // the largest 32-bit number that adding 31 would overflow: 2147483620 + 31 is already too
    // large. Those must end as obsolete blocks.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"362", 393}, {"2147483647", ObsoleteBlockType}, {"2147483620", ObsoleteBlockType}};
    for (const auto& [stored, expected] : cases) {
        std::vector<std::string> edited = old;
        for (std::size_t line = at; line < at + 2; ++line) { // both blocks
            std::string& block = edited[line];
            std::size_t type = 0; // the Type field is the 12th
            for (int commas = 0; commas < 11; ++type)
                commas += block[type] == ',';
            block.replace(type, block.find(',', type) - type, stored);
        }
        // LoadEdited replaces the pointer, so the program of the round before has to go first. In
        // the first round this is null.
        delete loaded;
        ASSERT_NE(LoadEdited(edited), nullptr) << stored;
        for (const char* name : {"A", "B"}) {
            PowerBlock* b = loaded->FindMainPage()->FindPowerBlock(name);
            ASSERT_NE(b, nullptr) << stored;
            EXPECT_EQ(b->type, expected) << stored;
            // A renumbered or obsolete block is no call of an imported application, so no custom
            // type may appear.
            EXPECT_TRUE(b->customType.empty()) << stored;
        }
    }
}

// Output boxes read in the place of their block's outputs keep what was stored (their offset);
// boxes missing, repeated, out of order or of an output the block does not have are made again.
TEST_F(DamagedFileTest, OutputBoxesOutOfPlaceAreMadeAgain)
{
    const std::size_t first = Index(lines, "{GotoBlocks}") + 1;
    // A's id, then A's boxes: "[bit,offset,owner,]" with its id as the owner.
    std::size_t at = Index(lines, "{PowerBlocks}") + 1;
    // Looks for A by its name field, since the blocks need not stand in the order they were made.
    // The ASSERT ends the search at the section's end.
    while (lines[at].find(",A,") == std::string::npos)
        ASSERT_NE(lines[++at], "{EndofPowerBlocks}");
    const std::string& aRecord = lines[at];
    const std::string owner = "," + aRecord.substr(1, aRecord.find(',') - 1) + ",]";
    std::vector<std::size_t> boxes;
    for (std::size_t i = first; lines[i] != "{EndofGotoBlocks}"; ++i)
        if (lines[i].size() > owner.size() && lines[i].compare(lines[i].size() - owner.size(), owner.size(), owner) == 0)
            boxes.push_back(i);
    ASSERT_EQ(boxes.size(), 2u);
    // `kept` tells whether the stored offsets must survive the edit.
    struct Row {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        bool kept;
    };
    // Sets both boxes to offset 7 by replacing the single character after the first comma, which
    // works because the saved offset is the one digit 0.
    auto offsetSeven = [&](std::vector<std::string>& e) {
        for (std::size_t i : boxes)
            e[i].replace(e[i].find(',') + 1, 1, "7");
    };
    const Row rows[] = {
        {"in place", [&](std::vector<std::string>& e) { offsetSeven(e); }, true},
        {"swapped", [&](std::vector<std::string>& e) { offsetSeven(e); std::swap(e[boxes[0]], e[boxes[1]]); }, false},
        {"one missing", [&](std::vector<std::string>& e) { offsetSeven(e); e.erase(e.begin() + long(boxes[1])); }, false},
        {"one repeated", [&](std::vector<std::string>& e) { offsetSeven(e); e.insert(e.begin() + long(boxes[1]), e[boxes[1]]); }, false},
        {"unknown output", [&](std::vector<std::string>& e) { offsetSeven(e); e[boxes[1]].replace(1, e[boxes[1]].find(',') - 1, "30"); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> edited = lines;
        row.edit(edited);
        delete loaded;
        ASSERT_NE(LoadEdited(edited), nullptr);
        PowerBlock* a = loaded->FindMainPage()->FindPowerBlock("A");
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->gotoBlocks.size(), std::size_t(InfoOutputCount(a->info)));
        for (std::size_t i = 0; i < a->gotoBlocks.size(); ++i) {
            EXPECT_EQ(a->gotoBlocks[i]->outputName, OutputName(InfoOutput(a->info, int(i))));
            // One box out of place costs the whole block its stored offsets: all its boxes are
            // made again with offset 0, the one that was in place included.
            EXPECT_EQ(a->gotoBlocks[i]->offset, row.kept ? 7 : 0) << i;
        }
        EXPECT_FALSE(a->GotoBlocksOutOfDate());
        PowerBlock* b = loaded->FindMainPage()->FindPowerBlock("B");
        ASSERT_NE(b, nullptr);
        // B's boxes were not edited and must not suffer from the damage to A's.
        EXPECT_FALSE(b->GotoBlocksOutOfDate());
    }
}

TEST_F(DamagedFileTest, StoredIdCounterIsNotTrusted)
{
    std::vector<std::string> edited = lines;
    // Far below the ids in use, so counting on from it would give out an id that a block already
    // has.
    edited.back() = "1";
    ASSERT_NE(LoadEdited(edited), nullptr);
    std::int32_t largest = loaded->id;
    for (Page* p : loaded->pages)
        for (PowerBlock* b : p->blocks)
            largest = std::max(largest, b->id);
    // GetId() reaches the program's counter through the owner, so a block that only borrows the
    // page is enough to ask for the next id.
    PowerBlock fresh;
    fresh.owner = loaded->FindMainPage();
    EXPECT_GT(fresh.GetId(), largest);
    // The block was never added to the page, so it is detached again before it is destroyed at the
    // end of the scope.
    fresh.owner = nullptr;
}

} // namespace
