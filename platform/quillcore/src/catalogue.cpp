/*
 * Parses the line-based block-type text into groups, types, symbols and outputs, and answers
 * lookups on them. load attaches symbol and output lines to the type line last read, then fills a
 * PowerBlockInfo for each type and marks the types that the server version offers. instance builds
 * the shared catalogue on first use, and a later setServerVersion only recomputes the marks.
 * buildTable copies the marked types into palette tables, so a table already handed out does not
 * follow a later version change.
 */
#include "catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern const char* const kBlockTypesText;

namespace quillcore {

namespace {

// Carriage returns count as blanks, so a text with CRLF line ends reads the same as one without.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    // Nothing but blanks: substr would throw if it were given npos as its start.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The text after the last bar is a field too, so n bars give n + 1 fields: "a| b |" gives "a", "b"
// and "", and an empty text gives one empty field. There is no escape, so a field cannot contain a
// bar.
std::vector<std::string> splitFields(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '|') {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trim(cur));
    return out;
}

// Takes the whole text or fails: "12" gives 12, while "12x" fails because strtol stops at the x.
// The empty text is refused first, since strtol would stop at its terminator and look successful.
bool parseInt(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return end && *end == 0;
}

// Interned texts: the info records point at them for the whole run.
const char* intern(const std::string& s) {
    // A deque leaves its elements in place when it grows, so the c_str() pointers stay valid; a
    // vector would move its strings. Equal texts are stored again on each call.
    static std::deque<std::string> pool;
    pool.push_back(s);
    return pool.back().c_str();
}

// Splits the text at && and makes one clause of each part: "!a && b >= 3" gives Unset on a, then
// Ge 3 on b. Parts are read word by word, so blanks must separate symbol, operator and value.
// Symbols are looked up among those t has so far, so a type's symbol lines must stand before the
// outputs whose rules name them.
bool parseRule(const std::string& text, const BlockType& t, std::vector<Clause>& rule,
               std::string& err) {
    rule.clear();
    if (text == "always" || text.empty()) return true;
    std::string rest = text;
    while (!rest.empty()) {
        size_t amp = rest.find("&&");
        std::string part = trim(rest.substr(0, amp));
        rest = amp == std::string::npos ? "" : rest.substr(amp + 2);
        Clause c;
        std::istringstream in(part);
        std::string sym, op, val;
        in >> sym >> op >> val;
        if (!sym.empty() && sym[0] == '!') {
            c.op = Clause::Unset;
            sym = sym.substr(1);
        }
        auto it = std::find_if(t.symbols.begin(), t.symbols.end(),
                               [&](const SymbolDef& d) { return d.name == sym; });
        if (it == t.symbols.end()) {
            err = "rule names unknown symbol '" + sym + "'";
            return false;
        }
        c.symbol = int(it - t.symbols.begin());
        // A bare name keeps the operator the clause has by now: Set by default, Unset after an
        // exclamation mark.
        if (op.empty()) {
            rule.push_back(c);
            continue;
        }
        if (c.op == Clause::Unset) {
            err = "negated clause takes no operator";
            return false;
        }
        if (op == "has") {
            if (val.size() != 1) {
                err = "'has' takes one character";
                return false;
            }
            c.op = Clause::Has;
            c.ch = val[0];
            rule.push_back(c);
            continue;
        }
        static const std::pair<const char*, Clause::Op> ops[] = {
            {"==", Clause::Eq}, {"!=", Clause::Ne}, {"<", Clause::Lt},
            {"<=", Clause::Le}, {">", Clause::Gt}, {">=", Clause::Ge}};
        bool found = false;
        for (auto& [name, o] : ops)
            if (op == name) {
                c.op = o;
                found = true;
            }
        // An unknown operator and a missing or non-numeric value both end here, as parseInt
        // refuses the empty value of "x ==".
        if (!found || !parseInt(val, c.value)) {
            err = "bad clause '" + part + "'";
            return false;
        }
        rule.push_back(c);
    }
    return true;
}

// Bytes a value takes in the block's data, which load also uses as its alignment. A Text symbol
// takes the size of a pointer there, whatever its capacity.
int storageSize(const SymbolDef& s) {
    switch (s.storage) {
    case Storage::Int16: return 2;
    case Storage::Int32:
    case Storage::Bool: return 4;
    case Storage::Text: return int(sizeof(char*));
    }
    return 4;
}

}  // namespace

