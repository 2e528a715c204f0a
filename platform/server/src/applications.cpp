#include "applications.h"

#include <strings.h>

#include <ctime>
#include <set>

#include "escape.h"
#include "filter_conditions.h"
#include "server/codes.h"

namespace quill::server {

namespace {

constexpr long kNoVersion = 65535;
constexpr int kAssertionFailed = 122;

long ToLong(const std::string& s, long fallback = -1)
{
    if (s.empty()) return fallback;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return end && *end == 0 ? v : fallback;
}

std::string Str(long v) { return std::to_string(v); }

std::string ValueOf(const std::vector<AttributeValues>& values, const char* name)
{
    for (const auto& av : values)
        if (strcasecmp(av.name.c_str(), name) == 0) return av.values.empty() ? std::string() : av.values.front();
    return {};
}

LdapMod Replace(const std::string& name, const std::string& value)
{
    return {ModOp::Replace, name, value.empty() ? std::vector<std::string>{} : std::vector<std::string>{value}};
}

std::string Now() { return Str(long(std::time(nullptr))); }

// The directory's time form, as modifyTimestamp holds it.
std::string GeneralizedTime(std::time_t t)
{
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc);
    return text;
}

// The condition under which a new version may be named: no clean-up has claimed its number. A
// number is claimed by raising highestvernum to it, and every naming raises it too, so a number
// is named or removed, never both.
// The application counter as it was read, for a change that must not cross another.
std::string CountIs(const std::string& counted)
{
    return counted.empty() ? "(!(applicationcount=*))" : "(applicationcount=" + EscapeFilterValue(counted) + ")";
}

std::string Unclaimed(long version) { return "(!(highestvernum>=" + Str(version) + "))"; }

}  // namespace

std::string ApplicationStore::AppFolder(const AppKey& app)
{
    return "d:\\apps\\c" + Str(app.customerId) + "\\a" + Str(app.applicationId);
}

std::string ApplicationStore::VersionFolder(const AppKey& app, long version)
{
    return AppFolder(app) + "\\v" + Str(version);
}

namespace {

// The folder of every media file of an application.
std::string MediaFolder(const AppKey& app) { return "d:/mmfs/c" + Str(app.customerId) + "/a" + Str(app.applicationId); }

}  // namespace

std::string ApplicationStore::MediaFile(const AppKey& app, long version)
{
    // Slashes only: the id is also a DN value, where a backslash would need escaping.
    return MediaFolder(app) + "/v" + Str(version);
}

std::string ApplicationStore::ProgramPath(const AppKey& app, long version)
{
    return VersionFolder(app, version) + "\\program.ed";
}

std::string ApplicationStore::AppDn(const AppKey& app) const
{
    return "appid=" + Str(app.applicationId) + "+customerid=" + Str(app.customerId) + "," + s_.config().suffix;
}

std::string ApplicationStore::ProfileDn(const AppKey& app, long version) const
{
    return "appprofid=" + Str(app.applicationId) + "+customerid=" + Str(app.customerId) + "+appvernum=" +
           Str(version) + "," + s_.config().suffix;
}

bool ApplicationStore::Fail(const LdapResult& r, const std::string& what)
{
    errors_.push_back({ReportedCode(r.code), 1, "", what, r.message});
    return false;
}

bool ApplicationStore::FailWith(long code, const std::string& text)
{
    errors_.push_back({code, 1, "", text, ""});
    return false;
}

bool ApplicationStore::FailStore(const StoreResult& r, const std::string& what)
{
    // The server made the path, so anything but a full disk is the store's own failure.
    errors_.push_back({r.code == kDiskFull ? long(kDiskFull) : long(kFileError), 1, "", what + ": " + r.text, ""});
    return false;
}

void ApplicationStore::ReportValues(const std::string& current, const std::string& next, long version)
{
    errors_.push_back({kSuccessWithData, 2, "", "Done; the values follow.", ""});
    if (!current.empty()) errors_.push_back({kSuccessWithData, 2, "currentedfilepath", current, ""});
    if (!next.empty()) errors_.push_back({kSuccessWithData, 2, "newedfilepath", next, ""});
    if (version >= 0) errors_.push_back({kSuccessWithData, 2, "appvernum", Str(version), ""});
}

bool ApplicationStore::ReadApplication(const AppKey& app, LdapEntry& e)
{
    LdapResult r = s_.Read(AppDn(app),
                           {"appdeleted", "lockinguser", "lockingpc", "lockingdatetime", "currentvernum", "workingvernum",
                            "currentedfilepath", "newedfilepath", "appname", "highestvernum"},
                           e);
    if (!r.ok()) return Fail(r, "The application cannot be read.");
    if (e.First("appdeleted") == "1") return FailWith(kNoSuchObject, "The application has been deleted.");
    return true;
}

