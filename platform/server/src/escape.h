// Escaping of values placed into filters (RFC 4515) and distinguished names (RFC 4514),
// and the reverse of the filter form for values the callers send already escaped.
#pragma once

#include <string>
#include <string_view>

namespace quill::server {

std::string EscapeFilterValue(std::string_view value);
std::string EscapeDnValue(std::string_view value);
// "\2a" back to "*"; false for a malformed escape.
bool UnescapeFilterValue(std::string_view escaped, std::string& value);

}  // namespace quill::server
