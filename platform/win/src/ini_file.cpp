/*
 * Reads, edits and writes INI files while keeping comments, blank lines and order. Parse stores
 * each line's raw text with its key and value beside it, grouped by section; lookups use the
 * parsed parts, while Text joins the raw ones, so an edit must keep both in step. Names match
 * without regard to case, and lookups take the first match. Edits stay in memory until Save
 * replaces the file on disk.
 */
#include "internal/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace win::detail {

// Compares byte by byte. The size test comes first because std::equal reads as many characters
// from b as a has; the casts are needed because tolower is undefined for negative values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Null counts as fitting. Set writes text unescaped, so a line break inside it would be read back
// as a separate line.
bool FitsOneLine(const char* text) { return !text || !std::strpbrk(text, "\r\n"); }

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

IniFile IniFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Parse(""); // a missing file reads as an empty one
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str());
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile ini;
    // This section has no header, so lookups by name and RemoveSection pass over it. It keeps
    // m_sections from ever being empty, which the calls of back() here and in Set need.
    ini.m_sections.push_back({}); // lines before the first header
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string t = Trim(raw);
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string::npos) {
            Section s;
            // Text after the bracket is left out of the name but stays in the raw line: "[ Main ]
            // ; x" is section "Main".
            s.name = Trim(t.substr(1, t.find(']') - 1));
            s.header = true;
            // The header is the section's first line, which Set relies on when it inserts an
            // entry.
            s.lines.push_back({raw, {}, {}});
            ini.m_sections.push_back(std::move(s));
            continue;
        }
        Line line{raw, {}, {}};
        // Comments and lines without a usable "=" keep an empty key, which hides them from lookups
        // but not from Text.
        if (!t.empty() && t[0] != ';' && t[0] != '#') {
            std::size_t eq = t.find('=');
            // The first "=" splits the line: "a = b=c" gives key "a" and value "b=c". A line that
            // starts with "=" has no key.
            if (eq != std::string::npos && eq > 0) {
                line.key = Trim(t.substr(0, eq));
                line.value = Trim(t.substr(eq + 1));
            }
        }
        ini.m_sections.back().lines.push_back(std::move(line));
    }
    return ini;
}

const IniFile::Section* IniFile::FindSection(const std::string& name) const {
    // Of several sections with one name only the first is found, though Sections lists them all.
    for (const Section& s : m_sections)
        if (s.header && EqualNoCase(s.name, name)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::FindSection(const std::string& name) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

// "key=" gives an empty string; nullopt means that the section or key is absent.
std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    for (const Line& l : s->lines)
        if (!l.key.empty() && EqualNoCase(l.key, key)) return l.value;
    return std::nullopt;
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> out;
    for (const Section& s : m_sections)
        if (s.header) out.push_back(s.name);
    return out;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (!l.key.empty()) out.push_back(l.key);
    return out;
}

bool IniFile::HasSection(const std::string& section) const { return FindSection(section) != nullptr; }

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = FindSection(section);
    if (!s) {
        // A new section after a blank line.
        Section& last = m_sections.back();
        // The blank line goes to the end of the previous section. None is added to an empty file
        // or after a line that is already blank.
        if (!last.lines.empty() && !Trim(last.lines.back().raw).empty()) last.lines.push_back({"", {}, {}});
        // Adding may move the sections in memory, so "last" must not be used after this, and s is
        // fetched anew.
        m_sections.push_back({section, true, {{"[" + section + "]", {}, {}}}});
        s = &m_sections.back();
    }
    for (Line& l : s->lines)
        if (!l.key.empty() && EqualNoCase(l.key, key)) {
            l.value = value;
            // The key keeps the file's spelling but the spacing goes: setting "width" to 7 turns
            // "Width = 5" into "Width=7".
            l.raw = l.key + "=" + value;
            return;
        }
    // After the section's last entry, before the blank lines that separate it.
    auto at = s->lines.end();
    while (at != s->lines.begin() + 1 && Trim((at - 1)->raw).empty()) --at;
    // The search above stops after the header, so the entry never lands before it. With "[s]",
    // "a=1" and a blank line, the new entry goes between the last two.
    s->lines.insert(at, {key + "=" + value, key, value});
}

void IniFile::RemoveKey(const std::string& section, const std::string& key) {
    if (Section* s = FindSection(section))
        std::erase_if(s->lines, [&](const Line& l) { return !l.key.empty() && EqualNoCase(l.key, key); });
}

// Drops every section of that name, with its comments and blank lines.
void IniFile::RemoveSection(const std::string& section) {
    std::erase_if(m_sections, [&](const Section& s) { return s.header && EqualNoCase(s.name, section); });
}

// Each line ends in "\n", also the last; since Parse strips "\r", a file with CRLF endings is
// written back with LF.
std::string IniFile::Text() const {
    std::string out;
    for (const Section& s : m_sections)
        for (const Line& l : s.lines) out += l.raw + "\n";
    return out;
}

bool IniFile::Save(const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A linked file is written where the link points, so the link stays; the new file keeps
    // the old one's permissions (a private file stays private).
    fs::path target = fs::is_symlink(path, ec) ? fs::weakly_canonical(path, ec) : fs::path(path);
    if (ec) target = path;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    mode_t mode = 0644;
    if (struct stat st{}; ::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    // The temporary file lies beside the target because rename cannot cross file systems; the
    // process id keeps two processes from writing the same one.
    std::string tmp = target.string() + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    ::fchmod(fd, mode); // the umask does not narrow what the old file allowed
    const std::string text = Text();
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        // One write may take only part of the text, so the loop goes on from what was done. An
        // interrupted call is repeated; any other error, or a count of zero, ends it as a failure.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // On disk before the rename, so a crash leaves the old file or the whole new one.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace win::detail
