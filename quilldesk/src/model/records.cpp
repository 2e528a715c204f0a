// Each model class's record in the text program file, written from the object and read
// into a new empty object.
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <list>
#include <string>

#include "model/loadsavestream.h"
#include "model/lslog.h"
#include "model/modelhooks.h"
#include "model/recordhelpers.h"
#include "model/uifile.h"
#include "model/vzvlsfld.h"

namespace {

constexpr const char* kBlockInvalid = ". This PowerBlock was found to be invalid.\n Continue Saving?";
constexpr const char* kBadConnectionSave = "Invalid connection found between two blocks.\n Continue Saving?";
constexpr const char* kBadConnectionLoad = "Could not connect two blocks properly. \n Continue Loading?";

int Report(const std::string& text, int kind) { return ReportLoadProblem(text, kind); }

// A line that is no record: at the end of the file there is nothing left to ask about,
// and the loader stops; otherwise the user decides.
int ReportUnreadable(const std::string& text, int kind)
{
    if (FileState().stream && FileState().stream->AtEnd()) {
        LogLoadSaveProblem("Unexpected end of file.", kind);
        return 0;
    }
    return Report(text, kind);
}

// A record write that failed on the disk stops the save at once.
bool WriteFailed() { return FileState().stream && FileState().stream->Failed(); }

// The class id has to be the one that belongs to T, because the static_cast itself checks nothing.
template <class T> T* Lookup(std::int32_t id, int classId)
{
    return static_cast<T*>(FileState().index.Find(id, classId));
}

// Called as soon as the object being read has been put into the model, where its owner takes care
// of it. A reader that returns earlier leaves the flag alone, so the object is still in the hands
// of its caller.
void Consumed() { FileState().consumed = true; }


// Packs the first four bytes in the machine's byte order. On little-endian Windows output 1 is the
// lowest bit: outputs 1 and 10 set give bytes 1, 2, 0, 0 and the value 513. The fifth byte travels
// in a field of its own.
std::int32_t Bytes4(const OutputBits& bits)
{
    std::int32_t v;
    std::memcpy(&v, bits.bytes.data(), 4);
    return v;
}

void SetBytes4(OutputBits& bits, std::int32_t v) { std::memcpy(bits.bytes.data(), &v, 4); }

// Each record's fields in file order, built the same way by its writer and its reader.
struct PageFields {
    // Must stay the first member, since the initialisers below call rec.Add on it and members are
    // initialised in declaration order. That same order is the order of the fields in the file, so
    // moving a member changes the format.
    AbstrRecord rec;
    LONG_Field* id = rec.Add(new LONG_Field("ID"));
    STRING_Field* name = rec.Add(new STRING_Field("Name", 16));
    LONG_Field* type = rec.Add(new LONG_Field("TYPE"));
};

struct BlockFields {
    AbstrRecord rec;
    LONG_Field* id = rec.Add(new LONG_Field("ID"));
    STRING_Field* name = rec.Add(new STRING_Field("Name", 31));
    STRING_Field* desc = rec.Add(new STRING_Field("Description", 512));
    LONG_Field* x = rec.Add(new LONG_Field("X"));
    LONG_Field* y = rec.Add(new LONG_Field("Y"));
    LONG_Field* flags = rec.Add(new LONG_Field("Flags"));
    // The bits of a block's outputs take two fields, a 32-bit value for bytes 0 to 3 and a single
    // byte for byte 4. The expanded groups are split the same way.
    LONG_Field* vis4 = rec.Add(new LONG_Field("VisibleFlags4"));
    UCHAR_Field* vis5 = rec.Add(new UCHAR_Field("VisibleFlags5"));
    LONG_Field* exp4 = rec.Add(new LONG_Field("ExpandedFlags4"));
    UCHAR_Field* exp5 = rec.Add(new UCHAR_Field("ExpandedFlags5"));
    LONG_Field* owner = rec.Add(new LONG_Field("Owner"));
    LONG_Field* type = rec.Add(new LONG_Field("Type"));
    STRING_Field* custom = rec.Add(new STRING_Field("CustomType", 256));
};

struct BoxFields {
    AbstrRecord rec;
    LONG_Field* bit = rec.Add(new LONG_Field("GotoBit"));
    LONG_Field* offset = rec.Add(new LONG_Field("Offset"));
    // The id of the block the box sits on, which the reader looks up in the index; the block's
    // record has to be read first.
    LONG_Field* owner = rec.Add(new LONG_Field("Owner"));
};

struct GotoFields {
    AbstrRecord rec;
    LONG_Field* id = rec.Add(new LONG_Field("ID"));
    LONG_Field* bit = rec.Add(new LONG_Field("GotoBit"));
    LONG_Field* colour = rec.Add(new LONG_Field("Color"));
    LONG_Field* flags = rec.Add(new LONG_Field("Flags"));
    // Both ends are stored as block ids, so both blocks must be in the index before the goto is
    // read.
    LONG_Field* start = rec.Add(new LONG_Field("StartPB"));
    LONG_Field* end = rec.Add(new LONG_Field("EndPB"));
};

struct SegmentFields {
    AbstrRecord rec;
    LONG_Field* fromX = rec.Add(new LONG_Field("From_X"));
    LONG_Field* fromY = rec.Add(new LONG_Field("From_Y"));
    LONG_Field* toX = rec.Add(new LONG_Field("To_X"));
    LONG_Field* toY = rec.Add(new LONG_Field("To_Y"));
    LONG_Field* gotoId = rec.Add(new LONG_Field("GotoID"));
};

// The program record's fields over the program: each points at the value it carries.
struct ProgramFields {
    AbstrRecord rec;
    // Pairs a field with the address and size of the value it carries. The addresses point into
    // the objects given to the constructor, so those must outlive this struct.
    struct Slot {
        AbstrField* field;
        void* value;
        std::size_t size;
    };
    std::vector<Slot> slots;

