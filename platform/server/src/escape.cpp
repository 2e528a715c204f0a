/*
 * Rewrites values so that characters with a meaning in filters or distinguished names count as
 * plain text, and reads the filter form back. The filter form turns a special byte into a
 * backslash and two hex digits, while the DN form puts a backslash before the character and keeps
 * hex for NUL.
 */
#include "escape.h"

namespace quill::server {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Takes an unsigned char so that bytes above 127 index the table correctly; '*' is 0x2a, so digits
// 2 and 10 give "\2a".
void AppendHex(std::string& out, unsigned char c)
{
    out.push_back('\\');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string EscapeFilterValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') AppendHex(out, static_cast<unsigned char>(c));
        else out.push_back(c);
    }
    return out;
}

std::string EscapeDnValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        bool special = c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' || c == ';' ||
                       c == '=' || (c == '#' && i == 0) || (c == ' ' && (i == 0 || i + 1 == value.size()));
        if (c == '\0') AppendHex(out, 0);
        else if (special) {
            out.push_back('\\');
            out.push_back(c);
        } else out.push_back(c);
    }
    return out;
}

bool UnescapeFilterValue(std::string_view escaped, std::string& value)
{
    value.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        char c = escaped[i];
        if (c == '*' || c == '(' || c == ')') return false;
        if (c != '\\') {
            value.push_back(c);
            continue;
        }
        // Both digits must exist: "\2a" passes with i = 0 and size 3, "\2" does not. On false,
        // `value` may hold the part decoded so far.
        if (i + 2 >= escaped.size()) return false;
        int hi = HexDigit(escaped[i + 1]), lo = HexDigit(escaped[i + 2]);
        if (hi < 0 || lo < 0) return false;
        value.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

}  // namespace quill::server
