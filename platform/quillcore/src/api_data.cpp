// qpf calls on block data (the PowerBlock record), symbols and variables.
#include "engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace quillcore;

namespace {
Engine& E() { return Engine::get(); }

const SymbolDef* symbolOf(int type, const char* name) {
    const BlockType* t = Catalogue::instance().find(type);
    return t ? t->findSymbol(name) : nullptr;
}

// The block's symbol, when the caller's type and offset agree with the block.
const SymbolDef* blockSymbol(int type, const char* name, Block* b, std::int16_t offset) {
    // The offset must match as well as the name, so a caller holding an offset from another type
    // gets null instead of a pointer to the wrong bytes. Blocks without a catalogue entry have no
    // symbols here.
    if (!b || b->type != type || !b->def) return nullptr;
    const SymbolDef* s = b->def->findSymbol(name);
    return s && s->offset == offset ? s : nullptr;
}
// Whether a sentence segment of the program speaks the variable: such a segment holds the
// variable's handle after a 16-bit nonzero flag.
bool speaksVariable(const Program& p, const Variable* v) {
    for (auto& s : p.symbols) {
        if (s->sym.Kind != qpfSymVoiceFaxItem) continue;
        // For this kind the symbol's data is read as a chain of segments, so whoever adds such a
        // symbol must pass that type; null is an empty chain.
        for (auto* blk = static_cast<const ItemDataBlock*>(s->sym.Variable); blk; blk = blk->next) {
            if (!blk->filePart) continue;
            std::int16_t flag = 0;
            qpfHandleType* handle = nullptr;
            std::memcpy(&flag, blk->filePart, 2);
            if (flag == 0) continue;
            // The handle starts at byte 2, where a pointer is not aligned, so it is copied out
            // rather than read in place. It is only compared, not followed.
            std::memcpy(&handle, static_cast<const char*>(blk->filePart) + 2, sizeof handle);
            if (handle == v) return true;
        }
    }
    return false;
}
}  // namespace

// -1 stands for an unknown symbol, because 0 can be a real offset.
std::int16_t qpfSDOGetSymbolOffset(int type, const char* name) {
    const SymbolDef* s = symbolOf(type, name);
    return s ? std::int16_t(s->offset) : std::int16_t(-1);
}

// For text this is the text memory itself, not the slot in data that holds its address; for the
// other kinds it is the value's place in the block's data. A text pointer ends with the next
// qpfSDOAllocateMem on that symbol.
void* qpfSDOGetSymbolPtr(int type, const char* name, qpfHandleType* h, std::int16_t offset) {
    Block* b = E().block(h);
    const SymbolDef* s = blockSymbol(type, name, b, offset);
    if (!s) return nullptr;
    if (s->storage == Storage::Text) return b->textPtr(*s);
    return b->data.data() + s->offset;
}

int qpfSDOGetSymbolType(int type, const char* name) {
    const SymbolDef* s = symbolOf(type, name);
    return s ? s->kind : 0;
}

char* qpfSDOAllocateMem(int type, const char* name, qpfHandleType* h, std::int16_t offset) {
    Block* b = E().block(h);
    const SymbolDef* s = blockSymbol(type, name, b, offset);
    if (!s || s->storage != Storage::Text) return nullptr;
    // The text memory is the engine's: the old text goes before the slot takes the new one.
    char* mem = static_cast<char*>(std::calloc(size_t(s->size), 1));
    // Checked before the old text is freed, so a failed allocation leaves the block its text. On
    // success the new memory is all zeros, an empty string.
    if (!mem) return nullptr;
    std::free(b->textPtr(*s));
    std::memcpy(b->data.data() + s->offset, &mem, sizeof mem);
    return mem;
}

int qpfSDOGetSymbolSize(int type, const char* name) {
    const SymbolDef* s = symbolOf(type, name);
    if (!s) return 0;
    switch (s->storage) {
    case Storage::Int16: return 2;
    case Storage::Int32:
    case Storage::Bool: return 4;
    // The room for the text in bytes, as qpfSDOAllocateMem allocates it, not the length of the
    // present text.
    case Storage::Text: return s->size;
    }
    return 0;
}

// Super block calls and blocks without a catalogue entry carry their output names themselves; the
// others take them from the catalogue. An output out of range gives null.
const char* qpfSDOGetOutputDataName(int type, int output, qpfHandleType* h) {
    Block* b = E().block(h);
    if (!b || b->type != type || output < 0) return nullptr;
    if (b->type == TypeSuperBlockCall || !b->def)
        return output < int(b->customOutputs.size()) ? b->customOutputs[size_t(output)].c_str()
                                                     : nullptr;
    if (output >= int(b->def->outputs.size())) return nullptr;
    return b->def->info.outputs[output].name;
}

