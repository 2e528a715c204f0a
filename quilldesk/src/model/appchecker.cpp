// Loops are the strongly connected components (Tarjan) reachable from a page's "Begin";
// a node is one block of one page, so blocks of the same name on different pages (every
// SuperBlock page has its own "Begin") stay apart.
#include "model/appchecker.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "model/uiprog.h"
#include "vzcommon/vzassert.h"

namespace {

constexpr int kMenuBlockType = 402;
constexpr int kNotVisited = std::numeric_limits<int>::max();

bool IsRootName(const std::string& name) { return name == "Begin" || name == "Rotary" || name == "Continue"; }

// Main page first, then the others oldest first (the program keeps them newest first).
std::vector<Page*> PagesInOrder(Program* program)
{
    std::vector<Page*> pages;
    Page* main = program->FindMainPage();
    if (main)
        pages.push_back(main);
    for (auto it = program->pages.rbegin(); it != program->pages.rend(); ++it)
        if (*it != main)
            pages.push_back(*it);
    return pages;
}

} // namespace

CUserAppChecker::CUserAppChecker(Program* program)
{
    if (program)
        BuildAdjacency(program);
}

int CUserAppChecker::AddNode(const std::string& engineName, int page, const std::string& plain)
{
    auto [it, added] = m_mapDictionaryOfIndexies.emplace(engineName, int(nodes_.size()));
    if (added)
        nodes_.push_back({engineName, page, plain});
    return it->second;
}

int CUserAppChecker::IndexOf(const std::string& engineName) const
{
    auto it = m_mapDictionaryOfIndexies.find(engineName);
    return it == m_mapDictionaryOfIndexies.end() ? -1 : it->second;
}

void CUserAppChecker::BuildAdjacency(Program* program)
{
    std::vector<Page*> pages = PagesInOrder(program);
    std::size_t blocks = 0;
    for (Page* page : pages)
        blocks += page->blocks.size();
    std::unordered_map<const PowerBlock*, int> nodeOf;
    nodeOf.reserve(blocks);
    m_mapDictionaryOfIndexies.reserve(blocks);
    nodes_.reserve(blocks);
    std::vector<std::pair<PowerBlock*, int>> inOrder; // walked in page order, not the map's
    inOrder.reserve(blocks);
    for (int p = 0; p < int(pages.size()); ++p)
        for (auto it = pages[std::size_t(p)]->blocks.rbegin(); it != pages[std::size_t(p)]->blocks.rend(); ++it) {
            const int node = AddNode(EngineBlockName(pages[std::size_t(p)], (*it)->name.c_str()), p, (*it)->name);
            if (nodeOf.emplace(*it, node).second)
                inOrder.emplace_back(*it, node);
        }

    m_iNumberOfBlocks = int(nodes_.size());
    const std::size_t n = nodes_.size();
    adjacency_.assign(n, {});
    incoming_.assign(n, 0);
    lowLink_.assign(n, kNotVisited);
    visit_.assign(n, kNotVisited);
    onStack_.assign(n, 0);
    m_vectStack.reserve(n);
    beginOfPage_.assign(pages.size(), -1);

    for (auto [block, i] : inOrder) {
        const Node& node = nodes_[std::size_t(i)];
        if (node.plain == "Begin")
            beginOfPage_[std::size_t(node.page)] = i;
        int type = block->info ? block->info->type : block->type;
        if (type == kMenuBlockType)
            menuBlocks_.push_back(i);
        for (Goto* g : block->gotos) {
            if (!g->target || !block->handle)
                continue;
            int flags = qpfSDOIsOutputOptionalApplicable(type, block->handle, g->outputName.c_str());
            if (!(flags & qpfOutputApplicable))
                continue;
            auto t = nodeOf.find(g->target);
            if (t != nodeOf.end())
                adjacency_[std::size_t(i)].push_back(t->second);
        }
    }
    // Blocks of one name on a page share a node: their lines are one row.
    for (std::vector<int>& row : adjacency_) {
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
        for (int j : row)
            ++incoming_[std::size_t(j)];
    }
    std::sort(menuBlocks_.begin(), menuBlocks_.end());
    menuBlocks_.erase(std::unique(menuBlocks_.begin(), menuBlocks_.end()), menuBlocks_.end());
}

bool CUserAppChecker::HasEdge(int from, int to) const
{
    const std::vector<int>& row = adjacency_[std::size_t(from)];
    return std::binary_search(row.begin(), row.end(), to);
}

void CUserAppChecker::AnalyseLoops()
{
    // Each run numbers its visits afresh, so a second run finds the same loops.
    counter_ = 0;
    loops_.clear();
    m_vectStack.clear();
    std::fill(lowLink_.begin(), lowLink_.end(), kNotVisited);
    std::fill(visit_.begin(), visit_.end(), kNotVisited);
    std::fill(onStack_.begin(), onStack_.end(), 0);
    for (int begin : beginOfPage_)
        if (begin >= 0 && visit_[std::size_t(begin)] == kNotVisited)
            FindLoopsFrom(begin);
    m_bLoopsFound = loops_.empty() ? 0 : 1;
}

