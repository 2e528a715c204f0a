// Older program files built byte by byte from their layout, with the engine's part written
// by the real engine in its binary form: every version's records, the engine-only form,
// and damaged files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/lslog.h"
#include "model/uifile.h"
#include "model/uifile_older.h"
#include "model_fixture.h"
#include "temp_dir.h"

namespace {

// Builds old binary program files in memory, loads them with LoadProgramFile and checks the
// resulting model, the messages shown and the questions asked. SetUp links three blocks in a live
// program and has the engine write them; BinaryFile puts a banner before those bytes and the
// designer's records after them, and Load writes the result to disk and reads it back. The records
// have to name the same blocks as the engine's part. The fixture owns the last loaded program, so
// each Load ends the life of the one before.
class Answer : public LoadSaveQuestion {
public:
    // The answer mode is left untouched, unlike with a ticked check box, so a second problem in
    // the same load would be asked about as well and show up in the count.
    int Ask(short*, const std::string& message) override
    {
        asked.push_back(message);
        return answer;
    }
    int answer = 1;
    std::vector<std::string> asked;
};

// Little-endian words and longs, zero-ended texts, as the binary form has them.
struct Bytes {
    std::string data;
    // Only the low sixteen bits are kept, low byte first: -3 becomes 0xfffd, written as fd ff, and
    // 0xFFFF gives two ff bytes.
    Bytes& Word(int v)
    {
        data.push_back(char(v & 0xff));
        data.push_back(char((v >> 8) & 0xff));
        return *this;
    }
    Bytes& Long(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(char((std::uint32_t(v) >> (8 * i)) & 0xff));
        return *this;
    }
    Bytes& Byte(int v)
    {
        data.push_back(char(v));
        return *this;
    }
    Bytes& Text(const std::string& s)
    {
        data += s;
        data.push_back('\0');
        return *this;
    }
    Bytes& Raw(const std::string& s)
    {
        data += s;
        return *this;
    }
};

std::string Banner(const char* versionText)
{
    // The banner has a fixed size and is zero wherever nothing is copied, so the version text at
    // offset 80 ends in a zero without one being written.
    std::string b(BinaryBannerSize, '\0');
    const char banner[] = "Quilpref graphical editor program file.\n\n\x1a";
    std::memcpy(b.data(), banner, sizeof banner); // with its zero byte
    if (versionText)
        std::memcpy(b.data() + 80, versionText, std::strlen(versionText));
    return b;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

class OlderFileTest : public ModelTest {
protected:
    // The base class builds the program first. The gotos are added before the engine's part is
    // taken, so that part holds both connections, Begin to Ann and Ann to Menu.
    void SetUp() override
    {
        ModelTest::SetUp();
        SetLoadSaveLogPath(dir / "qpflslog.txt");
        ResetLoadSaveProblemCount();
        SetLoadSaveQuestion(&question);
        begin = AddBlock(main, 142, "Begin", 0, 0);
        ann = AddBlock(main, 393, "Ann", 0, 0);
        menu = AddBlock(main, 402, "Menu", 0, 0);
        ASSERT_NE(begin->AddGoto(ann, "Start", 0), nullptr);
        ASSERT_NE(ann->AddGoto(menu, "Next", 0), nullptr);
        enginePart = EnginePart();
    }
    // The loaded program is deleted while the base class's hooks are still installed; after a
    // failed load it is null and the delete does nothing.
    void TearDown() override
    {
        SetLoadSaveQuestion(nullptr);
        delete loaded;
        ModelTest::TearDown();
    }
    // qpfWriteProgram is given no program, so the wanted one is made active first. The bytes go
    // through a file in the temporary folder that each call overwrites.
    std::string EnginePart(Program* of = nullptr)
    {
        of = of ? of : program;
        std::string path = dir / "engine.bin";
        std::FILE* f = std::fopen(path.c_str(), "w+b");
        of->Activate();
        EXPECT_EQ(qpfWriteProgram(f, nullptr, 0), 0);
        std::fclose(f);
        return ReadWholeFile(path);
    }
    // The engine's part of a program that has nothing but its main page and the named blocks
    // of type 142.
    std::string BareEnginePart(std::vector<const char*> blocks = {})
    {
        Program bare("bare.ed", 0);
        auto* page = new Page(&bare, "Main", MainPageType, 0);
        bare.AddPage(page);
        for (const char* name : blocks) {
            int retry = 0;
            PowerBlockIcon* icon = BlockIconSet->FindIconByType(142);
            page->Activate();
            page->AddPowerBlock(new PowerBlock(page, name, icon->info, icon, 0, 0, retry));
        }
        return EnginePart(&bare);
    }

    // The three blocks with their gotos and a segment, written as a file of the version.
    std::string BinaryFile(const char* versionText, double v, int gotoBit = 1, int setCount = 5, int annType = 393)
    {
        // Records run in this order: program 356, page 357, blocks 358, gotos 359, a segment 360,
        // output boxes 363, and 0xFFFF with the program's id 90 to close. Later records refer to
        // earlier ones by id, so block 2 names page 1, goto 5 names blocks 2 and 3, and the
        // segment names goto 5.
        Bytes b;
        b.Raw(Banner(versionText)).Raw(enginePart);
        b.Word(356).Long(90);
        b.Word(357).Long(1).Text("Main").Word(0);
        auto sets = [&](Bytes& r) {
            // Two output sets follow each block's flags. After 2.02 each is a count byte and that
            // many bytes, the first set starting with ff; 2.02 has two sets of four bytes, and
            // earlier versions have only the first.
            if (v > 2.02) {
                r.Byte(setCount);
                for (int i = 0; i < setCount; ++i)
                    r.Byte(i == 0 ? 0xff : 0);
                r.Byte(5).Raw(std::string(5, '\0'));
            } else {
                r.Raw(std::string("\xff\0\0\0", 4));
                if (v == 2.02)
                    r.Raw(std::string(4, '\0'));
            }
        };
        // A type above 335 was numbered one lower up to 2.03.
        auto type = [&](int t) { return v <= 2.03 && t > 336 ? t - 1 : t; };
        struct B {
            int id;
            const char* name;
            const char* desc;
            int x, y, t;
        };
        for (B blk : {B{2, "Begin", "", 10, 20, 142}, B{3, "Ann", "Welcome", -5, 300, annType}, B{4, "Menu", "", 40, 50, 402}}) {
            b.Word(358).Long(blk.id).Text(blk.name).Text(blk.desc).Word(blk.x).Word(blk.y).Word(2 | 4 | 8);
            sets(b);
            b.Long(1).Word(type(blk.t));
            if (blk.t < -99 || blk.t == 409)
                b.Text("Lib.12");
        }
        // Gotos were numbered four lower up to 2.01.
        auto bit = [&](int n) { return v <= 2.01 ? n - 4 : n; };
        // Goto 5 runs from block 2 to block 3 with colour ff. Output 1 is written as -3 up to
        // 2.01, so its word is fffd.
        b.Word(359).Long(5).Word(bit(gotoBit)).Word(0x00ff).Word(0).Long(2).Long(3);
        b.Word(359).Long(6).Word(bit(1)).Word(0).Word(0).Long(3).Long(4);
        b.Word(360).Word(10).Word(20).Word(-3).Word(20).Long(5);
        // Every output's box; Ann's "Next" box is moved by 7.
        for (auto [block, id] : {std::pair{begin, 2}, std::pair{ann, 3}, std::pair{menu, 4}})
            for (int i = 0; i < InfoOutputCount(block->info); ++i) {
                // After 2.0 a box names its output by bit, in 2.0 by its text. The bit is written
                // as it is, without the shift that the goto records of 2.01 have.
                const PowerBlockOutput& o = InfoOutput(block->info, i);
                int offset = id == 3 && std::string(OutputName(o)) == "Next" ? 7 : 0;
                if (v <= 2.0)
                    b.Word(363).Text(OutputName(o)).Word(offset).Long(id);
                else
                    b.Word(363).Word(o.bit).Word(offset).Long(id);
            }
        b.Word(0xFFFF).Long(90);
        return b.data;
    }

    // Messages are cleared first so that Texts shows this load alone. The result is null when the
    // load fails, and pointers from an earlier load are dead after the call.
    Program* Load(const std::string& content)
    {
        std::string path = dir / "old.qpf";
        WriteFile(path, content);
        hooks.messages.clear();
        delete loaded;
        loaded = LoadProgramFile(path.c_str());
        return loaded;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        // A message with an id is listed as its number, so id 58 reads "58"; one with id 0 is
        // listed by its text.
        for (const auto& m : hooks.messages)
            t.push_back(m.id ? std::to_string(m.id) : m.text);
        return t;
    }

    TempDir dir;
    Answer question;
    PowerBlock *begin = nullptr, *ann = nullptr, *menu = nullptr;
    std::string enginePart;
    Program* loaded = nullptr;
};

const std::string kReadError = "Error reading file or unexpected end of file";

TEST_F(OlderFileTest, EveryVersionLoadsItsRecords)
{
    // Up to 2.01 the lines are expected to need routing again and Ann's box offset of 7 to be
    // lost; from 2.02 on the file's routes and offsets stand.
    struct Row {
        const char* text;
        double v;
        bool boxesAttached;
        bool routed;
    };
    for (Row row : {Row{"V2.0", 2.0, false, true}, Row{"V2.01", 2.01, false, true}, Row{"V2.02", 2.02, true, false},
                    Row{"V2.03", 2.03, true, false}, Row{"V2.04", 2.04, true, false}}) {
        SCOPED_TRACE(row.text);
        std::string file = BinaryFile(row.text, row.v);
        // The fixtures seed the program-file fuzzer (its first byte picks the answers).
        if (const char* seeds = std::getenv("QUILL_WRITE_FUZZ_SEEDS")) {
            WriteFile(std::string(seeds) + "/binary-" + std::string(row.text + 1), "\x01" + file);
            WriteFile(std::string(seeds) + "/engine-only", "\x01" + enginePart);
        }
        Program* p = Load(file);
        ASSERT_NE(p, nullptr) << (hooks.messages.empty() ? "" : hooks.messages[0].text);
        EXPECT_TRUE(Texts().empty());
        EXPECT_FALSE(p->IsModified());
        Page* m = p->FindMainPage();
        ASSERT_NE(m, nullptr);
        PowerBlock* a = m->FindPowerBlock("Ann");
        PowerBlock* b = m->FindPowerBlock("Begin");
        ASSERT_TRUE(a && b && m->FindPowerBlock("Menu"));
        EXPECT_EQ(a->type, 393);
        EXPECT_EQ(a->description, "Welcome");
        EXPECT_EQ(a->x, 0); // negative positions become 0
        EXPECT_EQ(a->y, 300);
        EXPECT_EQ(b->flags & (2 | 4), 0);
        EXPECT_EQ(b->flags & 8, 8);
        Goto* start = b->FindGoto("Start");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->target, a);
        EXPECT_EQ(start->colour, 0xff);
        EXPECT_EQ(start->NeedsRouting(), row.routed);
        ASSERT_EQ(start->segments.size(), 1u);
        EXPECT_EQ(start->segments[0]->toX, -3); // sixteen bits, signed
        EXPECT_EQ(qpfGetGotoConnection(b->handle, b->EngineOutputIndex(b->OutputIndex("Start"))), a->handle);
        ASSERT_NE(a->FindGoto("Next"), nullptr);
        // Boxes: attached ones keep their offset; unattached ones are made afresh.
        ASSERT_FALSE(a->gotoBlocks.empty());
        EXPECT_EQ(a->gotoBlocks.size(), std::size_t(InfoOutputCount(a->info)));
        EXPECT_EQ(a->FindGotoBlock("Next")->offset, row.boxesAttached ? 7 : 0);
    }
}

// Up to 2.03 a type above 335 is raised by one: 392 at 2.03 is an Announcement, at 2.04 a
// type nobody knows.
TEST_F(OlderFileTest, TypesAreRaisedUpTo203Only)
{
    // The same bytes at 2.03 and at 2.04, with Ann's type written as 392.
    std::string at203 = BinaryFile("V2.03", 2.03);
    Program* p = Load(at203);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FindMainPage()->FindPowerBlock("Ann")->type, 393);
    std::string v204 = at203;
    // 2.03 and 2.04 share the output-set layout, so changing five banner bytes is enough to have
    // the same records read by the later rule: 392 stays 392 and matches no known type.
    std::memcpy(v204.data() + 80, "V2.04", 5);
    p = Load(v204);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FindMainPage()->FindPowerBlock("Ann")->type, ObsoleteBlockType);
    EXPECT_EQ(p->FindMainPage()->FindPowerBlock("Begin")->type, 142); // 142 is not above 335
}

