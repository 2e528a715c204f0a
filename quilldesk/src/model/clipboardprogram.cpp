// Copying switches the engine to the source program and back; pasting to the target. The
// engine pastes its own copies first; the model then wraps each engine block it pasted.
#include "model/clipboardprogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/modelhooks.h"
#include "vzcommon/vzfault.h"

namespace {

// Fault number that Paste reports when an imported application carries the same id as the program
// it is being pasted into.
constexpr int kImportPasteRefused = 8107;

// Strips the page part of an engine name by cutting after the first "$": "Tax$Calc" gives "Calc",
// and a main page name such as "Calc" comes back unchanged.
std::string AfterDollar(const std::string& s)
{
    std::size_t d = s.find('$');
    return d == std::string::npos ? s : s.substr(d + 1);
}

// The text after the last "." of an imported application's name: its id.
std::string IdPartOf(const std::string& customType)
{
    // The last dot counts, so "Rates.42" gives "42" and "A.B.7" gives "7". A name without a dot
    // gives an empty string.
    std::size_t dot = customType.rfind('.');
    return dot == std::string::npos ? std::string() : customType.substr(dot + 1);
}

// Compares names exactly, including case. The scan stops at the returned count or at a null entry,
// whichever comes first, and a null list counts as no imports.
bool Imports(Program* p, const std::string& library)
{
    const char** libs = nullptr;
    int n = qpfGetRLList(p->handle, &libs);
    for (int i = 0; libs && i < n && libs[i]; ++i)
        if (library == libs[i])
            return true;
    return false;
}

// The name of what the block calls: its own customType first, then the name in its info, then "".
// The result is never null, but it points into the block or its info and lasts only as long as
// that text does.
const char* InfoName(const PowerBlock* b)
{
    if (!b->customType.empty())
        return b->customType.c_str();
    return b->info && b->info->name ? b->info->name : "";
}

// Removes a block from the caller's list again when the copy ends, whichever way it ends.
struct TemporaryMember {
    std::vector<PowerBlock*>& list;
    PowerBlock* block = nullptr;
    ~TemporaryMember()
    {
        // With block left null the destructor does nothing. CopyBlocks sets it only after it has
        // added the block itself, so a block the caller had selected stays in the list.
        if (!block)
            return;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == block) {
                list.erase(it);
                break;
            }
    }
};

} // namespace

// The name the engine gives a copied block or page in the paste. When the engine writes nothing
// into the buffer, the name passed in is returned, so callers can use the result for lookups
// without testing it.
std::string ClipboardNewName(const std::string& name)
{
    char out[128] = "";
    qpfWhatIsNewName(name.c_str(), out);
    return out[0] ? std::string(out) : name;
}

// The model block over the engine block h that a paste made from the copy b: the engine's
// current info with the copy's output settings (custom blocks share the copy's info), and
// the copy's description, shown outputs, groups and called page, which is the pasted page
// when the paste brought it along. Null when memory ran out.
static PowerBlock* MakePastedBlock(Program* t, Page* page, PowerBlock* b, qpfHandleType* h, const std::string& engineName,
                                   std::int32_t x, std::int32_t y, const PowerBlock* source)
{
    PowerBlockInfo* info = nullptr;
    if (b->type >= -99) {
        info = new (std::nothrow) PowerBlockInfo(*b->info);
        if (!info)
            return nullptr;
        // The engine call may overwrite the whole info, so the outputs of the copy are put back
        // after it. In the other order the user's output settings could be lost.
        qpfGetPowerBlockInfo(h, info);
        std::memcpy(info->outputs, b->info->outputs, sizeof info->outputs);
    }
    int retry = 0;
    auto* block = new (std::nothrow)
        PowerBlock(page, AfterDollar(engineName).c_str(), info ? info : b->info, b->icon, x, y, retry, h, 0, source);
    if (!block) {
        delete info;
        return nullptr;
    }
    if (info)
        block->flags |= BlockOwnsInfo;
    block->description = b->description;
    block->visibleOutputs = b->visibleOutputs;
    block->expandedGroups = b->expandedGroups;
    // If the called page "Tax" was pasted as "Tax1", the target has a page "Tax1" and the call
    // follows it; otherwise the call keeps the name "Tax". ReloadInfo comes last because
    // customType has to name the final page first.
    if (b->type == SuperBlockCallType) {
        std::string called = ClipboardNewName(b->customType);
        block->customType = t->FindPage(called.c_str()) ? called : b->customType;
        block->ReloadInfo(false);
    }
    return block;
}

