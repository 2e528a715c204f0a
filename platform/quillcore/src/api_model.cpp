// qpf calls on programs, pages, PowerBlocks and connections.
#include "engine.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace quillcore;

namespace {
Engine& E() { return Engine::get(); }

// Each entry pairs a name with the block type that may carry it, as digits. An empty type means
// that a block can't have the name at all. Two names may share a type, as "Success" and "Failure"
// do.
constexpr const char* kReserved[][2] = {
    {"Begin", "142"}, {"End", "396"}, {"Continue", "401"}, {"Rotary", "408"},
    {"Success", "181"}, {"Failure", "181"}, {"Main", ""}, {"Clipboard", ""}};

// The type a reserved name belongs to: 0 for no reserved name, -1 for a name no block has.
int reservedType(const std::string& n) {
    // The match is exact, case included: "Begin" gives 142, "begin" gives 0 and "Main" gives -1.
    // Callers that just need to know whether a name is reserved test for non-zero, so -1 counts as
    // reserved there.
    for (auto& r : kReserved)
        if (n == r[0]) return r[1][0] ? std::atoi(r[1]) : -1;
    return 0;
}

// These types keep the name they were made with: qpfRenamePowerBlock refuses them by type,
// whatever their present name is.
bool fixedType(int type) {
    return type == TypeBegin || type == TypeEnd || type == TypeContinue || type == TypeRotary;
}

// Forms the name a block is known by in the whole program: "Menu" on the page "Sales" becomes
// "Sales$Menu", while on the main page it stays "Menu".
std::string engineNameOn(const Page& p, const std::string& plain) {
    return p.isMain() ? plain : p.name + "$" + plain;
}

// A name refused with a request for another one is explained to the user, who is asked again.
int refuseBlockName(int code, const std::string& plain, int& retry) {
    // The name is cut to 30 characters in the message, so a long one can't push the rest of the
    // sentence out of the buffer.
    char text[200];
    if (code == qpfErrBadName)
        std::snprintf(text, sizeof text,
                      "A block name has 1 to %d characters, no blank at either end and no '$', ',' or "
                      "control characters.",
                      qpfMaxNameLength);
    else if (code == qpfErrReserved)
        std::snprintf(text, sizeof text, "The name '%.30s' is reserved for another kind of block.", plain.c_str());
    else
        std::snprintf(text, sizeof text, "The name '%.30s' is already in use in this program.", plain.c_str());
    ::MessageBox(::GetActiveWindow(), text, "Block name", MB_OK | MB_ICONEXCLAMATION);
    // The caller sees retry as 1 once the message box is closed and may ask for another name.
    // Failures that don't come through here leave retry at 0.
    retry = 1;
    return code;
}

// Whether a block named plain may be put on (or renamed on) the page.
int checkBlockName(Program& prog, Page& page, const std::string& plain, int type, int& retry,
                   const Block* self) {
    // The tests run from the name itself outwards: its form, then the reserved names, then
    // clashes. The user is told of the first one that fails. self is the block being renamed, or
    // null for a new block.
    retry = 0;
    if (!validName(plain)) return refuseBlockName(qpfErrBadName, plain, retry);
    int r = reservedType(plain);
    if (r == -1 || (r > 0 && r != type && !(r == TypeEndBlock && type == TypeEndBlock)))
        return refuseBlockName(qpfErrReserved, plain, retry);
    // A name found on the page is refused unless it is found on self, so a block never clashes
    // with itself. The program-wide test with the full name runs only if the page has no such
    // block, because that name could still belong to something else in the program.
    Block* clash = page.find(plain);
    if ((clash && clash != self) || (!clash && prog.nameInUse(engineNameOn(page, plain))))
        return refuseBlockName(qpfErrNameInUse, plain, retry);
    return qpfOK;
}
}  // namespace

// ---- start-up ------------------------------------------------------------------------------

const char* qpfGetProductName() { return "Quillmaker"; }
// No file is named here: the call reports whether the shared catalogue holds block types, and an
// empty catalogue counts as a format error.
int qpfLoadUserDefINI() { return Catalogue::instance().types().empty() ? qpfErrFormat : qpfOK; }
void qpfFreeUserDefINI() {}

