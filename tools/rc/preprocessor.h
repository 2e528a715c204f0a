// Tokens of a resource script after preprocessing: comments removed, #include followed,
// #define names replaced by their values, #if/#ifdef sections decided. Scripts (.rc, .rc2,
// .dlg) contribute all their lines; any other included file (a C or C++ header shared with
// the program) contributes only its preprocessor lines, so one header of #define lines can
// give names to both the code and the scripts.
#pragma once

#include "diagnostics.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillrc {

struct Cond;

enum class TokenKind { End, Identifier, Number, String, Punct };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;        // identifier, punctuation, or the decoded bytes of a string
    std::int64_t value = 0;  // numbers
    bool isLong = false;     // number with an L suffix
    bool wide = false;       // L"..." string
    Location where;
};

// Reads a file's whole content, or nothing when it does not exist.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
FileReader diskReader();

class Preprocessor {
public:
    Preprocessor(FileReader reader, std::vector<std::string> includeDirs);

    // Appends the tokens of one top-level script.
    void addScript(const std::string& path);

    const std::vector<Token>& tokens() const { return tokens_; }
    // Every file read, for the build's dependency list.
    const std::vector<std::string>& files() const { return files_; }

private:
    struct Macro {
        std::vector<Token> body;
        bool functionLike = false;
        Location where;
    };

    void processFile(const std::string& path, bool script, const Location& from);
    void directive(const std::string& text, bool script, std::vector<Cond>& conds, const Location& where);
    // Appends one token of a line, macros replaced.
    void expand(const Token& t, std::vector<Token>& out, const Location& use);
    void expandInto(const Token& t, std::vector<Token>& out, std::set<std::string>& active, const Location& use,
                    std::size_t start);
    bool evalCondition(const std::vector<Token>& expr, const Location& where);
    std::string resolveInclude(const std::string& name, const std::string& fromPath,
                               const Location& where);

    FileReader reader_;
    std::vector<std::string> includeDirs_;
    std::map<std::string, Macro> macros_;
    std::set<std::string> onceFiles_;
    std::vector<std::string> includeStack_;
    std::vector<Token> tokens_;
    std::vector<std::string> files_;
    // Work done so far, against the limits that stop runaway scripts (a file that includes
    // the next twice at every level, macros that use each other many times over).
    std::size_t inclusions_ = 0;
    std::size_t expansionWork_ = 0;
};

// Splits one line of text into tokens (exposed for tests and the directive parser).
std::vector<Token> tokenizeLine(const std::string& text, const Location& where);

bool isScriptFile(const std::string& path);

}  // namespace quillrc