// Accepts a plain file name only: an empty name, either kind of slash, or two dots in a row is
// refused. "TAX.RLL" passes, "sub/TAX.RLL" does not. Both copying and pasting ask this before they
// hand a name to qpfImportRLL.
bool IsSafeLibraryName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

ClipboardProgram::ClipboardProgram() : Program("Clipboard", 1)
{
    // Without an engine program no clipboard page is made, which is why the copy and paste methods
    // test clipboardPage_ before they start.
    if (!handle)
        return;
    clipboardPage_ = new Page(this, "Clipboard", MainPageType, 0);
    clipboardPage_->owner = this;
    pages.push_front(clipboardPage_);
}

ClipboardProgram::~ClipboardProgram()
{
    id = -1; // the pages go without engine calls; the engine drops the program itself
    for (Page* page : pages)
        delete page;
    // The base class destructor runs after this one and must not meet pointers to pages already
    // deleted.
    pages.clear();
}

// Returns the clipboard to its starting state. The clipboard page itself is kept and only its
// contents go, so clipboardPage_ stays valid for the next copy.
int ClipboardProgram::Empty()
{
    qpfEmptyClipboard();
    if (clipboardPage_) {
        // Copies are engine-free: deleting them makes no engine call.
        for (PowerBlock* b : clipboardPage_->blocks)
            delete b;
        clipboardPage_->blocks.clear();
        for (VZTextUI* n : clipboardPage_->textNotes)
            delete n;
        clipboardPage_->textNotes.clear();
    }
    for (auto it = pages.begin(); it != pages.end();) {
        Page* page = *it;
        if (page == clipboardPage_) {
            ++it;
            continue;
        }
        // The page leaves the list before it is deleted, so the list holds no dead pointer while
        // the page's destructor runs, and erase supplies the next valid iterator.
        it = pages.erase(it);
        delete page;
    }
    for (GroupIcon* g : importGroups)
        delete g;
    importGroups.clear();
    // The list is fetched again after each removal and its first entry taken, since a removal
    // changes it. A failed removal ends the loop, which would otherwise meet the same first entry
    // for ever.
    for (const char** libs = nullptr; qpfGetRLList(handle, &libs) > 0 && libs && libs[0];)
        if (qpfRemoveRLL(handle, libs[0]) != 0)
            break;
    // Released only now because the deleted copies were built on these infos.
    infos_.clear();
    sourceProgramId = -1;
    holdsVerificationEnd = 0;
    copiedPage = nullptr;
    modified = 0;
    return 0;
}

// The clipboard keeps ownership: the returned pointer stays valid until Empty clears infos_, and
// adding more infos does not move it, as each has its own allocation. A null info gives one filled
// with zeros.
PowerBlockInfo* ClipboardProgram::CopyInfo(const PowerBlockInfo* info)
{
    auto copy = std::make_unique<PowerBlockInfo>();
    if (info)
        *copy = *info;
    else
        std::memset(copy.get(), 0, sizeof(PowerBlockInfo));
    infos_.push_back(std::move(copy));
    return infos_.back().get();
}

// Keeps the top left corner of everything copied. Items at (40, 90) and (70, 20) give the origin
// (40, 20), a point where no item need lie. The first item replaces whatever an earlier copy left
// behind.
void ClipboardProgram::TrackOrigin(std::int32_t x, std::int32_t y, bool& first)
{
    if (first) {
        originX = x;
        originY = y;
        first = false;
        return;
    }
    originX = std::min(originX, x);
    originY = std::min(originY, y);
}

