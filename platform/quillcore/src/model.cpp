// The inner model: blocks with their data, pages, programs and the handle registry.
#include "engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Keeps a program's blocks, pages and symbols in memory and answers what a handle is, what a
// block's parameters hold and whether the block is complete. Parameters lie in one byte buffer
// laid out by the catalogue's symbols; a text parameter is a pointer in that buffer to memory the
// block owns. makeBlock ties the steps together: type, default data, outputs, a place on the page,
// then the registry. The registry is asked before a handle is read, so objects must leave it
// before they are destroyed. The output rules and the completeness check read parameters through
// the same accessors as other callers.
qpfHandleType::~qpfHandleType() = default;

namespace quillcore {

// ---- blocks ----------------------------------------------------------------------------------

Block::~Block() {
    // Copies live in the clipboard program; whoever deletes one there (or its page, or the
    // whole clipboard program) must not leave the clipboard pointing at it.
    if (page && page->program && page->program == Engine::get().clipboard.get()) forgetCopy(*this);
    // The vector would release only its own bytes, not the text memory its pointers lead to.
    freeData();
}

// Block "Menu" on page "Sub" gives "Sub$Menu", on the main page just "Menu". findBlock takes the
// same form apart, and validName keeps "$" out of names so that the cut is clear.
std::string Block::engineName() const {
    if (!page || page->isMain()) return name;
    return page->name + "$" + name;
}

int Block::outputCount() const {
    // outputName and outputIndex make the same choice between the block's own list and the
    // catalogue; the three must agree, or an index would mean different outputs.
    if (type == TypeSuperBlockCall || !def) return int(customOutputs.size());
    return def->engineOutputCount();
}

std::string Block::outputName(int index) const {
    if (index < 0 || index >= outputCount()) return {};
    if (type == TypeSuperBlockCall || !def) return customOutputs[size_t(index)];
    return def->engineOutput(index)->name;
}

int Block::outputIndex(const char* n) const {
    if (!n) return -1;
    if (type == TypeSuperBlockCall || !def) {
        for (size_t i = 0; i < customOutputs.size(); ++i)
            if (customOutputs[i] == n) return int(i);
        return -1;
    }
    return def->engineIndexOf(n);
}

// The pointer is copied out bytewise because its offset in the buffer need not be aligned. It
// stays the block's property and is null when no text was set. The buffer must have been sized by
// initData first.
char* Block::textPtr(const SymbolDef& s) const {
    char* p = nullptr;
    std::memcpy(&p, data.data() + s.offset, sizeof p);
    return p;
}

long Block::intValue(const SymbolDef& s) const {
    const std::uint8_t* at = data.data() + s.offset;
    switch (s.storage) {
    case Storage::Int16: {
        std::int16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    case Storage::Int32:
    case Storage::Bool: {
        std::int32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    case Storage::Text: {
        // The leading number counts: "12 days" gives 12, and text without one gives 0.
        const char* t = textPtr(s);
        return t ? std::strtol(t, nullptr, 10) : 0;
    }
    }
    return 0;
}

std::string Block::textValue(const SymbolDef& s) const {
    if (s.storage != Storage::Text) return std::to_string(intValue(s));
    const char* t = textPtr(s);
    if (!t) return {};
    // The memory holds at most size bytes; never read past it.
    return std::string(t, strnlen(t, size_t(s.size)));
}

void Block::setText(const SymbolDef& s, std::string_view text) {
    if (s.storage != Storage::Text) {
        setInt(s, std::strtol(std::string(text).c_str(), nullptr, 10));
        return;
    }
    // Every text's memory is the symbol's size: the one there (a default, as when read) is
    // cleared and used again.
    char* mem = textPtr(s);
    // Clearing the whole memory removes the tail of a longer old text. The new text must therefore
    // not lie in this same memory. With size 5, "abcdefg" is kept as "abcd" and a closing zero.
    if (mem) {
        std::memset(mem, 0, size_t(s.size));
    } else {
        mem = static_cast<char*>(std::calloc(size_t(s.size), 1));
        std::memcpy(data.data() + s.offset, &mem, sizeof mem);
    }
    // As a C string: up to a zero byte, and at most the room before the closing one.
    if (mem && !text.empty())
        std::memcpy(mem, text.data(), std::min(strnlen(text.data(), text.size()), size_t(s.size) - 1));
}

// The pointer is set to null after the free, so that freeData or a later setText does not touch
// released memory.
void Block::clearText(const SymbolDef& s) {
    std::free(textPtr(s));
    char* none = nullptr;
    std::memcpy(data.data() + s.offset, &none, sizeof none);
}

void Block::setInt(const SymbolDef& s, long v) {
    std::uint8_t* at = data.data() + s.offset;
    switch (s.storage) {
    case Storage::Int16: {
        // Only the low 16 bits are kept: 40000 would be read back as -25536.
        auto x = std::int16_t(v);
        std::memcpy(at, &x, 2);
        break;
    }
    case Storage::Int32:
    case Storage::Bool: {
        auto x = std::int32_t(v);
        std::memcpy(at, &x, 4);
        break;
    }
    case Storage::Text:
        // setText hands numbers to setInt and setInt hands texts to setText; as each does so only
        // for the other's storage, the calls end after one step.
        setText(s, std::to_string(v));
        break;
    }
}

void Block::initData() {
    // Old texts go first, since the assign below overwrites the only pointers to them. The zero
    // fill then makes each text pointer null, which setText needs: it would take any other value
    // for memory to reuse. A text with an empty default stays null.
    freeData();
    data.assign(def ? size_t(def->dataSize) : 0, 0);
    if (!def) return;
    for (auto& s : def->symbols) {
        if (s.storage == Storage::Text) {
            if (!s.initial.empty()) setText(s, s.initial);
        } else {
            setInt(s, s.initialNumber);
        }
    }
}

void Block::freeData() {
    if (def)
        for (auto& s : def->symbols)
            if (s.storage == Storage::Text && data.size() >= size_t(def->dataSize)) {
                std::free(textPtr(s));
                char* none = nullptr;
                std::memcpy(data.data() + s.offset, &none, sizeof none);
            }
}

void Block::copyDataFrom(const Block& other) {
    // The block is back at its defaults even when the types differ and nothing is copied. `other`
    // must not be this block, whose values would be lost here.
    initData();
    if (!def || other.def != def) return;
    for (auto& s : def->symbols) {
        if (s.storage == Storage::Text) {
            std::free(textPtr(s));
            char* mem = nullptr;
            if (const char* src = other.textPtr(s)) {
                // Each block gets memory of its own, because both free their texts. A null source
                // leaves null here too, not the default.
                mem = static_cast<char*>(std::calloc(size_t(s.size), 1));
                if (mem) std::memcpy(mem, src, strnlen(src, size_t(s.size) - 1));
            }
            std::memcpy(data.data() + s.offset, &mem, sizeof mem);
        } else {
            setInt(s, other.intValue(s));
        }
    }
}

void refreshCustomOutputs(Block& b) {
    // A SuperBlock call has one output for each end block on the page it calls, in the page's
    // order and up to qpfMaxOutputs. If the page is not found, it has none.
    if (b.type == TypeSuperBlockCall) {
        b.customOutputs.clear();
        Page* called = b.page ? b.page->program->findPage(b.custom) : nullptr;
        if (called)
            for (auto& e : called->blocks)
                if (e->type == TypeEndBlock && b.customOutputs.size() < size_t(qpfMaxOutputs))
                    b.customOutputs.push_back(e->name);
    }
    // Must follow the rebuilding of the names, as outputCount reads them. Connections stay by
    // position: going from 3 outputs to 2 drops the third, and added ones start unconnected.
    b.exits.resize(size_t(b.outputCount()), nullptr);
}

Block* makeBlock(Page& page, int type, const std::string& name, const std::string& custom, bool registered) {
    const BlockType* def = Catalogue::instance().find(type);
    // These two types can do without a catalogue entry, their outputs then coming from
    // customOutputs.
    if (!def && type != TypeSuperBlockCall && type != TypeCustom) return nullptr;
    auto b = std::make_unique<Block>();
    b->page = &page;
    b->name = name;
    b->type = type;
    b->custom = custom;
    b->def = def;
    b->obsolete = type == TypeObsolete;
    // initData needs `def`, and refreshCustomOutputs needs the page, the type and `custom`, so the
    // fields above are filled first.
    b->initData();
    refreshCustomOutputs(*b);
    Block* raw = page.addBlock(std::move(b));
    if (registered) Engine::get().add(raw);
    return raw;
}

// Needs to run while the target still stands on its page, or other blocks would keep pointers to
// it after it is gone. An exit of the block leading to itself is cleared too.
void disconnectIncoming(Block& target) {
    if (!target.page) return;
    for (auto& b : target.page->blocks)
        for (auto& e : b->exits)
            if (e == &target) e = nullptr;
}

bool validName(const std::string& n) {
    if (n.empty() || n.size() > size_t(qpfMaxNameLength)) return false;
    if (n.front() == ' ' || n.back() == ' ') return false;
    // Read as unsigned, bytes from 0x80 up pass; as signed characters they would be negative and
    // count as control characters. The length limit counts bytes.
    for (unsigned char c : n)
        if (c < 0x20 || c == '$' || c == ',' || c == 0x7F) return false;
    return true;
}

bool validPageName(const std::string& n) { return validName(n) && n.size() <= size_t(qpfMaxPageNameLength); }

// ---- symbols, programs --------------------------------------------------------------------------

SymbolNode::~SymbolNode() {
    if (!ownsData || !sym.Variable) return;
    if (sym.Kind == qpfSymVoiceFaxItem) {
        auto* blk = static_cast<ItemDataBlock*>(sym.Variable);
        while (blk) {
            // The link is read before its node is freed.
            ItemDataBlock* next = blk->next;
            std::free(blk->description);
            std::free(blk->filePart);
            std::free(blk);
            blk = next;
        }
    } else {
        std::free(sym.Variable);
    }
}

Page* Program::findPage(const std::string& n) const {
    for (auto& p : pages)
        if (p->name == n) return p.get();
    return nullptr;
}

Page* Program::mainPage() const { return findPage("Main"); }

Block* Program::findBlock(const std::string& engineName) const {
    size_t d = engineName.find('$');
    if (d == std::string::npos) {
        Page* m = mainPage();
        return m ? m->find(engineName) : nullptr;
    }
    Page* p = findPage(engineName.substr(0, d));
    // "Main$Menu" finds nothing: blocks of the main page answer to their plain name alone, so a
    // block has just one engine name.
    return p && !p->isMain() ? p->find(engineName.substr(d + 1)) : nullptr;
}

SymbolNode* Program::findSymbol(const std::string& n) const {
    for (auto& s : symbols)
        if (n == s->sym.name) return s.get();
    return nullptr;
}

Variable* Program::findVariable(const std::string& n) const {
    for (auto& v : variables)
        if (v->name == n) return v.get();
    return nullptr;
}

const Library* Program::findLibrary(const std::string& n) const {
    // Library names match whatever their letter case, unlike pages, blocks, symbols and variables.
    for (auto& l : libraries)
        if (strcasecmp(l.name.c_str(), n.c_str()) == 0) return &l;
    return nullptr;
}

bool Program::nameInUse(const std::string& n) const {
    // One plain name serves pages, main page blocks, symbols, variables and libraries together. A
    // block on another page is found only under its "page$block" form, so its plain name may be
    // used again.
    if (findPage(n) || findBlock(n) || findSymbol(n) || findVariable(n) || findLibrary(n))
        return true;
    return false;
}

void Program::refreshLibraryNames() {
    // The pointers lead into the strings of `libraries`, so the array has to be made again
    // whenever a library is added, removed or renamed. With no libraries it holds just the closing
    // null.
    libraryNames.clear();
    for (auto& l : libraries) libraryNames.push_back(l.name.c_str());
    libraryNames.push_back(nullptr);
}

void Program::forgetDescription(const Block* b) {
    // Left in place, marked: the walk skips it and keeps its position.
    for (auto& d : descs)
        if (d.handle == b) d = qpfEngineBlockDesc{};
}

void Program::clear() {
    Engine& e = Engine::get();
    // Handles leave the registry while their objects still exist, as unregisterPage walks the
    // page's blocks. The program's own handle stays registered, since the program lives on empty.
    for (auto& p : pages) e.unregisterPage(*p);
    for (auto& v : variables) e.remove(v.get());
    for (auto& s : symbols) e.remove(s.get());
    pages.clear();
    variables.clear();
    symbols.clear();
    libraries.clear();
    definitions.clear();
    refreshLibraryNames();
    current = nullptr;
    mainUnclaimed = false;
    descs.clear();
    descCursor = 0;
}

// ---- engine --------------------------------------------------------------------------------------

Engine& Engine::get() {
    // Never destroyed: objects of the designer that outlive main may still call in.
    static Engine& engine = *new Engine;
    return engine;
}

Engine::~Engine() {
    // Programs free their own data; the registry just goes with them.
    live_.clear();
}

Program* Engine::program(qpfHandleType* h) const {
    // alive compares the address only, so `h` is not read until it is known to be live; the kind
    // then makes the cast valid. Null gives null. The other look-ups by handle keep this order.
    return alive(h) && h->kind == qpfHandleType::Kind::Program ? static_cast<Program*>(h) : nullptr;
}
Page* Engine::page(qpfHandleType* h) const {
    return alive(h) && h->kind == qpfHandleType::Kind::Page ? static_cast<Page*>(h) : nullptr;
}
Block* Engine::block(qpfHandleType* h) const {
    if (Block* b = besideWalk(h)) return b;
    if (!alive(h) || h->kind != qpfHandleType::Kind::Block) return nullptr;
    Block* b = static_cast<Block*>(h);
    // A single miss leaves the walk where it is, so one question about a distant block does not
    // disturb it. After the second in a row it moves to this block, if positionOf can place it.
    if (++walk_.misses >= 2 && b->page) {
        const std::size_t at = b->page->positionOf(*b);
        if (at < b->page->blocks.size()) walk_ = {b->page, at, 0};
    }
    return b;
}

Block* Engine::besideWalk(const qpfHandleType* h) const {
    // The page is asked about first: it may have gone since.
    const Page* pg = walk_.page;
    // The address may since belong to a new object, so being live is not enough and the kind is
    // checked as well. It is named through the base because Page has a `kind` of its own that
    // hides it.
    if (!h || !pg || !live_.contains(pg) || pg->qpfHandleType::kind != qpfHandleType::Kind::Page)
        return nullptr;
    // Lists come back from a file in the other order: the walk may go either way.
    for (const std::size_t i : {walk_.at, walk_.at + 1, walk_.at - 1, walk_.at + 2, walk_.at - 2})
        if (i < pg->blocks.size() && pg->blocks[i].get() == h) {
            // For a walk at 0 the positions before it wrap round to huge numbers, which the size
            // test has turned away.
            walk_.at = i;
            walk_.misses = 0;
            return pg->blocks[i].get();
        }
    return nullptr;
}
Variable* Engine::variable(qpfHandleType* h) const {
    return alive(h) && h->kind == qpfHandleType::Kind::Variable ? static_cast<Variable*>(h)
                                                                 : nullptr;
}
SymbolNode* Engine::symbol(const Symbol* s) const {
    if (!s) return nullptr;
    // A Symbol lies inside its node, so its address is not the one in the registry; the nodes are
    // searched for it instead, and `s` itself is not read.
    for (auto& prog : programs)
        for (auto& n : prog->symbols)
            if (&n->sym == s) return n.get();
    if (clipboard)
        for (auto& n : clipboard->symbols)
            if (&n->sym == s) return n.get();
    return nullptr;
}

// The program's own handle is not added here, though unregisterTree removes it; whoever calls this
// registers the program separately.
void Engine::registerTree(Program& p) {
    for (auto& pg : p.pages) {
        add(pg.get());
        for (auto& b : pg->blocks) add(b.get());
    }
    for (auto& v : p.variables) add(v.get());
    for (auto& s : p.symbols) add(s.get());
}

void Engine::unregisterBlock(Block& b) { remove(&b); }

void Engine::unregisterPage(Page& p) {
    for (auto& b : p.blocks) remove(b.get());
    remove(&p);
}

void Engine::unregisterTree(Program& p) {
    for (auto& pg : p.pages) unregisterPage(*pg);
    for (auto& v : p.variables) remove(v.get());
    for (auto& s : p.symbols) remove(s.get());
    remove(&p);
}

Program& clipboardStore() {
    Engine& e = Engine::get();
    if (!e.clipboard) {
        e.clipboard = std::make_unique<Program>();
        e.clipboard->kind = 1;
        e.clipboard->refreshLibraryNames();
        e.add(e.clipboard.get());
    }
    return *e.clipboard;
}

// ---- outputs and completeness -------------------------------------------------------------------

namespace {
bool clauseHolds(const Block& b, const Clause& c) {
    const SymbolDef& s = b.def->symbols[size_t(c.symbol)];
    switch (c.op) {
    case Clause::Set:
        // A text of "0" counts as set here, while blockComplete takes it as empty.
        return s.storage == Storage::Text ? !b.textValue(s).empty() : b.intValue(s) != 0;
    case Clause::Unset:
        return s.storage == Storage::Text ? b.textValue(s).empty() : b.intValue(s) == 0;
    case Clause::Eq: return b.intValue(s) == c.value;
    case Clause::Ne: return b.intValue(s) != c.value;
    case Clause::Lt: return b.intValue(s) < c.value;
    case Clause::Le: return b.intValue(s) <= c.value;
    case Clause::Gt: return b.intValue(s) > c.value;
    case Clause::Ge: return b.intValue(s) >= c.value;
    case Clause::Has: return b.textValue(s).find(c.ch) != std::string::npos;
    }
    return false;
}

bool ruleHolds(const Block& b, const OutputDef& o) {
    // The clauses must hold together, and an output without clauses depends on the catalogue
    // alone.
    for (auto& c : o.rule)
        if (!clauseHolds(b, c)) return false;
    return Catalogue::instance().outputOffered(o);
}
}  // namespace

int outputFlags(const Block& b, int engineIndex) {
    if (engineIndex < 0 || engineIndex >= b.outputCount()) return 0;
    int connected = b.exits[size_t(engineIndex)] ? qpfOutputConnected : 0;
    if (b.type == TypeSuperBlockCall || !b.def) return qpfOutputApplicable | connected;
    const OutputDef* o = b.def->engineOutput(engineIndex);
    // An output that does not apply gives 0 even when something is connected to it.
    if (!ruleHolds(b, *o)) return 0;
    return qpfOutputApplicable | connected | (o->exit != OutputDef::Required ? qpfOutputOptional : 0);
}

int headerFlags(const Block& b, const char* headerName) {
    if (!b.def) return 0;
    const OutputDef* header = nullptr;
    for (auto& o : b.def->outputs)
        if ((o.flags & qpfOutputHeader) && o.name == headerName) header = &o;
    if (!header) return 0;
    // A header applies when a member does, and is satisfied when every applicable member is.
    bool applies = false, satisfied = true;
    // Counts only real outputs, because `exits` has no places for headers: in header, A, header, B
    // the exits of A and B are 0 and 1.
    int index = 0;
    for (auto& o : b.def->outputs) {
        if (o.flags & qpfOutputHeader) continue;
        if (o.group == header->group && ruleHolds(b, o)) {
            applies = true;
            // With two applicable required members and only one connected, the header applies but
            // is not satisfied. Optional members never hold it back, so a header over optional
            // ones alone is reported as connected.
            satisfied = satisfied && (o.exit != OutputDef::Required || b.exits[size_t(index)]);
        }
        ++index;
    }
    if (!applies) return 0;
    return qpfOutputApplicable | (header->exit != OutputDef::Required ? qpfOutputOptional : 0) |
           (satisfied ? qpfOutputConnected : 0);
}

bool blockComplete(const Block& b, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    // The checks stop at the first failure, so `why` names one reason only. The block must stand
    // on a page of a program, which the next two look-ups read.
    if (b.obsolete || b.type == TypeObsolete) return fail("its block type is obsolete");
    if (b.type == TypeSuperBlockCall && !b.page->program->findPage(b.custom))
        return fail("it calls the missing SuperBlock " + b.custom);
    if (b.type == TypeImport && !b.page->program->findLibrary(b.custom))
        return fail("it calls the application " + b.custom + ", which is not imported");
    if (b.def)
        for (auto& s : b.def->symbols) {
            if (!s.required) continue;
            // Zero means not set for a number, and so does the text "0".
            bool empty = s.storage == Storage::Text ? b.textValue(s).empty() || b.textValue(s) == "0"
                                                    : b.intValue(s) == 0;
            if (empty) return fail("its field '" + s.caption + "' is not set");
        }
    for (int i = 0; i < b.outputCount(); ++i) {
        int f = outputFlags(b, i);
        // Only an output that applies, is required and has no connection fails the block.
        if ((f & qpfOutputApplicable) && !(f & (qpfOutputOptional | qpfOutputConnected)))
            return fail("its output '" + b.outputName(i) + "' leads nowhere");
    }
    return true;
}

}  // namespace quillcore
