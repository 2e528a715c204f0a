// Block outputs, output boxes and the gotos between blocks, kept in step with the engine.
#include <algorithm>
#include <cstring>
#include <new>

#include "model/modelhooks.h"
#include "model/uiprog.h"

namespace {

constexpr int kOutputApplicable = 0x1000;

// A header carries the same group number as its members, so the flag is what tells them apart;
// excluded outputs do not count as members.
bool IsMember(const PowerBlockOutput& o, int group)
{
    return !(o.flags & (OutputGroupHeader | OutputExcluded)) && o.group == group;
}

} // namespace

// The result is a position in the info's list, group headers counted; EngineOutputIndex turns it
// into the engine's number. A null or unknown name gives -1.
int PowerBlock::OutputIndex(const char* outputName) const
{
    if (!outputName)
        return -1;
    // Names are told apart by their first letter mostly: no call for the others.
    for (int i = 0; i < InfoOutputCount(info); ++i) {
        const char* name = OutputName(InfoOutput(info, i));
        if (name[0] == outputName[0] && std::strcmp(name, outputName) == 0)
            return i;
    }
    return -1;
}

const PowerBlockOutput* PowerBlock::FindOutput(const char* outputName) const
{
    int i = OutputIndex(outputName);
    return i < 0 ? nullptr : &InfoOutput(info, i);
}

// The engine numbers outputs without the group headers, so this counts the other entries before
// infoIndex, excluded ones too. With a header at 0 and members at 1 and 2, info index 2 gives
// engine index 1.
int PowerBlock::EngineOutputIndex(int infoIndex) const
{
    int n = 0;
    for (int i = 0; i < infoIndex && i < InfoOutputCount(info); ++i)
        n += !(InfoOutput(info, i).flags & OutputGroupHeader);
    return n;
}

GotoBlock* PowerBlock::FindGotoBlock(const char* outputName)
{
    for (GotoBlock* b : gotoBlocks)
        if (outputName && b->outputName == outputName)
            return b;
    return nullptr;
}

void PowerBlock::AddGotoBlock(GotoBlock* box)
{
    box->owner = this;
    // A box per output: room for all of them at the first, not a growth at every few.
    if (gotoBlocks.empty())
        gotoBlocks.reserve(std::size_t(std::max(1, InfoOutputCount(info))));
    gotoBlocks.push_back(box);
}

// The engine must report the output as applicable and its box must be marked shown; an output
// without a box counts as hidden.
bool PowerBlock::IsOutputShown(const char* outputName)
{
    if (!info)
        return false;
    if (!(qpfSDOIsOutputOptionalApplicable(type, handle, outputName) & kOutputApplicable))
        return false;
    GotoBlock* box = FindGotoBlock(outputName);
    return box && box->shown;
}

int PowerBlock::CountShownOutputs()
{
    int n = 0;
    for (int i = 0; i < InfoOutputCount(info); ++i)
        n += IsOutputShown(OutputName(InfoOutput(info, i)));
    return n;
}

// Starts with the groups collapsed: headers and outputs of group 0, which belong to no group, are
// visible, while members stay hidden until ExpandGroup.
void PowerBlock::ResetOutputVisibility()
{
    visibleOutputs.Clear();
    expandedGroups.Clear();
    for (int i = 0; i < InfoOutputCount(info); ++i) {
        const PowerBlockOutput& o = InfoOutput(info, i);
        if (!(o.flags & OutputExcluded) && ((o.flags & OutputGroupHeader) || o.group == 0))
            visibleOutputs.Set(o.bit, true);
    }
}

