// The engine's clipboard: copies of blocks (with their data and the connections between
// them), pages, items and variables of one program, the conflict records the designer
// resolves, and the paste of all of it into the current page of another (or the same)
// program. Copies live in the clipboard program's pages: blocks copied by plain name on the
// page "Clipboard", blocks of a copied page on a page of that page's name.
#include "engine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

using namespace quillcore;

namespace {

// Both pointers are borrowed: the clipboard program owns the block and g_clip.records owns the
// record. Links are kept as names because their target may be copied later or not at all.
struct Copied {
    std::string key;     // the name it was copied under ("B" or "P$B")
    Block* block;        // the copy in the clipboard program
    std::string page;    // its source page
    bool pageBlock;      // part of a copied page
    TClipInfo* info;
    // Connections: output name -> target's source page and plain name.
    std::vector<std::tuple<std::string, std::string, std::string>> links;
};

// The two TClipInfoList members point into the arrays all and conflicts, which in turn point into
// records. A list must be set again whenever its array has changed.
struct ClipState {
    int type = 0;
    std::vector<std::unique_ptr<TClipInfo>> records;
    std::vector<TClipInfo*> all, conflicts;
    TClipInfoList allList, conflictList;
    std::vector<Copied> blocks;
    std::map<std::string, int> pages;      // copied pages and their kinds
    std::set<std::string> enginePages;     // clipboard pages the engine made itself
    std::vector<std::pair<std::string, std::string>> variables;  // name, initial
    std::map<std::string, int> variableTypes;
    std::string copiedPage;
    bool pasteSuper = false;
    std::set<std::string> leftOut;  // copies the last paste did not paste
} g_clip;

Engine& E() { return Engine::get(); }

Program& store() { return clipboardStore(); }

// Kinds in use are 1 block, 2 page, 3 voice or fax item, 4 other symbol, 5 library and 6 variable.
// Name and kind together identify a record, so a page and a block may share a name. A repeated
// call returns the first record and leaves its media and item number alone.
TClipInfo* addRecord(const std::string& name, int kind, int media, int itemId) {
    for (auto& r : g_clip.records)
        if (name == r->name && r->kind == kind) return r.get();
    auto r = std::make_unique<TClipInfo>();
    std::memset(r.get(), 0, sizeof(TClipInfo));
    // The memset has zeroed the last byte, so a name that is cut here still ends properly.
    std::strncpy(r->name, name.c_str(), sizeof r->name - 1);
    r->kind = std::int16_t(kind);
    r->media = media;
    r->itemId = itemId;
    r->newId = -1;
    g_clip.records.push_back(std::move(r));
    g_clip.all.push_back(g_clip.records.back().get());
    // The push_back may have moved the array, so the pointer and count are taken anew.
    g_clip.allList = {g_clip.all.data(), int(g_clip.all.size())};
    return g_clip.records.back().get();
}

TClipInfo* findRecord(const std::string& name, int kind) {
    for (auto& r : g_clip.records)
        if (name == r->name && r->kind == kind) return r.get();
    return nullptr;
}

// Finds or makes a page of the clipboard program. Only pages made here enter enginePages, which is
// how qpfEmptyClipboard tells them from pages that it must keep.
Page& clipPage(const std::string& name, int kind) {
    Program& s = store();
    if (Page* p = s.findPage(name)) return *p;
    auto pg = std::make_unique<Page>();
    pg->program = &s;
    pg->name = name;
    pg->kind = kind;
    pg->flag = 1;
    Page* raw = pg.get();
    s.pages.push_back(std::move(pg));
    E().add(raw);
    g_clip.enginePages.insert(name);
    return *raw;
}

// Without a record or a new name in it, the page keeps its name.
std::string newPageName(const std::string& page) {
    TClipInfo* r = findRecord(page, 2);
    return r && r->newName[0] ? std::string(r->newName) : page;
}

// The name a copied block is pasted under (plain).
std::string newBlockName(const Copied& c) {
    return c.info && c.info->newName[0] ? std::string(c.info->newName) : c.block->name;
}

// A copied page may lack a record, since qpfPageToCopy does not make one; it then counts as
// pasted, as there is no skip mark to stop it.
bool pagePasted(const std::string& page) {
    TClipInfo* r = findRecord(page, 2);
    return g_clip.pages.count(page) && (!r || !r->skip);
}

bool fixedType(int t) {
    return t == TypeBegin || t == TypeEnd || t == TypeContinue || t == TypeRotary;
}

// Reads the number after the last point, or from the start if there is none: "tools.42" and "42"
// both give 42. Text without a number there gives 0.
long libraryId(const std::string& lib) {
    size_t dot = lib.rfind('.');
    return std::atol(lib.c_str() + (dot == std::string::npos ? 0 : dot + 1));
}

}  // namespace