const char* qpfSDOGetOutputDataConnection(int type, int output, qpfHandleType* h) {
    Block* b = E().block(h);
    const char* name = qpfSDOGetOutputDataName(type, output, h);
    // A name also proves that the block exists, has this type and has this output, so b and output
    // are used below without further tests.
    if (!name) return nullptr;
    int idx = b->outputIndex(name);
    Block* target = idx >= 0 ? b->exits[size_t(idx)] : nullptr;
    // The text is kept in the block so that the returned pointer outlives the call; it holds until
    // the next call for this block, which may rewrite the text or move the list.
    if (b->connectionOut.size() <= size_t(output)) b->connectionOut.resize(size_t(output) + 1);
    std::string& text = b->connectionOut[size_t(output)];
    // The connected block's name comes first, then the catalogue's text for a free output. A block
    // without a catalogue entry and with a free output Done gives "Returns through Done".
    if (target) {
        text = target->name;
    } else if (b->def && output < int(b->def->outputs.size())) {
        text = b->def->outputs[size_t(output)].text;
    } else {
        text = "Returns through " + std::string(name);
    }
    return text.c_str();
}

// A name that is not among the block's outputs is looked up as a header instead of being refused.
int qpfSDOIsOutputOptionalApplicable(int type, qpfHandleType* h, const char* outputName) {
    Block* b = E().block(h);
    if (!b || b->type != type || !outputName) return 0;
    int idx = b->outputIndex(outputName);
    if (idx >= 0) return outputFlags(*b, idx);
    return headerFlags(*b, outputName);
}

int qpfSDOSetIconFinished(qpfHandleType* h, int finished) {
    Block* b = E().block(h);
    if (!b) return qpfErrBadHandle;
    b->finished = finished ? 1 : 0;
    return qpfOK;
}

// ---- symbols ------------------------------------------------------------------------------------

namespace {
// A name with "$" is a sentence's, whose parts are checked where they are defined.
bool isSentenceName(const std::string& n, int kind) { return kind == qpfSymVoiceFaxItem && n.find('$') != std::string::npos; }
// The length must stay below the array's size, so the copy into the symbol keeps its closing zero.
bool validSymbolName(const std::string& n, int kind) {
    return (isSentenceName(n, kind) || validName(n)) && n.size() < sizeof(Symbol::name);
}
}  // namespace

// Answers 1 for success and 0 for failure, unlike the calls that return qpfOK, and leaves symbol
// null on failure.
int qpfAddSymbol(Symbol*& symbol, const char* name, int kind, int scope, int id, int, int,
                 void* data) {
    symbol = nullptr;
    Program* p = E().current;
    if (!p || !name) return 0;
    std::string n = name;
    bool sentence = isSentenceName(n, kind);
    if (!validSymbolName(n, kind) || p->nameInUse(n))
        return 0;
    if (kind != qpfSymVoiceFaxItem && kind != qpfSymResPermList) return 0;
    auto node = std::make_unique<SymbolNode>();
    std::strncpy(node->sym.name, n.c_str(), sizeof node->sym.name - 1);
    node->sym.Kind = std::int16_t(kind);
    // A sentence carries the scope argument as its item id; other symbols carry id.
    node->sym.ItemID = std::int16_t(sentence ? scope : id);
    node->sym.Variable = data;
    symbol = &node->sym;
    // Registered before the move, which empties node. The symbol itself stays where it is, so the
    // pointer given to the caller holds while the list grows.
    E().add(node.get());
    p->symbols.push_back(std::move(node));
    return 1;
}

int qpfDeleteSymbol(const char* name, int kind) {
    Program* p = E().current;
    if (!p || !name) return qpfErrNoProgram;
    auto it = std::find_if(p->symbols.begin(), p->symbols.end(), [&](auto& s) {
        return std::strcmp(s->sym.name, name) == 0 && s->sym.Kind == kind;
    });
    if (it == p->symbols.end()) return qpfErrNotFound;
    (*it)->ownsData = false;  // the caller freed the data before deleting the symbol
    // The engine must forget the handle while the node still exists; the erase destroys it.
    E().remove(it->get());
    p->symbols.erase(it);
    return qpfOK;
}

int qpfGetTreeSize(int kind) {
    Program* p = E().current;
    if (!p) return 0;
    return int(std::count_if(p->symbols.begin(), p->symbols.end(),
                             [&](auto& s) { return s->sym.Kind == kind; }));
}