int qpfGetPowerBlockList(IconInfoTable& table, int kind, int includeHidden, int, int,
                         int serverSupported) {
    table = Catalogue::instance().buildTable(kind, includeHidden != 0, serverSupported != 0);
    return qpfOK;
}

int qpfSetNotificationMessage(unsigned message) {
    E().notifyMessage = message;
    return qpfOK;
}

void qpfToggleBackTypes() { E().backTypes = !E().backTypes; }

// The server version is set before the notices go out, so a designer that asks for definitions in
// answer to one gets those of the new version. Each program's blocks are announced first, then its
// palette. A null version is passed on as an empty text.
int qpfUpdatePowerblockDefinitions(const char* version) {
    Catalogue::instance().setServerVersion(version ? version : "");
    for (auto& p : E().programs) {
        for (auto& pg : p->pages)
            for (auto& b : pg->blocks) notify(p.get(), qpfNotifyBlockDefinition, b.get());
        notify(p.get(), qpfNotifyPalette);
    }
    return qpfOK;
}

int qpfMaxPowerBlockType() { return Catalogue::instance().maxType(); }

// An unknown type gives null. Otherwise the text belongs to the catalogue entry, so the caller
// must not free it.
const char* qpfGetPowerBlockName(int type) {
    const BlockType* t = Catalogue::instance().find(type);
    return t ? t->info.name : nullptr;
}

// ---- programs and pages ----------------------------------------------------------------------

qpfHandleType* qpfAddProgram(HWND window, int kind) {
    // Kind 0 makes a new program owned by the engine's list and kind 1 hands out the shared
    // clipboard program. Both become current. Other kinds give null and leave the current program
    // as it was.
    Engine& e = E();
    if (kind == 1) {
        // One clipboard program: it becomes current like any program being set up, so its
        // page "Clipboard" is made in it.
        Program& clip = clipboardStore();
        clip.window = window;
        e.current = &clip;
        return &clip;
    }
    if (kind != 0) return nullptr;
    auto p = std::make_unique<Program>();
    p->window = window;
    p->refreshLibraryNames();
    // The plain pointer is taken before the move, which leaves p empty. It serves as the handle,
    // and the list keeps the ownership.
    Program* raw = p.get();
    e.programs.push_back(std::move(p));
    e.add(raw);
    e.current = raw;
    return raw;
}

int qpfRemoveProgram(qpfHandleType* h) {
    Engine& e = E();
    Program* p = e.program(h);
    if (!p) return qpfErrNoProgram;
    // The clipboard program is emptied but not destroyed, so the object remains for the next
    // qpfAddProgram of kind 1.
    if (p == e.clipboard.get()) {
        qpfEmptyClipboard();  // its copies go with it
        p->clear();
        return qpfOK;
    }
    // The handles of the program, its pages and blocks are withdrawn while the tree still exists.
    // The erase below destroys it, so the current pointer has to be cleared first as well.
    e.unregisterTree(*p);
    if (e.current == p) e.current = nullptr;
    e.programs.erase(std::remove_if(e.programs.begin(), e.programs.end(),
                                    [&](auto& x) { return x.get() == p; }),
                     e.programs.end());
    return qpfOK;
}

int qpfActivateProgram(qpfHandleType* h) {
    Program* p = E().program(h);
    if (!p) return qpfErrNoProgram;
    E().current = p;
    return qpfOK;
}

// Activating a page also makes its program current, so that calls working on the current program
// and page agree. qpfActivateProgram leaves the program's own current page alone.
int qpfActivatePage(qpfHandleType* h) {
    Page* pg = E().page(h);
    if (!pg) return qpfErrNoPage;
    E().current = pg->program;
    pg->program->current = pg;
    return qpfOK;
}

