// The names a script may use without defining them: window, dialog and control styles,
// dialog button ids, virtual keys; and the control classes the window layer provides.
// The values are those of the window layer's headers (a test holds the two together).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillrc {

std::optional<std::int64_t> builtinName(const std::string& name);

// The layer's spelling of a standard control class, or nothing for an unknown class.
std::optional<std::string> standardControlClass(const std::string& name);

// Every built-in name with its value, for the consistency test.
struct NamedValue {
    const char* name;
    std::int64_t value;
};
const NamedValue* builtinNames(std::size_t& count);

}  // namespace quillrc
