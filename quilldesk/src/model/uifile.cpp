// Loading and saving program files: header, the engine's part, the model's sections and
// the id counter; the save replaces the old file only once the new one is complete.
#include "model/uifile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <quillio.h>
#include <quillio/temp_files.h>

#include "model/loadsavestream.h"
#include "model/lslog.h"
#include "model/modelhooks.h"
#include "model/recordhelpers.h"
#include "model/uifile_older.h"
#include "model/vzvlsfld.h"

namespace {

constexpr const char* kHeaderText = "Corvan Quillmaker Graphical Editor File";
constexpr const char* kOpenError = "Error opening selected file.";
constexpr const char* kReadError = "Error reading file or unexpected end of file";
constexpr const char* kWriteError = "Error writing to file.  Program save is not complete.";
constexpr const char* kBackupProtected =
    "A backup copy of the current program cannot be made because the existing backup is write protected.";

void Message(const char* text, unsigned icon) { Hooks().ShowMessage(0, text, icon); }

bool ParseVersion(const char* text, double& version)
{
    const char* v = std::strchr(text, 'V');
    if (!v)
        return false;
    version = 0;
    const char* p = v + 1;
    std::from_chars(p, p + std::strlen(p), version);
    return true;
}

// The header record: header text and version text.
struct HeaderFields {
    AbstrRecord rec;
    STRING_Field* header = rec.Add(new STRING_Field("Header", 256));
    STRING_Field* version = rec.Add(new STRING_Field("Version", 16));
};

// Every object of a section in file order, each record's owner before it, straight from the
// program (lists of every object cost more to make than the records themselves).
template <class Write> bool EachOfSection(Program& p, int kind, Write write)
{
    for (Page* page : p.pages) {
        if (kind == KindPages) {
            if (!write(page))
                return false;
            continue;
        }
        if (kind == KindTextNotes) {
            for (VZTextUI* note : page->textNotes)
                if (!write(note))
                    return false;
            continue;
        }
        for (PowerBlock* b : page->blocks) {
            if (kind == KindPowerBlocks) {
                if (!write(b))
                    return false;
            } else if (kind == KindGotoBlocks) {
                for (GotoBlock* box : b->gotoBlocks)
                    if (!write(box))
                        return false;
            } else {
                for (Goto* g : b->gotos) {
                    if (kind == KindGotos) {
                        if (!write(g))
                            return false;
                        continue;
                    }
                    for (Segment* segment : g->segments)
                        if (!write(segment))
                            return false;
                }
            }
        }
    }
    return true;
}

bool WriteSection(Program& p, int kind)
{
    return SectionKeyword(kind, 0) && EachOfSection(p, kind, [](ProgramObject* o) { return o->WriteText() != 0; }) &&
           SectionKeyword(kind, 1) == 1;
}

// The lines of the boxes, gotos and segments, made while the blocks are written: each block's
// objects are in the cache then, where a walk of each section reads them from memory again. A
// section with an object that needs more than its line (an id given out, a problem reported)
// is left to its own walk, as every section was.
class LaterSections {
public:
    static constexpr int kKinds[] = {KindGotoBlocks, KindGotos, KindSegments};

    // Room as large as the last save's lines at once, rather than grown (and copied) step by step.
    LaterSections()
    {
        for (int section = 0; section < 3; ++section)
            lines_[section].Reserve(lastSize_[section]);
    }

