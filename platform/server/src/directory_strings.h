// The flat texts the bean exchanges with its callers: attribute-value strings in,
// result strings out, attribute lists joined by ",".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::server {

inline constexpr std::string_view kValueSep = "~{value}~";
inline constexpr std::string_view kAttribSep = "~{attrib}~";
inline constexpr std::string_view kMultiSep = "~{mv}~";

struct AttributeValues {
    std::string name;
    std::vector<std::string> values;  // empty: the attribute has no value
};

std::vector<std::string> SplitOn(std::string_view text, std::string_view sep);
// "a~{value}~1~{attrib}~b~{value}~x~{mv}~y"; false for an item without its separator or
// without a name.
bool ParseAttributeValues(std::string_view text, std::vector<AttributeValues>& out);
std::vector<std::string> ParseAttributeList(std::string_view list);
// Values in request order joined by "~{value}~", multiple values by "~{mv}~".
std::string JoinResult(const std::vector<std::vector<std::string>>& values);

}  // namespace quill::server
