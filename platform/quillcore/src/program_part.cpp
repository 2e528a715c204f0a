#include "program_part.h"

#include "records_text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_set>

namespace quillcore {

namespace {
constexpr const char* kFormatName = "QuillCore";
// Version 2 adds the count of definitions to the version record; a program without
// definitions is written as version 1, as before there were any.
constexpr long kFormatVersion = 2;
// Sanity bound of any count in a part; a larger one is damage, not a program.
constexpr long kMaxCount = 10000000;

}  // namespace

bool writeProgramPart(const Program& p, LineSink& sink) {
    // Lines go to the sink as they are made; the first refusal stops the writing.
    bool ok = true;
    auto put = [&](const std::string& line) { ok = ok && sink.put(line); };
    // A connection names its blocks by their number in the part, kept in the blocks for this
    // writing; a block outside the program would be numbered 0.
    static std::atomic<std::uint64_t> writings{0};
    const std::uint64_t writing = ++writings;
    auto number = [writing](const Block* b) { return b->partWrite == writing ? b->partNumber : 0L; };
    long blocks = 0, connections = 0;
    for (auto& pg : p.pages)
        for (auto& b : pg->blocks) {
            b->partWrite = writing;
            b->partNumber = blocks++;
            for (Block* e : b->exits) connections += e ? 1 : 0;
        }
    put("{VERSION}");
    RecordLine version;
    version.add(kFormatName)
        .add(p.definitions.empty() ? 1L : kFormatVersion)
        .add(long(p.pages.size()))
        .add(blocks)
        .add(connections)
        .add(long(p.variables.size()))
        .add(long(p.symbols.size()))
        .add(long(p.libraries.size()));
    if (!p.definitions.empty()) version.add(long(p.definitions.size()));
    put(version.str());
    put("{EndofVersion}");

    put("{Symbols}");
    for (auto& pg : p.pages)
        put(RecordLine().add("PAGE").add(pg->name).add(pg->kind).add(pg->exported).str());
    for (auto& v : p.variables)
        put(RecordLine().add("VAR").add(v->name).add(v->info.type).add(v->initial).str());
    for (auto& l : p.libraries)
        put(RecordLine().add("LIB").add(l.name).add(l.path).add(l.appId).str());
    for (auto& s : p.symbols) {
        const Symbol& sym = s->sym;
        std::vector<std::string> data;
        if (sym.Kind == qpfSymVoiceFaxItem) {
            for (auto* blk = static_cast<const ItemDataBlock*>(sym.Variable); blk; blk = blk->next) {
                std::string file;
                long fileFlag = 0;
                if (blk->filePart) {
                    // A 16-bit flag, then the literal text (flag 0) or a variable's handle.
                    std::int16_t flag = 0;
                    std::memcpy(&flag, blk->filePart, 2);
                    fileFlag = flag;
                    if (flag == 0) {
                        file = static_cast<const char*>(blk->filePart) + 2;
                    } else {
                        qpfHandleType* var = nullptr;
                        std::memcpy(&var, static_cast<const char*>(blk->filePart) + 2, sizeof var);
                        for (auto& v : p.variables)
                            if (v.get() == var) file = v->name;
                    }
                }
                data.push_back(RecordLine('(', ')')
                                   .add(blk->segmentType)
                                   .add(blk->media)
                                   .add(blk->description ? blk->description : "")
                                   .add(fileFlag)
                                   .add(file)
                                   .str());
            }
        } else if (sym.Kind == qpfSymResPermList && sym.Variable) {
            auto* d = static_cast<const ResPermData*>(sym.Variable);
            data.push_back(RecordLine('(', ')').add(d->listId).add(d->count).str());
        }
        put(RecordLine()
                          .add("ITEM")
                          .add(sym.name)
                          .add(sym.Kind)
                          .add(sym.ItemID)
                          .add(sym.RefCnt)
                          .add(long(sym.EngineFlag))
                          .add(sym.EngineFlag2)
                          .add(long(data.size()))
                          .str());
        for (const std::string& d : data) put(d);
    }
    for (auto& d : p.definitions)
        put(RecordLine().add("DEF").add(d.kind).add(d.name).add(d.text).str());
    put("{EndofSymbols}");

    put("{PowerBlocks}");
    RecordLine rec;  // one line's room for every record of the blocks
    for (size_t pi = 0; pi < p.pages.size() && ok; ++pi)
        for (auto& b : p.pages[pi]->blocks) {
            size_t n = b->def ? b->def->symbols.size() : 0;
            put(rec.start()
                              .add(long(pi))
                              .add(b->name)
                              .add(b->type)
                              .add(b->custom)
                              .add(b->finished)
                              .add(b->obsolete)
                              .add(long(n))
                              .finish());
            for (size_t i = 0; i < n; ++i) {
                const SymbolDef& s = b->def->symbols[i];
                rec.start('<', '>').add(s.name);
                // The value as its text, read in place (a number as its digits).
                if (s.storage != Storage::Text) {
                    rec.add(b->intValue(s));
                } else {
                    const char* t = b->textPtr(s);
                    rec.add(t ? std::string_view(t, strnlen(t, size_t(s.size))) : std::string_view());
                }
                put(rec.finish());
            }
        }
    put("{EndofPowerBlocks}");

    put("{SymbolsPointers}");
    // The blocks in the order they were numbered: each one's number is the count before it.
    long from = 0;
    for (auto& pg : p.pages)
        for (auto& b : pg->blocks) {
            for (int i = 0; i < int(b->exits.size()); ++i)
                if (Block* t = b->exits[size_t(i)])
                    put(rec.start('<', '>').add(from).add(b->outputName(i)).add(number(t)).finish());
            ++from;
        }
    put("{EndofSymbolPointers}");
    return ok;
}

namespace {

// Variables by name in one open-addressed table of small slots (part of the name's hash and
// the variable's place in the order read): a look-up reads one slot, and a variable only when
// the hash matches, so the table of a part of a great many variables stays small enough for
// the caches and the part reads in time linear in them.
class VariableNames {
public:
    // False when the name is there already.
    bool insert(Variable* v) {
        if ((variables_.size() + 1) * 2 > slots_.size()) grow();
        const std::uint32_t h = hash(v->name);
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            Slot& s = slots_[i];
            if (s.at == 0) {
                variables_.push_back(v);
                s = {h, std::uint32_t(variables_.size())};
                return true;
            }
            if (s.hash == h && variables_[s.at - 1]->name == v->name) return false;
        }
    }
    Variable* find(const std::string& name) const {
        if (slots_.empty()) return nullptr;
        const std::uint32_t h = hash(name);
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.at == 0) return nullptr;
            if (s.hash == h && variables_[s.at - 1]->name == name) return variables_[s.at - 1];
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t at = 0;  // place in variables_ + 1; 0 empty
    };
    static std::uint32_t hash(const std::string& name) {
        const std::size_t h = std::hash<std::string>{}(name);
        return std::uint32_t(h ^ (h >> 32));
    }
    std::size_t mask() const { return slots_.size() - 1; }
    void grow() {
        std::vector<Variable*> all;
        all.swap(variables_);
        slots_.assign(std::max<std::size_t>(16, slots_.size() * 2), Slot{});
        for (Variable* v : all) insert(v);
    }
    std::vector<Slot> slots_;
    std::vector<Variable*> variables_;
};