    void Add(PowerBlock& b)
    {
        if (whole_[0]) {
            // A box at the place of its output is that output's, when no output before it has
            // the same name (the name finds the first); no search of the outputs then.
            const int distinct = std::min(DistinctNames(b.info), int(b.gotoBlocks.size()));
            for (std::size_t place = 0; whole_[0] && place < b.gotoBlocks.size(); ++place) {
                GotoBlock* box = b.gotoBlocks[place];
                const PowerBlockOutput* entry = nullptr;
                if (int(place) < distinct && box->owner == &b) {
                    const PowerBlockOutput& o = InfoOutput(b.info, int(place));
                    if (std::strcmp(OutputName(o), box->outputName.c_str()) == 0)
                        entry = &o;
                }
                if (!PutPlainLine(*box, lines_[0], entry))
                    Drop(0);
            }
        }
        if (!whole_[1] && !whole_[2])
            return;
        for (Goto* g : b.gotos) {
            if (whole_[1] && !PutPlainLine(*g, lines_[1]))
                Drop(1);
            if (whole_[2])
                for (Segment* segment : g->segments)
                    if (!PutPlainLine(*segment, lines_[2]))
                        Drop(2);
        }
    }
    // Writes the section from its lines, or walks it when they were dropped.
    bool Write(Program& p, int section)
    {
        const int kind = kKinds[section];
        if (!whole_[section])
            return WriteSection(p, kind);
        lastSize_[section] = lines_[section].View().size();
        return SectionKeyword(kind, 0) && SharedLoadSaveStream().WriteLines(lines_[section].View()) &&
               SectionKeyword(kind, 1) == 1;
    }

private:
    // How many of the info's first outputs have names that all differ, worked out once per
    // info in a save.
    int DistinctNames(const PowerBlockInfo* info)
    {
        Known& known = known_[(reinterpret_cast<std::uintptr_t>(info) >> 4) % std::size(known_)];
        if (known.info != info || !info) {
            known.info = info;
            known.distinct = 0;
            const int count = InfoOutputCount(info);
            auto repeated = [&](int i) {
                for (int j = 0; j < i; ++j)
                    if (std::strcmp(OutputName(InfoOutput(info, j)), OutputName(InfoOutput(info, i))) == 0)
                        return true;
                return false;
            };
            while (known.distinct < count && !repeated(known.distinct))
                ++known.distinct;
        }
        return known.distinct;
    }

    void Drop(int section)
    {
        whole_[section] = false;
        lines_[section].Release();
    }

    static inline std::size_t lastSize_[3] = {};
    LineBuffer lines_[3];
    bool whole_[3] = {true, true, true};
    struct Known {
        const PowerBlockInfo* info = nullptr;
        int distinct = 0;
    };
    Known known_[64];
};

bool WriteModelSections(Program& p)
{
    if (!WriteSection(p, KindPages))
        return false;
    LaterSections later;
    const bool blocks = SectionKeyword(KindPowerBlocks, 0) && EachOfSection(p, KindPowerBlocks, [&](ProgramObject* o) {
                            if (!o->WriteText())
                                return false;
                            later.Add(*static_cast<PowerBlock*>(o));
                            return true;
                        }) && SectionKeyword(KindPowerBlocks, 1) == 1;
    return blocks && later.Write(p, 0) && later.Write(p, 1) && later.Write(p, 2) && WriteSection(p, KindTextNotes);
}

// The file's content through the shared stream; false as soon as anything fails.
bool WriteContent(Program& program, std::FILE* file, LoadSaveStream& stream)
{
    ProgramFileState& st = FileState();
    HeaderFields h;
    char version[16];
    ProgramFileVersion(version);
    // The records are written as the stamped version holds them, so the file reads back.
    ParseVersion(version, st.version);
    h.header->Set(kHeaderText);
    h.version->Set(version);
    if (!SectionKeyword(KindFileHeader, 0) || !h.rec.WriteLine(KindFileHeader) || !SectionKeyword(KindFileHeader, 1))
        return false;
    if (qpfWriteProgram(file, &stream, st.answerMode) != 0 || stream.Failed())
        return false;
    if (!SectionKeyword(KindProgram, 0) || !program.WriteText() || !SectionKeyword(KindProgram, 1))
        return false;
    if (!WriteModelSections(program))
        return false;
    return WriteLoadSaveLine(std::to_string(program.idCounter)) == 1;
}

// A name for a temporary beside the path, so the final rename stays within one file system;
// mkstemp makes the file. A name near the length limit leaves no room for the suffix: a short
// name in the same folder then.
int MakeTempFileBeside(const char* path, std::string& name)
{
    name = std::string(path) + ".tmp-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0 && errno == ENAMETOOLONG) {
        std::string folder = path;
        std::size_t slash = folder.find_last_of('/');
        folder.erase(slash == std::string::npos ? 0 : slash + 1);
        name = folder + ".tmp-XXXXXX";
        fd = mkstemp(name.data());
    }
    return fd;
}

