// The server side of applications: the APPLICATION entry is the lock and version object;
// each version has its APPPROFILE entry (the committed current one visible, the working
// one not). Locks, commits and unlocks change the APPLICATION entry with an assertion, so
// the directory decides atomically which of two racing designers wins. Success of add,
// lock and commit is reported as failure 60775 with the values in error records.
#pragma once

#include <string>
#include <vector>

#include "directory_session.h"
#include "directory_strings.h"
#include "dn.h"
#include "file_store.h"
#include "error_list.h"

namespace quill::server {

struct AppKey {
    long customerId = 0;
    long applicationId = 0;
};

class ApplicationStore {
public:
    ApplicationStore(DirectorySession& session, ErrorRecords& errors, FileStore& store)
        : s_(session), errors_(errors), store_(store)
    {
    }

    // Each returns true when the operation worked (the caller then reports 60775 or success).
    bool Create(const AppKey& app, const std::vector<AttributeValues>& values);
    bool Lock(const AppKey& app, const std::string& filterText, std::string& resultString);
    bool Unlock(const AppKey& app, const std::string& filterText);
    bool Commit(const AppKey& app, const std::vector<AttributeValues>& values);
    bool MarkDeleted(const AppKey& app);
    // Removes every entry and stored file of deleted applications and discarded versions.
    bool CleanUpDeleted();
    // The lowest application id in 1000-49999 that the customer does not use.
    bool UnusedId(long customerId, long& id);

    // Copies a media file (its stored records and their entries) to another file id.
    bool CopyMediaFile(const std::string& from, const std::string& to);
    // Copies one record to another file and id; `move` removes the source afterwards.
    bool CopyRecord(const std::string& fromFile, long fromId, const std::string& toFile, long toId, bool move);

    static std::string ProgramPath(const AppKey& app, long version);
    // What a new application starts from until its first commit: the installation's
    // program template in the store.
    static constexpr const char* kTemplateProgram = "d:\\templates\\default.ed";
    // The media file of a version: its id in the directory and its folder in the store.
    static std::string MediaFile(const AppKey& app, long version);
    static std::string VersionFolder(const AppKey& app, long version);
    static std::string AppFolder(const AppKey& app);

private:
    std::string AppDn(const AppKey& app) const;
    std::string ProfileDn(const AppKey& app, long version) const;
    bool Fail(const LdapResult& r, const std::string& what);
    bool FailWith(long code, const std::string& text);
    bool FailStore(const StoreResult& r, const std::string& what);
    bool ReadApplication(const AppKey& app, LdapEntry& entry);
    // The number the next version gets: above every version the application has or ever had.
    long NextVersion(const AppKey& app, const LdapEntry& application);
    bool CopyProfile(const AppKey& app, long from, long to, const std::vector<LdapMod>& overrides);
    // Whether the clean-up may remove a marked version: claimed (no designer will name it),
    // left (in use, or its application changed meanwhile), or the first version of a new
    // application that never added its entry, which is now marked deleted in its place.
    enum class Claim { Claimed, Leave, Abandoned };
    Claim ClaimVersion(const AppKey& app, long version);
    // Clears the mark of a working version the application has just named. A take-over in
    // between (the same user's other designer) may have dropped it already: then it is marked
    // again, for the clean-up, instead of being left unnamed and unmarked for good.
    void Publish(const AppKey& app, long version);
    // The installation's application slots: a counter on the server entry, changed with an
    // assertion on the value read, so two creations never both take the last slot.
    bool TakeApplicationSlot();
    // The slots the directory's entries hold: every application entry, and every new
    // application that has written its first version but not yet its entry.
    bool CountApplications(long& count);
    // Sets the counter to that count when they differ, with an assertion on the value read.
    void RecountApplications();
    void ReportValues(const std::string& current, const std::string& next, long version);

    DirectorySession& s_;
    ErrorRecords& errors_;
    FileStore& store_;
};

}  // namespace quill::server
