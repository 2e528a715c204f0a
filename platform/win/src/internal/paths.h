// Folders of the user and of the session.
#pragma once

#include <string>

namespace win::detail {

std::string Home();
// An XDG base folder: the variable when it holds an absolute path, else ~/fallback.
std::string XdgDir(const char* variable, const char* fallback);
// A private folder of the user for this session's files (named events), made on demand.
std::string RuntimeFolder();
// The path of a file in a folder, matched without regard to case when it exists.
std::string FindNoCase(const std::string& folder, const std::string& name);

} // namespace win::detail
