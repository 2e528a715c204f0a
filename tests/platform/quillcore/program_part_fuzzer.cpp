// Fuzzes the engine's readers: the program part in text form (first input byte 0 modulo 3)
// and binary form (1), and library files (2). A part that reads must write back and read
// again to the same text.
#include <quillcore.h>

#include "memory_stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

qpfHandleType* program() {
    static qpfHandleType* p = qpfAddProgram(nullptr, 0);
    qpfActivateProgram(p);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    program();
    int r;
    if (data[0] % 3 == 2) {
        static const std::string path = [] {
            char tmpl[] = "/tmp/quillcore-fuzz-XXXXXX";
            return std::string(mkdtemp(tmpl) ? tmpl : "/tmp") + "/Fuzz.rll";
        }();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
        if (const char* name = qpfImportRLL(program(), path.c_str(), nullptr))
            qpfRemoveRLL(program(), name);
        return 0;
    }
    if (data[0] % 3 == 0) {
        MemoryLineStream in;
        std::string cur;
        for (std::size_t i = 1; i < size; ++i) {
            if (data[i] == '\n') {
                in.lines.push_back(cur);
                cur.clear();
            } else {
                cur += char(data[i]);
            }
        }
        if (!cur.empty()) in.lines.push_back(cur);
        r = qpfReadProgram(nullptr, &in, 0, nullptr);
    } else {
        std::FILE* f = std::tmpfile();
        if (!f) return 0;
        std::fwrite(data + 1, 1, size - 1, f);
        std::rewind(f);
        r = qpfReadProgram(f, nullptr, 0, nullptr);
        std::fclose(f);
    }
    if (r != 0) return 0;
    MemoryLineStream once, twice;
    qpfWriteProgram(nullptr, &once, 0);
    once.pos = 0;
    if (qpfReadProgram(nullptr, &once, 0, nullptr) != 0) std::abort();
    qpfWriteProgram(nullptr, &twice, 0);
    if (once.lines != twice.lines) std::abort();
    return 0;
}