// A type below -99 that is neither a SuperBlock call nor a custom block is obsolete.
TEST_F(OlderFileTest, AnUnknownCustomTypeIsObsolete)
{
    // -150 is below -99, so the record also holds the text Lib.12. The type and the info are both
    // replaced, and the block itself stays on the page.
    Program* p = Load(BinaryFile("V2.04", 2.04, 1, 5, -150));
    ASSERT_NE(p, nullptr);
    PowerBlock* ann = p->FindMainPage()->FindPowerBlock("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->type, ObsoleteBlockType);
    EXPECT_EQ(ann->info, ObsoletedInfo());
}

TEST_F(OlderFileTest, AnUnknownGotoBitWarnsOnce)
{
    // Bit 30 is to match no output of Begin. The load still succeeds: the goto is kept under the
    // name Obsolete, and one text message names its block.
    Program* p = Load(BinaryFile("V2.04", 2.04, 30));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unknown or obsolete goto encountered in PowerBlock Begin."});
    EXPECT_NE(p->FindMainPage()->FindPowerBlock("Begin")->FindGoto("Obsolete"), nullptr);
}

TEST_F(OlderFileTest, EngineOnlyFileIsLaidOutOnMain)
{
    // The engine's part alone brings no block records with positions, so the loader places the
    // blocks itself: y stays 50 and x grows by 256, giving 50, 306 and 562.
    Program* p = Load(enginePart);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(p->IsModified()); // saved in the text form next time
    Page* m = p->FindMainPage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, "Main");
    struct Want {
        const char* name;
        int x, y;
    };
    for (Want w : {Want{"Begin", 50, 50}, Want{"Ann", 306, 50}, Want{"Menu", 562, 50}}) {
        PowerBlock* b = m->FindPowerBlock(w.name);
        ASSERT_NE(b, nullptr) << w.name;
        EXPECT_EQ(b->x, w.x) << w.name;
        EXPECT_EQ(b->y, w.y) << w.name;
    }
    EXPECT_EQ(m->FindPowerBlock("Begin")->FindGoto("Start")->target, m->FindPowerBlock("Ann"));
    std::string saved = dir / "saved.ed";
    ASSERT_EQ(SaveProgramFile(saved.c_str(), p), 1);
    delete loaded;
    loaded = LoadProgramFile(saved.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->FindMainPage()->FindPowerBlock("Menu"), nullptr);
}