// A new temporary beside the path, locked as this save's own.
SaveTemporary MakeTempBeside(const char* path)
{
    // A clean-up by a save elsewhere may take the file before it is locked: then another one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name;
        int fd = MakeTempFileBeside(path, name);
        if (fd < 0)
            return {};
        if (quillio::LockAsWriter(fd, name))
            return SaveTemporary(std::move(name), fd);
        close(fd);
    }
    return {};
}

// A save killed part-way leaves its temporary files; the next save of the same program
// removes them: only the names made for this file and its backup, only in its folder, and
// only those whose save is over (a save running in another process holds their lock).
void RemoveStaleTemporaries(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string bakBase = BackupPath(path.c_str()).substr(prefix.size());
    quillio::RemoveStaleTemporaries(folder, [&](const std::string& name) {
        return quillio::IsTempName(name, base + ".tmp-") || quillio::IsTempName(name, bakBase + ".tmp-");
    });
}

bool CopyFile(const std::string& from, const std::string& to)
{
    FileBuffer in(from.c_str(), "rb");
    std::FILE* out = in.fp ? std::fopen(to.c_str(), "wb") : nullptr;
    if (!out)
        return false;
    char buf[65536];
    bool ok = true;
    for (std::size_t n; ok && (n = std::fread(buf, 1, sizeof buf, in.fp)) > 0;)
        ok = std::fwrite(buf, 1, n, out) == n;
    ok = ok && !std::ferror(in.fp) && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    return std::fclose(out) == 0 && ok;
}

// The file a save must replace: a symbolic link is followed to its target, so the link
// survives and the target gets the new content and its backup.
std::string SaveTarget(const char* path)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char buf[4096];
        ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        if (n <= 0 || std::size_t(n) >= sizeof buf)
            break;
        std::string target(buf, std::size_t(n));
        std::size_t slash = p.find_last_of('/');
        if (target[0] != '/' && slash != std::string::npos)
            target.insert(0, p, 0, slash + 1);
        p = std::move(target);
    }
    return p;
}

// Makes the renames durable; a folder that cannot be synced loses nothing already written.
void SyncFolderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A file nobody may write to, by its permission bits (whoever runs the designer).
bool WriteProtected(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

} // namespace

ProgramFileState& FileState()
{
    static ProgramFileState state;
    return state;
}

bool IDIndex::Add(std::int32_t id, ProgramObject* object)
{
    if (!IsDense(id))
        return entries_.emplace(id, IDPointer{id, object}).second;
    if (std::size_t(id) >= dense_.size())
        dense_.resize(std::max(std::size_t(id) + 1, dense_.size() * 2), nullptr);
    if (dense_[std::size_t(id)])
        return false;
    dense_[std::size_t(id)] = object;
    return true;
}

ProgramObject* IDIndex::Find(std::int32_t id) const
{
    if (IsDense(id))
        return std::size_t(id) < dense_.size() ? dense_[std::size_t(id)] : nullptr;
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.object;
}

ProgramObject* IDIndex::Find(std::int32_t id, int classId) const
{
    ProgramObject* o = Find(id);
    return o && o->isA() == classId ? o : nullptr;
}

void IDIndex::Remove(std::int32_t id, ProgramObject* object)
{
    if (IsDense(id)) {
        if (std::size_t(id) < dense_.size() && dense_[std::size_t(id)] == object)
            dense_[std::size_t(id)] = nullptr;
        return;
    }
    auto it = entries_.find(id);
    if (it != entries_.end() && it->second.object == object)
        entries_.erase(it);
}

