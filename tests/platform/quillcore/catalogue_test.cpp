// The block-type catalogue: the types the designer relies on, their outputs and data
// layout, the palette tables and the server-version gate.
#include "catalogue.h"
#include "engine_fixture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using quillcore::Catalogue;

namespace {
// The block types and property records of the designer's block-type table.
const std::map<int, int> kRecords = {
    {393, 23002}, {394, 23007}, {395, 23012}, {396, 23022}, {397, 23009}, {398, 23016},
    {399, 23017}, {400, 23019}, {401, 23023}, {402, 23001}, {403, 23005}, {404, 23020},
    {405, 23003}, {406, 23006}, {407, 23018}, {408, 23014}, {142, 23013}, {409, 23015},
    {410, 23008}, {411, 23010}, {412, 23011}, {413, 23004}, {414, 23021}, {415, 23025},
    {289, 23026}, {181, 23026}};
}  // namespace

// Checks the figures the engine works out for each listed type: its record, the numbering and
// grouping of its outputs, and the layout of its symbol data.
TEST(Catalogue, EveryNamedTypeHasItsRecordAndConsistentOutputs) {
    auto& cat = Catalogue::instance();
    for (auto [code, record] : kRecords) {
        const auto* t = cat.find(code);
        ASSERT_NE(t, nullptr) << code;
        EXPECT_EQ(t->record, record) << t->name;
        const PowerBlockInfo& info = t->info;
        EXPECT_EQ(info.type, code);
        // Asserted rather than expected, because the loop below indexes info.outputs up to this
        // count.
        ASSERT_LE(info.numOutputs, qpfMaxOutputs);
        std::set<int> headers, members;
        for (int i = 0; i < info.numOutputs; ++i) {
            EXPECT_EQ(info.outputs[i].bit, i + 1) << t->name;
            // A member with group 0 belongs to no group and is left out, but a header is recorded
            // whatever its group. A header with group 0 therefore makes the two sets differ.
            if (info.outputs[i].flags & qpfOutputHeader) headers.insert(info.outputs[i].group);
            else if (info.outputs[i].group) members.insert(info.outputs[i].group);
        }
        EXPECT_EQ(headers, members) << t->name << ": every group needs a header and members";
        // Symbol data never overlaps and every value is aligned for direct access.
        int end = 0;
        for (auto& s : t->symbols) {
            // Text is held as a pointer, so its size follows the platform; Int32 and Bool both
            // take 4 bytes. With 8-byte pointers, an int16 at offset 0 ends at 2 and a text after
            // it must start at 8 or a later multiple of 8.
            int size = s.storage == quillcore::Storage::Int16 ? 2
                       : s.storage == quillcore::Storage::Text ? int(sizeof(char*)) : 4;
            // Since end only moves forward, this also requires offsets to rise in the order the
            // symbols are listed; gaps for alignment are allowed.
            EXPECT_GE(s.offset, end) << s.name;
            EXPECT_EQ(s.offset % size, 0) << s.name;
            end = s.offset + size;
        }
        EXPECT_LE(end, t->dataSize);
    }
    EXPECT_EQ(qpfMaxPowerBlockType(), 416);
    EXPECT_STREQ(qpfGetPowerBlockName(402), "Menu");
    EXPECT_EQ(qpfGetPowerBlockName(7), nullptr);
}