namespace {

// Major, minor, build and whether the build was written as a letter: "1.06.04" is 1 6 4 0,
// "1.06 b" 1 6 2 1 (a-z count 1-26, A-Z 27-52), "1.06c" 1 6 3 1.
std::array<long, 4> versionParts(const std::string& text) {
    std::array<long, 4> parts{0, 0, 0, 0};
    const char* p = text.c_str();
    // Gives 0 if no digit comes first. The clamp keeps the next step at 99999999 * 10 + 9 or less,
    // which still fits a 32-bit long.
    auto number = [&p] {
        long value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), 99999999L);
        return value;
    };
    parts[0] = number();
    // Without a point the remaining parts stay 0, so "2" equals "2.00".
    p = std::strchr(p, '.');
    if (!p) return parts;
    ++p;
    parts[1] = number();
    while (*p == ' ') ++p;
    if (*p == '.') {
        ++p;
        parts[2] = number();
    } else if (std::isalpha(static_cast<unsigned char>(*p))) {
        parts[2] = std::islower(static_cast<unsigned char>(*p)) ? *p - 'a' + 1 : *p - 'A' + 27;
        // Settles ties with a numbered build: "1.06.04" gives 1 6 4 0 and "1.06 d" gives 1 6 4 1,
        // so the letter sorts later.
        parts[3] = 1;
    }
    return parts;
}

}  // namespace

int compareVersions(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
    const std::array<long, 4> pa = versionParts(a), pb = versionParts(b);
    return pa == pb ? 0 : (pa < pb ? -1 : 1);
}

// An empty since must be tested first, because compareVersions takes an empty text as the newest
// version and would refuse it for a server such as 1.06.
bool sinceMet(const std::string& since, const std::string& serverVersion) {
    return since.empty() || compareVersions(since, serverVersion) <= 0;
}

// The result points into the symbols vector, so it holds only until another symbol is added to the
// type.
const SymbolDef* BlockType::findSymbol(const char* n) const {
    if (!n) return nullptr;
    // The first letter tells most names apart without measuring the one asked for.
    for (auto& s : symbols)
        if (s.name[0] == n[0] && s.name == n) return &s;
    return nullptr;
}

// Leaves headers out just as engineOutput and engineIndexOf do, so valid engine indexes run from 0
// to this count less one.
int BlockType::engineOutputCount() const {
    int n = 0;
    for (auto& o : outputs)
        if (!(o.flags & qpfOutputHeader)) ++n;
    return n;
}

const OutputDef* BlockType::engineOutput(int index) const {
    if (index < 0) return nullptr;
    // The index is lowered only at non-header outputs, because && skips its right side for a
    // header. With a header H and then outputs A and B, index 1 drops to 0 at A and is met at B.
    for (auto& o : outputs)
        if (!(o.flags & qpfOutputHeader) && index-- == 0) return &o;
    return nullptr;
}

int BlockType::engineIndexOf(const char* n) const {
    if (!n) return -1;
    int i = 0;
    // As for symbols, the first letter is compared before the whole name.
    for (auto& o : outputs) {
        const bool named = o.name[0] == n[0] && o.name == n;
        if (o.flags & qpfOutputHeader) {
            // The first output of that name decides, so a header ends the search even if a later
            // output has the same name.
            if (named) return -1;
            continue;
        }
        if (named) return i;
        ++i;
    }
    return -1;
}

