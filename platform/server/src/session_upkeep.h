// Keeping the sessions under ou=sessions in bounds: which of a user's sessions his login ends,
// and the periodic removal of every session that has run out. Both do a bounded amount of
// work, so a directory holding many stale sessions never slows a login, a save or a close.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "directory_session.h"

namespace quill::server {

// Deletes a login makes at most; the rest are left to later logins and the periodic clean-up.
inline constexpr std::size_t kLoginSessionDeletes = 4;
// Sessions one run of the periodic clean-up removes at most.
inline constexpr std::size_t kSweepSessionDeletes = 25;
// A process runs the periodic clean-up at most once in this many seconds.
inline constexpr long long kSweepIntervalSeconds = 60;

struct OwnSession {
    std::string dn;
    long long expires = 0;
    // A process holds a connection bound as the session: a running designer.
    bool inUse = false;
};

// The sessions a login ends, in order: those that have run out (earliest first), then, while
// the user would hold more than `maxSessions` with the new one, those no process uses (oldest
// first). A session in use is never ended while it lasts. At most `limit` of them.
std::vector<std::string> SessionsToEnd(std::vector<OwnSession> own, long long now, int maxSessions, std::size_t limit);

// The ids of the sessions some process is connected as, among those the bound user may see;
// none when the directory does not tell (its monitor is not set up).
std::optional<std::vector<std::string>> SessionIdsInUse(LdapConnection& conn);
// The id a session's DN names; empty for any other DN.
std::string SessionIdOf(const std::string& dn);

// Removes sessions that have run out, every user's the caller may delete, at most
// kSweepSessionDeletes of them, and only when this process has not done so in the last
// kSweepIntervalSeconds; a failure waits for the next run.
void SweepSessions(DirectorySession& session, long long now);
// Lets the next SweepSessions run whenever it is called (tests).
void ForgetLastSessionSweep();

}  // namespace quill::server
