/*
 * Reads the compiled dialog, sheet and record definitions, checks each one's grammar, and then
 * checks what they say about each other, their templates, strings and block types. Checker's
 * constructor sorts the resources into maps, and Run parses each definition with Walker before any
 * cross-check, because a dialog's check reads the records and sheets that lead to it. Each
 * definition is also loaded by the designer's own classes in a child process. Faults are gathered
 * as findings tied to a source position rather than thrown out of the checker, so one bad
 * definition does not hide the rest. The result is a list of lines sorted by file and line.
 */
#include "catalogue_check.h"

#include "catalogue.h"
#include "internal/dialog_template.h"
#include "vzsdo/resnav.h"
#include "vzsdo/sdotokens.h"
#include "vzsdo/softobjdef.h"

#include <win/resformat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using Words = std::vector<WORD>;
using quillrc::Location;
using quillrc::Resource;

// True when at least one bit of the mask is set, not when all are: Has(0x0020, 0x030) is true. The
// 0x0FFF keeps the top four bits of a style word out of every test made through here.
bool Has(WORD style, WORD bit) { return (style & bit & 0x0FFF) != 0; }

// ---- the word stream of a definition, read as the grammar of the format reads it

struct Stmt {
    // One statement of the stream: its token, the words it must have, the words its style adds,
    // and any nested statements.
    WORD token = 0;
    std::vector<WORD> fixed, opt;
    size_t at = 0;                          // word index of the token
    std::vector<Stmt> block, otherwise;     // GROUPCTRL, DATALINK and COND THEN; COND ELSE
    // The style is the last fixed word. Statements with a single fixed word, such as DLGRES, carry
    // an id there, so the result means something only for tokens whose last word is a style.
    WORD Style() const { return fixed.empty() ? 0 : fixed.back(); }
};

// The header holds the statements between the section token and BEGIN, such as the NOTIF lines of
// a notification. The body holds those between BEGIN and ENDBLOCK.
struct Section {
    WORD token = 0;
    size_t at = 0;
    std::vector<Stmt> header, body;
};

// Thrown by Walker and caught in Checker::Parse, which turns the word index into a source
// position.
struct Malformed {
    size_t at;
    std::string message;
};

// A recursive descent reader with one cursor, p_, which every method moves forward. It steps back
// by one word only to point an error at a token it has just consumed. Definition starts from
// wherever the cursor stands, so a Walker reads its stream once.
class Walker {
public:
    explicit Walker(const Words& words) : w_(words) {}

    std::vector<Section> Definition()
    {
        std::vector<Section> sections;
        while (p_ < w_.size() && w_[p_] != SD_END)
            sections.push_back(ReadSection());
        if (p_ < w_.size())
            ++p_;
        // Sections stop at SD_END, so whatever is left after it belongs to no section and counts
        // as an error.
        if (p_ != w_.size())
            Fail("words follow the end of the definition");
        return sections;
    }

private:
    // The position is clamped to the last word, because running out of words leaves the cursor one
    // past the end. With 10 words and p_ at 10, the error is placed at word 9; an empty stream
    // gives 0.
    [[noreturn]] void Fail(const std::string& message) { throw Malformed{std::min(p_, w_.empty() ? 0 : w_.size() - 1), message}; }
    WORD Peek()
    {
        // This check is what ends the loops that wait for BEGIN or ENDBLOCK: a block that is never
        // closed throws here instead of reading past the vector.
        if (p_ >= w_.size())
            Fail("the definition ends inside a block");
        return w_[p_];
    }
    WORD Next()
    {
        const WORD w = Peek();
        ++p_;
        return w;
    }

    // The number of words that follow a token whatever its style. -1 marks a token that cannot
    // start a statement, which ReadStmt turns into an error. Each listed token has at least one,
    // so fixed[0] exists in every Stmt the checks receive.
    static int FixedCount(WORD token)
    {
        switch (token) {
        case SD_SRSTYLE: case SD_DLGRES: case SD_SUBCTRL: case SD_PROPSHEET: case SD_DLGHELP: return 1;
        case SD_SRVERSION: case SD_NOTIF: case SD_COND: case SD_EXTENSION: case SD_SOFTDLG: case SD_PARAM: return 2;
        case SD_REACTION: case SD_MSGBOX: case SD_FIELD: case SD_DATALINK: case SD_PLAINCTRL: case SD_GROUPCTRL: return 3;
        default: return -1;
        }
    }

    // Needs the fixed words already read, since the count depends on the style and sometimes on
    // the control kind in fixed[1]. A wrong count here would shift every later word and make the
    // rest of the definition unreadable.
    static int OptionalCount(const Stmt& s)
    {
        const WORD style = s.Style();
        switch (s.token) {
        // The range bits are tested first and take two operands. Otherwise 0x040 or 0x800 takes
        // none and any other test takes one: style 0x010 gives 2, 0x040 gives 0, 0x100 gives 1.
        case SD_COND: return Has(style, 0x030) ? 2 : Has(style, 0x840) ? 0 : 1;
        case SD_REACTION: return s.fixed[1] == SD_R_SETTEXT ? 1 : 0;
        case SD_MSGBOX: return Has(style, 0x003) ? 1 : 0;
        // Each of the four bits brings one word of its own, so style 0x016 gives three. FieldsOf
        // depends on the same bits to find which word is which.
        case SD_FIELD: return Has(style, 0x002) + Has(style, 0x010) + Has(style, 0x004) + Has(style, 0x008);
        case SD_PARAM: return Has(style, 0x001) ? 2 : 0;
        case SD_PLAINCTRL:
            if (s.fixed[1] == SD_LISTVIEW || s.fixed[1] == SD_EDIT)
                return Has(style, 0x001) ? 1 : 0;
            if (s.fixed[1] == SD_COMBOBOX)
                return Has(style, 0x004) ? 3 : 2;
            return 1;
        case SD_GROUPCTRL:
            if (s.fixed[1] == SD_EDITUPDOWN)
                return 2;
            if (s.fixed[1] == SD_APPFILECOMBO)
                return Has(style, 0x004) ? 2 : 1;
            return 0;
        default: return 0;
        }
    }

