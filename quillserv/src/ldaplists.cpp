// The read-only list queries of the directory client: languages, volumes, restriction and
// permission lists, applications (paged), the in-use state and the existence of an id or name.
#include "ldapinterface.h"
#include "offline.h"
#include "progfolder.h"
#include "vzappprofile.h"
#include "vzlog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace quillserv {

namespace {

// Copies rows into a zero-filled array with one extra zero record as its end; 34 when memory
// runs out, else 0 with the array in *list.
template <typename Entry>
int HandOver(const std::vector<Entry>& rows, Entry** list) {
    // Three rows give four records, and no rows still give one zero record, so the list is never
    // null after a success. The copy is bytewise, so Entry has to stay a plain struct. The memory
    // comes from calloc and is released with free.
    auto* array = static_cast<Entry*>(std::calloc(rows.size() + 1, sizeof(Entry)));
    if (!array) return kResultNoMemory;
    // The data pointer of an empty vector may be null, which memcpy must not get even for zero
    // bytes.
    if (!rows.empty()) std::memcpy(array, rows.data(), rows.size() * sizeof(Entry));
    *list = array;
    return 0;
}

// Runs a search and reads every entry through parse, which keeps the rows it can take apart.
// 36 when the search or a read fails (what was gathered is dropped).
template <typename Parse>
int ReadAll(CLDAP* ldap, const CLDAPFilter& filter, const CAttrList& attributes, const char* module, Parse parse) {
    // GetNext hands out the entries of the last search, so parse must not start another search on
    // the same object while the loop below runs.
    if (FAILED(ldap->Search(filter, attributes, 1))) {
        ldap->LogLastError(module);
        return kResultListFailed;
    }
    for (;;) {
        std::optional<std::string> entry;
        if (FAILED(ldap->GetNext(&entry))) return kResultListFailed;
        if (!entry) return 0;
        // The view points into entry, which dies at the end of this round, so parse has to copy
        // what it keeps.
        parse(std::string_view(*entry));
    }
}

}  // namespace

// Offline the answer is a fixed table and no search is run. Online the rows are handed over only
// when ReadAll returned 0, so *list stays untouched after a failure.
int CLDAP::RetrieveLanguageList(VZLanguageEntry** list) {
    std::vector<VZLanguageEntry> rows;
    if (IsOffline()) {
        const struct {
            int id;
            const char* name;
        } fixed[] = {{3, "English"}, {5, "French"}, {7, "Polish"}};
        for (const auto& f : fixed) {
            VZLanguageEntry e{};
            e.vPromptLangId = e.localLangId = f.id;
            e.customerId = 1;
            CopyText(e.localLangName, f.name);
            e.modNum = 1;
            rows.push_back(e);
        }
        return HandOver(rows, list);
    }
    CLDAPFilter filter("LOCALLANGUAGE");
    filter.AddIntCondition("customerid", 1, kOpEqual);
    filter.AddIntCondition("vpromptlangid", 1, kOpGreaterOrEqual);
    CAttrList attributes;
    attributes.Add({"vpromptlangid", "locallangid", "customerid", "locallangname", "modnum"});
    int rc = ReadAll(this, filter, attributes, "CLDAP::RetrieveLanguageList", [&](std::string_view r) {
        VZLanguageEntry e{};
        // The values are read in the order of the attribute list above, so the two must change
        // together. The chain stops at the first value that cannot be read, and that row is
        // dropped without failing the list.
        if (GetNextIntValue(r, &e.vPromptLangId) && GetNextIntValue(r, &e.localLangId) &&
            GetNextIntValue(r, &e.customerId) && GetNextCharsValue(r, e.localLangName, 31) &&
            GetNextIntValue(r, &e.modNum))
            rows.push_back(e);
    });
    return rc ? rc : HandOver(rows, list);
}

