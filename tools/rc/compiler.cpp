/*
 * Compiles resource scripts into binary resources and a list of the files that were read.
 * compile() has the Preprocessor turn the scripts into one token stream, which a single Parser
 * walks front to back. statement() picks a body parser by the type keyword; the body comes back as
 * bytes, mostly built with ByteWriter, and add() stores it with its type, name and source
 * location. String tables bypass add() and store one resource per string. Class names declared by
 * CONTROLCLASS and the list of finished resources carry over from statement to statement. An error
 * throws CompileError and ends the whole compilation without a result.
 */
#include "compiler.h"

#include "expr.h"
#include "names.h"

#include <win/resformat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <strings.h>

namespace quillrc {

namespace res = quill::res;

// The quotes keep a resource named "5" apart from the number 5 in messages.
std::string ResourceId::describe() const { return numeric ? std::to_string(id) : "\"" + name + "\""; }

namespace {

// Grows a byte buffer in little-endian order: u16(0x1234) appends 34 12. It adds no alignment, so
// a format that needs padding must write it itself.
class ByteWriter {
public:
    // Keeps the low 8 bits and drops the rest; u16() and u32() rely on that when they pass wider
    // values down.
    void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        u8(0);
    }
    // The mark byte tells a reader that a 16-bit number follows where a text could stand, three
    // bytes in total.
    void ordinal(std::uint16_t v) {
        u8(res::kOrdinalMark);
        u16(v);
    }
    std::vector<std::uint8_t> bytes;
};

// A dialog's menu, class, or a control's title: a text or a number.
struct TextOrOrdinal {
    // The defaults describe an empty text, written as one zero byte; a dialog without MENU or
    // CLASS ends up with that.
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string text;
    void write(ByteWriter& w) const {
        if (isOrdinal) w.ordinal(ordinal);
        else w.text(text);
    }
};

// The lambda takes unsigned char because toupper() is undefined for negative values, which bytes
// from 0x80 up have where char is signed.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Decodes UTF-8 by hand. The lead byte tells how many continuation bytes follow, and each of those
// adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends as 0x20AC.
std::u16string utf16(const std::string& s, const Location& where) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        std::uint32_t cp;
        int extra;
        if (c < 0x80) cp = c, extra = 0;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, extra = 3;
        else throw CompileError(where, "text is not valid UTF-8");
        ++i;
        for (int k = 0; k < extra; ++k, ++i) {
            // The bounds test stands first so that a sequence cut off by the end of the text is
            // reported and not read past.
            if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
                throw CompileError(where, "text is not valid UTF-8");
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        }
        // Code points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// One row per control statement; control() reads it to decide which parts the script must supply
// and which come from the table.
struct ControlKind {
    const char* keyword;
    const char* cls;  // null for CONTROL, which names its class
    // When false, the statement starts directly with the control id, and the title is written as
    // an empty text.
    bool hasText;
    std::uint32_t style;   // besides WS_CHILD | WS_VISIBLE
    bool sizeOptional;     // ICON may leave out width and height
};

// The values are those of the Win32 styles with these names. WS_CAPTION contains the WS_BORDER
// bit.
constexpr std::uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x00010000,
                        WS_GROUP = 0x00020000, WS_BORDER = 0x00800000, WS_POPUP = 0x80000000,
                        WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000, DS_SETFONT = 0x40;

// The low bits of a style mean something only within their class: 0x0003 is an automatic check box
// for Button but an icon for Static.
constexpr ControlKind kControls[] = {
    {"CONTROL", nullptr, true, 0, false},
    {"LTEXT", "Static", true, 0x0000 | WS_GROUP, false},
    {"RTEXT", "Static", true, 0x0002 | WS_GROUP, false},
    {"CTEXT", "Static", true, 0x0001 | WS_GROUP, false},
    {"ICON", "Static", true, 0x0003, true},
    {"PUSHBUTTON", "Button", true, 0x0000 | WS_TABSTOP, false},
    {"DEFPUSHBUTTON", "Button", true, 0x0001 | WS_TABSTOP, false},
    {"CHECKBOX", "Button", true, 0x0002 | WS_TABSTOP, false},
    {"AUTOCHECKBOX", "Button", true, 0x0003 | WS_TABSTOP, false},
    {"RADIOBUTTON", "Button", true, 0x0004, false},
    {"STATE3", "Button", true, 0x0005 | WS_TABSTOP, false},
    {"AUTO3STATE", "Button", true, 0x0006 | WS_TABSTOP, false},
    {"GROUPBOX", "Button", true, 0x0007, false},
    {"AUTORADIOBUTTON", "Button", true, 0x0009, false},
    {"EDITTEXT", "Edit", false, WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "ListBox", false, 0x0001 | WS_BORDER, false},
    {"COMBOBOX", "ComboBox", false, 0x0001 | WS_TABSTOP, false},
    {"SCROLLBAR", "ScrollBar", false, 0x0000, false},
};

// A node of the menu tree. A popup leaves id at 0 and has children; a separator has neither text
// nor id.
struct MenuItem {
    std::uint16_t flags = 0;
    std::uint16_t id = 0;
    std::string text;
    std::vector<MenuItem> children;
};

// Recursive descent over one shared cursor: a method consumes the tokens it understands and leaves
// the cursor on the next one. The constructor arguments kept as references must outlive the
// parser.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const FileReader& reader, const std::vector<std::string>& scripts,
           const std::vector<std::string>& includeDirs, Compiled& out)
        : c_(tokens, Location{"<input>", 0}), reader_(reader), scripts_(scripts), includeDirs_(includeDirs),
          out_(out) {}

    void run() {
        while (!c_.atEnd()) statement();
    }

