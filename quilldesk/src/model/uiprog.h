// The program model: a program of pages, PowerBlocks with their output boxes and gotos,
// goto segments and text notes. Every program, page and block mirrors an engine object.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <vzrecords.h>

#include "model/engine.h"
#include "model/insertarray.h"
#include "model/uiobject.h"
#include "vzcommon/vzstring.h"

class Goto;
class GotoBlock;
class GotoLineView;
class GroupIcon;
class PowerBlock;
class PowerBlockIcon;
class Segment;
class VZTextUI;

// Block types the model treats specially.
enum BlockTypes : int {
    SuperBlockCallType = -101,
    CustomBlockType = -100,
    StartBlockType = 142,
    VerificationEndType = 181,
    ObsoleteBlockType = 289,
    EndBlockType = 396,
    ContinueBlockType = 401,
    RotaryDialBlockType = 408,
    ImportedAppCallType = 409,
};

// Page types.
enum PageTypes : int { MainPageType = 0, SuperBlockPageType = 1, VerificationPageType = 2 };

// Block flags.
constexpr std::int32_t BlockOwnsInfo = 1;
constexpr std::int32_t BlockMarked = 2;
constexpr std::int32_t BlockCurrent = 4;

// Goto flags.
constexpr std::int32_t GotoHeader = 1;
constexpr std::int32_t GotoNeedsRouting = 2;
constexpr std::int32_t GotoManual = 4;
constexpr std::int32_t GotoStub = 8;
constexpr std::int32_t GotoLabelledStub = 16;
constexpr std::int32_t GotoFixed = 32;

// Main-window messages the model sends.
constexpr unsigned ForgetCurrentBlockMessage = 2027;
constexpr unsigned BlockChangedMessage = 2029;

// The property record definition id of a block type.
int RecordTypeForBlockType(int type);
// The name of a block in the engine: its own on the main page, "page$block" elsewhere.
std::string EngineBlockName(const Page* page, const char* blockName);

// A set of 40 output bits, one per output bit number (bit n-1 for bit number n).
struct OutputBits {
    std::array<std::uint8_t, 5> bytes{};
    bool Test(int bitNumber) const;
    void Set(int bitNumber, bool on);
    void Clear() { bytes.fill(0); }
};

class Program : public ProgramObject {
public:
    // Registers with the engine (kind 0 program, 1 clipboard program); the handle may be
    // null and the creator checks it.
    Program(const char* name, int kind);
    ~Program() override;

    int isA() const override { return ProgramClassId; }
    Program* GetProgram() override { return this; }
    Page* GetPage() override { return nullptr; }
    int WriteText() override;
    int ReadText() override;
    int ReadBinary(Buffer& buffer) override;

    void Activate();
    // Set and clear the modified flag; the designer is told (ModelHooks::ModifiedChanged) only
    // when the flag changes, and while notifications are held not before their release.
    void SetModified();
    void ClearModified();
    bool IsModified() const { return modified != 0; }
    // While a program file is read its objects mark the program modified one by one: the
    // designer hears of the flag at most once, at the release, and only when it then differs
    // from what it was at the hold. True when the release told it.
    void HoldModifiedNotifications();
    bool ReleaseModifiedNotifications();
    void AddPage(Page* page);
    void RemovePage(Page* page);
    // Takes the page out without deleting it.
    void DetachPage(Page* page);
    Page* FindPage(const char* name);
    Page* FindMainPage();
    PowerBlock* FindPowerBlockByHandle(qpfHandleType* handle);
    void ForEachPage(void (*f)(Page*, void*), void* user);
    bool ArePagesFinished(int mode);
    void SetName(const char* text) { name = text ? text : ""; }
    // The program file's path is the program's name.
    void SetFilePath(const char* path) { SetName(path); }
    const char* FilePath() const { return name.c_str(); }
    void SetComment(const char* text) { comment = text ? text : ""; }
    void OnProgramChanged() {}
    void OnEngineNotify(std::uint16_t) {}
    void RefreshBlocksOfType(int type);

    GroupIcon* FindImportGroup(const char* groupName);
    void EnsureImportGroup(const char* libraryName);
    void RefillImportGroup();
    // The same, for callers that name the library that changed.
    void RefillImportGroup(const char* /*libraryName*/) { RefillImportGroup(); }
    void LoadImportedApplications();

