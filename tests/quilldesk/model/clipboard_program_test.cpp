// The clipboard program over the real engine: what a copy takes along, and what a paste
// rebuilds in another program.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/clipboardprogram.h"
#include "model_fixture.h"
#include "vzcommon/vzfault.h"

namespace {

// Stands in for the message box: it keeps each text in order and answers IDOK at once, so a
// reported fault can be compared later and no test waits for a user. A null text is kept as an
// empty string, which still counts as one message.
class RecordingFaults : public VZFaultHandlerObj {
public:
    std::vector<std::string> shown;

protected:
    int ShowMessageBox(int, int, int, const char* text) override
    {
        shown.emplace_back(text ? text : "");
        return IDOK;
    }
};

// Keeps the pointers a paste hands to its view, in the order they come. It owns none of them; the
// objects belong to the target page.
class Selection : public PasteView {
public:
    void AddToSelection(UIObject* o) override { selected.push_back(o); }
    std::vector<UIObject*> selected;
};

class ClipboardTest : public ModelTest {
protected:
    // The recording handler goes in before the clipboard program is built, so faults raised while
    // it is being made are recorded as well. The base fixture comes first because it supplies the
    // source program and its main page.
    void SetUp() override
    {
        ModelTest::SetUp();
        SetFaultHandler(&faults);
        clip = new ClipboardProgram();
        ASSERT_NE(clip->handle, nullptr);
        ASSERT_NE(clip->ClipboardPage(), nullptr);
    }
    // Both programs go while the recording handler is still installed, and the handler is taken
    // out before the base fixture ends, because it is a member of this fixture and dies with it. A
    // test that made no target leaves other null, which delete accepts.
    void TearDown() override
    {
        delete clip;
        delete other;
        SetFaultHandler(nullptr);
        ModelTest::TearDown();
    }
    // A second program with its main page, the paste's target.
    Page* Target(std::int32_t appId = 0)
    {
        // The result is kept in the single member that TearDown deletes, so a test can call this
        // once; a second call would lose the first program.
        other = new Program("other.ed", 0);
        other->properties.appId = appId;
        auto* page = new Page(other, "Main", MainPageType, 0);
        other->AddPage(page);
        return page;
    }
    // Adds a block that calls another page or application by name. A super block call gets a blank
    // info with just its type and called name, and borrows the icon of type 142. Other types start
    // from a copy of the palette's info, so setting the name here does not change the entry that
    // all blocks of that type share.
    PowerBlock* Call(Page* page, const char* name, const char* called, int type = SuperBlockCallType)
    {
        // Held by the fixture through a pointer, so the info keeps its address as the vector grows
        // and outlives the blocks, which TearDown deletes with their programs.
        infos.push_back(std::make_unique<PowerBlockInfo>());
        PowerBlockInfo* info = infos.back().get();
        if (type == SuperBlockCallType) {
            std::memset(info, 0, sizeof *info);
            info->type = std::int16_t(type);
        } else {
            *info = *BlockIconSet->FindIconByType(type)->info;
        }
        info->name = called;
        page->Activate();
        int retry = 0;
        auto* b = new PowerBlock(page, name, info, BlockIconSet->FindIconByType(type == SuperBlockCallType ? 142 : type),
                                 0, 0, retry);
        EXPECT_NE(b->handle, nullptr) << name;
        page->AddPowerBlock(b);
        return b;
    }
    // Sorted, so a test can compare the exact set of pages without relying on the order they were
    // copied in. A page copied twice would show up as a repeated name.
    std::vector<std::string> ClipPages() const
    {
        std::vector<std::string> names;
        for (Page* p : clip->pages)
            names.push_back(p->name);
        std::sort(names.begin(), names.end());
        return names;
    }

    RecordingFaults faults;
    ClipboardProgram* clip = nullptr;
    Program* other = nullptr;
    std::vector<std::unique_ptr<PowerBlockInfo>> infos;
};

TEST_F(ClipboardTest, CopyTakesTheEndAlongAndLeavesTheListAsItWas)
{
    AddBlock(main, 142, "Begin");
    PowerBlock* a = AddBlock(main, 393, "A", 40, 60);
    PowerBlock* end = AddBlock(main, 396, "End", 300, 20);
    ASSERT_NE(a->AddGoto(end, "Next", 0), nullptr);
    std::vector<PowerBlock*> list{a};
    ASSERT_EQ(clip->CopyBlocks(list, main), 0);
    EXPECT_EQ(list, std::vector<PowerBlock*>{a});
    Page* c = clip->ClipboardPage();
    ASSERT_NE(c->FindPowerBlock("A"), nullptr);
    ASSERT_NE(c->FindPowerBlock("End"), nullptr);
    // The origin is the smallest x and the smallest y over all copied blocks, taken separately: x
    // is 40 from A (40 against 300), y is 20 from End (60 against 20). End counts although it was
    // not in the list.
    EXPECT_EQ(clip->originX, 40);
    EXPECT_EQ(clip->originY, 20);
    EXPECT_EQ(clip->sourceProgramId, program->GetId());
    // The copy's goto owns no engine connection.
    Goto* g = c->FindPowerBlock("A")->FindGoto("Next");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->target, c->FindPowerBlock("End"));
    EXPECT_TRUE(g->TestFlags(GotoHeader));

