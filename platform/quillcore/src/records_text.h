// The engine's record lines: an opening mark, fields each followed by ",", a closing mark,
// as in [12,Main,0,]. Texts escape "~" as "~~", "," as "~,", CR as "~r" and LF as "~n",
// so every text comes back exactly and no record spans two lines.
#pragma once

#include <string>
#include <vector>

namespace quillcore {

std::string escapeField(const std::string& text);

class RecordLine {
public:
    explicit RecordLine(char open = '[', char close = ']') : open_(open), close_(close) {}
    RecordLine& add(const std::string& text) {
        fields_.push_back(escapeField(text));
        return *this;
    }
    RecordLine& add(long value) {
        fields_.push_back(std::to_string(value));
        return *this;
    }
    std::string str() const;

private:
    char open_, close_;
    std::vector<std::string> fields_;
};

// Splits a record line with the given marks; false for a line that is no such record.
bool parseRecord(const std::string& line, char open, char close, std::vector<std::string>& fields);

// A whole decimal number (optional sign, digits only, within long); false otherwise.
bool toLong(const std::string& text, long& value);

}  // namespace quillcore
