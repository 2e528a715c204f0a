// The build: run files read back by an independent checker that follows every exit, the
// refusal of incomplete programs, and library files imported into another program.
#include "engine_fixture.h"
#include "runfile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>
#include <temp_folder.h>

namespace fs = std::filesystem;

namespace {

// Reads a run file on its own terms: header, checksum, and every exit leading to a block.
struct RunFile {
    // Empty when the file passed every check. The other members may be only partly filled when it
    // is set, so tests look at it first.
    std::string error;
    long app = 0;
    std::map<long, std::string> blocks;            // index -> "type name"
    // Outer key is the block's index as in blocks, inner key the parameter's name.
    std::map<long, std::map<std::string, std::string>> params;
    // The target stays text because "-" stands for an exit that is not connected.
    std::vector<std::tuple<long, std::string, std::string>> exits;  // block, output, target
    std::vector<std::string> libs, exportedPages;
    // Holds only blocks that call something; a "-" in the file leaves no entry.
    std::map<long, std::string> calls;
};

// The common reflected CRC-32, worked out bit by bit without a table: it starts from all ones and
// is inverted at the end, so "123456789" gives CBF43926. It shares no code with quillcore::crc32,
// so an error there cannot hide itself.
std::uint32_t crc(const std::string& s) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// Checks from the outside in: checksum, header, records, END, then the exits. The first failure
// sets the error and returns, so later steps can rely on the earlier ones.
RunFile check(const fs::path& path) {
    RunFile r;
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string all = ss.str();
    // The last occurrence counts, as the same text might also stand inside a record. The sum
    // covers all bytes before it.
    size_t cut = all.rfind("CHECKSUM\t");
    if (cut == std::string::npos) return r.error = "no checksum", r;
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08X", crc(all.substr(0, cut)));
    // Comparing the whole rest of the file means exactly eight upper-case digits and one newline;
    // anything after the checksum line is an error too.
    if (all.substr(cut) != "CHECKSUM\t" + std::string(sum) + "\n") return r.error = "bad checksum", r;
    std::istringstream in(all.substr(0, cut));
    std::string line;
    long current = -1;
    bool ended = false;
    std::getline(in, line);
    if (line != "QUILLRUN\t1") return r.error = "bad header " + line, r;
    while (std::getline(in, line)) {
        // getline yields no field after a trailing tab, so a parameter with an empty value arrives
        // as two fields, not three. The PARAM branch tests the size for that reason.
        std::vector<std::string> t;
        std::stringstream ls(line);
        std::string x;
        while (std::getline(ls, x, '\t')) t.push_back(x);
        if (t.empty()) return r.error = "empty line", r;
        if (t[0] == "APP") r.app = std::atol(t[2].c_str());
        else if (t[0] == "LIB") r.libs.push_back(t[2]);
        else if (t[0] == "PAGE" && t[4] == "1") r.exportedPages.push_back(t[2]);
        else if (t[0] == "BLOCK") {
            // PARAM and EXIT lines carry no block number and belong to the latest BLOCK line, so
            // the order of lines matters.
            current = std::atol(t[1].c_str());
            r.blocks[current] = t[3] + " " + t[4];
            if (t[5] != "-") r.calls[current] = t[5];
        } else if (t[0] == "PARAM") r.params[current][t[1]] = t.size() > 2 ? t[2] : "";
        else if (t[0] == "EXIT") r.exits.emplace_back(current, t[1], t[2]);
        else if (t[0] == "END") ended = true;
    }
    if (!ended) return r.error = "no END", r;
    // Checked only after the whole file is read, because an exit may lead to a block that is
    // listed further down.
    for (auto& [from, output, to] : r.exits)
        if (to != "-" && !r.blocks.count(std::atol(to.c_str())))
            return r.error = "exit " + output + " leads to no block", r;
    return r;
}

class BuildTest : public EngineTest {
protected:
    // The engine is set up before the library path is given to it, and TearDown undoes the steps
    // in the opposite order.
    void SetUp() override {
        EngineTest::SetUp();
        const std::string tmpl = quill::testing::MakeTempFolder("quillcore-build-");
        ASSERT_FALSE(tmpl.empty());
        dir = tmpl;
        // Libraries are looked up in the test's own folder, where LibraryIsImportedUsedAndRemoved
        // puts its .rll file.
        qpfSetLibraryPath(dir.c_str());
    }
    void TearDown() override {
        // The path lives in the engine and not in the fixture, so it is taken back before the
        // folder disappears.
        qpfSetLibraryPath(nullptr);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // Begin -> Menu (keys 1 and 2) -> Announcement / Transfer -> End.
    void complete() {
        auto* begin = block(142, "Begin");
        auto* end = block(396, "End");
        auto* menu = block(402, "Main Menu");
        auto* hello = block(393, "Hello");
        auto* transfer = block(394, "Sales");
        setInt16(menu, 402, "Prompt", 3);
        setText(menu, 402, "ValidKeys", "12");
        setInt16(hello, 393, "Prompt", 4);
        setText(transfer, 394, "Extension", "4711");
        qpfCreateGoto(begin, menu, 0);
        // Gotos take an output's index. It is looked up by name here because the menu's key
        // outputs depend on ValidKeys, which must therefore be set first.
        qpfCreateGoto(menu, hello, outputIndex(menu, "1"));
        qpfCreateGoto(menu, transfer, outputIndex(menu, "2"));
        // An invalid key leads back to the menu. Timeout gets no goto, and the run file test
        // expects "-" for it.
        qpfCreateGoto(menu, menu, outputIndex(menu, "Invalid"));
        qpfCreateGoto(hello, end, 0);
    }
    fs::path dir;
};

}  // namespace

TEST_F(BuildTest, RunFileResolvesEveryExitToABlock) {
    complete();
    std::string ed = (dir / "Sales.ed").string();
    // The .ed path only tells where the run file goes: Sales.run appears beside it, though no
    // Sales.ed was written. 1234 becomes the application's id.
    ASSERT_EQ(qpfBuildProgram(ed.c_str(), 1, 1234, 0, nullptr, 0, 0, 0), qpfOK);
    RunFile run = check(dir / "Sales.run");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.app, 1234);
    // The five are Begin, Main Menu, Hello, Sales and End.
    EXPECT_EQ(run.blocks.size(), 5u);
    std::map<std::string, std::string> menuExits;
    for (auto& [from, output, to] : run.exits)
        if (run.blocks[from] == "402 Main Menu") menuExits[output] = to == "-" ? "-" : run.blocks[std::atol(to.c_str())];
    // Only the keys the menu offers are exits; unconnected system exits are handled by the server.
    EXPECT_EQ(menuExits["1"], "393 Hello");
    EXPECT_EQ(menuExits["2"], "394 Sales");
    EXPECT_EQ(menuExits["Invalid"], "402 Main Menu");
    EXPECT_EQ(menuExits["Timeout"], "-");
    // Key 3 is not in "12", so its exit must be absent altogether, not merely listed as
    // unconnected.
    EXPECT_EQ(menuExits.count("3"), 0u);
    for (auto& [idx, params] : run.params) {
        if (run.blocks[idx] == "394 Sales") {
            EXPECT_EQ(params["Extension"], "4711");
        }
    }
}