// An entry holds a bare pointer to its copy, so it must go when that block is deleted, or the next
// paste would read freed memory. The block's record stays in the list.
void quillcore::forgetCopy(const Block& copy) {
    auto& v = g_clip.blocks;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& c) { return c.block == &copy; }), v.end());
}

int qpfEmptyClipboard() {
    Engine& e = E();
    if (e.clipboard) {
        Program& s = *e.clipboard;
        for (auto& pg : s.pages) {
            // The blocks are handed to remove while they still exist, because clearBlocks comes
            // next.
            for (auto& b : pg->blocks) e.remove(b.get());
            pg->clearBlocks();
        }
        // Reads enginePages, so g_clip must not be reset before this is done.
        auto it = std::remove_if(s.pages.begin(), s.pages.end(), [&](auto& pg) {
            if (!g_clip.enginePages.count(pg->name)) return false;
            e.remove(pg.get());
            return true;
        });
        s.pages.erase(it, s.pages.end());
    }
    // The clip type is carried over the reset, so a type set before emptying still holds
    // afterwards.
    int type = g_clip.type;
    g_clip = ClipState{};
    g_clip.type = type;
    return qpfOK;
}

int qpfSetClipType(int type) {
    g_clip.type = type;
    return qpfOK;
}

int qpfCopyPowerblocks(const char* engineName) {
    Engine& e = E();
    Program* src = e.current;
    if (!src || src == e.clipboard.get()) return qpfErrNoProgram;
    Block* b = static_cast<Block*>(qpfFindPowerBlock(engineName, 1, 0));
    if (!b) return qpfErrNotFound;
    std::string key = engineName;
    size_t d = key.find('$');
    // The page part counts only if the page is already among the copied ones, so qpfPageToCopy or
    // qpfAddSymToClipboard must run before its blocks are copied. Otherwise "P$B" is taken as a
    // single block and goes to the page "Clipboard" as B.
    bool pageBlock = d != std::string::npos && g_clip.pages.count(key.substr(0, d));
    Page& dest = pageBlock ? clipPage(key.substr(0, d), g_clip.pages[key.substr(0, d)])
                           : clipPage("Clipboard", 1);
    // A second copy under the same name replaces the first.
    if (Block* old = dest.find(b->name)) {
        // The entry is dropped before its block is deleted, because it is found by the block's
        // address. The record remains, and addRecord finds it again for the same key.
        g_clip.blocks.erase(std::remove_if(g_clip.blocks.begin(), g_clip.blocks.end(),
                                           [&](auto& c) { return c.block == old; }),
                            g_clip.blocks.end());
        qpfDeletePowerBlock(old, 0);
    }
    Block* copy = makeBlock(dest, b->type, b->name, b->custom);
    if (!copy) return qpfErrBadType;
    copy->copyDataFrom(*b);
    copy->finished = b->finished;
    copy->obsolete = b->obsolete;
    Copied c{key, copy, b->page->name, pageBlock, addRecord(key, 1, -1, 0), {}};
    // Keeps the output's name, not its index, as the paste looks the index up again in the new
    // block. The target is named by source page and plain name, since its copy may not exist yet.
    for (int i = 0; i < int(b->exits.size()); ++i)
        if (Block* t = b->exits[size_t(i)])
            c.links.emplace_back(b->outputName(i), t->page->name, t->name);
    g_clip.blocks.push_back(std::move(c));
    // Only an unset type becomes 1; one chosen through qpfSetClipType is kept.
    if (g_clip.type == 0) g_clip.type = 1;
    return qpfOK;
}

