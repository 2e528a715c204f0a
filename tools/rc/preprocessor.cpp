/*
 * Turns scripts and the headers they include into one flat list of macro-expanded tokens. A file
 * is read, stripped of comments and split into logical lines; a line then goes either to directive
 * or, in scripts, through tokenizeLine and expand. Macros, once-only files, the list of files read
 * and the tokens belong to the Preprocessor, so a script added later sees the macros of earlier
 * ones, while the stack of open #if sections belongs to one file. An #include runs processFile
 * again from within directive, so the included tokens land at the place of the include.
 */
#include "preprocessor.h"

#include "expr.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillrc {

// A missing file, a directory and a file that cannot be opened all give nothing; the callers turn
// that into an error with a place.
FileReader diskReader() {
    return [](const std::string& path) -> std::optional<std::string> {
        // With an error code the check returns false on failure instead of throwing a filesystem
        // exception past the CompileError handling.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
}

// Decides whether an included file's ordinary lines become tokens. "Main.RC" counts as a script,
// "resource.h" does not.
bool isScriptFile(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".rc" || ext == ".rc2" || ext == ".dlg";
}

namespace {

// The cast matters: the ctype functions are undefined for negative values, which a plain char can
// hold for bytes above 127.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Decodes one escape sequence after the backslash at text[i]; returns the bytes.
std::string decodeEscape(const std::string& text, std::size_t& i, const Location& where) {
    // The caller must make sure that i is inside the text; on return i stands just past the whole
    // escape.
    char c = text[i++];
    switch (c) {
    case 'n': return "\n";
    case 't': return "\t";
    case 'r': return "\r";
    case 'a': return "\a";
    case 'b': return "\b";
    case 'f': return "\f";
    case 'v': return "\v";
    case '\\': return "\\";
    case '"': return "\"";
    case '\'': return "'";
    case 'x': {
        int v = 0, n = 0;
        // Takes at most two digits, so "\x414" is the byte 0x41 (4 * 16 + 1 = 65) followed by the
        // character '4'.
        while (i < text.size() && n < 2 && std::isxdigit(static_cast<unsigned char>(text[i]))) {
            v = v * 16 + (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                                                                             : std::tolower(text[i]) - 'a' + 10);
            ++i;
            ++n;
        }
        if (n == 0) throw CompileError(where, "\\x needs hex digits");
        return std::string(1, static_cast<char>(v));
    }
    default:
        if (c >= '0' && c <= '7') {
            int v = c - '0', n = 1;
            // Up to three digits in all: "\101" runs 1, 8, 65, while "\400" reaches 256 and is
            // refused because it does not fit a byte.
            while (i < text.size() && n < 3 && text[i] >= '0' && text[i] <= '7') {
                v = v * 8 + (text[i++] - '0');
                ++n;
            }
            if (v > 255) throw CompileError(where, "octal escape out of range");
            return std::string(1, static_cast<char>(v));
        }
        throw CompileError(where, std::string("unknown escape sequence '\\") + c + "'");
    }
}

// Replaces comments by blanks, keeping line breaks so that line numbers stay right.
std::string stripComments(const std::string& text, const std::string& path) {
    std::string out;
    out.reserve(text.size());
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n') ++line;
        // Stops before the line break, which the next round copies and counts.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += ' ';
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // Remembered so that an unclosed comment is reported where it opens and not at the end
            // of the file.
            int start = line;
            i += 2;
            out += ' ';
            while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
                if (text[i] == '\n') {
                    out += '\n';
                    ++line;
                }
                ++i;
            }
            if (i >= text.size()) throw CompileError({path, start}, "comment is not closed");
            i += 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            // Copy the literal as it stands; a quote doubled inside a string is a quote.
            out += c;
            ++i;
            // A literal also ends at the line break, so a stray apostrophe in a header's text
            // cannot swallow the lines after it.
            while (i < text.size() && text[i] != '\n') {
                // The backslash and the character after it are copied as a pair, so an escaped
                // quote does not end the literal.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                    out += text[i];
                    out += text[i + 1];
                    i += 2;
                    continue;
                }
                out += text[i];
                if (text[i++] == c) {
                    if (c == '"' && i < text.size() && text[i] == '"') {
                        out += text[i++];
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

struct LogicalLine {
    std::string text;
    int line;
};

// Splits into lines and joins those continued with a backslash.
std::vector<LogicalLine> splitLines(const std::string& text) {
    std::vector<LogicalLine> lines;
    std::string current;
    int start = 1, physical = 1;
    std::size_t i = 0;
    // The <= lets empty text and the empty piece after a final line break through as lines;
    // processFile gets no tokens from them.
    while (i <= text.size()) {
        std::size_t end = text.find('\n', i);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(i, end - i);
        // Must come before the test for a backslash, or continued lines in files with CR LF
        // endings would not be joined.
        if (!part.empty() && part.back() == '\r') part.pop_back();
        if (current.empty()) start = physical;
        if (!part.empty() && part.back() == '\\') {
            part.pop_back();
            current += part;
        } else {
            current += part;
            lines.push_back({current, start});
            current.clear();
        }
        ++physical;
        i = end + 1;
    }
    // A file that ends in a continued line still yields the text gathered so far.
    if (!current.empty()) lines.push_back({current, start});
    return lines;
}

std::string trimLeft(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

}  // namespace

// Works on one logical line and gives its tokens the same place. It expands no macros, which lets
// #define store a body as written and #ifdef look at a bare name.
std::vector<Token> tokenizeLine(const std::string& text, const Location& where) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.where = where;
        // Checked ahead of identifiers, otherwise the L would become a name of its own in front of
        // the string.
        bool wideString = (c == 'L' && i + 1 < text.size() && text[i + 1] == '"');
        if (c == '"' || wideString) {
            t.kind = TokenKind::String;
            t.wide = wideString;
            i += wideString ? 2 : 1;
            for (;;) {
                if (i >= text.size()) throw CompileError(where, "string is not closed");
                char s = text[i++];
                if (s == '"') {
                    // Two quotes in a row stand for one: "a""b" gives a"b.
                    if (i < text.size() && text[i] == '"') {
                        t.text += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                if (s == '\\') {
                    if (i >= text.size()) throw CompileError(where, "string is not closed");
                    t.text += decodeEscape(text, i, where);
                    continue;
                }
                t.text += s;
            }
        } else if (c == '\'') {
            t.kind = TokenKind::Number;
            ++i;
            std::string bytes;
            while (i < text.size() && text[i] != '\'') {
                if (text[i] == '\\') {
                    ++i;
                    if (i >= text.size()) break;
                    bytes += decodeEscape(text, i, where);
                } else {
                    bytes += text[i++];
                }
            }
            // Exactly one byte is accepted, so '' and 'ab' fail, and so does a character that
            // takes several bytes in UTF-8.
            if (i >= text.size() || bytes.size() != 1) throw CompileError(where, "bad character constant");
            ++i;
            // Going through unsigned char keeps high bytes positive: '\xE9' is 233, not -23.
            t.value = static_cast<unsigned char>(bytes[0]);
        } else if (isIdentStart(c)) {
            t.kind = TokenKind::Identifier;
            while (i < text.size() && isIdentChar(text[i])) t.text += text[i++];
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = TokenKind::Number;
            std::uint64_t v = 0;
            int base = 10;
            std::size_t startDigits = i;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
                startDigits = i;
            }
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                char d = text[i];
                int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
                if (digit >= base) break;
                // The first test keeps the multiplication from wrapping, the second holds numbers
                // to 32 bits: 0xFFFFFFFF passes, 0x100000000 does not.
                if (v > (UINT64_MAX - digit) / base || v * base + digit > 0xFFFFFFFFull)
                    throw CompileError(where, "number out of range");
                v = v * base + digit;
                ++i;
            }
            if (i == startDigits) throw CompileError(where, "hexadecimal number has no digits");
            // Suffixes may come in any order and number; U is accepted but leaves no trace in the
            // token.
            while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) {
                if (text[i] == 'L' || text[i] == 'l') t.isLong = true;
                ++i;
            }
            // In "12abc" the digits end at the a, which is a letter but no suffix, so the message
            // names '12a' instead of splitting the text into a number and a name.
            if (i < text.size() && isIdentChar(text[i]))
                throw CompileError(where, "bad number '" + text.substr(startDigits, i + 1 - startDigits) + "'");
            t.value = static_cast<std::int64_t>(v);
        } else {
            // Tried before single characters so that "<<" does not come out as two "<" tokens.
            static const char* const twoChar[] = {"<<", ">>", "&&", "||", "==", "!=", "<=", ">="};
            t.kind = TokenKind::Punct;
            for (const char* p : twoChar)
                if (text.compare(i, 2, p) == 0) t.text = p;
            if (t.text.empty()) {
                if (std::string(",|&+-~(){}*/%!<>^=?:;").find(c) == std::string::npos)
                    throw CompileError(where, std::string("unexpected character '") + c + "'");
                t.text = std::string(1, c);
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
    return out;
}

// One open #if of a file. The innermost is last in the vector, and its active flag alone decides
// whether a line counts, because an outer section that is skipped is already folded into it.
struct Cond {
    bool active;        // lines are taken
    bool taken;         // some branch of this #if was taken
    bool parentActive;  // the enclosing section is taken
    bool seenElse;
    Location where;
};

Preprocessor::Preprocessor(FileReader reader, std::vector<std::string> includeDirs)
    : reader_(std::move(reader)), includeDirs_(std::move(includeDirs)) {}

void Preprocessor::addScript(const std::string& path) { processFile(path, true, {path, 0}); }

std::string Preprocessor::resolveInclude(const std::string& name, const std::string& fromPath,
                                         const Location& where) {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.emplace_back(name);
    } else {
        // The including file's own directory comes first, then the include directories in the
        // order given; the first file the reader can supply wins.
        candidates.push_back(fs::path(fromPath).parent_path() / name);
        for (const std::string& dir : includeDirs_) candidates.push_back(fs::path(dir) / name);
    }
    for (const fs::path& p : candidates) {
        // Normalizing turns "res/../a.h" into "a.h". The once-only and self-inclusion checks
        // compare paths as text, so differing spellings of one path would slip past them.
        std::string s = p.lexically_normal().string();
        if (reader_(s)) return s;
    }
    throw CompileError(where, "cannot find include file \"" + name + "\"");
}

void Preprocessor::processFile(const std::string& path, bool script, const Location& from) {
    // Comes before the self-inclusion check, so a header already marked once that is reached again
    // through its own includes is skipped quietly instead of failing.
    if (onceFiles_.count(path)) return;
    if (std::find(includeStack_.begin(), includeStack_.end(), path) != includeStack_.end())
        throw CompileError(from, "\"" + path + "\" includes itself");
    if (includeStack_.size() > 64) throw CompileError(from, "includes nested too deeply");
    constexpr std::size_t kMaxInclusions = 4096;
    // The depth limit alone does not bound the work: if files include two others at each level,
    // ten levels already mean 1024 inclusions.
    if (++inclusions_ > kMaxInclusions)
        throw CompileError(from, "more than " + std::to_string(kMaxInclusions) + " files included");
    std::optional<std::string> content = reader_(path);
    if (!content) throw CompileError(from, "cannot read \"" + path + "\"");
    // Added after a successful read; a file read twice is listed twice.
    files_.push_back(path);
    // Left in place, a UTF-8 byte order mark would hide a '#' on the first line or be refused as
    // an unexpected character.
    if (content->rfind("\xEF\xBB\xBF", 0) == 0) content->erase(0, 3);

    includeStack_.push_back(path);
    // Local to the call, so an #if has to be closed in the file that opened it.
    std::vector<Cond> conds;
    for (const LogicalLine& line : splitLines(stripComments(*content, path))) {
        Location where{path, line.line};
        std::string text = trimLeft(line.text);
        bool active = conds.empty() || conds.back().active;
        // Directives are looked at even in skipped sections, since nested #if and #endif lines
        // must still be paired.
        if (!text.empty() && text[0] == '#') {
            directive(text.substr(1), script, conds, where);
            continue;
        }
        // Ordinary lines of a header are C code and may hold characters the tokenizer refuses, so
        // they are dropped before reaching it.
        if (!active || !script) continue;
        for (const Token& t : tokenizeLine(text, where)) expand(t, tokens_, where);
    }
    if (!conds.empty()) throw CompileError(conds.back().where, "#if without #endif");
    includeStack_.pop_back();
}

void Preprocessor::directive(const std::string& rawText, bool script, std::vector<Cond>& conds,
                             const Location& where) {
    std::string text = trimLeft(rawText);
    std::size_t n = 0;
    while (n < text.size() && isIdentChar(text[n])) ++n;
    std::string name = text.substr(0, n);
    std::string rest = trimLeft(text.substr(n));
    bool active = conds.empty() || conds.back().active;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        // Inside a skipped section the condition is not evaluated, and parentActive stays false so
        // that a later #else or #elif cannot open the section.
        Cond c{false, false, active, false, where};
        if (active) {
            bool value;
            if (name == "if") {
                value = evalCondition(tokenizeLine(rest, where), where);
            } else {
                std::vector<Token> t = tokenizeLine(rest, where);
                if (t.empty() || t[0].kind != TokenKind::Identifier)
                    throw CompileError(where, "#" + name + " needs a name");
                value = macros_.count(t[0].text) != 0;
                if (name == "ifndef") value = !value;
            }
            c.active = c.taken = value;
        }
        conds.push_back(c);
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (conds.empty()) throw CompileError(where, "#" + name + " without #if");
        Cond& c = conds.back();
        if (name == "endif") {
            conds.pop_back();
            return;
        }
        if (c.seenElse) throw CompileError(where, "#" + name + " after #else");
        if (name == "else") {
            c.seenElse = true;
            // Given #if 0, #elif 1, #elif 1, #else, the first #elif is taken; taken then stays
            // set, so the second condition is not even evaluated and the #else stays closed.
            c.active = c.parentActive && !c.taken;
        } else {
            c.active = c.parentActive && !c.taken && evalCondition(tokenizeLine(rest, where), where);
        }
        c.taken = c.taken || c.active;
        return;
    }
    // The conditionals above are tracked everywhere; what follows takes effect in active sections
    // alone, so a skipped #error or #include does nothing.
    if (!active) return;

    if (name == "include") {
        // Both forms are searched for in the same way, and the name is taken literally: a macro
        // here is not expanded but reported as an error.
        char close = rest.empty() ? 0 : (rest[0] == '"' ? '"' : (rest[0] == '<' ? '>' : 0));
        std::size_t end = close ? rest.find(close, 1) : std::string::npos;
        if (end == std::string::npos) throw CompileError(where, "#include needs \"file\" or <file>");
        std::string file = rest.substr(1, end - 1);
        std::string found = resolveInclude(file, includeStack_.back(), where);
        processFile(found, isScriptFile(found), where);
        return;
    }
    if (name == "define") {
        // The text straight after the name decides, as in C: "#define F(x)" takes arguments, while
        // "#define F (x)" is a plain macro whose body starts with the parenthesis.
        std::size_t m = 0;
        while (m < rest.size() && isIdentChar(rest[m])) ++m;
        std::string macro = rest.substr(0, m);
        if (macro.empty() || !isIdentStart(macro[0])) throw CompileError(where, "#define needs a name");
        Macro def;
        def.where = where;
        if (m < rest.size() && rest[m] == '(') {
            def.functionLike = true;  // kept only so that a use can be reported
        } else {
            try {
                def.body = tokenizeLine(rest.substr(m), where);
            } catch (const CompileError&) {
                if (script) throw;
                def.functionLike = true;  // a header's C-only macro: unusable in scripts
            }
        }
        auto old = macros_.find(macro);
        // Repeating the same definition is accepted, so two headers may both define an id. Macros
        // marked as function-like have no stored body to compare and are simply replaced.
        if (old != macros_.end() && !old->second.functionLike && !def.functionLike) {
            const auto& a = old->second.body;
            bool same = a.size() == def.body.size() &&
                        std::equal(a.begin(), a.end(), def.body.begin(), [](const Token& x, const Token& y) {
                            return x.kind == y.kind && x.text == y.text && x.value == y.value;
                        });
            if (!same)
                throw CompileError(where, "'" + macro + "' redefined (first defined at " + old->second.where.file +
                                              ":" + std::to_string(old->second.where.line) + ")");
        }
        macros_[macro] = std::move(def);
        return;
    }
    if (name == "undef") {
        std::vector<Token> t = tokenizeLine(rest, where);
        // Removing a name that is not defined has no effect.
        if (!t.empty()) macros_.erase(t[0].text);
        return;
    }
    if (name == "pragma") {
        if (trimLeft(rest).rfind("once", 0) == 0) onceFiles_.insert(includeStack_.back());
        return;
    }
    if (name == "error") throw CompileError(where, "#error " + rest);
    // Headers may carry directives meant for a C compiler, so unknown ones are an error in scripts
    // alone.
    if (script) throw CompileError(where, "unknown directive #" + name);
}

// Starts with no names in use and notes the current output size, so the token limit counts what
// this one token produces and not what was there before.
void Preprocessor::expand(const Token& t, std::vector<Token>& out, const Location& use) {
    std::set<std::string> active;
    expandInto(t, out, active, use, out.size());
}

void Preprocessor::expandInto(const Token& t, std::vector<Token>& out, std::set<std::string>& active,
                              const Location& use, std::size_t start) {
    // Macros that use each other many times over grow without end; no script needs this much.
    constexpr std::size_t kMaxDepth = 256, kMaxTokens = 1 << 16;
    // A name already being expanded is left as it stands, which ends self-reference: with "#define
    // A A + 1", A becomes "A + 1".
    if (t.kind == TokenKind::Identifier && !active.count(t.text)) {
        auto m = macros_.find(t.text);
        if (m != macros_.end()) {
            if (m->second.functionLike)
                throw CompileError(use, "'" + t.text + "' is a macro with arguments, which scripts cannot use");
            if (active.size() >= kMaxDepth) throw CompileError(use, "macros nested too deeply");
            if (out.size() - start > kMaxTokens) throw CompileError(use, "a macro expands to too many tokens");
            // Every replacement counts, over the whole compile: many uses of large macros
            // end as surely as one use of a huge one.
            constexpr std::size_t kMaxExpansionWork = std::size_t(1) << 22;
            // The extra 1 makes empty macros count as well.
            expansionWork_ += 1 + m->second.body.size();
            if (expansionWork_ > kMaxExpansionWork) throw CompileError(use, "macros expand to too much in all");
            active.insert(t.text);
            for (const Token& b : m->second.body) expandInto(b, out, active, use, start);
            // Released after the body, so a later use beside this one expands again, as in
            // "#define B A A".
            active.erase(t.text);
            return;
        }
    }
    Token copy = t;
    // Errors found later then point to the script line that used the macro, not to the header that
    // defined it.
    copy.where = use;
    out.push_back(std::move(copy));
}

// Handles 'defined' before expansion, because expanding its operand would replace the very name
// being asked about.
bool Preprocessor::evalCondition(const std::vector<Token>& expr, const Location& where) {
    std::vector<Token> expanded;
    for (std::size_t i = 0; i < expr.size(); ++i) {
        const Token& t = expr[i];
        if (t.kind == TokenKind::Identifier && t.text == "defined") {
            bool paren = i + 1 < expr.size() && expr[i + 1].kind == TokenKind::Punct && expr[i + 1].text == "(";
            // For "defined(X)" with i at 0, the name is at 2 and i is left at 3, the closing
            // parenthesis, which the loop then steps past.
            std::size_t at = i + (paren ? 2 : 1);
            if (at >= expr.size() || expr[at].kind != TokenKind::Identifier)
                throw CompileError(where, "'defined' needs a name");
            Token v;
            v.kind = TokenKind::Number;
            v.value = macros_.count(expr[at].text) ? 1 : 0;
            v.where = where;
            expanded.push_back(v);
            i = at + (paren ? 1 : 0);
            continue;
        }
        expand(t, expanded, where);
    }
    TokenCursor c(expanded, where);
    Value v = parseExpression(c, [](const Token&) { return std::optional<std::int64_t>(0); });
    // Leftover tokens, as in "#if 1 2", are an error; an empty condition already fails in
    // parseExpression, at the place given to the cursor.
    if (!c.atEnd()) c.fail("unexpected '" + c.peek().text + "' in #if");
    return v.v != 0;
}

}  // namespace quillrc