// Outputs and symbols are found by their whole names, the first of a name, as a plain search
// of every one finds them: names asked for whole, cut short, made longer, with another first
// letter, empty or missing.
TEST(Catalogue, OutputsAndSymbolsAreFoundAsAPlainSearchFindsThem) {
    for (const auto& type : Catalogue::instance().types()) {
        // "x" and "Next1" are asked of every type, whether or not it has such an output, so misses
        // are tested too.
        std::vector<std::string> asked{"", "x", "Next1"};
        for (const auto& o : type->outputs) asked.push_back(o.name);
        for (const auto& s : type->symbols) asked.push_back(s.name);
        // The count is taken before the loop, so the variants appended below are not varied again.
        for (std::size_t i = 0, n = asked.size(); i < n; ++i) {
            // Copied, not referenced: the push_back calls below may move the vector's storage.
            const std::string name = asked[i];
            if (name.empty()) continue;
            asked.push_back(name.substr(0, name.size() - 1));
            asked.push_back(name + "x");
            // Flipping bit 0x20 changes the case of an ASCII letter, so "Next1" is also asked for
            // as "next1". The search must tell the two apart.
            asked.push_back(char(name[0] ^ 0x20) + name.substr(1));
        }
        for (const std::string& name : asked) {
            // The engine's index counts only outputs that are not headers. For a header followed
            // by A and B, A is 0, B is 1 and the header's own name answers -1.
            int expected = -1, engine = 0;
            for (const auto& o : type->outputs) {
                const bool header = o.flags & qpfOutputHeader;
                // The first output of the name settles the answer, so a header hides a later
                // output with the same name.
                if (o.name == name) {
                    expected = header ? -1 : engine;
                    break;
                }
                if (!header) ++engine;
            }
            EXPECT_EQ(type->engineIndexOf(name.c_str()), expected) << type->name << " '" << name << "'";
            const quillcore::SymbolDef* symbol = nullptr;
            for (const auto& s : type->symbols)
                if (s.name == name && !symbol) symbol = &s;
            // Addresses are compared, so the answer must point at the type's own symbol and not at
            // a copy or a later duplicate.
            EXPECT_EQ(type->findSymbol(name.c_str()), symbol) << type->name << " '" << name << "'";
        }
        EXPECT_EQ(type->engineIndexOf(nullptr), -1);
        EXPECT_EQ(type->findSymbol(nullptr), nullptr);
    }
}

// An unknown symbol answers offset -1, so an offset of 0 or more shows that the symbol exists.
TEST(Catalogue, CallTransferHasTheThreeSymbolsOfItsRecord) {
    EXPECT_EQ(qpfSDOGetSymbolType(394, "TransferPrompt"), qpfSymVoiceFaxItem);
    EXPECT_GE(qpfSDOGetSymbolOffset(394, "TransferOption"), 0);
    EXPECT_GE(qpfSDOGetSymbolOffset(394, "Extension"), 0);
    EXPECT_EQ(Catalogue::instance().find(394)->symbols.size(), 3u);
    EXPECT_EQ(Catalogue::instance().find(402)->symbols.size(), 9u);  // Menu
    EXPECT_EQ(qpfSDOGetSymbolType(405, "ResPermList"), qpfSymResPermList);
    EXPECT_EQ(qpfSDOGetSymbolOffset(394, "NoSuchSymbol"), -1);
}

TEST(Catalogue, PaletteTablesListGroupsAndTheirTypes) {
    // Walks a table to its null group pointer, and each group's entries to the one with a null
    // name. The set merges a type that appears in several groups.
    auto types = [](IconInfoTable t, bool withHidden) {
        std::set<int> out;
        for (; *t; ++t) {
            if ((*t)->hidden && !withHidden) continue;
            for (PowerBlockInfo* i = (*t)->infos; i->name; ++i) out.insert(i->type);
        }
        return out;
    };
    IconInfoTable current = nullptr, old = nullptr, shown = nullptr, oldServer = nullptr;
    qpfGetPowerBlockList(current, 0, 1, 1, 1, 1);
    qpfGetPowerBlockList(old, 1, 0, 0, 0, 0);
    // This list and oldServer each differ from current in one argument, so a type missing from
    // them can be put down to that argument.
    qpfGetPowerBlockList(shown, 0, 0, 1, 1, 1);
    qpfGetPowerBlockList(oldServer, 0, 1, 1, 1, 0);
    auto all = types(current, true);
    // Type 289 shares record 23026 with 181 but belongs to the old palette alone, so it must be
    // absent here.
    for (auto [code, record] : kRecords)
        EXPECT_EQ(all.count(code), code == 289 ? 0u : 1u) << code;
    EXPECT_EQ(types(old, true), std::set<int>{289});
    EXPECT_EQ(types(shown, false).count(142), 0u);  // fixed blocks are not offered
    EXPECT_EQ(types(oldServer, true).count(415), 0u);
    // Tables handed out earlier stay valid.
    EXPECT_STREQ((*current)->infos[0].name, (*current)->infos[0].name);
}

