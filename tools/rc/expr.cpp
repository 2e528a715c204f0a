/*
 * Evaluates integer expressions while parsing them, by precedence climbing over a flat token list.
 * TokenCursor holds the read position and stands in an End token past the last one, so looking
 * ahead cannot run off the list. parseExpression starts parseBinary at the lowest precedence; that
 * takes operands from parseUnary, which goes back to parseBinary for a parenthesis. No tree is
 * built: a result is computed as soon as its right operand is known, and errors are thrown with
 * the place of the token concerned.
 */
#include "expr.h"

#include <strings.h>

namespace quillrc {

// Keeps a reference to the vector, not a copy, so the tokens must outlive the cursor.
TokenCursor::TokenCursor(const std::vector<Token>& tokens, Location endOfInput) : tokens_(tokens) {
    end_.kind = TokenKind::End;
    end_.where = std::move(endOfInput);
    // An error at the end then names the last token's line; endOfInput serves for an empty list.
    if (!tokens_.empty()) end_.where = tokens_.back().where;
}

const Token& TokenCursor::peek(std::size_t ahead) const {
    return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end_;
}

const Token& TokenCursor::next() {
    const Token& t = peek();
    // At the end the position stays put, so further calls give the End token again.
    if (pos_ < tokens_.size()) ++pos_;
    return t;
}

bool TokenCursor::isPunct(const char* p, std::size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Punct && t.text == p;
}

bool TokenCursor::acceptPunct(const char* p) {
    if (!isPunct(p)) return false;
    next();
    return true;
}

void TokenCursor::expectPunct(const char* p, const char* context) {
    if (!acceptPunct(p)) fail(std::string("expected '") + p + "' " + context);
}

bool TokenCursor::isKeyword(const char* kw, std::size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Identifier && strcasecmp(t.text.c_str(), kw) == 0;
}

bool TokenCursor::acceptKeyword(const char* kw) {
    if (!isKeyword(kw)) return false;
    next();
    return true;
}

void TokenCursor::fail(const std::string& message) const { throw CompileError(peek().where, message); }

bool startsExpression(const TokenCursor& c) {
    const Token& t = c.peek();
    if (t.kind == TokenKind::Number || t.kind == TokenKind::Identifier) return true;
    return c.isPunct("(") || c.isPunct("-") || c.isPunct("~") || c.isPunct("!") || c.isPunct("+");
}

namespace {

struct Op {
    const char* text;
    int precedence;
};

// Binary operators, higher binds tighter.
constexpr Op kOps[] = {
    {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
    {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
    {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
};

// Punctuation outside the table, such as ")" or ",", gives null and so ends the expression.
const Op* binaryOp(const TokenCursor& c) {
    const Token& t = c.peek();
    if (t.kind != TokenKind::Punct) return nullptr;
    for (const Op& op : kOps)
        if (t.text == op.text) return &op;
    return nullptr;
}

// Deeper nesting than any script needs would only exhaust the stack.
constexpr int kMaxNesting = 256;

Value parseBinary(TokenCursor& c, const Resolver& resolve, int minPrecedence, bool stopAtOr, int depth);

Value parseUnary(TokenCursor& c, const Resolver& resolve, int depth) {
    // Passed by value, depth counts signs and parentheses still open, not operators: a long
    // "1+1+1" does not use it up.
    if (++depth > kMaxNesting) c.fail("expression nested too deeply");
    const Token& t = c.peek();
    if (c.acceptPunct("-")) {
        Value v = parseUnary(c, resolve, depth);
        // Negating as unsigned makes the smallest 64-bit value wrap, where a signed negation would
        // be undefined.
        v.v = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v.v));
        return v;
    }
    if (c.acceptPunct("+")) return parseUnary(c, resolve, depth);
    if (c.acceptPunct("~")) {
        Value v = parseUnary(c, resolve, depth);
        v.v = ~v.v;
        return v;
    }
    if (c.acceptPunct("!")) {
        Value v = parseUnary(c, resolve, depth);
        v.v = !v.v;
        return v;
    }
    if (c.acceptPunct("(")) {
        // Parentheses turn stopAtOr off, so "(1 | 2)" is evaluated whole even for a caller that
        // splits at '|'.
        Value v = parseBinary(c, resolve, 1, false, depth);
        c.expectPunct(")", "to close the parenthesis");
        return v;
    }
    if (t.kind == TokenKind::Number) {
        c.next();
        return {t.value, t.isLong};
    }
    if (t.kind == TokenKind::Identifier) {
        if (auto v = resolve(t)) {
            c.next();
            return {*v, false};
        }
        c.fail("unknown name '" + t.text + "'");
    }
    if (t.kind == TokenKind::End) c.fail("expected a number at the end of input");
    c.fail("expected a number, found '" + t.text + "'");
}

// For "10 - 4 - 3" the right side is parsed with minimum 10, so it stops at the second '-' with 4;
// the loop then makes 6 and 3, grouping to the left.
Value parseBinary(TokenCursor& c, const Resolver& resolve, int minPrecedence, bool stopAtOr, int depth) {
    Value left = parseUnary(c, resolve, depth);
    for (;;) {
        const Op* op = binaryOp(c);
        if (!op || op->precedence < minPrecedence) return left;
        // "||" and "&&" bind looser than '|', so they must stop here too. "1 + 2 | 4" returns 3
        // with the cursor on '|'.
        if (stopAtOr && op->precedence <= 3) return left;
        Location at = c.where();
        c.next();
        Value right = parseBinary(c, resolve, op->precedence + 1, stopAtOr, depth);
        // Sums and products go through unsigned so that overflow wraps, and -1 is divided by
        // separately because the smallest value has no positive counterpart.
        std::int64_t a = left.v, b = right.v, r = 0;
        std::string s = op->text;
        if ((s == "/" || s == "%") && b == 0) throw CompileError(at, "division by zero");
        if (s == "||") r = a || b;
        else if (s == "&&") r = a && b;
        else if (s == "|") r = a | b;
        else if (s == "^") r = a ^ b;
        else if (s == "&") r = a & b;
        else if (s == "==") r = a == b;
        else if (s == "!=") r = a != b;
        else if (s == "<") r = a < b;
        else if (s == ">") r = a > b;
        else if (s == "<=") r = a <= b;
        else if (s == ">=") r = a >= b;
        else if (s == "<<") r = (b < 0 || b > 62) ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
        else if (s == ">>") r = (b < 0 || b > 62) ? 0 : a >> b;
        else if (s == "+") r = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
        else if (s == "-") r = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
        else if (s == "*") r = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
        else if (b == -1) r = (s == "/") ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a)) : 0;
        else if (s == "/") r = a / b;
        else r = a % b;
        left = {r, left.isLong || right.isLong};
    }
}

}  // namespace

// Leaves the cursor on the first token that does not belong to the expression; the caller must
// check what follows.
Value parseExpression(TokenCursor& c, const Resolver& resolve, bool stopAtOr) {
    return parseBinary(c, resolve, 1, stopAtOr, 0);
}

}  // namespace quillrc