// The first match decides: page, then symbol, variable, library. Symbols and libraries leave just
// a record, while a variable's type and initial value are stored as well, because the paste
// creates variables itself.
int qpfAddSymToClipboard(const char* name) {
    Program* src = E().current;
    if (!src || !name) return qpfErrNoProgram;
    std::string n = name;
    if (Page* pg = src->findPage(n)) {
        g_clip.pages[n] = pg->kind;
        clipPage(n, pg->kind);
        TClipInfo* r = addRecord(n, 2, -1, 0);
        r->pageKind = std::int16_t(pg->kind);
        return qpfOK;
    }
    if (SymbolNode* s = src->findSymbol(n)) {
        int media = -1;
        if (s->sym.Kind == qpfSymVoiceFaxItem && s->sym.Variable)
            media = static_cast<ItemDataBlock*>(s->sym.Variable)->media;
        addRecord(n, s->sym.Kind == qpfSymVoiceFaxItem ? 3 : 4, media, s->sym.ItemID);
        return qpfOK;
    }
    if (Variable* v = src->findVariable(n)) {
        g_clip.variables.emplace_back(v->name, v->initial);
        g_clip.variableTypes[v->name] = v->info.type;
        addRecord(n, 6, -1, 0);
        return qpfOK;
    }
    if (src->findLibrary(n)) {
        addRecord(n, 5, -1, 0);
        return qpfOK;
    }
    return qpfErrNotFound;
}

// Answers 1 if the block calls a page that exists in its own program, and gives that page's name.
int qpfCheckForSuperVerInCopy(const char* engineName, char* pageName) {
    Block* b = static_cast<Block*>(qpfFindPowerBlock(engineName, 1, 0));
    if (!b || b->type != TypeSuperBlockCall || !b->page->program->findPage(b->custom)) return 0;
    if (pageName) {
        // The caller's buffer needs 128 characters whatever the length of the name, because
        // strncpy fills the rest with zeros.
        std::strncpy(pageName, b->custom.c_str(), 127);
        pageName[127] = 0;
    }
    return 1;
}

// A call with start set marks the page before its blocks are copied; the call with 0 completes it,
// after which qpfCanIPaste answers 1 for kind 1. A page that is not found is entered as kind 1.
int qpfPageToCopy(const char* pageName, int start) {
    if (!pageName) return qpfErrNoPage;
    if (start) {
        Program* src = E().current;
        Page* pg = src ? src->findPage(pageName) : nullptr;
        g_clip.pages[pageName] = pg ? pg->kind : 1;
    } else {
        g_clip.copiedPage = pageName;
    }
    return qpfOK;
}

int qpfCanIPaste(int kind) {
    if (kind == 1) return !g_clip.copiedPage.empty() && g_clip.pages.count(g_clip.copiedPage) ? 1 : 0;
    // One copied block of either sort is enough here, including a block of a copied page.
    return g_clip.blocks.empty() ? 0 : 1;
}

int qpfSetupPasteSuperVerBlock(int on) {
    g_clip.pasteSuper = on != 0;
    return qpfOK;
}

int qpfIsSuperBeingPasted(const char* pageName) {
    if (!pageName) return 0;
    std::string n = pageName;
    if (n == "Clipboard")
        return std::any_of(g_clip.blocks.begin(), g_clip.blocks.end(),
                           [](auto& c) { return !c.pageBlock; }) ? 1 : 0;
    return pagePasted(n) ? 1 : 0;
}

// An empty out means that the name does not change. With page P renamed to Q and block P$B renamed
// to C, "P$B" gives "Q$C" and "P$X" gives "Q$X". The buffer must hold 128 characters.
int qpfWhatIsNewName(const char* name, char* out) {
    if (!out) return qpfErrBadName;
    out[0] = 0;
    if (!name) return qpfOK;
    std::string n = name, result;
    size_t d = n.find('$');
    if (d != std::string::npos) {
        std::string page = n.substr(0, d), plain = n.substr(d + 1);
        TClipInfo* r = findRecord(n, 1);
        std::string np = newPageName(page);
        std::string nb = r && r->newName[0] ? std::string(r->newName) : plain;
        result = np + "$" + nb;
    } else if (g_clip.leftOut.count(n)) {
        result = "$" + n;  // no block has this name: a lookup finds nothing
    } else if (TClipInfo* r = findRecord(n, 1); r && r->newName[0]) {
        result = r->newName;
    } else {
        // A plain name that is no renamed block may still be that of a renamed page.
        result = newPageName(n);
    }
    if (result != n) {
        std::strncpy(out, result.c_str(), 127);
        out[127] = 0;
    }
    return qpfOK;
}