    // A copy the engine refuses ends early: the End leaves the list all the same.
    PowerBlock ghost;
    ghost.name = "Ghost";
    ghost.owner = main;
    std::vector<PowerBlock*> failing{a, &ghost};
    // Emptied first, so the refusal below cannot come from the A of the first copy.
    clip->Empty();
    EXPECT_NE(clip->CopyBlocks(failing, main), 0);
    EXPECT_EQ(failing, (std::vector<PowerBlock*>{a, &ghost}));
    // The ghost lives on the stack and was never added to main, so the link is cut before it goes
    // out of scope.
    ghost.owner = nullptr;

    // Empty clears the blocks and the source program's id (back to -1) but keeps the clipboard
    // page itself and the kind set here, so the pointer c stays usable.
    clip->clipboardKind = 2;
    clip->Empty();
    EXPECT_TRUE(c->blocks.empty());
    EXPECT_EQ(clip->pages.size(), 1u);
    EXPECT_EQ(clip->clipboardKind, 2);
    EXPECT_EQ(clip->sourceProgramId, -1);
}

// Only the call to S1 is selected. S2 must be found through the block inside S1, and the call from
// S2 back to S1 must neither copy S1 again nor go round for ever.
TEST_F(ClipboardTest, CalledPagesAreCopiedOnceEvenWhenTheyCallEachOther)
{
    program->Activate(); // the clipboard program was made current after it
    Page* s1 = AddPage("S1", SuperBlockPageType);
    Page* s2 = AddPage("S2", SuperBlockPageType);
    ASSERT_TRUE(s1->AddSubPageBlocks(SuperBlockPageType));
    ASSERT_TRUE(s2->AddSubPageBlocks(SuperBlockPageType));
    Call(s1, "ToS2", "S2");
    Call(s2, "ToS1", "S1");
    PowerBlock* call = Call(main, "CallS1", "S1");
    std::vector<PowerBlock*> list{call};
    ASSERT_EQ(clip->CopyBlocks(list, main), 0);
    EXPECT_EQ(ClipPages(), (std::vector<std::string>{"Clipboard", "S1", "S2"}));
    EXPECT_NE(clip->FindPage("S1")->FindPowerBlock("ToS2"), nullptr);
    EXPECT_NE(clip->FindPage("S2")->FindPowerBlock("Begin"), nullptr);
}

TEST_F(ClipboardTest, PasteKeepsTheLayoutDescriptionsAndGotos)
{
    PowerBlock* a = AddBlock(main, 393, "A", 100, 200);
    PowerBlock* b = AddBlock(main, 402, "B", 300, 260);
    a->SetDescription("Greeting");
    b->gotoBlocks.back()->shown = 0;
    ASSERT_NE(a->AddGoto(b, "Next", 0), nullptr);
    auto* note = new VZTextUI(main, 150, 250, 180, 190, TextNoteFont{"Serif", 9, 400, 0});
    main->AddTextNote(note);
    note->SetText("hello");
    std::vector<PowerBlock*> list{a, b};
    ASSERT_EQ(clip->CopyBlocks(list, main), 0);
    // The list mixes a note with a block; the block must be passed over, as A has already been
    // copied by CopyBlocks.
    ASSERT_EQ(clip->CopyTextNotes({note, a}, main, 1), 0);

    Page* target = Target();
    // The paste point is where the top left corner of the whole content lands. That corner is
    // (100, 180), so everything shifts by 900 and 820: A from (100, 200) to (1000, 1020), B from
    // (300, 260) to (1200, 1080), the note from (150, 180) to (1050, 1000).
    clip->pasteX = 1000;
    clip->pasteY = 1000;
    Selection view;
    ASSERT_EQ(clip->Paste(target, &view, 0), 0);
    ASSERT_EQ(clip->PasteTextNotes(target, &view), 0);
    PowerBlock* pa = target->FindPowerBlock("A");
    PowerBlock* pb = target->FindPowerBlock("B");
    ASSERT_TRUE(pa && pb);
    // The note lowers the content's top to 180.
    EXPECT_EQ(pa->x, 1000);
    EXPECT_EQ(pa->y, 1020);
    EXPECT_EQ(pb->x, 1200);
    EXPECT_EQ(pb->y, 1080);
    EXPECT_EQ(pa->description, "Greeting");
    EXPECT_EQ(pb->gotoBlocks.back()->shown, 0);
    EXPECT_EQ(pa->engineFree, 0);
    Goto* g = pa->FindGoto("Next");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->target, pb);
    EXPECT_FALSE(g->TestFlags(GotoHeader)); // it owns the engine's connection
    // Asks the engine itself: the model's output index is first turned into the engine's, and the
    // connection there must lead to the pasted B, not to the copied one.
    EXPECT_EQ(qpfGetGotoConnection(pa->handle, pa->EngineOutputIndex(pa->OutputIndex("Next"))), pb->handle);
    ASSERT_EQ(target->textNotes.size(), 1u);
    EXPECT_EQ(target->textNotes.front()->left, 1050);
    EXPECT_EQ(target->textNotes.front()->top, 1000);
    EXPECT_STREQ(target->textNotes.front()->text, "hello");
    // A, B and the note, each handed to the view once.
    EXPECT_EQ(view.selected.size(), 3u);
    EXPECT_TRUE(other->IsModified());

    // Deleting the pasted goto removes the engine's connection.
    pa->DeleteGoto(g);
    EXPECT_EQ(qpfGetGotoConnection(pa->handle, pa->EngineOutputIndex(pa->OutputIndex("Next"))), nullptr);
}