TEST_F(OlderFileTest, DamagedFilesFailWithTheirMessage)
{
    std::string good = BinaryFile("V2.04", 2.04);
    std::string noV = good;
    std::memset(noV.data() + 80, 0, 12);
    // 357 stands where 356 belongs; the substr skips the banner, the engine part and the two bytes
    // of the word it replaces.
    std::string wrongWord = Banner("V2.04") + enginePart + Bytes().Word(357).data + good.substr(BinaryBannerSize + enginePart.size() + 2);
    std::string count6 = BinaryFile("V2.04", 2.04, 1, 6);
    std::string unknown = Banner("V2.04") + enginePart + Bytes().Word(356).Long(1).Word(999).data;
    // The block names page 77, but no page record came before it. The two zero bytes are empty
    // output sets.
    std::string danglingPage = Banner("V2.04") + enginePart +
                               Bytes().Word(356).Long(1).Word(358).Long(2).Text("Begin").Text("").Word(0).Word(0).Word(0).Byte(0).Byte(0).Long(77).Word(142).data;
    std::string longName = Banner("V2.04") + enginePart + Bytes().Word(356).Long(1).Word(357).Long(1).Text(std::string(40, 'P')).Word(0).data;
    struct Row {
        const char* title;
        std::string content;
        std::vector<std::string> messages;
    };
    // Bad values inside a page or block record show message 58 and then the read error. An unknown
    // record type shows its own text alone, and trouble in the banner or the first word gives only
    // the read error.
    for (const Row& row : {Row{"short banner", good.substr(0, 60), {kReadError}},
                           Row{"no version", noV, {kReadError}},
                           Row{"wrong first word", wrongWord, {kReadError}},
                           Row{"output-set count 6", count6, {"58", kReadError}},
                           Row{"unknown record", unknown, {"Unknown record type in file.  Can not load program."}},
                           Row{"dangling page id", danglingPage, {"58", kReadError}},
                           Row{"page name too long", longName, {"58", kReadError}},
                           Row{"not a program at all", std::string(200, 'x'), {kReadError}}}) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(Load(row.content), nullptr);
        EXPECT_EQ(Texts(), row.messages);
    }
}