long ApplicationStore::NextVersion(const AppKey& app, const LdapEntry& application)
{
    // No number above highestvernum, the current and the working version has been named or
    // claimed; only versions prepared and not yet named (or left so by a killed designer) can
    // lie above, so only those are read, not every version the application ever kept.
    long named = ToLong(application.First("highestvernum"), 0);
    for (const char* a : {"currentvernum", "workingvernum"}) named = std::max(named, ToLong(application.First(a), 0));
    std::vector<LdapEntry> above;
    LdapResult r = s_.Search(s_.config().suffix,
                             "(&(objectClass=APPPROFILE)(appprofid=" + Str(app.applicationId) + ")(customerid=" +
                                 Str(app.customerId) + ")(appvernum>=" + Str(named + 1) + "))",
                             {"appvernum"}, 0, {}, above);
    if (!r.ok()) return -1;
    for (const auto& e : above) named = std::max(named, ToLong(e.First("appvernum"), 0));
    return named + 1;
}

bool ApplicationStore::CopyProfile(const AppKey& app, long from, long to, const std::vector<LdapMod>& overrides)
{
    LdapEntry source;
    LdapResult r = s_.Read(ProfileDn(app, from), {"*"}, source);
    if (!r.ok()) return Fail(r, "The profile of version " + Str(from) + " cannot be read.");
    std::vector<LdapMod> attrs;
    for (const auto& [name, values] : source.attributes) {
        if (name == "appvernum" || name == "appdeleted") continue;
        bool overridden = false;
        for (const auto& o : overrides) overridden |= strcasecmp(o.attribute.c_str(), name.c_str()) == 0;
        if (!overridden) attrs.push_back({ModOp::Add, name, values});
    }
    attrs.push_back({ModOp::Add, "appvernum", {Str(to)}});
    for (const auto& o : overrides) attrs.push_back({ModOp::Add, o.attribute, o.values});
    // Every version has files of its own: program, run and library file, media file.
    std::erase_if(attrs, [](const LdapMod& m) {
        return m.attribute == "misafilepath" || m.attribute == "runfilepath" || m.attribute == "rllfilepath";
    });
    attrs.push_back({ModOp::Add, "misafilepath", {MediaFile(app, to)}});
    attrs.push_back({ModOp::Add, "runfilepath", {VersionFolder(app, to) + "\\program.run"}});
    attrs.push_back({ModOp::Add, "rllfilepath", {VersionFolder(app, to) + "\\program.rll"}});
    r = s_.Add(ProfileDn(app, to), attrs);
    if (!r.ok()) return Fail(r, "The profile of version " + Str(to) + " cannot be written.");
    // The new version starts with the media of the one it came from.
    std::string mediaFrom = source.First("misafilepath");
    return CopyMediaFile(mediaFrom.empty() ? MediaFile(app, from) : mediaFrom, MediaFile(app, to));
}

bool ApplicationStore::CopyMediaFile(const std::string& from, const std::string& to)
{
    std::vector<std::string> parts;
    if (!FileStore::Split(from, parts) || !FileStore::Split(to, parts))
        return FailWith(kBadArgument, "A media file id is not a store path.");
    std::vector<LdapEntry> records;
    LdapResult r = s_.Search(s_.config().suffix,
                             "(&(objectClass=MMFSRECORD)(mmfsfileid=" + EscapeFilterValue(from) + "))",
                             {"mmfsrecid", "mmfsrectype", "mmfsoperationtype"}, 0, {}, records);
    if (!r.ok()) return Fail(r, "The media records cannot be read.");
    StoreResult copied = store_.CopyTree(from, to);
    if (!copied.ok()) return FailWith(copied.code, copied.text);
    for (const auto& rec : records) {
        std::string dn = "mmfsfileid=" + EscapeDnValue(to) + "+mmfsrecid=" + Str(ToLong(rec.First("mmfsrecid"))) +
                         "+mmfsrectype=" + Str(ToLong(rec.First("mmfsrectype"))) + "," + s_.config().suffix;
        r = s_.Add(dn, {{ModOp::Add, "objectClass", {"MMFSRECORD"}},
                        {ModOp::Add, "mmfsfileid", {to}},
                        {ModOp::Add, "mmfsrecid", {rec.First("mmfsrecid")}},
                        {ModOp::Add, "mmfsrectype", {rec.First("mmfsrectype")}},
                        {ModOp::Add, "mmfsoperationtype", {"0"}}});
        if (!r.ok() && r.code != kAlreadyExists) return Fail(r, "A media record cannot be copied.");
    }
    return true;
}

