// Integer expressions over tokens, with C's operators and precedence; used for #if lines
// and for every number a script writes (ids, styles, coordinates, data words).
#pragma once

#include "preprocessor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillrc {

class TokenCursor {
public:
    TokenCursor(const std::vector<Token>& tokens, Location endOfInput);

    const Token& peek(std::size_t ahead = 0) const;
    const Token& next();
    bool atEnd() const { return peek().kind == TokenKind::End; }
    bool isPunct(const char* p, std::size_t ahead = 0) const;
    bool acceptPunct(const char* p);
    void expectPunct(const char* p, const char* context);
    // Keywords are identifiers compared without regard to case.
    bool isKeyword(const char* kw, std::size_t ahead = 0) const;
    bool acceptKeyword(const char* kw);
    [[noreturn]] void fail(const std::string& message) const;
    const Location& where() const { return peek().where; }

private:
    const std::vector<Token>& tokens_;
    std::size_t pos_ = 0;
    Token end_;
};

struct Value {
    std::int64_t v = 0;
    bool isLong = false;  // some operand had an L suffix
};

// Gives the value of an identifier, or nothing when it has none (an error in scripts,
// 0 in #if lines, as C has it).
using Resolver = std::function<std::optional<std::int64_t>(const Token&)>;

// Whether the next token can start an expression.
bool startsExpression(const TokenCursor& c);

// Parses one expression. With stopAtOr the top-level '|' is left to the caller, which
// styles need because a term may be written "NOT name".
Value parseExpression(TokenCursor& c, const Resolver& resolve, bool stopAtOr = false);

}  // namespace quillrc