private:
    // --- small pieces -------------------------------------------------------------------

    Value expr(bool stopAtOr = false) {
        // Identifiers in an expression get their value from builtinName(). With stopAtOr the
        // expression ends before a '|', which style() needs in order to see the terms one by one.
        return parseExpression(c_, [](const Token& t) { return builtinName(t.text); }, stopAtOr);
    }

    // Both bounds are inclusive. Callers narrow the result with a cast and depend on this check to
    // lose no bits. The location is taken before parsing, so an error points at the start of the
    // expression.
    std::int64_t ranged(std::int64_t lo, std::int64_t hi, const char* what) {
        Location at = c_.where();
        std::int64_t v = expr().v;
        if (v < lo || v > hi)
            throw CompileError(at, std::string(what) + " " + std::to_string(v) + " is out of range " +
                                       std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }

    // The token is consumed only after its kind is known, so a failure is reported at the
    // offending token.
    std::string string(const char* what) {
        const Token& t = c_.peek();
        if (t.kind != TokenKind::String) c_.fail(std::string("expected ") + what + " in double quotes");
        c_.next();
        return t.text;
    }

    void comma(const char* context) { c_.expectPunct(",", context); }

    // BEGIN and "{" are interchangeable, as are END and "}". The opener is not remembered, so a
    // block opened with BEGIN may close with "}".
    bool acceptBegin() { return c_.acceptKeyword("BEGIN") || c_.acceptPunct("{"); }
    void begin(const char* what) {
        if (!acceptBegin()) c_.fail(std::string("expected BEGIN to open ") + what);
    }
    bool acceptEnd() { return c_.acceptKeyword("END") || c_.acceptPunct("}"); }
    // Block loops call this before reading an item; otherwise a missing END would surface as a
    // complaint about the next item instead of naming the block.
    void checkNotEof(const char* what) {
        if (c_.atEnd()) c_.fail(std::string(what) + " has no END");
    }

    // STYLE-like values: terms joined by '|', a term "NOT x" clears x from the default.
    std::uint32_t style(std::uint32_t base) {
        // Both masks are collected first and applied at the end, so NOT wins wherever it stands.
        // With base 0x50000000, the terms "0x1 | NOT 0x10000000" give 0x40000001.
        std::uint32_t set = 0, cleared = 0;
        do {
            if (c_.acceptKeyword("NOT")) cleared |= static_cast<std::uint32_t>(expr(true).v);
            else set |= static_cast<std::uint32_t>(expr(true).v);
        } while (c_.acceptPunct("|"));
        return (base | set) & ~cleared;
    }

    // These words are accepted in any order and number and have no effect on the result. The
    // passes repeat until one finds nothing, since a word early in the list may follow a later
    // one.
    void skipMemoryOptions() {
        static const char* const opts[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "DISCARDABLE",
                                           "PURE",    "IMPURE",     "SHARED",   "NONSHARED"};
        for (bool again = true; again;) {
            again = false;
            for (const char* o : opts)
                if (c_.acceptKeyword(o)) again = true;
        }
    }

    // LANGUAGE, CHARACTERISTICS and VERSION may stand before a block; resources here are
    // language neutral, so they are read and dropped.
    bool optionalStatement() {
        // Returns true when something was consumed, so callers can loop to take several in a row;
        // false leaves the cursor where it was.
        if (c_.acceptKeyword("LANGUAGE")) {
            expr();
            comma("between the LANGUAGE values");
            expr();
            return true;
        }
        if (c_.acceptKeyword("CHARACTERISTICS") || c_.acceptKeyword("VERSION")) {
            expr();
            return true;
        }
        return false;
    }

    // Yields a number from 1 to 65535 or an upper-cased name, which makes names compare without
    // regard to case. Quoted digits such as "5" stay a name.
    ResourceId resourceId(const char* what) {
        const Token& t = c_.peek();
        ResourceId id;
        // An identifier known to builtinName() stands for a number, so it falls through to the
        // expression below instead of becoming a name.
        if (t.kind == TokenKind::String || (t.kind == TokenKind::Identifier && !builtinName(t.text))) {
            c_.next();
            if (t.text.empty()) throw CompileError(t.where, std::string(what) + " name is empty");
            id.numeric = false;
            id.name = upper(t.text);
            return id;
        }
        id.id = static_cast<std::uint16_t>(ranged(1, 65535, what));
        return id;
    }

    // Type and name together must be unique across all scripts. The body has been parsed by the
    // time this runs, because it is an argument of the call, so partsAt_ already holds the
    // locations that belong to this resource.
    void add(ResourceId type, ResourceId name, std::vector<std::uint8_t> data, const Location& where) {
        for (const Resource& r : out_.resources)
            if (r.type == type && r.name == name)
                throw CompileError(where, "resource " + name.describe() + " of this type is already defined at " +
                                              r.where.file + ":" + std::to_string(r.where.line));
        out_.resources.push_back({std::move(type), std::move(name), std::move(data), where, std::move(partsAt_)});
        // A moved-from vector has no specified content; clearing it makes the next resource start
        // with an empty list.
        partsAt_.clear();
    }

    static ResourceId typeId(std::uint16_t t) {
        ResourceId id;
        id.id = t;
        return id;
    }

    // True when the path lies in the folder (both lexically normal).
    static bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
        // Compares whole path components, not characters, so "/src/icons/a.ico" does not count as
        // lying in "/src/ico".
        auto p = path.begin();
        for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
            if (f->empty()) continue;  // the trailing separator of "dir/"
            if (p == path.end() || *p != *f) return false;
        }
        return true;
    }

    // A data file is named relative to the script that names it (or an include folder) and
    // stays inside the source tree: the folders of the scripts and the include folders.
    std::string readFile(const std::string& name, const Location& where) {
        namespace fs = std::filesystem;
        if (fs::path(name).is_absolute())
            throw CompileError(where, "file \"" + name + "\" must be named relative to the script's folder");
        // The order sets the precedence: the folder of the naming file first, then the include
        // folders as given. The first candidate the reader can deliver wins.
        std::vector<fs::path> candidates{fs::path(where.file).parent_path() / name};
        for (const std::string& d : includeDirs_) candidates.push_back(fs::path(d) / name);
        std::vector<fs::path> tree;
        for (const std::string& s : scripts_) tree.push_back(fs::path(s).parent_path().lexically_normal());
        for (const std::string& d : includeDirs_) tree.push_back(fs::path(d).lexically_normal());
        bool inside = false;
        for (const fs::path& p : candidates) {
            // Normalizing turns "/src/ui/../a.bin" into "/src/a.bin" without touching the disk.
            // The comparison, the reader and the file list all use this form.
            const fs::path normal = p.lexically_normal();
            if (std::none_of(tree.begin(), tree.end(), [&](const fs::path& f) { return within(normal, f); }))
                continue;
            // Chooses between the two errors below: no candidate matched a folder of the tree, or
            // some did but none could be read.
            inside = true;
            std::string path = normal.string();
            if (auto content = reader_(path)) {
                // The path joins the files found by the preprocessor. A file named by two
                // statements is recorded twice.
                out_.files.push_back(path);
                return *content;
            }
        }
        if (!inside) throw CompileError(where, "file \"" + name + "\" lies outside the source tree");
        throw CompileError(where, "cannot find file \"" + name + "\"");
    }

    // --- statements ---------------------------------------------------------------------

    void statement() {
        // Taken before anything is consumed, so the resource's location is that of its name, not
        // its body.
        Location where = c_.where();
        // These statements have no name in front and are tried first. An unquoted resource name
        // therefore cannot be one of their keywords.
        if (c_.acceptKeyword("STRINGTABLE")) return stringTable();
        if (optionalStatement()) return;
        if (c_.acceptKeyword("CONTROLCLASS")) {
            // Stored in upper case for the lookup in controlClass(). A declaration counts for
            // dialogs that follow it in the token stream, including those of later scripts.
            do customClasses_.insert(upper(string("a class name"))); while (c_.acceptPunct(","));
            return;
        }
        ResourceId name = resourceId("resource id");
        const Token& kind = c_.peek();
        if (kind.kind != TokenKind::Identifier) c_.fail("expected a resource type after the resource name");
        std::string k = upper(kind.text);
        c_.next();
        skipMemoryOptions();
        // In this and the following cases the body parser runs as an argument, so the whole body
        // is consumed before add() looks for a duplicate.
        if (k == "MENU") return add(typeId(res::kTypeMenu), name, menu(), where);
        if (k == "ACCELERATORS") return add(typeId(res::kTypeAccelerator), name, accelerators(), where);
        if (k == "DIALOG" || k == "DIALOGEX") return add(typeId(res::kTypeDialog), name, dialog(k == "DIALOGEX"), where);
        if (k == "RCDATA") return add(typeId(res::kTypeRcData), name, rcdata(), where);
        if (k == "BITMAP") return add(typeId(res::kTypeBitmap), name, bitmap(), where);
        if (k == "ICON") return add(typeId(res::kTypeGroupIcon), name, icon(), where);
        throw CompileError(kind.where, "unknown resource type '" + kind.text + "'");
    }

    // Each string becomes a resource of its own, with its id as the resource name; the table
    // itself leaves no trace in the output.
    void stringTable() {
        skipMemoryOptions();
        while (optionalStatement()) {
        }
        begin("the string table");
        while (!acceptEnd()) {
            checkNotEof("STRINGTABLE");
            Location where = c_.where();
            // Unlike a resource id, a string id may be 0.
            auto id = static_cast<std::uint16_t>(ranged(0, 65535, "string id"));
            c_.acceptPunct(",");
            std::string text = string("the string");
            ResourceId name;
            name.id = id;
            // Scans all resources so far, so an id repeated in another STRINGTABLE is caught too,
            // with a message that speaks of a string.
            for (const Resource& r : out_.resources)
                if (r.type.numeric && r.type.id == res::kTypeString && r.name == name)
                    throw CompileError(where, "string " + std::to_string(id) + " is already defined at " +
                                                  r.where.file + ":" + std::to_string(r.where.line));
            // The bytes go in without a closing zero; the length of the data gives the length of
            // the string.
            out_.resources.push_back({typeId(res::kTypeString), name, {text.begin(), text.end()}, where, {}});
        }
    }

    // Collects option words in any order, with or without commas between them. The first round
    // that finds no word ends the list.
    std::uint16_t menuOptions() {
        static const std::pair<const char*, std::uint16_t> opts[] = {
            {"CHECKED", res::kMenuChecked},     {"GRAYED", res::kMenuGrayed}, {"INACTIVE", res::kMenuInactive},
            {"MENUBARBREAK", res::kMenuBarBreak}, {"MENUBREAK", res::kMenuBreak}, {"HELP", res::kMenuHelp}};
        std::uint16_t flags = 0;
        for (;;) {
            c_.acceptPunct(",");
            bool found = false;
            for (const auto& [word, flag] : opts)
                if (c_.acceptKeyword(word)) {
                    flags |= flag;
                    found = true;
                }
            if (!found) return flags;
        }
    }

    // Reads one level of the menu and recurses for popups. It builds a tree instead of writing
    // bytes at once, because the last item of a level is only known when its END arrives.
    std::vector<MenuItem> menuItems(const char* what, int depth = 0) {
        // Far deeper than any menu; only there so that nesting cannot exhaust the stack.
        if (depth > 64) c_.fail("popups nested too deeply");
        begin(what);
        std::vector<MenuItem> items;
        while (!acceptEnd()) {
            checkNotEof(what);
            MenuItem item;
            Location where = c_.where();
            if (c_.acceptKeyword("MENUITEM")) {
                if (c_.acceptKeyword("SEPARATOR")) {
                    item.flags = res::kMenuSeparator;
                } else {
                    item.text = string("the item's text");
                    comma("after the item's text");
                    item.id = static_cast<std::uint16_t>(ranged(0, 65535, "command id"));
                    item.flags = menuOptions();
                }
            } else if (c_.acceptKeyword("POPUP")) {
                item.text = string("the popup's text");
                item.flags = static_cast<std::uint16_t>(menuOptions() | res::kMenuPopup);
                item.children = menuItems("the popup", depth + 1);
                // An empty popup would have no last child to carry the end flag, so nothing in the
                // bytes would show where its list stops.
                if (item.children.empty()) throw CompileError(where, "POPUP \"" + item.text + "\" has no items");
            } else {
                c_.fail("expected MENUITEM, POPUP or END in the menu");
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    // Writes depth first, a popup directly before its children. For File with Open and Exit, then
    // Help, the order is File, Open, Exit, Help, with the end flag on Exit and Help.
    static void writeMenu(ByteWriter& w, const std::vector<MenuItem>& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MenuItem& m = items[i];
            std::uint16_t flags = m.flags | (i + 1 == items.size() ? res::kMenuEnd : 0);
            w.u16(flags);
            // A popup has no command id, so its text follows the flags directly; readers must test
            // the popup flag to know which layout they face.
            if (!(flags & res::kMenuPopup)) w.u16(m.id);
            w.text(m.text);
            writeMenu(w, m.children);
        }
    }

    std::vector<std::uint8_t> menu() {
        while (optionalStatement()) {
        }
        Location where = c_.where();
        std::vector<MenuItem> items = menuItems("the menu");
        if (items.empty()) throw CompileError(where, "the menu has no items");
        ByteWriter w;
        // Two zero words open the resource, so the first item starts at byte 4.
        w.u16(0);
        w.u16(0);
        writeMenu(w, items);
        return w.bytes;
    }

    // Writes entries of four words, 8 bytes each: flags, key, command and a zero. The last entry
    // is flagged at the end.
    std::vector<std::uint8_t> accelerators() {
        while (optionalStatement()) {
        }
        Location start = c_.where();
        begin("the accelerator table");
        ByteWriter w;
        std::size_t count = 0;
        while (!acceptEnd()) {
            checkNotEof("ACCELERATORS");
            Location where = c_.where();
            // A text key is only kept here, because its meaning depends on VIRTKEY, which comes
            // later in the line.
            std::optional<std::string> keyText;
            std::int64_t key = 0;
            if (c_.peek().kind == TokenKind::String) keyText = string("the key");
            else key = ranged(0, 65535, "key");
            comma("after the key");
            auto command = static_cast<std::uint16_t>(ranged(0, 65535, "command id"));
            std::uint16_t flags = 0;
            bool ascii = false;
            while (c_.acceptPunct(",")) {
                if (c_.acceptKeyword("VIRTKEY")) flags |= res::kAccelVirtKey;
                else if (c_.acceptKeyword("ASCII")) ascii = true;
                else if (c_.acceptKeyword("NOINVERT")) flags |= res::kAccelNoInvert;
                else if (c_.acceptKeyword("ALT")) flags |= res::kAccelAlt;
                else if (c_.acceptKeyword("SHIFT")) flags |= res::kAccelShift;
                else if (c_.acceptKeyword("CONTROL")) flags |= res::kAccelControl;
                else c_.fail("expected VIRTKEY, ASCII, NOINVERT, ALT, SHIFT or CONTROL");
            }
            bool virtKey = flags & res::kAccelVirtKey;
            if (virtKey && ascii) throw CompileError(where, "an accelerator is either VIRTKEY or ASCII");
            // ALT is allowed without VIRTKEY; SHIFT and CONTROL are not.
            if (!virtKey && (flags & (res::kAccelShift | res::kAccelControl)))
                throw CompileError(where, "SHIFT and CONTROL need VIRTKEY");
            if (keyText) {
                const std::string& k = *keyText;
                if (k.size() == 2 && k[0] == '^') {
                    if (virtKey) throw CompileError(where, "a \"^\" key cannot be VIRTKEY");
                    // A control key is the distance of the character from '@': "^c" is upper-cased
                    // to 'C', 67, and 67 - 64 gives 3. The range '@' to '_' yields 0 to 31.
                    char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(k[1])));
                    if (ch < '@' || ch > '_') throw CompileError(where, "\"" + k + "\" is no control key");
                    key = ch - '@';
                } else if (k.size() == 1) {
                    // A plain character keeps its case, so "a" gives 97; with VIRTKEY the same
                    // text gives 65, the code of the letter key.
                    key = static_cast<unsigned char>(k[0]);
                    if (virtKey) {
                        if (!std::isalnum(static_cast<unsigned char>(k[0])))
                            throw CompileError(where, "a VIRTKEY text must be a letter or digit");
                        key = std::toupper(static_cast<unsigned char>(k[0]));
                    }
                } else {
                    throw CompileError(where, "the key \"" + k + "\" must be one character or \"^\" and a letter");
                }
            }
            ++count;
            w.u16(flags);
            w.u16(static_cast<std::uint32_t>(key));
            w.u16(command);
            w.u16(0);
        }
        if (count == 0) throw CompileError(start, "the accelerator table is empty");
        // Eight bytes from the end is the low byte of the last entry's flags word. The empty-table
        // check must come first, since without an entry this index would lie outside the buffer.
        w.bytes[w.bytes.size() - 8] |= res::kAccelEnd;
        return w.bytes;
    }

    std::int16_t coordinate(const char* what) {
        return static_cast<std::int16_t>(ranged(-32768, 32767, what));
    }

    // Standard classes take the spelling that standardControlClass() returns. A declared class is
    // found without regard to case but is written as the dialog spells it.
    std::string controlClass(const Location& where) {
        const Token& t = c_.peek();
        if (t.kind != TokenKind::String && t.kind != TokenKind::Identifier) c_.fail("expected the control class");
        c_.next();
        if (auto std = standardControlClass(t.text)) return *std;
        if (customClasses_.count(upper(t.text))) return t.text;
        throw CompileError(where, "unknown control class '" + t.text + "'");
    }

    // Reads position and size, then the optional clauses, then the controls, and writes everything
    // at the end. The controls go into a buffer of their own because their count stands before
    // them in the output.
    std::vector<std::uint8_t> dialog(bool extended) {
        // Declarators are initialized left to right and the comma operator orders each pair, so
        // the reads follow the order of the script.
        std::int16_t x = coordinate("x"), y = (comma("after x"), coordinate("y"));
        std::int16_t cx = (comma("after y"), coordinate("width")), cy = (comma("after width"), coordinate("height"));
        if (extended && c_.acceptPunct(",")) expr();  // help id: not kept
        // These defaults hold only without a STYLE clause, which replaces them completely by
        // starting from 0.
        std::uint32_t dlgStyle = WS_POPUP | WS_BORDER | WS_SYSMENU, exStyle = 0;
        TextOrOrdinal menuName, className;
        std::string caption, face;
        std::uint16_t pointSize = 0, weight = 0;
        std::uint8_t italic = 0, charset = 0;
        bool hasCaption = false;
        // Clauses may come in any order, and a repeated one overrides the earlier. The first token
        // that starts no clause ends the loop and must open the controls.
        for (;;) {
            if (c_.acceptKeyword("STYLE")) dlgStyle = style(0);
            else if (c_.acceptKeyword("EXSTYLE")) exStyle = style(0);
            else if (c_.acceptKeyword("CAPTION")) caption = string("the caption"), hasCaption = true;
            else if (c_.acceptKeyword("FONT")) {
                pointSize = static_cast<std::uint16_t>(ranged(1, 255, "point size"));
                comma("after the point size");
                face = string("the font face");
                // Each further FONT value can be given only if the one before it is present.
                if (c_.acceptPunct(",")) {
                    weight = static_cast<std::uint16_t>(ranged(0, 1000, "weight"));
                    if (c_.acceptPunct(",")) {
                        italic = static_cast<std::uint8_t>(ranged(0, 1, "italic flag"));
                        if (c_.acceptPunct(",")) charset = static_cast<std::uint8_t>(ranged(0, 255, "character set"));
                    }
                }
            } else if (c_.acceptKeyword("CLASS")) {
                className = textOrOrdinal();
            } else if (c_.acceptKeyword("MENU")) {
                // Going through resourceId() upper-cases a menu name in the same way as the name
                // of the MENU resource it refers to.
                ResourceId m = resourceId("menu id");
                menuName.isOrdinal = m.numeric;
                menuName.ordinal = m.id;
                menuName.text = m.name;
            } else if (!optionalStatement()) {
                break;
            }
        }
        // Done after the loop so that a STYLE clause following CAPTION or FONT cannot drop these
        // bits. A point size is at least 1 when given, so 0 means there was no FONT.
        if (hasCaption) dlgStyle |= WS_CAPTION;
        if (pointSize) dlgStyle |= DS_SETFONT;

        begin("the dialog's controls");
        ByteWriter items;
        std::map<std::int64_t, Location> ids;
        std::uint16_t count = 0;
        while (!acceptEnd()) {
            checkNotEof("DIALOG");
            control(items, ids);
            // The 16-bit count wraps to 0 at the 65536th control, so 65535 is the most a dialog
            // can hold.
            if (++count == 0) c_.fail("too many controls");
        }
        ByteWriter w;
        w.u32(dlgStyle);
        w.u32(exStyle);
        w.u16(count);
        // The cast keeps the bit pattern of negative coordinates: -1 is written as 0xFFFF.
        w.u16(static_cast<std::uint16_t>(x));
        w.u16(static_cast<std::uint16_t>(y));
        w.u16(static_cast<std::uint16_t>(cx));
        w.u16(static_cast<std::uint16_t>(cy));
        menuName.write(w);
        className.write(w);
        w.text(caption);
        // The font fields are written even without FONT, as zeros and an empty face, so the layout
        // stays the same.
        w.u16(pointSize);
        w.u16(weight);
        w.u8(italic);
        w.u8(charset);
        w.text(face);
        w.bytes.insert(w.bytes.end(), items.bytes.begin(), items.bytes.end());
        return w.bytes;
    }

    TextOrOrdinal textOrOrdinal() {
        TextOrOrdinal v;
        if (c_.peek().kind == TokenKind::String) {
            v.text = string("a text");
        } else {
            v.isOrdinal = true;
            v.ordinal = static_cast<std::uint16_t>(ranged(0, 65535, "ordinal"));
        }
        return v;
    }

    // Parses one control and appends its record to w. The ids map belongs to the dialog and spans
    // all its controls.
    void control(ByteWriter& w, std::map<std::int64_t, Location>& ids) {
        const ControlKind* kind = nullptr;
        for (const ControlKind& k : kControls)
            if (c_.isKeyword(k.keyword)) kind = &k;
        if (!kind) c_.fail("expected a control statement (CONTROL, LTEXT, PUSHBUTTON, EDITTEXT, ...) or END");
        c_.next();
        TextOrOrdinal title;
        if (kind->hasText) {
            title = textOrOrdinal();
            comma("after the control's text");
        }
        Location idAt = c_.where();
        // One location per control, in writing order, so entry n of the list belongs to control n
        // of the dialog.
        partsAt_.push_back(idAt);
        std::int64_t id = ranged(-1, 65535, "control id");
        comma("after the control id");
        std::string cls;
        std::uint32_t st = WS_CHILD | WS_VISIBLE | kind->style;
        if (!kind->cls) {
            cls = controlClass(c_.where());
            comma("after the control class");
            // The style given here is mandatory for CONTROL. It starts from WS_CHILD | WS_VISIBLE,
            // so these bits are set unless the script removes them with NOT.
            st = style(WS_CHILD | WS_VISIBLE);
            comma("after the style");
        } else {
            cls = kind->cls;
        }
        std::int16_t x = coordinate("x"), y = (comma("after x"), coordinate("y"));
        std::int16_t cx = 0, cy = 0;
        // ICON may stop after y, leaving the size at 0. Once a comma follows, both width and
        // height are required, and a style can only come after them.
        if (!kind->sizeOptional || c_.isPunct(",")) {
            comma("after y");
            cx = coordinate("width");
            comma("after width");
            cy = coordinate("height");
        }
        std::uint32_t exStyle = 0;
        if (c_.acceptPunct(",")) {
            if (kind->cls) {
                // Starting from the row's defaults lets NOT remove one of them: EDITTEXT begins
                // with 0x50810000, and "NOT 0x00010000" leaves 0x50800000.
                st = style(st);
                if (c_.acceptPunct(",")) exStyle = style(0);
            } else {
                exStyle = style(0);
            }
        }
        // -1 and 65535 are the same id to this code and may repeat, so labels that are never
        // addressed need no number of their own.
        if (id != -1 && id != 0xFFFF) {
            auto [it, fresh] = ids.emplace(id, idAt);
            if (!fresh)
                throw CompileError(idAt, "control id " + std::to_string(id) + " is already used in this dialog at " +
                                             it->second.file + ":" + std::to_string(it->second.line));
        }
        w.u32(st);
        w.u32(exStyle);
        w.u16(static_cast<std::uint16_t>(x));
        w.u16(static_cast<std::uint16_t>(y));
        w.u16(static_cast<std::uint16_t>(cx));
        w.u16(static_cast<std::uint16_t>(cy));
        // 65535 is widened to 0xFFFFFFFF, so both spellings of the shared id produce the same
        // bytes.
        w.u32(static_cast<std::uint32_t>(id == 0xFFFF ? -1 : id));
        w.text(cls);
        title.write(w);
        w.u16(0);
    }

    // The data is either a whole file, stored unchanged, or a block of strings and numbers written
    // one after another. A file leaves partsAt_ empty.
    std::vector<std::uint8_t> rcdata() {
        while (optionalStatement()) {
        }
        if (c_.peek().kind == TokenKind::String) {
            Location where = c_.where();
            std::string content = readFile(string("the data file"), where);
            return {content.begin(), content.end()};
        }
        begin("the data");
        ByteWriter w;
        while (!acceptEnd()) {
            checkNotEof("RCDATA");
            const Token& t = c_.peek();
            if (t.kind == TokenKind::String) {
                const Location at = t.where;
                c_.next();
                if (t.wide) {
                    // Wide strings are stored as UTF-16 with a closing zero word, which keeps the
                    // size even.
                    for (char16_t u : utf16(t.text, t.where)) w.u16(u);
                    w.u16(0);
                } else {
                    w.text(t.text);
                    // Pads to a whole word so that the next value starts at an even offset: "ab"
                    // with its zero takes 3 bytes and gets one more, "abc" takes 4 and gets none.
                    if (w.bytes.size() % 2) w.u8(0);
                }
                // Keeps one location per 16-bit word. resize() fills only the new entries with
                // this location, so a 32-bit value adds two and earlier ones keep theirs.
                partsAt_.resize(w.bytes.size() / 2, at);
            } else {
                Location at = c_.where();
                Value v = expr();
                if (v.isLong) {
                    // Accepts the signed and the unsigned range alike, so -1 and 4294967295
                    // produce the same four bytes. The 16-bit case below works the same way.
                    if (v.v < INT32_MIN || v.v > UINT32_MAX)
                        throw CompileError(at, "value " + std::to_string(v.v) + " does not fit 32 bits");
                    w.u32(static_cast<std::uint32_t>(v.v));
                } else {
                    if (v.v < -32768 || v.v > 65535)
                        throw CompileError(at, "value " + std::to_string(v.v) +
                                                   " does not fit a 16-bit word (write it with an L suffix for 32 bits)");
                    w.u16(static_cast<std::uint32_t>(v.v));
                }
                partsAt_.resize(w.bytes.size() / 2, at);
            }
            c_.acceptPunct(",");
        }
        return w.bytes;
    }

    // Drops the 14-byte file header and keeps the info header, colours and pixels. The minimum of
    // 26 bytes is that header plus the smallest info header, which has 12.
    std::vector<std::uint8_t> bitmap() {
        Location where = c_.where();
        std::string content = readFile(string("the bitmap file"), where);
        if (content.size() < 14 + 12 || content.compare(0, 2, "BM") != 0)
            throw CompileError(where, "not a bitmap file (\".bmp\")");
        return {content.begin() + 14, content.end()};
    }

    std::vector<std::uint8_t> icon() {
        Location where = c_.where();
        std::string content = readFile(string("the icon file"), where);
        // The explicit length 4 is needed because the signature contains zero bytes, at which a
        // plain literal would end. Six bytes is the size of the icon directory header.
        if (content.size() < 6 || content.compare(0, 4, std::string("\0\0\1\0", 4)) != 0)
            throw CompileError(where, "not an icon file (\".ico\")");
        return {content.begin(), content.end()};
    }

    TokenCursor c_;
    const FileReader& reader_;
    const std::vector<std::string>& scripts_;
    const std::vector<std::string>& includeDirs_;
    Compiled& out_;
    // Upper-case names, filled by CONTROLCLASS and never cleared during a run.
    std::set<std::string> customClasses_;
    // One entry per control for a dialog and per 16-bit word for an RCDATA block; add() moves the
    // list into the resource.
    std::vector<Location> partsAt_;  // of the resource being read
};

}  // namespace

// All scripts go through one preprocessor and one parser, in the order given, so duplicates are
// found across scripts as well.
Compiled compile(const std::vector<std::string>& scripts, const std::vector<std::string>& includeDirs,
                 const FileReader& reader) {
    Preprocessor pp(reader, includeDirs);
    for (const std::string& s : scripts) pp.addScript(s);
    Compiled out;
    // Must come before the parse: readFile() appends data files to this list, and assigning it
    // afterwards would lose them.
    out.files = pp.files();
    Parser(pp.tokens(), reader, scripts, includeDirs, out).run();
    return out;
}

}  // namespace quillrc
