// Looks through the test process's own writable memory (heap, stacks, data) for a secret, as
// someone reading a core file or the process's memory would. The secret is given as UTF-8 and
// looked for in UTF-16 (the form Qt's strings and BSTRs hold) or as it is; the pattern itself
// is never laid out in memory, so it does not find itself.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace quill::testing {

enum class TextForm { Utf8, Utf16 };

// The number of places that hold `secret` (ASCII) in the given form, the caller's own string
// (the argument) not counted.
inline int CountInOwnMemory(const std::string& secret, TextForm form) {
    const std::size_t width = form == TextForm::Utf16 ? 2 : 1;
    const std::size_t length = secret.size() * width;
    if (secret.empty()) return 0;
    // Byte k of the wanted pattern, made on the fly.
    auto wanted = [&](std::size_t k) -> unsigned char {
        return k % width ? 0 : static_cast<unsigned char>(secret[k / width]);
    };
    constexpr std::size_t kChunk = 1 << 20;
    auto* buffer = static_cast<unsigned char*>(
        mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (buffer == MAP_FAILED) return -1;
    const auto bufferStart = reinterpret_cast<std::uintptr_t>(buffer);
    const auto own = reinterpret_cast<std::uintptr_t>(secret.data());
    int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    int found = 0;
    // Chunks overlap by the pattern's length less one: a copy across a boundary is seen, and
    // one that starts in the overlap is counted with the next chunk.
    auto scan = [&](std::uintptr_t start, std::uintptr_t end) {
        const std::size_t step = kChunk - (length - 1);
        for (std::uintptr_t at = start; at < end; at += step) {
            const std::size_t want = std::min<std::uintptr_t>(kChunk, end - at);
            const bool last = at + want >= end;
            ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
            if (got < static_cast<ssize_t>(length)) return;
            for (std::size_t i = 0; i + length <= static_cast<std::size_t>(got); ++i) {
                if (buffer[i] != wanted(0) || (!last && i >= step) || at + i == own) continue;
                std::size_t k = 1;
                while (k < length && buffer[i + k] == wanted(k)) ++k;
                if (k == length) ++found;
            }
            if (last) return;
        }
    };
    std::ifstream maps("/proc/self/maps");
    for (std::string line; mem >= 0 && std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
        std::uintptr_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        // Not what this search reads into.
        if (bufferStart >= start && bufferStart < end) {
            scan(start, bufferStart);
            scan(bufferStart + kChunk, end);
        } else {
            scan(start, end);
        }
    }
    if (mem >= 0) close(mem);
    munmap(buffer, kChunk);
    return found;
}

}  // namespace quill::testing
