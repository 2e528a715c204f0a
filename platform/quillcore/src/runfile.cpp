/*
 * Turns a program into the text of a run file and reads back the part of such a file that an
 * importing program needs. The text is one record per line with fields split by tabs, free text
 * percent-escaped, and it ends in a checksum over all the lines before it. Building first checks
 * and numbers the blocks, then writes the records, which refer to each other by those numbers.
 * Reading verifies the checksum before it looks at a record, then takes the application and the
 * exported page names and passes over the rest.
 */
#include "runfile.h"

#include "records_text.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <strings.h>

namespace quillcore {

namespace {
constexpr const char* kMagic = "QUILLRUN";
// The reader accepts exactly this number, so raising it shuts out files written before.
constexpr int kVersion = 1;

// Fields go in as they are: a text that may hold a tab or a line break must pass through
// encodeField first, or it would split the record.
std::string line(std::initializer_list<std::string> fields) {
    std::string s;
    bool first = true;
    for (auto& f : fields) {
        if (!first) s += '\t';
        s += f;
        first = false;
    }
    return s + "\n";
}
std::string num(long v) { return std::to_string(v); }
}  // namespace

// Escapes control bytes, DEL and the percent sign itself, so a tab becomes %09 and "5%" becomes
// "5%25". Bytes from 0x80 up pass unchanged. The unsigned loop variable keeps the table index from
// going negative for them.
std::string encodeField(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// On false, text holds whatever was decoded up to the bad escape.
bool decodeField(const std::string& field, std::string& text) {
    text.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            text += field[i];
            continue;
        }
        // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 refuses it.
        if (i + 2 >= field.size()) return false;
        auto val = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        int h = val(field[i + 1]), l = val(field[i + 2]);
        // Lowercase digits are refused, as is %00, so no decoded text contains a zero byte.
        if (h < 0 || l < 0 || (h == 0 && l == 0)) return false;
        text += char(h * 16 + l);
        i += 2;
    }
    return true;
}

// The common reflected CRC-32, one table lookup per byte; "123456789" gives CBF43926. The table is
// built on the first call.
std::uint32_t crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The text is assigned only after every record is written, so an error return leaves the caller's
// string as it was.
int buildRunText(Program& p, long customer, long application, const std::string& name,
                 std::string& text, std::string& message) {
    Page* mainPage = p.mainPage();
    Block* begin = nullptr;
    if (mainPage)
        for (auto& b : mainPage->blocks)
            if (b->type == TypeBegin) begin = b.get();
    if (!begin) {
        message = "The program has no Begin block on its main page.";
        return qpfErrNoBegin;
    }
    // Numbers are given out before any record is written, because an exit or a page's entry can
    // point to a block that comes later. Blocks count on across pages: with three blocks on the
    // first page, the second page starts at 3.
    std::map<const Block*, long> index;
    std::map<const Page*, long> pageIndex;
    long n = 0;
    for (auto& pg : p.pages) {
        pageIndex[pg.get()] = long(pageIndex.size());
        for (auto& b : pg->blocks) {
            std::string why;
            if (!blockComplete(*b, &why) || b->finished == 0) {
                message = "Block " + b->engineName() + " is incomplete" +
                          (why.empty() ? "." : ": " + why + ".");
                notifyPage(&p, pg->name);
                return qpfErrIncomplete;
            }
            index[b.get()] = n++;
        }
    }
    // Sorted by name, but the numbers follow the order of the program's libraries.
    std::map<std::string, long> libIndex;
    std::ostringstream out;
    out << line({kMagic, num(kVersion)});
    out << line({"APP", num(customer), num(application), encodeField(name)});
    for (auto& l : p.libraries) {
        libIndex[l.name] = long(libIndex.size());
        out << line({"LIB", num(libIndex[l.name]), encodeField(l.name), num(l.appId)});
    }
    for (auto& s : p.symbols) {
        // The cast relies on the symbol's kind to tell what Variable points to; other symbols get
        // -1.
        int media = -1;
        if (s->sym.Kind == qpfSymVoiceFaxItem && s->sym.Variable)
            media = static_cast<ItemDataBlock*>(s->sym.Variable)->media;
        out << line({"ITEM", encodeField(s->sym.name), num(s->sym.Kind), num(s->sym.ItemID), num(media)});
    }
    for (auto& v : p.variables)
        out << line({"VAR", encodeField(v->name), num(v->info.type), encodeField(v->initial)});
    for (auto& pg : p.pages) {
        // The page's first Begin block, or -1 for a page that has none.
        long entry = -1;
        for (auto& b : pg->blocks)
            if (b->type == TypeBegin && entry < 0) entry = index[b.get()];
        out << line({"PAGE", num(pageIndex[pg.get()]), encodeField(pg->name), num(pg->kind),
                     num(pg->exported), num(entry)});
    }
    for (auto& pg : p.pages)
        for (auto& b : pg->blocks) {
            // The called page or library by number. Library names match without regard to case,
            // and an import that matches none keeps "-".
            std::string calls = "-";
            if (b->type == TypeSuperBlockCall)
                calls = "page:" + num(pageIndex[p.findPage(b->custom)]);
            else if (b->type == TypeImport)
                for (auto& [lname, li] : libIndex)
                    if (strcasecmp(lname.c_str(), b->custom.c_str()) == 0) calls = "lib:" + num(li);
            out << line({"BLOCK", num(index[b.get()]), num(pageIndex[pg.get()]), num(b->type),
                         encodeField(b->name), calls});
            if (b->def)
                for (auto& s : b->def->symbols)
                    out << line({"PARAM", encodeField(s.name), encodeField(b->textValue(s))});
            for (int i = 0; i < b->outputCount(); ++i) {
                int flags = outputFlags(*b, i);
                // Outputs that do not apply get no record, so exits are identified by name, not by
                // position.
                if (!(flags & qpfOutputApplicable)) continue;
                Block* t = b->exits[size_t(i)];
                out << line({"EXIT", encodeField(b->outputName(i)), t ? num(index[t]) : "-"});
            }
        }
    out << line({"END"});
    text = out.str();
    // Summed before its own line is added, so the checksum covers everything through END.
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08X", crc32(text));
    text += line({"CHECKSUM", sum});
    return qpfOK;
}

