// The checker over small programs built through the model and the real engine.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/appchecker.h"
#include "model_fixture.h"

namespace {

struct BlockSpec {
    const char* name;
    int type;
};
struct GotoSpec {
    const char* from;
    const char* output;
    const char* to;
};
struct PageSpec {
    const char* name; // "Main" for the main page
    int type;
    std::vector<BlockSpec> blocks;
    std::vector<GotoSpec> gotos;
};
struct Case {
    const char* title;
    std::vector<PageSpec> pages;
    const char* loops;       // FormatLoops, "" for none
    const char* unreachable; // FormatUnreachableBlocks at medium and high, "" for none
};

constexpr int Begin = 142, Announcement = 393, Menu = 402;

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"Begin->A->B->A",
         {{"Main", 0, {{"Begin", Begin}, {"A", Announcement}, {"B", Announcement}},
           {{"Begin", "Start", "A"}, {"A", "Next", "B"}, {"B", "Next", "A"}}}},
         "\"  A  B\"\n", ""},
        {"a Menu going back to itself is silent",
         {{"Main", 0, {{"Begin", Begin}, {"M", Menu}}, {{"Begin", "Start", "M"}, {"M", "Invalid", "M"}}}}, "", ""},
        {"an Announcement going back to itself is a loop",
         {{"Main", 0, {{"Begin", Begin}, {"A", Announcement}}, {{"Begin", "Start", "A"}, {"A", "Key Pressed", "A"}}}},
         "\"  A\"\n", ""},
        {"a Menu inside a larger loop is reported",
         {{"Main", 0, {{"Begin", Begin}, {"M", Menu}, {"A", Announcement}},
           {{"Begin", "Start", "M"}, {"M", "1", "A"}, {"A", "Next", "M"}}}},
         "\"  M  A\"\n", ""},
        {"an orphan",
         {{"Main", 0, {{"Begin", Begin}, {"A", Announcement}, {"Lost", Announcement}},
           {{"Begin", "Start", "A"}, {"Lost", "Next", "A"}}}},
         "", "\"Lost\"\n "},
        {"an output that does not apply is ignored",
         {{"Main", 0, {{"Begin", Begin}, {"M", Menu}, {"B", Announcement}},
           {{"Begin", "Start", "M"}, {"M", "4", "B"}, {"B", "Next", "M"}}}},
         "", "\"B\"\n "},
        {"a loop not reachable from Begin is neither loop nor orphan",
         {{"Main", 0, {{"Begin", Begin}, {"A", Announcement}, {"B", Announcement}},
           {{"A", "Next", "B"}, {"B", "Next", "A"}}}},
         "", ""},
        {"no Begin at all",
         {{"Main", 0, {{"A", Announcement}, {"B", Announcement}, {"C", Announcement}},
           {{"A", "Next", "B"}, {"B", "Next", "A"}}}},
         "", "\"C\"\n "},
        {"SuperBlock pages keep their own Begin and names",
         {{"Main", 0, {{"Begin", Begin}, {"A", Announcement}}, {{"Begin", "Start", "A"}}},
          {"S1", 1, {{"Begin", Begin}, {"A", Announcement}, {"B", Announcement}},
           {{"Begin", "Start", "A"}, {"A", "Next", "B"}, {"B", "Next", "A"}}},
          {"S2", 1, {{"Begin", Begin}, {"A", Announcement}}, {{"Begin", "Start", "A"}}}},
         "\"  S1$A  S1$B\"\n", ""},
        {"a loop and an orphan only on a SuperBlock page",
         {{"Main", 0, {{"Begin", Begin}, {"A", Announcement}}, {{"Begin", "Start", "A"}}},
          {"Sub", 1, {{"Begin", Begin}, {"X", Announcement}, {"Y", Announcement}, {"Z", Announcement}},
           {{"Begin", "Start", "X"}, {"X", "Next", "Y"}, {"Y", "Next", "X"}}}},
         "\"  Sub$X  Sub$Y\"\n", "\"Sub$Z\"\n "},
    };
    return cases;
}

const char* kLoopHead = "\nWARNING\tWARNING\tWARNING\tWARNING\tWARNING\n\n"
                        "Description:\nWhen building applications, each output of a block should proceed to a new block.\n"
                        "Creating loops in an application can cause serious problems for the system and should be avoided.\n"
                        "System problems may include system slow down, high CPU usage or ring-no-answer.\n\n"
                        "These areas of the program contain loops: \n";
const char* kLoopTail = "\n\nTo disable program diagnostics, select Options->Program Diagnostics->None\n\n";
const char* kUnreachableHead =
    "Description:  This analysis has determined that some blocks in your application\n"
    "are unreachable.  This could indicate that a connection to a block has been\n"
    "deleted or that an unused block is present in an application.\n\n"
    "The following blocks are unreachable in this application:\n\n";

class AppCheckerTest : public ModelTest {
protected:
    void Build(const Case& c)
    {
        for (const PageSpec& ps : c.pages) {
            Page* page = std::string(ps.name) == "Main" ? main : AddPage(ps.name, ps.type);
            for (const BlockSpec& b : ps.blocks)
                AddBlock(page, b.type, b.name);
            for (const GotoSpec& g : ps.gotos) {
                PowerBlock* from = page->FindPowerBlock(g.from);
                PowerBlock* to = page->FindPowerBlock(g.to);
                ASSERT_TRUE(from && to) << c.title;
                ASSERT_NE(from->AddGoto(to, g.output, 0), nullptr) << c.title << ": " << g.from << " " << g.output;
            }
        }
    }
};

TEST_F(AppCheckerTest, EveryLevelOverTheTable)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        Build(c);
        ASSERT_FALSE(HasFatalFailure());
        for (int level : {DiagnosticNone, DiagnosticLow, DiagnosticMedium, DiagnosticHigh}) {
            SCOPED_TRACE(level);
            ProgramDiagnostics d = CheckProgramDiagnostics(program, level);
            bool checks = level != DiagnosticNone;
            bool orphans = level == DiagnosticMedium || level == DiagnosticHigh;
            std::string loops = checks && *c.loops ? std::string(kLoopHead) + c.loops + kLoopTail : "";
            std::string unreachable = orphans && *c.unreachable ? std::string(kUnreachableHead) + c.unreachable : "";
            EXPECT_EQ(std::string(d.loopText), loops);
            EXPECT_EQ(std::string(d.unreachableText), unreachable);
            EXPECT_EQ(std::string(d.loopCaption),
                      loops.empty() ? "" : "Quillmaker Program Diagnostics - Powerblock Loop Analysis");
            EXPECT_EQ(std::string(d.unreachableCaption), unreachable.empty() ? "" : "Quillmaker Program Diagnostics");
        }
    }
}

// A second run of one checker finds the same loops (the visit numbers start afresh).
TEST_F(AppCheckerTest, RunsTwiceAlike)
{
    Build(Cases()[0]);
    CUserAppChecker checker(program);
    checker.AnalyseLoops();
    CString first;
    checker.FormatLoops(first);
    checker.AnalyseLoops();
    CString second;
    checker.FormatLoops(second);
    EXPECT_STREQ(first, "\"  A  B\"\n");
    EXPECT_STREQ(second, first);
    EXPECT_EQ(checker.IndexOf("Nobody"), -1);
    EXPECT_EQ(checker.BlockCount(), 3);
}

} // namespace
