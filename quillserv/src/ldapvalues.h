// The values of the directory's flat texts, shared by the client-server library and the login
// library (which must not link it): the separators, the takers that read a search's result
// string value by value, and the escaping of values put into filters and entry names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillserv {

inline constexpr std::string_view kValueSep = "~{value}~";    // name and value; values of a result
inline constexpr std::string_view kAttribSep = "~{attrib}~";  // items of an attribute-value string
inline constexpr std::string_view kMultiSep = "~{mv}~";       // values of a multi-valued attribute

// True when a text holds one of the three separators and so cannot travel as one value.
bool HoldsSeparator(std::string_view text);

// Takers: each takes the next value off the remaining result string and shortens it; false when
// nothing is left (the output is then untouched). Numbers are the decimal prefix of the value.
bool GetNextIntValue(std::string_view& rest, std::int32_t* value);
bool GetNextLongValue(std::string_view& rest, long* value);
bool GetNextStringValue(std::string_view& rest, std::string* value);
// Copies at most size-1 characters into buffer, always ends the text within it and zero-fills
// the rest; size is the whole buffer.
bool GetNextCharsValue(std::string_view& rest, char* buffer, std::size_t size);

// The same over the values of one multi-valued attribute ("~{mv}~").
bool GetNextIntMultiValue(std::string_view& rest, std::int32_t* value);
bool GetNextStringMultiValue(std::string_view& rest, std::string* value);
bool GetNextCharsMultiValue(std::string_view& rest, char* buffer, std::size_t size);

// RFC 4515 escaping of a filter value: "*", "(", ")", "\" and NUL become "\" and two hex digits.
std::string EscapeFilterValue(std::string_view value);
// RFC 4514 escaping of a value put into an entry name: "," "+" "\"" "\\" "<" ">" ";" "=" and NUL
// anywhere, a leading "#" or blank and a trailing blank become "\" and two hex digits.
std::string EscapeDnValue(std::string_view value);

}  // namespace quillserv