    ProgramFields(Program& p, double readVersion) : ProgramFields(p.id, p.properties, p.zoomLevel, readVersion) {}
    // Works on loose parts instead of a whole program, which lets ReadStoredProperties read the
    // record without creating a Program and its engine program.
    ProgramFields(std::int32_t& programId, VZFileInfo& f, std::int32_t& zoomLevel, double readVersion)
    {
        auto add = [&](AbstrField* field, void* value, std::size_t size, double from) {
            // A field joins the record only if the file's version has it: at version 8.01 the
            // fields marked 8.02 and 9.01 are left out, so the line is parsed with the fields it
            // really holds. A field left out is not taken over by the record and is deleted here.
            if (readVersion >= from)
                slots.push_back({rec.Add(field), value, size});
            else
                delete field;
        };
        auto l = [&](const char* n, std::int32_t* v, double from) { add(new LONG_Field(n), v, 4, from); };
        auto b = [&](const char* n, std::int32_t* v, double from) { add(new BOOL_Field(n), v, 4, from); };
        auto s = [&](const char* n, char* v, std::uint16_t w, std::size_t size, double from) {
            add(new STRING_Field(n, w), v, size, from);
        };
        l("ID", &programId, 0);
        l("custID", &f.customerId, 7);
        l("appID", &f.appId, 7);
        l("mediaType", &f.appMediaType, 7);
        s("description", f.appDescr, 256, sizeof f.appDescr, 7);
        s("name", f.appName, 61, sizeof f.appName, 7);
        b("spokenAppNameRecorded", &f.spokenNameRecorded, 7);
        s("spokenAppName", f.appSpokenName, 31, sizeof f.appSpokenName, 7);
        s("verfFaxNumber", f.verfFaxNum, 21, sizeof f.verfFaxNum, 7);
        b("verificationFaxNumModifiable", &f.verfFaxNumModifiable, 7);
        s("verificationContactID", f.verfContactId, 31, sizeof f.verfContactId, 7);
        b("telsetMaintPsswdNeeded", &f.updatePsswdNeeded, 7);
        // The eight bytes become eight separate one-byte fields, telsetMaintPsswd1 to
        // telsetMaintPsswd8.
        for (int i = 0; i < 8; ++i) {
            // The bytes are the encoded password; they are never shown or logged.
            std::string n = "telsetMaintPsswd" + std::to_string(i + 1);
            auto* field = new UCHAR_Field(n.c_str());
            field->MarkSecret();
            add(field, &f.updatePsswd[i], 1, 7);
        }
        b("monitorThruDial", &f.mntadnThruDial, 7);
        s("expansionDigits", f.designerText, 17, sizeof f.designerText, 7);
        b("enforceDial", &f.designerValue, 7);
        b("importable", &f.importable, 7);
        b("compiledOK", &f.compiledOk, 7);
        b("confirmationPromptModifiableByTelset", &f.comfPrmtModifiable, 7);
        s("lockingPC", f.lockingPc, 31, sizeof f.lockingPc, 7);
        s("lockingUserID", f.lockingUser, 40, sizeof f.lockingUser, 7);
        l("modificationNum", &f.modNum, 7);
        b("Visible", &f.visible, 8.02);
        l("VersionNum", &f.appVerNum, 8.02);
        l("PreviousVersionNum", &f.appPreviousVerNum, 8.02);
        l("VolumeID", &f.volumeId, 8.02);
        s("RUNFilePath", f.runFilePath, 101, sizeof f.runFilePath, 8.02);
        s("RLLFilePath", f.rllFilePath, 101, sizeof f.rllFilePath, 8.02);
        s("MISAFilePath", f.misaFilePath, 101, sizeof f.misaFilePath, 8.02);
        s("EDFilePath", f.newEDPath, 101, sizeof f.newEDPath, 8.02);
        // New fields belong at the end with the version that introduces them, as the calls here
        // set the order in the line.
        l("ZoomLevel", &zoomLevel, 9.01);
    }