// Boxes are made in the info's order, one per entry, headers included, because GotoBlocksOutOfDate
// compares the two lists position by position. If memory runs out the list stays short, and that
// check then reports it.
void PowerBlock::RebuildGotoBlocks()
{
    DeleteGotoBlocks();
    for (int i = 0; i < InfoOutputCount(info); ++i) {
        const PowerBlockOutput& o = InfoOutput(info, i);
        GotoBlock* box = new (std::nothrow) GotoBlock(this, OutputName(o));
        if (!box) {
            ModelMessageById(41);
            break;
        }
        box->shown = visibleOutputs.Test(o.bit) || box->outputName == "Rotary";
        gotoBlocks.push_back(box);
    }
    RerouteAllGotos();
}

bool PowerBlock::GotoBlocksOutOfDate() const
{
    if (int(gotoBlocks.size()) != InfoOutputCount(info))
        return true;
    for (std::size_t i = 0; i < gotoBlocks.size(); ++i) {
        const std::string& have = gotoBlocks[i]->outputName;
        const char* want = OutputName(InfoOutput(info, int(i)));
        if (have[0] != want[0] || have != want)
            return true;
    }
    return false;
}

// Swaps the header for its members: its bit moves from visible to expanded, and members that are
// not excluded become visible. The boxes are not touched here; RebuildGotoBlocks copies the bits
// into them.
void PowerBlock::ExpandGroup(int group)
{
    for (int i = 0; i < InfoOutputCount(info); ++i) {
        const PowerBlockOutput& o = InfoOutput(info, i);
        if (o.group != group)
            continue;
        if (o.flags & OutputGroupHeader) {
            expandedGroups.Set(o.bit, true);
            visibleOutputs.Set(o.bit, false);
        } else if (!(o.flags & OutputExcluded)) {
            visibleOutputs.Set(o.bit, true);
        }
    }
    RerouteAllGotos();
}

void PowerBlock::RerouteAllGotos()
{
    for (Goto* g : gotos)
        g->MarkForRouting();
}

Goto* PowerBlock::FindGoto(const char* outputName)
{
    for (Goto* g : gotos)
        if (outputName && g->outputName == outputName)
            return g;
    return nullptr;
}

void PowerBlock::AddGotoToList(Goto* g)
{
    g->owner = this;
    gotos.push_front(g);
}

void PowerBlock::DetachGoto(Goto* g) { gotos.remove(g); }

// For a group header, each member without a goto is connected first, then the header itself, all
// to the same target. A nonzero free builds only the model's side, for a connection the engine
// already has. An output takes one goto, so a second one is refused with a message.
Goto* PowerBlock::AddGoto(PowerBlock* target, const char* outputName, int free)
{
    if (FindGoto(outputName)) {
        ModelMessageById(40);
        return nullptr;
    }
    const PowerBlockOutput* entry = FindOutput(outputName);
    if (!entry) {
        ModelMessageById(42);
        return nullptr;
    }
    auto make = [&](const PowerBlockOutput* e) -> Goto* {
        Goto* g = new (std::nothrow) Goto(e, this, target, free);
        if (!g) {
            ModelMessageById(41);
            return nullptr;
        }
        // CreateInEngine clears the target when the engine refuses the connection. Without a
        // target the destructor makes no engine call, so the delete undoes only the model's side.
        if (!g->target) {
            ModelMessageById(42);
            delete g;
            return nullptr;
        }
        return g;
    };
    if (entry->flags & OutputGroupHeader) {
        for (int i = 0; i < InfoOutputCount(info); ++i) {
            const PowerBlockOutput& m = InfoOutput(info, i);
            if (!IsMember(m, entry->group) || FindGoto(OutputName(m)))
                continue;
            Goto* g = make(&m);
            if (!g)
                return nullptr;
            AddGotoToList(g);
            SetModified();
        }
    }
    Goto* g = make(entry);
    if (!g)
        return nullptr;
    AddGotoToList(g);
    // The last open output connected finishes the block: its frame says so at once.
    Hooks().UpdateFinishedState(this);
    Hooks().SendMainWindowMessage(BlockChangedMessage, 0, 1);
    SetModified();
    return g;
}