void ProgramFileVersion(char* out)
{
    const char* server = Hooks().ServerVersionText();
    std::string v = server ? server : "";
    const char* result = "V9.01";
    if (!v.empty()) {
        for (const char* probe : {"2.0", "1.07", "1.06", "1.0"}) {
            if (v.find(probe) == 1) {
                result = std::strcmp(probe, "2.0") == 0 ? "V9.01" : "V9.00";
                break;
            }
        }
    }
    std::snprintf(out, 16, "%s", result);
}

std::string BackupPath(const char* path)
{
    std::string p = path;
    std::size_t slash = p.find_last_of('/');
    std::size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        p.erase(dot);
    return p + ".BAK";
}

bool BuildIconTypeTable()
{
    ProgramFileState& st = FileState();
    int count = qpfMaxPowerBlockType();
    st.iconTable.assign(count > 0 ? std::size_t(count) : 0, nullptr);
    // The obsolete set first, so that the current icon of a type wins.
    for (Icons* set : {OldBlockIconSet, BlockIconSet}) {
        if (!set)
            continue;
        for (GroupIcon* g : set->groups)
            for (PowerBlockIcon* i : g->icons)
                if (i->info && i->info->type >= 0 && std::size_t(i->info->type) < st.iconTable.size())
                    st.iconTable[std::size_t(i->info->type)] = i;
    }
    return true;
}

PowerBlockIcon* IconForBlockType(int type, std::int32_t& outType)
{
    const auto& table = FileState().iconTable;
    if (type >= 0 && std::size_t(type) < table.size() && table[std::size_t(type)] && table[std::size_t(type)]->info)
        return table[std::size_t(type)];
    outType = ObsoleteBlockType;
    return ObsoletedIcon();
}

SaveTemporary::~SaveTemporary()
{
    if (lock >= 0)
        close(lock);
}

SaveTemporary& SaveTemporary::operator=(SaveTemporary&& other) noexcept
{
    std::swap(path, other.path);
    std::swap(lock, other.lock);
    return *this;
}

void SaveTemporary::Remove()
{
    if (!path.empty())
        std::remove(path.c_str());
    path.clear();
}

SaveTemporary BackupBeforeSave(const char* path)
{
    std::string bak = BackupPath(path);
    if (!Exists(path))
        return {};
    if (WriteProtected(bak)) {
        Message(kBackupProtected, ModelIconExclamation);
        return {};
    }
    // A link to the file costs nothing. Its lock is the file's own, so when a save elsewhere
    // stages the same file right now, a copy stands in.
    std::string linked;
    int fd = MakeTempFileBeside(bak.c_str(), linked);
    if (fd < 0)
        return {};
    close(fd);
    std::remove(linked.c_str());
    if (link(path, linked.c_str()) == 0) {
        fd = ::open(linked.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && quillio::LockAsWriter(fd, linked))
            return SaveTemporary(std::move(linked), fd);
        if (fd >= 0)
            close(fd);
        std::remove(linked.c_str());
    }
    SaveTemporary copy = MakeTempBeside(bak.c_str());
    if (!copy.path.empty() && !CopyFile(path, copy.path))
        copy.Remove();
    return copy;
}

