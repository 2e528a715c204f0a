// The engine's part of the program file: written, read back into a new program and
// compared; damaged parts give an error code and leave the program as it was.
#include "engine_fixture.h"
#include "memory_stream.h"
#include "records_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// build() makes 142 and 396 first, as Begin and End, so its loop skips them here and makes the
// other 24 under names such as T393.
const int kAllTypes[] = {393, 394, 395, 396, 397, 398, 399, 400, 401, 402, 403, 404, 405,
                         406, 407, 408, 142, 409, 410, 411, 412, 413, 414, 415, 289, 181};

// Everything the engine can say about a program through its calls, as lines.
std::vector<std::string> describe(qpfHandleType* program) {
    // Most calls below take no program and work on the active one. The program stays active
    // afterwards, so callers that go on with another must activate it themselves.
    qpfActivateProgram(program);
    std::vector<std::string> out;
    const char* pages[16] = {};
    int np = qpfGetAllPageNames(pages, 16);
    for (int i = 0; i < np; ++i)
        out.push_back(std::string("page ") + pages[i] + " " +
                      std::to_string(qpfGetPageType(program, pages[i])));
    // Sized beforehand, because qpfGetAllPBSymbols gets only a pointer and cannot know how much
    // room there is.
    std::vector<qpfHandleType*> blocks(static_cast<size_t>(qpfGetNumPBs()));
    qpfGetAllPBSymbols(blocks.data());
    for (auto* b : blocks) {
        int type = qpfGetPBType(b);
        std::string line = std::string("block ") + qpfGetSymbolName(b) + " " + std::to_string(type) +
                           " finished " + std::to_string(qpfIsPowerBlockFinished(b));
        // Outputs are numbered from 0 and the first null name ends them, so a block without exits
        // adds nothing to its line.
        for (int n = 0;; ++n) {
            const char* out_name = qpfSDOGetOutputDataName(type, n, b);
            if (!out_name) break;
            line += std::string(" [") + out_name + "->" + qpfSDOGetOutputDataConnection(type, n, b) + "]";
        }
        out.push_back(line);
    }
    for (int kind : {35, 21}) {
        std::vector<Symbol*> syms(static_cast<size_t>(qpfGetTreeSize(kind)));
        qpfGetATypeOfSymbols(syms.data(), kind);
        for (auto* s : syms) {
            std::string line = std::string("symbol ") + s->name + " " + std::to_string(s->ItemID) +
                               " refs " + std::to_string(s->RefCnt);
            // Only symbols of kind 35 hold a chain of ItemDataBlock. Those of kind 21 hold a
            // ResPermData, which must not be walked as one.
            if (kind == 35)
                for (auto* blk = static_cast<ItemDataBlock*>(s->Variable); blk; blk = blk->next)
                {
                    line += std::string(" (") + std::to_string(blk->media) + ":" +
                            (blk->description ? blk->description : "");
                    // A file part starts with a two-byte flag. With 0 a file name follows as text,
                    // otherwise the handle of a variable. The handle sits at offset 2, unaligned
                    // for a pointer, hence memcpy.
                    if (auto* part = static_cast<const char*>(blk->filePart)) {
                        short flag;
                        memcpy(&flag, part, 2);
                        qpfHandleType* var = nullptr;
                        if (flag) memcpy(&var, part + 2, sizeof var);
                        // The variable is printed by name, not by address: a program and its copy
                        // may hold different handles and still compare equal.
                        line += flag ? std::string(" var ") + qpfGetVariableInfo(var)->name
                                     : std::string(" file ") + (part + 2);
                    }
                    line += ")";
                }
            out.push_back(line);
        }
    }
    const char** libs = nullptr;
    int nl = qpfGetRLList(program, &libs);
    for (int i = 0; i < nl; ++i) out.push_back(std::string("library ") + libs[i]);
    return out;
}