bool Catalogue::load(const std::string& text, std::string& message) {
    // This destroys the BlockType objects of an earlier load, so pointers got from find before it
    // must not be used afterwards.
    types_.clear();
    byCode_.clear();
    groups_.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    BlockType* cur = nullptr;
    // Empties the three containers together, because byCode_ holds bare pointers into types_, and
    // returns false so that a caller can leave with its result.
    auto fail = [&](const std::string& why) {
        message = "block types line " + std::to_string(lineNo) + ": " + why;
        types_.clear();
        byCode_.clear();
        groups_.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t sp = t.find(' ');
        std::string word = t.substr(0, sp);
        auto f = splitFields(sp == std::string::npos ? "" : t.substr(sp + 1));
        if (word == "group") {
            if (f.size() != 6) return fail("group takes 6 fields");
            GroupDef g{f[0], f[1], f[2], f[3], f[4] == "obsolete", f[5] == "1"};
            groups_.push_back(g);
        } else if (word == "type") {
            long code = 0, record = 0;
            if ((f.size() != 7 && f.size() != 8) || !parseInt(f[0], code) || !parseInt(f[3], record))
                return fail("type takes 7 or 8 fields with a numeric code and record");
            if (byCode_.count(int(code))) return fail("type defined twice");
            // Only groups read so far are searched, so a group line must stand before the types
            // that name it.
            if (std::none_of(groups_.begin(), groups_.end(),
                             [&](const GroupDef& g) { return g.id == f[2]; }))
                return fail("unknown group '" + f[2] + "'");
            auto bt = std::make_unique<BlockType>();
            bt->code = int(code);
            bt->name = f[1];
            bt->group = f[2];
            bt->record = int(record);
            bt->bitmap = f[4];
            bt->since = f[5];
            bt->hint = f[6];
            bt->description = f.size() > 7 ? f[7] : std::string();
            // The object lives on the heap, so cur and the code index stay valid when types_ grows
            // and moves its unique_ptrs.
            cur = bt.get();
            byCode_[cur->code] = cur;
            types_.push_back(std::move(bt));
        } else if (word == "symbol") {
            if (!cur) return fail("symbol outside a type");
            long size = 0, field = 0;
            if (f.size() != 8 || !parseInt(f[3], size) || !parseInt(f[6], field))
                return fail("symbol takes 8 fields");
            SymbolDef s;
            s.name = f[0];
            static const std::pair<const char*, int> kinds[] = {
                {"number", KindNumber}, {"long", KindLong}, {"text", KindText},
                {"flag", KindFlag}, {"date", KindDate}, {"time", KindTime},
                {"digits", KindDigits}, {"variable", KindVariable}, {"list", KindList},
                {"language", KindLanguage}, {"page", KindPage}, {"item", KindItem}};
            s.kind = -1;
            for (auto& [n, k] : kinds)
                if (f[1] == n) s.kind = k;
            if (s.kind < 0) return fail("unknown symbol kind '" + f[1] + "'");
            if (f[2] == "int16") s.storage = Storage::Int16;
            else if (f[2] == "int32") s.storage = Storage::Int32;
            else if (f[2] == "bool") s.storage = Storage::Bool;
            else if (f[2] == "text") s.storage = Storage::Text;
            else return fail("unknown storage '" + f[2] + "'");
            // The least capacity is one character and the terminating zero.
            if (s.storage == Storage::Text && size < 2) return fail("text needs a size");
            s.size = int(size);
            s.initial = f[4];
            // strtol reports no error here: a default that does not begin with a number gives 0.
            s.initialNumber = std::strtol(s.initial.c_str(), nullptr, 10);
            s.required = f[5] == "1";
            s.field = int(field);
            s.caption = f[7];
            if (cur->findSymbol(s.name.c_str())) return fail("symbol defined twice");
            int align = storageSize(s);
            // Rounds the offset up to the symbol's own size. After one int16 the data is 2 bytes
            // long, so an int32 goes to (2 + 3) / 4 * 4 = 4 and the data grows to 8.
            cur->dataSize = (cur->dataSize + align - 1) / align * align;
            s.offset = cur->dataSize;
            cur->dataSize += align;
            cur->symbols.push_back(s);
        } else if (word == "output") {
            if (!cur) return fail("output outside a type");
            long group = 0;
            if (f.size() != 7 || !parseInt(f[2], group)) return fail("output takes 7 fields");
            // Also bounds the loop that fills info.outputs after parsing, which has no check of
            // its own.
            if (cur->outputs.size() >= size_t(qpfMaxOutputs)) return fail("more than 40 outputs");
            OutputDef o;
            o.name = f[0];
            if (f[1] == "header") o.flags = qpfOutputHeader;
            else if (f[1] == "excluded") o.flags = qpfOutputExcluded;
            else if (f[1] != "-") return fail("unknown output flags '" + f[1] + "'");
            o.group = std::uint8_t(group);
            if (f[3] == "optional") o.exit = OutputDef::Optional;
            else if (f[3] == "system") o.exit = OutputDef::System;
            else if (f[3] != "required") return fail("unknown exit '" + f[3] + "'");
            o.since = f[4];
            std::string err;
            if (!parseRule(f[5], *cur, o.rule, err)) return fail(err);
            o.text = f[6];
            cur->outputs.push_back(o);
        } else {
            return fail("unknown statement '" + word + "'");
        }
    }
    // Waits for the end of the text because a record needs its type's complete outputs. The texts
    // are interned because buildTable copies these records into tables that outlive a reload,
    // while the strings in bt do not.
    for (auto& bt : types_) {
        PowerBlockInfo& info = bt->info;
        info = PowerBlockInfo{};
        info.name = intern(bt->name);
        info.hint = intern(bt->hint);
        info.bitmap = intern(bt->bitmap);
        info.type = std::int16_t(bt->code);
        info.numOutputs = std::uint8_t(bt->outputs.size());
        for (size_t i = 0; i < bt->outputs.size(); ++i) {
            info.outputs[i].name = intern(bt->outputs[i].name);
            info.outputs[i].flags = bt->outputs[i].flags;
            // Bits count from 1 and include headers, unlike engine indexes: after one leading
            // header, the first real output has bit 2 but engine index 0.
            info.outputs[i].bit = std::uint8_t(i + 1);
            info.outputs[i].group = bt->outputs[i].group;
        }
    }
    // Applies the version set earlier, so a reload does not make types available that the server
    // does not offer.
    setServerVersion(serverVersion_);
    return true;
}