// Deleting a header's goto takes the gotos of its members along, wherever they lead; RemoveGoto
// takes just the one it is given.
void PowerBlock::DeleteGoto(Goto* g)
{
    const PowerBlockOutput* entry = FindOutput(g->outputName.c_str());
    if (entry && (entry->flags & OutputGroupHeader)) {
        for (int i = 0; i < InfoOutputCount(info); ++i) {
            const PowerBlockOutput& m = InfoOutput(info, i);
            if (!IsMember(m, entry->group))
                continue;
            if (Goto* mg = FindGoto(OutputName(m)); mg && mg != g) {
                DetachGoto(mg);
                delete mg;
            }
        }
    }
    DetachGoto(g);
    delete g;
    Hooks().UpdateFinishedState(this);
    SetModified();
}

void PowerBlock::RemoveGoto(Goto* g)
{
    DetachGoto(g);
    delete g;
    Hooks().UpdateFinishedState(this);
    SetModified();
}

// Brings the gotos in line with the info and the engine in three passes. The order matters: the
// group check of the third compares gotos that the second has just corrected. With checkOnly the
// first difference returns true before anything is changed; otherwise true means that something
// was changed.
bool PowerBlock::SyncGotosWithEngine(bool checkOnly, bool expandOnMismatch, bool markNew)
{
    bool changed = false;
    // 1. Gotos from outputs the info no longer lists.
    for (auto it = gotos.begin(); it != gotos.end();) {
        // Steps on first, since RemoveGoto takes g's node out of the list.
        Goto* g = *it++;
        if (FindOutput(g->outputName.c_str()))
            continue;
        if (checkOnly)
            return true;
        g->target = nullptr; // the engine has no such connection to delete
        RemoveGoto(g);
        changed = true;
    }
    // 2. Every engine output against the engine's connection.
    Page* page = OwnerPage();
    for (int i = 0; i < InfoOutputCount(info); ++i) {
        const PowerBlockOutput& o = InfoOutput(info, i);
        if (o.flags & OutputGroupHeader)
            continue;
        const char* outName = OutputName(o);
        qpfHandleType* connected = qpfGetGotoConnection(handle, EngineOutputIndex(i));
        Goto* g = FindGoto(outName);
        if (g && (g->target ? g->target->handle : nullptr) == connected)
            continue;
        if (g) {
            if (checkOnly)
                return true;
            // The destructor deletes in the engine by output name, so with the target still set it
            // would delete the connection the engine holds now. If the goto leads to X and the
            // engine says Y, the goto to X goes and the connection to Y survives.
            g->target = nullptr;
            RemoveGoto(g);
            changed = true;
        }
        // A connection to a block that is not on this page gets no goto.
        PowerBlock* to = connected && page ? page->FindPowerBlockByHandle(connected) : nullptr;
        if (to) {
            if (checkOnly)
                return true;
            // Free is 1 because the engine already has this connection.
            if (Goto* ng = AddGoto(to, outName, 1); ng && markNew) {
                ng->SetFlags(GotoLabelledStub);
                if (std::strcmp(outName, "Rotary") != 0)
                    ng->SetFlags(GotoFixed);
            }
            changed = true;
        }
    }
    // 3. A collapsed group stands for its members only while they all agree with it.
    for (int i = 0; i < InfoOutputCount(info); ++i) {
        const PowerBlockOutput& h = InfoOutput(info, i);
        if (!(h.flags & OutputGroupHeader) || expandedGroups.Test(h.bit))
            continue;
        Goto* hg = FindGoto(OutputName(h));
        for (int j = 0; j < InfoOutputCount(info); ++j) {
            const PowerBlockOutput& m = InfoOutput(info, j);
            if (!IsMember(m, h.group))
                continue;
            Goto* mg = FindGoto(OutputName(m));
            // Header and member agree when neither is connected or both lead to the same block.
            // With the header on X and members on X and Y, the second member disagrees, and that
            // one settles the whole group.
            bool agree = (!hg && !mg) || (hg && mg && hg->target == mg->target);
            if (agree)
                continue;
            if (checkOnly)
                return true;
            if (expandOnMismatch)
                ExpandGroup(h.group);
            else
                RerouteAllGotos();
            changed = true;
            break;
        }
    }
    if (changed)
        SetModified();
    return changed;
}