class ProgramFileTest : public EngineTest {
protected:
    // A program with every block type, a SuperBlock and a verification page, connections,
    // parameters with awkward texts, items and a list.
    void build() {
        auto* begin = block(142, "Begin");
        block(396, "End");
        auto* prev = begin;
        for (int type : kAllTypes) {
            if (type == 142 || type == 396) continue;
            std::string name = "T" + std::to_string(type);
            auto* b = block(type, name.c_str(), type == 409 ? "Sales.1234" : nullptr);
            ASSERT_NE(b, nullptr) << type;
            // Chains the blocks through output 0. After a block without that output prev stays
            // where it was, so its output 0 is connected a second time, to the next block, and
            // that must be accepted too.
            ASSERT_EQ(qpfCreateGoto(prev, b, 0), qpfOK) << type;
            if (qpfSDOGetOutputDataName(type, 0, b)) prev = b;  // End and Continue lead nowhere
        }
        setText(qpfFindPowerBlock("T402", 1, 0), 402, "ValidKeys", "12*#");
        // The comma separates fields, the tilde starts an escape and CR LF would end the line, so
        // this text survives only if all of them are escaped on writing and restored on reading.
        setText(qpfFindPowerBlock("T394", 1, 0), 394, "Extension", "a,b~c\r\nd");
        int retry = 0;
        // Gives a name with a space that differs from the one at creation. The damaged-part test
        // later uses it as the repeated name.
        ASSERT_EQ(qpfRenamePowerBlock(qpfFindPowerBlock("T393", 1, 0), "Welcome Message", retry), 0);

        // A new page becomes the active one, so the blocks that follow land on it. That is also
        // why a second "Begin" is possible: names need to be unique only within a page.
        ASSERT_NE(qpfCreatePage("Lookup", 1, 0), nullptr);
        auto* sb = block(142, "Begin");
        auto* found = block(181, "Found");
        qpfCreateGoto(sb, found, 0);
        qpfSetPageType(program, "Lookup", 1);
        auto* check = qpfCreatePage("Verify", 2, 0);
        ASSERT_NE(check, nullptr);
        // Renamed so that the file has to carry the present name. The damaged-part test looks for
        // "[PAGE,Check,2,".
        ASSERT_EQ(qpfRenamePage(check, "Check", 2, 0), qpfOK);
        block(142, "Begin");
        block(181, "Success");
        block(181, "Failure");
        // Back to the first page, or CallLookup would land on Check and "End" would be looked up
        // there.
        qpfActivatePage(main);
        auto* call = block(-101, "CallLookup", "Lookup");
        qpfCreateGoto(call, qpfFindPowerBlock("End", 1, 0), 0);

        // calloc leaves each field not set here null or zero, which ends the chain at confirm and
        // gives confirm no description. The records are handed to the engine with the symbol, and
        // the test does not free them.
        auto* item = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
        item->description = strdup("Good, morning~");
        auto* confirm = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
        confirm->media = item->media = 3;
        item->next = confirm;
        Symbol* s = nullptr;
        ASSERT_EQ(qpfAddSymbol(s, "PriceList", 35, 1, 40, 1, 0, item), 1);
        // Set by hand, so that the round trip has a particular count to carry over.
        s->RefCnt = 2;
        auto* rp = static_cast<ResPermData*>(malloc(sizeof(ResPermData)));
        *rp = {7, 3};
        ASSERT_EQ(qpfAddSymbol(s, "RP7", 21, 1, 7, 1, 0, rp), 1);
        auto* counter = qpfAddVariable("Counter", 1, "0");
        ASSERT_NE(counter, nullptr);
        // A sentence of two segments: a recording file and a number spoken from a variable.
        auto* seg1 = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
        auto* seg2 = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
        seg1->next = seg2;
        seg2->segmentType = 9;
        // The zeroed bytes supply both the flag 0 and the end of the text: 2 for the flag, 9 for
        // "hello.vox" and 1 for the terminator make 12 of the 16.
        auto* file = static_cast<char*>(calloc(16, 1));
        strcpy(file + 2, "hello.vox");
        seg1->filePart = file;
        // Flag 1 followed by the handle itself, 10 bytes where pointers take 8.
        auto* varPart = static_cast<char*>(calloc(2 + sizeof(void*), 1));
        short flag = 1;
        memcpy(varPart, &flag, 2);
        memcpy(varPart + 2, &counter, sizeof counter);
        seg2->filePart = varPart;
        ASSERT_EQ(qpfAddSymbol(s, "Main$Hello", 35, 1, 0, 1, 0, seg1), 1);
    }

    // A null FILE pointer with a stream selects the text form. The program is activated first
    // because qpfWriteProgram does not take one.
    std::vector<std::string> write() {
        MemoryLineStream out;
        qpfActivateProgram(program);
        EXPECT_EQ(qpfWriteProgram(nullptr, &out, 0), qpfOK);
        return out.lines;
    }
};

}  // namespace