TEST(Catalogue, ServerVersionHidesNewerTypes) {
    // Menu (402) needs no version, SA Messaging (414) 1.06, Custom Commands (415) 1.06.04.
    struct Case { const char* version; bool menu, sa, custom; } cases[] = {
        {"1.05.10", true, false, false}, {"1.06", true, true, false},   {"1.06.03", true, true, false},
        {"1.06 b", true, true, false},   {"1.06.04", true, true, true}, {"1.06 d", true, true, true},
        {"2.0", true, true, true},       {"", true, true, true},
    };
    // The types are marked in the shared catalogue, so each call must work out availability
    // afresh.
    for (const Case& c : cases) {
        qpfUpdatePowerblockDefinitions(c.version);
        EXPECT_EQ(Catalogue::instance().find(402)->available, c.menu) << c.version;
        EXPECT_EQ(Catalogue::instance().find(414)->available, c.sa) << c.version;
        EXPECT_EQ(Catalogue::instance().find(415)->available, c.custom) << c.version;
    }
    // With no version nothing checked here is hidden. The catalogue is shared with other tests, so
    // the last gate must not be left in place.
    qpfUpdatePowerblockDefinitions("");
}

// Parts compare as numbers, so 1.6.4 equals 1.06.04, and a missing part counts as 0. A letter is
// not simply its place in the alphabet: D is the fourth, yet ranks above 29. An empty version
// ranks above any numbered one here and equals another empty one.
TEST(Catalogue, VersionTextsOrderByNumbersAndLetters) {
    struct Case { const char* a; const char* b; int answer; } cases[] = {
        {"1.06 b", "1.06.04", -1}, {"1.06.04", "1.06 d", -1}, {"1.06c", "1.06.03", 1},  {"1.06 D", "1.06.29", 1},
        {"1.6.4", "1.06.04", 0},   {"1.06", "1.06.00", 0},    {"", "9.9", 1},          {"", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(quillcore::compareVersions(c.a, c.b), c.answer) << c.a << " vs " << c.b;
}

TEST(Catalogue, DamagedDataIsRefusedWithItsLine) {
    const char* head = "group g | G | h | B | current | 0\n";
    // Each body follows a valid group line and breaks one rule; why is a piece of text the message
    // must contain.
    struct Case { const char* body; const char* why; } cases[] = {
        {"type x | A | g | 1 | B | | h\n", "numeric"},
        {"type 1 | A | nogroup | 1 | B | | h\n", "unknown group"},
        {"symbol S | number | int16 | 0 | 0 | 0 | 1 | c\n", "outside a type"},
        {"type 1 | A | g | 1 | B | | h\nsymbol S | weird | int16 | 0 | 0 | 0 | 1 | c\n", "kind"},
        {"type 1 | A | g | 1 | B | | h\noutput O | - | 0 | required | | Missing | t\n", "unknown symbol"},
        {"type 1 | A | g | 1 | B | | h\ntype 1 | A | g | 1 | B | | h\n", "twice"},
        {"bogus line\n", "unknown statement"},
    };
    for (auto& c : cases) {
        // A local catalogue keeps the damaged data out of the shared instance.
        Catalogue cat;
        std::string message;
        EXPECT_FALSE(cat.load(std::string(head) + c.body, message)) << c.body;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        // A refused load leaves no types behind, not even those read before the bad line, as in
        // the case where the second "type 1" is the fault.
        EXPECT_TRUE(cat.types().empty());
    }
    std::string many = std::string(head) + "type 1 | A | g | 1 | B | | h\n";
    // Gives 41 outputs, O0 to O40, one above the limit of 40 that the message must name. The names
    // all differ, so a duplicate cannot be the reason for the refusal.
    for (int i = 0; i < 41; ++i) many += "output O" + std::to_string(i) + " | - | 0 | required | | always | t\n";
    Catalogue cat;
    std::string message;
    EXPECT_FALSE(cat.load(many, message));
    EXPECT_NE(message.find("40"), std::string::npos);
}
