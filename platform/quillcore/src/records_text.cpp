#include "records_text.h"

#include <cerrno>
#include <cstdlib>

namespace quillcore {

std::string escapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '~': out += "~~"; break;
        case ',': out += "~,"; break;
        case '\r': out += "~r"; break;
        case '\n': out += "~n"; break;
        default: out += c;
        }
    }
    return out;
}

std::string RecordLine::str() const {
    std::string s(1, open_);
    for (auto& f : fields_) {
        s += f;
        s += ',';
    }
    s += close_;
    return s;
}

bool parseRecord(const std::string& line, char open, char close, std::vector<std::string>& fields) {
    fields.clear();
    if (line.size() < 2 || line.front() != open || line.back() != close) return false;
    // A zero byte would end the text on its way through the line stream.
    if (line.find('\0') != std::string::npos) return false;
    std::string cur;
    bool pending = false;  // a field is open (text since the last separator)
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        char c = line[i];
        pending = true;
        if (c == '~') {
            if (i + 2 >= line.size()) return false;
            char n = line[++i];
            switch (n) {
            case '~': cur += '~'; break;
            case ',': cur += ','; break;
            case 'r': cur += '\r'; break;
            case 'n': cur += '\n'; break;
            default: return false;
            }
        } else if (c == ',') {
            fields.push_back(cur);
            cur.clear();
            pending = false;
        } else {
            cur += c;
        }
    }
    // Every field ends with its separator: nothing may follow the last one.
    return !pending;
}

bool toLong(const std::string& text, long& value) {
    if (text.empty() || text.size() > 20) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == 0 && text[0] != ' ' && text[0] != '+';
}

}  // namespace quillcore