// Lists the copies that clash with the current program and answers their number. Blocks, pages and
// voice or fax items are tested; the other kinds are not listed.
int qpfGetAllNameConflicts(TClipInfoList& list) {
    Engine& e = E();
    Program* t = e.current;
    Page* page = e.currentPage();
    g_clip.conflicts.clear();
    // Skip marks and new names set before this call are lost, so conflicts must be resolved
    // between it and the paste.
    for (auto& r : g_clip.records) {
        r->skip = 0;
        r->endMark = 0;
        r->replace = 0;
        r->newName[0] = 0;
        r->newId = -1;
    }
    if (t && page) {
        for (auto& r : g_clip.records) {
            std::string n = r->name;
            bool conflict = false;
            if (r->kind == 1) {
                // Blocks of a copied page are not tested, since they go onto that page and the
                // page's own name is tested as kind 2.
                auto it = std::find_if(g_clip.blocks.begin(), g_clip.blocks.end(),
                                       [&](auto& c) { return c.info == r.get(); });
                if (it != g_clip.blocks.end() && !it->pageBlock)
                    conflict = page->find(it->block->name) ||
                               t->nameInUse(page->isMain() ? it->block->name
                                                           : page->name + "$" + it->block->name);
            } else if (r->kind == 2) {
                conflict = t->nameInUse(n);
            } else if (r->kind == 3) {
                conflict = t->findSymbol(n) != nullptr;
                // Even under a free name an item conflicts if the program has one with the same
                // number and media.
                for (auto& s : t->symbols)
                    if (s->sym.Kind == qpfSymVoiceFaxItem && s->sym.ItemID == r->itemId &&
                        s->sym.Variable &&
                        static_cast<ItemDataBlock*>(s->sym.Variable)->media == r->media)
                        conflict = true;
            }
            if (conflict) g_clip.conflicts.push_back(r.get());
        }
    }
    // The list shares the conflicts array, so it holds only until the next call or until the
    // clipboard is emptied.
    g_clip.conflictList = {g_clip.conflicts.data(), int(g_clip.conflicts.size())};
    list = g_clip.conflictList;
    return list.count;
}

// The address stays the same for the whole run, but the contents change when a record is added or
// the clipboard is emptied.
TClipInfoList* qpfGetClipboardList() { return &g_clip.allList; }

