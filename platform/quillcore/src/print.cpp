// Block printing for the block report: the block's parameters as "Caption: value" lines,
// with item, list and language ids named from the lists the report hands over.
#include "engine.h"

#include <cstdlib>
#include <cstring>

using namespace quillcore;

namespace {
struct Lists {
    // Holds the caller's own pointers, not copies, so the lists must outlive every report made
    // from them.
    int kind = 0;
    ComboStruct *languages = nullptr, *prompts = nullptr, *resPerms = nullptr, *voice = nullptr,
                *fax = nullptr;
} g_lists;

// Owns the text that the pointer array below refers to; both are overwritten by the next report.
std::vector<std::string> g_lines;
std::vector<const char*> g_linePtrs;

// The text of an id in a list ended by qpfComboEnd; empty when the list does not have it.
std::string lookup(const ComboStruct* list, long id) {
    // A null list finds nothing, and the bound stops a list that lacks its end mark. An entry with
    // a null text is passed over.
    for (int i = 0; list && i < 100000 && list[i].id != qpfComboEnd; ++i)
        if (list[i].id == id && list[i].text) return list[i].text;
    return {};
}

// An id missing from its list still prints as a number: item 7 gives "item 7", or "Welcome (7)"
// when the list names it so. Zero means none for items and lists, while a language id of 0 is
// looked up and -1 is the system's.
std::string describe(const Block& b, const SymbolDef& s) {
    long v = b.intValue(s);
    std::string named;
    switch (s.kind) {
    case KindItem:
        if (v == 0) return "(none)";
        named = lookup(b.type == 413 ? g_lists.fax : g_lists.voice, v);
        return named.empty() ? "item " + std::to_string(v) : named + " (" + std::to_string(v) + ")";
    case KindList:
        if (v == 0) return "(none)";
        named = lookup(g_lists.resPerms, v);
        return named.empty() ? "list " + std::to_string(v) : named;
    case KindLanguage:
        if (v == -1) return "System language";
        named = lookup(g_lists.languages, v);
        return named.empty() ? "language " + std::to_string(v) : named;
    case KindFlag:
        return v ? "Yes" : "No";
    default: {
        std::string t = b.textValue(s);
        return t.empty() ? "(blank)" : t;
    }
    }
}

}  // namespace
// Draws the lines from y on, breaking sheets through the print state (print_gdi.cpp).
bool printLines(HDC dc, PrintState* state, qpfReportState* report, const char* const* lines,
                int& y);
namespace {

Block* findBySymbolName(const char* name) {
    Program* p = Engine::get().current;
    return p && name ? p->findBlock(name) : nullptr;
}
}  // namespace

int qpfSetupComboString(int kind, ComboStruct* languages, ComboStruct* prompts, ComboStruct* resPerms,
                        ComboStruct* voice, ComboStruct* fax) {
    g_lists = Lists{kind, languages, prompts, resPerms, voice, fax};
    return qpfOK;
}

// The result stays valid only until the next call that finds a block, and null means no such block
// in the current program.
const char* const* qpfGetPBPrintLines(const char* symbolName) {
    Block* b = findBySymbolName(symbolName);
    if (!b) return nullptr;
    g_lines.clear();
    if (b->def)
        for (auto& s : b->def->symbols) g_lines.push_back(s.caption + ": " + describe(*b, s));
    if (b->type == TypeSuperBlockCall) g_lines.push_back("Calls SuperBlock: " + b->custom);
    if (b->type == TypeImport) g_lines.push_back("Calls application: " + b->custom);
    for (int i = 0; i < b->outputCount(); ++i) {
        if (!(outputFlags(*b, i) & qpfOutputApplicable)) continue;
        Block* t = b->exits[size_t(i)];
        g_lines.push_back("Output " + b->outputName(i) + ": " + (t ? t->name : "(not connected)"));
    }
    // Pointers are taken once all lines are in place, since a growing vector moves its strings and
    // would leave earlier pointers dangling.
    g_linePtrs.clear();
    for (auto& l : g_lines) g_linePtrs.push_back(l.c_str());
    // The null ends the array; printLines stops there, having no count.
    g_linePtrs.push_back(nullptr);
    return g_linePtrs.data();
}

// Moves y past the printed lines, even when a new sheet fails and the result is qpfErrIO, so the
// caller can continue below them.
int qpfPrintAppPB(const char* symbolName, HDC dc, PrintState* state, int& y,
                  qpfReportState* report) {
    const char* const* lines = qpfGetPBPrintLines(symbolName);
    if (!lines) return qpfErrNotFound;
    if (!dc) return qpfErrBadHandle;
    return printLines(dc, state, report, lines, y) ? qpfOK : qpfErrIO;
}