// The number after the dot in the called name, 2001, equals the target's appId. The paste still
// returns 0 and brings A; the import block alone is dropped, with one message.
TEST_F(ClipboardTest, AnImportOfTheTargetItselfIsLeftOut)
{
    PowerBlock* a = AddBlock(main, 393, "A", 10, 10);
    PowerBlock* imp = Call(main, "CallBilling", "Billing.2001", ImportedAppCallType);
    std::vector<PowerBlock*> list{a, imp};
    ASSERT_EQ(clip->CopyBlocks(list, main), 0);
    Page* target = Target(2001);
    ASSERT_EQ(clip->Paste(target, nullptr, 0), 0);
    EXPECT_NE(target->FindPowerBlock("A"), nullptr);
    EXPECT_EQ(target->FindPowerBlock("CallBilling"), nullptr);
    EXPECT_EQ(faults.shown,
              std::vector<std::string>{"The import block for AppID = 2001 cannot be pasted \nas its ID matches the current application."});
}

TEST_F(ClipboardTest, ARefusedPasteRemovesThePagesItMade)
{
    program->Activate(); // the clipboard program was made current after it
    Page* s1 = AddPage("S1", SuperBlockPageType);
    ASSERT_TRUE(s1->AddSubPageBlocks(SuperBlockPageType));
    PowerBlock* call = Call(main, "CallS1", "S1");
    PowerBlock* a = AddBlock(main, 393, "A");
    std::vector<PowerBlock*> list{call, a};
    ASSERT_EQ(clip->CopyBlocks(list, main), 0);
    Page* target = Target();
    // The target has a block named like a copied one: the engine refuses the paste.
    AddBlock(target, 393, "A");
    EXPECT_NE(clip->Paste(target, nullptr, 0), 0);
    // The page for S1 has to be undone along with the blocks, so the target program is back to its
    // main page alone.
    EXPECT_EQ(other->FindPage("S1"), nullptr);
    EXPECT_EQ(other->pages.size(), 1u);
    EXPECT_EQ(target->FindPowerBlock("CallS1"), nullptr);

    // Without the clash the page comes along with its blocks.
    target->RemovePowerBlock(target->FindPowerBlock("A"));
    // The same clipboard is pasted again without a new copy, so a refused paste must leave its
    // contents whole.
    ASSERT_EQ(clip->Paste(target, nullptr, 0), 0);
    ASSERT_NE(other->FindPage("S1"), nullptr);
    EXPECT_NE(other->FindPage("S1")->FindPowerBlock("Begin"), nullptr);
    ASSERT_NE(target->FindPowerBlock("CallS1"), nullptr);
    EXPECT_EQ(target->FindPowerBlock("CallS1")->customType, "S1");
}

TEST_F(ClipboardTest, LibraryNamesStayInTheLibraryFolder)
{
    // A folder step, either kind of slash, an empty name and a leading pair of dots are refused; a
    // single dot before the extension and a space inside the name are accepted.
    for (const char* bad : {"../x.RLL", "a/b.RLL", "a\\b.RLL", "", "..RLL"})
        EXPECT_FALSE(IsSafeLibraryName(bad)) << bad;
    for (const char* good : {"Billing.RLL", "My Lib.RLL"})
        EXPECT_TRUE(IsSafeLibraryName(good)) << good;
}

} // namespace