bool ApplicationStore::CopyRecord(const std::string& fromFile, long fromId, const std::string& toFile, long toId, bool move)
{
    std::vector<std::string> parts;
    if (!FileStore::Split(fromFile, parts) || !FileStore::Split(toFile, parts) || fromId < 0 || toId < 0)
        return FailWith(kBadArgument, "A media file id or record id is not valid.");
    std::vector<LdapEntry> records;
    LdapResult r = s_.Search(s_.config().suffix,
                             "(&(objectClass=MMFSRECORD)(mmfsfileid=" + EscapeFilterValue(fromFile) + ")(mmfsrecid=" +
                                 Str(fromId) + "))",
                             {"mmfsrectype"}, 0, {}, records);
    if (!r.ok()) return Fail(r, "The media record cannot be read.");
    if (records.empty()) return FailWith(kNoSuchObject, "The media record does not exist.");
    std::string type = Str(ToLong(records.front().First("mmfsrectype")));
    std::string dn = "mmfsfileid=" + EscapeDnValue(toFile) + "+mmfsrecid=" + Str(toId) + "+mmfsrectype=" + type + "," +
                     s_.config().suffix;
    r = s_.Add(dn, {{ModOp::Add, "objectClass", {"MMFSRECORD"}},
                    {ModOp::Add, "mmfsfileid", {toFile}},
                    {ModOp::Add, "mmfsrecid", {Str(toId)}},
                    {ModOp::Add, "mmfsrectype", {type}},
                    {ModOp::Add, "mmfsoperationtype", {"0"}}});
    if (!r.ok() && r.code != kAlreadyExists) return Fail(r, "The media record cannot be written.");
    StoreResult copied = store_.CopyFile(fromFile + "/R" + Str(fromId), toFile + "/R" + Str(toId));
    if (!copied.ok() && copied.code != kFileError) return FailWith(copied.code, copied.text);
    if (move) {
        // The data goes only with its entry: a record the directory keeps keeps its data.
        r = s_.Delete(records.front().dn);
        if (!r.ok()) return Fail(r, "The moved media record cannot be removed.");
        store_.RemoveTree(fromFile + "/R" + Str(fromId));
    }
    return true;
}

bool ApplicationStore::Create(const AppKey& app, const std::vector<AttributeValues>& values)
{
    std::string name = ValueOf(values, "appname");
    std::string volume = ValueOf(values, "volumeid");
    std::string pc = ValueOf(values, "lockingpc");
    std::string user = ValueOf(values, "lockinguser");
    if (name.empty()) return FailWith(kBadArgument, "An application needs a name.");

    const std::string now = Now();
    // The profile is written first and published by the application entry: a designer killed
    // in between leaves at most a marked profile, which the clean-up removes.
    std::vector<LdapMod> profile = {
        {ModOp::Add, "objectClass", {"APPPROFILE"}}, {ModOp::Add, "appprofid", {Str(app.applicationId)}},
        {ModOp::Add, "customerid", {Str(app.customerId)}}, {ModOp::Add, "appvernum", {"1"}},
        Replace("appname", name), Replace("volumeid", volume.empty() ? "0" : volume), Replace("lockingpc", pc),
        Replace("lockinguser", user), Replace("lockingdatetime", now), Replace("visible", "0"),
        Replace("apppreviousvernum", Str(kNoVersion)), Replace("modnum", "0"), Replace("importable", "0"),
        Replace("compiledok", "0"), Replace("appmediatype", "0"), Replace("spokennamerecorded", "0"),
        Replace("verffaxnummodifiable", "0"), Replace("updatepsswdneeded", "0"), Replace("mntadnthrudial", "0"),
        Replace("comfprmtmodifiable", "0"), Replace("misafilepath", MediaFile(app, 1)),
        Replace("runfilepath", VersionFolder(app, 1) + "\\program.run"),
        Replace("rllfilepath", VersionFolder(app, 1) + "\\program.rll"), Replace("appdeleted", "1"),
    };
    for (auto& m : profile) m.op = ModOp::Add;
    LdapResult r = s_.Add(ProfileDn(app, 1), profile);
    if (!r.ok()) return Fail(r, "The application's profile cannot be added.");
    if (!TakeApplicationSlot()) {
        s_.Delete(ProfileDn(app, 1));
        return false;
    }
    std::vector<LdapMod> entry = {
        {ModOp::Add, "objectClass", {"APPLICATION"}}, {ModOp::Add, "appid", {Str(app.applicationId)}},
        {ModOp::Add, "customerid", {Str(app.customerId)}}, Replace("appname", name), Replace("volumeid", volume),
        Replace("lockingpc", pc), Replace("lockinguser", user), Replace("lockingdatetime", now),
        Replace("workingvernum", "1"), Replace("highestvernum", "1"), Replace("newedfilepath", ProgramPath(app, 1)),
    };
    // A clean-up that took this creation for abandoned (held up for longer than the grace
    // time) counted the slots again from the entries, without this one's, maybe after it had
    // taken its slot: once it has taken back what it added, the count comes from the entries
    // too, where giving its slot back would give it twice.
    r = s_.Add(AppDn(app), entry);
    if (!r.ok()) {
        s_.Delete(ProfileDn(app, 1));
        RecountApplications();  // the clean-up's entry may stand in its place
        return Fail(r, "The application cannot be added.");
    }
    LdapEntry profile1;
    if (s_.Read(ProfileDn(app, 1), {"appvernum"}, profile1).code == kNoSuchObject) {
        s_.Delete(AppDn(app));
        RecountApplications();
        return FailWith(kUnavailable, "The new application was taken for abandoned while it was being made; try again.");
    }
    Publish(app, 1);
    ReportValues(kTemplateProgram, ProgramPath(app, 1), 1);
    return true;
}