int SaveProgramFile(const char* givenPath, Program* program)
{
    ProgramFileState& st = FileState();
    const std::string target = SaveTarget(givenPath);
    const char* path = target.c_str();
    RemoveStaleTemporaries(target);
    SaveTemporary temp = MakeTempBeside(path);
    std::unique_ptr<FileBuffer> fb;
    if (!temp.path.empty())
        fb = std::make_unique<FileBuffer>(temp.path.c_str(), "w+b");
    if (!fb || !fb->fp) {
        temp.Remove();
        Message(kOpenError, ModelIconExclamation);
        return 0;
    }
    // Every line goes through the stream, which hands the file large pieces of its own: a
    // buffer of the file's would only copy them once more.
    std::setvbuf(fb->fp, nullptr, _IONBF, 0);
    st.program = program;
    st.answerMode = LoadSaveAsk;
    program->Activate(); // the engine writes its current program
    LoadSaveStream* stream = AttachLoadSaveStream(LoadSaveStream::Write, fb->fp);
    st.stream = stream;
    bool ok = stream && WriteContent(*program, fb->fp, *stream);
    ok = CloseLoadSaveStream(stream) && ok;
    st.stream = nullptr;
    ok = ok && fsync(fileno(fb->fp)) == 0;
    // New files get the usual permissions; a replaced file keeps its own.
    struct stat old;
    if (::stat(path, &old) == 0) {
        fchmod(fileno(fb->fp), old.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fileno(fb->fp), 0666 & ~mask);
    }
    ok = std::fclose(fb->fp) == 0 && ok;
    fb->fp = nullptr;
    if (!ok) {
        temp.Remove();
        Message(kWriteError, ModelIconError);
        return 0;
    }

    // The previous file becomes the backup only once the new one is complete.
    // A file named like its own backup gets none: the backup would overwrite the new file.
    std::string bak = BackupPath(path);
    SaveTemporary bakTemp = bak == target ? SaveTemporary() : BackupBeforeSave(path);
    if (std::rename(temp.path.c_str(), path) != 0) {
        temp.Remove();
        bakTemp.Remove();
        Message(kWriteError, ModelIconError);
        return 0;
    }
    if (!bakTemp.path.empty() && std::rename(bakTemp.path.c_str(), bak.c_str()) != 0)
        bakTemp.Remove();
    SyncFolderOf(target);
    program->ClearModified();
    return 1;
}

namespace {

// The largest id any object of the program carries.
std::int32_t LargestIdInUse(Program& p)
{
    std::int32_t m = p.id;
    for (Page* page : p.pages) {
        m = std::max(m, page->id);
        for (PowerBlock* b : page->blocks) {
            m = std::max(m, b->id);
            for (Goto* g : b->gotos)
                m = std::max(m, g->id);
        }
    }
    return m;
}

void RenumberIds(Program& p)
{
    p.id = 0;
    p.idCounter = 0;
    for (Page* page : p.pages) {
        page->id = 0;
        for (PowerBlock* b : page->blocks) {
            b->id = 0;
            for (Goto* g : b->gotos)
                g->id = 0;
        }
    }
}

void FixUpAfterLoading(Program& p, double version)
{
    for (Page* page : p.pages) {
        for (PowerBlock* b : page->blocks) {
            // Boxes read in place are as they should be; others are looked at.
            const std::size_t boxes = b->gotoBlocks.size();
            if ((boxes == b->boxesReadInPlace && int(boxes) == InfoOutputCount(b->info)) || !b->GotoBlocksOutOfDate())
                continue;
            b->RebuildGotoBlocks();
            if (version < 9 && (b->type == 178 || b->type == 11 || b->type == 229 || b->type == 309))
                b->ResetOutputVisibility();
            b->SyncGotosWithEngine(false, false, true);
        }
    }
}

template <class T> bool ReadSection(ProgramFileState& st)
{
    for (;;) {
        st.consumed = false;
        T* object = new T();
        int r = object->ReadText();
        if (!st.consumed)
            delete object;
        if (r == 2)
            return true;
        // A damaged or cut file ends here whatever was answered: nothing follows.
        if (r == 0 || st.stream->AtEnd())
            return false;
    }
}

// The id counter, the fix-ups and the unmodified state of a program read completely.
void FinishLoad(Program& program, std::int32_t storedCounter, double version)
{
    // The stored counter is not trusted: ids must never repeat. Ids near the end of their
    // range are given out afresh (objects refer to each other by pointer in memory).
    program.idCounter = std::max(storedCounter, LargestIdInUse(program));
    if (program.idCounter > std::numeric_limits<std::int32_t>::max() / 2)
        RenumberIds(program);
    FixUpAfterLoading(program, version);
    program.ClearModified();
    FileState().index.Clear();
}

} // namespace