// Plans each copy, checks the names, then makes pages, blocks, connections and variables in that
// order. The checks come before any change, so a name they refuse leaves the program as it was.
int qpfPastePowerblocks(int mode, long applicationId) {
    Engine& e = E();
    Program* t = e.current;
    Page* target = e.currentPage();
    if (!t || !target || t == e.clipboard.get()) return qpfErrNoProgram;
    if (g_clip.blocks.empty() && g_clip.pages.empty()) return qpfErrClipboard;

    // Where each copy goes and under which name; fixed blocks that the target page has
    // already (its End) are not pasted again: connections to them go to the target's own.
    struct Plan {
        Copied* c;
        Page* page = nullptr;      // null until its page exists
        std::string pageName, name;
        bool paste = true;
    };
    std::vector<Plan> plans;
    for (auto& c : g_clip.blocks) {
        Plan p;
        p.c = &c;
        if (c.pageBlock) {
            p.paste = pagePasted(c.page);
            p.pageName = newPageName(c.page);
        } else {
            if (mode == 1) p.paste = false;  // a page paste leaves the block clipboard alone
            p.pageName = target->name;
        }
        p.name = newBlockName(c);
        if (c.info && (c.info->skip || c.info->endMark)) p.paste = false;
        // An import whose custom text ends in the given id is left out. Id 0 turns the test off,
        // since text without a number gives 0 too.
        if (c.block->type == TypeImport && applicationId && libraryId(c.block->custom) == applicationId)
            p.paste = false;
        plans.push_back(p);
    }
    // Check every name before changing anything.
    std::set<std::string> taken;
    for (auto& p : plans) {
        if (!p.paste) continue;
        Page* pg = t->findPage(p.pageName);
        // A page that does not exist yet gives null here, as it can hold no block of that name.
        if (Block* existing = pg ? pg->find(p.name) : nullptr) {
            if (fixedType(existing->type) && existing->type == p.c->block->type) {
                p.paste = false;  // the target's own Begin, End, Continue or Rotary
                continue;
            }
            return qpfErrNameInUse;
        }
        std::string engineName = p.pageName == "Main" ? p.name : p.pageName + "$" + p.name;
        // The set catches two copies that would get the same engine name, which nameInUse cannot
        // see because neither exists yet.
        if (!validName(p.name) || !taken.insert(engineName).second || t->nameInUse(engineName))
            return qpfErrNameInUse;
    }
    for (auto& [name, kind] : g_clip.pages)
        if (pagePasted(name) && !validPageName(newPageName(name))) return qpfErrBadName;
    // Pages the designer did not make for the paste are made here.
    for (auto& [name, kind] : g_clip.pages)
        if (pagePasted(name) && !t->findPage(newPageName(name))) {
            // Put back after the call, so that making a page does not change the page the program
            // is on.
            Page* keep = t->current;
            if (!qpfCreatePage(newPageName(name).c_str(), kind, 0)) return qpfErrNameInUse;
            t->current = keep;
        }
    // Tells qpfWhatIsNewName which copies are missing after this paste, including fixed blocks
    // replaced by the target's own.
    g_clip.leftOut.clear();
    for (auto& p : plans)
        if (!p.paste) g_clip.leftOut.insert(p.c->key);
    std::map<std::pair<std::string, std::string>, Block*> made;  // (source page, name) -> new
    for (auto& p : plans) {
        Page* pg = t->findPage(p.pageName);
        if (!pg) continue;
        if (!p.paste) {
            // The target's own fixed block stands in for the copy, so the second pass can connect
            // to it.
            if (Block* own = pg->find(p.name); own && fixedType(own->type))
                made[{p.c->page, p.c->block->name}] = own;
            continue;
        }
        std::string custom = p.c->block->custom;
        // A call must follow a page pasted along with it: if P is pasted as Q, custom text P
        // becomes Q.
        if (p.c->block->type == TypeSuperBlockCall && pagePasted(custom)) custom = newPageName(custom);
        Block* nb = makeBlock(*pg, p.c->block->type, p.name, custom);
        if (!nb) continue;
        nb->copyDataFrom(*p.c->block);
        nb->finished = p.c->block->finished;
        nb->obsolete = p.c->block->obsolete;
        made[{p.c->page, p.c->block->name}] = nb;
    }
    // Needs a pass of its own, because a link may lead to a block made later in the first one.
    for (auto& p : plans) {
        auto it = made.find({p.c->page, p.c->block->name});
        // The target's own fixed blocks are in made as well, but their exits must stay as they
        // are.
        if (it == made.end() || !p.paste) continue;
        Block* from = it->second;
        for (auto& [output, tpage, tname] : p.c->links) {
            Block* to = nullptr;
            // A link whose target was not copied still connects if the new page has a fixed block
            // of that name; otherwise the exit is left alone.
            auto m = made.find({tpage, tname});
            if (m != made.end()) to = m->second;
            else if (Block* own = from->page->find(tname); own && fixedType(own->type)) to = own;
            int idx = from->outputIndex(output.c_str());
            // Connections stay within one page, so a link is dropped if its ends landed on
            // different pages or if the new block lacks that output.
            if (to && idx >= 0 && to->page == from->page) from->exits[size_t(idx)] = to;
        }
    }
    for (auto& pg : t->pages)
        for (auto& b : pg->blocks) refreshCustomOutputs(*b);
    for (auto& [name, initial] : g_clip.variables) {
        TClipInfo* r = findRecord(name, 6);
        // A taken name is passed over without an error, so the target's variable keeps its own
        // type and value.
        if (!t->nameInUse(name) && !(r && r->skip)) {
            Program* keep = e.current;
            // qpfAddVariable takes no program, so the current one is set around the call and then
            // restored.
            e.current = t;
            qpfAddVariable(name.c_str(), g_clip.variableTypes[name], initial.c_str());
            e.current = keep;
        }
    }
    // Comes last, so that whoever is told finds blocks, connections and variables complete.
    notify(t, qpfNotifyRefresh);
    return qpfOK;
}
