// Reads the equality conditions of a simple AND filter, "(&(objectclass=X)(a=1)(b=v))",
// as the lock and unlock texts carry them; values are unescaped (RFC 4515).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace quill::server {

std::optional<std::map<std::string, std::string>> ParseConditions(const std::string& filter);

}  // namespace quill::server