Catalogue& Catalogue::instance() {
    // Never destroyed: blocks still alive when the process ends point into it.
    static Catalogue& cat = *[] {
        auto* c = new Catalogue;
        std::string text = kBlockTypesText, message;
        if (const char* path = std::getenv("QUILL_BLOCKTYPES")) {
            std::ifstream f(path);
            std::stringstream ss;
            ss << f.rdbuf();
            // The stream is false if the file could not be opened, and the compiled-in text then
            // stays.
            if (f) text = ss.str();
        }
        c->load(text, message);
        return c;
    }();
    return cat;
}

const BlockType* Catalogue::find(int code) const {
    auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : it->second;
}

// One past the highest code, as the map is sorted: codes 3 and 17 give 18, and an empty catalogue
// gives 0.
int Catalogue::maxType() const {
    return byCode_.empty() ? 0 : byCode_.rbegin()->first + 1;
}

void Catalogue::setServerVersion(const std::string& version) {
    serverVersion_ = version;
    for (auto& bt : types_) bt->available = sinceMet(bt->since, version);
}

bool Catalogue::outputOffered(const OutputDef& out) const {
    return sinceMet(out.since, serverVersion_);
}

IconInfoTable Catalogue::buildTable(int kind, bool includeHidden, bool serverSupported) {
    auto& groups = keptGroups_.emplace_back();
    groups.reserve(groups_.size());
    std::vector<std::vector<PowerBlockInfo>*> infoLists;
    for (auto& g : groups_) {
        // Kind 1 picks the obsolete groups, and any other value picks the current ones.
        if (g.obsolete != (kind == 1)) continue;
        if (g.hidden && !includeHidden) continue;
        // The reference survives later groups, since appending to a deque does not move its
        // elements. A group without matching types still gets an entry, holding just the closing
        // record.
        auto& infos = keptInfos_.emplace_back();
        for (auto& bt : types_) {
            if (bt->group != g.id || !bt->available) continue;
            // Without server support, a type that names a version is left out even if it is marked
            // available.
            if (!serverSupported && !bt->since.empty()) continue;
            infos.push_back(bt->info);
        }
        infos.push_back(PowerBlockInfo{});  // ends the group: null name
        IconGroupEntry e{};
        e.name = intern(g.name);
        e.hint = intern(g.hint);
        e.bitmap = intern(g.bitmap);
        e.hidden = g.hidden ? 1 : 0;
        // Taken after the last push_back, which could still have moved the array.
        e.infos = infos.data();
        groups.push_back(e);
    }
    // The designer lists a table's groups last first: the table runs backwards so that the
    // palette offers them in the catalogue's order.
    auto& table = keptTables_.emplace_back();
    // The entries have stopped moving, so their addresses can be kept: groups G1 and G2 give G2,
    // G1, null.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) table.push_back(&*it);
    table.push_back(nullptr);
    return table.data();
}

}  // namespace quillcore
