// Readers of older program files. Every problem ends the load; the messages follow the
// text form's. Sixteen-bit fields are signed in these files.
#include "model/uifile_older.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "model/modelhooks.h"
#include "model/recordhelpers.h"
#include "model/uifile.h"
#include "model/vzvlsfld.h"

namespace {

// The array also holds its closing null, so the banner text proper is 42 characters, ending in the
// byte 0x1a.
constexpr char kBanner[] = "Quilpref graphical editor program file.\n\n\x1a";
constexpr int kInconsistentMessage = 58;
// Longest texts a record may hold: the model's fields of the text form.
constexpr std::size_t kMaxPageName = qpfMaxPageNameLength;
constexpr std::size_t kMaxBlockName = qpfMaxNameLength;
constexpr std::size_t kMaxDescription = 511;
constexpr std::size_t kMaxCustomType = 255;
constexpr std::size_t kMaxOutputName = 127;
// Matches the 5 bytes of OutputBits, which hold 40 output bits; the 4-byte sets of early versions
// reach only bit number 32.
constexpr std::size_t kOutputSetBytes = 5;

// Thrown inside one record's reader: message 58 has been shown.
struct Inconsistent {};

// Does not return normally: the throw unwinds to ReadRecord, so callers may use the values they
// checked in the lines that follow. The int return type is never put to use.
int Inconsistency()
{
    ModelMessageById(kInconsistentMessage, ModelIconError);
    throw Inconsistent{};
}

bool Word(Buffer& b, std::int32_t& v)
{
    std::uint16_t w;
    if (!b.read_word(w))
        return false;
    // The cast through int16_t restores the sign: 65435 in the file becomes -101, the type of a
    // SuperBlock call. Without it the tests for types below -99 would never match.
    v = std::int16_t(w);
    return true;
}

bool Long(Buffer& b, std::int32_t& v)
{
    std::uint32_t l;
    if (!b.read_long(l))
        return false;
    v = std::int32_t(l);
    return true;
}

// A text of at most max characters; a longer one is an inconsistent file.
bool Text(Buffer& b, std::string& out, std::size_t max)
{
    char* raw = nullptr;
    if (!b.read_string(raw))
        return false;
    // Takes ownership before the copy and the length check, so the array is freed even when either
    // throws. The limit is inclusive: a description of 511 characters passes, one of 512 does not.
    std::unique_ptr<char[]> owned(raw);
    out = raw;
    if (out.size() > max)
        Inconsistency();
    return true;
}

// Reads n bytes, at most 5, through a zeroed buffer. With n = 4 the fifth byte becomes 0, so
// outputs 33 to 40 are off.
bool Bytes(Buffer& b, OutputBits& set, std::size_t n)
{
    std::uint8_t bytes[kOutputSetBytes] = {};
    if (!b.read(bytes, n))
        return false;
    std::memcpy(set.bytes.data(), bytes, kOutputSetBytes);
    return true;
}

// A set written with its count; a count beyond the set's 5 bytes is an inconsistent file.
bool CountedBytes(Buffer& b, OutputBits& set)
{
    std::uint8_t n;
    if (!b.read_byte(n))
        return false;
    if (n > kOutputSetBytes)
        Inconsistency();
    // A count of 0 leaves the set untouched, which in a newly made block means empty.
    return n == 0 || Bytes(b, set, n);
}

double Version() { return FileState().version; }

// Gives null for an id not read yet, so the file must hold pages before their blocks, blocks
// before their gotos and boxes, and gotos before their segments. The cast is unchecked and relies
// on the class id matching T.
template <class T> T* Lookup(std::int32_t id, int classId) { return static_cast<T*>(FileState().index.Find(id, classId)); }

// A second record under an id already read: asked about as in the text form; going on
// drops it (0: stop, 1: dropped).
int AskAboutDuplicate(const std::string& what, int kind)
{
    return ReportLoadProblem(what + kRecordDropped, kind) ? 1 : 0;
}

// Searches without a class id, so a page, block and goto may not share an id either.
bool IdTaken(std::int32_t id) { return FileState().index.Find(id) != nullptr; }

// The loader's view of one record: read it into a new object of its class.
template <class T> int ReadRecord(Buffer& b, int classId)
{
    // The consumed flag settles ownership. A reader sets it as soon as a parent has taken the
    // object; until then the object is deleted here, whether the read failed, threw or dropped a
    // duplicate. Results are 1 to go on, 0 for a failed or stopped load and -1 when memory ran out
    // and the user has been told.
    ProgramFileState& st = FileState();
    T* object = new (std::nothrow) T();
    if (!object) {
        char text[64];
        std::snprintf(text, sizeof text, "Out of memory error. [type %d]", classId);
        Hooks().ShowMessage(0, text, ModelIconError);
        return -1;
    }
    st.consumed = false;
    int r = 0;
    try {
        r = object->ReadBinary(b);
    } catch (const Inconsistent&) {
        r = 0;
    }
    if (!st.consumed)
        delete object;
    return r;
}

} // namespace