// Builds the model copy of b over the engine block h and puts it on the given page. The info is
// duplicated through CopyInfo, so later changes to the source block's info do not reach the copy.
// Returns null when memory runs out.
PowerBlock* ClipboardProgram::MakeCopy(Page* on, const PowerBlock* b, const std::string& name, qpfHandleType* h,
                                       bool keepShown)
{
    PowerBlockInfo* info = CopyInfo(b->info);
    int retry = 0;
    auto* copy = new (std::nothrow)
        PowerBlock(on, name.c_str(), info, b->icon, b->x, b->y, retry, h, 1, keepShown ? b : nullptr);
    if (!copy)
        return nullptr;
    copy->description = b->description;
    copy->visibleOutputs = b->visibleOutputs;
    copy->expandedGroups = b->expandedGroups;
    if (!b->customType.empty()) {
        copy->customType = b->customType;
        // CopyInfo copied only the pointer, so the name still refers to text outside the copy. It
        // is pointed at the copy's own string, which therefore must not change or go while the
        // info is in use.
        info->name = copy->customType.c_str();
    }
    copy->owner = on;
    on->blocks.push_front(copy); // the clipboard program is never marked modified
    return copy;
}

// Takes the text before the first dot as the library: "TAX.Compute" leads to "TAX.RLL". False
// means the name was refused or the library is already there; true means an import was tried, even
// if the engine returned no name for it.
bool ClipboardProgram::ImportLibraryOfCall(const std::string& callName, Program* source)
{
    std::string library = callName;
    std::size_t dot = library.find('.');
    library = (dot == std::string::npos ? library : library.substr(0, dot)) + ".RLL";
    if (!IsSafeLibraryName(library) || FindImportGroup(library.c_str()))
        return false;
    Activate();
    if (const char* imported = qpfImportRLL(handle, library.c_str(), nullptr))
        EnsureImportGroup(imported);
    // The import needed the clipboard program active, while the copying that called this goes on
    // in the source.
    if (source)
        source->Activate();
    return true;
}

// Copies the selected blocks of one page in three steps: the pages and libraries their calls need,
// then the blocks, then the gotos between the copies. The first engine error ends the copy and is
// returned, with what was copied until then left on the clipboard.
int ClipboardProgram::CopyBlocks(std::vector<PowerBlock*>& blocks, Page* page)
{
    if (!page || !clipboardPage_)
        return qpfErrNoPage;
    Program* source = page->GetProgram();
    sourceProgramId = source->GetId();
    TemporaryMember end{blocks};
    PowerBlock* endBlock = page->FindPowerBlock("End");
    // End joins the copy even when it is not selected, because RestoreGotos keeps a goto only if
    // its target has a copy too.
    if (endBlock && std::find(blocks.begin(), blocks.end(), endBlock) == blocks.end()) {
        blocks.push_back(endBlock);
        end.block = endBlock;
    }
    source->Activate();
    page->Activate();
    for (PowerBlock* b : blocks) {
        if (b->type != SuperBlockCallType)
            continue;
        if (Page* called = source->FindPage(InfoName(b))) {
            if (int r = CopySuperBlockPage(called, page))
                return r;
        } else {
            ImportLibraryOfCall(InfoName(b), source);
        }
    }
    page->Activate();
    bool first = true;
    for (PowerBlock* b : blocks) {
        TrackOrigin(b->x, b->y, first);
        if (b->type == VerificationEndType)
            holdsVerificationEnd = 1;
        char calledPage[128] = "";
        if (qpfCheckForSuperVerInCopy(b->name.c_str(), calledPage))
            if (Page* called = source->FindPage(calledPage))
                if (int r = CopySuperBlockPage(called, page))
                    return r;
        // CopySuperBlockPage may have changed the engine's state and left the clip type at 2, so
        // the page and type 1 are set again for each block before the engine copies it.
        page->Activate();
        qpfSetClipType(1);
        if (int r = qpfCopyPowerblocks(b->name.c_str()))
            return r;
        if (qpfHandleType* h = qpfFindPowerBlock(b->name.c_str(), 1, 1))
            MakeCopy(clipboardPage_, b, b->name, h, true);
        if (b->handle)
            Hooks().CopyBlockReferencesToClipboard(b);
        if (b->type == ImportedAppCallType)
            Hooks().CopyImportToClipboard(b->customType.c_str());
    }
    // Has to wait until all blocks are copied, as a goto may lead to a block later in the list.
    RestoreGotos(page);
    return 0;
}

