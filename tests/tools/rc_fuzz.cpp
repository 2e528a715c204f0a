// libFuzzer target: any script text either compiles or stops with a CompileError.
#include "compiler.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    auto reader = [&script](const std::string& path) -> std::optional<std::string> {
        if (path == "/fuzz/main.rc") return script;
        // These 62 bytes start with "BM" and exceed the 26 that bitmap() demands, so BITMAP and
        // RCDATA statements can reach their success path; icon() rejects the signature.
        if (path == "/fuzz/data.bin") return std::string("BM") + std::string(60, '\0');
        return std::nullopt;
    };
    // An exception of another type escapes and ends the run as a finding.
    try {
        quillrc::compile({"/fuzz/main.rc"}, {}, reader);
    } catch (const quillrc::CompileError&) {
    }
    return 0;
}