int CLDAP::RetrieveVolumeList(VZVolumeEntry** list) {
    std::vector<VZVolumeEntry> rows;
    if (IsOffline()) {
        for (int n : {1, 2, 11}) {
            VZVolumeEntry e{};
            e.volumeNum = n;
            CopyText(e.volumeText, std::to_string(n));
            rows.push_back(e);
        }
        return HandOver(rows, list);
    }
    CLDAPFilter filter("MMFSVOLUME");
    CAttrList attributes;
    attributes.Add({"volumenum"});
    int rc = ReadAll(this, filter, attributes, "CLDAP::RetrieveVolumeList", [&](std::string_view r) {
        std::string value;
        // One entry can carry several volumes, and each value becomes a row of its own.
        while (GetNextStringMultiValue(r, &value)) {
            // "<name>_F<number>": the text after the first "_F" is the volume.
            std::size_t at = value.find("_F");
            // "D_F11" gives "11". Without "_F" only the first character is dropped, so "F2" gives
            // "2". The std::min keeps the start inside an empty value, where substr(1) would
            // throw.
            std::string text = at == std::string::npos ? value.substr(std::min<std::size_t>(1, value.size()))
                                                       : value.substr(at + 2);
            VZVolumeEntry e{};
            // The number is taken from the uncut text: "12345" gives the number 12345 but the text
            // "1234".
            e.volumeNum = std::atoi(text.c_str());
            CopyText(e.volumeText, 5, text);  // at most 4 characters
            rows.push_back(e);
        }
    });
    return rc ? rc : HandOver(rows, list);
}

int CLDAP::RetrieveResPermList(VZResPermEntry** list) {
    std::vector<VZResPermEntry> rows;
    if (IsOffline()) {
        const struct {
            int id;
            const char* name;
        } fixed[] = {{6, "RPL 1"}, {4, "RPL 2"}};
        for (const auto& f : fixed) {
            VZResPermEntry e{};
            e.rplId = f.id;
            CopyText(e.rplName, f.name);
            rows.push_back(e);
        }
        return HandOver(rows, list);
    }
    CLDAPFilter filter("RESTRICTIONPERMISSION");
    CAttrList attributes;
    attributes.Add({"rplname", "rplid"});
    int rc = ReadAll(this, filter, attributes, "CLDAP::RetrieveResPermList", [&](std::string_view r) {
        VZResPermEntry e{};
        // The name is read before the id, as the attribute list asks for them.
        if (GetNextCharsValue(r, e.rplName, 26) && GetNextIntValue(r, &e.rplId)) rows.push_back(e);
    });
    return rc ? rc : HandOver(rows, list);
}

namespace {

// Builds the list from file names alone: "Demo.ed" becomes an entry named "Demo". No file is
// opened and each row gets the same ids, so only the name tells the rows apart.
int OfflineApplicationList(VZAppListEntry** list) {
    std::string folder;
    if (ReadProgramFolder(kProductKey, &folder) != 0) return kResultNoProgramFolder;
    std::vector<VZAppListEntry> rows;
    std::error_code ec;
    // Given an error code, the iterator does not throw when the folder cannot be opened. It starts
    // at its end, and the caller gets an empty list with result 0.
    for (const auto& file : std::filesystem::directory_iterator(folder, ec)) {
        // "*.ed" as the file system of the program folder has always matched it: in any case.
        if (!file.is_regular_file(ec) || strcasecmp(file.path().extension().c_str(), ".ed") != 0) continue;
        VZAppListEntry e{};
        e.customerId = 1;
        e.appId = 1;
        CopyText(e.appName, file.path().stem().string());
        e.volumeId = 1;
        rows.push_back(e);
    }
    return HandOver(rows, list);
}

}  // namespace