TEST_F(BuildTest, IncompleteProgramsAreRefusedAndLeaveNoRunFile) {
    std::string ed = (dir / "Broken.ed").string();
    // Nothing has been added yet; a missing Begin has its own code, distinct from
    // qpfErrIncomplete.
    EXPECT_EQ(qpfBuildProgram(ed.c_str(), 1, 1000, 0, nullptr, 0, 0, 0), qpfErrNoBegin);
    complete();
    // Next is a required output of the announcement, so losing this one goto is enough to refuse
    // the whole program.
    qpfDeleteGoto(qpfFindPowerBlock("Hello", 1, 0), "Next");
    EXPECT_EQ(qpfBuildProgram(ed.c_str(), 1, 1000, 0, nullptr, 0, 0, 0), qpfErrIncomplete);
    EXPECT_FALSE(fs::exists(dir / "Broken.run"));
    // The exit is restored before the next check, so the refusal that follows can only come from
    // the mark on Sales.
    qpfCreateGoto(qpfFindPowerBlock("Hello", 1, 0), qpfFindPowerBlock("End", 1, 0), 0);
    qpfSDOSetIconFinished(qpfFindPowerBlock("Sales", 1, 0), 0);  // the designer's verdict counts
    EXPECT_EQ(qpfBuildProgram(ed.c_str(), 1, 1000, 0, nullptr, 0, 0, 0), qpfErrIncomplete);
    qpfSDOSetIconFinished(qpfFindPowerBlock("Sales", 1, 0), 1);
    // The same program builds once both obstacles are gone, which shows that the refusals left
    // nothing behind in the engine.
    EXPECT_EQ(qpfBuildProgram(ed.c_str(), 1, 1000, 0, nullptr, 0, 0, 0), qpfOK);
    EXPECT_EQ(check(dir / "Broken.run").error, "");
}

