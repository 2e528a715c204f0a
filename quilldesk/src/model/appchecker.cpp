// Loops are the strongly connected components (Tarjan) reachable from a page's "Begin";
// a node is one block of one page, so blocks of the same name on different pages (every
// SuperBlock page has its own "Begin") stay apart.
#include "model/appchecker.h"

#include <algorithm>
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
    std::unordered_map<const PowerBlock*, int> nodeOf;
    for (int p = 0; p < int(pages.size()); ++p)
        for (auto it = pages[std::size_t(p)]->blocks.rbegin(); it != pages[std::size_t(p)]->blocks.rend(); ++it)
            nodeOf[*it] = AddNode(EngineBlockName(pages[std::size_t(p)], (*it)->name.c_str()), p, (*it)->name);

    m_iNumberOfBlocks = int(nodes_.size());
    const std::size_t n = nodes_.size();
    adjacency_.assign(n, std::vector<bool>(n, false));
    lowLink_.assign(n, kNotVisited);
    visit_.assign(n, kNotVisited);
    m_vectStack.reserve(n);
    beginOfPage_.assign(pages.size(), -1);

    for (auto& [block, i] : nodeOf) {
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
                adjacency_[std::size_t(i)][std::size_t(t->second)] = true;
        }
    }
    std::sort(menuBlocks_.begin(), menuBlocks_.end());
    menuBlocks_.erase(std::unique(menuBlocks_.begin(), menuBlocks_.end()), menuBlocks_.end());
}

bool CUserAppChecker::OnStack(int w) const
{
    return std::find(m_vectStack.begin(), m_vectStack.end(), w) != m_vectStack.end();
}

void CUserAppChecker::AnalyseLoops()
{
    // Each run numbers its visits afresh, so a second run finds the same loops.
    counter_ = 0;
    loops_.clear();
    m_vectStack.clear();
    std::fill(lowLink_.begin(), lowLink_.end(), kNotVisited);
    std::fill(visit_.begin(), visit_.end(), kNotVisited);
    for (int begin : beginOfPage_)
        if (begin >= 0 && visit_[std::size_t(begin)] == kNotVisited)
            FindLoopsFrom(begin);
    m_bLoopsFound = loops_.empty() ? 0 : 1;
}

void CUserAppChecker::FindLoopsFrom(int v)
{
    VZASSERT(v >= 0 && v < m_iNumberOfBlocks);
    const std::size_t sv = std::size_t(v);
    visit_[sv] = lowLink_[sv] = ++counter_;
    m_vectStack.push_back(v);
    for (int w = 0; w < m_iNumberOfBlocks; ++w) {
        if (!adjacency_[sv][std::size_t(w)])
            continue;
        if (visit_[std::size_t(w)] == kNotVisited) {
            FindLoopsFrom(w);
            lowLink_[sv] = std::min(lowLink_[sv], lowLink_[std::size_t(w)]);
        } else if (OnStack(w)) {
            lowLink_[sv] = std::min(lowLink_[sv], visit_[std::size_t(w)]);
        }
    }
    if (visit_[sv] != lowLink_[sv])
        return;
    auto root = std::find(m_vectStack.begin(), m_vectStack.end(), v);
    VZASSERT(root != m_vectStack.end());
    std::vector<int> component(root, m_vectStack.end());
    m_vectStack.erase(root, m_vectStack.end());
    bool alone = component.size() == 1;
    bool selfGoto = adjacency_[sv][sv];
    bool menu = std::binary_search(menuBlocks_.begin(), menuBlocks_.end(), v);
    // A single block loops only through a goto to itself; a Menu may go back to itself.
    if (alone && (!selfGoto || menu))
        return;
    loops_.push_back(std::move(component));
}

bool CUserAppChecker::HasNoIncoming(int index) const
{
    for (const auto& row : adjacency_)
        if (row[std::size_t(index)])
            return false;
    return true;
}

void CUserAppChecker::FindUnreachableBlocks()
{
    unreachable_.clear();
    for (int s = 0; s < m_iNumberOfBlocks; ++s)
        if (!IsRootName(nodes_[std::size_t(s)].plain) && HasNoIncoming(s))
            unreachable_.push_back(s);
    m_bUnreachableFound = unreachable_.empty() ? 0 : 1;
}

void CUserAppChecker::FormatLoops(CString& text) const
{
    for (const auto& loop : loops_) {
        text += '"';
        for (int i : loop) {
            VZASSERT(i >= 0 && i < m_iNumberOfBlocks);
            text += "  ";
            text += nodes_[std::size_t(i)].name.c_str();
        }
        text += "\"\n";
    }
}

void CUserAppChecker::FormatUnreachableBlocks(CString& text) const
{
    for (int i : unreachable_) {
        VZASSERT(i >= 0 && i < m_iNumberOfBlocks);
        text += '"';
        text += nodes_[std::size_t(i)].name.c_str();
        text += '"';
    }
    text += "\n ";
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
