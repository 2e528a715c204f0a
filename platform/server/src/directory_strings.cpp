/*
 * Turns the separator-delimited strings of callers into names and values, and joins result values
 * back into one string. Both parsers rest on SplitOn, which keeps empty pieces, so each decides
 * for itself whether an empty piece is dropped or refused.
 */
#include "directory_strings.h"

#include <algorithm>
#include <cctype>

namespace quill::server {

// Gives at least one part, even for empty text. `sep` must not be empty, or `start` would never
// advance.
std::vector<std::string> SplitOn(std::string_view text, std::string_view sep)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + sep.size();
    }
}

bool ParseAttributeValues(std::string_view text, std::vector<AttributeValues>& out)
{
    out.clear();
    if (text.empty()) return true;
    for (const std::string& item : SplitOn(text, kAttribSep)) {
        // Only the first separator divides; later ones stay in the value. A nameless item fails,
        // leaving earlier items in `out`.
        std::size_t at = item.find(kValueSep);
        if (at == std::string::npos || at == 0) return false;
        AttributeValues av;
        av.name = item.substr(0, at);
        std::string value = item.substr(at + kValueSep.size());
        if (!value.empty())
            for (std::string& v : SplitOn(value, kMultiSep))
                if (!v.empty()) av.values.push_back(std::move(v));
        out.push_back(std::move(av));
    }
    return true;
}

std::vector<std::string> ParseAttributeList(std::string_view list)
{
    std::vector<std::string> names;
    for (std::string& n : SplitOn(list, ",")) {
        // Inner spaces go too: "c n, sn" gives "cn" and "sn".
        n.erase(std::remove_if(n.begin(), n.end(), [](unsigned char c) { return std::isspace(c); }), n.end());
        if (!n.empty()) names.push_back(std::move(n));
    }
    return names;
}

std::string JoinResult(const std::vector<std::vector<std::string>>& values)
{
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Written even after an empty list, so positions stay aligned.
        if (i) out += kValueSep;
        for (std::size_t k = 0; k < values[i].size(); ++k) {
            if (k) out += kMultiSep;
            out += values[i][k];
        }
    }
    return out;
}

}  // namespace quill::server