int ProgramObject::ReadBinary(Buffer& b) { return Long(b, id); }

// Unlike the base, the program's record carries the id counter here, not an id of its own.
int Program::ReadBinary(Buffer& b) { return Long(b, idCounter); }

int Page::ReadBinary(Buffer& b)
{
    ProgramFileState& st = FileState();
    if (!ProgramObject::ReadBinary(b) || !Text(b, name, kMaxPageName) || !Word(b, type))
        return 0;
    if (IdTaken(id))
        return AskAboutDuplicate(name, KindPages);
    st.program->AddPage(this);
    // Must directly follow AddPage: the checks below can throw or remove the page, and ReadRecord
    // would otherwise delete it a second time.
    st.consumed = true;
    // The engine's part of the file was read before the records, so its page is looked up by name
    // and adopted rather than created.
    handle = qpfFindPage(name.c_str());
    if (!handle)
        Inconsistency();
    if (SharesHandle(st.program->pages, this)) {
        const std::string dropped = name; // the page is deleted before the question
        handle = nullptr;                 // the engine's page belongs to the page read first
        st.program->RemovePage(this);
        return AskAboutDuplicate(dropped, KindPages);
    }
    // Added only after the handle checks, so that no later record can find a page that was
    // dropped.
    st.index.Add(id, this);
    return 1;
}