qpfHandleType* qpfCreatePage(const char* name, int kind, int pageFlag) {
    Program* p = E().current;
    if (!p || !name || (kind != 1 && kind != 2)) return nullptr;
    std::string n = name;
    // qpfReadProgram sets mainUnclaimed after reading a file that starts with the engine's part.
    // The main page then exists already, and the first request for "Main" gets that page instead
    // of being refused as a duplicate. The flag is cleared here, so this happens once per read.
    if (n == "Main" && p->mainUnclaimed && p->mainPage()) {
        p->mainUnclaimed = false;
        p->current = p->mainPage();
        return p->current;
    }
    if (!validPageName(n) || p->nameInUse(n)) return nullptr;
    if (n == "Main" && kind != 1) return nullptr;
    // "Main" and "Clipboard" are reserved as block names but are proper page names, hence the
    // exception. A page called "Begin" or "Success" is still refused.
    if (n != "Main" && n != "Clipboard" && reservedType(n)) return nullptr;
    auto pg = std::make_unique<Page>();
    pg->program = p;
    pg->name = n;
    pg->kind = kind;
    pg->flag = pageFlag;
    Page* raw = pg.get();
    p->pages.push_back(std::move(pg));
    E().add(raw);
    // The new page becomes current, so blocks created next are put on it.
    p->current = raw;
    // SuperBlock calls of this name now have their page: their outputs may change.
    for (auto& other : p->pages)
        for (auto& b : other->blocks)
            if (b->type == TypeSuperBlockCall && b->custom == n) refreshCustomOutputs(*b);
    return raw;
}

int qpfRemovePage(qpfHandleType* h, int) {
    Page* pg = E().page(h);
    if (!pg) return qpfErrNoPage;
    Program* p = pg->program;
    // Descriptions and handles that refer to the page's blocks go first, because erasing the page
    // destroys the blocks with it.
    for (auto& b : pg->blocks) p->forgetDescription(b.get());
    E().unregisterPage(*pg);
    if (p->current == pg) p->current = nullptr;
    // A copy of the name is needed, since the page is gone when the calls of it are looked up
    // below. Those calls stay in the program and keep the name; their outputs are worked out again
    // without the page.
    std::string name = pg->name;
    p->pages.erase(std::remove_if(p->pages.begin(), p->pages.end(),
                                  [&](auto& x) { return x.get() == pg; }),
                   p->pages.end());
    for (auto& other : p->pages)
        for (auto& b : other->blocks)
            if (b->type == TypeSuperBlockCall && b->custom == name) refreshCustomOutputs(*b);
    return qpfOK;
}

qpfHandleType* qpfFindPage(const char* name) {
    Program* p = E().current;
    return p && name ? p->findPage(name) : nullptr;
}

int qpfRenamePage(qpfHandleType* h, const char* newName, int, int) {
    Page* pg = E().page(h);
    if (!pg) return qpfErrNoPage;
    if (!newName) return qpfErrBadName;
    std::string n = newName;
    if (n == pg->name) return qpfOK;
    // The main page can't be renamed and no other page can become "Main". "Clipboard" is refused
    // too, through reservedType, although qpfCreatePage accepts it.
    if (!validPageName(n) || pg->isMain() || n == "Main" || reservedType(n)) return qpfErrBadName;
    Program* p = pg->program;
    if (p->nameInUse(n)) return qpfErrNameInUse;
    // Blocks of a sub page are named "page$block": no block of the page may clash either.
    for (auto& b : pg->blocks)
        if (p->nameInUse(n + "$" + b->name)) return qpfErrNameInUse;
    // SuperBlock calls refer to their page by name, not by pointer. The old name is kept to find
    // them, and each one found gets the new name, or it would lose its page.
    std::string old = pg->name;
    pg->name = n;
    for (auto& other : p->pages)
        for (auto& b : other->blocks)
            if (b->type == TypeSuperBlockCall && b->custom == old) {
                b->custom = n;
                notify(p, qpfNotifyBlockChanged, b.get());
            }
    return qpfOK;
}

// An unknown program or page gives 0, the same answer as a page that is not exported.
int qpfGetPageType(qpfHandleType* h, const char* pageName) {
    Program* p = E().program(h);
    Page* pg = p && pageName ? p->findPage(pageName) : nullptr;
    return pg && pg->exported ? 1 : 0;
}

int qpfSetPageType(qpfHandleType* h, const char* pageName, int exported) {
    Program* p = E().program(h);
    if (!p) return qpfErrNoProgram;
    Page* pg = pageName ? p->findPage(pageName) : nullptr;
    // Just sub pages of kind 1 can be exported. The main page and pages of another kind give the
    // same error as a missing page.
    if (!pg || pg->isMain() || pg->kind != 1) return qpfErrNoPage;
    pg->exported = exported != 0;
    return qpfOK;
}

