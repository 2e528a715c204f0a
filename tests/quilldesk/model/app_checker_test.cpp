// The checker over small programs built through the model and the real engine.
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <pthread.h>

#include <gtest/gtest.h>

#include "model/appchecker.h"
#include "model_fixture.h"

namespace {

struct BlockSpec {
    const char* name;
    int type;
};
// Both ends are looked up by name on the page that holds the line, so a line cannot lead to
// another page.
struct GotoSpec {
    const char* from;
    const char* output;
    const char* to;
};
struct PageSpec {
    const char* name; // "Main" for the main page
    // Used only when a page is added; the main page already exists, so its value here has no
    // effect.
    int type;
    std::vector<BlockSpec> blocks;
    std::vector<GotoSpec> gotos;
};
// The two result strings hold only the variable part of the report. The test puts the fixed head
// and tail around them, and an empty string means that no report text or caption may appear.
struct Case {
    const char* title;
    std::vector<PageSpec> pages;
    const char* loops;       // FormatLoops, "" for none
    const char* unreachable; // FormatUnreachableBlocks at medium and high, "" for none
};

constexpr int Begin = 142, Announcement = 393, Menu = 402;

// The table is built once and handed out by reference. RunsTwiceAlike takes entry 0, so a new case
// must not go in front of it.
const std::vector<Case>& Cases()
{
    // Unreachable here means that no applicable line enters the block, not that no path leads to
    // it from Begin. That is why two blocks that only point at each other are not listed, while
    // "Lost", with a line out but none in, is. Loops are searched from each page's Begin, so the
    // same pair is not reported as a loop either.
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

// These texts are compared in full, so tabs, line breaks and double spaces count.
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
    // Adds all blocks of a page before its lines, so a line may lead to a block listed later. An
    // ASSERT here leaves only this method, so a caller has to ask HasFatalFailure before it goes
    // on.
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
        // Gives each case an empty program. The framework has already called SetUp before the body
        // and calls TearDown after it, so this order keeps the calls paired.
        TearDown();
        SetUp();
        Build(c);
        ASSERT_FALSE(HasFatalFailure());
        for (int level : {DiagnosticNone, DiagnosticLow, DiagnosticMedium, DiagnosticHigh}) {
            SCOPED_TRACE(level);
            ProgramDiagnostics d = CheckProgramDiagnostics(program, level);
            bool checks = level != DiagnosticNone;
            // Loops are reported at every level but None, unreachable blocks only at medium and
            // high.
            bool orphans = level == DiagnosticMedium || level == DiagnosticHigh;
            // The head and tail appear only around a loop that was found; the unreachable report
            // has a head but no tail.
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
    // An unknown name gives -1. The count includes Begin, so this case has three blocks: Begin, A
    // and B.
    EXPECT_EQ(checker.IndexOf("Nobody"), -1);
    EXPECT_EQ(checker.BlockCount(), 3);
}

// The checker as it was first built, over a full matrix of the blocks and a recursive
// search: the reference the checker's results must keep.
struct ReferenceResults {
    std::string loops, unreachable;
};
// Numbers the blocks, fills a matrix of the lines that count, collects the loops by a depth-first
// search from each Begin, then lists the blocks with an empty column. The results are compared as
// text, so the numbering order matters as much as the set of blocks found.
ReferenceResults ReferenceCheck(Program* program)
{
    std::vector<Page*> pages;
    Page* main = program->FindMainPage();
    if (main)
        pages.push_back(main);
    // The main page comes first, the others follow from the back of the list. This order decides
    // the block numbers and so the order of names in both texts.
    for (auto it = program->pages.rbegin(); it != program->pages.rend(); ++it)
        if (*it != main)
            pages.push_back(*it);
    std::map<std::string, int> index;
    std::vector<std::string> names, plains;
    std::vector<int> pageOf;
    std::unordered_map<const PowerBlock*, int> nodeOf;
    for (int p = 0; p < int(pages.size()); ++p)
        for (auto it = pages[p]->blocks.rbegin(); it != pages[p]->blocks.rend(); ++it) {
            const std::string engineName = EngineBlockName(pages[p], (*it)->name.c_str());
            // A name met again keeps its first number, so blocks with the same engine name share
            // one node and their lines are merged.
            auto [at, added] = index.emplace(engineName, int(names.size()));
            if (added) {
                names.push_back(engineName);
                plains.push_back((*it)->name);
                pageOf.push_back(p);
            }
            nodeOf[*it] = at->second;
        }
    const int n = int(names.size());
    // edge[i][j] says that a line leads from i to j; several lines between the same two blocks
    // count once.
    std::vector<std::vector<bool>> edge(n, std::vector<bool>(n));
    std::vector<int> beginOfPage(pages.size(), -1), menus;
    // The map has no fixed order, which does no harm to the lines, since they only set matrix
    // cells, or to the menus, which are looked up by value.
    for (auto& [block, i] : nodeOf) {
        if (plains[i] == "Begin")
            beginOfPage[pageOf[i]] = i;
        const int type = block->info ? block->info->type : block->type;
        if (type == Menu)
            menus.push_back(i);
        // A line counts only if it has a target among the numbered blocks, its block has an engine
        // handle and the engine calls the output applicable. Without the last test, the table's
        // Menu with a line from output "4" would form a loop with B.
        for (Goto* g : block->gotos)
            if (g->target && block->handle &&
                (qpfSDOIsOutputOptionalApplicable(type, block->handle, g->outputName.c_str()) & qpfOutputApplicable))
                if (auto t = nodeOf.find(g->target); t != nodeOf.end())
                    edge[i][t->second] = true;
    }
    // Marks a block not visited yet; visit numbers start at 1 and stay far below it.
    constexpr int None = std::numeric_limits<int>::max();
    std::vector<int> low(n, None), visit(n, None), stack;
    std::vector<std::vector<int>> loops;
    int counter = 0;
    // Tarjan's search for strongly connected components: low[v] becomes the smallest visit number
    // found from v among the blocks still on the stack. For Begin->A->B->A the visits are 1, 2, 3;
    // B sees A and gets low 2, and A keeps 2, so A is the root of the loop A, B.
    std::function<void(int)> from = [&](int v) {
        visit[v] = low[v] = ++counter;
        stack.push_back(v);
        // Targets are tried in number order, which fixes the order of the names within a loop.
        for (int w = 0; w < n; ++w) {
            if (!edge[v][w])
                continue;
            if (visit[w] == None) {
                from(w);
                // The block may have been visited already and taken off the stack with a finished
                // component. Such a block cannot lead back to v, so its number must not lower
                // low[v].
                low[v] = std::min(low[v], low[w]);
            } else if (std::find(stack.begin(), stack.end(), w) != stack.end()) {
                low[v] = std::min(low[v], visit[w]);
            }
        }
        if (visit[v] != low[v])
            return;
        // The root and all above it on the stack form the component, already in visiting order, so
        // the names can be printed as they stand.
        auto root = std::find(stack.begin(), stack.end(), v);
        std::vector<int> component(root, stack.end());
        stack.erase(root, stack.end());
        const bool menu = std::find(menus.begin(), menus.end(), v) != menus.end();
        // A block alone is a loop only with a line to itself, and a Menu is excused even then. In
        // a larger component a Menu gets no exception.
        if (component.size() == 1 && (!edge[v][v] || menu))
            return;
        loops.push_back(component);
    };
    // Starting only at Begin blocks leaves out loops that no Begin leads to.
    for (int begin : beginOfPage)
        if (begin >= 0 && visit[begin] == None)
            from(begin);
    ReferenceResults r;
    for (const auto& loop : loops) {
        r.loops += '"';
        for (int i : loop)
            r.loops += "  " + names[i];
        r.loops += "\"\n";
    }
    for (int s = 0; s < n; ++s) {
        // A line from a block to itself also counts as incoming, so a block entered only by itself
        // is not listed.
        bool incoming = false;
        for (int i = 0; i < n && !incoming; ++i)
            incoming = edge[i][s];
        // The plain name is tested, without the page prefix, so the three exempt names hold on
        // SuperBlock pages too.
        if (!incoming && plains[s] != "Begin" && plains[s] != "Rotary" && plains[s] != "Continue")
            r.unreachable += '"' + names[s] + '"';
    }
    // Added even when no block was listed, so "\n " is the result for a program without orphans.
    r.unreachable += "\n ";
    return r;
}

// Random call flows on a main page and a SuperBlock page: menus, announcements and
// two-output blocks, lines from any output to any block of the page, itself included.
TEST_F(AppCheckerTest, RandomFlowsGiveWhatTheFirstCheckerGave)
{
    int withLoops = 0, withOrphans = 0;
    // Seeds are fixed and the remainder is taken directly from the generator, so a failing seed
    // builds the same flow again.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        Page* sub = AddPage("Sub", SuperBlockPageType);
        for (Page* page : {main, sub}) {
            std::vector<PowerBlock*> blocks{AddBlock(page, Begin, "Begin")};
            // Gives 4 to 17 blocks besides Begin.
            const int count = 4 + pick(14);
            for (int i = 0; i < count; ++i)
                blocks.push_back(AddBlock(page, std::vector<int>{Announcement, Menu, 397}[pick(3)],
                                          ("X" + std::to_string(i)).c_str()));
            for (PowerBlock* b : blocks)
                for (GotoBlock* box : b->gotoBlocks) {
                    // Group headers get no line, and about one in three of the other outputs is
                    // left open, which produces the orphans. The target may be any block of the
                    // page, Begin and the source included.
                    const PowerBlockOutput* out = b->FindOutput(box->outputName.c_str());
                    if (out && !(out->flags & OutputGroupHeader) && pick(3) != 0)
                        b->AddGoto(blocks[pick(int(blocks.size()))], box->outputName.c_str(), 0);
                }
        }
        const ReferenceResults want = ReferenceCheck(program);
        CUserAppChecker checker(program);
        checker.AnalyseLoops();
        checker.FindUnreachableBlocks();
        CString loops, unreachable;
        checker.FormatLoops(loops);
        checker.FormatUnreachableBlocks(unreachable);
        EXPECT_EQ(std::string(loops), want.loops);
        EXPECT_EQ(std::string(unreachable), want.unreachable);
        EXPECT_EQ(checker.LoopsFound(), !want.loops.empty());
        withLoops += !want.loops.empty();
        // The bare ending "\n " means no orphans, so an empty string would be the wrong comparison
        // here.
        withOrphans += want.unreachable != "\n ";
    }
    // The flows hold both kinds of trouble, and some are free of them.
    EXPECT_GT(withLoops, 10);
    // There are 60 seeds, so this asks for at least one flow without loops; change the bound
    // together with the seed count.
    EXPECT_LT(withLoops, 60);
    EXPECT_GT(withOrphans, 10);
}

// The loop search follows a call flow as deep as it is long: a chain of 20,000 blocks is
// checked with half a megabyte of stack, where a search that recursed once per block ran out.
TEST_F(AppCheckerTest, ALongChainNeedsNoDeepStack)
{
    PowerBlock* previous = AddBlock(main, Begin, "Begin");
    for (int i = 0; i < 20000; ++i) {
        PowerBlock* b = AddBlock(main, Announcement, ("A" + std::to_string(i)).c_str());
        // Begin leaves by "Start" and the Announcements by "Next". The comparison relies on Begin,
        // the first block added, standing at the back of the page's list.
        previous->AddGoto(b, previous == main->blocks.back() ? "Start" : "Next", 0);
        previous = b;
    }
    previous->AddGoto(main->FindPowerBlock("A0"), "Next", 0); // one loop of them all
    // Carries the program in and the result out, since a thread function takes a single pointer.
    // It lives on this stack, so the thread must be joined before the test returns.
    struct Run {
        Program* program;
        ProgramDiagnostics result;
    } run{program, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Half a megabyte over 20,000 blocks leaves about 26 bytes for each, too little for a call
    // frame per block.
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* arg) -> void* {
                      // The lambda captures nothing, as only then does it convert to the plain
                      // function pointer that pthread_create takes.
                      auto* r = static_cast<Run*>(arg);
                      r->result = CheckProgramDiagnostics(r->program, DiagnosticHigh);
                      return nullptr;
                  },
                  &run),
              0);
    // The result may be read only after the join, which waits for the thread to finish writing it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    const std::string loops = std::string(run.result.loopText);
    // The loop lists its blocks in visiting order from A0, the first one reached from Begin. The
    // closing quote after A19999 shows that the chain was followed to its end.
    EXPECT_NE(loops.find("\"  A0  A1  A2"), std::string::npos);
    EXPECT_NE(loops.find("  A19999\"\n"), std::string::npos);
    // Each Announcement has a line into it, A0 even two, so nothing is unreachable.
    EXPECT_EQ(std::string(run.result.unreachableText), "");
}

} // namespace