    std::int32_t openPageWindows = 0;
    std::uint8_t modified = 0;
    std::int32_t idCounter = 0;
    qpfHandleType* handle = nullptr;
    std::list<GroupIcon*> importGroups; // owned
    GroupIcon* customBlockGroup = nullptr;
    GroupIcon* superBlockGroups[2] = {nullptr, nullptr};
    std::list<Page*> pages; // owned, newest first
    CString comment;
    std::string name;
    // The application's properties; telset password bytes are held encoded only.
    VZFileInfo properties{};
    std::int32_t zoomLevel = 100;

protected:
    // For ClipboardProgram-like callers that register differently.
    Program() = default;

private:
    void ChangeModified(std::uint8_t value);
    int RefillImportIcons();
    int notificationHolds_ = 0;
    std::uint8_t modifiedAtHold_ = 0;
    // Groups taken out of the program stay alive: blocks may still point at their icons.
    std::list<GroupIcon*> retiredGroups_;
    std::list<PowerBlockInfo*> importInfos_;
};

class Page : public ProgramObject {
public:
    // Creates the engine page; the handle may be null and the creator checks it.
    Page(Program* program, const char* name, int type, int enginePageFlag);
    // An empty page for the program file's reader: no engine call.
    Page() = default;
    ~Page() override;

    int isA() const override { return PageClassId; }
    Page* GetPage() override { return this; }
    int WriteText() override;
    int ReadText() override;
    int ReadBinary(Buffer& buffer) override;

    void Activate();
    bool IsFinished();
    void AddPowerBlock(PowerBlock* block);
    void RemovePowerBlock(PowerBlock* block);
    void AddTextNote(VZTextUI* note);
    void RemoveTextNote(VZTextUI* note);
    void RerouteGotosOf(PowerBlock* block);
    PowerBlock* FindPowerBlock(const char* name);
    PowerBlock* FindPowerBlockByHandle(qpfHandleType* handle);
    void ForEachPowerBlock(void (*f)(PowerBlock*, void*), void* user);
    void SetName(const char* text) { name = text ? text : ""; }
    void SetDescription(const char* text) { description = text ? text : ""; }
    bool AddSubPageBlocks(int pageType);
    void RefreshBlocksOfType(int type);

    std::list<PowerBlock*> blocks;   // owned, newest first
    std::list<VZTextUI*> textNotes;  // owned, newest first
    CString description;
    qpfHandleType* handle = nullptr;
    std::int32_t type = MainPageType;
    std::int32_t enginePageFlag = 0;
    std::string name;
};

// A goto's target block, read like the block pointer it holds. Every block lists the gotos
// that lead to it (PowerBlock::Incoming), so they are found without a walk over every goto of
// the page; assigning a target keeps those lists.
class GotoTarget {
public:
    explicit GotoTarget(Goto* owner, PowerBlock* block = nullptr) : owner_(owner) { *this = block; }
    ~GotoTarget() { *this = nullptr; }
    GotoTarget(const GotoTarget&) = delete;
    GotoTarget& operator=(const GotoTarget&) = delete;
    GotoTarget& operator=(PowerBlock* block);
    operator PowerBlock*() const { return block_; }
    PowerBlock* get() const { return block_; }
    PowerBlock* operator->() const { return block_; }
    // The target is being deleted with gotos still leading to it (a page or program going
    // away): its list is gone, and the goto only remembers that it had a target.
    void Orphan() { listed_ = false; }

private:
    Goto* owner_;
    PowerBlock* block_ = nullptr;
    bool listed_ = false;
};

class PowerBlock : public ProgramObject {
public:
    // Creates the block and, unless a handle is adopted, its engine block. A null handle
    // afterwards means the engine refused it (retry set: ask for another name); the
    // creator deletes such a block.
    PowerBlock(Page* page, const char* name, PowerBlockInfo* info, PowerBlockIcon* icon, std::int32_t x,
               std::int32_t y, int& retry, qpfHandleType* adopted = nullptr, std::int16_t engineFree = 0,
               const PowerBlock* source = nullptr);
    // An empty block for the program file's reader: no engine call.
    PowerBlock() = default;
    ~PowerBlock() override;

    int isA() const override { return PowerBlockClassId; }
    int WriteText() override;
    int ReadText() override;
    int ReadBinary(Buffer& buffer) override;

    void MoveTo(std::int32_t x, std::int32_t y);
    bool Rename(const char* newName, int& retry);
    void UpdateFromProperties(bool& gotosDiffer);
    bool IsFinished();
    bool CanBeDeleted();
    void SetDescription(const char* text);
    void SetTypeName(const char* text);
    Page* OwnerPage();