GotoBlock::GotoBlock(PowerBlock* block, const char* text) : outputName(text ? text : "") { owner = block; }

// The target enters this goto in the block's incoming list. The owner has to be set before
// CreateInEngine, which finds the start block through it.
Goto::Goto(const PowerBlockOutput* entry, PowerBlock* start, PowerBlock* to, int free)
    : outputName(entry ? OutputName(*entry) : ""), flags(GotoNeedsRouting), target(this, to)
{
    owner = start;
    segments.reserve(20);
    CreateInEngine(entry, free);
}

// Target, owner and segments are not copied: the segments belong to the other goto, whose
// destructor deletes them.
Goto::Goto(const Goto& other) : ProgramObject(), outputName(other.outputName), colour(other.colour), flags(other.flags) {}

Goto::~Goto()
{
    id = -1;
    Program* program = GetProgram();
    PowerBlock* start = StartBlock();
    // The engine is asked to delete only what it holds: not a goto without a target, nor a
    // header's, which was never created there. A program with id -1 is left alone as well.
    if (target && start && !(program && program->id == -1) && !(flags & GotoHeader))
        qpfDeleteGoto(start->handle, outputName.c_str());
    for (Segment* s : segments)
        delete s;
    segments.clear();
}

// Keeps the blocks' incoming lists in step: the goto leaves the old target's list and joins the
// end of the new one's; null only takes it out. Code that walks Incoming() must therefore not
// assign targets on the way.
GotoTarget& GotoTarget::operator=(PowerBlock* block)
{
    if (listed_ && block_) {
        auto& list = block_->incoming_;
        if (auto it = std::find(list.begin(), list.end(), owner_); it != list.end())
            list.erase(it);
    }
    block_ = block;
    listed_ = block != nullptr;
    if (block)
        block->incoming_.push_back(owner_);
    return *this;
}

PowerBlock* Goto::StartBlock() const
{
    return owner && owner->isA() == PowerBlockClassId ? static_cast<PowerBlock*>(owner) : nullptr;
}

void Goto::CreateInEngine(const PowerBlockOutput* entry, int free)
{
    PowerBlock* start = StartBlock();
    if (!entry && start)
        entry = start->FindOutput(outputName.c_str());
    if (!entry || !start)
        return;
    // A header's goto exists in the model alone; the flag keeps the destructor from deleting it in
    // the engine.
    if (entry->flags & OutputGroupHeader) {
        flags |= GotoHeader;
        return;
    }
    if (free)
        return;
    int index = start->EngineOutputIndex(start->OutputIndex(OutputName(*entry)));
    // A nonzero result is a refusal, which AddGoto recognises by the cleared target.
    if (qpfCreateGoto(start->handle, target ? target->handle : nullptr, index) != 0)
        target = nullptr;
}

// Gives 1 for rising x, 2 for rising y, 4 for falling x and 8 for the rest, tested in that order.
// From (30,10) to (10,10) is 4; a segment of no length also ends at 8.
int Segment::Direction() const
{
    if (fromX < toX)
        return 1;
    if (fromY < toY)
        return 2;
    if (toX < fromX)
        return 4;
    return 8;
}

// Directions 1, 2 and 4 imply a difference along their own axis, so only 8 can turn out empty:
// from (10,5) to (10,5) both y are equal.
bool Segment::IsEmpty() const
{
    int d = Direction();
    return (d == 1 || d == 4) ? fromX == toX : fromY == toY;
}

bool Segment::IsFirst() const
{
    if (!owner || owner->isA() != GotoClassId)
        return false;
    const auto& segs = static_cast<Goto*>(owner)->segments;
    return !segs.empty() && segs.front() == this;
}