Program* LoadProgramFile(const char* path)
{
    ProgramFileState& st = FileState();
    st.index.Clear();
    FileBuffer fb(path, "rb");
    if (!fb.fp) {
        Message(kOpenError, ModelIconExclamation);
        return nullptr;
    }
    if (!BuildIconTypeTable()) {
        Message("Out of memory error. [PBIconType]", ModelIconError);
        return nullptr;
    }
    Program* program = new (std::nothrow) Program(path, 0);
    if (!program) {
        Message("Out of memory error. [Program]", ModelIconError);
        return nullptr;
    }
    st.program = program;
    // Every object read marks the program modified; the designer hears of it once at most.
    program->HoldModifiedNotifications();
    LoadSaveStream* stream = AttachLoadSaveStream(LoadSaveStream::Read, fb.fp);
    st.stream = stream;

    bool quiet = false;
    auto fail = [&]() -> Program* {
        if (!quiet)
            Message(kReadError, ModelIconError);
        CloseLoadSaveStream(stream);
        st.stream = nullptr;
        st.program = nullptr;
        delete program;
        st.index.Clear();
        return nullptr;
    };

    std::string line;
    ReadLoadSaveLine(line);
    if (line != SectionKeywordText(KindFileHeader, 0)) {
        // One of the older forms, read from the file's start.
        CloseLoadSaveStream(stream);
        st.stream = nullptr;
        std::int32_t counter = 0;
        switch (LoadOlderProgramFile(fb, *program, counter)) {
        case OlderLoad::Binary:
            FinishLoad(*program, counter, st.version);
            st.program = nullptr;
            program->ReleaseModifiedNotifications();
            return program;
        case OlderLoad::EngineOnly:
            // Never marked unmodified: it is saved in the text form.
            st.index.Clear();
            st.program = nullptr;
            program->ReleaseModifiedNotifications();
            return program;
        case OlderLoad::FailedQuietly:
            quiet = true;
            return fail();
        case OlderLoad::Failed:
            return fail();
        }
    }

    st.answerMode = LoadSaveAsk;
    HeaderFields h;
    if (h.rec.ReadLine(KindFileHeader) != 1) {
        // Continue finds no version text and fails too; Abort fails without a further word.
        if (stream->AtEnd())
            LogLoadSaveProblem("Unexpected end of file.", KindFileHeader);
        else if (!ReportLoadSaveError(&st.answerMode, "Invalid file header found.\n Continue Loading?", KindFileHeader))
            quiet = true;
        return fail();
    }
    ReadLoadSaveLine(line); // "{EndofFileHeader}"
    if (!ParseVersion(h.version->Get(), st.version))
        return fail();

    program->Activate();
    if (qpfReadProgram(fb.fp, stream, st.answerMode, nullptr) != 0)
        return fail();
    program->LoadImportedApplications();

    ReadLoadSaveLine(line); // "{Program}"
    if (program->ReadText() != 1)
        return fail();
    ReadLoadSaveLine(line); // "{EndofProgram}"
    ReadLoadSaveLine(line); // "{Pages}"
    if (!ReadSection<Page>(st))
        return fail();
    ReadLoadSaveLine(line);
    if (!ReadSection<PowerBlock>(st))
        return fail();
    ReadLoadSaveLine(line);
    if (!ReadSection<GotoBlock>(st))
        return fail();
    ReadLoadSaveLine(line);
    if (!ReadSection<Goto>(st))
        return fail();
    ReadLoadSaveLine(line);
    if (!ReadSection<Segment>(st))
        return fail();
    if (st.version >= 6) {
        ReadLoadSaveLine(line);
        if (!ReadSection<VZTextUI>(st))
            return fail();
    }
    if (!ReadLoadSaveLine(line))
        return fail();
    AbstrRecord counter;
    auto* c = counter.Add(new LONG_Field("Counter"));
    c->FromText(line.c_str());
    CloseLoadSaveStream(stream);
    st.stream = nullptr;
    FinishLoad(*program, c->Get(), st.version);
    st.program = nullptr;
    program->ReleaseModifiedNotifications();
    return program;
}