bool ApplicationStore::TakeApplicationSlot()
{
    const std::string server = "cn=server," + s_.config().suffix;
    for (int attempt = 0; attempt < 50; ++attempt) {
        LdapEntry e;
        LdapResult r = s_.Read(server, {"maxapplications", "applicationcount"}, e);
        if (!r.ok()) return Fail(r, "The application limit cannot be read.");
        const long limit = ToLong(e.First("maxapplications"));
        if (limit < 0) return true;
        const std::string counted = e.First("applicationcount");
        long count = ToLong(counted);
        // The first count of an installation, and a full one before it refuses: the slots that
        // the entries hold, since a creation killed part-way may have kept one. This creation's
        // own first version is among them.
        if (count < 0 || count >= limit) {
            long held = 0;
            if (!CountApplications(held)) return false;
            count = std::max(0L, held - 1);
        }
        if (count >= limit) return FailWith(kTimeLimitCode, "The application limit of this server has been reached.");
        r = s_.Modify(server, {Replace("applicationcount", Str(count + 1))}, CountIs(counted));
        if (r.ok()) return true;
        if (r.code != kAssertionFailed) return Fail(r, "The application limit cannot be kept.");
        // Another creation changed the count in between: read it again.
    }
    return FailWith(kUnavailable, "The application limit is too busy to be kept; try again.");
}

bool ApplicationStore::CountApplications(long& count)
{
    const std::string& suffix = s_.config().suffix;
    std::vector<LdapEntry> apps, pending;
    // A creation goes from pending (its first version marked) to its entry and then loses its
    // mark, in that order, while this counts in two searches: the pending ones are looked for
    // first, so one that moves on in between is found as an entry. Counted the other way round
    // it could be found as neither, and a slot it holds given to somebody else.
    LdapResult r = s_.Search(suffix, "(&(objectClass=APPPROFILE)(appvernum=1)(appdeleted=1))",
                             {"appprofid", "customerid"}, 0, {}, pending);
    if (r.ok()) r = s_.Search(suffix, "(objectClass=APPLICATION)", {"appid", "customerid"}, 0, {}, apps);
    if (!r.ok()) return Fail(r, "The applications cannot be counted.");
    std::set<std::pair<std::string, std::string>> held;
    for (const auto& a : apps) held.insert({a.First("customerid"), a.First("appid")});
    for (const auto& p : pending) held.insert({p.First("customerid"), p.First("appprofid")});
    count = long(held.size());
    return true;
}

void ApplicationStore::RecountApplications()
{
    const std::string server = "cn=server," + s_.config().suffix;
    for (int attempt = 0; attempt < 50; ++attempt) {
        LdapEntry e;
        if (!s_.Read(server, {"maxapplications", "applicationcount"}, e).ok()) return;
        if (ToLong(e.First("maxapplications")) < 0) return;  // no limit, nothing counted
        const std::string counted = e.First("applicationcount");
        long count = 0;
        if (!CountApplications(count) || count == ToLong(counted)) return;
        LdapResult r = s_.Modify(server, {Replace("applicationcount", Str(count))}, CountIs(counted));
        if (r.code != kAssertionFailed) return;
        // A creation or another clean-up changed the count in between: count again.
    }
}

void ApplicationStore::Publish(const AppKey& app, long version)
{
    s_.Modify(ProfileDn(app, version), {Replace("appdeleted", "")});
    LdapEntry e;
    if (s_.Read(AppDn(app), {"workingvernum"}, e).ok() && ToLong(e.First("workingvernum")) != version)
        s_.Modify(ProfileDn(app, version), {Replace("appdeleted", "1"), Replace("visible", "0")});
}