TEST_F(ProgramFileTest, TextPartRoundTripsThroughANewProgram) {
    build();
    auto before = describe(program);
    auto lines = write();
    lines.push_back("{Program}");  // the designer's part follows; the engine must stop before it

    // Adding a program makes it the active one, so the read below fills the copy and not the
    // program just written.
    auto* copy = qpfAddProgram(nullptr, 0);
    MemoryLineStream in;
    in.lines = lines;
    ASSERT_EQ(qpfReadProgram(nullptr, &in, 0, nullptr), qpfOK);
    // pos is the next unread line, so the marker must not have been consumed.
    EXPECT_EQ(in.lines[in.pos], "{Program}");
    EXPECT_EQ(describe(copy), before);
    // The engine's part of the copy is the same text, so nothing was lost or changed.
    qpfActivateProgram(copy);
    MemoryLineStream again;
    qpfWriteProgram(nullptr, &again, 0);
    // Drops the marker added above, which the engine did not write.
    lines.pop_back();
    EXPECT_EQ(again.lines, lines);

    // Loading makes every page and block findable by name, and connections the designer
    // makes again from its own part are accepted.
    EXPECT_NE(qpfFindPage("Check"), nullptr);
    auto* begin = qpfFindPowerBlock("Begin", 1, 0);
    auto* next = qpfGetGotoConnection(begin, 0);
    ASSERT_NE(next, nullptr);
    // The loaded connection exists already; making the same one again must succeed, not count as a
    // duplicate.
    EXPECT_EQ(qpfCreateGoto(begin, next, 0), qpfOK);
    auto off = qpfSDOGetSymbolOffset(394, "Extension");
    EXPECT_STREQ(static_cast<char*>(qpfSDOGetSymbolPtr(394, "Extension",
                                                       qpfFindPowerBlock("T394", 1, 0), off)),
                 "a,b~c\r\nd");
    qpfRemoveProgram(copy);
}

TEST_F(ProgramFileTest, BinaryPartRoundTripsAndLeavesTheFileAfterIt) {
    build();
    auto before = describe(program);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    qpfActivateProgram(program);
    ASSERT_EQ(qpfWriteProgram(f, nullptr, 0), qpfOK);
    std::fputs("designer", f);
    // Going back to the start also meets the C rule that a stream open for both must be
    // repositioned between writing and reading.
    std::rewind(f);
    auto* copy = qpfAddProgram(nullptr, 0);
    ASSERT_EQ(qpfReadProgram(f, nullptr, 0, nullptr), qpfOK);
    // fgets reads on from where the engine left the file, so taking one byte too many or too few
    // changes this text.
    char rest[16] = {};
    std::fgets(rest, sizeof rest, f);
    EXPECT_STREQ(rest, "designer");
    EXPECT_EQ(describe(copy), before);
    std::fclose(f);
    qpfRemoveProgram(copy);
}

TEST_F(ProgramFileTest, DamagedPartsGiveAnErrorAndChangeNothing) {
    build();
    auto lines = write();
    auto* copy = qpfAddProgram(nullptr, 0);
    // The copy gets content of its own, since an empty program could not show that a failed read
    // had removed something.
    ASSERT_NE(qpfCreatePage("Main", 1, 0), nullptr);
    int retry = 0;
    qpfCreatePowerBlock(393, "Survivor", retry, nullptr);
    auto before = describe(copy);

    // Takes the lines by value, so each case damages its own copy. Any error code will do here;
    // what counts is that the description stays the same.
    auto reject = [&](std::vector<std::string> damaged, const std::string& what) {
        MemoryLineStream in;
        in.lines = std::move(damaged);
        qpfActivateProgram(copy);
        EXPECT_NE(qpfReadProgram(nullptr, &in, 0, nullptr), qpfOK) << what;
        EXPECT_EQ(describe(copy), before) << what;
    };
    // Cut off after every line.
    for (size_t n = 0; n < lines.size(); ++n)
        reject(std::vector<std::string>(lines.begin(), lines.begin() + long(n)), "cut at " + std::to_string(n));

    // Changes the first line that holds the text and fails the test when there is none, so a
    // changed format cannot leave a case without its damage.
    auto replaced = [&](const std::string& from, const std::string& to) {
        auto copyLines = lines;
        for (auto& l : copyLines)
            if (l.find(from) != std::string::npos) {
                l.replace(l.find(from), from.size(), to);
                return copyLines;
            }
        ADD_FAILURE() << "no line holds " << from;
        return copyLines;
    };
    // build() makes three pages, Main, Lookup and Check, so a count of 4 promises one that never
    // comes.
    reject(replaced("[QuillCore,1,3,", "[QuillCore,1,4,"), "page count");
    reject(replaced(",T402,402,", ",T402,9999,"), "unknown type");
    reject(replaced(",T402,402,", ",T402,abc,"), "type not a number");
    reject(replaced("[PAGE,Check,2,", "[PAGE,Check,7,"), "page kind");
    // T402 gets the name that the renamed T393 already has on the same page.
    reject(replaced(",T402,402,", ",Welcome Message,402,"), "repeated block name");
    reject(replaced("<0,Start,", "<0,NoSuchOutput,"), "unknown output");
    auto dangling = lines;
    // Goes in before the last line to stay inside the part; no block has the number 99999.
    dangling.insert(dangling.end() - 1, "<0,Start,99999,>");
    reject(dangling, "dangling connection");
    auto extra = lines;
    extra.insert(extra.begin() + 4, "[PAGE,Extra,1,0,]");
    reject(extra, "more pages than counted");
    auto garbage = lines;
    garbage[5] = "[PAGE,Bad~x,1,0,]";
    reject(garbage, "bad escape");
    // Each field ends with a comma, the last one too, so "0]" is an unfinished field and not a
    // shorter way to write it.
    reject(replaced("[PAGE,Check,2,0,]", "[PAGE,Check,2,0]"), "a last field without its separator");
    reject(replaced("[PAGE,Check,2,0,]", "[PAGE,Check,2,0,~]"), "an escape cut by the closing mark");
    reject(replaced("[PAGE,Check,2,0,]", "[PAGE,Check,2,0,]x"), "text after the closing mark");
    qpfRemoveProgram(copy);
}