// A nonzero afterBlocks means CopyBlocks has just run: its origin is extended instead of
// restarted. With blocks at origin (40, 20), a note at (10, 50) moves it to (10, 20). With zero,
// the notes are a copy of their own and set the source program and clip type themselves.
int ClipboardProgram::CopyTextNotes(const std::vector<UIObject*>& objects, Page* page, int afterBlocks)
{
    if (!page || !clipboardPage_)
        return 0;
    bool first = !afterBlocks;
    if (!afterBlocks) {
        sourceProgramId = page->GetProgram()->GetId();
        qpfSetClipType(1);
    }
    for (UIObject* o : objects) {
        if (o->isA() != TextNoteClassId)
            continue;
        auto* note = static_cast<VZTextUI*>(o);
        TrackOrigin(note->left, note->top, first);
        auto* copy = new (std::nothrow)
            VZTextUI(clipboardPage_, note->left, note->right, note->top, note->bottom, note->font);
        if (!copy)
            continue;
        copy->text = note->text;
        clipboardPage_->textNotes.push_front(copy);
    }
    return 0;
}

// Walking backwards while adding at the front keeps the order: notes 1, 2, 3 are added as 3, 2, 1
// and end up as 1, 2, 3.
void ClipboardProgram::CopyNotesOfPage(Page* from, Page* to)
{
    for (auto it = from->textNotes.rbegin(); it != from->textNotes.rend(); ++it) {
        VZTextUI* n = *it;
        auto* copy = new (std::nothrow) VZTextUI(to, n->left, n->right, n->top, n->bottom, n->font);
        if (!copy)
            continue;
        copy->text = n->text;
        to->textNotes.push_front(copy);
    }
}

// Copies a whole called page and, by recursion, the pages it calls in turn. A page already on the
// clipboard returns 0 at once, so callers may ask for the same page repeatedly.
int ClipboardProgram::CopySuperBlockPage(Page* page, Page* startPage)
{
    if (!page || FindPage(page->name.c_str()))
        return 0;
    Program* source = page->GetProgram();
    source->Activate();
    qpfPageToCopy(page->name.c_str(), 1);
    Activate();
    auto* copy = new (std::nothrow) Page(this, page->name.c_str(), page->type, 1);
    // A page the engine did not create is dropped, and the source is made active again before the
    // error goes back.
    if (!copy || !copy->handle) {
        delete copy;
        source->Activate();
        return qpfErrNoPage;
    }
    copy->description = page->description;
    source->Activate();
    qpfSetClipType(2);
    qpfAddSymToClipboard(page->name.c_str());
    copy->owner = this;
    // The page must be listed before its blocks are walked. If two pages call each other, the
    // inner call then finds the first page and stops, where otherwise the recursion would not end.
    pages.push_front(copy);

    for (auto it = page->blocks.rbegin(); it != page->blocks.rend(); ++it) {
        PowerBlock* b = *it;
        if (b->type == SuperBlockCallType) {
            Page* called = source->FindPage(InfoName(b));
            if (called && !FindPage(called->name.c_str())) {
                if (int r = CopySuperBlockPage(called, startPage))
                    return r;
            } else if (!called) {
                ImportLibraryOfCall(InfoName(b), source);
            }
        }
        // Off the main page the engine knows a block as page and name together, so "Calc" on page
        // "Tax" is looked up as "Tax$Calc".
        std::string n = copy->name + "$" + b->name;
        char calledPage[128] = "";
        if (qpfCheckForSuperVerInCopy(n.c_str(), calledPage))
            if (Page* called = source->FindPage(calledPage))
                if (int r = CopySuperBlockPage(called, startPage))
                    return r;
        source->Activate();
        if (int r = qpfCopyPowerblocks(n.c_str()))
            return r;
        n = ClipboardNewName(n);
        qpfHandleType* h = qpfFindPowerBlock(n.c_str(), 1, 1);
        if (!h)
            continue;
        if (PowerBlock* c = MakeCopy(copy, b, b->name, h, false))
            qpfGetPowerBlockInfo(h, c->info);
    }
    CopyNotesOfPage(page, copy);
    source->Activate();
    return 0;
}