bool ApplicationStore::Lock(const AppKey& app, const std::string& filterText, std::string& resultString)
{
    auto conditions = ParseConditions(filterText);
    if (!conditions) return FailWith(kBadArgument, "The lock text is not a valid filter.");
    const std::string pc = (*conditions)["lockingpc"];
    const std::string user = (*conditions)["lockinguser"];
    if (user.empty() && pc.empty()) return FailWith(kBadArgument, "A lock needs a user or a PC.");
    // A version prepared here and discarded by a clean-up before the lock named it (a designer
    // held up for longer than the grace time) is prepared again under the next number.
    for (int attempt = 0; attempt < 3; ++attempt) {
        LdapEntry e;
        if (!ReadApplication(app, e)) return false;
        long current = ToLong(e.First("currentvernum"));
        long working = ToLong(e.First("workingvernum"));
        // Every lock gets a working version of its own, also before the first commit (the one a
        // new application started with is then left): its number is what tells a designer that
        // his lock was taken over, even by another designer of the same user.
        long next = NextVersion(app, e);
        if (next <= 0) return FailWith(kUnavailable, "The versions cannot be read.");
        const bool neverSaved = current < 0 && working > 0 && working != next;

        const std::string now = Now();
        std::string currentPath = current >= 0 ? ProgramPath(app, current) : std::string(kTemplateProgram);
        std::vector<LdapMod> lockFields = {Replace("lockingpc", pc), Replace("lockinguser", user),
                                           Replace("lockingdatetime", now)};
        // The new working version is written before the lock names it, marked as not yet
        // published: a designer killed in between leaves only that profile for the clean-up.
        std::vector<LdapMod> overrides = lockFields;
        overrides.push_back(Replace("visible", "0"));
        overrides.push_back(Replace("apppreviousvernum", Str(current >= 0 ? current : kNoVersion)));
        overrides.push_back(Replace("modnum", "0"));
        overrides.push_back(Replace("appdeleted", "1"));
        for (auto it = overrides.begin(); it != overrides.end();)
            it = it->values.empty() ? overrides.erase(it) : it + 1;
        if (!CopyProfile(app, current >= 0 ? current : neverSaved ? working : next - 1, next, overrides)) {
            // Another designer is preparing the same version: the lock is his.
            bool raced = !errors_.empty() && errors_.back().code == kAlreadyExists;
            if (raced) {
                errors_.pop_back();
                return FailWith(kAssertionFailed, "The application is being locked by another designer.");
            }
            if (errors_.empty()) FailWith(kUnavailable, "The working version cannot be prepared.");
            return false;
        }
        // The never saved version this one replaces is left to the clean-up, marked before the
        // lock stops naming it (a version the application names is never removed).
        if (neverSaved) s_.Modify(ProfileDn(app, working), {Replace("appdeleted", "1"), Replace("visible", "0")});
        std::vector<LdapMod> mods = {
            Replace("lockingpc", pc), Replace("lockinguser", user), Replace("lockingdatetime", now),
            Replace("workingvernum", Str(next)), Replace("newedfilepath", ProgramPath(app, next)),
            Replace("currentedfilepath", currentPath),
        };
        // The directory applies this only while nobody holds the lock: one racer wins. A new
        // version is named only while no clean-up has claimed its number, and an application
        // deleted meanwhile is not locked (the next round reads it deleted).
        mods.push_back(Replace("highestvernum", Str(next)));
        const std::string assertion = "(&(!(lockinguser=*))(!(appdeleted=1))" + Unclaimed(next) + ")";
        LdapResult r = s_.Modify(AppDn(app), mods, assertion);
        if (!r.ok()) {
            // The prepared version stays marked; the clean-up removes it.
            if (r.code != kAssertionFailed) return Fail(r, "The application cannot be locked.");
            LdapEntry after;
            s_.Read(AppDn(app), {"lockinguser"}, after);
            if (!after.First("lockinguser").empty())
                return FailWith(kAssertionFailed, "The application is locked by " + after.First("lockinguser") + ".");
            continue;
        }
        Publish(app, next);
        // The saved version's profile shows who holds the lock, as the designers' lists read it
        // there (the lock itself is this entry's; a designer killed before this step leaves it
        // unshown).
        if (current >= 0) s_.Modify(ProfileDn(app, current), {Replace("lockingpc", pc), Replace("lockinguser", user)});
        resultString = ProgramPath(app, next) + "~{value}~" + currentPath;
        ReportValues(currentPath, ProgramPath(app, next), next);
        return true;
    }
    return FailWith(kUnavailable, "The application keeps changing while it is locked; try again.");
}

bool ApplicationStore::Unlock(const AppKey& app, const std::string& filterText)
{
    auto conditions = ParseConditions(filterText);
    if (!conditions) return FailWith(kBadArgument, "The unlock text is not a valid filter.");
    LdapEntry e;
    if (!ReadApplication(app, e)) return false;
    long current = ToLong(e.First("currentvernum"));
    long working = ToLong(e.First("workingvernum"));
    // A designer names the lock it releases, its holder and working version, as a commit does:
    // a lock taken over since (by another session of the same user) or released and taken by
    // somebody else is not his to release, nor is its working version his to drop.
    std::string assertion = working >= 0 ? "(workingvernum=" + Str(working) + ")" : "";
    const auto holder = conditions->find("lockinguser");
    const auto named = conditions->find("appvernum");
    if (holder != conditions->end()) {
        const std::string held = e.First("lockinguser");
        if (held.empty() || strcasecmp(held.c_str(), holder->second.c_str()) != 0)
            return FailWith(kAssertionFailed, "The lock of " + holder->second + " has been taken over.");
        assertion = "(&" + assertion + "(lockinguser=" + EscapeFilterValue(holder->second) + "))";
    }
    if (named != conditions->end() && ToLong(named->second) != working)
        return FailWith(kAssertionFailed, "The version " + named->second + " is no longer the working version.");
    bool discard = current >= 0 && working >= 0 && working != current;
    std::vector<LdapMod> mods = {Replace("lockingpc", ""), Replace("lockinguser", ""), Replace("lockingdatetime", "")};
    if (discard) {
        mods.push_back(Replace("workingvernum", Str(current)));
        mods.push_back(Replace("newedfilepath", ""));
    }
    LdapResult r = s_.Modify(AppDn(app), mods, assertion);
    if (!r.ok()) {
        if (r.code == kAssertionFailed) return FailWith(kAssertionFailed, "The lock has just been taken over.");
        return Fail(r, "The application cannot be unlocked.");
    }
    // The saved version shows the lock for the lists; a lock taken since is left showing.
    const std::string released = e.First("lockinguser");
    if (current >= 0 && !released.empty())
        s_.Modify(ProfileDn(app, current), {Replace("lockingpc", ""), Replace("lockinguser", "")},
                  "(lockinguser=" + EscapeFilterValue(released) + ")");
    // The uncommitted working version is dropped; the clean-up removes it for good.
    if (discard) s_.Modify(ProfileDn(app, working), {Replace("appdeleted", "1"), Replace("visible", "0")});
    return true;
}

