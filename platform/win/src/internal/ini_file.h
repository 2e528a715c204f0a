// An INI file kept line by line, so that writing one value leaves every other line, known
// or not (comments, unknown sections, odd lines), as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win::detail {

class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    static IniFile Load(const std::string& path);
    static IniFile Parse(const std::string& text);

    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;
    bool HasSection(const std::string& section) const;

    void Set(const std::string& section, const std::string& key, const std::string& value);
    void RemoveKey(const std::string& section, const std::string& key);
    void RemoveSection(const std::string& section);

    std::string Text() const;
    // Writes through a temporary file and a rename, so a crash leaves the old file whole.
    bool Save(const std::string& path) const;

private:
    struct Line {
        std::string raw;
        std::string key; // empty for comments, blank and unreadable lines
        std::string value;
    };
    struct Section {
        std::string name; // as written; the lines before the first header have none
        bool header = false;
        std::vector<Line> lines;
    };
    const Section* FindSection(const std::string& name) const;
    Section* FindSection(const std::string& name);
    std::vector<Section> m_sections;
};

bool EqualNoCase(const std::string& a, const std::string& b);
// Whether a name or value can be written as part of one line: a line break would end the
// line early and write the rest as lines of their own (a forged key or section).
bool FitsOneLine(const char* text);
std::string Trim(const std::string& s);

} // namespace win::detail
