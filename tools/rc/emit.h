// Writes compiled resources as a C++ source that defines the module's resource table.
#pragma once

#include "compiler.h"

#include <string>

namespace quillrc {

std::string emitCpp(const Compiled& compiled);

// A Makefile-style dependency line for the build: "target: file file ...".
std::string emitDepfile(const std::string& target, const std::vector<std::string>& files);

}  // namespace quillrc
