// The APPLICATION entry, the server's lock and version object of an application: adding it
// creates the application, locking opens it for one administrator, a modify commits the
// working version, unlocking closes it. The server answers add, lock and commit by failing
// with 60775 and hands the values back in that failure's error records.
#pragma once

#include <string>

namespace quillserv {

class VZAppProfile;

// An entry name of numbered naming values: "a=1+b=2,<suffix>" or, with separator ',', the
// components one below the other. Text values are escaped.
std::string JoinDn(std::initializer_list<std::pair<const char*, std::string>> parts, char separator,
                   const std::string& suffix);
std::string ApplicationDN(int appId, int customerId, const std::string& suffix);

// The lock an application's own entry holds: who holds it and on which working version. The
// entry is locked first and the saved version's profile told afterwards, so only the entry is
// sure to know (a designer killed in between, or a new application without a saved version).
struct VZAppLock {
    bool found = false;  // the application entry exists
    std::string holder;  // lockinguser; empty when unlocked
    std::string pc;      // lockingpc
    int workingVersion = -1;

    // kLockedByMe, kLockedByOther or kLockedByNone for the user, by the profile's rules: the
    // user compared without regard to case, a lock without a user counted as the user's own.
    int Owner(const char* userId) const;
};

class VZApplication {
public:
    // The lock of the application's entry; 0 (lock->found tells whether there is an entry),
    // 38 when the search failed, 60 when its result could not be read.
    static int ReadLock(int customerId, int appId, VZAppLock* lock);
    // 0, 60, or the result of the profile read.
    static int New(VZAppProfile* profile, int customerId, int appId, const char* name, int volumeId,
                   std::string* currentPath, std::string* newPath, const char* lockingPc, const char* lockingUser);
    static int Open(VZAppProfile* profile, int customerId, int appId, int notRead1, const char* notRead2,
                    int volumeId, std::string* currentPath, std::string* newPath, const char* lockingPc,
                    const char* lockingUser);
    static int Commit(VZAppProfile* profile, int customerId, int appId, const char* notRead,
                      std::string* currentPath, std::string* newPath, const char* lockingPc,
                      const char* lockingUser);
    // The profile of the working version that the commit of committedVersion opened.
    static int ReadCommitted(VZAppProfile* profile, int customerId, int appId, int committedVersion);
    // Unlocks the lock of lockingUser on workingVersion (either may be left out: null, -1).
    // 0, 60, or kRcLockLost when that lock is no longer held (taken over since).
    static int Close(const VZAppProfile* profile, int customerId, int appId, const char* lockingUser,
                     int workingVersion);
    static int Delete(int customerId, int appId);                              // 0 or 60
};

}  // namespace quillserv