    // Outputs, output boxes and gotos.
    const PowerBlockOutput* FindOutput(const char* outputName) const;
    int OutputIndex(const char* outputName) const;
    int EngineOutputIndex(int infoIndex) const;
    GotoBlock* FindGotoBlock(const char* outputName);
    void AddGotoBlock(GotoBlock* box);
    bool IsOutputShown(const char* outputName);
    int CountShownOutputs();
    void ResetOutputVisibility();
    void RebuildGotoBlocks();
    bool GotoBlocksOutOfDate() const;
    void ExpandGroup(int group);
    void RerouteAllGotos();
    Goto* FindGoto(const char* outputName);
    Goto* AddGoto(PowerBlock* target, const char* outputName, int engineFree);
    void AddGotoToList(Goto* g);
    void DeleteGoto(Goto* g);
    void RemoveGoto(Goto* g);
    bool SyncGotosWithEngine(bool checkOnly, bool expandOnMismatch, bool markNew);
    void ReloadInfo(bool resetVisibility);
    // Takes the goto out of the block's list without deleting it.
    void DetachGoto(Goto* g);
    // The gotos that lead to this block, from any block, in no particular order.
    const std::vector<Goto*>& Incoming() const { return incoming_; }

    std::string name;
    std::string description; // empty: none
    qpfHandleType* handle = nullptr;
    std::int32_t type = 0;
    std::string customType;
    PowerBlockInfo* info = nullptr;
    PowerBlockIcon* icon = nullptr;
    std::int32_t x = 0, y = 0;
    std::list<Goto*> gotos;           // owned, newest first
    std::vector<GotoBlock*> gotoBlocks; // owned, in info order
    // How many of the boxes a program file gave the block came, from the first on, at the
    // place of their output: when all did, the load's check of them need not read them again.
    std::size_t boxesReadInPlace = 0;
    std::int32_t flags = 0;
    OutputBits visibleOutputs;
    OutputBits expandedGroups;
    std::int16_t engineFree = 0;

private:
    void DeleteGotoBlocks();
    friend class GotoTarget;
    std::vector<Goto*> incoming_;
    void FreeInfo();
};

class GotoBlock : public ProgramObject {
public:
    GotoBlock(PowerBlock* block, const char* outputName);
    GotoBlock() = default;
    int isA() const override { return GotoBlockClassId; }
    int WriteText() override;
    int ReadText() override;
    int ReadBinary(Buffer& buffer) override;

    std::string outputName;
    std::int32_t offset = 0;
    std::int32_t shown = 0;
};

class Goto : public ProgramObject {
public:
    // A new goto from the output entry of start to target; made in the engine unless
    // engine-free. A cleared target afterwards means the engine refused it.
    Goto(const PowerBlockOutput* entry, PowerBlock* start, PowerBlock* target, int engineFree);
    // A copy for pasting: output name, colour and flags only.
    explicit Goto(const Goto& other);
    Goto() = default;
    ~Goto() override;

    int isA() const override { return GotoClassId; }
    int WriteText() override;
    int ReadText() override;
    int ReadBinary(Buffer& buffer) override;

    void CreateInEngine(const PowerBlockOutput* entry, int engineFree);
    bool IsDeletable() const { return !(flags & GotoFixed); }
    bool TestFlags(std::int32_t bits) const { return (flags & bits) != 0; }
    void SetFlags(std::int32_t bits) { flags |= bits; }
    void ClearFlags(std::int32_t bits) { flags &= ~bits; }
    void MarkForRouting() { flags |= GotoNeedsRouting; }
    bool NeedsRouting() const { return flags & GotoNeedsRouting; }
    PowerBlock* StartBlock() const;

