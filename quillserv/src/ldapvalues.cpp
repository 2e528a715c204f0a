/*
 * Cuts the directory's flat result strings into values, and escapes values on their way into
 * filters and entry names. A taker shortens the caller's view and leaves the text itself alone, so
 * the calls must come in the order of the values and the text must outlive the view. Number,
 * string and buffer takers share TakeNext and differ in separator and output; a multi-valued
 * attribute is taken whole at the value separator, then split by the multi takers. Both escapers
 * go through EscapeHex with their own test.
 */
#include "ldapvalues.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quillserv {
namespace {

// Splits the next value off rest at sep; false when rest is empty.
bool TakeNext(std::string_view& rest, std::string_view sep, std::string_view* value) {
    // A separator at the very end yields no further empty value: "a~{value}~" gives "a" and then
    // false, while "~{value}~a" gives an empty value first.
    if (rest.empty()) return false;
    std::size_t at = rest.find(sep);
    if (at == std::string_view::npos) {
        *value = rest;
        rest = {};
    } else {
        *value = rest.substr(0, at);
        rest.remove_prefix(at + sep.size());
    }
    return true;
}

// The decimal prefix of a value (optional sign and digits), 0 when there is none or it overflows.
template <typename T>
T DecimalPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by hand:
    // " +42x" gives 42.
    if (i < text.size() && text[i] == '+') ++i;
    T value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0;
}

template <typename T>
bool TakeNumber(std::string_view& rest, std::string_view sep, T* value) {
    std::string_view text;
    if (!value || !TakeNext(rest, sep, &text)) return false;
    *value = DecimalPrefix<T>(text);
    return true;
}

bool TakeString(std::string_view& rest, std::string_view sep, std::string* value) {
    // Tested before the clear, so that an exhausted result leaves the caller's string as it was.
    if (!value || rest.empty()) return false;
    value->clear();
    std::string_view text;
    TakeNext(rest, sep, &text);
    value->assign(text);
    return true;
}

bool TakeChars(std::string_view& rest, std::string_view sep, char* buffer, std::size_t size) {
    std::string_view text;
    if (!buffer || size == 0 || !TakeNext(rest, sep, &text)) return false;
    // One byte is kept for the terminator: size 4 and "hello" give "hel" and a zero.
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, size - n);
    return true;
}

// Every character `special` picks becomes "\" and two hex digits.
template <typename Special>
std::string EscapeHex(std::string_view value, Special special) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!special(value[i], i)) {
            out += value[i];
            continue;
        }
        // Unsigned, because a negative char would give a negative index into kHex. "*" is 0x2A and
        // becomes "\2a".
        auto b = static_cast<unsigned char>(value[i]);
        out += '\\';
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace

bool HoldsSeparator(std::string_view text) {
    return text.find(kValueSep) != std::string_view::npos || text.find(kAttribSep) != std::string_view::npos ||
           text.find(kMultiSep) != std::string_view::npos;
}

bool GetNextIntValue(std::string_view& rest, std::int32_t* value) { return TakeNumber(rest, kValueSep, value); }
bool GetNextLongValue(std::string_view& rest, long* value) { return TakeNumber(rest, kValueSep, value); }
bool GetNextStringValue(std::string_view& rest, std::string* value) { return TakeString(rest, kValueSep, value); }
bool GetNextCharsValue(std::string_view& rest, char* buffer, std::size_t size) {
    return TakeChars(rest, kValueSep, buffer, size);
}
bool GetNextIntMultiValue(std::string_view& rest, std::int32_t* value) { return TakeNumber(rest, kMultiSep, value); }
bool GetNextStringMultiValue(std::string_view& rest, std::string* value) {
    return TakeString(rest, kMultiSep, value);
}
bool GetNextCharsMultiValue(std::string_view& rest, char* buffer, std::size_t size) {
    return TakeChars(rest, kMultiSep, buffer, size);
}

std::string EscapeFilterValue(std::string_view value) {
    return EscapeHex(value, [](char c, std::size_t) { return c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0'; });
}

std::string EscapeDnValue(std::string_view value) {
    // The position is needed for the first and last character: " a b " becomes "\20a b\20", with
    // the inner blank kept.
    return EscapeHex(value, [&](char c, std::size_t i) {
        return c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' || c == ';' || c == '=' ||
               c == '\0' || (i == 0 && (c == '#' || c == ' ')) || (i + 1 == value.size() && c == ' ');
    });
}

}  // namespace quillserv
