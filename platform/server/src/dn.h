// Distinguished names as the callers send them, taken apart (RFC 4514) so the objects can
// tell which kind of entry is meant and keep every name inside the configured suffix.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill::server {

using Rdn = std::vector<std::pair<std::string, std::string>>;  // lower-case type, value

struct ParsedDn {
    std::vector<Rdn> rdns;  // first RDN first
    // The value of `type` in the first RDN, or in any RDN when `anyRdn`.
    std::optional<std::string> Value(const std::string& type, bool anyRdn = false) const;
    bool FirstRdnHas(std::initializer_list<const char*> types) const;
};

// Accepts only DNs inside `suffix` (compared without case and blanks).
std::optional<ParsedDn> ParseDn(const std::string& dn, const std::string& suffix);
std::string NormalizeSuffix(const std::string& dn);

}  // namespace quill::server