// A call standing on the page itself counts as use too, so a page that calls itself is always in
// use.
int qpfPageInUse(qpfHandleType* h) {
    Page* pg = E().page(h);
    if (!pg) return 0;
    for (auto& other : pg->program->pages)
        for (auto& b : other->blocks)
            if (b->type == TypeSuperBlockCall && b->custom == pg->name) return 1;
    return 0;
}

// Returns how many names were written, not how many pages exist: five pages with a max of 2 give
// 2. The texts belong to the pages, so renaming or removing a page ends the use of its pointer.
int qpfGetAllPageNames(const char** names, int max) {
    Program* p = E().current;
    if (!p || !names) return 0;
    int n = 0;
    for (auto& pg : p->pages) {
        if (n >= max) break;
        names[n++] = pg->name.c_str();
    }
    return n;
}

// ---- blocks ---------------------------------------------------------------------------------

qpfHandleType* qpfCreatePowerBlock(int type, const char* name, int& retry, const char* infoName) {
    // A null result has two meanings that retry tells apart: 1 means the name was refused and
    // another may be tried, 0 means that a new name won't help.
    retry = 0;
    Program* p = E().current;
    Page* pg = E().currentPage();
    if (!p || !pg || !name) return nullptr;
    const BlockType* def = Catalogue::instance().find(type);
    // SuperBlock calls and custom blocks can do without a catalogue entry. Other types need one,
    // and it must be marked available.
    if (!def && type != TypeSuperBlockCall && type != TypeCustom) return nullptr;
    if (def && !def->available) return nullptr;
    if (checkBlockName(*p, *pg, name, type, retry, nullptr) != qpfOK) return nullptr;
    // infoName is kept for types below -99 and for imports; for other types it is dropped without
    // an error.
    std::string custom = infoName && (type < -99 || type == TypeImport) ? infoName : "";
    return makeBlock(*pg, type, name, custom);
}

int qpfRenamePowerBlock(qpfHandleType* h, const char* newName, int& retry) {
    retry = 0;
    Block* b = E().block(h);
    if (!b) return qpfErrBadHandle;
    if (!newName) return qpfErrBadName;
    if (b->name == newName) return qpfOK;
    // Besides the fixed types, a block whose present name is reserved for a type, such as
    // "Success", keeps that name. No message is shown and retry stays 0.
    if (fixedType(b->type) || reservedType(b->name) > 0) return qpfErrReserved;
    int r = checkBlockName(*b->page->program, *b->page, newName, b->type, retry, b);
    if (r != qpfOK) return r;
    b->page->renameBlock(*b, newName);
    // A renamed End Block renames the outputs of the calls of its page.
    if (b->type == TypeEndBlock)
        for (auto& other : b->page->program->pages)
            for (auto& c : other->blocks)
                if (c->type == TypeSuperBlockCall && c->custom == b->page->name) {
                    // The outputs are brought up to date before the notice, so a designer that
                    // asks for the definition at once sees the new name.
                    refreshCustomOutputs(*c);
                    notify(b->page->program, qpfNotifyBlockDefinition, c.get());
                }
    return qpfOK;
}

int qpfDeletePowerBlock(qpfHandleType* h, int) {
    Block* b = E().block(h);
    if (!b) return qpfErrBadHandle;
    Page* pg = b->page;
    // The block is taken out of everything that points to it, descriptions, connections from other
    // blocks and the handle register, before removeBlock lets it go.
    pg->program->forgetDescription(b);
    disconnectIncoming(*b);
    E().unregisterBlock(*b);
    // The type is read now because b must not be used after removeBlock. The calls are refreshed
    // after the removal, so that the deleted End Block no longer counts as an output.
    bool endBlock = b->type == TypeEndBlock;
    pg->removeBlock(b);
    if (endBlock)
        for (auto& other : pg->program->pages)
            for (auto& c : other->blocks)
                if (c->type == TypeSuperBlockCall && c->custom == pg->name) refreshCustomOutputs(*c);
    return qpfOK;
}