// Fetches the list page by page, because the server may cut a search off at its size limit. Each
// page reads what did arrive and remembers the largest appprofid, and the next search asks for
// larger ids only: after a page ending at 500 the filter gains "(!(appprofid<=500))". A page that
// was not cut off ends the loop. A failed search or read drops the rows of earlier pages too, so
// the caller never gets part of a list as if it were whole.
int CLDAP::RetrieveApplicationList(VZAppListEntry** list, int listMode, int customerId, int currentAppId) {
    if (IsOffline()) return OfflineApplicationList(list);
    CAttrList attributes;
    attributes.Add({"appprofid", "customerid", "appname", "appdescr", "lockingpc", "lockinguser", "lockingdatetime",
                    "volumeid", "importable", "compiledok", "appvernum"});
    std::vector<VZAppListEntry> rows;
    bool paging = false;
    std::int32_t lastId = 0;
    for (;;) {
        // Built anew for each page, since conditions stay in a filter and the bounds of earlier
        // pages would pile up.
        CLDAPFilter filter("APPPROFILE");
        filter.AddIntCondition("customerid", customerId, kOpEqual);
        filter.AddIntCondition("visible", 1, kOpEqual);
        if (paging) filter.AddIntCondition("appprofid", lastId, kOpGreater);
        bool morePages = false;
        if (FAILED(Search(filter, attributes, 0, "appprofid"))) {
            LogLastError("CLDAP::RetrieveApplicationList");
            LdapErrorRecord record;
            // The size limit is the one search failure that does not end the query: the entries
            // found before the cut are still read below, and the rest comes with the next page.
            if (!FindError(kLdapSizeLimitExceeded, &record)) return kResultListFailed;
            morePages = true;
        }
        const std::int32_t lastBefore = lastId;
        for (;;) {
            std::optional<std::string> entry;
            if (FAILED(GetNext(&entry))) return kResultListFailed;
            if (!entry) break;
            std::string_view r = *entry;
            VZAppListEntry e{};
            long lockTime = 0;
            std::int32_t importable = 0, compiledOk = 0, version = 0;
            // Same order as the attribute list. An entry that cannot be taken apart is skipped
            // before lastId is updated, so it does not count as progress.
            if (!(GetNextIntValue(r, &e.appId) && GetNextIntValue(r, &e.customerId) &&
                  GetNextCharsValue(r, e.appName, sizeof e.appName) &&
                  GetNextCharsValue(r, e.appDescr, sizeof e.appDescr) &&
                  GetNextCharsValue(r, e.lockingPc, sizeof e.lockingPc) &&
                  GetNextCharsValue(r, e.lockingUser, sizeof e.lockingUser) && GetNextLongValue(r, &lockTime) &&
                  GetNextIntValue(r, &e.volumeId) && GetNextIntValue(r, &importable) &&
                  GetNextIntValue(r, &compiledOk) && GetNextIntValue(r, &version)))
                continue;
            // The largest key seen, so that the next page starts after every entry already listed.
            lastId = std::max(lastId, e.appId);
            e.lockingDateTime = ToBrokenDownTime(lockTime);
            e.reserved = 0;
            // This check has to stay after the update of lastId. Otherwise a cut-off page holding
            // only entries left out here would look like a page without progress and fail the
            // whole list.
            if (listMode == kListImportable &&
                (importable == 0 || (e.customerId == customerId && e.appId == currentAppId)))
                continue;
            rows.push_back(e);
        }
        if (!morePages) break;
        if (lastId <= lastBefore) {
            // A size-limited page that brought nothing new would be asked for again and again.
            LogMessage(kLogError, "CLDAP::RetrieveApplicationList, paging made no progress after appprofid %d\n",
                       lastId);
            return kResultListFailed;
        }
        paging = true;
    }
    return HandOver(rows, list);
}