    Section ReadSection()
    {
        Section s;
        s.at = p_;
        s.token = Next();
        switch (s.token) {
        case SD_REFERENCES: case SD_DATA: case SD_VERIFICATION: case SD_DLGDATALINK: case SD_SOFTCONTROL: case SD_NOTIFICATION: break;
        // Next has already passed the bad token, so the cursor goes back to make Fail report that
        // token and not the one after it.
        default: --p_; Fail("a section token is expected here");
        }
        while (Peek() != SD_BEGIN)
            s.header.push_back(ReadStmt());
        ++p_;
        while (Peek() != SD_ENDBLOCK)
            s.body.push_back(ReadStmt());
        ++p_;
        return s;
    }

    // Reads one statement with everything nested in it. The fixed words come first because
    // OptionalCount looks at them, and the optional words must be consumed before a BEGIN can be
    // recognised.
    Stmt ReadStmt()
    {
        Stmt s;
        s.at = p_;
        s.token = Next();
        const int fixed = FixedCount(s.token);
        if (fixed < 0) {
            --p_;
            Fail("a statement token is expected here");
        }
        for (int i = 0; i < fixed; ++i)
            s.fixed.push_back(Next());
        for (int i = OptionalCount(s); i > 0; --i)
            s.opt.push_back(Next());
        switch (s.token) {
        case SD_GROUPCTRL:
            if (Next() != SD_BEGIN)
                Fail("a GROUPCTRL needs its block of SUBCTRL statements");
            ReadBlock(s.block);
            break;
        case SD_DATALINK:
            // The column block of a DATALINK is optional, so a missing BEGIN is no error here. The
            // bounds test stands in for Peek, which would throw at the end of the stream.
            if (p_ < w_.size() && w_[p_] == SD_BEGIN) {
                ++p_;
                ReadBlock(s.block);
            }
            break;
        case SD_COND:
            if (Peek() == SD_BEGIN) {
                ++p_;
                // Statements go to the true branch until an ELSE appears, so THEN may be left out.
                // BEGIN a ELSE b ENDBLOCK puts a in block and b in otherwise.
                std::vector<Stmt>* branch = &s.block;
                for (;;) {
                    const WORD w = Peek();
                    if (w == SD_ENDBLOCK) {
                        ++p_;
                        break;
                    }
                    if (w == SD_THEN || w == SD_ELSE) {
                        branch = w == SD_THEN ? &s.block : &s.otherwise;
                        ++p_;
                        continue;
                    }
                    branch->push_back(ReadStmt());
                }
            } else {
                // Without BEGIN the condition governs exactly one statement, which may itself be a
                // COND with a body of its own.
                s.block.push_back(ReadStmt());
            }
            break;
        default: break;
        }
        return s;
    }

    // The caller has already consumed BEGIN. This consumes the matching ENDBLOCK, leaving the
    // cursor on the next statement.
    void ReadBlock(std::vector<Stmt>& into)
    {
        while (Peek() != SD_ENDBLOCK)
            into.push_back(ReadStmt());
        ++p_;
    }

    // Held by reference, so the words must outlive the Walker.
    const Words& w_;
    size_t p_ = 0;
};

// Calls f for every statement of a list and of the blocks and branches inside it, with the
// number of COND statements around it.
template <class F>
void Walk(const std::vector<Stmt>& list, F&& f, int conds = 0)
{
    for (const Stmt& s : list) {
        f(s, conds);
        // The comparison adds 1 only below a COND, so a MSGBOX inside two nested CONDs is visited
        // with 2. Both branches count alike, and a GROUPCTRL or DATALINK block leaves the depth as
        // it is.
        Walk(s.block, f, conds + (s.token == SD_COND));
        Walk(s.otherwise, f, conds + (s.token == SD_COND));
    }
}

// ---- the compiled resources

enum class Kind { Record, Sheet, Dialog };

const char* KindName(Kind k) { return k == Kind::Record ? "record" : k == Kind::Sheet ? "property sheet" : "dialog"; }

// One definition from its raw words to its parsed sections. The sections are filled only if the
// grammar holds, and readable tells the two cases apart.
struct Definition {
    std::string key;  // the id in decimal, or the name
    int id = -1;      // -1: stored under a name
    Kind kind = Kind::Dialog;
    // Points into the compiled resources, which the caller must keep alive while the checker runs.
    const Resource* res = nullptr;
    Words words;
    std::vector<Section> sections;
    bool readable = false;

    // Gives only the first section with this token, or null if there is none. Where a token may
    // appear several times, as with notifications and verifications, the checks loop over all
    // sections instead.
    const Section* First(WORD token) const
    {
        for (const Section& s : sections)
            if (s.token == token)
                return &s;
        return nullptr;
    }
    // partsAt has the source position of each word. A word without an entry falls back to the
    // position of the whole resource.
    Location Where(size_t word) const
    {
        return word < res->partsAt.size() ? res->partsAt[word] : res->where;
    }
};

// A parsed dialog template with the resource it came from, kept for its source positions. Both
// lookups take the first item with the id.
struct Template {
    const Resource* res = nullptr;
    win::detail::DialogTemplate dlg;
    const win::detail::DialogItemTemplate* Find(int id) const
    {
        for (const auto& item : dlg.items)
            if (item.id == id)
                return &item;
        return nullptr;
    }
    // The index is also the item's place in the creation order and its entry in partsAt. -1 means
    // the id is absent.
    int IndexOf(int id) const
    {
        for (size_t i = 0; i < dlg.items.size(); ++i)
            if (dlg.items[i].id == id)
                return static_cast<int>(i);
        return -1;
    }
};