// Gives the copied blocks model gotos, matched by block name against the source. With A to B to C
// in the source and only A and B copied, A to B is kept and B to C is dropped. Outputs that
// already have a goto are passed over.
int ClipboardProgram::RestoreGotos(Page* startPage)
{
    Program* source = startPage->GetProgram();
    for (Page* c : pages) {
        Page* from = source->FindPage(ClipboardNewName(c->name).c_str());
        // The clipboard page always stands for startPage, even if the source happens to have a
        // page of the same name. Other pages match their source page by name and fall back to
        // startPage.
        if (!from || c == clipboardPage_)
            from = c == clipboardPage_ ? startPage : from ? from : startPage;
        for (PowerBlock* b : c->blocks) {
            PowerBlock* original = from->FindPowerBlock(b->name.c_str());
            if (!original || b->type == SuperBlockCallType)
                continue;
            for (Goto* g : original->gotos) {
                if (!g->target || b->FindGoto(g->outputName.c_str()))
                    continue;
                PowerBlock* to = c->FindPowerBlock(g->target->name.c_str());
                if (!to)
                    continue;
                auto* ng = new (std::nothrow) Goto(*g);
                if (!ng)
                    continue;
                // The duplicated goto still points at the source block, so its target is moved to
                // the copy before it is added.
                ng->target = to;
                ng->SetFlags(GotoHeader); // owns no engine connection
                b->AddGotoToList(ng);
            }
        }
    }
    return 0;
}