qpfHandleType* qpfFindPowerBlock(const char* name, int fullName, int clipboard) {
    Engine& e = E();
    if (!name) return nullptr;
    Program* p = clipboard ? e.clipboard.get() : e.current;
    if (!p) return nullptr;
    std::string n = name;
    if (clipboard) {
        // Clipboard copies are found by the name they were copied under.
        size_t d = n.find('$');
        // "Sales$Menu" is split at position 5 into the page "Sales" and the block "Menu". A name
        // without '$' is looked up on the page "Clipboard".
        if (d != std::string::npos) {
            Page* pg = p->findPage(n.substr(0, d));
            return pg ? pg->find(n.substr(d + 1)) : nullptr;
        }
        Page* pg = p->findPage("Clipboard");
        return pg ? pg->find(n) : nullptr;
    }
    // Without fullName the plain name is tried on each page in order, and the first page that has
    // it wins.
    if (!fullName) {
        for (auto& pg : p->pages)
            if (Block* b = pg->find(n)) return b;
        return nullptr;
    }
    // While a sub page is current, a name without '$' means a block of that page. There is no
    // second try on the main page: if the sub page lacks the block, the result is null.
    if (n.find('$') == std::string::npos)
        if (Page* cur = p->current; cur && !cur->isMain()) return cur->find(n);
    return p->findBlock(n);
}

int qpfCreateGoto(qpfHandleType* from, qpfHandleType* to, int outputIndex) {
    Block* a = E().block(from);
    Block* b = E().block(to);
    if (!a || !b) return qpfErrBadHandle;
    // Connections stay within one page. Output indexes count from 0, and a connection already on
    // that output is replaced without an error.
    if (a->page != b->page) return qpfErrOtherPage;
    if (outputIndex < 0 || outputIndex >= a->outputCount()) return qpfErrBadOutput;
    a->exits[size_t(outputIndex)] = b;
    return qpfOK;
}

int qpfDeleteGoto(qpfHandleType* from, const char* outputName) {
    Block* a = E().block(from);
    if (!a) return qpfErrBadHandle;
    // The output is given by name here, not by index as in qpfCreateGoto. Clearing an output that
    // has no connection also succeeds.
    int i = a->outputIndex(outputName);
    if (i < 0) return qpfErrBadOutput;
    a->exits[size_t(i)] = nullptr;
    return qpfOK;
}

qpfHandleType* qpfGetGotoConnection(qpfHandleType* block, int outputIndex) {
    // Null stands for a bad handle, an index out of range and an output that leads nowhere alike.
    Block* a = E().block(block);
    if (!a || outputIndex < 0 || outputIndex >= int(a->exits.size())) return nullptr;
    return a->exits[size_t(outputIndex)];
}

int qpfGetPowerBlockInfo(qpfHandleType* h, PowerBlockInfo* info) {
    Block* b = E().block(h);
    if (!b || !info) return qpfErrBadHandle;
    if (b->type == TypeSuperBlockCall) {
        // The outputs follow the called page, so they are refreshed before being counted and
        // named. Output bits start at 1: the first output has index 0 and bit 1.
        refreshCustomOutputs(*b);
        // Its texts are the block's own, which outlive the info handed out.
        PowerBlockInfo ci{};
        ci.name = b->custom.c_str();
        ci.hint = "SuperBlock call";
        ci.bitmap = "SUPERBLOCK";
        ci.type = std::int16_t(b->type);
        ci.numOutputs = std::uint8_t(b->customOutputs.size());
        for (size_t i = 0; i < b->customOutputs.size(); ++i) {
            ci.outputs[i].name = b->customOutputs[i].c_str();
            ci.outputs[i].bit = std::uint8_t(i + 1);
        }
        *info = ci;
        return qpfOK;
    }
    // A block without a catalogue entry gives its custom name and type; the other fields are zero.
    if (!b->def) {
        *info = PowerBlockInfo{};
        info->name = b->custom.c_str();
        info->type = std::int16_t(b->type);
        return qpfOK;
    }
    // The caller's name is read before the whole info is overwritten. For an import, info->name
    // must therefore be set on entry, to the library's name or to null for the catalogue's name.
    const char* name = info->name;
    *info = b->def->info;
    // An imported application's info keeps the library's name.
    if (b->type == TypeImport && name) info->name = name;
    return qpfOK;
}

