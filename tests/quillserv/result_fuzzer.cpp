// Directory answers are outside input: every result string, however malformed, is taken apart
// without reading or writing past a buffer, and a profile either parses whole or stays as it was.
#include "ldapstrings.h"
#include "vzappprofile.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace quillserv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    VZAppProfile profile;
    VZAppProfile before;
    // The untouched copy is what a refused parse is measured against: when Parse returns false,
    // the profile must still equal it.
    before.CopyFrom(profile);
    if (!profile.Parse(text) && !profile.Equals(before)) __builtin_trap();
    std::string values;
    profile.ToModifyValues(&values);

    std::string_view rest = text;
    char buffer[8];
    std::int32_t n = 0;
    std::string s;
    // The four readers take turns on the same remaining text, so each starts where the one before
    // stopped. The limit of 64 passes ends the loop even when a reader consumes nothing.
    for (int i = 0; i < 64 && !rest.empty(); ++i) {
        switch (i % 4) {
        case 0: GetNextCharsValue(rest, buffer, sizeof buffer); break;
        case 1: GetNextIntMultiValue(rest, &n); break;
        case 2: GetNextStringMultiValue(rest, &s); break;
        default: GetNextIntValue(rest, &n); break;
        }
        if (std::memchr(buffer, 0, sizeof buffer) == nullptr && i % 4 == 0) __builtin_trap();
    }

    CLDAPFilter filter("APPPROFILE");
    filter.AddStringCondition("appname", text, kOpEqual);
    if (filter.IsValid()) {
        // Equal counts of parentheses are not enough: ")(" traps at its first character, where the
        // depth falls to -1, and "(()" traps after the loop with depth 1.
        int depth = 0;
        for (std::size_t i = 0; i < filter.Text().size(); ++i) {
            char c = filter.Text()[i];
            if (c == '(') ++depth;
            if (c == ')' && --depth < 0) __builtin_trap();
            if (c == '\0') __builtin_trap();
        }
        if (depth != 0) __builtin_trap();
    }
    std::uint8_t bytes[16];
    // The length is made even and held to 32 digits, which fill the 16 bytes: 7 characters give 6,
    // 40 give 32.
    HexDecode(text.c_str(), bytes, std::min<std::size_t>(text.size() & ~std::size_t(1), 32));
    return 0;
}