void CUserAppChecker::Visit(int v)
{
    VZASSERT(v >= 0 && v < m_iNumberOfBlocks);
    const std::size_t sv = std::size_t(v);
    visit_[sv] = lowLink_[sv] = ++counter_;
    m_vectStack.push_back(v);
    onStack_[sv] = 1;
}

// The depth-first search of Tarjan's method with its own stack of blocks under way, so a call
// flow of any length fits; each block's lines are taken in ascending order of their targets.
void CUserAppChecker::FindLoopsFrom(int start)
{
    struct Step {
        int v;
        std::size_t next; // the next line of v to follow
    };
    std::vector<Step> path{{start, 0}};
    Visit(start);
    while (!path.empty()) {
        Step& step = path.back();
        const int v = step.v;
        const std::size_t sv = std::size_t(v);
        const std::vector<int>& row = adjacency_[sv];
        if (step.next < row.size()) {
            const int w = row[step.next++];
            if (visit_[std::size_t(w)] == kNotVisited) {
                Visit(w);
                path.push_back({w, 0});
            } else if (onStack_[std::size_t(w)]) {
                lowLink_[sv] = std::min(lowLink_[sv], visit_[std::size_t(w)]);
            }
            continue;
        }
        path.pop_back();
        if (!path.empty()) {
            const std::size_t parent = std::size_t(path.back().v);
            lowLink_[parent] = std::min(lowLink_[parent], lowLink_[sv]);
        }
        if (visit_[sv] != lowLink_[sv])
            continue;
        // The component lies at the top of the stack: its root is looked for from there.
        auto found = std::find(m_vectStack.rbegin(), m_vectStack.rend(), v);
        VZASSERT(found != m_vectStack.rend());
        auto root = std::prev(found.base());
        std::vector<int> component(root, m_vectStack.end());
        m_vectStack.erase(root, m_vectStack.end());
        for (int member : component)
            onStack_[std::size_t(member)] = 0;
        const bool alone = component.size() == 1;
        const bool menu = std::binary_search(menuBlocks_.begin(), menuBlocks_.end(), v);
        // A single block loops only through a goto to itself; a Menu may go back to itself.
        if (alone && (!HasEdge(v, v) || menu))
            continue;
        loops_.push_back(std::move(component));
    }
}

bool CUserAppChecker::HasNoIncoming(int index) const { return incoming_[std::size_t(index)] == 0; }

void CUserAppChecker::FindUnreachableBlocks()
{
    unreachable_.clear();
    for (int s = 0; s < m_iNumberOfBlocks; ++s)
        if (!IsRootName(nodes_[std::size_t(s)].plain) && HasNoIncoming(s))
            unreachable_.push_back(s);
    m_bUnreachableFound = unreachable_.empty() ? 0 : 1;
}

// The texts are made whole and appended once: a CString grows by copying itself.
void CUserAppChecker::FormatLoops(CString& text) const
{
    std::string lines;
    for (const auto& loop : loops_) {
        lines += '"';
        for (int i : loop) {
            VZASSERT(i >= 0 && i < m_iNumberOfBlocks);
            lines += "  ";
            lines += nodes_[std::size_t(i)].name;
        }
        lines += "\"\n";
    }
    text += lines.c_str();
}

void CUserAppChecker::FormatUnreachableBlocks(CString& text) const
{
    std::string names;
    for (int i : unreachable_) {
        VZASSERT(i >= 0 && i < m_iNumberOfBlocks);
        names += '"';
        names += nodes_[std::size_t(i)].name;
        names += '"';
    }
    names += "\n ";
    text += names.c_str();
}

ProgramDiagnostics CheckProgramDiagnostics(Program* program, int level)
{
    ProgramDiagnostics d;
    if (!program || level <= DiagnosticNone)
        return d;
    CUserAppChecker checker(program);
    checker.AnalyseLoops();
    if (level == DiagnosticMedium || level == DiagnosticHigh)
        checker.FindUnreachableBlocks();
    if (checker.LoopsFound()) {
        d.loopCaption = "Quillmaker Program Diagnostics - Powerblock Loop Analysis";
        d.loopText = "\nWARNING\tWARNING\tWARNING\tWARNING\tWARNING\n\n";
        d.loopText += "Description:\nWhen building applications, each output of a block should proceed to a new block.\n"
                      "Creating loops in an application can cause serious problems for the system and should be avoided.\n"
                      "System problems may include system slow down, high CPU usage or ring-no-answer.\n\n";
        d.loopText += "These areas of the program contain loops: \n";
        checker.FormatLoops(d.loopText);
        d.loopText += "\n\nTo disable program diagnostics, select Options->Program Diagnostics->None\n\n";
    }
    if (checker.UnreachableFound()) {
        d.unreachableCaption = "Quillmaker Program Diagnostics";
        d.unreachableText =
            "Description:  This analysis has determined that some blocks in your application\n"
            "are unreachable.  This could indicate that a connection to a block has been\n"
            "deleted or that an unused block is present in an application.\n\n"
            "The following blocks are unreachable in this application:\n\n";
        checker.FormatUnreachableBlocks(d.unreachableText);
    }
    return d;
}