TEST_F(OlderFileTest, ACutFileNeverLoads)
{
    std::string good = BinaryFile("V2.04", 2.04);
    // Each length from 0 to one byte short is tried, so even losing the last byte of the closing
    // id has to fail, and with a message.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(Load(good.substr(0, n)), nullptr) << n;
        ASSERT_FALSE(hooks.messages.empty()) << n;
    }
}

TEST_F(OlderFileTest, ADuplicateIdIsAskedAbout)
{
    std::string good = BinaryFile("V2.04", 2.04);
    // A second page record under the id of "Main".
    std::string head = Banner("V2.04") + enginePart + Bytes().Word(356).Long(90).Word(357).Long(1).Text("Main").Word(0).data;
    // head has to equal the start of good byte for byte, or the substr would resume in the middle
    // of a record.
    std::string dup = head + Bytes().Word(357).Long(1).Text("Main").Word(0).data + good.substr(head.size());
    question.answer = 1;
    Program* p = Load(dup);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_NE(question.asked[0].find("Main. Could not load this PowerBlock.  It may be dropped.\n Continue Loading?"),
              std::string::npos);
    EXPECT_EQ(p->pages.size(), 1u);
    question.answer = 0;
    question.asked.clear();
    EXPECT_EQ(Load(dup), nullptr);
    EXPECT_EQ(question.asked.size(), 1u);
}

