// The checks of a program's definitions and their plain form:
//   structure        "member Type, member Type, ..."           (Type: Number, Text, Date, Time, Flag)
//   DLL function     "library: Type (Type, ...)"                (return type None for none)
//   custom block     "function: output, output, ..."            (function: a DLL function)
#include "engine.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quillcore {

namespace {

// Turns the text given for a definition into one fixed spelling, or refuses it with a reason.
// checkDefinition vets the name, then hands the trimmed text to the parser of its kind, which cuts
// it into pieces, checks them and joins them again. `plain` is written only after the last check,
// so a refused text leaves it as it was. A custom block is also checked against the functions
// already in the list, and customBlockCalling finds it later by the "function:" its parser puts
// first.
constexpr const char* kTypes[] = {"Number", "Text", "Date", "Time", "Flag"};
// Shared by structure members and function parameters. The messages spell out 64, so they must
// change with it.
constexpr size_t kMaxMembers = 64;

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::vector<std::string> split(const std::string& s, char at) {
    std::vector<std::string> out;
    size_t from = 0;
    // The pass at i == s.size() stores the last piece. Empty text gives one empty piece and "a,,b"
    // gives "a", "" and "b", so a stray comma reaches the callers' checks and is refused there.
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == at) {
            out.push_back(trim(s.substr(from, i - from)));
            from = i + 1;
        }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A member, output or library-free identifier: a letter, then letters, digits or "_".
bool identifier(const std::string& s) {
    if (s.empty() || s.size() > size_t(qpfMaxNameLength) || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The type's own spelling, or empty for no type (None only where allowed).
std::string typeName(const std::string& s, bool allowNone) {
    // Letter case is ignored and the table's spelling returned: "DATE" gives "Date". Callers take
    // an empty answer as a refusal.
    for (const char* t : kTypes)
        if (lower(s) == lower(t)) return t;
    return allowNone && lower(s) == "none" ? "None" : "";
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out;
}

// Names that may stand only once in the list (letter case ignored).
bool unique(const std::vector<std::string>& names, std::string& repeated) {
    std::set<std::string> seen;
    for (auto& n : names)
        if (!seen.insert(lower(n)).second) {
            repeated = n;
            return false;
        }
    return true;
}

bool structure(const std::string& text, std::string& plain, std::string& why) {
    std::vector<std::string> members, names;
    for (auto& m : split(text, ',')) {
        // The first blank ends the name and the rest is the type: "Amount  number" becomes "Amount
        // Number". "Pin Text x" fails below, as its type reads "Text x".
        const size_t gap = m.find_first_of(" \t");
        const std::string name = gap == std::string::npos ? m : m.substr(0, gap);
        const std::string type = gap == std::string::npos ? "" : trim(m.substr(gap));
        // The comma operator sets `why` first, then false is returned.
        if (!identifier(name)) return why = "\"" + m + "\" is not a member name followed by its type.", false;
        const std::string t = typeName(type, false);
        if (t.empty()) return why = "The member " + name + " needs one of the types Number, Text, Date, Time or Flag.", false;
        members.push_back(name + " " + t);
        names.push_back(name);
    }
    std::string repeated;
    if (members.size() > kMaxMembers) return why = "A structure holds at most 64 members.", false;
    if (!unique(names, repeated)) return why = "The member " + repeated + " is named twice.", false;
    plain = joined(members);
    return true;
}

bool function(const std::string& text, std::string& plain, std::string& why) {
    // The first "(" and the last ")" bound the parameters, and only blanks may follow.
    // "billing.so: number (text, DATE)" ends up as "billing.so: Number (Text, Date)".
    const size_t colon = text.find(':'), open = text.find('('), close = text.rfind(')');
    const std::string form = "Write it as library: Type (Type, ...), for example billing.so: Number (Text).";
    if (colon == std::string::npos || open == std::string::npos || close == std::string::npos || open < colon ||
        close < open || !trim(text.substr(close + 1)).empty())
        return why = form, false;
    const std::string library = trim(text.substr(0, colon));
    if (library.empty() || library.find_first_of(",()\t") != std::string::npos)
        return why = "The library's file name is missing. " + form, false;
    const std::string returns = typeName(trim(text.substr(colon + 1, open - colon - 1)), true);
    if (returns.empty()) return why = "The answer's type is missing: Number, Text, Date, Time, Flag or None.", false;
    std::vector<std::string> params;
    const std::string inner = trim(text.substr(open + 1, close - open - 1));
    // split would make one empty piece of "()" and typeName would refuse it, so a function without
    // parameters skips the loop.
    if (!inner.empty())
        for (auto& p : split(inner, ',')) {
            const std::string t = typeName(p, false);
            if (t.empty()) return why = "\"" + p + "\" is no parameter type: Number, Text, Date, Time or Flag.", false;
            params.push_back(t);
        }
    if (params.size() > kMaxMembers) return why = "A function takes at most 64 parameters.", false;
    plain = library + ": " + returns + " (" + joined(params) + ")";
    return true;
}

bool customBlock(const std::vector<Definition>& defs, const std::string& text, std::string& plain, std::string& why) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return why = "Write it as function: output, ..., for example CheckPin: Valid, Invalid.", false;
    const std::string called = trim(text.substr(0, colon));
    // The function must be defined before a block can call it, and its name must match in letter
    // case, unlike the output names compared in unique.
    auto fn = std::find_if(defs.begin(), defs.end(),
                           [&](const Definition& d) { return d.kind == DefFunction && d.name == called; });
    if (fn == defs.end()) return why = "No DLL function " + called + " is defined.", false;
    // With nothing after the colon, split gives one empty piece, which identifier refuses: a block
    // has at least one output.
    std::vector<std::string> outputs = split(text.substr(colon + 1), ',');
    for (auto& o : outputs)
        if (!identifier(o)) return why = "\"" + o + "\" is no output name.", false;
    std::string repeated;
    if (outputs.size() > size_t(qpfMaxOutputs)) return why = "A block has at most " + std::to_string(qpfMaxOutputs) + " outputs.", false;
    if (!unique(outputs, repeated)) return why = "The output " + repeated + " is named twice.", false;
    plain = called + ": " + joined(outputs);
    return true;
}

}  // namespace

bool checkDefinition(const std::vector<Definition>& defs, int kind, const std::string& name, const std::string& text,
                     const std::string& replacing, std::string& plain, std::string& why) {
    if (!validName(name)) return why = "\"" + name + "\" is no name: 1 to 30 characters, without $ or commas.", false;
    // Names are unique within a kind only, so a structure and a function may share one. Leaving
    // out `replacing` lets an edited definition keep its own name.
    for (auto& d : defs)
        if (d.kind == kind && d.name == name && d.name != replacing)
            return why = name + " is defined already.", false;
    switch (kind) {
    case DefStructure: return structure(trim(text), plain, why);
    case DefFunction: return function(trim(text), plain, why);
    case DefCustomBlock: return customBlock(defs, trim(text), plain, why);
    default: return why = "Unknown kind of definition.", false;
    }
}

// The colon is part of the comparison, so "CheckPin" matches "CheckPin: Valid" but not
// "CheckPinLong: Valid". The pointer leads into `defs` and holds only until that vector changes.
const Definition* customBlockCalling(const std::vector<Definition>& defs, const std::string& fn) {
    for (auto& d : defs)
        if (d.kind == DefCustomBlock && d.text.compare(0, fn.size() + 1, fn + ":") == 0) return &d;
    return nullptr;
}

}  // namespace quillcore