const qpfEngineBlockDesc* qpfGetPowerBlockInfo(qpfHandleType* h) {
    Program* p = E().program(h);
    if (!p) return nullptr;
    // Each call hands out one block of the main page, and a cursor kept in the program remembers
    // the place. The layout is built when the cursor is at 0, so a caller that stops halfway goes
    // on with the old layout next time.
    if (p->descCursor == 0) {
        // Lay the blocks out in flow order: columns by distance from Begin, rows in order.
        p->descs.clear();
        Page* m = p->mainPage();
        if (!m) return nullptr;
        std::vector<Block*> order;
        std::vector<int> depth;
        // Finding a block in the order also tells that it was already visited, which ends the walk
        // when connections form a loop.
        auto indexOf = [&](Block* b) {
            auto it = std::find(order.begin(), order.end(), b);
            return it == order.end() ? -1 : int(it - order.begin());
        };
        for (auto& b : m->blocks)
            if (b->type == TypeBegin && indexOf(b.get()) < 0) {
                order.push_back(b.get());
                depth.push_back(0);
            }
        // The list grows while it is walked, hence the index instead of an iterator. Blocks are
        // thus reached nearest first: if Begin leads to A and B, and A to C, the order is Begin,
        // A, B, C with depths 0, 1, 1, 2.
        for (size_t i = 0; i < order.size(); ++i)
            for (Block* x : order[i]->exits)
                if (x && indexOf(x) < 0) {
                    order.push_back(x);
                    depth.push_back(depth[i] + 1);
                }
        // Blocks that can't be reached from Begin are still listed, in column 0 below the ones
        // already there.
        for (auto& b : m->blocks)
            if (indexOf(b.get()) < 0) {
                order.push_back(b.get());
                depth.push_back(0);
            }
        std::vector<int> rows;
        for (size_t i = 0; i < order.size(); ++i) {
            size_t d = size_t(depth[i]);
            // rows counts the blocks placed so far in each column. In the example above, A gets
            // column 1, row 0 and B column 1, row 1.
            if (rows.size() <= d) rows.resize(d + 1, 0);
            qpfEngineBlockDesc desc{};
            desc.handle = order[i];
            desc.name = order[i]->name.c_str();
            desc.type = std::int16_t(order[i]->type);
            desc.customName = order[i]->custom.c_str();
            desc.column = std::int16_t(d);
            desc.row = std::int16_t(rows[d]++);
            p->descs.push_back(desc);
        }
    }
    while (p->descCursor < p->descs.size() && !p->descs[p->descCursor].handle) ++p->descCursor;
    // The null that ends the list also sets the cursor back, so the next call starts a new pass
    // with a fresh layout. Entries without a handle were skipped just before.
    if (p->descCursor >= p->descs.size()) {
        p->descCursor = 0;
        return nullptr;
    }
    return &p->descs[p->descCursor++];
}

int qpfUsesDefaultPowerBlockInfo(qpfHandleType* h) {
    Block* b = E().block(h);
    if (!b) return 1;
    return b->type == TypeSuperBlockCall || b->type == TypeCustom ? 0 : 1;
}

int qpfTurnObsoletePBPink(qpfHandleType* h) {
    Block* b = E().block(h);
    if (!b) return qpfErrBadHandle;
    b->obsolete = true;
    // A stored 0 makes qpfIsPowerBlockFinished answer no without looking at the block's entries.
    b->finished = 0;
    return qpfOK;
}

int qpfVerifyPBEntries(qpfHandleType* h) {
    Block* b = E().block(h);
    if (!b) return qpfErrBadHandle;
    refreshCustomOutputs(*b);
    // A SuperBlock call whose page no longer exists under the name it holds is reported as not
    // found.
    if (b->type == TypeSuperBlockCall && !b->page->program->findPage(b->custom))
        return qpfErrNotFound;
    return qpfOK;
}

int qpfIsPowerBlockFinished(qpfHandleType* h) {
    Block* b = E().block(h);
    if (!b) return 0;
    // A negative value means that no result is stored, and the entries are then checked. A stored
    // 0 or 1 takes precedence over that check.
    if (b->finished >= 0) return b->finished;
    return blockComplete(*b) ? 1 : 0;
}