// A page or block record repeated under a new id finds the engine object of the first one:
// the repeat is dropped after a question that names it, though the dropped object is gone
// by the time the question is asked.
TEST_F(OlderFileTest, ARecordRepeatedUnderANewIdIsDropped)
{
    auto page = [](int id) { return Bytes().Word(357).Long(id).Text("Main").Word(0).data; };
    // A name too long to be kept inside its string object, so a freed block loses it.
    const char* const blockName = "MorningAnnouncement";
    auto block = [&](int id) {
        // The two zero bytes are output sets with a count of 0. The 1 is the page's id, so page(1)
        // has to come first.
        return Bytes().Word(358).Long(id).Text(blockName).Text("").Word(0).Word(0).Word(0).Byte(0).Byte(0).Long(1).Word(142).data;
    };
    const std::string head = Banner("V2.04"), programRecord = Bytes().Word(356).Long(90).data;
    const std::string tail = Bytes().Word(0xFFFF).Long(90).data;
    struct Row {
        const char* title;
        std::string content;
        const char* named;
        std::size_t blocks;
    };
    // Each row repeats a record under an unused id, 8 for the page and 9 for the block, so it is
    // the engine's object and not the id that clashes.
    for (const Row& row : {Row{"page", head + BareEnginePart() + programRecord + page(1) + page(8) + tail, "Main", 0},
                           Row{"block", head + BareEnginePart({blockName}) + programRecord + page(1) + block(2) + block(9) + tail,
                               blockName, 1}}) {
        SCOPED_TRACE(row.title);
        // The smallest shape of it seeds the program-file fuzzer (its first byte: go on).
        if (const char* seeds = std::getenv("QUILL_WRITE_FUZZ_SEEDS"))
            WriteFile(std::string(seeds) + "/binary-repeated-" + row.title, "\x01" + row.content);
        question.answer = 1;
        question.asked.clear();
        Program* p = Load(row.content);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(question.asked.size(), 1u);
        EXPECT_NE(question.asked[0].find(std::string(row.named) + ". Could not load this PowerBlock."), std::string::npos)
            << question.asked[0];
        EXPECT_EQ(p->pages.size(), 1u);
        EXPECT_EQ(p->FindMainPage()->blocks.size(), row.blocks);
    }
}

} // namespace
