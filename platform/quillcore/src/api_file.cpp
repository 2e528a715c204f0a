// qpfWriteProgram and qpfReadProgram: the engine's part of a program file, as text lines
// through the designer's line stream, or as the binary form inside older binary files and
// files that hold only the engine's part.
#include "program_part.h"

#include <cstring>

using namespace quillcore;

namespace {
// Binary form: the magic, a 32-bit little-endian length, then the text lines joined by LF.
constexpr char kMagic[4] = {'Q', 'P', 'F', 'B'};
constexpr std::uint32_t kMaxBinary = 64u << 20;

struct StreamSource : LineSource {
    qpfLineStream& stream;
    explicit StreamSource(qpfLineStream& s) : stream(s) {}
    bool next(std::string& line) override { return stream.ReadLine(line); }
};

struct TextSource : LineSource {
    const std::string& text;
    size_t pos = 0;
    explicit TextSource(const std::string& t) : text(t) {}
    bool next(std::string& line) override {
        if (pos >= text.size()) return false;
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        line = text.substr(pos, nl - pos);
        pos = nl + 1;
        return true;
    }
};

// Replaces the program's content only when the whole part reads (and, when given, the
// input holds nothing more), so a damaged file leaves the program as it was.
int readInto(Program& target, LineSource& src, bool (*complete)(const LineSource&) = nullptr) {
    std::unique_ptr<Program> read;
    std::string message;
    int r = readProgramPart(src, read, message);
    if (r != qpfOK) return r;
    if (complete && !complete(src)) return qpfErrFormat;
    adoptProgramContent(target, *read);
    return qpfOK;
}
}  // namespace

int qpfWriteProgram(std::FILE* file, qpfLineStream* stream, int) {
    Program* p = Engine::get().current;
    if (!p) return qpfErrNoProgram;
    if (stream) {
        struct StreamSink : LineSink {
            qpfLineStream& stream;
            explicit StreamSink(qpfLineStream& s) : stream(s) {}
            bool put(const std::string& line) override { return stream.WriteLine(line.c_str()); }
        } sink(*stream);
        return writeProgramPart(*p, sink) ? qpfOK : qpfErrIO;
    }
    if (!file) return qpfErrIO;
    struct TextSink : LineSink {
        std::string text;
        bool put(const std::string& line) override {
            text += line;
            text += '\n';
            return true;
        }
    } lines;
    writeProgramPart(*p, lines);
    const std::string& text = lines.text;
    std::uint32_t n = std::uint32_t(text.size());
    unsigned char len[4] = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                            std::uint8_t(n >> 24)};
    if (std::fwrite(kMagic, 1, 4, file) != 4 || std::fwrite(len, 1, 4, file) != 4 ||
        std::fwrite(text.data(), 1, text.size(), file) != text.size())
        return qpfErrIO;
    return qpfOK;
}

int qpfReadProgram(std::FILE* file, qpfLineStream* stream, int, void*) {
    Program* p = Engine::get().current;
    if (!p) return qpfErrNoProgram;
    if (stream) {
        StreamSource src(*stream);
        return readInto(*p, src);
    }
    if (!file) return qpfErrIO;
    // A part at the very start of the file is a file that holds nothing else.
    bool engineOnly = std::ftell(file) == 0;
    char magic[4];
    unsigned char len[4];
    if (std::fread(magic, 1, 4, file) != 4 || std::memcmp(magic, kMagic, 4) != 0 ||
        std::fread(len, 1, 4, file) != 4)
        return qpfErrFormat;
    std::uint32_t n = len[0] | len[1] << 8 | len[2] << 16 | std::uint32_t(len[3]) << 24;
    if (n > kMaxBinary) return qpfErrFormat;
    std::string text(n, '\0');
    if (std::fread(text.data(), 1, n, file) != n) return qpfErrFormat;
    TextSource src(text);
    // The part is exactly its lines: anything after the last one is damage.
    int r = readInto(*p, src, [](const LineSource& s) {
        auto& t = static_cast<const TextSource&>(s);
        return t.pos >= t.text.size();
    });
    if (r == qpfOK) p->mainUnclaimed = engineOnly;
    return r;
}