    // The line's geometry (gotoline.cpp). The segments run from the target end (first) to
    // the output box (last), each in the direction of the flow.
    InsertArray<Segment*>& GetSegments(GotoLineView& view);
    void Route(GotoLineView& view);
    void RouteSimple(GotoLineView& view, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    bool RouteSearched(GotoLineView& view, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    bool AdaptManualRoute(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, std::int32_t w);
    void MergeEndSegments();
    // position -1 appends; allocation failure: message 46 and nothing added.
    Segment* AddSegment(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY, int position = -1);
    void AppendSegment(Segment* segment);
    // Takes the segment out of the array; the caller then owns it.
    void RemoveSegment(Segment* segment);
    int IndexOfSegment(const Segment* segment) const;
    // The segment edits of the page panes; refusals show in the view's status line.
    void MoveSegment(GotoLineView& view, Segment* segment, std::int32_t x, std::int32_t y);
    void SplitSegment(Segment* segment, std::int32_t x, std::int32_t y);
    void JoinSegment(GotoLineView& view, Segment* segment);
    void DeleteSegments();

    std::string outputName;
    std::int32_t colour = 0;
    std::int32_t flags = 0;
    InsertArray<Segment*> segments; // owned, target end first
    GotoTarget target{this};

private:
    bool FitTargetEnd(std::int32_t tx, std::int32_t ty, std::int32_t e, std::int32_t m);
    bool FitStartEnd(std::int32_t sx, std::int32_t sy, std::int32_t e, std::int32_t m);
};

class Segment : public ProgramObject {
public:
    Segment(std::int32_t fx, std::int32_t fy, std::int32_t tx, std::int32_t ty)
        : fromX(fx), fromY(fy), toX(tx), toY(ty) {}
    Segment() = default;
    int isA() const override { return SegmentClassId; }
    int WriteText() override;
    int ReadText() override;
    int ReadBinary(Buffer& buffer) override;

    // 1 right, 2 down, 4 left, 8 up (also for a segment of zero length).
    int Direction() const;
    bool IsEmpty() const;
    bool IsFirst() const;

    std::int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
};

// How a text note's font is described in the model; the canvas makes the font from it.
struct TextNoteFont {
    std::string faceName;
    std::int32_t size = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
};

// A text note on a page: its text, rectangle (model units) and font. The editor, the text
// box and the drawing belong to the canvas.
class VZTextUI : public ProgramObject {
public:
    VZTextUI() = default;
    VZTextUI(Page* page, std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom,
             const TextNoteFont& font);
    int isA() const override { return TextNoteClassId; }
    int WriteText() override;
    int ReadText() override;

    void GetRect(std::int32_t& l, std::int32_t& r, std::int32_t& t, std::int32_t& b) const;
    void SetRect(std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b);
    void SetText(const char* text);

    CString text;
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    TextNoteFont font;
    bool hasFont = false;
};

// Palette icons over the engine's block-type records.
class Icon : public UIObject {
public:
    Icon(const char* name, const char* hint, const char* bitmapName);
    const char* name;
    const char* hint;
    const char* bitmapName;
};

class PowerBlockIcon : public Icon {
public:
    explicit PowerBlockIcon(PowerBlockInfo* info);
    int isA() const override { return PowerBlockIconClassId; }
    // The default name of the icon's type followed by the first number that the engine
    // knows no block by; at most 15 characters.
    void MakeUniqueBlockName(char* out20);
    PowerBlockInfo* info;
};

class GroupIcon : public Icon {
public:
    explicit GroupIcon(IconGroupEntry* entry);
    ~GroupIcon() override;
    int isA() const override { return GroupIconClassId; }
    int IsDraggable() override { return 0; }
    int IsShown() override { return !(entry && entry->hidden); }
    PowerBlockIcon* FindIconByType(int type);

    IconGroupEntry* entry;
    std::list<PowerBlockIcon*> icons; // owned, in the entry's order
    // Icons taken out by a refill stay alive: blocks may still point at them.
    std::list<PowerBlockIcon*> retired;
};

class Icons {
public:
    explicit Icons(IconInfoTable table);
    ~Icons();
    Icons(const Icons&) = delete;
    Icons& operator=(const Icons&) = delete;
    PowerBlockIcon* FindIconByType(int type);

    IconInfoTable table;
    std::list<GroupIcon*> groups; // owned; the table's last group first
};

// The palette's two icon sets, built at start-up; the model takes block icons from them.
extern Icons* BlockIconSet;
extern Icons* OldBlockIconSet;
// The current block types' icons, as the application and item records look them up.
namespace PaletteIconSet {
inline PowerBlockIcon* FindIconByType(int type) { return BlockIconSet ? BlockIconSet->FindIconByType(type) : nullptr; }
} // namespace PaletteIconSet
// The shared "Obsoleted" info and its icon.
PowerBlockInfo* ObsoletedInfo();
PowerBlockIcon* ObsoletedIcon();

// Page and application renames: every call of the old name on the page follows the new one.
struct RenameInfo {
    char oldName[128] = {};
    char newName[128] = {};
    void Set(const char* oldText, const char* newText);
};
void RenameSuperBlockCalls(Page* page, void* renameInfo);

// Messages of the model (string-table ids).
void ModelMessageById(int id, unsigned icon = 0x30);