bool ApplicationStore::Commit(const AppKey& app, const std::vector<AttributeValues>& values)
{
    const std::string user = ValueOf(values, "lockinguser");
    const std::string pc = ValueOf(values, "lockingpc");
    LdapEntry e;
    long current = -1, working = -1, next = -1;
    std::string staged;
    // A new working version discarded by a clean-up before the commit named it (a designer held
    // up for longer than the grace time) is prepared again under the next number.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 3) return FailWith(kUnavailable, "The application keeps changing while it is committed; try again.");
        if (!ReadApplication(app, e)) return false;
        if (strcasecmp(e.First("lockinguser").c_str(), user.c_str()) != 0 || user.empty())
            return FailWith(kInsufficientAccess, "The application is not locked by this user.");
        current = ToLong(e.First("currentvernum"));
        working = ToLong(e.First("workingvernum"));
        // A designer that names the version it worked on commits only that one: after its lock was
        // taken over (a recovered copy of the same user), the version it knew is gone.
        const std::string named = ValueOf(values, "appvernum");
        if (!named.empty() && ToLong(named) != working)
            return FailWith(kAssertionFailed, "The version " + named + " is no longer the working version.");
        next = NextVersion(app, e);
        if (working <= 0 || next <= 0) return FailWith(kUnavailable, "The versions cannot be read.");

        // The new working version's files are copied aside before the directory changes, so a
        // failed copy changes nothing; one rename puts them in place once the directory agrees.
        staged = AppFolder(app) + "\\.v" + Str(next) + "." + RandomHex(6);
        StoreResult stored = store_.CopyTree(VersionFolder(app, working), staged);
        if (!stored.ok()) {
            store_.RemoveTree(staged);
            return FailStore(stored, "The files of version " + Str(working) + " cannot be copied");
        }
        // The new working version's profile is written before the directory names it, marked as
        // not yet published: a designer killed in between leaves it to the clean-up.
        std::vector<LdapMod> overrides = {Replace("visible", "0"), Replace("apppreviousvernum", Str(working)),
                                          Replace("modnum", "0"), Replace("lockingpc", pc), Replace("lockinguser", user),
                                          Replace("appdeleted", "1")};
        for (auto it = overrides.begin(); it != overrides.end();) it = it->values.empty() ? overrides.erase(it) : it + 1;
        if (!CopyProfile(app, working, next, overrides)) {
            store_.RemoveTree(staged);
            return false;
        }
        std::vector<LdapMod> mods = {
            Replace("currentvernum", Str(working)), Replace("workingvernum", Str(next)),
            Replace("currentedfilepath", ProgramPath(app, working)), Replace("newedfilepath", ProgramPath(app, next)),
            Replace("lockingdatetime", Now()), Replace("lockingpc", pc), Replace("lockinguser", user),
            Replace("highestvernum", Str(next)),
        };
        const std::string held = "(&(workingvernum=" + Str(working) + ")(lockinguser=" + EscapeFilterValue(user) + "))";
        // Nor into an application deleted meanwhile (by this user elsewhere): the clean-up would
        // take what the designer was told was saved.
        LdapResult r = s_.Modify(AppDn(app), mods, "(&" + held + "(!(appdeleted=1))" + Unclaimed(next) + ")");
        if (r.ok()) break;
        store_.RemoveTree(staged);
        if (r.code == kAssertionFailed) {
            // Still this designer's working version: only the new number was claimed.
            std::vector<LdapEntry> still;
            if (s_.Search(AppDn(app), held, {"1.1"}, 0, {}, still).ok() && !still.empty()) continue;
        }
        return Fail(r, "The application cannot be committed.");
    }
    // From here a failure puts the application back as it was read, so the caller's retry
    // commits the same working version. The new version's profile is left to the clean-up.
    bool hidCurrent = false;
    auto undo = [&]() {
        std::vector<LdapMod> back;
        for (const char* a : {"currentvernum", "workingvernum", "currentedfilepath", "newedfilepath", "lockingdatetime",
                              "lockingpc", "lockinguser"})
            back.push_back(Replace(a, e.First(a)));
        s_.Modify(AppDn(app), back, "(workingvernum=" + Str(next) + ")");
        if (working != current) s_.Modify(ProfileDn(app, working), {Replace("visible", "0")});
        if (hidCurrent) s_.Modify(ProfileDn(app, current), {Replace("visible", "1")});
        s_.Modify(ProfileDn(app, next), {Replace("appdeleted", "1"), Replace("visible", "0")});
        store_.RemoveTree(staged);
        return false;
    };
    // A version whose lock was interrupted before it lost its "not yet published" mark is
    // published for good now.
    LdapResult r = s_.Modify(ProfileDn(app, working), {Replace("visible", "1"), Replace("appdeleted", "")});
    if (!r.ok()) {
        Fail(r, "The committed version cannot be made visible.");
        return undo();
    }
    if (current >= 0 && current != working) {
        r = s_.Modify(ProfileDn(app, current), {Replace("visible", "0")});
        if (!r.ok()) {
            Fail(r, "The previous version cannot be hidden.");
            return undo();
        }
        hidCurrent = true;
    }
    StoreResult moved = store_.MoveTree(staged, VersionFolder(app, next));
    if (!moved.ok()) {
        FailStore(moved, "The files of version " + Str(next) + " cannot be put in place");
        return undo();
    }
    Publish(app, next);
    ReportValues(ProgramPath(app, working), ProgramPath(app, next), next);
    return true;
}