// Asks two object classes whether an entry refers to the application. One entry is enough, so its
// value is never parsed. The state, which may be null, is written only after both queries went
// through, so a failure leaves it as it was. On success the result is that of the last read.
int CLDAP::RetrieveInUseState(int customerId, int appId, int, VZState* state) {
    struct Query {
        const char* objectClass;
        const char* idName;
        const char* customerName;
        const char* attribute;
        const char* module;
    };
    const Query queries[2] = {
        {"APPIMP", "impedappid", "impedcustid", "appimpid", "CLDAP::RetrieveInUseState (AppImp)"},
        {"APPSERVICEPROFILE", "appid", "customerid", "serviceacdn", "CLDAP::RetrieveInUseState (AppServiceProfile)"},
    };
    bool found[2] = {false, false};
    HRESULT lastRead = S_OK;
    for (int i = 0; i < 2; ++i) {
        CLDAPFilter filter(queries[i].objectClass);
        filter.AddIntCondition(queries[i].idName, appId, kOpEqual);
        filter.AddIntCondition(queries[i].customerName, customerId, kOpEqual);
        CAttrList attributes;
        attributes.Add({queries[i].attribute});
        if (FAILED(Search(filter, attributes, 1))) {
            LogLastError(queries[i].module);
            return kResultListFailed;
        }
        std::optional<std::string> entry;
        lastRead = GetNext(&entry);
        if (FAILED(lastRead)) return kResultReadFailed;
        found[i] = entry.has_value();
    }
    bool imported = found[0], assigned = found[1];
    // The two answers are combined as flags, so an application that is both imported and assigned
    // reports both.
    if (state) state->usage = (imported ? kImported : 0) | (assigned ? kAssigned : 0);
    return lastRead;
}

// Searches by id, then by name, and compares the first entry of each. Id 7 at version 3 found both
// ways gives 101. If the name belongs to id 9 instead, the result is 102, and if only the name is
// found, 103. *version is written for 101 alone. A failed search or read ends the query with 38 or
// 60, which cannot be mistaken for an answer.
int CLDAP::QueryApplicationExists(int customerId, int appId, int* version, const char* name) {
    struct Answer {
        bool taken = false;
        std::int32_t appId = 0;
        std::int32_t version = 0;
    } byId, byName;
    CAttrList attributes;
    attributes.Add({"appprofid", "appvernum"});
    auto ask = [&](const CLDAPFilter& filter, const char* module, Answer* answer) {
        if (FAILED(Search(filter, attributes, 1))) {
            LogLastError(module);
            return kResultSearchFailed;
        }
        std::optional<std::string> entry;
        // No entry is a valid answer here: it leaves taken false.
        if (FAILED(GetNext(&entry))) return kResultReadFailed;
        if (entry) {
            std::string_view r = *entry;
            answer->taken = true;
            GetNextIntValue(r, &answer->appId);
            GetNextIntValue(r, &answer->version);
        }
        return 0;
    };
    CLDAPFilter idFilter("APPPROFILE");
    idFilter.AddIntCondition("appprofid", appId, kOpEqual);
    idFilter.AddIntCondition("customerid", customerId, kOpEqual);
    idFilter.AddIntCondition("visible", 1, kOpEqual);
    if (int rc = ask(idFilter, "CLDAP::QueryApplicationExists (Id)", &byId)) return rc;
    CLDAPFilter nameFilter("APPPROFILE");
    nameFilter.AddIntCondition("customerid", customerId, kOpEqual);
    nameFilter.AddStringCondition("appname", name ? name : "", kOpEqual);
    nameFilter.AddIntCondition("visible", 1, kOpEqual);
    if (int rc = ask(nameFilter, "CLDAP::QueryApplicationExists (Name)", &byName)) return rc;

    if (!byId.taken && !byName.taken) return kResultAppFree;
    if (byId.taken && !byName.taken) return kResultAppIdTaken;
    if (!byId.taken) return kResultAppNameTaken;
    // The version has to match as well as the id, so one id found at two versions counts as taken
    // and not as the same entry.
    if (byId.appId == byName.appId && byId.version == byName.version) {
        if (version) *version = byId.version;
        return kResultAppSame;
    }
    return kResultAppIdTaken;
}

}  // namespace quillserv
