// Fuzzes the engine's readers: the program part in text form (first input byte 0 modulo 3)
// and binary form (1), and library files (2). A part that reads must write back and read
// again to the same text.
#include <quillcore.h>

#include "memory_stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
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
        // One private folder for the run's input file, removed when the fuzzer exits.
        static const std::string path = [] {
            const char* tmp = std::getenv("TMPDIR");
            std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillcore-fuzz-XXXXXX";
            if (!mkdtemp(tmpl.data())) std::abort();
            static std::string folder = tmpl;
            std::atexit([] {
                std::remove((folder + "/Fuzz.rll").c_str());
                rmdir(folder.c_str());
            });
            return folder + "/Fuzz.rll";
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