int PowerBlock::ReadBinary(Buffer& b)
{
    ProgramFileState& st = FileState();
    const double version = Version();
    std::int32_t px, py, pageId;
    if (!ProgramObject::ReadBinary(b) || !Text(b, name, kMaxBlockName) || !Text(b, description, kMaxDescription) ||
        !Word(b, px) || !Word(b, py) || !Word(b, flags))
        return 0;
    // Negative positions are pulled to the edge: -5 becomes 0.
    x = std::max(0, px);
    y = std::max(0, py);
    // Marks never outlive a run, and the info given here is the palette's.
    flags &= ~(BlockMarked | BlockCurrent | BlockOwnsInfo);
    // The layout depends on the version: above 2.02 both sets carry a count, 2.02 has two plain
    // 4-byte sets, and earlier files have only the visible outputs.
    if (version > 2.02) {
        if (!CountedBytes(b, visibleOutputs) || !CountedBytes(b, expandedGroups))
            return 0;
    } else if (!Bytes(b, visibleOutputs, 4) || (version == 2.02 && !Bytes(b, expandedGroups, 4))) {
        return 0;
    }
    if (!Long(b, pageId) || !Word(b, type))
        return 0;
    // Types above 335 moved up by one after version 2.03: 335 stays, 336 becomes 337 and 408
    // becomes 409. This must come before the test below, since a 409 made here also has a custom
    // type text to read.
    if (version <= 2.03 && type > 335)
        ++type;
    // Any type below -99 has the extra text, even one treated as obsolete further down; skipping
    // it would leave the reader in the middle of the record.
    const bool custom = type < -99 || type == ImportedAppCallType;
    if (custom && !Text(b, customType, kMaxCustomType))
        return 0;

    // The checks wait until the whole record has been read, so that after a dropped duplicate the
    // next read starts at the next record.
    Page* page = Lookup<Page>(pageId, PageClassId);
    if (!page)
        Inconsistency();
    if (IdTaken(id))
        return AskAboutDuplicate(name, KindPowerBlocks);
    page->AddPowerBlock(this);
    st.consumed = true;
    // The designer's own types below -99 are the SuperBlock call and the custom block; any
    // other one is obsolete, as an unknown type is.
    const bool called = type == SuperBlockCallType || type == CustomBlockType || type == ImportedAppCallType;
    // Type 409 passes this test and gets an icon, while -101 and -100 skip it and rely on
    // ReloadInfo below.
    if (type >= -99 || !called) {
        icon = IconForBlockType(type, type);
        info = icon ? icon->info : nullptr;
        if (!info) {
            info = ObsoletedInfo();
            icon = ObsoletedIcon();
        }
    }
    handle = FindEngineBlock(page, name);
    if (!handle)
        Inconsistency();
    if (SharesHandle(page->blocks, this)) {
        const std::string dropped = name; // the block is deleted before the question
        handle = nullptr;                 // the engine's block belongs to the block read first
        page->RemovePowerBlock(this);
        return AskAboutDuplicate(dropped, KindPowerBlocks);
    }
    st.index.Add(id, this);
    if (type == ObsoleteBlockType)
        qpfTurnObsoletePBPink(handle);
    // Passing false keeps the output visibility just read from the file.
    if (called || !qpfUsesDefaultPowerBlockInfo(handle))
        ReloadInfo(false);
    return 1;
}

int Goto::ReadBinary(Buffer& b)
{
    ProgramFileState& st = FileState();
    std::int32_t bit, startId, targetId;
    if (!ProgramObject::ReadBinary(b) || !Word(b, bit) || !Word(b, colour) || !Word(b, flags) || !Long(b, startId) ||
        !Long(b, targetId))
        return 0;
    // Output bits were numbered 4 lower up to version 2.01, so a stored 1 means bit 5. The routing
    // mark has to follow the reading of flags, which would overwrite it.
    if (Version() <= 2.01) {
        bit += 4;
        MarkForRouting();
    }
    PowerBlock* start = Lookup<PowerBlock>(startId, PowerBlockClassId);
    PowerBlock* end = Lookup<PowerBlock>(targetId, PowerBlockClassId);
    if (!start || !end)
        Inconsistency();
    if (IdTaken(id))
        return AskAboutDuplicate(start->name, KindGotos);
    start->AddGotoToList(this);
    st.consumed = true;
    // The assignment also enters this goto in the target block's list of incoming gotos.
    target = end;
    st.index.Add(id, this);
    // The file names the output by bit number, the model by name. When no output of the start
    // block has the bit, the goto stays in the model under the name "Obsolete" and is not created
    // in the engine.
    if (const PowerBlockOutput* entry = OutputWithBit(start, bit)) {
        outputName = OutputName(*entry);
        flags &= ~GotoHeader;
        CreateInEngine(entry, 0);
    } else {
        char text[128];
        std::snprintf(text, sizeof text, "Unknown or obsolete goto encountered in PowerBlock %s.", start->name.c_str());
        Hooks().ShowMessage(0, text, ModelIconExclamation);
        outputName = "Obsolete";
    }
    if (start->type == ObsoleteBlockType)
        qpfTurnObsoletePBPink(start->handle);
    if (start->type == SuperBlockCallType)
        qpfVerifyPBEntries(start->handle);
    return 1;
}

