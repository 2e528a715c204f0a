// Checks of a new password that the directory's policy cannot make on its own: 0 when
// acceptable, else the code of the rule it breaks.
#pragma once

#include <string>

namespace quill::server {

long TrivialPasswordCode(const std::string& password, const std::string& userId);

}  // namespace quill::server