bool ApplicationStore::MarkDeleted(const AppKey& app)
{
    LdapEntry e;
    if (!ReadApplication(app, e)) return false;
    const std::string holder = e.First("lockinguser");
    if (!holder.empty() && strcasecmp(holder.c_str(), s_.mailbox().c_str()) != 0)
        return FailWith(kAssertionFailed, "The application is locked by " + holder + ".");
    // Its versions are hidden first and the application marked last, so a failure leaves it
    // as it was and a retry works. The clean-up removes every version of a marked application.
    std::vector<LdapEntry> shown;
    LdapResult r = s_.Search(s_.config().suffix,
                             "(&(objectClass=APPPROFILE)(appprofid=" + Str(app.applicationId) + ")(customerid=" +
                                 Str(app.customerId) + ")(!(visible=0)))",
                             {"visible"}, 0, {}, shown);
    if (!r.ok()) return Fail(r, "The versions of the application cannot be read.");
    std::size_t hidden = 0;
    auto showAgain = [&]() {
        for (std::size_t i = 0; i < hidden; ++i) s_.Modify(shown[i].dn, {Replace("visible", shown[i].First("visible"))});
        return false;
    };
    for (; hidden < shown.size(); ++hidden) {
        r = s_.Modify(shown[hidden].dn, {Replace("visible", "0")});
        if (!r.ok()) {
            Fail(r, "A version of the application cannot be hidden.");
            return showAgain();
        }
    }
    // The lock is decided by the directory: it must be as it was read. A lock taken since, also
    // by this user's other designer, is somebody's work now.
    const std::string assertion =
        holder.empty() ? "(!(lockinguser=*))"
                       : "(&(lockinguser=" + EscapeFilterValue(holder) + ")(workingvernum=" +
                             EscapeFilterValue(e.First("workingvernum")) + "))";
    r = s_.Modify(AppDn(app), {Replace("appdeleted", "1")}, assertion);
    if (!r.ok()) {
        if (r.code == kAssertionFailed) FailWith(kAssertionFailed, "The application has just been locked.");
        else Fail(r, "The application cannot be deleted.");
        return showAgain();
    }
    return true;
}

bool ApplicationStore::CleanUpDeleted()
{
    const std::string& suffix = s_.config().suffix;
    auto removeAll = [&](const std::string& filter) {
        std::vector<LdapEntry> found;
        LdapResult r = s_.Search(suffix, filter, {}, 0, {}, found);
        for (const auto& e : found) {
            LdapResult d = s_.Delete(e.dn);
            if (!d.ok() && d.code != kNoSuchObject) r = d;
        }
        return r;
    };
    std::vector<LdapEntry> apps;
    LdapResult r = s_.Search(suffix, "(&(objectClass=APPLICATION)(appdeleted=1))", {"appid", "customerid"}, 0, {}, apps);
    if (!r.ok()) return Fail(r, "Deleted applications cannot be found.");
    // Stored files go first: whatever keeps a file keeps its entry, so the next clean-up tries
    // again and the id stays in use until nothing of the old application is left.
    bool filesGone = true;
    auto removeFiles = [&](std::initializer_list<std::string> paths) {
        bool ok = true;
        for (const auto& p : paths) {
            StoreResult removed = store_.RemoveTree(p);
            if (!removed.ok()) ok = FailStore(removed, "A stored file of a deleted application cannot be removed");
        }
        filesGone = filesGone && ok;
        return ok;
    };
    // Everything of a deleted application, its entry last; false when that failed. The slots
    // are counted again afterwards, from what the directory then holds.
    bool removedApplications = false;
    auto removeApplication = [&](const AppKey& key) {
        if (!removeFiles({AppFolder(key), MediaFolder(key)})) return true;
        std::string id = Str(key.applicationId), cust = Str(key.customerId);
        LdapResult step = removeAll("(&(objectClass=APPPROFILE)(appprofid=" + id + ")(customerid=" + cust + "))");
        if (step.ok()) step = removeAll("(&(objectClass=APPIMP)(appimpid=" + id + ")(customerid=" + cust + "))");
        if (step.ok()) step = removeAll("(&(objectClass=APPRPL)(apprplid=" + id + ")(customerid=" + cust + "))");
        if (step.ok()) step = removeAll("(&(objectClass=APPSERVICE)(appid=" + id + ")(customerid=" + cust + "))");
        if (step.ok()) step = removeAll("(&(objectClass=MMFSFILE)(appprofid=" + id + "))");
        // Its media go too, or an application given the id again would find them as its own.
        if (step.ok())
            step = removeAll("(&(objectClass=MMFSRECORD)(mmfsfileid=" + EscapeFilterValue(MediaFolder(key) + "/") + "*))");
        if (step.ok()) step = s_.Delete(AppDn(key));
        if (!step.ok()) return Fail(step, "A deleted application cannot be removed.");
        removedApplications = true;
        return true;
    };
    for (const auto& a : apps)
        if (!removeApplication({ToLong(a.First("customerid")), ToLong(a.First("appid"))})) return false;

    // Discarded versions, and versions that a new application, a lock or a commit prepared and
    // never named (its designer killed): each is removed only once no designer can name it any
    // more, and a mark younger than the grace time is left, since its designer may be about to.
    std::vector<LdapEntry> versions;
    const std::string markedBefore = GeneralizedTime(std::time(nullptr) - s_.config().cleanupGraceSeconds);
    r = s_.Search(suffix, "(&(objectClass=APPPROFILE)(appdeleted=1)(modifyTimestamp<=" + markedBefore + "))",
                  {"appprofid", "customerid", "appvernum"}, 0, {}, versions);
    if (!r.ok()) return Fail(r, "Discarded versions cannot be found.");
    for (const auto& v : versions) {
        AppKey key{ToLong(v.First("customerid")), ToLong(v.First("appprofid"))};
        const long version = ToLong(v.First("appvernum"));
        switch (ClaimVersion(key, version)) {
        case Claim::Leave: continue;
        case Claim::Abandoned:
            if (!removeApplication(key)) return false;
            continue;
        case Claim::Claimed: break;
        }
        std::string id = Str(key.applicationId), cust = Str(key.customerId), ver = Str(version);
        const std::string media = MediaFile(key, version);
        if (!removeFiles({VersionFolder(key, version), media})) continue;
        LdapResult step =
            removeAll("(&(objectClass=APPIMP)(appimpid=" + id + ")(customerid=" + cust + ")(appvernum=" + ver + "))");
        if (step.ok())
            step = removeAll("(&(objectClass=APPRPL)(apprplid=" + id + ")(customerid=" + cust + ")(appvernum=" + ver + "))");
        if (step.ok()) step = removeAll("(&(objectClass=MMFSRECORD)(mmfsfileid=" + EscapeFilterValue(media) + "))");
        if (step.ok()) step = s_.Delete(v.dn);
        if (!step.ok() && step.code != kNoSuchObject) return Fail(step, "A discarded version cannot be removed.");
    }
    // A creation killed after it took its slot never gave it back: the count comes from the
    // entries whenever applications went.
    if (removedApplications) RecountApplications();
    return filesGone;
}

