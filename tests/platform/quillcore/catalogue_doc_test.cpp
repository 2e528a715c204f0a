// data/blocktypes.md documents every type of data/blocktypes.qbt table by table; the tables
// are generated here from the catalogue the engine loads and must match the document line
// for line, so a change to the catalogue that the document does not follow fails the build.
#include "catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace quillcore;

namespace {

// Kinds are looked up with at(), so a catalogue kind that has no name here throws and fails the
// test instead of printing a blank.
const std::map<int, std::string> kKindNames = {
    {KindNumber, "number"}, {KindLong, "long"},         {KindText, "text"},
    {KindFlag, "flag"},     {KindDate, "date"},         {KindTime, "time"},
    {KindDigits, "digits"}, {KindVariable, "variable"}, {KindList, "list"},
    {KindLanguage, "language"}, {KindPage, "page"},     {KindItem, "item"}};

// Only text carries its byte size into the table. The "?" is reached only by a storage value
// outside the four cases.
std::string storageText(const SymbolDef& s) {
    switch (s.storage) {
    case Storage::Int16: return "int16";
    case Storage::Int32: return "int32";
    case Storage::Bool: return "bool";
    case Storage::Text: return "text (" + std::to_string(s.size) + " bytes)";
    }
    return "?";
}

// The record's native field type: dates and times keep their own, items are numbers
// whatever their storage, everything else follows the storage.
int nativeType(const SymbolDef& s) {
    if (s.kind == KindDate || s.kind == KindTime) return s.kind;
    // An item stored as int32 therefore gives 1, while a plain number in the same storage gives 2.
    if (s.kind == KindItem) return 1;
    switch (s.storage) {
    case Storage::Int16: return 1;
    case Storage::Int32: return 2;
    case Storage::Bool: return 4;
    case Storage::Text: return 3;
    }
    return 0;
}

// Joins the clauses with "&&" in catalogue order. The clauses refer to symbols by index, so t must
// be the type that owns o.
std::string ruleText(const BlockType& t, const OutputDef& o) {
    // Indexed by the numeric value of the clause's operator, so the order must follow the enum.
    // Set, Unset and Has are dealt with before this table is used.
    static const char* ops[] = {"", "", "==", "!=", "<", "<=", ">", ">="};
    std::string out;
    for (auto& c : o.rule) {
        if (!out.empty()) out += " && ";
        const std::string& sym = t.symbols[size_t(c.symbol)].name;
        if (c.op == Clause::Set) out += sym;
        else if (c.op == Clause::Unset) out += "!" + sym;
        else if (c.op == Clause::Has) out += sym + " has " + std::string(1, c.ch);
        else out += sym + " " + ops[c.op] + " " + std::to_string(c.value);
    }
    // Filled in before the version is added, so an output without clauses that needs 1.06 reads
    // "always (server 1.06 or later)".
    if (out.empty()) out = "always";
    if (!o.since.empty()) out += " (server " + o.since + " or later)";
    return out;
}

// The "## The types" section as generated from the catalogue, without blank lines.
std::vector<std::string> generated(const Catalogue& cat) {
    // Indexed by the output's exit value: 0 is required, 1 optional, 2 system.
    static const char* exits[] = {"required", "optional", "system"};
    std::vector<std::string> out{"## The types"};
    for (auto& t : cat.types()) {
        // A type with code 1, name A, record 1, group g and no version reads "### 1 A (record 1,
        // group g)".
        out.push_back("### " + std::to_string(t->code) + " " + t->name + " (record " +
                      std::to_string(t->record) + ", group " + t->group +
                      (t->since.empty() ? "" : ", server " + t->since + " or later") + ")");
        // The hint stands in for a missing description. The full stop is added here, so a
        // catalogue text that ends in one would show two.
        out.push_back((t->description.empty() ? t->hint : t->description) + ".");
        if (!t->symbols.empty()) {
            out.push_back("| field | symbol (string field+1000) | kind | storage | native type | "
                          "FIELD style | default | required | caption |");
            out.push_back("|---|---|---|---|---|---|---|---|---|");
        }
        for (auto& s : t->symbols) {
            // "0x" and four digits take six characters and the terminator a seventh, so eight
            // bytes are enough.
            char style[8];
            std::snprintf(style, sizeof style, "0x%04X", s.storage == Storage::Text ? 0x8031 : 0x8011);
            out.push_back("| " + std::to_string(s.field) + " | " + s.name + " | " +
                          kKindNames.at(s.kind) + " (" + std::to_string(s.kind) + ") | " +
                          storageText(s) + " | " + std::to_string(nativeType(s)) + " | " + style +
                          " | " + (s.initial.empty() ? "(empty)" : s.initial) + " | " +
                          (s.required ? "yes" : "no") + " | " + s.caption + " |");
        }
        if (!t->outputs.empty()) {
            out.push_back("| bit | output | flags | group | exit | applies when | connection text |");
            out.push_back("|---|---|---|---|---|---|---|");
        }
        // Bits count from 1 in catalogue order, and a header uses one up like any other output.
        int bit = 0;
        for (auto& o : t->outputs) {
            // The header flag is tested first, so an output with both flags shows as "header".
            std::string flags = o.flags & qpfOutputHeader     ? "header"
                                : o.flags & qpfOutputExcluded ? "excluded"
                                                              : "-";
            out.push_back("| " + std::to_string(++bit) + " | " + o.name + " | " + flags + " | " +
                          std::to_string(o.group) + " | " + exits[o.exit] + " | " +
                          ruleText(*t, o) + " | " + o.text + " |");
        }
    }
    return out;
}

std::vector<std::string> documented(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    std::string line;
    bool inTypes = false;
    while (std::getline(in, line)) {
        // Set before the line is stored, so the heading itself is kept and pairs with the first
        // generated line.
        if (line == "## The types") inTypes = true;
        if (inTypes && !line.empty()) out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(CatalogueDocument, TablesOfEveryTypeMatchTheCatalogue) {
    const char* source = std::getenv("QUILL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    auto doc = documented(std::string(source) + "/platform/quillcore/data/blocktypes.md");
    auto gen = generated(Catalogue::instance());
    // Keeps a nearly empty catalogue from passing against an equally empty document.
    ASSERT_GT(gen.size(), 100u);
    // Runs to the longer of the two, with a placeholder for the side that has ended. It stops at
    // the first difference, because one added line shifts all that follow.
    for (size_t i = 0; i < std::max(doc.size(), gen.size()); ++i) {
        std::string d = i < doc.size() ? doc[i] : "(end of the document)";
        std::string g = i < gen.size() ? gen[i] : "(end of the catalogue)";
        ASSERT_EQ(d, g) << "blocktypes.md differs from blocktypes.qbt at table line " << i;
    }
}