    void FromModel()
    {
        for (Slot& s : slots) {
            if (s.field->Element().kind == FieldKindString) {
                // strnlen stops at the size of the buffer, so a buffer filled to its last byte
                // without a terminator is not read past its end.
                std::string text(static_cast<const char*>(s.value), strnlen(static_cast<const char*>(s.value), s.size));
                s.field->Assign(text.c_str());
            } else {
                s.field->Assign(s.value);
            }
        }
    }

    void ToModel()
    {
        for (Slot& s : slots) {
            if (s.field->Element().kind == FieldKindString) {
                // The buffer is cleared first and at most size - 1 characters are copied, so the
                // result is terminated and keeps no rest of a longer old text. With a 21-byte
                // buffer and a field width of 21, at most 20 characters arrive.
                std::memset(s.value, 0, s.size);
                std::memcpy(s.value, s.field->Data(), strnlen(reinterpret_cast<const char*>(s.field->Data()),
                                                               std::min<std::size_t>(s.size - 1, s.field->Width())));
            } else {
                s.field->GetValue(s.value);
            }
        }
    }
};

} // namespace

const char* const kRecordDropped = ". Could not load this PowerBlock.  It may be dropped.\n Continue Loading?";

int ReportLoadProblem(const std::string& text, int kind)
{
    return ReportLoadSaveError(&FileState().answerMode, text.c_str(), kind);
}

qpfHandleType* FindEngineBlock(Page* page, const std::string& name)
{
    if (page->type == MainPageType)
        page->Activate(); // a name without "$" is looked up on the current page otherwise
    return qpfFindPowerBlock(EngineBlockName(page, name.c_str()).c_str(), 1, 0);
}

qpfHandleType* CheckedEngineBlock(Page* page, qpfHandleType* held, const std::string& name)
{
    // The handle the block holds is checked in place: a look-up by name also reads the page's
    // index of names, a cache miss per block on a large page. Names with a "$" are left to it.
    const bool main = page->type == MainPageType;
    // The quick check compares page and block names separately, so it is used only where the
    // joined name splits in one way. A page named "Main" that is not the main page is left out as
    // well, because "Main" is what the check passes for the main page.
    const bool plain = name.find('$') == std::string::npos &&
                       (main || (page->name != "Main" && page->name.find('$') == std::string::npos));
    if (held && plain) {
        if (main)
            page->Activate(); // the engine is left on the page a look-up by name would leave it
        if (qpfIsPowerBlockNamed(held, main ? "Main" : page->name.c_str(), name.c_str()))
            return held;
    }
    return FindEngineBlock(page, name);
}

const PowerBlockOutput* OutputWithBit(const PowerBlock* block, std::int32_t bit)
{
    // Linear search in the order of the info's outputs; if two share a bit number the first one is
    // taken.
    for (int i = 0; i < InfoOutputCount(block->info); ++i)
        if (InfoOutput(block->info, i).bit == bit)
            return &InfoOutput(block->info, i);
    return nullptr;
}

int Program::WriteText()
{
    // The id has to exist before FromModel copies it into its field, or a new program would be
    // written with id 0.
    GetId();
    ProgramFields f(*this, FileState().version);
    f.FromModel();
    return f.rec.WriteLine(KindProgram) && !WriteFailed();
}

// Readers in this group share their results: 2 from ReadLine is passed on with nothing stored, 1
// means the record was handled, and a damaged line returns the answer to the problem report, 1 to
// go on and 0 to stop.
int Program::ReadText()
{
    ProgramFileState& st = FileState();
    ProgramFields f(*this, st.version);
    f.FromModel(); // a field the line does not reach keeps the program's value
    int r = f.rec.ReadLine(KindProgram);
    if (r == 2)
        return 2;
    // The fields read before a damaged one are kept, as every record's reader keeps them.
    f.ToModel();
    // Done for a damaged record too. If the line broke before its id, the id is the one the
    // program had before, since FromModel preloaded the fields.
    st.index.Add(id, this);
    if (r == 1)
        return 1;
    return ReportUnreadable("Invalid file header found.\n Continue Loading?", KindProgram);
}