// Pastes in a fixed order: empty pages and libraries first, then the engine's own paste, then
// model blocks over the engine's blocks, then references, and gotos last. Each step looks up what
// the earlier ones made. The caller sets pasteX and pasteY beforehand; view may be null.
int ClipboardProgram::Paste(Page* target, PasteView* view, int mode)
{
    if (!target || !clipboardPage_)
        return qpfErrNoPage;
    Program* t = target->GetProgram();
    std::vector<Page*> madePages;
    t->Activate();
    for (Page* c : pages) {
        if (c == clipboardPage_)
            continue;
        std::string name = ClipboardNewName(c->name);
        if (t->FindPage(name.c_str()) || !qpfIsSuperBeingPasted(c->name.c_str()))
            continue;
        auto* page = new (std::nothrow) Page(t, name.c_str(), c->type, 0);
        if (!page)
            continue;
        if (!page->handle) {
            delete page;
            continue;
        }
        t->AddPage(page);
        // Remembered so that a paste the engine refuses can take its still empty pages out of the
        // target again.
        madePages.push_back(page);
    }
    // Every library the clipboard program imports and the target does not.
    const char** libs = nullptr;
    int n = qpfGetRLList(handle, &libs);
    // The names are copied out first, so the loop does not depend on the engine's array while
    // imports are changing its state.
    std::vector<std::string> wanted;
    for (int i = 0; libs && i < n && libs[i]; ++i)
        wanted.emplace_back(libs[i]);
    for (const std::string& lib : wanted) {
        if (!IsSafeLibraryName(lib) || Imports(t, lib))
            continue;
        if (const char* imported = qpfImportRLL(t->handle, lib.c_str(), nullptr))
            t->EnsureImportGroup(imported);
    }

    t->Activate();
    target->Activate();
    if (int r = qpfPastePowerblocks(mode, t->properties.appId)) {
        for (Page* p : madePages)
            t->RemovePage(p);
        return r;
    }
    std::vector<PowerBlock*> pasted;
    for (Page* c : pages) {
        if (c == clipboardPage_)
            continue;
        Page* into = t->FindPage(ClipboardNewName(c->name).c_str());
        if (into && qpfIsSuperBeingPasted(c->name.c_str()))
            if (int r = PasteSuperBlockPage(into, c->name.c_str(), target, pasted))
                return r;
    }

    // Filling the called pages made other pages active, and the plain block names below are looked
    // up on the target page.
    target->Activate();
    for (auto it = clipboardPage_->blocks.rbegin(); it != clipboardPage_->blocks.rend(); ++it) {
        PowerBlock* b = *it;
        // Keeps the blocks' positions relative to each other. With origin (40, 20) and paste point
        // (100, 100), a block at (40, 90) lands at (100, 170) and one at (70, 20) at (130, 100).
        std::int32_t x = pasteX + (b->x - originX);
        std::int32_t y = pasteY + (b->y - originY);
        if (b->type == ImportedAppCallType && t->properties.appId != 0) {
            // An application must not import itself: "Rates.42" is reported and skipped in a
            // program whose id is 42. A program with id 0 skips the check, and an id part that is
            // no number reads as 0, so it matches nothing.
            std::string idPart = IdPartOf(b->customType);
            if (std::atol(idPart.c_str()) == t->properties.appId) {
                GetFaultHandler()->Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK,
                                          VZArgList(kImportPasteRefused, idPart.c_str()), nullptr, 0, __FILE__,
                                          __LINE__);
                continue;
            }
        }
        // A block the engine left out answers a name no block has.
        std::string engineName = ClipboardNewName(b->name);
        qpfHandleType* h = qpfFindPowerBlock(engineName.c_str(), 1, 0);
        // An engine block that already has a model block is passed over, as two model blocks would
        // otherwise stand for one engine block.
        if (!h || t->FindPowerBlockByHandle(h))
            continue;
        PowerBlock* block = MakePastedBlock(t, target, b, h, engineName, x, y, b);
        if (!block)
            continue;
        // Super block calls are left out because MakePastedBlock has already chosen between the
        // old and the new page name for them.
        if (b->type != SuperBlockCallType && !b->customType.empty()) {
            block->customType = b->customType;
            block->info->name = block->customType.c_str();
        }
        target->AddPowerBlock(block);
        if (view)
            view->AddToSelection(block);
        pasted.push_back(block);
    }

    for (PowerBlock* r : pasted) {
        if (!r->handle)
            continue;
        Hooks().AddPastedBlockReferences(r);
        if (r->type == ImportedAppCallType)
            qpfReferenceVariable(r->customType.c_str(), -1);
        else
            qpfUpdatePBInfo(r->handle);
    }

    // The gotos between pasted blocks; the engine has made their connections already.
    for (Page* c : pages) {
        if (!qpfIsSuperBeingPasted(c->name.c_str()))
            continue;
        Page* into = c == clipboardPage_ ? nullptr : t->FindPage(ClipboardNewName(c->name).c_str());
        if (!into)
            into = target;
        // The name a copied block has after the paste, without its page. If the engine turned
        // "Tax$Calc" into "Tax1$Calc" the result is "Calc"; on the clipboard page "Calc" may
        // become "Calc1".
        auto newBlockName = [&](const std::string& plain) {
            return AfterDollar(ClipboardNewName(c == clipboardPage_ ? plain : c->name + "$" + plain));
        };
        for (PowerBlock* b : c->blocks) {
            PowerBlock* r = into->FindPowerBlock(newBlockName(b->name).c_str());
            // Only blocks made by this paste get gotos here; a block the target had before keeps
            // its lines as they are.
            if (!r || b->type == SuperBlockCallType || std::find(pasted.begin(), pasted.end(), r) == pasted.end())
                continue;
            for (Goto* g : b->gotos) {
                if (!g->target || r->FindGoto(g->outputName.c_str()))
                    continue;
                // End keeps its name in every page, so a goto to it joins the End of the receiving
                // page.
                std::string toName = g->target->name == "End" ? "End" : newBlockName(g->target->name);
                PowerBlock* to = into->FindPowerBlock(toName.c_str());
                const PowerBlockOutput* entry = r->FindOutput(g->outputName.c_str());
                if (!to || !entry)
                    continue;
                // Whether it owns an engine connection follows its output, not the copy.
                auto* ng = new (std::nothrow) Goto(entry, r, to, 1);
                if (!ng)
                    continue;
                ng->colour = g->colour;
                // The copy's flags carry over except GotoHeader, which RestoreGotos set on the
                // clipboard's gotos and which here comes from the new goto. The line is also
                // marked for routing, as its blocks may have moved.
                ng->flags = (g->flags & ~GotoHeader) | (ng->flags & GotoHeader) | GotoNeedsRouting;
                r->AddGotoToList(ng);
            }
        }
    }
    // With their connections in place the pasted blocks say whether they are finished.
    for (PowerBlock* r : pasted) {
        r->SyncGotosWithEngine(false, false, false);
        Hooks().UpdateFinishedState(r);
    }
    return 0;
}