int qpfIsPBComplete(qpfHandleType* h) { return qpfIsPowerBlockFinished(h); }

int qpfUpdatePBInfo(qpfHandleType* h) {
    Block* b = E().block(h);
    if (!b) return qpfErrBadHandle;
    refreshCustomOutputs(*b);
    notify(b->page->program, qpfNotifyBlockChanged, b);
    return qpfOK;
}

// Names that no block can have, "Main" and "Clipboard", count as reserved here too.
int qpfItsAReservedPB(const char* name) { return name && reservedType(name) ? 1 : 0; }

int qpfGetNumPBs() {
    Program* p = E().current;
    if (!p) return 0;
    int n = 0;
    for (auto& pg : p->pages) n += int(pg->blocks.size());
    return n;
}

// The array must have room for qpfGetNumPBs() handles, as no size is passed. Both calls go over
// the pages of the current program.
int qpfGetAllPBSymbols(qpfHandleType** handles) {
    Program* p = E().current;
    if (!p || !handles) return 0;
    int n = 0;
    for (auto& pg : p->pages)
        for (auto& b : pg->blocks) handles[n++] = b.get();
    return n;
}

const char* qpfGetSymbolName(qpfHandleType* h) {
    Engine& e = E();
    if (Block* b = e.block(h)) {
        // The full name is put together on request, so it is kept in the block for the returned
        // pointer to stay valid. The next call for the same block overwrites it.
        b->nameOut = b->engineName();
        return b->nameOut.c_str();
    }
    if (Page* pg = e.page(h)) return pg->name.c_str();
    if (Variable* v = e.variable(h)) return v->name.c_str();
    // The handle is checked to be alive before its kind is read, because a stale one may point to
    // freed memory.
    if (e.alive(h) && h->kind == qpfHandleType::Kind::Symbol)
        return static_cast<SymbolNode*>(h)->sym.name;
    return nullptr;
}

const char* qpfGetSBName(qpfHandleType* h) {
    Block* b = E().block(h);
    return b && b->type == TypeSuperBlockCall ? b->custom.c_str() : nullptr;
}

int qpfGetPBType(qpfHandleType* h) {
    Block* b = E().block(h);
    return b ? b->type : -1;
}

int qpfIsPBUseVariable(qpfHandleType* h, const char* variable) {
    Block* b = E().block(h);
    if (!b || !b->def || !variable || !*variable) return 0;
    // Just the entries that hold a variable are compared, and the match is exact. A block without
    // a catalogue entry has no list to search and gives 0.
    for (auto& s : b->def->symbols)
        if (s.kind == KindVariable && b->textValue(s) == variable) return 1;
    return 0;
}

int qpfIsPBUseVSentence(qpfHandleType* h, const char* sentence) {
    Block* b = E().block(h);
    if (!b || !b->def || !sentence || !*sentence) return 0;
    SymbolNode* s = b->page->program->findSymbol(sentence);
    if (!s || s->sym.Kind != qpfSymVoiceFaxItem) return 0;
    // The block stores the item's number, not its name, so the sentence is first turned into its
    // ItemID. The number 0 never counts as a match.
    for (auto& d : b->def->symbols)
        if (d.kind == KindItem && b->intValue(d) == s->sym.ItemID && s->sym.ItemID != 0) return 1;
    return 0;
}

int qpfIsPBInPage(qpfHandleType* h, const char* pageName) {
    Block* b = E().block(h);
    if (!b) return 0;
    // A null page name means the main page, here and in qpfIsPowerBlockNamed.
    return b->page->name == (pageName ? pageName : "Main") ? 1 : 0;
}

int qpfIsPowerBlockNamed(qpfHandleType* h, const char* pageName, const char* name) {
    Engine& e = E();
    Block* b = e.block(h);
    // A block of another program gives 0 even if page and name match. The name compared is the
    // plain one, without the page in front.
    if (!b || !name || !b->page || b->page->program != e.current) return 0;
    return b->page->name == (pageName ? pageName : "Main") && b->name == name ? 1 : 0;
}