// What a record definition declares about one field.
struct Field {
    WORD id = 0;
    WORD type = 0;
    WORD style = 0;
    WORD symbol = 0;   // string id of the engine symbol name, 0 for none
    WORD element = 0;  // element record of a record set, 0 for none
    size_t at = 0;
};

bool Lower(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return std::tolower(x) < std::tolower(y); });
}
// Two names are equal when neither sorts before the other without regard to case, so "BUTTON"
// matches "Button", as Windows treats class names.
bool SameClass(const std::string& a, const char* b) { return !Lower(a, b) && !Lower(b, a); }

constexpr DWORD WS_GROUP_BIT = 0x00020000;

class Checker {
public:
    // Only collects. Nothing can be cross-checked yet, because a definition may name a resource
    // that comes later in the list.
    Checker(const quillrc::Compiled& compiled, const CatalogueCheckOptions& options) : options_(options)
    {
        for (const Resource& r : compiled.resources)
            Collect(r);
    }

    std::vector<std::string> Run()
    {
        // All definitions are parsed before any is checked, since the checks follow references
        // into other definitions and need their sections.
        for (auto& [key, def] : defs_)
            Parse(def);
        // This covers malformed definitions too, so one bad definition can be reported by both
        // readers. The checks below skip it, as it has no sections to look at.
        for (auto& [key, def] : defs_)
            LoadsAsItsKind(def);
        for (auto& [key, def] : defs_) {
            if (!def.readable)
                continue;
            switch (def.kind) {
            case Kind::Record: CheckRecord(def); break;
            case Kind::Sheet: CheckSheet(def); break;
            case Kind::Dialog: CheckDialog(def); break;
            }
        }
        if (options_.blockTypes)
            CheckBlockRecords();
        // A stable sort keeps findings on the same line in the order the checks made them.
        std::stable_sort(findings_.begin(), findings_.end(), [](const auto& a, const auto& b) {
            return a.first.file != b.first.file ? a.first.file < b.first.file : a.first.line < b.first.line;
        });
        std::vector<std::string> out;
        for (const auto& [where, message] : findings_)
            out.push_back(where.file + ":" + std::to_string(where.line) + ": " + message);
        return out;
    }

private:
    void Report(const Location& where, const std::string& message) { findings_.emplace_back(where, message); }
    void Report(const Definition& d, size_t word, const std::string& message)
    {
        Report(d.Where(word), "definition " + d.key + ": " + message);
    }

    // Files a resource under strings, templates or definitions, and ignores the rest. A template
    // that cannot be parsed is reported here and left out of the map, so a dialog naming it is
    // later told that it does not exist.
    void Collect(const Resource& r)
    {
        if (r.type.numeric && r.type.id == quill::res::kTypeString && r.name.numeric) {
            strings_[r.name.id] = std::string(r.data.begin(), r.data.end());
            return;
        }
        if (r.type.numeric && r.type.id == quill::res::kTypeDialog && r.name.numeric) {
            if (auto dlg = win::detail::ParseDialogTemplate(r.data.data(), r.data.size()))
                templates_[r.name.id] = Template{&r, *dlg};
            else
                Report(r.where, "template " + std::to_string(r.name.id) + " cannot be read");
            return;
        }
        if (!r.type.numeric || r.type.id != quill::res::kTypeRcData)
            return;
        Definition d;
        d.res = &r;
        if (r.name.numeric) {
            // Numbered data outside 14000 to 24999 is no definition and is passed over.
            if (r.name.id < 14000 || r.name.id > 24999)
                return;
            d.id = r.name.id;
            d.key = std::to_string(r.name.id);
            // The id alone decides the kind: 14000 to 17999 is a dialog, 18000 to 21999 a sheet,
            // and 22000 to 24999 a record. So 23001 is a record.
            d.kind = r.name.id >= 22000 ? Kind::Record : r.name.id >= 18000 ? Kind::Sheet : Kind::Dialog;
        } else {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            if (r.name.name.rfind("SOFTDLG", 0) != 0)
                return;
            d.key = r.name.name;
            d.kind = Kind::Dialog;
        }
        if (r.data.size() % 2)
            Report(r.where, "definition " + d.key + " has an odd number of bytes");
        // Words are stored low byte first, so the bytes 0x34 0x12 become 0x1234. Testing i + 1
        // drops a lone last byte instead of reading past the data.
        for (size_t i = 0; i + 1 < r.data.size(); i += 2)
            d.words.push_back(static_cast<WORD>(r.data[i] | (r.data[i + 1] << 8)));
        defs_[d.key] = std::move(d);
    }

    // A throw leaves sections empty and readable false, so others can still find the definition
    // and see its kind, but First returns null for it.
    void Parse(Definition& d)
    {
        try {
            d.sections = Walker(d.words).Definition();
            d.readable = true;
        } catch (const Malformed& m) {
            Report(d, m.at, "malformed: " + m.message);
        }
    }