// Fills one pasted page from its clipboard copy and adds the new blocks to pasted, so that Paste
// gives them references and gotos as well. Returns 1 when the clipboard has no page of that name.
int ClipboardProgram::PasteSuperBlockPage(Page* page, const char* copiedName, Page* target,
                                          std::vector<PowerBlock*>& pasted)
{
    Program* t = target->GetProgram();
    page->Activate();
    Page* c = FindPage(copiedName);
    if (!c)
        return 1;
    for (auto it = c->blocks.rbegin(); it != c->blocks.rend(); ++it) {
        PowerBlock* b = *it;
        std::string n = ClipboardNewName(c->name + "$" + b->name);
        qpfHandleType* h = qpfFindPowerBlock(n.c_str(), 1, 0);
        if (!h || t->FindPowerBlockByHandle(h))
            continue;
        // Positions are taken over without a shift, since a whole page is pasted and not a
        // selection placed at a point.
        PowerBlock* block = MakePastedBlock(t, page, b, h, n, b->x, b->y, nullptr);
        if (!block)
            continue;
        page->AddPowerBlock(block);
        pasted.push_back(block);
    }
    page->description = c->description;
    for (auto it = c->textNotes.rbegin(); it != c->textNotes.rend(); ++it) {
        VZTextUI* n = *it;
        auto* note = new (std::nothrow) VZTextUI(page, n->left, n->right, n->top, n->bottom, n->font);
        if (!note)
            continue;
        note->text = n->text;
        page->AddTextNote(note);
    }
    t->Activate();
    return 0;
}

// Works apart from Paste, so notes can be pasted without blocks. The shift is the one Paste uses,
// which keeps notes and blocks in place relative to each other. Left and right move by the same
// amount: with a shift of 90, a note from 10 to 60 becomes 100 to 150 and keeps its width.
int ClipboardProgram::PasteTextNotes(Page* target, PasteView* view)
{
    if (!target || !clipboardPage_)
        return 0;
    const std::int32_t dx = pasteX - originX, dy = pasteY - originY;
    for (auto it = clipboardPage_->textNotes.rbegin(); it != clipboardPage_->textNotes.rend(); ++it) {
        VZTextUI* n = *it;
        auto* note = new (std::nothrow)
            VZTextUI(target, n->left + dx, n->right + dx, n->top + dy, n->bottom + dy, n->font);
        if (!note)
            continue;
        note->text = n->text;
        target->AddTextNote(note);
        if (view)
            view->AddToSelection(note);
    }
    return 0;
}