// There is no size argument: the array must hold at least as many entries as qpfGetTreeSize gives
// for the same kind.
int qpfGetATypeOfSymbols(Symbol** symbols, int kind) {
    Program* p = E().current;
    if (!p || !symbols) return 0;
    int n = 0;
    for (auto& s : p->symbols)
        if (s->sym.Kind == kind) symbols[n++] = &s->sym;
    return n;
}

int qpfRenameVoiceFaxItem(Symbol* symbol, const char* newName) {
    SymbolNode* node = E().symbol(symbol);
    if (!node || !newName) return qpfErrBadHandle;
    std::string n = newName;
    // The unchanged name is let through first, or the symbol's own name would count as in use.
    if (n == node->sym.name) return qpfOK;
    if (!validName(n) || n.size() >= sizeof(Symbol::name)) return qpfErrBadName;
    // The node does not say which program owns it, so the owner is searched for; the name must be
    // free only there.
    for (auto& prog : E().programs)
        for (auto& s : prog->symbols)
            if (s.get() == node && prog->nameInUse(n)) return qpfErrNameInUse;
    // Clears the whole array, so no letters of a longer old name remain behind the new one.
    std::memset(node->sym.name, 0, sizeof node->sym.name);
    std::strncpy(node->sym.name, n.c_str(), sizeof node->sym.name - 1);
    return qpfOK;
}

Symbol* qpfFindSymbol(const char* name) {
    Program* p = E().current;
    if (!p || !name) return nullptr;
    SymbolNode* s = p->findSymbol(name);
    return s ? &s->sym : nullptr;
}

// Tests the form of the name only; whether it is taken is answered by qpfIsNameInUse.
int qpfIsValidItemName(const char* name) { return name && validSymbolName(name, qpfSymVoiceFaxItem) ? 1 : 0; }

int qpfIsNameInUse(const char* name) {
    Program* p = E().current;
    return p && name && p->nameInUse(name) ? 1 : 0;
}

// Adds delta to a symbol's count, except that -1 does not subtract but counts anew. Libraries and
// variables keep no count here, so for them the call just succeeds.
int qpfReferenceVariable(const char* name, int delta) {
    Program* p = E().current;
    if (!p || !name) return qpfErrNoProgram;
    SymbolNode* s = p->findSymbol(name);
    if (!s) return p->findLibrary(name) || p->findVariable(name) ? qpfOK : qpfErrNotFound;
    if (delta == -1) {
        // Recount: the blocks whose item symbols hold the symbol's id.
        int n = 0;
        // Every matching item symbol counts, so a block that holds the id twice adds 2. A symbol
        // with item id 0 matches nothing and ends with a count of 0.
        for (auto& pg : p->pages)
            for (auto& b : pg->blocks)
                if (b->def)
                    for (auto& d : b->def->symbols)
                        if (d.kind == KindItem && s->sym.ItemID && b->intValue(d) == s->sym.ItemID)
                            ++n;
        s->sym.RefCnt = std::int16_t(n);
    } else {
        // The count does not go below zero: 1 with a delta of -2 gives 0.
        s->sym.RefCnt = std::int16_t(std::max(0, s->sym.RefCnt + delta));
    }
    return qpfOK;
}

qpfHandleType* qpfAddVariable(const char* name, int type, const char* initial) {
    Program* p = E().current;
    if (!p || !name || !validName(name) || p->nameInUse(name) || type < 1 || type > 5)
        return nullptr;
    auto v = std::make_unique<Variable>();
    v->name = name;
    v->initial = initial ? initial : "";
    v->info.type = type;
    Variable* raw = v.get();
    p->variables.push_back(std::move(v));
    // The info record points at the variable's own strings, so it is filled through raw once v has
    // given up the object. A change to either string must set these pointers again.
    raw->info.name = raw->name.c_str();
    raw->info.initial = raw->initial.c_str();
    E().add(raw);
    return raw;
}

// Refuses while a block uses the variable or a sentence speaks it, as both would be left referring
// to a variable that is gone.
int qpfDeleteVariable(const char* name) {
    Program* p = E().current;
    if (!p || !name) return qpfErrNoProgram;
    auto it = std::find_if(p->variables.begin(), p->variables.end(),
                           [&](auto& v) { return v->name == name; });
    if (it == p->variables.end()) return qpfErrNotFound;
    for (auto& pg : p->pages)
        for (auto& b : pg->blocks)
            if (qpfIsPBUseVariable(b.get(), name)) return qpfErrInUse;
    if (speaksVariable(*p, it->get())) return qpfErrInUse;
    E().remove(it->get());
    p->variables.erase(it);
    return qpfOK;
}

// The record is the variable's own, so the pointer ends when the variable is deleted.
const qpfVariableInfo* qpfGetVariableInfo(qpfHandleType* h) {
    Variable* v = E().variable(h);
    return v ? &v->info : nullptr;
}
