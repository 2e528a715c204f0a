// The engine's record lines: an opening mark, fields each followed by ",", a closing mark,
// as in [12,Main,0,]. Texts escape "~" as "~~", "," as "~,", CR as "~r" and LF as "~n",
// so every text comes back exactly and no record spans two lines.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace quillcore {

std::string escapeField(const std::string& text);
// Appends the text escaped.
void appendEscaped(std::string& out, std::string_view text);

// One record line, made in one string: a line object made once and started again for every
// record writes a whole part without allocating per line.
class RecordLine {
public:
    explicit RecordLine(char open = '[', char close = ']') { start(open, close); }
    RecordLine& start(char open = '[', char close = ']') {
        text_.assign(1, open);
        close_ = close;
        return *this;
    }
    RecordLine& add(std::string_view text) {
        appendEscaped(text_, text);
        text_ += ',';
        return *this;
    }
    RecordLine& add(long value);
    // The finished line, valid until the next start.
    const std::string& finish() {
        text_ += close_;
        return text_;
    }
    std::string str() const { return text_ + close_; }

private:
    std::string text_;
    char close_ = ']';
};

// Splits a record line with the given marks into its fields; false for a line that is no such
// record. No string of its own for each field: the texts are unescaped in place in the line,
// and each field is followed there by a zero byte, so its view reads as a C string too. The
// line holds no record any more afterwards.
bool splitRecord(std::string& line, char open, char close, std::vector<std::string_view>& fields);

// A whole decimal number (optional sign, digits only, within long); false otherwise.
bool toLong(std::string_view text, long& value);

}  // namespace quillcore
