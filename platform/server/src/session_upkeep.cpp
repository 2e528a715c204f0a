/*
 * Picks the sessions a login should end, finds which sessions have a live connection, and clears
 * expired ones from the directory. SessionsToEnd works purely on the list it is given and leaves
 * the deleting to its caller, while SweepSessions searches and deletes itself, paced by a time
 * shared by the whole process.
 */
#include "session_upkeep.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <climits>

namespace quill::server {

namespace {

constexpr char kSessionRdn[] = "quillsessionid=";

// The last run of the periodic clean-up in this process.
std::atomic<long long> g_lastSweep{LLONG_MIN};

}  // namespace

std::vector<std::string> SessionsToEnd(std::vector<OwnSession> own, long long now, int maxSessions, std::size_t limit)
{
    std::stable_sort(own.begin(), own.end(), [](const OwnSession& a, const OwnSession& b) { return a.expires < b.expires; });
    std::vector<std::string> ended;
    std::size_t left = own.size();
    for (const auto& s : own) {
        if (ended.size() >= limit) return ended;
        // Expiry alone decides here, so a session that has run out is ended even when it is in
        // use.
        if (s.expires > now) continue;
        ended.push_back(s.dn);
        --left;
    }
    // The new session counts too.
    for (const auto& s : own) {
        // With expiries 10, 20 (in use), 30 and 40, now 15, a maximum of 3 and a limit of 4, the
        // first loop ends 10 and leaves 3. This loop skips 20, ends 30 and stops, since the 2 left
        // and the new one make 3.
        if (ended.size() >= limit || left + 1 <= std::size_t(std::max(maxSessions, 1))) break;
        if (s.expires <= now || s.inUse) continue;
        ended.push_back(s.dn);
        --left;
    }
    return ended;
}

std::string SessionIdOf(const std::string& dn)
{
    const std::size_t n = sizeof kSessionRdn - 1;
    if (dn.size() <= n || strncasecmp(dn.c_str(), kSessionRdn, n) != 0) return {};
    // In "quillsessionid=abc,ou=sessions" the prefix takes 15 characters and the comma is at 18,
    // so 3 characters are the id.
    return dn.substr(n, dn.find(',') == std::string::npos ? std::string::npos : dn.find(',') - n);
}

std::optional<std::vector<std::string>> SessionIdsInUse(LdapConnection& conn)
{
    // The directory's monitor lists its connections with the identity each is bound as; its
    // access rules show a user only the connections bound as his own sessions.
    std::vector<LdapEntry> connections;
    LdapResult r = conn.Search("cn=Connections,cn=Monitor", 1, "(monitorConnectionAuthzDN=*)",
                               {"monitorConnectionAuthzDN"}, 0, {}, connections);
    // No value means the answer is unknown; an empty list means no session was seen connected.
    if (!r.ok()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& c : connections)
        if (std::string id = SessionIdOf(c.First("monitorconnectionauthzdn")); !id.empty()) ids.push_back(id);
    return ids;
}

void SweepSessions(DirectorySession& session, long long now)
{
    long long last = g_lastSweep.load();
    // LLONG_MIN marks that no run has happened yet. It is tested first because subtracting it from
    // a present-day time would overflow.
    if (last != LLONG_MIN && now - last < kSweepIntervalSeconds) return;
    // When several threads read the same old time, one wins this exchange and sweeps; the others
    // return.
    if (!g_lastSweep.compare_exchange_strong(last, now)) return;
    std::vector<LdapEntry> stale;
    session.Search("ou=sessions," + session.config().suffix,
                   "(&(objectClass=QUILLSESSION)(quillsessionexpires<=" + std::to_string(now) + "))", {"1.1"},
                   int(kSweepSessionDeletes), {}, stale);
    for (const auto& e : stale) session.Delete(e.dn);
}

void ForgetLastSessionSweep() { g_lastSweep = LLONG_MIN; }

}  // namespace quill::server
