#include "records_text.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillcore {

namespace {
// The letter after "~" that stands for each character a text escapes; 0 for the others.
constexpr auto kEscapeLetter = [] {
    std::array<char, 256> letters{};
    letters[std::size_t('~')] = '~';
    letters[std::size_t(',')] = ',';
    letters[std::size_t('\r')] = 'r';
    letters[std::size_t('\n')] = 'n';
    return letters;
}();
// What ends a plain run of a field's text: an escape, the separator, or a zero byte.
constexpr auto kFieldMark = [] {
    std::array<bool, 256> marks{};
    marks[std::size_t('~')] = marks[std::size_t(',')] = marks[0] = true;
    return marks;
}();
}  // namespace

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char letter = kEscapeLetter[static_cast<unsigned char>(text[i])];
        if (!letter) continue;
        out.append(text, from, i - from);
        out += '~';
        out += letter;
        from = i + 1;
    }
    out.append(text.substr(from));
}

std::string escapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

RecordLine& RecordLine::add(long value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    text_.append(buf, r.ptr);
    text_ += ',';
    return *this;
}

bool splitRecord(std::string& line, char open, char close, std::vector<std::string_view>& fields) {
    fields.clear();
    const std::size_t size = line.size();
    if (size < 2 || line.front() != open || line.back() != close) return false;
    char* const s = line.data();
    const std::size_t last = size - 1;  // the closing mark
    std::size_t i = 1;
    while (i < last) {
        // One field, unescaped into [start, out): out runs behind i once an escape was met.
        const std::size_t start = i;
        std::size_t out = i;
        while (true) {
            std::size_t stop = i;
            while (stop < last && !kFieldMark[static_cast<unsigned char>(s[stop])]) ++stop;
            if (out != i) std::memmove(s + out, s + i, stop - i);
            out += stop - i;
            i = stop;
            // A field not ended by its separator is no field, and nothing may follow the last.
            if (i >= last) return false;
            if (s[i] == ',') break;
            // A zero byte would end the text on its way through the line stream.
            if (s[i] == '\0') return false;
            // "~" and the character it escapes, which the closing mark cannot be.
            if (i + 2 >= size) return false;
            switch (s[i + 1]) {
            case '~': s[out++] = '~'; break;
            case ',': s[out++] = ','; break;
            case 'r': s[out++] = '\r'; break;
            case 'n': s[out++] = '\n'; break;
            default: return false;
            }
            i += 2;
        }
        s[out] = '\0';  // over the separator, or over text already moved
        fields.emplace_back(s + start, out - start);
        ++i;
    }
    return true;
}

bool toLong(std::string_view text, long& value) {
    if (text.empty() || text.size() > 20) return false;
    // Plain decimals, which are nearly all of them, without the library's locale and errno:
    // eighteen digits cannot overflow.
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    if (text.size() > sign && text.size() - sign <= 18) {
        long v = 0;
        std::size_t i = sign;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
        if (i == text.size()) {
            value = sign ? -v : v;
            return true;
        }
    }
    const std::string terminated(text);
    errno = 0;
    char* end = nullptr;
    value = std::strtol(terminated.c_str(), &end, 10);
    return errno == 0 && end && *end == 0 && text[0] != ' ' && text[0] != '+';
}

}  // namespace quillcore