TEST_F(ProgramFileTest, AFileOfOnlyTheEnginePartLetsTheDesignerMakeItsMainPage) {
    build();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    qpfActivateProgram(program);
    ASSERT_EQ(qpfWriteProgram(f, nullptr, 0), qpfOK);
    std::rewind(f);
    auto* copy = qpfAddProgram(nullptr, 0);
    ASSERT_EQ(qpfReadProgram(f, nullptr, 0, nullptr), qpfOK);
    std::fclose(f);
    // The loaded part already has a Main page. The first create call after loading hands that page
    // back instead of refusing the name, so the designer can go on as if it had made it; the
    // second call is refused as a duplicate.
    auto* mainPage = qpfCreatePage("Main", 1, 0);
    ASSERT_NE(mainPage, nullptr);
    EXPECT_EQ(mainPage, qpfFindPage("Main"));
    EXPECT_EQ(qpfCreatePage("Main", 1, 0), nullptr);  // only once
    int blocks = 0;
    // Each call returns the next block and null ends the walk, so the position is kept between
    // calls.
    while (auto* d = qpfGetPowerBlockInfo(copy)) {
        EXPECT_EQ(qpfIsPBInPage(d->handle, nullptr), 1);
        ++blocks;
    }
    // A loose lower bound: build() makes 32 blocks, 27 of them on Main.
    EXPECT_GT(blocks, 20);
    qpfRemoveProgram(copy);
}

TEST_F(ProgramFileTest, ABinaryPartWithBytesAfterItsLastLineIsRejectedAndChangesNothing) {
    build();
    std::string text;
    for (auto& l : write()) text += l + "\n";
    // A well-formed line, and the length below counts it, so only its place after the end of the
    // part can be the reason for refusal.
    text += "[PAGE,Stray,1,0,]\n";
    auto n = std::uint32_t(text.size());
    // The length goes out lowest byte first, whatever the machine's own order: 300 would become
    // 44, 1, 0, 0.
    const unsigned char len[4] = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                                  std::uint8_t(n >> 24)};
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite("QPFB", 1, 4, f);
    std::fwrite(len, 1, 4, f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);

    auto* copy = qpfAddProgram(nullptr, 0);
    ASSERT_NE(qpfCreatePage("Main", 1, 0), nullptr);
    int retry = 0;
    qpfCreatePowerBlock(393, "Survivor", retry, nullptr);
    auto before = describe(copy);
    // The code is checked exactly here, unlike in the damaged text parts.
    EXPECT_EQ(qpfReadProgram(f, nullptr, 0, nullptr), qpfErrFormat);
    EXPECT_EQ(describe(copy), before);
    std::fclose(f);
    qpfRemoveProgram(copy);
}

// The part's numbers as the C library reads them, the plain ones taken on a shorter way: the
// same value, and the same refusal of blanks, signs and overflow.
TEST(PartNumbers, ReadAsTheLibraryReadsThem) {
    struct Case {
        const char* text;
        bool ok;
        long value;
    };
    // Eighteen digits always fit a 64-bit long, while nineteen may not: 9223372036854775807 is the
    // largest value and one more must be refused, not wrapped or clamped. The long rows need a
    // long of 64 bits.
    const Case cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"007", true, 7},
        {"-32768", true, -32768},
        {"999999999999999999", true, 999999999999999999L},
        {"-999999999999999999", true, -999999999999999999L},
        {"9223372036854775807", true, 9223372036854775807L},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"\t5", true, 5},  // the library skips a tab, as before
        {"5 ", false, 0},
        {"5x", false, 0},
        {"x5", false, 0},
        {"123456789012345678901", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a call that reports success without storing a value is noticed.
        // After a refusal the value is not looked at.
        long v = -1;
        EXPECT_EQ(quillcore::toLong(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        }
    }
}