    // The designer's own reader, in a child process: a definition it refuses stops the
    // program, which here only ends the child.
    void LoadsAsItsKind(const Definition& d)
    {
        // Output still buffered would be copied into the child and could be written twice if the
        // loader ends it through exit, so everything is flushed before the fork.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            std::unique_ptr<VZSoftObjDef> def;
            // A definition stored under a name has no number, and the loader's constructors take
            // one, so 1 stands in.
            const WORD id = static_cast<WORD>(d.id < 0 ? 1 : d.id);
            switch (d.kind) {
            case Kind::Record: def = std::make_unique<VZSoftRecDef>(id); break;
            case Kind::Sheet: def = std::make_unique<VZSoftPropSheetDef>(id); break;
            case Kind::Dialog: def = std::make_unique<VZSoftDlgDef>(id); break;
            }
            VZResNav nav(id, d.words.data(), static_cast<DWORD>(d.words.size() * 2));
            try {
                def->Load(nav);
            } catch (...) {
                // _exit ends the child at once, without the exit handlers and buffer flushes that
                // belong to the parent.
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        // Only a normal exit with status 0 passes. A failed fork, a failed wait, a signal and any
        // other exit status all count as a refusal.
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Report(d.res->where, "definition " + d.key + " does not load as a " + KindName(d.kind) + " definition");
    }

    // Looks up numbered definitions only. Those stored under a name are reached by iterating defs_
    // or through their key.
    const Definition* Find(int id) const
    {
        auto it = defs_.find(std::to_string(id));
        return it == defs_.end() ? nullptr : &it->second;
    }

    bool HasString(int id) const { return strings_.count(static_cast<WORD>(id)) != 0; }
    // A missing string reads as empty. Callers that must tell the two apart use HasString or
    // NeedString.
    std::string String(int id) const
    {
        auto it = strings_.find(static_cast<WORD>(id));
        return it == strings_.end() ? std::string() : it->second;
    }
    void NeedString(const Definition& d, size_t at, int id, const char* what)
    {
        if (!HasString(id))
            Report(d, at, std::string(what) + " names string " + std::to_string(id) + ", which does not exist");
    }

    // Maps field id to declaration for one record. If an id is declared twice the later one wins,
    // and a record without a data section gives an empty map.
    static std::map<WORD, Field> FieldsOf(const Definition& rec)
    {
        std::map<WORD, Field> fields;
        if (const Section* data = rec.First(SD_DATA))
            for (const Stmt& s : data->body) {
                if (s.token != SD_FIELD)
                    continue;
                Field f{s.fixed[0], s.fixed[1], s.fixed[2], 0, 0, s.at};
                // The optional words lie in the order of bits 0x002, 0x010, 0x004, and a word is
                // present only if its bit is set. Style 0x016 with words a, b, c skips a, takes b
                // as the symbol and c as the element; style 0x004 alone takes the first word as
                // the element.
                size_t i = Has(f.style, 0x002) ? 1 : 0;
                if (Has(f.style, 0x010))
                    f.symbol = s.opt[i++];
                if (Has(f.style, 0x004))
                    f.element = s.opt[i];
                fields[f.id] = f;
            }
        return fields;
    }

    // ---- records

    void CheckRecord(const Definition& d)
    {
        const auto fields = FieldsOf(d);
        if (const Section* refs = d.First(SD_REFERENCES))
            for (const Stmt& s : refs->body) {
                const int target = s.fixed[0];
                // Every reference other than PROPSHEET is expected to lead to a dialog.
                const Kind want = s.token == SD_PROPSHEET ? Kind::Sheet : Kind::Dialog;
                const Definition* t = Find(target);
                if (!t) {
                    // The allowance covers only a target that is absent. One that exists but has
                    // the wrong kind is still reported.
                    if (!options_.allowedMissingDialogs.count({d.id, target}))
                        Report(d, s.at, "names " + std::string(KindName(want)) + " " + std::to_string(target) + ", which does not exist");
                } else if (t->kind != want) {
                    Report(d, s.at, "names " + std::to_string(target) + " as a " + KindName(want) + ", which it is not");
                }
            }
        for (const auto& [id, f] : fields) {
            // This range test relies on the field type tokens being numbered in one run from
            // SD_INT16 to SD_RECORDSET.
            if (f.type < SD_INT16 || f.type > SD_RECORDSET)
                Report(d, f.at, "field " + std::to_string(id) + " has the unknown type " + std::to_string(f.type));
            // 0x760 joins five style bits, and a time or date needs at least one of them.
            if ((f.type == SD_TIME || f.type == SD_MONTHANDDAY) && !Has(f.style, 0x760))
                Report(d, f.at, "field " + std::to_string(id) + " is a time or date without a storage style");
            if (f.symbol)
                NeedString(d, f.at, f.symbol, "the symbol name of a FIELD");
            if (f.element) {
                const Definition* e = Find(f.element);
                if (!e || e->kind != Kind::Record)
                    Report(d, f.at, "field " + std::to_string(id) + " holds records of " + std::to_string(f.element) + ", which is no record definition");
            }
        }
        for (const Section& s : d.sections)
            if (s.token == SD_VERIFICATION)
                CheckVerification(d, s, fields);
    }

    void CheckCond(const Definition& d, const Stmt& c, const std::map<WORD, Field>& fields)
    {
        const WORD style = c.Style();
        auto f = fields.find(c.fixed[0]);
        // The tests below depend on the field's type, so an undeclared field ends the check after
        // one finding.
        if (f == fields.end()) {
            Report(d, c.at, "COND tests field " + std::to_string(c.fixed[0]) + ", which the record does not declare");
            return;
        }
        if (Has(style, 0x080))
            Report(d, c.at, "COND uses the reserved style 0x080");
        // 0x080 is accepted here only because it has just been reported, which spares a second
        // finding for the same style.
        if (!Has(style, 0x300) && !Has(style, 0x030) && !Has(style, 0x040) && !Has(style, 0x080))
            Report(d, c.at, "COND has no test");
        const WORD type = f->second.type;
        // For a text field the operand is a string id. That does not hold with 0x400, where
        // operands are field ids, or with 0x800, where a plain comparison has no operand.
        if (Has(style, 0x300) && !Has(style, 0x400) && !Has(style, 0x800) && type == SD_TEXT && !c.opt.empty())
            NeedString(d, c.at, c.opt[0], "COND");
        if (Has(style, 0x400))
            for (WORD operand : c.opt)
                if (!fields.count(operand))
                    Report(d, c.at, "COND compares with field " + std::to_string(operand) + ", which the record does not declare");
        if (Has(style, 0x030) && !Has(style, 0x300) && !Has(style, 0x400) && c.opt.size() == 2) {
            // 16-bit fields store bounds as signed words. 0xFFFB is -5, so a range of -5 to 10
            // passes, where an unsigned reading would compare 65531 with 10. Other numeric types
            // are taken unsigned, text bounds are compared as the strings they name, and equal
            // bounds are reported.
            const long lo = type == SD_INT16 ? static_cast<SHORT>(c.opt[0]) : c.opt[0];
            const long hi = type == SD_INT16 ? static_cast<SHORT>(c.opt[1]) : c.opt[1];
            if (type == SD_TEXT ? !(String(c.opt[0]) < String(c.opt[1])) : !(lo < hi))
                Report(d, c.at, "COND range's lower bound is not below its upper bound");
        }
    }

    void CheckVerification(const Definition& d, const Section& s, const std::map<WORD, Field>& fields)
    {
        // Walk supplies the number of enclosing CONDs, so a message in an ELSE branch counts as
        // conditional too.
        Walk(s.body, [&](const Stmt& st, int conds) {
            if (st.token == SD_COND)
                CheckCond(d, st, fields);
            if (st.token != SD_MSGBOX)
                return;
            const WORD style = st.Style();
            if (conds == 0)
                Report(d, st.at, "MSGBOX with no COND above it fires for every value");
            if (!Has(style, 0x800))
                NeedString(d, st.at, st.fixed[1], "MSGBOX");
            if ((style & 0x007) == 0 && !Has(style, 0x008) && !Has(style, 0x400) && !Has(style, 0x800))
                Report(d, st.at, "MSGBOX chooses no arguments for its message");
            // The optional word exists only with one of the bits in 0x003, hence the test for
            // empty. Style 0x101 has a string id to check; style 0x100 has none.
            if (Has(style, 0x100) && !st.opt.empty())
                NeedString(d, st.at, st.opt[0], "MSGBOX");
        });
    }

    // ---- property sheets

    void CheckSheet(const Definition& d)
    {
        if (const Section* refs = d.First(SD_REFERENCES))
            for (const Stmt& s : refs->body) {
                const Definition* page = Find(s.fixed[0]);
                if (s.token != SD_SOFTDLG)
                    Report(d, s.at, "a sheet holds SOFTDLG statements only");
                else if (!page || page->kind != Kind::Dialog)
                    Report(d, s.at, "page " + std::to_string(s.fixed[0]) + " is no dialog definition");
            }
    }

    // ---- dialogs

    // The records a dialog edits: those whose references name it or its sheet, and those
    // code opens it over.
    std::vector<const Definition*> RecordsOf(const Definition& dlg) const
    {
        std::vector<const Definition*> records;
        // The map is keyed like defs_, so it also serves dialogs stored under a name. Those have
        // id -1, which no reference word can equal, and this is their only way to a record.
        auto opened = options_.openedByCode.find(dlg.key);
        if (opened != options_.openedByCode.end())
            for (int id : opened->second)
                if (const Definition* r = Find(id))
                    records.push_back(r);
        for (const auto& [key, rec] : defs_) {
            if (rec.kind != Kind::Record || !rec.readable || !rec.First(SD_REFERENCES))
                continue;
            for (const Stmt& s : rec.First(SD_REFERENCES)->body) {
                bool serves = s.token == SD_SOFTDLG && s.fixed[0] == dlg.id;
                // A sheet stands between record and page, so its references are followed one level
                // further.
                if (s.token == SD_PROPSHEET)
                    if (const Definition* sheet = Find(s.fixed[0]); sheet && sheet->readable && sheet->First(SD_REFERENCES))
                        for (const Stmt& p : sheet->First(SD_REFERENCES)->body)
                            serves |= p.token == SD_SOFTDLG && p.fixed[0] == dlg.id;
                // A record may reach the dialog both from code and through a reference, or twice
                // through its own. Listing it once keeps findings from repeating.
                if (serves && std::find(records.begin(), records.end(), &rec) == records.end())
                    records.push_back(&rec);
            }
        }
        return records;
    }

    // The class must match and the item's style, cut down to mask, must equal style. Mask and
    // style 3 need both low bits set; a mask of 3 | 0x100 with style 3 also needs 0x100 clear; 0
    // and 0 accept any style. A missing control is reported at the definition, a wrong one at its
    // line in the template.
    void CheckControl(const Definition& d, const Template& t, const Stmt& s, int id, const char* cls, DWORD style, DWORD mask,
                      const char* what)
    {
        const auto* item = t.Find(id);
        if (!item) {
            Report(d, s.at, "control " + std::to_string(id) + " is not in template " + std::to_string(t.res->name.id));
            return;
        }
        if (!SameClass(item->className, cls) || (item->style & mask) != style)
            Report(t.res->partsAt.size() > size_t(t.IndexOf(id)) ? t.res->partsAt[size_t(t.IndexOf(id))] : t.res->where,
                   "template " + std::to_string(t.res->name.id) + ": control " + std::to_string(id) + " must be " + what +
                       " for definition " + d.key);
    }

    void CheckDialog(const Definition& d)
    {
        const Section* refs = d.First(SD_REFERENCES);
        const Template* t = nullptr;
        for (const Stmt& s : refs ? refs->body : std::vector<Stmt>{})
            if (s.token == SD_DLGRES) {
                auto it = templates_.find(s.fixed[0]);
                if (it == templates_.end())
                    Report(d, s.at, "template " + std::to_string(s.fixed[0]) + " does not exist");
                else
                    t = &it->second;
            }
        // Without a template there are no controls to compare with, and each later check would
        // only repeat that.
        if (!t)
            return;
        std::set<int> groups, known;
        for (const auto& item : t->dlg.items)
            known.insert(item.id);
        // Links, notifications and reactions may also name the dialog itself by its own number. A
        // named dialog has none to add.
        if (d.id >= 0)
            known.insert(d.id);
        const Section* controls = d.First(SD_SOFTCONTROL);
        for (const Stmt& s : controls ? controls->body : std::vector<Stmt>{}) {
            // Groups are pseudo controls with ids of their own that need not be in the template.
            // They are gathered before any DATALINK is looked at, so links to them resolve.
            if (s.token == SD_GROUPCTRL)
                groups.insert(s.fixed[0]);
            CheckSoftControl(d, *t, s);
        }
        known.insert(groups.begin(), groups.end());
        const auto records = RecordsOf(d);
        std::map<WORD, WORD> limits;  // edit id -> characters
        // Style 0x001 is the bit that gives an edit its optional word, so opt[0] is there whenever
        // this test passes.
        for (const Stmt& s : controls ? controls->body : std::vector<Stmt>{})
            if (s.token == SD_PLAINCTRL && s.fixed[1] == SD_EDIT && Has(s.Style(), 0x001))
                limits[s.fixed[0]] = s.opt[0];
        if (const Section* links = d.First(SD_DLGDATALINK))
            for (const Stmt& s : links->body) {
                const WORD ctl = s.fixed[0], field = s.fixed[1];
                // Button types 5 and 6 are the two three-state check boxes of Windows. Groups are
                // left out of that test because their ids belong to no window.
                if (!known.count(ctl))
                    Report(d, s.at, "DATALINK names control " + std::to_string(ctl) + ", which neither the template nor a group has");
                else if (!groups.count(ctl))
                    if (const auto* item = t->Find(ctl); item && SameClass(item->className, "Button") &&
                                                          ((item->style & 0xF) == 5 || (item->style & 0xF) == 6))
                        Report(d, s.at, "control " + std::to_string(ctl) + " is a three-state check box");
                // One dialog can serve several records, so each link must resolve in every one of
                // them. A miss is reported per record.
                for (const Definition* rec : records) {
                    const auto fields = FieldsOf(*rec);
                    auto f = fields.find(field);
                    if (f == fields.end()) {
                        Report(d, s.at, "field " + std::to_string(field) + " is not in record " + rec->key + ", which the dialog edits");
                        continue;
                    }
                    for (const Stmt& p : s.block) {
                        // A missing element record is left to CheckRecord, which reports it at the
                        // field that names it.
                        const Definition* element = f->second.element ? Find(f->second.element) : nullptr;
                        if (element && !FieldsOf(*element).count(p.fixed[0]))
                            Report(d, p.at, "column field " + std::to_string(p.fixed[0]) + " is not in record " + element->key);
                    }
                    if (limits.count(ctl) && f->second.symbol && options_.blockTypes)
                        CheckLimit(d, s, *rec, f->second, limits[ctl]);
                }
                // The column id serves twice: as a field of the element record and as a string id.
                // This half does not depend on the record, so it stays outside that loop and is
                // reported once.
                for (const Stmt& p : s.block)
                    NeedString(d, p.at, p.fixed[0], "a list column");
            }
        for (const Section& sec : d.sections) {
            if (sec.token != SD_NOTIFICATION)
                continue;
            for (const Stmt& h : sec.header)
                if (h.token == SD_NOTIF && !known.count(h.fixed[0]))
                    Report(d, h.at, "NOTIF names control " + std::to_string(h.fixed[0]) + ", which the dialog does not have");
            Walk(sec.body, [&](const Stmt& st, int) {
                if (st.token == SD_REACTION) {
                    if (!known.count(st.fixed[0]))
                        Report(d, st.at, "REACTION names control " + std::to_string(st.fixed[0]) + ", which the dialog does not have");
                    if (st.fixed[1] == SD_R_SETTEXT)
                        NeedString(d, st.at, st.opt[0], "REACTION");
                }
                // A condition is tried against each record the dialog edits, since a field may be
                // missing or have another type in one of them.
                if (st.token == SD_COND)
                    for (const Definition* rec : records)
                        CheckCond(d, st, FieldsOf(*rec));
            });
        }
    }

    void CheckLimit(const Definition& d, const Stmt& link, const Definition& rec, const Field& f, WORD limit)
    {
        for (const auto& type : options_.blockTypes->types()) {
            if (type->record != rec.id)
                continue;
            // A text symbol holds one character fewer than its size. With size 17, a limit of 16
            // passes and 17 is reported, because the edit would accept more than the symbol can
            // keep.
            for (const auto& sym : type->symbols)
                if (sym.field == f.id && sym.storage == quillcore::Storage::Text && limit > sym.size - 1)
                    Report(d, link.at, "edit of field " + std::to_string(f.id) + " takes " + std::to_string(limit) +
                                           " characters, symbol " + sym.name + " of record " + rec.key + " holds " +
                                           std::to_string(sym.size - 1));
        }
    }

    void CheckSoftControl(const Definition& d, const Template& t, const Stmt& s)
    {
        const WORD id = s.fixed[0], kind = s.fixed[1], style = s.Style();
        // Gives -1 for a member that is not there, an id no template item should match.
        auto sub = [&](size_t i) { return i < s.block.size() ? int(s.block[i].fixed[0]) : -1; };
        // Reports a short block and tells the caller to stop, because the cases below index
        // s.block directly.
        auto needSubs = [&](size_t n) {
            if (s.block.size() < n)
                Report(d, s.at, "GROUPCTRL " + std::to_string(id) + " needs " + std::to_string(n) + " SUBCTRL statements");
            return s.block.size() >= n;
        };
        const DWORD ES_READONLY = 0x0800, CBS_SORT = 0x0100;
        if (s.token == SD_PLAINCTRL) {
            switch (kind) {
            case SD_EDIT: CheckControl(d, t, s, id, "Edit", 0, 0, "an edit"); break;
            case SD_COMBOBOX:
                CheckControl(d, t, s, id, "ComboBox", 3, 3, "a drop-down list");
                CheckListType(d, s, s.opt[0], Has(style, 0x004));
                break;
            case SD_LISTVIEW: CheckControl(d, t, s, id, "SysListView32", 1, 3, "a report list view"); break;
            case SD_ICONBUTTON: CheckControl(d, t, s, id, "Button", 0x40, 0x40, "an icon button"); break;
            default: Report(d, s.at, "PLAINCTRL of unknown kind " + std::to_string(kind));
            }
            return;
        }
        // Every member must be in the template, including those whose class no case below looks
        // at.
        for (const Stmt& m : s.block)
            if (!t.Find(m.fixed[0]))
                Report(d, m.at, "control " + std::to_string(m.fixed[0]) + " is not in template " + std::to_string(t.res->name.id));
        switch (kind) {
        case SD_GROUP: break;
        case SD_RADIOGROUP: {
            // WS_GROUP starts a new group in a Windows dialog. Without it the buttons join the
            // group before them, and a second one would split them into two independent sets.
            int grouped = 0;
            for (const Stmt& m : s.block) {
                CheckControl(d, t, m, m.fixed[0], "Button", 9, 0xF, "an automatic radio button");
                if (const auto* item = t.Find(m.fixed[0]))
                    grouped += (item->style & WS_GROUP_BIT) != 0;
            }
            if (grouped != 1)
                Report(d, s.at, "radio group " + std::to_string(id) + " has " + std::to_string(grouped) + " buttons with WS_GROUP, not one");
            break;
        }
        case SD_EDITUPDOWN: {
            if (!needSubs(2))
                break;
            CheckControl(d, t, s.block[0], sub(0), "msctls_updown32", 0x12, 0x12, "an up-down with UDS_SETBUDDYINT and UDS_AUTOBUDDY");
            CheckControl(d, t, s.block[1], sub(1), "Edit", 0, 0, "an edit");
            // An up-down with UDS_AUTOBUDDY attaches itself to the window created just before it,
            // so the edit must be the item directly above. An up-down that is absent gives -1 and
            // has been reported already.
            const int at = t.IndexOf(sub(0));
            if (at >= 0 && (at == 0 || t.dlg.items[size_t(at - 1)].id != sub(1)))
                Report(d, s.at, "up-down " + std::to_string(sub(0)) + " does not follow its edit " + std::to_string(sub(1)) + " in the template");
            // The bounds are signed words, so 0xFFFF is -1. They are widened to int before
            // subtracting so that the span cannot overflow: -100..100 passes, 0..32766 passes, and
            // 0..32767 is reported.
            const int lo = static_cast<SHORT>(s.opt[0]), hi = static_cast<SHORT>(s.opt[1]);
            if (lo < -32767 || hi < -32767 || lo > hi || hi - lo >= 32767)
                Report(d, s.at, "up-down range " + std::to_string(lo) + ".." + std::to_string(hi) + " cannot be set");
            break;
        }
        case SD_ITEMPICKER:
            if (!needSubs(3))
                break;
            // CBS_SORT is in the mask but not in the wanted style, so a sorted list fails.
            CheckControl(d, t, s.block[0], sub(0), "ComboBox", 3, 3 | CBS_SORT, "an unsorted drop-down list");
            CheckControl(d, t, s.block[1], sub(1), "Edit", ES_READONLY, ES_READONLY, "a read-only edit");
            CheckControl(d, t, s.block[2], sub(2), "Button", 0, 0xE, "a push button");
            // At least one of the two low bits is needed, and 0x008 is accepted only together with
            // 0x001: style 0x009 passes, 0x00A is reported.
            if (!Has(style, 0x003) || (Has(style, 0x008) && !Has(style, 0x001)))
                Report(d, s.at, "item picker style " + std::to_string(style) + " names no list it can show");
            break;
        case SD_ITEMEDITOR:
            if (!needSubs(6))
                break;
            CheckControl(d, t, s.block[0], sub(0), "SysListView32", 1, 3, "a report list view");
            // The mask 0xE leaves out the lowest bit, so both a plain and a default push button
            // pass.
            for (size_t i = 1; i < 6; ++i)
                CheckControl(d, t, s.block[i], sub(i), "Button", 0, 0xE, "a push button");
            break;
        case SD_APPFILECOMBO:
            if (!needSubs(7))
                break;
            // Only members 0, 1, 3 and 5 have a required class. Members 2, 4 and 6 need only exist
            // in the template, which the loop above the switch has checked.
            CheckControl(d, t, s.block[0], sub(0), "SysListView32", 1, 3, "a report list view");
            CheckControl(d, t, s.block[1], sub(1), "Edit", 0, 0, "an edit");
            CheckControl(d, t, s.block[3], sub(3), "Edit", 0, 0, "an edit");
            CheckControl(d, t, s.block[5], sub(5), "ComboBox", 3, 3, "a drop-down list");
            CheckListType(d, s, s.opt[0], true);
            break;
        default: Report(d, s.at, "GROUPCTRL of unknown kind " + std::to_string(kind));
        }
    }

    void CheckListType(const Definition& d, const Stmt& s, WORD type, bool keyed)
    {
        if (type < 2301 || type > 2316 || type == 2304)
            Report(d, s.at, "list type " + std::to_string(type) + " is none the controller gives");
        // The keyed rule applies to plain combo boxes over these types only: 2306 without style
        // 0x004 is reported, while 2302 passes either way.
        const bool serverList = (type >= 2305 && type <= 2310) || type == 2312 || type == 2313 || type == 2316;
        if (s.token == SD_PLAINCTRL && serverList && !keyed)
            Report(d, s.at, "a combo box over server list " + std::to_string(type) + " must be keyed (style 0x004)");
    }

    // ---- PowerBlock records against the engine's block types

    void CheckBlockRecords()
    {
        // Several block types may share one record, so each record id leads to a list. The
        // pointers stay owned by the block type table in the options.
        std::map<int, std::vector<const quillcore::BlockType*>> byRecord;
        for (const auto& type : options_.blockTypes->types())
            byRecord[type->record].push_back(type.get());
        for (int id = 23001; id <= 23026; ++id) {
            // 23024 is the element record that field 28115 holds, not the record of a block.
            if (id == 23024)
                continue;
            const Definition* rec = Find(id);
            if (!rec || !rec->readable)
                continue;  // whether every record is there is the catalogue's list to say
            const auto fields = FieldsOf(*rec);
            if (!HasString(id))
                Report(rec->res->where, "record " + std::to_string(id) + " has no name in the string table");
            for (WORD pseudo : {WORD(28115), WORD(28116)})
                if (!fields.count(pseudo))
                    Report(rec->res->where, "record " + std::to_string(id) + " lacks field " + std::to_string(pseudo));
            if (fields.count(28115) && fields.at(28115).element != 23024)
                Report(*rec, fields.at(28115).at, "field 28115 must hold records of 23024");
            if (!rec->First(SD_VERIFICATION))
                Report(rec->res->where, "record " + std::to_string(id) + " has no verification section");
            // The comparison runs both ways: first every symbol of a block type must have its
            // field, then every field with a symbol must name one that exists.
            for (const quillcore::BlockType* type : byRecord[id])
                CheckBlockRecord(*rec, fields, *type);
            for (const auto& [fid, f] : fields) {
                if (!f.symbol)
                    continue;
                // A record without a block type has nothing to compare with, so it starts as
                // found. With several types, one that knows the symbol is enough.
                bool found = byRecord[id].empty();
                for (const quillcore::BlockType* type : byRecord[id])
                    found |= type->findSymbol(String(f.symbol).c_str()) != nullptr;
                if (!found)
                    Report(*rec, f.at, "field " + std::to_string(fid) + " names symbol \"" + String(f.symbol) +
                                           "\", which its block type does not have");
            }
        }
    }

    // Each symbol must have a field that agrees in symbol name, storage and type, and a required
    // one must also be tested. A missing field ends the work on that symbol, as there is nothing
    // left to compare.
    void CheckBlockRecord(const Definition& rec, const std::map<WORD, Field>& fields, const quillcore::BlockType& type)
    {
        using quillcore::Storage;
        const std::string of = " of block type " + std::to_string(type.code) + " " + type.name;
        // Collects the fields that some COND tests at whatever depth. It shows that a required
        // field is looked at, not that the test is the right one.
        std::set<WORD> tested;
        if (const Section* v = rec.First(SD_VERIFICATION))
            Walk(v->body, [&](const Stmt& s, int) {
                if (s.token == SD_COND)
                    tested.insert(s.fixed[0]);
            });
        for (const auto& sym : type.symbols) {
            auto f = fields.find(static_cast<WORD>(sym.field));
            if (f == fields.end()) {
                Report(rec.res->where, "record " + rec.key + " has no field " + std::to_string(sym.field) + " for symbol " + sym.name + of);
                continue;
            }
            const Field& field = f->second;
            if (String(field.symbol) != sym.name)
                Report(rec, field.at, "field " + std::to_string(sym.field) + " names symbol \"" + String(field.symbol) +
                                          "\", not " + sym.name + of);
            const bool text = sym.storage == Storage::Text;
            // Text symbols need bit 0x020 and others may have none of the bits in 0x760, so an
            // Int16 symbol whose field has style 0x100 is reported.
            if (text != Has(field.style, 0x020) || (!text && Has(field.style, 0x760)))
                Report(rec, field.at, "field " + std::to_string(sym.field) + " is not stored as symbol " + sym.name + of + " is");
            WORD want = 0;
            // The symbol's kind outranks its storage: a date kept as text still needs a date
            // field. The engine's date and time kinds are used directly as field types, so the two
            // sets of numbers must stay equal.
            if (sym.kind == quillcore::KindDate || sym.kind == quillcore::KindTime)
                want = static_cast<WORD>(sym.kind);
            else if (sym.kind == quillcore::KindItem)
                want = SD_INT16;
            else
                switch (sym.storage) {
                case Storage::Int16: want = SD_INT16; break;
                case Storage::Int32: want = SD_INT32; break;
                case Storage::Bool: want = SD_BOOL; break;
                case Storage::Text: want = SD_TEXT; break;
                }
            if (field.type != want)
                Report(rec, field.at, "field " + std::to_string(sym.field) + " has type " + std::to_string(field.type) + ", symbol " +
                                          sym.name + of + " needs " + std::to_string(want));
            // Placed at the record as a whole, because an absent test has no line of its own.
            if (sym.required && !tested.count(field.id))
                Report(rec.res->where, "record " + rec.key + " does not check the required field " + std::to_string(sym.field) + of);
        }
    }

    const CatalogueCheckOptions& options_;
    // Filled by the constructor and never added to afterwards, so pointers from Find and RecordsOf
    // stay valid throughout Run. The text key lets numbered and named definitions share one map.
    std::map<std::string, Definition> defs_;
    std::map<WORD, Template> templates_;
    std::map<WORD, std::string> strings_;
    std::vector<std::pair<Location, std::string>> findings_;
};

} // namespace

// An empty result means no findings. The lines are independent strings, so they may outlive both
// arguments.
std::vector<std::string> CheckCatalogue(const quillrc::Compiled& compiled, const CatalogueCheckOptions& options)
{
    return Checker(compiled, options).Run();
}
