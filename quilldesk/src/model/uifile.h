// Loading and saving program files in the text form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <quillcore/pointer_set.h>
#include <utility>
#include <vector>

#include "model/uiprog.h"

class LoadSaveStream;

// The new program, unmodified; null on failure (the user has been told).
Program* LoadProgramFile(const char* path);
// 1 when the file was written completely and replaced the old one (kept as ".BAK");
// 0 otherwise, with the old file and the old ".BAK" as they were.
int SaveProgramFile(const char* path, Program* program);
// The application's properties as the program file keeps them, read without loading its
// program (a list of the program folder shows them); false, with all fields 0, for a file that
// cannot be read or keeps none (an older form).
bool ReadStoredProperties(const char* path, VZFileInfo& properties);
// "V9.01" or "V9.00", by the server version.
void ProgramFileVersion(char* out16);
// The path with its extension replaced by ".BAK".
std::string BackupPath(const char* path);
// A temporary file of a save: its path, and the descriptor that holds the writer's lock on it
// while the save runs, so that a save of the same program elsewhere never takes it for stale.
struct SaveTemporary {
    SaveTemporary() = default;
    SaveTemporary(std::string p, int fd) : path(std::move(p)), lock(fd) {}
    SaveTemporary(SaveTemporary&& other) noexcept { *this = std::move(other); }
    SaveTemporary& operator=(SaveTemporary&& other) noexcept;
    ~SaveTemporary();
    // Deletes the file (not renamed into place after all).
    void Remove();

    std::string path; // empty: none
    int lock = -1;
};
// Stages the existing file as the next ".BAK": a link (or copy) of it beside the backup,
// which the save renames over the old backup once the new file has replaced the old one.
// Returns the staged file, none when there is nothing to keep or the old ".BAK" is write
// protected (the user is told).
SaveTemporary BackupBeforeSave(const char* path);

// The block icon of a type; for a type without one the "Obsoleted" icon, and type := 289.
PowerBlockIcon* IconForBlockType(int type, std::int32_t& outType);
bool BuildIconTypeTable();

struct IDPointer {
    std::int32_t id;
    ProgramObject* object;
};

// Ids of the objects read so far in one load. The ids of a file run from 1 up, one per
// object: those up to DenseLimit are kept in a table indexed by id, larger ones (a damaged or
// foreign file) in a hash.
class IDIndex {
public:
    static constexpr std::int32_t DenseLimit = 1 << 18;

    // False when the id is already present (the first entry stays).
    bool Add(std::int32_t id, ProgramObject* object);
    ProgramObject* Find(std::int32_t id) const;
    // Finds an object of the given class id, or null.
    ProgramObject* Find(std::int32_t id, int classId) const;
    void Remove(std::int32_t id, ProgramObject* object);
    // False when another record of this load already took the engine object.
    bool ClaimHandle(const void* handle)
    {
        if (handle)
            return handles_.insert(handle);
        const bool first = !nullClaimed_; // an older file's object without its engine object
        nullClaimed_ = true;
        return first;
    }
    void Clear()
    {
        dense_.clear();
        entries_.clear();
        handles_.clear();
        nullClaimed_ = false;
    }

private:
    static bool IsDense(std::int32_t id) { return id > 0 && id <= DenseLimit; }
    std::vector<ProgramObject*> dense_; // by id; null: none
    std::unordered_map<std::int32_t, IDPointer> entries_;
    quillcore::PointerSet handles_;
    bool nullClaimed_ = false;
};

// What the record readers and writers share during one load or save.
struct ProgramFileState {
    Program* program = nullptr;
    double version = 0;
    short answerMode = 0;
    IDIndex index;
    // Set by a record reader once its object has been taken into the model or deleted by it.
    bool consumed = false;
    std::vector<PowerBlockIcon*> iconTable;
    LoadSaveStream* stream = nullptr;
};
ProgramFileState& FileState();