TEST_F(BuildTest, LibraryIsImportedUsedAndRemoved) {
    complete();
    auto* sub = qpfCreatePage("Lookup", 1, 0);
    auto* sbBegin = block(142, "Begin");
    auto* ret = block(181, "Done");
    qpfCreateGoto(sbBegin, ret, 0);
    // Type 1 makes the page an exported one: its PAGE record gets a 1 in the field that check()
    // tests for exportedPages.
    qpfSetPageType(program, "Lookup", 1);
    std::string ed = (dir / "Sales.ed").string();
    qpfActivatePage(main);
    ASSERT_EQ(qpfBuildProgram(ed.c_str(), 1, 1234, 0, nullptr, 0, 0, 0), qpfOK);
    // A library is a run file under another extension, with the same records and checksum, so
    // check() reads it as well.
    fs::copy_file(dir / "Sales.run", dir / "Sales.rll");
    EXPECT_EQ(check(dir / "Sales.rll").exportedPages, std::vector<std::string>{"Lookup"});

    auto* importer = qpfAddProgram(nullptr, 0);
    auto* page = qpfCreatePage("Main", 1, 0);
    // The name asked for is the file's stem and the application id it was built with: Sales.rll
    // and 1234.
    const char* name = qpfImportRLL(importer, "Sales.1234", nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Sales.1234");
    EXPECT_EQ(qpfImportRLL(importer, "Nothing.99", nullptr), nullptr);
    const char** libs = nullptr;
    // The count leaves out the null that ends the list, so a caller can use either to stop.
    ASSERT_EQ(qpfGetRLList(importer, &libs), 1);
    EXPECT_STREQ(libs[0], "Sales.1234");
    EXPECT_EQ(libs[1], nullptr);

    auto* begin = block(142, "Begin");
    auto* call = block(409, "RunSales", "Sales.1234");
    auto* end = block(396, "End");
    qpfCreateGoto(begin, call, 0);
    qpfCreateGoto(call, end, 0);
    // Library names are matched without regard to case: the import was "Sales.1234".
    EXPECT_EQ(qpfRLLInUse(importer, "SALES.1234"), 1);
    std::string ed2 = (dir / "Caller.ed").string();
    ASSERT_EQ(qpfBuildProgram(ed2.c_str(), 1, 2000, 0, nullptr, 0, 0, 0), qpfOK);
    RunFile run = check(dir / "Caller.run");
    EXPECT_EQ(run.libs, std::vector<std::string>{"Sales.1234"});
    EXPECT_EQ(run.calls.size(), 1u);
    // The call names its library by number; with a single LIB record that is 0.
    EXPECT_EQ(run.calls.begin()->second, "lib:0");

    // Deleting the only calling block ends the use, and after that the library can be removed.
    qpfDeletePowerBlock(call, 0);
    EXPECT_EQ(qpfRLLInUse(importer, "SALES.1234"), 0);
    EXPECT_EQ(qpfRemoveRLL(importer, "SALES.1234"), qpfOK);
    EXPECT_EQ(qpfGetRLList(importer, &libs), 0);
    EXPECT_EQ(qpfRemoveRLL(importer, "SALES.1234"), qpfErrNotFound);

    // A damaged library is not imported.
    {
        // Opening for both reading and writing keeps the contents; writing alone would empty the
        // file. The braces close the stream, so the changed byte is on disk before the import.
        std::fstream f(dir / "Sales.rll", std::ios::in | std::ios::out | std::ios::binary);
        // The header line takes 11 bytes, so offset 12 is the second byte of the first record: the
        // header stays intact and the checksum no longer fits.
        f.seekp(12);
        f.put('#');
    }
    // The library was removed above, so this import has to read the file again and cannot answer
    // from an earlier one.
    EXPECT_EQ(qpfImportRLL(importer, "Sales.1234", nullptr), nullptr);
    qpfRemoveProgram(importer);
    (void)sub;
    (void)page;
}

// A full disk (the temporary file leads to /dev/full) fails the build and keeps the last
// good run file as it was.
TEST_F(BuildTest, AFailedWriteKeepsTheLastRunFile) {
    complete();
    std::string ed = (dir / "Sales.ed").string();
    ASSERT_EQ(qpfBuildProgram(ed.c_str(), 1, 1234, 0, nullptr, 0, 0, 0), qpfOK);
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string good = read(dir / "Sales.run");
    // Writes to /dev/full fail with a no-space error, so the build fails while writing and not
    // because of the program itself.
    fs::create_symlink("/dev/full", dir / "Sales.run.tmp");
    // Another id than before, 99 instead of 1234, so a replaced run file would differ from the
    // saved text.
    EXPECT_EQ(qpfBuildProgram(ed.c_str(), 1, 99, 0, nullptr, 0, 0, 0), qpfErrIO);
    EXPECT_EQ(read(dir / "Sales.run"), good);
    // symlink_status looks at the link itself; a plain exists would follow it and report on
    // /dev/full.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "Sales.run.tmp")));
}

// Library files whose checksum holds but whose records are damaged are refused, and the log
// says which file is wrong.
TEST_F(BuildTest, DamagedLibraryRecordsAreRefusedWithAMessage) {
    const char* cases[] = {
        "APP\t1\t5\tBad%ZZname\n",                         // a broken escape in the name
        "APP\t1\t5\tSales\nPAGE\t0\tBad%Z\t1\t1\t0\n",     // a broken escape in a page name
        "APP\t1\tfive\tSales\n",                           // an id that is no number
        "APP\t1\t99999999999999999999999\tSales\n",        // an id out of range
        "LIB\t0\tOther.5\t5\n",                            // no application record
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        // The header is valid and the checksum is worked out over the damaged body, so only the
        // record parser can refuse the file.
        std::string text = std::string("QUILLRUN\t1\n") + body;
        char sum[16];
        std::snprintf(sum, sizeof sum, "%08X", quillcore::crc32(text));
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the import opens it.
        std::ofstream(dir / "Damaged.rll", std::ios::binary) << text << "CHECKSUM\t" << sum << "\n";
        std::FILE* log = std::tmpfile();
        ASSERT_NE(log, nullptr);
        // Here the library is given by its full path instead of by name and id.
        EXPECT_EQ(qpfImportRLL(program, (dir / "Damaged.rll").c_str(), log), nullptr);
        // Reading after writing on the same stream needs a repositioning call in between, and the
        // message stands at the start.
        std::rewind(log);
        // Zeroed, so an empty log leaves an empty string and the search below fails with a clear
        // result.
        char line[512] = {};
        std::fgets(line, sizeof line, log);
        std::fclose(log);
        EXPECT_NE(std::string(line).find("Damaged.rll"), std::string::npos) << line;
    }
}
