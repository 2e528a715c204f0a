/*
 * Creates, locks, commits, unlocks and deletes an application's directory entry, and loads the
 * profile that belongs to the new state. The server reports a successful add, lock or commit as a
 * failed call with a special error record, so in those three a call that plainly succeeds is
 * treated as a failure; unlock and delete use the ordinary result. The file paths and the working
 * version come out of the same error records. A commit names the version held in the caller's
 * profile, so the profile must have been filled by a create or open first, and a close gives up
 * the lock.
 */
#include "vzapplication.h"

#include "ldapinterface.h"
#include "vzappprofile.h"
#include "vzlog.h"
#include "vzresults.h"
#include "vzstate.h"
#include "wxvinterface.h"

#include <com/bstr.h>

#include <cstdlib>
#include <strings.h>

namespace quillserv {

// Writes name=value pairs with the separator between them and the suffix after a comma. The pairs
// appid 12 and customerid 1 with '+' and the suffix o=x give appid=12+customerid=1,o=x.
std::string JoinDn(std::initializer_list<std::pair<const char*, std::string>> parts, char separator,
                   const std::string& suffix) {
    std::string dn;
    for (const auto& [name, value] : parts) {
        if (!dn.empty()) dn += separator;
        dn += name;
        dn += '=';
        // Escaping keeps a '+' or comma inside a value from being read as part of the name's
        // structure.
        dn += EscapeDnValue(value);
    }
    return dn + "," + suffix;
}

// Add, commit and delete address the entry by this name; lock and unlock pass the two numbers
// instead.
std::string ApplicationDN(int appId, int customerId, const std::string& suffix) {
    return JoinDn({{"appid", std::to_string(appId)}, {"customerid", std::to_string(customerId)}}, '+', suffix);
}

namespace {

// After a failed add, lock or commit: whether the failure is the server's success (60775), and
// the paths it handed back, each only when its record is present.
bool TakeHandedBackPaths(CLDAP* ldap, std::string* currentPath, std::string* newPath) {
    LdapErrorRecord record{};
    if (!ldap->FindError(kLdapSuccessWithData, &record)) return false;
    // A path whose record is absent is left as it was, so callers clear their strings or pass
    // fresh ones. Either pointer may be null.
    if (currentPath && ldap->FindErrorByName("currentedfilepath", &record)) *currentPath = record.text1;
    if (newPath && ldap->FindErrorByName("newedfilepath", &record)) *newPath = record.text1;
    return true;
}

void Clear(std::string* path) {
    if (path) path->clear();
}

}  // namespace

// Adds the entry with the lock's user and machine already in it, then reads the new profile. A
// nonzero result can also mean that the entry was added and only its profile could not be read.
int VZApplication::New(VZAppProfile* profile, int customerId, int appId, const char* name, int volumeId,
                       std::string* currentPath, std::string* newPath, const char* lockingPc,
                       const char* lockingUser) {
    LogMessage(kLogTrace, "VZApplication::New, AppID = %d, CustID = %d\n", appId, customerId);
    Clear(currentPath);
    Clear(newPath);
    CLDAP* ldap = CLDAP::Instance();
    std::string values;
    // The first value that cannot be appended stops the chain, before the server is asked for
    // anything. The last argument is true on the closing value only.
    if (!AppendAttrValueInt(values, "volumeid", volumeId, false) ||
        !AppendAttrValue(values, "lockingpc", lockingPc, false) ||
        !AppendAttrValue(values, "lockinguser", lockingUser, false) ||
        !AppendAttrValue(values, "appname", name, true))
        return kRcFailed;
    BSTR result = nullptr;
    HRESULT hr = ldap->Add(ApplicationDN(appId, customerId, ldap->GetLdapSuffix()), values, &result, 0);
    if (result) SysFreeString(result);
    ldap->LogLastError("VZApplication::New");
    // The test is inverted on purpose: the add worked only if the call failed and the success
    // record is there.
    if (SUCCEEDED(hr) || !TakeHandedBackPaths(ldap, currentPath, newPath)) {
        LogMessage(kLogTrace, "VZApplication::New - failed, AppID = %d, CustID = %d\n", appId, customerId);
        return kRcFailed;
    }
    LogMessage(kLogTrace, "VZApplication::New - Successfully added, AppID = %d, CustID = %d\n", appId, customerId);
    // No version number has been handed back at this point, so the search gets -1.
    int rc = VZAppProfileInterface::Search(profile, customerId, appId, -1);
    if (rc != 0)
        LogMessage(kLogError, "VZApplication::New - Failed to get latest appprofile for appid = %d, rc = %d.\n",
                   appId, rc);
    return rc;
}

// Takes the lock, picks up the paths and the working version from the error records, and loads
// that version's profile. If the profile cannot be read, the lock is released again, so a failed
// open does not leave the application locked by this user.
int VZApplication::Open(VZAppProfile* profile, int customerId, int appId, int, const char*, int volumeId,
                        std::string* currentPath, std::string* newPath, const char* lockingPc,
                        const char* lockingUser) {
    LogMessage(kLogTrace, "VZApplication::Open, AppID = %d, CustID = %d\n", appId, customerId);
    CLDAP* ldap = CLDAP::Instance();
    // This filter is not used for a search: its text carries the volume, machine and user to the
    // lock request.
    CLDAPFilter lock("APPLICATION");
    lock.AddIntCondition("volumeid", volumeId, kOpEqual);
    lock.AddStringCondition("lockingpc", lockingPc ? lockingPc : "", kOpEqual);
    lock.AddStringCondition("lockinguser", lockingUser ? lockingUser : "", kOpEqual);
    if (!lock.IsValid()) return kRcFailed;
    HRESULT hr = ldap->Lock(customerId, appId, lock.Text(), nullptr, nullptr);
    if (SUCCEEDED(hr)) {
        LogMessage(kLogTrace, "VZApplication::Open - failed, AppID = %d, CustID = %d\n", appId, customerId);
        return kRcFailed;
    }
    ldap->LogLastError("VZApplication::Open");
    // Collected in local strings first, so that the caller's paths are replaced only by values
    // that arrived; unlike a create or commit, an open does not clear them.
    std::string current, next;
    if (!TakeHandedBackPaths(ldap, &current, &next)) {
        LogMessage(kLogTrace, "VZApplication::Open - failed, AppID = %d, CustID = %d\n", appId, customerId);
        return kRcFailed;
    }
    LogMessage(kLogTrace, "VZApplication::Open - Successfully opened, AppID = %d, CustID = %d\n", appId, customerId);
    if (currentPath && !current.empty()) *currentPath = current;
    if (newPath && !next.empty()) *newPath = next;
    // Stays -1 when the server names no version; the profile search and the close below then run
    // without a particular version.
    int working = -1;
    LdapErrorRecord record{};
    if (ldap->FindErrorByName("appvernum", &record)) working = std::atoi(record.text1);
    int rc = VZAppProfileInterface::Search(profile, customerId, appId, working);
    if (rc != 0) {
        LogMessage(kLogError,
                   "VZApplication::Open - Failed to get latest appprofile for working version:%d, rc = %d.\n", working,
                   rc);
        // The profile was not loaded, so none is passed. The close's own result is dropped, and
        // the caller sees why the read failed.
        Close(nullptr, customerId, appId, lockingUser, working);
    }
    return rc;
}

// Commits the version in the profile, which must not be null, and then refills that same profile
// from the server. On failure before the reading step the profile is unchanged, but both paths are
// already cleared.
int VZApplication::Commit(VZAppProfile* profile, int customerId, int appId, const char*, std::string* currentPath,
                          std::string* newPath, const char* lockingPc, const char* lockingUser) {
    LogMessage(kLogTrace, "VZApplication::Commit, AppID = %d, CustID = %d\n", appId, customerId);
    Clear(currentPath);
    Clear(newPath);
    CLDAP* ldap = CLDAP::Instance();
    std::string values;
    // The working version is named too, so that the server commits nothing but the version this
    // designer worked on (a lock taken over since leaves it nothing to commit).
    if (!AppendAttrValueInt(values, "appvernum", profile->appVerNum, false) ||
        !AppendAttrValue(values, "lockinguser", lockingUser, false) ||
        !AppendAttrValue(values, "lockingpc", lockingPc, true))
        return kRcFailed;
    HRESULT hr = ldap->Modify(ApplicationDN(appId, customerId, ldap->GetLdapSuffix()), values, 0);
    ldap->LogLastError("VZApplication::Commit");
    if (SUCCEEDED(hr) || !TakeHandedBackPaths(ldap, currentPath, newPath)) {
        LogMessage(kLogTrace, "VZApplication::Commit - failed, AppID = %d, CustID = %d\n", appId, customerId);
        return kRcFailed;
    }
    LogMessage(kLogTrace, "VZApplication::Commit - Successfully committed, AppID = %d, CustID = %d\n", appId,
               customerId);
    // The version is passed by value, so it keeps the committed number while the profile it came
    // from is being overwritten.
    int rc = ReadCommitted(profile, customerId, appId, profile->appVerNum);
    if (rc != 0)
        LogMessage(kLogError, "VZApplication::Commit - Failed to get latest appprofile for appid = %d, rc = %d.\n",
                   appId, rc);
    return rc;
}

// Finds the profile that follows the committed version: after committing version 7 it looks for an
// entry that is not visible and has 7 as its previous version.
int VZApplication::ReadCommitted(VZAppProfile* profile, int customerId, int appId, int committedVersion) {
    CLDAPFilter filter("APPPROFILE");
    filter.AddIntCondition("appprofid", appId, kOpEqual);
    filter.AddIntCondition("customerid", customerId, kOpEqual);
    filter.AddIntCondition("visible", 0, kOpEqual);
    filter.AddIntCondition("apppreviousvernum", committedVersion, kOpEqual);
    return VZAppProfileInterface::SearchByFilter(profile, filter);
}

// With neither user nor machine recorded there is no lock. A machine without a user counts as this
// user's own lock; otherwise the names are compared without regard to case, and a null user is
// treated as an empty name.
int VZAppLock::Owner(const char* userId) const {
    if (holder.empty() && pc.empty()) return kLockedByNone;
    if (holder.empty() || strcasecmp(holder.c_str(), userId ? userId : "") == 0) return kLockedByMe;
    return kLockedByOther;
}

// Reads who holds the application and on which working version, without changing the lock. A
// result of 0 does not mean that the application exists: callers must also look at the found flag,
// which stays unset when the search brings no entry.
int VZApplication::ReadLock(int customerId, int appId, VZAppLock* lock) {
    *lock = VZAppLock{};
    CLDAP* ldap = CLDAP::Instance();
    CLDAPFilter filter("APPLICATION");
    filter.AddIntCondition("appid", appId, kOpEqual);
    filter.AddIntCondition("customerid", customerId, kOpEqual);
    CAttrList attributes;
    attributes.Add({"lockinguser", "lockingpc", "workingvernum"});
    if (FAILED(ldap->Search(filter, attributes, 1))) {
        ldap->LogLastError("VZApplication::ReadLock (Search)");
        return kResultSearchFailed;
    }
    std::optional<std::string> entry;
    if (FAILED(ldap->GetNext(&entry))) {
        ldap->LogLastError("VZApplication::ReadLock (getNext)");
        return kResultReadFailed;
    }
    if (!entry) return 0;
    std::string_view values = *entry;
    std::int32_t working = -1;
    // The order of these reads must match the order of the requested attributes, because the
    // values carry no names here. A missing or unreadable version leaves the field at its default.
    GetNextStringValue(values, &lock->holder);
    GetNextStringValue(values, &lock->pc);
    if (!values.empty() && GetNextIntValue(values, &working)) lock->workingVersion = working;
    lock->found = true;
    LogMessage(kLogDetail, "VZApplication::ReadLock, AppID = %d, holder = %s, working version = %d\n", appId,
               lock->holder.c_str(), lock->workingVersion);
    return 0;
}

// Releases the lock, narrowed by whatever the caller knows: a null or empty user and a negative
// version each leave out their condition. A null profile sends kNoVersion as the previous version.
int VZApplication::Close(const VZAppProfile* profile, int customerId, int appId, const char* lockingUser,
                         int workingVersion) {
    LogMessage(kLogTrace, "VZApplication::Close, AppID = %d, CustID = %d\n", appId, customerId);
    CLDAP* ldap = CLDAP::Instance();
    CLDAPFilter unlock("APPLICATION");
    unlock.AddIntCondition("apppreviousvernum", profile ? profile->appPreviousVerNum : kNoVersion, kOpEqual);
    // The lock released is named, as the commit names it: a lock taken over since is left alone.
    if (lockingUser && *lockingUser) unlock.AddStringCondition("lockinguser", lockingUser, kOpEqual);
    if (workingVersion >= 0) unlock.AddIntCondition("appvernum", workingVersion, kOpEqual);
    if (!unlock.IsValid()) return kRcFailed;
    if (FAILED(ldap->Unlock(customerId, appId, unlock.Text()))) {
        ldap->LogLastError("VZApplication::Close");
        LdapErrorRecord record{};
        // A lost lock is told apart from other failures only if the caller gave a user or a
        // version, since otherwise no particular lock was named.
        if ((lockingUser || workingVersion >= 0) && ldap->FindError(kLdapLockTaken, &record)) {
            LogMessage(kLogTrace, "VZApplication::Close - the lock was taken over, AppID = %d, CustID = %d\n", appId,
                       customerId);
            return kRcLockLost;
        }
        return kRcFailed;
    }
    LogMessage(kLogTrace, "VZApplication::Close - Successfully unlocked, AppID = %d, CustID = %d\n", appId, customerId);
    // Reached only once the unlock has succeeded; a failed or lost lock returns before it.
    CWXV::Instance()->CleanUpDeleted();
    return 0;
}

int VZApplication::Delete(int customerId, int appId) {
    LogMessage(kLogTrace, "VZApplication::Delete, AppID = %d, CustID = %d\n", appId, customerId);
    CLDAP* ldap = CLDAP::Instance();
    int rc = 0;
    if (FAILED(ldap->Delete(ApplicationDN(appId, customerId, ldap->GetLdapSuffix()), 0))) {
        ldap->LogLastError("VZApplication::Delete");
        rc = kRcFailed;
    } else {
        LogMessage(kLogTrace, "VZApplication::Delete - Successfully deleted, AppID = %d, CustID = %d\n", appId,
                   customerId);
    }
    // Runs after a failed delete as well, and does not alter the result returned.
    CWXV::Instance()->CleanUpDeleted();
    return rc;
}

}  // namespace quillserv
