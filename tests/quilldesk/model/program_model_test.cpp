// The program model over the real engine: ids, default blocks of new pages, deletability,
// block types, outputs and group gotos, the comparison with the engine's connections.
#include <algorithm>
#include <cstring>
#include <vector>

#include "model_fixture.h"

namespace {

// An id is given out at the first GetId call, not when a block is created: B is asked first and
// gets 1 although A is older. Later calls return the same number.
TEST_F(ModelTest, IdsAreHandedOutOnceInOrder)
{
    PowerBlock* a = AddBlock(main, 393, "A");
    PowerBlock* b = AddBlock(main, 393, "B");
    EXPECT_EQ(b->GetId(), 1);
    EXPECT_EQ(a->GetId(), 2);
    EXPECT_EQ(b->GetId(), 1);
    // The program draws from the same counter as its blocks, so it gets the next number and not a
    // 1 of its own.
    EXPECT_EQ(program->GetId(), 3);
    // The counter holds the last id given out. Asking B twice used up no number.
    EXPECT_EQ(program->idCounter, 3);
}

TEST(BlockTypes, RecordForEachType)
{
    // 289, 181, -101 and 0 share record type 23026, so that number alone does not tell which block
    // type a record came from.
    const int cases[][2] = {{402, 23001}, {393, 23002}, {142, 23013}, {409, 23015}, {415, 23025},
                            {396, 23022}, {289, 23026}, {181, 23026}, {-101, 23026}, {0, 23026}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordTypeForBlockType(c[0]), c[1]) << c[0];
}

TEST_F(ModelTest, NewPagesGetTheirDefaultBlocksSnappedToTheGrid)
{
    hooks.grid = 40;
    Page* verify = AddPage("Check", VerificationPageType);
    ASSERT_TRUE(verify->AddSubPageBlocks(VerificationPageType));
    // Three blocks in all and three different names found below: the page got nothing beyond the
    // wanted ones.
    ASSERT_EQ(verify->blocks.size(), 3u);
    struct Want {
        const char* name;
        int type, x, y;
    };
    // The two end blocks share type 181 and the column x = 480, so the name and y tell them apart.
    for (const Want& w : {Want{"Begin", 142, 40, 40}, Want{"Success", 181, 480, 40}, Want{"Failure", 181, 480, 140}}) {
        PowerBlock* b = verify->FindPowerBlock(w.name);
        ASSERT_NE(b, nullptr) << w.name;
        EXPECT_EQ(b->type, w.type) << w.name;
        EXPECT_EQ(b->x, w.x) << w.name;
        EXPECT_EQ(b->y, w.y) << w.name;
    }
    Page* super = AddPage("Sub", SuperBlockPageType);
    ASSERT_TRUE(super->AddSubPageBlocks(SuperBlockPageType));
    // A super block page starts with its Begin alone; the two end blocks belong to the
    // verification page type.
    ASSERT_EQ(super->blocks.size(), 1u);
    EXPECT_EQ(super->blocks.front()->name, "Begin");
    EXPECT_TRUE(hooks.messages.empty());
}

TEST_F(ModelTest, EngineRefusingADefaultBlockIsReported)
{
    Page* super = AddPage("Sub", SuperBlockPageType);
    ASSERT_TRUE(super->AddSubPageBlocks(SuperBlockPageType));
    // A second Begin on the same page is refused by the engine.
    EXPECT_FALSE(super->AddSubPageBlocks(SuperBlockPageType));
    // One message, number 39, for the whole failed call; the successful call before it reported
    // nothing.
    EXPECT_EQ(hooks.MessageIds(), std::vector<int>{39});
    // The refused block must not stay in the page's list, or the model would hold a block the
    // engine does not know.
    EXPECT_EQ(super->blocks.size(), 1u);
}

TEST_F(ModelTest, DeletabilityOfFixedAndVerificationEndBlocks)
{
    Page* verify = AddPage("Check", VerificationPageType);
    ASSERT_TRUE(verify->AddSubPageBlocks(VerificationPageType));
    PowerBlock* success = verify->FindPowerBlock("Success");
    // A fixed block answers false silently, which is why the message list is still empty when
    // Success is asked next.
    EXPECT_FALSE(verify->FindPowerBlock("Begin")->CanBeDeleted());
    EXPECT_TRUE(hooks.messages.empty()); // fixed blocks are named by the caller's own message
    // Success is refused although Failure, also of type 181, stands on the page. The default pair
    // is not enough for one of them to go, and this time the model itself reports why.
    EXPECT_FALSE(success->CanBeDeleted());
    ASSERT_EQ(hooks.MessageIds(), std::vector<int>{44});
    EXPECT_EQ(hooks.messages[0].icon, ModelIconError);

    AddBlock(verify, 181, "Other", 500, 250);
    // With Other there are three blocks of type 181, and the same Success block may now be
    // deleted.
    EXPECT_TRUE(success->CanBeDeleted());
    EXPECT_TRUE(AddBlock(main, 393, "Plain")->CanBeDeleted());
}

TEST_F(ModelTest, ProgramWithOnlyMainPageIsFinishedInMode2)
{
    EXPECT_TRUE(program->ArePagesFinished(2));
    AddPage("Sub", SuperBlockPageType);
    // The new page has not been given its default blocks, and its presence is enough to turn the
    // answer for mode 2.
    EXPECT_FALSE(program->ArePagesFinished(2));
    // The answer depends on the mode too: for the same two pages mode 7 is content.
    EXPECT_TRUE(program->ArePagesFinished(7));
}

TEST_F(ModelTest, ModifiedFlagFollowsChanges)
{
    // Building the fixture's program may have set the flag already, so it is cleared before the
    // edit that is tested.
    program->ClearModified();
    PowerBlock* b = AddBlock(main, 393, "A");
    EXPECT_TRUE(program->IsModified());
    // Cleared again, so that the move has to set the flag by itself.
    program->ClearModified();
    b->MoveTo(10, 20);
    EXPECT_TRUE(program->IsModified());
}

// The frame refreshes every menu and the tool bar when it hears of the flag: only a change is
// told, not every edit.
TEST_F(ModelTest, TheDesignerHearsOfTheModifiedFlagOnlyWhenItChanges)
{
    program->ClearModified();
    // The counter is reset after the clear, since clearing can itself be a change that is told.
    hooks.modifiedChanges = 0;
    PowerBlock* a = AddBlock(main, 393, "A");
    PowerBlock* b = AddBlock(main, 393, "B");
    a->AddGoto(b, "Next", 0);
    b->MoveTo(40, 40);
    // Two new blocks, a goto and a move are four edits but one change, from clear to set.
    EXPECT_EQ(hooks.modifiedChanges, 1);
    program->ClearModified();
    program->ClearModified();
    // The first clear is a change and the second finds the flag clear already, so the count goes
    // from 1 to 2.
    EXPECT_EQ(hooks.modifiedChanges, 2);

    // Held: told once at the release, and only when the flag then differs from the hold's.
    program->HoldModifiedNotifications();
    a->MoveTo(80, 80);
    program->ClearModified();
    program->ReleaseModifiedNotifications();
    // The move set the flag and the clear took it back within the hold. At the release it is as it
    // was at the start, so nothing is told.
    EXPECT_EQ(hooks.modifiedChanges, 2);
    program->HoldModifiedNotifications();
    a->MoveTo(120, 80);
    // The flag is set by now, but the notice waits for the release, which brings the count to 3.
    EXPECT_EQ(hooks.modifiedChanges, 2);
    program->ReleaseModifiedNotifications();
    EXPECT_EQ(hooks.modifiedChanges, 3);
    EXPECT_TRUE(program->IsModified());
}

// A block's own lines and the lines into it, and no other, are marked; every block keeps the
// list of the lines into it through new lines, deleted lines and blocks, and pages going away.
TEST_F(ModelTest, RerouteGotosOfMarksTheLinesOutOfAndIntoTheBlock)
{
    PowerBlock* a = AddBlock(main, 393, "A");
    PowerBlock* b = AddBlock(main, 393, "B");
    PowerBlock* c = AddBlock(main, 394, "C");
    PowerBlock* d = AddBlock(main, 394, "D");
    Goto* ab = a->AddGoto(b, "Next", 0);
    // The output name is taken from the block's first goto box, so the test does not depend on
    // what type 394 calls its outputs.
    Goto* cb = c->AddGoto(b, c->gotoBlocks.at(0)->outputName.c_str(), 0);
    Goto* bc = b->AddGoto(c, "Next", 0);
    Goto* da = d->AddGoto(a, d->gotoBlocks.at(0)->outputName.c_str(), 0);
    ASSERT_TRUE(ab && cb && bc && da);
    // Lists are compared as sorted pointers, because the order in which a block keeps its incoming
    // lines is no part of what is tested.
    auto incoming = [](PowerBlock* to) {
        std::vector<Goto*> v = to->Incoming();
        std::sort(v.begin(), v.end());
        return v;
    };
    auto sorted = [](std::vector<Goto*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(incoming(b), sorted({ab, cb}));
    EXPECT_EQ(incoming(c), sorted({bc}));

    // A new goto already carries GotoNeedsRouting. Without this step the checks below would pass
    // even if RerouteGotosOf did nothing.
    for (Goto* g : {ab, cb, bc, da})
        g->ClearFlags(GotoNeedsRouting);
    main->RerouteGotosOf(b);
    EXPECT_TRUE(ab->NeedsRouting());
    EXPECT_TRUE(cb->NeedsRouting());
    EXPECT_TRUE(bc->NeedsRouting());
    // This line runs from D to A and touches B at neither end.
    EXPECT_FALSE(da->NeedsRouting());

    c->DeleteGoto(cb);
    EXPECT_EQ(incoming(b), sorted({ab}));
    main->RemovePowerBlock(a); // with its line into b and d's line into it
    // C's line into B was deleted just before, so A's was the last one, and it must leave B's list
    // together with A.
    EXPECT_TRUE(b->Incoming().empty());
    EXPECT_TRUE(d->gotos.empty());

    // A page whose blocks lead to each other both ways goes away block by block.
    Page* sub = AddPage("Sub", SuperBlockPageType);
    PowerBlock* s1 = AddBlock(sub, 393, "S1");
    PowerBlock* s2 = AddBlock(sub, 393, "S2");
    // Whichever block goes first, its partner both leads to it and is led to by it; a pointer left
    // in either list would be followed when the second block goes.
    ASSERT_NE(s1->AddGoto(s2, "Next", 0), nullptr);
    ASSERT_NE(s2->AddGoto(s1, "Next", 0), nullptr);
    program->RemovePage(sub);
    // Removing the page must leave the lines of the main page alone.
    EXPECT_EQ(incoming(c), sorted({bc}));
}

TEST_F(ModelTest, MenuOutputsStartCollapsed)
{
    PowerBlock* menu = AddBlock(main, 402, "Menu");
    const PowerBlockOutput* keys = menu->FindOutput("Keys");
    const PowerBlockOutput* one = menu->FindOutput("1");
    const PowerBlockOutput* timeout = menu->FindOutput("Timeout");
    ASSERT_TRUE(keys && one && timeout);
    // In the collapsed state the header's bit stands for the whole group and the members' bits are
    // off. Timeout keeps a bit of its own and stays visible.
    EXPECT_TRUE(menu->visibleOutputs.Test(keys->bit));
    EXPECT_FALSE(menu->visibleOutputs.Test(one->bit));
    EXPECT_TRUE(menu->visibleOutputs.Test(timeout->bit));
    // An expanded group is recorded under the bit of its header output.
    EXPECT_FALSE(menu->expandedGroups.Test(keys->bit));
    EXPECT_FALSE(menu->GotoBlocksOutOfDate());
    for (GotoBlock* box : menu->gotoBlocks) // a new block shows every box
        EXPECT_EQ(box->shown, 1) << box->outputName;

    // Expanding swaps the bits: the header's goes off and the members' go on, so a group shows
    // either its header or its members.
    menu->ExpandGroup(keys->group);
    EXPECT_TRUE(menu->expandedGroups.Test(keys->bit));
    EXPECT_FALSE(menu->visibleOutputs.Test(keys->bit));
    EXPECT_TRUE(menu->visibleOutputs.Test(one->bit));
}

TEST_F(ModelTest, RotaryBoxIsShownWhateverItsBit)
{
    PowerBlock* begin = AddBlock(main, 142, "Begin");
    begin->visibleOutputs.Clear();
    // The boxes take their shown state from the bits when they are rebuilt, so clearing the bits
    // has to come first.
    begin->RebuildGotoBlocks();
    EXPECT_EQ(begin->FindGotoBlock("Rotary")->shown, 1);
    // Start went dark with its bit, which proves that the rebuild did read the cleared bits and
    // that Rotary is an exception.
    EXPECT_EQ(begin->FindGotoBlock("Start")->shown, 0);
}

TEST_F(ModelTest, GotosFromAnOutputAndFromAGroupHeader)
{
    PowerBlock* menu = AddBlock(main, 402, "Menu");
    PowerBlock* a = AddBlock(main, 393, "A");
    PowerBlock* b = AddBlock(main, 393, "B");

    Goto* t = menu->AddGoto(a, "Timeout", 0);
    ASSERT_NE(t, nullptr);
    // The flags are compared as a whole: a goto from a plain output needs routing and is neither a
    // header nor fixed.
    EXPECT_EQ(t->flags, GotoNeedsRouting);
    // The model's position of an output and the engine's number for it are two countings.
    // EngineOutputIndex turns the first into the second, and engine calls need the second.
    int timeoutIndex = menu->EngineOutputIndex(menu->OutputIndex("Timeout"));
    EXPECT_EQ(qpfGetGotoConnection(menu->handle, timeoutIndex), a->handle);
    ASSERT_FALSE(hooks.sent.empty());
    EXPECT_EQ(hooks.sent.back().message, BlockChangedMessage);

    // An output leads to one target at a time. The second attempt gives null and message 40, and
    // the first goto stays.
    EXPECT_EQ(menu->AddGoto(b, "Timeout", 0), nullptr);
    EXPECT_EQ(hooks.MessageIds(), std::vector<int>{40});
    EXPECT_EQ(menu->gotos.size(), 1u);

    // A goto drawn from the group header connects the members too, each with a goto of its own to
    // the same target.
    Goto* header = menu->AddGoto(b, "Keys", 0);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->TestFlags(GotoHeader));
    const int keys = menu->FindOutput("Keys")->group;
    int members = 0;
    for (int i = 0; i < InfoOutputCount(menu->info); ++i) {
        // Skipped are outputs of other groups, the header itself and excluded outputs; what
        // remains must have its own goto in the model and in the engine.
        const PowerBlockOutput& o = InfoOutput(menu->info, i);
        if (o.group != keys || (o.flags & (OutputGroupHeader | OutputExcluded)))
            continue;
        ++members;
        Goto* g = menu->FindGoto(o.name);
        ASSERT_NE(g, nullptr) << o.name;
        EXPECT_EQ(g->target, b);
        EXPECT_EQ(qpfGetGotoConnection(menu->handle, menu->EngineOutputIndex(i)), b->handle) << o.name;
    }
    // The first 1 is the Timeout goto, the last 1 the header's own goto.
    EXPECT_EQ(int(menu->gotos.size()), 1 + members + 1);
    // With true as first argument the call only compares. False means that model and engine agree,
    // although the header has a goto in the model on top of its members' ones.
    EXPECT_FALSE(menu->SyncGotosWithEngine(true, false, false));

    menu->DeleteGoto(header); // takes the members with it, in the engine too
    EXPECT_EQ(menu->gotos.size(), 1u);
    EXPECT_EQ(qpfGetGotoConnection(menu->handle, menu->EngineOutputIndex(menu->OutputIndex("1"))), nullptr);
}

TEST_F(ModelTest, RemovingABlockTakesTheGotosThatLeadToIt)
{
    PowerBlock* a = AddBlock(main, 393, "A");
    PowerBlock* b = AddBlock(main, 393, "B");
    ASSERT_NE(a->AddGoto(b, "Next", 0), nullptr);
    main->RemovePowerBlock(b);
    // A keeps no goto to a block that is gone, without A being touched by the caller.
    EXPECT_TRUE(a->gotos.empty());
    EXPECT_EQ(qpfFindPowerBlock("B", 1, 0), nullptr);
    // Removing one block, along with a goto that led to it, reaches the hooks as one release.
    EXPECT_EQ(hooks.releases, 1);
}

// The engine drops a whole program at once: deleting the model's program removes no page,
// block or goto of its own. With the engine program left out of the model's hands, the
// engine shows every object still there afterwards.
TEST_F(ModelTest, DeletingAProgramMakesNoPerObjectEngineCalls)
{
    PowerBlock* a = AddBlock(main, 393, "A");
    PowerBlock* b = AddBlock(main, 393, "B");
    ASSERT_NE(a->AddGoto(b, "Next", 0), nullptr);
    Page* sub = AddPage("Sub", SuperBlockPageType);
    ASSERT_TRUE(sub->AddSubPageBlocks(SuperBlockPageType));
    ASSERT_FALSE(sub->blocks.empty());
    // The page name before the "$" lets the engine find the block while another page is active.
    const std::string subBlock = "Sub$" + sub->blocks.front()->name;

    qpfHandleType* engineProgram = program->handle;
    program->handle = nullptr;
    delete program;
    // The fixture's pointer is cleared so that nothing later reaches the deleted program.
    program = nullptr;

    ASSERT_EQ(qpfActivateProgram(engineProgram), qpfOK);
    EXPECT_NE(qpfFindPage("Sub"), nullptr);
    ASSERT_EQ(qpfActivatePage(qpfFindPage("Main")), qpfOK); // names without "$" are looked up there
    qpfHandleType* ea = qpfFindPowerBlock("A", 1, 0);
    ASSERT_NE(ea, nullptr);
    // Next is A's output number 0 for the engine, and its connection outlived the model's goto.
    EXPECT_EQ(qpfGetGotoConnection(ea, 0), qpfFindPowerBlock("B", 1, 0));
    EXPECT_NE(qpfFindPowerBlock(subBlock.c_str(), 1, 0), nullptr);
    // The model gave up the engine program, so the test has to remove it.
    EXPECT_EQ(qpfRemoveProgram(engineProgram), qpfOK);
}

TEST_F(ModelTest, SyncTakesOverEngineConnectionsAndMarksThem)
{
    PowerBlock* begin = AddBlock(main, 142, "Begin");
    PowerBlock* a = AddBlock(main, 393, "A");
    // These connections are made in the engine directly, so the model knows nothing of them until
    // it syncs.
    ASSERT_EQ(qpfCreateGoto(begin->handle, a->handle, begin->EngineOutputIndex(begin->OutputIndex("Start"))), 0);
    ASSERT_EQ(qpfCreateGoto(begin->handle, a->handle, begin->EngineOutputIndex(begin->OutputIndex("Rotary"))), 0);

    // True means that a difference was found, here two connections without a goto in the model.
    EXPECT_TRUE(begin->SyncGotosWithEngine(true, false, true));
    EXPECT_TRUE(begin->gotos.empty()); // check-only changes nothing

    program->ClearModified();
    EXPECT_TRUE(begin->SyncGotosWithEngine(false, false, true));
    EXPECT_TRUE(program->IsModified());
    ASSERT_NE(begin->FindGoto("Start"), nullptr);
    EXPECT_TRUE(begin->FindGoto("Start")->TestFlags(GotoLabelledStub));
    // Start and Rotary both come in as labelled stubs, but Start's goto is also fixed and so
    // cannot be deleted, while Rotary's is not fixed.
    EXPECT_TRUE(begin->FindGoto("Start")->TestFlags(GotoFixed));
    EXPECT_FALSE(begin->FindGoto("Start")->IsDeletable());
    ASSERT_NE(begin->FindGoto("Rotary"), nullptr);
    EXPECT_TRUE(begin->FindGoto("Rotary")->TestFlags(GotoLabelledStub));
    EXPECT_FALSE(begin->FindGoto("Rotary")->TestFlags(GotoFixed));
    // A second comparison finds nothing, so the sync took over everything the engine had.
    EXPECT_FALSE(begin->SyncGotosWithEngine(true, false, false));

    // A goto the engine no longer has is dropped.
    qpfDeleteGoto(begin->handle, "Start");
    EXPECT_TRUE(begin->SyncGotosWithEngine(false, false, false));
    // Being fixed does not keep a goto through a sync: the engine's state decides.
    EXPECT_EQ(begin->FindGoto("Start"), nullptr);
}

TEST_F(ModelTest, UniqueNamesFollowTheEnginesBlocks)
{
    AddBlock(main, 402, "Menu1");
    AddBlock(main, 402, "Menu2");
    char name[20];
    // Menu1 and Menu2 are taken, so the first free number is 3.
    BlockIconSet->FindIconByType(402)->MakeUniqueBlockName(name);
    EXPECT_STREQ(name, "Menu3");
    // No block of this type exists yet, so counting starts at 1 for its own base name.
    BlockIconSet->FindIconByType(394)->MakeUniqueBlockName(name);
    EXPECT_STREQ(name, "Call_Transfer1");
    // A copy is changed, because the record of type 393 is shared and its other users must keep
    // their type.
    PowerBlockInfo unnamed = *BlockIconSet->FindIconByType(393)->info;
    unnamed.type = 181;
    PowerBlockIcon icon(&unnamed);
    icon.MakeUniqueBlockName(name);
    // For this record the base name falls back to "Block".
    EXPECT_STREQ(name, "Block1");
}

TEST_F(ModelTest, ReloadingInfoCopiesItOnce)
{
    PowerBlock* a = AddBlock(main, 393, "A");
    const PowerBlockInfo* shared = a->info;
    a->ReloadInfo(false);
    PowerBlockInfo* copy = a->info;
    // The first reload gives the block a private copy and sets BlockOwnsInfo, so later changes to
    // it do not reach other blocks of the type.
    EXPECT_NE(copy, shared);
    EXPECT_TRUE(a->flags & BlockOwnsInfo);
    a->ReloadInfo(false);
    // A block that owns its info keeps the same object, so pointers to it stay valid over further
    // reloads.
    EXPECT_EQ(a->info, copy);
}

TEST_F(ModelTest, ProgramWithoutImportsHasNoImportGroup)
{
    program->EnsureImportGroup("Billing.2001"); // the engine lists no import: the group stays empty
    ASSERT_EQ(program->importGroups.size(), 1u);
    EXPECT_TRUE(program->importGroups.front()->icons.empty());
    // Refilling finds nothing to put in and takes the empty group away instead of leaving it.
    program->RefillImportGroup();
    EXPECT_TRUE(program->importGroups.empty());
    program->LoadImportedApplications();
    EXPECT_TRUE(program->importGroups.empty());
    EXPECT_EQ(program->FindImportGroup("Imported Applications"), nullptr);
}

TEST_F(ModelTest, UnresolvedSuperBlockCallIsObsoleted)
{
    PowerBlock b;
    b.type = SuperBlockCallType;
    // No page has this name, so the call cannot be resolved.
    b.customType = "Nowhere";
    b.owner = main;
    b.ReloadInfo(false);
    // Info and icon are replaced together by the shared obsoleted pair, so the block still has
    // both.
    EXPECT_EQ(b.info, ObsoletedInfo());
    EXPECT_EQ(b.icon, ObsoletedIcon());
    // The link to the page is taken back before the local block is destroyed.
    b.owner = nullptr;
}

TEST_F(ModelTest, RenamingAPageFollowsItsCalls)
{
    Page* sub = AddPage("Sub", SuperBlockPageType);
    PowerBlock call;
    call.type = SuperBlockCallType;
    call.customType = "Sub";
    // The call is put into the page's list by hand, without a block in the engine, since the
    // renaming works on the model's list.
    main->blocks.push_front(&call);
    call.owner = main;
    RenameInfo r;
    r.Set("Sub", "Renamed");
    // The function runs for each page with the rename as its argument; a call on Main is found
    // although the page it names is another one.
    program->ForEachPage(RenameSuperBlockCalls, &r);
    EXPECT_EQ(call.customType, "Renamed");
    ASSERT_FALSE(hooks.notified.empty());
    EXPECT_EQ(hooks.notified.back().object, &call);
    EXPECT_EQ(hooks.notified.back().kind, 2);
    // The list holds a pointer to a local object, so it must be taken out before the function
    // ends.
    main->blocks.remove(&call);
    call.owner = nullptr;
    (void)sub;
}

TEST_F(ModelTest, SegmentDirections)
{
    const struct {
        // Directions are single bits, from the first point to the second: 1 for growing x, 2 for
        // growing y, 4 for falling x, 8 for falling y. A segment without length also answers 8, so
        // only IsEmpty tells it from a real one.
        Segment s;
        int dir;
        bool empty;
    } cases[] = {
        {{0, 0, 5, 0}, 1, false}, {{0, 0, 0, 5}, 2, false}, {{5, 0, 0, 0}, 4, false},
        {{0, 5, 0, 0}, 8, false}, {{3, 3, 3, 3}, 8, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.s.Direction(), c.dir);
        EXPECT_EQ(c.s.IsEmpty(), c.empty);
    }
}

} // namespace
