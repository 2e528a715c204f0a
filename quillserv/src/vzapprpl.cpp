/*
 * Replaces the APPRPL entries of one application version with a list held in memory, one directory
 * entry for each list element. An update does not compare old and new: it deletes what the
 * directory holds for the version and then adds the whole list. Deleting and adding build entry
 * names with the same helper, so the rplid read by the search is enough to name an entry again.
 * Work ends at the first call that fails, and entries already deleted or added by then stay that
 * way.
 */
#include "ldapinterface.h"
#include "vzappimp.h"
#include "vzapplication.h"
#include "vzlog.h"
#include "vzresults.h"

#include <com/bstr.h>

#include <string>
#include <vector>

namespace quillserv {

namespace {

// The four ids are joined with '+' into one name, so the same rplid can occur under several
// applications or versions without a clash.
std::string RplDN(int rplId, int appId, int customerId, int version) {
    return JoinDn({{"rplid", std::to_string(rplId)},
                   {"apprplid", std::to_string(appId)},
                   {"customerid", std::to_string(customerId)},
                   {"appvernum", std::to_string(version)}},
                  '+', CLDAP::Instance()->GetLdapSuffix());
}

}  // namespace

int VZAppRPLInterface::Delete(int customerId, int appId, int version) {
    LogMessage(kLogTrace, "VZAppRPLInterface::Delete, CustID=%d, AppID=%d, Version=%d\n", customerId, appId, version);
    CLDAP* ldap = CLDAP::Instance();
    CLDAPFilter filter("APPRPL");
    filter.AddIntCondition("apprplid", appId, kOpEqual);
    filter.AddIntCondition("customerid", customerId, kOpEqual);
    filter.AddIntCondition("appvernum", version, kOpEqual);
    CAttrList attributes;
    attributes.Add({"rplid"});
    if (FAILED(ldap->Search(filter, attributes, 1))) {
        ldap->LogLastError("VZAppRPLInterface::Delete (search)");
        return kRcFailed;
    }
    // Every entry is read before the first one is deleted.
    std::vector<std::int32_t> lists;
    for (;;) {
        std::optional<std::string> entry;
        if (FAILED(ldap->GetNext(&entry))) return kRcFailed;
        if (!entry) break;
        std::string_view rest = *entry;
        std::int32_t rplId = 0;
        // An entry whose rplid cannot be read is passed over and is not deleted.
        if (GetNextIntValue(rest, &rplId)) lists.push_back(rplId);
    }
    for (std::int32_t rplId : lists) {
        std::string dn = RplDN(rplId, appId, customerId, version);
        if (FAILED(ldap->Delete(dn, 1))) {
            ldap->LogLastError("VZAppRPLInterface::Delete (deleteDN)");
            return kRcFailed;
        }
        LogMessage(kLogDetail, "VZAppRPLInterface::Delete, DN:%s\n", dn.c_str());
    }
    LogMessage(kLogTrace, "VZAppRPLInterface::Delete, rc=0\n");
    return 0;
}

int VZAppRPLInterface::Add(int customerId, int appId, int version, const ResPermRecs& list) {
    LogMessage(kLogTrace, "VZAppRPLInterface::Add, CustID=%d, AppID=%d, Version=%d\n", customerId, appId, version);
    CLDAP* ldap = CLDAP::Instance();
    // The count is the one attribute value passed; the other numbers of an element are carried by
    // its name.
    for (const VZUsedResPermRec& element : list) {
        std::string values;
        AppendAttrValueInt(values, "count", element.count, true);
        std::string dn = RplDN(element.rplId, appId, customerId, version);
        BSTR result = nullptr;
        HRESULT hr = ldap->Add(dn, values, &result, 1);
        // The string handed back by the add belongs to this code and is freed before the result is
        // tested, so the failing path frees it too.
        if (result) SysFreeString(result);
        if (FAILED(hr)) {
            ldap->LogLastError("VZAppRPLInterface::Add");
            return kRcFailed;
        }
        LogMessage(kLogDetail, "VZAppRPLInterface::Add, DN:%s\n", dn.c_str());
    }
    return 0;
}

int VZAppRPLInterface::Update(int customerId, int appId, int version, const ResPermRecs& list) {
    // A failed delete ends the update before anything is added. An empty list needs only the
    // delete.
    if (int rc = Delete(customerId, appId, version)) return rc;
    return list.empty() ? 0 : Add(customerId, appId, version, list);
}

}  // namespace quillserv