int readLibraryFile(const std::string& path, LibraryFile& lib, std::string& message) {
    // Binary mode, since the checksum counts the exact bytes.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        message = "Cannot open " + path;
        return qpfErrIO;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::string all = ss.str();
    // The last occurrence, which must start a line; the comparison below also refuses anything
    // after the checksum line.
    size_t cut = all.rfind("CHECKSUM\t");
    if (cut == std::string::npos || (cut > 0 && all[cut - 1] != '\n')) {
        message = path + " has no checksum";
        return qpfErrFormat;
    }
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08X", crc32(all.substr(0, cut)));
    if (all.substr(cut) != "CHECKSUM\t" + std::string(sum) + "\n") {
        message = path + " is damaged (checksum)";
        return qpfErrFormat;
    }
    std::istringstream in(all.substr(0, cut));
    std::string l;
    bool header = false, app = false;
    while (std::getline(in, l)) {
        std::vector<std::string> f;
        std::string cur;
        for (char c : l) {
            if (c == '\t') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        // Pushed even when empty, so f[0] exists for a blank line too.
        f.push_back(cur);
        if (!header) {
            if (f.size() != 2 || f[0] != kMagic || f[1] != num(kVersion)) {
                message = path + " is no run or library file of this version";
                return qpfErrFormat;
            }
            header = true;
        } else if (f[0] == "APP" && f.size() == 4) {
            if (!toLong(f[1], lib.customer) || !toLong(f[2], lib.appId) ||
                !decodeField(f[3], lib.appName) || lib.appName.empty()) {
                message = path + " has a damaged application record";
                return qpfErrFormat;
            }
            // An APP record with another field count is skipped, which ends in the "names no
            // application" error unless a proper one follows.
            app = true;
        } else if (f[0] == "PAGE" && f.size() == 6 && f[4] == "1") {
            std::string name;
            if (!decodeField(f[2], name)) {
                message = path + " has a damaged page record";
                return qpfErrFormat;
            }
            lib.exportedPages.push_back(name);
        }
    }
    if (!app) {
        message = path + " names no application";
        return qpfErrFormat;
    }
    return qpfOK;
}

}  // namespace quillcore