// A segment record has no id and is not indexed; its goto's id comes last.
int Segment::ReadBinary(Buffer& b)
{
    std::int32_t gotoId;
    if (!Word(b, fromX) || !Word(b, fromY) || !Word(b, toX) || !Word(b, toY) || !Long(b, gotoId))
        return 0;
    Goto* g = Lookup<Goto>(gotoId, GotoClassId);
    if (!g)
        Inconsistency();
    owner = g;
    // Appending keeps the file's order, which must therefore run from the target end to the output
    // box.
    g->segments.push_back(this);
    FileState().consumed = true;
    return 1;
}

int GotoBlock::ReadBinary(Buffer& b)
{
    const double version = Version();
    std::int32_t bit = 0, ignored, ownerId;
    // Up to 2.01 the record is read only to get past it: consumed stays false, so ReadRecord
    // deletes the box and the load goes on. Up to 2.0 it starts with a name, in 2.01 with a bit
    // number.
    if (version <= 2.0) {
        std::string oldName;
        // Boxes of these versions belong to no block: the fix-ups give every block fresh ones.
        return Text(b, oldName, kMaxOutputName) && Word(b, offset) && Long(b, ignored);
    }
    if (version <= 2.01)
        return Word(b, bit) && Word(b, offset) && Long(b, ignored);
    if (!Word(b, bit) || !Word(b, offset) || !Long(b, ownerId))
        return 0;
    PowerBlock* block = Lookup<PowerBlock>(ownerId, PowerBlockClassId);
    if (!block)
        Inconsistency();
    block->AddGotoBlock(this);
    FileState().consumed = true;
    // A box whose bit matches no output stays in the block with an empty name and not shown.
    if (const PowerBlockOutput* o = OutputWithBit(block, bit)) {
        outputName = OutputName(*o);
        shown = block->visibleOutputs.Test(o->bit);
    }
    return 1;
}

bool ParseBinaryBanner(const unsigned char* block, std::size_t size, double& version, bool& hasVersion)
{
    const std::size_t bannerLength = sizeof kBanner - 1;
    if (size < bannerLength + 1 || std::memcmp(block, kBanner, bannerLength) != 0 || block[bannerLength] != 0)
        return false;
    hasVersion = false;
    version = 0;
    // The version text is sought from byte 80 up to the first null. "V2.03" there gives 2.03; a V
    // with no number after it gives 0 but still counts as a version.
    for (std::size_t i = 80; i < size && block[i] != 0; ++i) {
        if (block[i] != 'V')
            continue;
        hasVersion = true;
        // Copied because the text may run to the end of the block without a null, which atof
        // needs.
        std::string number;
        for (std::size_t j = i + 1; j < size && block[j] != 0; ++j)
            number.push_back(char(block[j]));
        version = std::atof(number.c_str());
        break;
    }
    return true;
}

namespace {

OlderLoad LoadBinaryRecords(FileBuffer& file, Program& program, std::int32_t& storedCounter)
{
    // The file stands just past the 92-byte banner here. The engine's part comes first, since the
    // page and block readers look up their engine objects by name.
    program.Activate();
    if (qpfReadProgram(file.fp, nullptr, 0, nullptr) != 0)
        return OlderLoad::Failed;
    program.LoadImportedApplications();
    std::uint16_t word;
    // The first record must be the program's own; it is read into the caller's object, which
    // ReadRecord would have replaced with a new one.
    if (!file.read_word(word) || word != ProgramClassId || !program.ReadBinary(file))
        return OlderLoad::Failed;
    for (;;) {
        if (!file.read_word(word))
            return OlderLoad::Failed;
        if (word == BufferEndMark)
            break;
        int r;
        switch (word) {
        case PageClassId: r = ReadRecord<Page>(file, word); break;
        case PowerBlockClassId: r = ReadRecord<PowerBlock>(file, word); break;
        case GotoClassId: r = ReadRecord<Goto>(file, word); break;
        case SegmentClassId: r = ReadRecord<Segment>(file, word); break;
        case GotoBlockClassId: r = ReadRecord<GotoBlock>(file, word); break;
        default:
            Hooks().ShowMessage(0, "Unknown record type in file.  Can not load program.", ModelIconError);
            return OlderLoad::FailedQuietly;
        }
        if (r < 0)
            return OlderLoad::FailedQuietly;
        if (r == 0)
            return OlderLoad::Failed;
    }
    std::uint32_t counter;
    if (!file.read_long(counter))
        return OlderLoad::Failed;
    // The counter follows the end mark and is handed out only when every record was read.
    storedCounter = std::int32_t(counter);
    return OlderLoad::Binary;
}

} // namespace

