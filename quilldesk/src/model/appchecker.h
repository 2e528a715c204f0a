// The program checker run before a build: loops among the blocks a caller can reach from
// a page's "Begin", and blocks no goto line leads to. It only reads the program.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

#include "vzcommon/vzstring.h"

class Program;

class CUserAppChecker {
public:
    // Builds the graph: one node per block of every page, edges from applicable outputs.
    explicit CUserAppChecker(Program* program);

    // The node of a block by its engine name ("page$name" off the main page), or -1.
    int IndexOf(const std::string& engineName) const;
    // Loops reachable from the "Begin" of each page; sets LoopsFound.
    void AnalyseLoops();
    // Blocks without an incoming goto that are not a page's Begin, Rotary or Continue.
    void FindUnreachableBlocks();
    bool HasNoIncoming(int index) const;
    // One line per loop: a quote, two blanks before each member's name, a quote.
    void FormatLoops(CString& text) const;
    // Every unreachable block in quotes, then "\n ".
    void FormatUnreachableBlocks(CString& text) const;

    bool LoopsFound() const { return m_bLoopsFound != 0; }
    bool UnreachableFound() const { return m_bUnreachableFound != 0; }
    int BlockCount() const { return m_iNumberOfBlocks; }

private:
    struct Node {
        std::string name;   // as reported: the engine name
        int page = 0;       // index of the page in program order
        std::string plain;  // the block's own name
    };
    int AddNode(const std::string& engineName, int page, const std::string& plain);
    void BuildAdjacency(Program* program);
    void FindLoopsFrom(int v);
    void Visit(int v);
    bool HasEdge(int from, int to) const;

    int m_iNumberOfBlocks = 0;
    // By name; hashed, so the graph is built in time linear in the blocks.
    std::unordered_map<std::string, int> m_mapDictionaryOfIndexies;
    std::vector<Node> nodes_;
    // The blocks each block's lines lead to, ascending and each once: the graph in memory
    // and time linear in its lines, walked in the order of the rows of a full matrix.
    std::vector<std::vector<int>> adjacency_;
    std::vector<int> incoming_; // lines into each block, each other block counted once
    std::vector<int> lowLink_;
    std::vector<int> visit_;
    std::vector<int> m_vectStack;
    std::vector<char> onStack_;
    std::vector<std::vector<int>> loops_;
    std::vector<int> unreachable_;
    std::vector<int> menuBlocks_;
    std::vector<int> beginOfPage_;   // the "Begin" node of each page, -1 when none
    int counter_ = 0;
    std::uint8_t m_bLoopsFound = 0;
    std::uint8_t m_bUnreachableFound = 0;
};

// Diagnostic levels of the Options menu.
enum DiagnosticLevel : int { DiagnosticNone = 1, DiagnosticLow = 2, DiagnosticMedium = 4, DiagnosticHigh = 8 };

// What the diagnostics step shows after checking a program: up to two message boxes, the
// loop warning (warning icon) and the unreachable-block notice (OK button). An empty text
// means that box is not shown.
struct ProgramDiagnostics {
    CString loopCaption, loopText;
    CString unreachableCaption, unreachableText;
};
ProgramDiagnostics CheckProgramDiagnostics(Program* program, int level);