ApplicationStore::Claim ApplicationStore::ClaimVersion(const AppKey& app, long version)
{
    LdapEntry owner;
    LdapResult r = s_.Read(AppDn(app), {"currentvernum", "workingvernum", "appdeleted", "highestvernum"}, owner);
    if (r.code == kNoSuchObject) {
        // A new application that never added its entry: a deleted entry in its place stops it
        // for good, should it still come, and goes with the rest of it.
        r = s_.Add(AppDn(app), {{ModOp::Add, "objectClass", {"APPLICATION"}},
                                {ModOp::Add, "appid", {Str(app.applicationId)}},
                                {ModOp::Add, "customerid", {Str(app.customerId)}},
                                {ModOp::Add, "appdeleted", {"1"}}});
        return r.ok() ? Claim::Abandoned : Claim::Leave;
    }
    // A deleted application goes as a whole; a version its application names is in use,
    // whatever its mark says (a lock or a new application interrupted before it was published).
    if (!r.ok() || owner.First("appdeleted") == "1") return Claim::Leave;
    const std::string v = Str(version);
    if (owner.First("currentvernum") == v || owner.First("workingvernum") == v) return Claim::Leave;
    // Claimed: the number is at most the highest, which no designer names again, and the
    // directory checks in the same step that the application does not name it now.
    const std::string highest = owner.First("highestvernum");
    const long raised = std::max(ToLong(highest, 0), version);
    const std::string assertion = "(&(!(workingvernum=" + v + "))(!(currentvernum=" + v + "))" +
                                  (highest.empty() ? "(!(highestvernum=*))" : "(highestvernum=" + highest + ")") + ")";
    r = s_.Modify(AppDn(app), {Replace("highestvernum", Str(raised))}, assertion);
    return r.ok() ? Claim::Claimed : Claim::Leave;
}

bool ApplicationStore::UnusedId(long customerId, long& id)
{
    std::vector<LdapEntry> used;
    LdapResult r = s_.Search(s_.config().suffix,
                             "(&(|(objectClass=APPLICATION)(objectClass=APPPROFILE))(customerid=" + Str(customerId) + "))",
                             {"appid", "appprofid"}, 0, {}, used);
    if (!r.ok()) return Fail(r, "The applications cannot be read.");
    std::vector<bool> taken(50000, false);
    for (const auto& e : used)
        for (const char* a : {"appid", "appprofid"}) {
            long v = ToLong(e.First(a));
            if (v >= 0 && v < 50000) taken[std::size_t(v)] = true;
        }
    for (long candidate = 1000; candidate <= 49999; ++candidate)
        if (!taken[std::size_t(candidate)]) {
            id = candidate;
            return true;
        }
    return FailWith(kTimeLimitCode, "Every application id is in use.");
}

}  // namespace quill::server