struct Reader {
    Reader(LineSource& i, std::string& m) : in(i), message(m) {}
    LineSource& in;
    std::string& message;
    long lineNo = 0;
    std::string line;
    // The fields of the last record, in place in `line` (see splitRecord).
    std::vector<std::string_view> f;

    bool fail(const std::string& why) {
        message = "engine part line " + std::to_string(lineNo) + ": " + why;
        return false;
    }
    bool next() {
        if (!in.next(line)) return fail("unexpected end of file");
        ++lineNo;
        return true;
    }
    bool keyword(const char* k) {
        if (!next()) return false;
        return isLine(k) || fail(std::string("expected ") + k);
    }
    // The lengths first: a record is told from a keyword without a look at its text.
    bool isLine(std::string_view k) const { return std::string_view(line) == k; }
    bool record(char open, char close, size_t count) {
        if (!next()) return false;
        if (!splitRecord(line, open, close, f)) return fail("not a record");
        return f.size() == count || fail("wrong number of fields");
    }
    bool number(size_t i, long& v, long lo = -kMaxCount, long hi = kMaxCount) {
        return (toLong(f[i], v) && v >= lo && v <= hi) || fail("bad number '" + std::string(f[i]) + "'");
    }
};

}  // namespace

int readProgramPart(LineSource& in, std::unique_ptr<Program>& out, std::string& message) {
    Reader r{in, message};
    auto p = std::make_unique<Program>();
    long pages, blocks, connections, variables, symbols, libraries, version, definitions = 0;
    if (!r.keyword("{VERSION}") || !r.next()) return qpfErrFormat;
    if (!splitRecord(r.line, '[', ']', r.f) || r.f.size() < 8) return r.fail("not a version record"), qpfErrFormat;
    if (r.f[0] != kFormatName) return r.fail("not an engine part"), qpfErrFormat;
    if (!r.number(1, version, 1, kFormatVersion)) return qpfErrFormat;
    if (r.f.size() != (version == 1 ? 8u : 9u)) return r.fail("wrong number of fields"), qpfErrFormat;
    if (!r.number(2, pages, 0) || !r.number(3, blocks, 0) || !r.number(4, connections, 0) ||
        !r.number(5, variables, 0) || !r.number(6, symbols, 0) || !r.number(7, libraries, 0) ||
        (version >= 2 && !r.number(8, definitions, 0)) || !r.keyword("{EndofVersion}"))
        return qpfErrFormat;

    if (!r.keyword("{Symbols}")) return qpfErrFormat;
    long seenPages = 0, seenVars = 0, seenSyms = 0, seenLibs = 0;
    // Names seen so far, so a part of millions of records is checked in linear time rather
    // than by a search of everything read before each record.
    std::unordered_set<std::string> pageNames, symbolNames, libraryNames;
    VariableNames variablesByName;
    auto lower = [](std::string n) {
        for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
        return n;
    };
    auto nameInUse = [&](const std::string& n) {
        return pageNames.count(n) || symbolNames.count(n) || variablesByName.find(n) ||
               (!libraryNames.empty() && libraryNames.count(lower(n)));
    };
    while (true) {
        if (!r.next()) return qpfErrFormat;
        if (r.isLine("{EndofSymbols}")) break;
        if (!splitRecord(r.line, '[', ']', r.f) || r.f.empty())
            return r.fail("not a record"), qpfErrFormat;
        const std::string kind(r.f[0]);  // kept: an item reads its data records after it
        long a = 0, b = 0, c = 0, d = 0, e = 0, n = 0;
        if (kind == "PAGE" && r.f.size() == 4) {
            if (!r.number(2, a, 1, 2) || !r.number(3, b, 0, 1)) return qpfErrFormat;
            std::string name(r.f[1]);
            if (!validPageName(name) || !pageNames.insert(name).second)
                return r.fail("bad or repeated page name"), qpfErrFormat;
            auto pg = std::make_unique<Page>();
            pg->program = p.get();
            pg->name = std::move(name);
            pg->kind = int(a);
            pg->exported = b != 0;
            p->pages.push_back(std::move(pg));
            ++seenPages;
        } else if (kind == "VAR" && r.f.size() == 4) {
            if (!r.number(2, a, 1, 5)) return qpfErrFormat;
            std::string name(r.f[1]);
            if (!validName(name) || nameInUse(name))
                return r.fail("bad or repeated variable name"), qpfErrFormat;
            auto v = std::make_unique<Variable>();
            v->name = std::move(name);
            v->initial = r.f[3];
            v->info.type = int(a);
            Variable* raw = v.get();
            p->variables.push_back(std::move(v));
            variablesByName.insert(raw);
            raw->info.name = raw->name.c_str();
            raw->info.initial = raw->initial.c_str();
            ++seenVars;
        } else if (kind == "LIB" && r.f.size() == 4) {
            if (!r.number(3, a, 0) || r.f[1].empty() || !libraryNames.insert(lower(std::string(r.f[1]))).second)
                return r.fail("bad or repeated library"), qpfErrFormat;
            p->libraries.push_back(Library{std::string(r.f[1]), std::string(r.f[2]), a, {}});
            ++seenLibs;
        } else if (kind == "ITEM" && r.f.size() == 8) {
            if (!r.number(2, a) || !r.number(3, b, -32768, 32767) || !r.number(4, c, 0, 32767) ||
                !r.number(5, d) || !r.number(6, e, -32768, 32767) || !r.number(7, n, 0, 1000))
                return qpfErrFormat;
            if (a != qpfSymVoiceFaxItem && a != qpfSymResPermList)
                return r.fail("unknown symbol kind"), qpfErrFormat;
            const std::string name(r.f[1]);
            if (name.empty() || name.size() >= sizeof(Symbol::name) || !symbolNames.insert(name).second)
                return r.fail("bad or repeated symbol name"), qpfErrFormat;
            auto node = std::make_unique<SymbolNode>();
            std::strncpy(node->sym.name, name.c_str(), sizeof node->sym.name - 1);
            node->sym.Kind = std::int16_t(a);
            node->sym.ItemID = std::int16_t(b);
            node->sym.RefCnt = std::int16_t(c);
            node->sym.EngineFlag = std::int32_t(d);
            node->sym.EngineFlag2 = std::int16_t(e);
            SymbolNode* raw = node.get();
            p->symbols.push_back(std::move(node));  // owned now: freed on any failure below
            ItemDataBlock** link = reinterpret_cast<ItemDataBlock**>(&raw->sym.Variable);
            for (long i = 0; i < n; ++i) {
                if (a == qpfSymResPermList) {
                    long id, count;
                    if (n != 1 || !r.record('(', ')', 2) || !r.number(0, id) || !r.number(1, count))
                        return qpfErrFormat;
                    auto* data = static_cast<ResPermData*>(std::malloc(sizeof(ResPermData)));
                    if (!data) return qpfErrFormat;
                    *data = {std::int32_t(id), std::int32_t(count)};
                    raw->sym.Variable = data;
                    continue;
                }
                long seg, media, fileFlag;
                if (!r.record('(', ')', 5) || !r.number(0, seg, -32768, 32767) ||
                    !r.number(1, media, -32768, 32767) || !r.number(3, fileFlag, -32768, 32767))
                    return qpfErrFormat;
                auto* blk = static_cast<ItemDataBlock*>(std::calloc(1, sizeof(ItemDataBlock)));
                if (!blk) return qpfErrFormat;
                *link = blk;
                link = &blk->next;
                blk->segmentType = std::int16_t(seg);
                blk->media = std::int16_t(media);
                const std::string description(r.f[2]), file(r.f[4]);
                if (!description.empty()) blk->description = strdup(description.c_str());
                if (fileFlag == 0 && !file.empty()) {
                    auto* part = static_cast<char*>(std::calloc(file.size() + 3, 1));
                    if (part) std::memcpy(part + 2, file.c_str(), file.size());
                    blk->filePart = part;
                } else if (fileFlag != 0) {
                    Variable* var = variablesByName.find(file);
                    if (!var) return r.fail("segment names no variable"), qpfErrFormat;
                    auto* part = static_cast<char*>(std::calloc(2 + sizeof(void*), 1));
                    if (!part) return qpfErrFormat;
                    auto flag = std::int16_t(fileFlag);
                    qpfHandleType* handle = var;
                    std::memcpy(part, &flag, 2);
                    std::memcpy(part + 2, &handle, sizeof handle);
                    blk->filePart = part;
                }
            }
            ++seenSyms;
        } else if (kind == "DEF" && r.f.size() == 4) {
            // Checked as the editor checks them; a custom block after the functions it calls.
            std::string plain, why;
            if (!r.number(1, a, DefStructure, DefCustomBlock)) return qpfErrFormat;
            const std::string name(r.f[2]), text(r.f[3]);
            if ((!p->definitions.empty() && p->definitions.back().kind > a) ||
                !checkDefinition(p->definitions, int(a), name, text, "", plain, why))
                return r.fail("bad definition " + name + ": " + why), qpfErrFormat;
            p->definitions.push_back(Definition{int(a), name, plain});
        } else {
            return r.fail("unknown symbol record"), qpfErrFormat;
        }
    }
    if (long(p->definitions.size()) != definitions)
        return r.fail("definition count does not match the header"), qpfErrFormat;
    if (seenPages != pages || seenVars != variables || seenSyms != symbols || seenLibs != libraries)
        return r.fail("symbol counts do not match the header"), qpfErrFormat;

    if (!r.keyword("{PowerBlocks}")) return qpfErrFormat;
    std::vector<Block*> all;
    while (true) {
        if (!r.next()) return qpfErrFormat;
        if (r.isLine("{EndofPowerBlocks}")) break;
        long pageIndex, type, finished, obsolete, values;
        if (!splitRecord(r.line, '[', ']', r.f) || r.f.size() != 7)
            return r.fail("not a block record"), qpfErrFormat;
        if (!r.number(0, pageIndex, 0, long(p->pages.size()) - 1) || !r.number(2, type, -32768, 32767) ||
            !r.number(4, finished, -1, 1) || !r.number(5, obsolete, 0, 1) || !r.number(6, values, 0, 1000))
            return qpfErrFormat;
        Page& pg = *p->pages[size_t(pageIndex)];
        // The page's own index of names, which the designer's look-ups use next.
        const std::string name(r.f[1]);
        if (!validName(name) || pg.find(name)) return r.fail("bad or repeated block name"), qpfErrFormat;
        std::string custom;
        if (type < -99 || type == TypeImport) custom = r.f[3];  // only calls name what they call
        Block* b = makeBlock(pg, int(type), name, custom, false);  // registered only when adopted
        if (!b) return r.fail("unknown block type " + std::to_string(type)), qpfErrFormat;
        b->finished = int(finished);
        b->obsolete = obsolete != 0;
        for (long i = 0; i < values; ++i) {
            if (!r.record('<', '>', 2)) return qpfErrFormat;
            // Values come in the order of the type's symbols, whose names are unique: the
            // symbol in the value's place is tried before a search of them all.
            const SymbolDef* s = nullptr;
            if (b->def) {
                const auto& all = b->def->symbols;
                s = size_t(i) < all.size() && all[size_t(i)].name == r.f[0]
                        ? &all[size_t(i)]
                        : b->def->findSymbol(r.f[0].data());  // a C string in the line
            }
            if (s) {
                long v = 0;
                if (s->storage != Storage::Text && !r.number(1, v)) return qpfErrFormat;
                if (s->storage == Storage::Text) {
                    if (r.f[1].empty())
                        b->clearText(*s);  // no text: no memory, as when new
                    else
                        b->setText(*s, r.f[1]);
                } else {
                    b->setInt(*s, v);
                }
            }
            // A symbol the catalogue no longer has is dropped with its value.
        }
        all.push_back(b);
    }
    if (long(all.size()) != blocks) return r.fail("block count does not match the header"), qpfErrFormat;
    // The outputs of a SuperBlock call are the End blocks of the page it calls, which may have
    // been read after it; every other block's outputs are its type's, set when it was made.
    for (auto& pg : p->pages)
        for (auto& b : pg->blocks)
            if (b->type == TypeSuperBlockCall) refreshCustomOutputs(*b);

    if (!r.keyword("{SymbolsPointers}")) return qpfErrFormat;
    long seenConnections = 0;
    while (true) {
        if (!r.next()) return qpfErrFormat;
        if (r.isLine("{EndofSymbolPointers}")) break;
        long from, to;
        if (!splitRecord(r.line, '<', '>', r.f) || r.f.size() != 3)
            return r.fail("not a connection record"), qpfErrFormat;
        if (!r.number(0, from, 0, long(all.size()) - 1) || !r.number(2, to, 0, long(all.size()) - 1))
            return r.fail("connection names no block"), qpfErrFormat;
        Block* a = all[size_t(from)];
        Block* t = all[size_t(to)];
        int idx = a->outputIndex(r.f[1].data());  // a C string in the line
        if (idx < 0) return r.fail("connection from an unknown output"), qpfErrFormat;
        if (a->page != t->page) return r.fail("connection between pages"), qpfErrFormat;
        a->exits[size_t(idx)] = t;
        ++seenConnections;
    }
    if (seenConnections != connections)
        return r.fail("connection count does not match the header"), qpfErrFormat;
    out = std::move(p);
    return qpfOK;
}

void adoptProgramContent(Program& target, Program& read) {
    target.clear();
    target.pages = std::move(read.pages);
    target.variables = std::move(read.variables);
    target.symbols = std::move(read.symbols);
    target.libraries = std::move(read.libraries);
    target.definitions = std::move(read.definitions);
    for (auto& pg : target.pages) pg->program = &target;
    target.refreshLibraryNames();
    target.current = target.mainPage();
    Engine::get().registerTree(target);
}

}  // namespace quillcore