// Reads the properties straight from a file on disk, without the load state or the engine. On each
// false return the caller's properties are left in their default state.
bool ReadStoredProperties(const char* path, VZFileInfo& properties)
{
    properties = VZFileInfo{};
    std::ifstream in(path, std::ios::binary);
    std::string line;
    auto next = [&] {
        if (!std::getline(in, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    // Only the text form keeps the record; the older binary forms are never written again.
    if (!next() || line != SectionKeywordText(KindFileHeader, 0) || !next())
        return false;
    AbstrRecord header;
    header.Add(new STRING_Field("Header", 256));
    STRING_Field* versionText = header.Add(new STRING_Field("Version", 16));
    if (header.ParseLine(line, SectionDelimiter(KindFileHeader), nullptr, true) != 1)
        return false;
    // The number starts after the first V, so "V8.04" gives 8.04. from_chars does not depend on
    // the locale, so the decimal point is read the same on every machine.
    const char* v = std::strchr(versionText->Get(), 'V');
    double version = 0;
    if (!v || std::from_chars(v + 1, v + std::strlen(v), version).ec != std::errc())
        return false;
    // The engine's part comes first: the program's own record follows its keyword.
    while (line != SectionKeywordText(KindProgram, 0))
        if (!next())
            return false;
    if (!next())
        return false;
    std::int32_t id = 0, zoom = 0;
    ProgramFields f(id, properties, zoom, version);
    // Fields start from the default properties, as in Program::ReadText, so an empty field set is
    // not what the parser begins with.
    f.FromModel();
    if (f.rec.ParseLine(line, SectionDelimiter(KindProgram), nullptr, true) != 1) {
        properties = VZFileInfo{};
        return false;
    }
    f.ToModel();
    return true;
}

int Page::WriteText()
{
    static PageFields f; // one set of fields serves every record of its kind
    f.id->Set(GetId());
    f.name->Set(name.c_str());
    f.type->Set(type);
    if (!f.rec.WriteLine(KindPages) || WriteFailed())
        return 0;
    // The handle is looked up afresh after the record is written. If the engine has no such page
    // the record is already in the file, and the user decides whether the save goes on.
    handle = qpfFindPage(name.c_str());
    if (!handle)
        return Report(name + "Save Error.\nContinue?", KindPages);
    return 1;
}

int Page::ReadText()
{
    ProgramFileState& st = FileState();
    static PageFields f; // one set of fields serves every record of its kind
    int r = f.rec.ReadLine(KindPages);
    if (r == 2)
        return 2;
    if (r == 0)
        return ReportUnreadable("Load Error.\nContinue?", KindPages);
    id = f.id->Get();
    name = f.name->Get();
    type = f.type->Get();
    // The page joins the program before the engine is asked, so from here on a failure has to take
    // it out again through RemovePage.
    st.program->AddPage(this);
    Consumed();
    handle = qpfFindPage(name.c_str());
    if (!handle || SharesHandle(st.program->pages, this)) {
        // The text is built first because RemovePage deletes this object, and its name with it.
        // Nothing after that call may touch a member.
        std::string text = name + kRecordDropped;
        handle = nullptr; // the engine's page belongs to the page read first
        st.program->RemovePage(this); // not in the index: later records cannot reach it
        return Report(text, KindPages);
    }
    st.index.Add(id, this);
    return 1;
}

int PowerBlock::WriteText()
{
    // The shown state lives in the boxes, so it is copied back into the bits before they are
    // written. Box i belongs to output i of the info; outputs without a box keep the bit they had.
    for (int i = 0; i < InfoOutputCount(info) && i < int(gotoBlocks.size()); ++i)
        visibleOutputs.Set(InfoOutput(info, i).bit, gotoBlocks[i]->shown != 0);
    Page* page = OwnerPage();
    static BlockFields f; // one set of fields serves every record of its kind
    f.id->Set(GetId());
    f.name->Set(name.c_str());
    f.desc->Set(description.c_str());
    f.x->Set(x);
    f.y->Set(y);
    f.flags->Set(flags);
    f.vis4->Set(Bytes4(visibleOutputs));
    f.vis5->Set(visibleOutputs.bytes[4]);
    f.exp4->Set(Bytes4(expandedGroups));
    f.exp5->Set(expandedGroups.bytes[4]);
    // A block that is not on a page is written with owner 0, and the report below then asks
    // whether to go on.
    f.owner->Set(page ? page->GetId() : 0);
    f.type->Set(type);
    // The same test as in the PowerBlock constructor: only these types carry a name of their own,
    // and others get an empty field.
    bool custom = type < -99 || type == ImportedAppCallType;
    f.custom->Set(custom ? customType.c_str() : "");
    if (!f.rec.WriteLine(KindPowerBlocks) || WriteFailed())
        return 0;
    // Runs after the write, so a block the engine no longer knows still has its record in the file
    // when the user is asked.
    if (page)
        handle = CheckedEngineBlock(page, handle, name);
    if (!page || !handle)
        return Report(name + kBlockInvalid, KindPowerBlocks);
    return 1;
}

namespace {

// Older files numbered the engine's block types differently. A type so large that the
// renumbering would leave the 32-bit range is no type of any version: it stays as it is
// and loads as unknown.
std::int32_t AdjustTypeForVersion(std::int32_t type, double version)
{
    // The steps below add at most 11 + 18 + 1 + 1 = 31, which is the margin kept here.
    if (type > std::numeric_limits<std::int32_t>::max() - 31)
        return type;
    // Each step works on the result of the one before, so their order matters. Type 365 from a
    // version 7.0 file becomes 376, then 394, 395 and 396, while the same type from a version 8.02
    // file stays 365.
    if (version < 7.01 && type > 361)
        type += 11;
    if (version < 8.01 && type > 372)
        type += 18;
    if (version < 8.03 && type > 390)
        type += 1;
    if (version < 8.04 && type > 391)
        type += 1;
    return type;
}

} // namespace

int PowerBlock::ReadText()
{
    ProgramFileState& st = FileState();
    static BlockFields f; // one set of fields serves every record of its kind
    int r = f.rec.ReadLine(KindPowerBlocks);
    if (r == 2)
        return 2;
    if (r == 0)
        return ReportUnreadable(kRecordDropped, KindPowerBlocks);

    id = f.id->Get();
    name = f.name->Get();
    description = f.desc->Get();
    // Negative positions are moved to the edge: an x of -20 is loaded as 0.
    x = std::max(0, f.x->Get());
    y = std::max(0, f.y->Get());
    // Marks never outlive a run, and the info a block is given here is the palette's: a
    // stored "owns its info" bit must not let the block free it.
    flags = f.flags->Get() & ~(BlockMarked | BlockCurrent | BlockOwnsInfo);
    // Has to be filled before the block's boxes are read, because GotoBlock::ReadText takes their
    // shown state from these bits.
    SetBytes4(visibleOutputs, f.vis4->Get());
    visibleOutputs.bytes[4] = f.vis5->Get();
    SetBytes4(expandedGroups, f.exp4->Get());
    expandedGroups.bytes[4] = f.exp5->Get();

    // Pages are found by the id stored in the file, so the page's record must come first. A page
    // that was dropped is not in the index, and its blocks are reported here one by one.
    Page* page = Lookup<Page>(f.owner->Get(), PageClassId);
    if (!page)
        return Report(name + kRecordDropped, KindPowerBlocks);
    page->AddPowerBlock(this);
    Consumed();

    type = AdjustTypeForVersion(f.type->Get(), st.version);
    if (type < -99) {
        customType = f.custom->Get();
    } else {
        // The palette's icon and info are shared, not copied. A type without them falls back to
        // the obsoleted pair, so the info is not null on this branch.
        icon = IconForBlockType(type, type);
        info = icon ? icon->info : nullptr;
        if (!info) {
            info = ObsoletedInfo();
            icon = ObsoletedIcon();
        }
        if (type == ImportedAppCallType)
            customType = f.custom->Get();
    }

    handle = FindEngineBlock(page, name);
    if (!handle || SharesHandle(page->blocks, this)) {
        // Built before the block is taken off the page, so that the report does not depend on this
        // object after RemovePowerBlock.
        std::string text = name + kRecordDropped;
        handle = nullptr; // the engine's block belongs to the block read first
        page->RemovePowerBlock(this);
        return Report(text, KindPowerBlocks);
    }
    // Reached only with an engine block of its own, so boxes and gotos read later cannot attach
    // themselves to a dropped block.
    st.index.Add(id, this);
    if (type == ObsoleteBlockType)
        qpfTurnObsoletePBPink(handle);
    if (type == SuperBlockCallType)
        ReloadInfo(false); // the call's page or imported application, else "Obsoleted"
    else if (type >= -99 && !qpfUsesDefaultPowerBlockInfo(handle))
        ReloadInfo(false);
    return 1;
}

namespace {

PowerBlock* OwnerBlock(const ProgramObject* o)
{
    return o->owner && o->owner->isA() == PowerBlockClassId ? static_cast<PowerBlock*>(o->owner) : nullptr;
}

// The output entry of a box or goto's output name, with its owner block; reports a
// missing one while saving.
const PowerBlockOutput* OutputForSave(ProgramObject* o, const std::string& outputName, PowerBlock*& block, int& answer)
{
    // Set before the search so that callers have the block whenever an entry comes back. Without
    // an entry, `answer` holds the user's reply and the caller returns it without writing a
    // record.
    block = OwnerBlock(o);
    const PowerBlockOutput* entry = block ? block->FindOutput(outputName.c_str()) : nullptr;
    if (!entry)
        answer = Report((block ? block->name + "\n" : std::string()) + kBadConnectionSave, KindGotos);
    return entry;
}

// The output entry of a box or goto and its owner block when the object's line needs no
// report and no id given out; null otherwise.
const PowerBlockOutput* PlainOutput(const ProgramObject* o, const std::string& outputName, PowerBlock*& block)
{
    block = OwnerBlock(o);
    // A block with id 0 is refused because its line would need GetId, which gives out a new id and
    // so changes the model.
    return block && block->id != 0 ? block->FindOutput(outputName.c_str()) : nullptr;
}

// Each record written, its fields filled (one set of fields serves every record of its kind).
AbstrRecord& BoxRecord(std::int32_t bit, std::int32_t offset, std::int32_t owner)
{
    // The returned record is shared by all calls, so it has to be written before the next call
    // fills it again. The same holds for GotoRecord and SegmentRecord.
    static BoxFields f;
    f.bit->Set(bit);
    f.offset->Set(offset);
    f.owner->Set(owner);
    return f.rec;
}

AbstrRecord& GotoRecord(std::int32_t id, std::int32_t bit, std::int32_t colour, std::int32_t flags, std::int32_t start,
                        std::int32_t end)
{
    static GotoFields f;
    f.id->Set(id);
    f.bit->Set(bit);
    f.colour->Set(colour);
    f.flags->Set(flags);
    f.start->Set(start);
    f.end->Set(end);
    return f.rec;
}

AbstrRecord& SegmentRecord(const Segment& s, std::int32_t gotoId)
{
    static SegmentFields f;
    f.fromX->Set(s.fromX);
    f.fromY->Set(s.fromY);
    f.toX->Set(s.toX);
    f.toY->Set(s.toY);
    f.gotoId->Set(gotoId);
    return f.rec;
}

Goto* OwnerGoto(const Segment& s)
{
    return s.owner && s.owner->isA() == GotoClassId ? static_cast<Goto*>(s.owner) : nullptr;
}

} // namespace

bool PutPlainLine(GotoBlock& box, LineBuffer& lines, const PowerBlockOutput* entry)
{
    // Looked up here because a caller that passes `entry` skips PlainOutput, which would otherwise
    // set the block.
    PowerBlock* block = OwnerBlock(&box);
    if (!entry)
        entry = PlainOutput(&box, box.outputName, block);
    if (!entry || !block || block->id == 0)
        return false;
    BoxRecord(entry->bit, box.offset, block->id).AppendLine(lines, SectionDelimiter(KindGotoBlocks));
    return true;
}

bool PutPlainLine(Goto& g, LineBuffer& lines)
{
    PowerBlock* block;
    // PlainOutput sets `block` and runs only if the goto and its target have ids; otherwise
    // `entry` is null and the function leaves before `block` is read.
    const PowerBlockOutput* entry = g.id != 0 && g.target && g.target->id != 0 ? PlainOutput(&g, g.outputName, block)
                                                                                : nullptr;
    if (!entry)
        return false;
    GotoRecord(g.id, entry->bit, g.colour, g.flags, block->id, g.target->id)
        .AppendLine(lines, SectionDelimiter(KindGotos));
    return true;
}

bool PutPlainLine(Segment& s, LineBuffer& lines)
{
    Goto* g = OwnerGoto(s);
    if (!g || g->id == 0)
        return false;
    SegmentRecord(s, g->id).AppendLine(lines, SectionDelimiter(KindSegments));
    return true;
}

int GotoBlock::WriteText()
{
    PowerBlock* block;
    int answer = 1;
    // Unlike PutPlainLine this may ask the user and give the block an id, so it covers the cases
    // the quick way refuses.
    const PowerBlockOutput* entry = OutputForSave(this, outputName, block, answer);
    if (!entry)
        return answer;
    if (!BoxRecord(entry->bit, offset, block->GetId()).WriteLine(KindGotoBlocks) || WriteFailed())
        return 0;
    return 1;
}

int GotoBlock::ReadText()
{
    static BoxFields f; // one set of fields serves every record of its kind
    int r = f.rec.ReadLine(KindGotoBlocks);
    if (r == 2)
        return 2;
    if (r == 0)
        return ReportUnreadable(kBadConnectionLoad, KindGotoBlocks);
    PowerBlock* block = Lookup<PowerBlock>(f.owner->Get(), PowerBlockClassId);
    if (!block)
        return Report(kBadConnectionLoad, KindGotoBlocks);
    offset = f.offset->Get();
    // The box joins the block before its output is known; a bit number the info does not have
    // leaves the box in place without a name from the info.
    block->AddGotoBlock(this);
    Consumed();
    if (const PowerBlockOutput* o = OutputWithBit(block, f.bit->Get())) {
        outputName = OutputName(*o);
        shown = block->visibleOutputs.Test(o->bit);
    }
    const std::size_t place = block->gotoBlocks.size() - 1;
    // Counts the leading boxes that stand in the order of the info's outputs. Starting from 0 with
    // outputs A, B, C and boxes read as A, C, B, the count stops at 1: C is not the output at
    // place 1, and B at place 2 no longer equals the count.
    if (place == block->boxesReadInPlace && int(place) < InfoOutputCount(block->info) &&
        outputName == OutputName(InfoOutput(block->info, int(place))))
        ++block->boxesReadInPlace;
    return 1;
}

int Goto::WriteText()
{
    PowerBlock* block;
    int answer = 1;
    const PowerBlockOutput* entry = OutputForSave(this, outputName, block, answer);
    if (!entry)
        return answer;
    // Ids are given out in this order.
    const std::int32_t ownId = GetId();
    const std::int32_t startId = block->GetId();
    // A goto without a target is still written, with end 0, and the user is asked afterwards.
    const std::int32_t endId = target ? target->GetId() : 0;
    if (!GotoRecord(ownId, entry->bit, colour, flags, startId, endId).WriteLine(KindGotos) || WriteFailed())
        return 0;
    if (!target)
        return Report(block->name + "\n" + kBadConnectionSave, KindGotos);
    return 1;
}

int Goto::ReadText()
{
    static GotoFields f; // one set of fields serves every record of its kind
    int r = f.rec.ReadLine(KindGotos);
    if (r == 2)
        return 2;
    if (r == 0)
        return ReportUnreadable(kBadConnectionLoad, KindGotos);
    id = f.id->Get();
    colour = f.colour->Get();
    flags = f.flags->Get();
    PowerBlock* start = Lookup<PowerBlock>(f.start->Get(), PowerBlockClassId);
    if (!start)
        return Report(kBadConnectionLoad, KindGotos);
    // Added to the start block before the end is looked up, so a missing end has to take it off
    // again with RemoveGoto.
    start->AddGotoToList(this);
    Consumed();
    PowerBlock* end = Lookup<PowerBlock>(f.end->Get(), PowerBlockClassId);
    if (!end) {
        // No member is used after this call, as the goto is no longer on its block's list.
        start->RemoveGoto(this);
        return Report(kBadConnectionLoad, KindGotos);
    }
    target = end;
    // Entered before the output is checked, so the segments that follow find the goto even when
    // its output is unknown.
    FileState().index.Add(id, this);
    if (const PowerBlockOutput* entry = OutputWithBit(start, f.bit->Get())) {
        // The name comes from the info and not from the file, which stores just the bit number. It
        // is set before the goto is created in the engine.
        outputName = OutputName(*entry);
        flags &= ~GotoHeader;
        CreateInEngine(entry, 0);
    } else {
        // An unknown output does not end the load or ask a question: the user gets a message, and
        // the goto stays in the model under the name "Obsolete" without being created in the
        // engine.
        char text[128];
        std::snprintf(text, sizeof text, "Unknown or obsolete goto encountered in PowerBlock %s.", start->name.c_str());
        Hooks().ShowMessage(0, text, ModelIconExclamation);
        outputName = "Obsolete";
    }
    if (start->type == ObsoleteBlockType)
        qpfTurnObsoletePBPink(start->handle);
    return 1;
}

int Segment::WriteText()
{
    Goto* g = OwnerGoto(*this);
    delimiter d = SectionDelimiter(KindSegments);
    // A segment without a goto is written with GotoID 0 and reported after that, where boxes and
    // gotos without an output write nothing.
    SegmentRecord(*this, g ? g->GetId() : 0).WriteLineWith(d.opening, d.separator, d.closing);
    if (WriteFailed())
        return 0;
    if (!g)
        return Report(kBadConnectionSave, KindSegments);
    return 1;
}

int Segment::ReadText()
{
    static SegmentFields f; // one set of fields serves every record of its kind
    delimiter d = SectionDelimiter(KindSegments);
    // The section's closing keyword is passed in along with the delimiters, which the plain
    // ReadLine of the other records does not ask for.
    int r = f.rec.ReadLineWith(d.opening, d.separator, d.closing, SectionKeywordText(KindSegments, 1));
    if (r == 2)
        return 2;
    if (r == 0)
        return ReportUnreadable(kBadConnectionLoad, KindSegments);
    Goto* g = Lookup<Goto>(f.gotoId->Get(), GotoClassId);
    if (!g)
        return Report(kBadConnectionLoad, KindSegments);
    fromX = f.fromX->Get();
    fromY = f.fromY->Get();
    toX = f.toX->Get();
    toY = f.toY->Get();
    // Segments are handed to the goto in the order they are read, with their coordinates already
    // set.
    g->AppendSegment(this);
    Consumed();
    return 1;
}

namespace {

struct TextNoteFields {
    AbstrRecord rec;
    LONG_Field* owner = rec.Add(new LONG_Field("Owner"));
    LONG_Field* left = rec.Add(new LONG_Field("Left"));
    LONG_Field* right = rec.Add(new LONG_Field("Right"));
    LONG_Field* top = rec.Add(new LONG_Field("Top"));
    LONG_Field* bottom = rec.Add(new LONG_Field("Bottom"));
    STRING_Field* face = rec.Add(new STRING_Field("FontName", 128));
    LONG_Field* size = rec.Add(new LONG_Field("FontSize"));
    LONG_Field* weight = rec.Add(new LONG_Field("FontWeight"));
    STRING_Field* text = rec.Add(new STRING_Field("Text", 2048));
    // Stays null when the file has no such field, so readers have to test it before use. It is
    // added last, which leaves the order of the older fields unchanged.
    LONG_Field* italic = nullptr;
    explicit TextNoteFields(bool withItalic)
    {
        if (withItalic)
            italic = rec.Add(new LONG_Field("FontItalic"));
    }
};

} // namespace

int VZTextUI::WriteText()
{
    // Built anew for each note instead of being static like the other records, because the set of
    // fields depends on the constructor's argument. The writer includes the italic field whatever
    // the version.
    TextNoteFields f(true);
    Page* page = GetPage();
    f.owner->Set(page ? page->GetId() : 0);
    f.left->Set(left);
    f.right->Set(right);
    f.top->Set(top);
    f.bottom->Set(bottom);
    f.face->Set(font.faceName.c_str());
    f.size->Set(font.size);
    f.weight->Set(font.weight);
    f.text->Set(text);
    f.italic->Set(font.italic);
    // A failure on the disk returns 0 without a question; another failed write lets the user
    // decide.
    if (!f.rec.WriteLine(KindTextNotes) || WriteFailed())
        return WriteFailed() ? 0 : Report("Error Saving Text Note.\n Continue?", KindTextNotes);
    return 1;
}

int VZTextUI::ReadText()
{
    // Files before version 9 have no italic field; such notes are loaded as not italic.
    TextNoteFields f(FileState().version >= 9);
    int r = f.rec.ReadLine(KindTextNotes);
    if (r == 2)
        return 2;
    if (r == 0)
        return ReportUnreadable("Error Loading Text Note.\n Continue?", KindTextNotes);
    Page* page = Lookup<Page>(f.owner->Get(), PageClassId);
    if (!page)
        return Report("Error Loading Text Note.\n Continue?", KindTextNotes);
    // The note is added to its page before its values are filled in, and nothing after this point
    // can fail, so it never has to be taken off again.
    page->AddTextNote(this);
    Consumed();
    left = f.left->Get();
    right = f.right->Get();
    top = f.top->Get();
    bottom = f.bottom->Get();
    font.faceName = f.face->Get();
    font.size = f.size->Get();
    font.weight = f.weight->Get();
    font.italic = f.italic ? std::uint8_t(f.italic->Get() & 0xff) : 0;
    hasFont = true;
    SetText(f.text->Get());
    return 1;
}
