/*
 * Turns a flat AND filter into a map from lower-case attribute names to unescaped values, reading
 * from left to right and answering nullopt at the first item that does not fit.
 */
#include "filter_conditions.h"

#include <cctype>

#include "escape.h"

namespace quill::server {

std::optional<std::map<std::string, std::string>> ParseConditions(const std::string& filter)
{
    if (filter.size() < 4 || filter.compare(0, 2, "(&") != 0 || filter.back() != ')') return std::nullopt;
    std::map<std::string, std::string> out;
    std::size_t i = 2, end = filter.size() - 1;
    while (i < end) {
        if (filter[i] != '(') return std::nullopt;
        std::size_t close = filter.find(')', i);
        // The final parenthesis closes the group, so an item that reaches it has none of its own.
        if (close == std::string::npos || close >= end) return std::nullopt;
        std::string item = filter.substr(i + 1, close - i - 1);
        std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0) return std::nullopt;
        std::string name = item.substr(0, eq);
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Refuses other comparisons: "(a>=1)" splits into the name "a>" and the value "1".
        if (name.find_first_of("<>~!&|") != std::string::npos) return std::nullopt;
        std::string value;
        if (!UnescapeFilterValue(item.substr(eq + 1), value)) return std::nullopt;
        // A repeated name keeps its last value.
        out[name] = value;
        i = close + 1;
    }
    return out;
}

}  // namespace quill::server
