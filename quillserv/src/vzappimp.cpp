/*
 * Rewrites the directory entries that record which applications one version imports, and checks
 * whether the applications of such a list can be found. An update deletes the version's old
 * entries and then adds the new ones, one directory request per entry; nothing here puts entries
 * back, so a failure midway leaves the version with part of its set. The check is separate and
 * changes nothing: it collects the wanted applications, searches for them in one filter and
 * compares the two sets. Searches and changes go through the one CLDAP instance, which hands out
 * an answer entry by entry.
 */
#include "vzappimp.h"

#include "ldapinterface.h"
#include "vzapplication.h"
#include "vzlog.h"
#include "vzresults.h"

#include <com/bstr.h>

#include <set>
#include <string>
#include <vector>

namespace quillserv {

namespace {

// The five values joined by '+' form a single name component, so the same import can exist for
// several versions. Application 5001 of customer 1, version 3, importing 5002 of customer 1 gives
// appimpid=5001+customerid=1+appvernum=3+impedappid=5002+impedcustid=1, then a comma and the
// suffix.
std::string ImpDN(int customerId, int appId, int version, int importedAppId, int importedCustomerId) {
    return JoinDn({{"appimpid", std::to_string(appId)},
                   {"customerid", std::to_string(customerId)},
                   {"appvernum", std::to_string(version)},
                   {"impedappid", std::to_string(importedAppId)},
                   {"impedcustid", std::to_string(importedCustomerId)}},
                  '+', CLDAP::Instance()->GetLdapSuffix());
}

// Every entry of a search, read before anything is deleted: deleting while the answer is still
// being read would change what the rest of the reading sees. 0, or 60 after a failed read.
int ReadAllEntries(CLDAP* ldap, const char* readModule, std::vector<std::string>* entries) {
    for (;;) {
        std::optional<std::string> entry;
        if (FAILED(ldap->GetNext(&entry))) {
            if (readModule) ldap->LogLastError(readModule);
            return kRcFailed;
        }
        // A successful read that brings no entry marks the end of the answer; a failed read has
        // already returned above.
        if (!entry) return 0;
        entries->push_back(*entry);
    }
}

}  // namespace

// Searches for the version's entries, asks only for the imported application's number and rebuilds
// each entry's name from it. A version without entries gives 0. The first failed delete ends the
// loop, so the entries after it stay.
int VZAppImpInterface::Delete(int customerId, int appId, int version) {
    LogMessage(kLogTrace, "VZAppImpInterface::Delete, CustID=%d, AppID=%d, Version=%d\n", customerId, appId, version);
    CLDAP* ldap = CLDAP::Instance();
    CLDAPFilter filter("APPIMP");
    filter.AddIntCondition("customerid", customerId, kOpEqual);
    filter.AddIntCondition("appimpid", appId, kOpEqual);
    filter.AddIntCondition("appvernum", version, kOpEqual);
    CAttrList attributes;
    attributes.Add({"impedappid"});
    if (FAILED(ldap->Search(filter, attributes, 1))) {
        ldap->LogLastError("VZAppImpInterface::Delete (Search)");
        return kRcFailed;
    }
    std::vector<std::string> entries;
    if (int rc = ReadAllEntries(ldap, "VZAppImpInterface::Delete (getNext)", &entries)) return rc;
    int rc = 0;
    for (const std::string& entry : entries) {
        std::string_view rest = entry;
        std::int32_t imported = 0;
        // Without the number no name can be built; the entry is passed over and the result is
        // unaffected.
        if (!GetNextIntValue(rest, &imported)) continue;
        // The designer's import lists always name customer 1.
        std::string dn = ImpDN(customerId, appId, version, imported, 1);
        if (FAILED(ldap->Delete(dn, 1))) {
            ldap->LogLastError("VZAppImpInterface::Delete (deleteDN)");
            rc = kRcFailed;
            break;
        }
        LogMessage(kLogDetail, "VZAppImpInterface::Delete, DeleteDN:%s\n", dn.c_str());
    }
    LogMessage(kLogTrace, "VZAppImpInterface::Delete, rc=%d\n", rc);
    return rc;
}

// Adds one entry per element and returns at the first failure, leaving the earlier ones in place.
// The list should name each application once, because two equal elements produce the same entry
// name.
int VZAppImpInterface::Add(int customerId, int appId, int version, const ImportRecs& list) {
    LogMessage(kLogTrace, "VZAppImpInterface::Add, CustID=%d, AppID=%d, Version=%d\n", customerId, appId, version);
    CLDAP* ldap = CLDAP::Instance();
    for (const VZImportedAppRec& element : list) {
        std::string values;
        AppendAttrValueInt(values, "appimpid", appId, false);
        AppendAttrValueInt(values, "customerid", customerId, false);
        AppendAttrValueInt(values, "appvernum", version, false);
        AppendAttrValueInt(values, "impedappid", element.appId, false);
        AppendAttrValueInt(values, "impedcustid", element.customerId, true);
        std::string dn = ImpDN(customerId, appId, version, element.appId, element.customerId);
        BSTR result = nullptr;
        HRESULT hr = ldap->Add(dn, values, &result, 1);
        // Freed before the result is tested, so the failure return below does not leak the string.
        if (result) SysFreeString(result);
        if (FAILED(hr)) {
            ldap->LogLastError("VZAppImpInterface::Add");
            LogMessage(kLogTrace, "VZAppImpInterface::Add, rc=%d\n", kRcFailed);
            return kRcFailed;
        }
        LogMessage(kLogDetail, "VZAppImpInterface::Add, AddDN:%s\n", dn.c_str());
    }
    LogMessage(kLogTrace, "VZAppImpInterface::Add, rc=0\n");
    return 0;
}

// Adding starts only after a complete delete, since left-over entries would mix with the new list.
// An empty list ends after the delete, which is how a version loses its last import.
int VZAppImpInterface::Update(int customerId, int appId, int version, const ImportRecs& list) {
    if (int rc = Delete(customerId, appId, version)) return rc;
    return list.empty() ? 0 : Add(customerId, appId, version, list);
}

int VZAppImpInterface::CheckImportedApps(const ImportRecs& list) {
    if (list.empty()) return 0;
    // One application listed twice is one application to find.
    std::set<std::pair<int, int>> wanted;
    for (const auto& element : list) wanted.insert({element.customerId, element.appId});
    // The filter is an OR over the wanted applications, each an AND of its number, its customer
    // and the two flags, so one search covers the whole list.
    CLDAPFilter any = CLDAPFilter::Group(1);
    for (const auto& [customerId, appId] : wanted) {
        CLDAPFilter all = CLDAPFilter::Group(0);
        all.AddIntCondition("appprofid", appId, kOpEqual);
        all.AddIntCondition("importable", 1, kOpEqual);
        all.AddIntCondition("customerid", customerId, kOpEqual);
        all.AddIntCondition("visible", 1, kOpEqual);
        any.InsertBeforeLast(all);
    }
    CLDAPFilter filter("APPPROFILE");
    filter.InsertBeforeLast(any);
    CAttrList attributes;
    attributes.Add({"appprofid", "customerid"});
    CLDAP* ldap = CLDAP::Instance();
    std::set<std::pair<int, int>> found;
    // A size-limited answer is read and the search made again; a round that brings no
    // application not seen before ends it.
    for (;;) {
        HRESULT hr = ldap->Search(filter, attributes, 0);
        bool more = false;
        if (FAILED(hr)) {
            ldap->LogLastError("VZAppImpInterface::CheckImpApps (Search)");
            LdapErrorRecord record{};
            more = ldap->FindError(kLdapSizeLimitExceeded, &record) != 0;
            if (!more) break;
        }
        std::size_t before = found.size();
        for (;;) {
            std::optional<std::string> entry;
            if (FAILED(ldap->GetNext(&entry))) {
                ldap->LogLastError("VZAppImpInterface::CheckImpApps (getNext)");
                more = false;
                break;
            }
            if (!entry) break;
            std::string_view rest = *entry;
            std::int32_t appId = 0, customerId = 0;
            // The values are read in the order they were requested, application before customer,
            // while the sets hold the customer first. Several profiles of one application count
            // once.
            if (GetNextIntValue(rest, &appId) && GetNextIntValue(rest, &customerId) &&
                wanted.count({customerId, appId}))
                found.insert({customerId, appId});
        }
        // Each repeat needs at least one new find, and there can be no more finds than wanted
        // applications, so the loop ends.
        if (!more || found.size() == before) break;
    }
    // Only wanted pairs enter the found set, so equal sizes mean equal sets. A list naming 5001
    // twice and 5002 once wants two; finding just 5001 gives 104.
    int rc = found.size() == wanted.size() ? 0 : kRcImportsMissing;
    LogMessage(kLogTrace,
               "VZAppImpInterface::CheckImportedApps, rc=%d, number of applications found: %d, needed: %d \n", rc,
               static_cast<int>(found.size()), static_cast<int>(wanted.size()));
    return rc;
}

}  // namespace quillserv