int CreatePowerBlockFromEngine(const qpfEngineBlockDesc& desc, Page* page)
{
    std::int32_t type = desc.type;
    // The program's custom-block group is never filled, so such a block shows as obsolete.
    PowerBlockIcon* icon = IconForBlockType(type == CustomBlockType ? -1 : type, type);
    // Lays blocks out on a grid: column 2, row 3 gives x = 562 and y = 386.
    const std::int32_t x = desc.column * 256 + 50;
    const std::int32_t y = desc.row * 112 + 50;
    int retry = 0;
    // Passing the engine's handle makes the constructor adopt that block instead of creating
    // another.
    auto* block = new (std::nothrow)
        PowerBlock(page, desc.name, icon ? icon->info : nullptr, icon, x, y, retry, desc.handle);
    if (!block) {
        Hooks().ShowMessage(0, "Out of memory error. [PowerBlock]", ModelIconError);
        return 0;
    }
    if ((desc.type < -99 || desc.type == ImportedAppCallType) && desc.customName)
        block->customType = desc.customName;
    if (block->type == ObsoleteBlockType)
        qpfTurnObsoletePBPink(block->handle);
    page->AddPowerBlock(block);
    return 1;
}

int LoadEngineOnlyFile(FileBuffer& file, Program& program)
{
    // The banner check has already read 92 bytes, which in this form belong to the engine's part.
    if (!file.seek(0))
        return 0;
    program.Activate();
    if (qpfReadProgram(file.fp, nullptr, 0, nullptr) != 0)
        return 0;
    auto* main = new (std::nothrow) Page(&program, "Main", MainPageType, 0);
    if (!main)
        return 0;
    if (!main->handle) {
        // Not yet added to the program, so it must be deleted here; after AddPage the program owns
        // it.
        delete main;
        return 0;
    }
    program.AddPage(main);
    while (const qpfEngineBlockDesc* desc = qpfGetPowerBlockInfo(program.handle))
        if (!CreatePowerBlockFromEngine(*desc, main))
            return 0;
    // A second pass, because a goto may lead to a block that was laid out after its start block.
    // Visibility is reset here, as this form stores none.
    for (PowerBlock* b : main->blocks) {
        if (!qpfUsesDefaultPowerBlockInfo(b->handle))
            b->ReloadInfo(true);
        b->SyncGotosWithEngine(false, true, false);
    }
    return 1;
}

OlderLoad LoadOlderProgramFile(FileBuffer& file, Program& program, std::int32_t& storedCounter)
{
    unsigned char banner[BinaryBannerSize];
    if (!file.seek(0) || !file.read(banner, sizeof banner))
        return OlderLoad::Failed;
    double version = 0;
    bool hasVersion = false;
    if (!ParseBinaryBanner(banner, sizeof banner, version, hasVersion))
        return LoadEngineOnlyFile(file, program) ? OlderLoad::EngineOnly : OlderLoad::Failed;
    // A banner without a version cannot be read on, since the record layouts depend on it.
    if (!hasVersion)
        return OlderLoad::Failed;
    // Must be set before any record is read: the block, goto and box readers choose their layout
    // by it.
    FileState().version = version;
    return LoadBinaryRecords(file, program, storedCounter);
}
