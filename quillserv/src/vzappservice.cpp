/*
 * Finds, adds, modifies and deletes an application's APPSERVICE directory entry, and can reverse
 * one such change. Writes name the entry through ServiceDN, and CreateAttrValList supplies the
 * attributes for adding and modifying. The parameter has two forms: FillFrom stores the plain path
 * and CreateAttrValList encodes it to hexadecimal, but Search returns the hexadecimal text
 * unchanged. A record that was read therefore has to be decoded, as Undo does, before it is
 * written again.
 */
#include "vzappservice.h"

#include "ldapinterface.h"
#include "vzapplication.h"
#include "vzappprofile.h"
#include "vzlog.h"
#include "vzresults.h"

#include <com/bstr.h>

#include <cstring>

namespace quillserv {

namespace {

// The application id and system service id together name the entry, joined by '+'. Changing either
// in a record makes it point at another entry; the customer id plays no part.
std::string ServiceDN(const VZAppServiceRec& record) {
    return JoinDn({{"appid", std::to_string(record.appId)}, {"sysserviceid", std::to_string(record.sysServiceId)}},
                  '+', CLDAP::Instance()->GetLdapSuffix());
}

}  // namespace

void VZAppServiceRec::FillFrom(const VZAppProfile& profile) {
    appId = profile.appId;
    customerId = profile.customerId;
    appName = profile.appName;
    mediaType = profile.appMediaType + 1;
    description = profile.appDescr;
    CopyText(param, profile.runFilePath);
    paramLength = static_cast<std::int32_t>(std::strlen(param));
}

// paramLength is left out because param itself is compared. Both records must hold it in the same
// form: a path and its hexadecimal text count as different.
bool VZAppServiceRec::operator==(const VZAppServiceRec& o) const {
    return appId == o.appId && sysServiceId == o.sysServiceId && customerId == o.customerId &&
           appName == o.appName && mediaType == o.mediaType && std::strcmp(param, o.param) == 0 &&
           hidden == o.hidden && customBuilt == o.customBuilt && serviceIdText == o.serviceIdText &&
           description == o.description;
}

// Meant to run after a failed directory call. The checks are ordered, so if disk-full and
// media-space-full are both recorded the result is 62, not 64.
int VZAppService::MapSpaceErrors(int fallback) {
    CLDAP* ldap = CLDAP::Instance();
    LdapErrorRecord record{};
    if (ldap->FindError(kLdapDiskFull, &record)) return kRcDiskFull;
    if (ldap->FindError(kLdapDatabaseFull, &record)) return kRcDatabaseFull;
    if (ldap->FindError(kLdapMediaSpaceFull, &record)) return kRcMediaSpaceFull;
    return fallback;
}

int VZAppService::Search(int customerId, int appId, std::int16_t serviceId, VZAppServiceRec* record) {
    LogMessage(kLogTrace, "VZAppService::Search, CustID=%d, AppID=%d, ServiceID=%d\n", customerId, appId, serviceId);
    CLDAP* ldap = CLDAP::Instance();
    CLDAPFilter filter("APPSERVICE");
    filter.AddIntCondition("appid", appId, kOpEqual);
    filter.AddIntCondition("sysserviceid", serviceId, kOpEqual);
    filter.AddIntCondition("customerid", customerId, kOpEqual);
    CAttrList attributes;
    attributes.Add({"appid", "sysserviceid", "customerid", "appname", "mediatype", "appparam", "custombuiltapp",
                    "appserviceidstr", "appdescr", "apphidden"});
    if (FAILED(ldap->Search(filter, attributes, 1))) {
        ldap->LogLastError("VZAppService::Search");
        return MapSpaceErrors(kRcServiceSearchFailed);
    }
    std::optional<std::string> entry;
    if (FAILED(ldap->GetNext(&entry))) return kRcFailed;
    if (!entry) {
        LogMessage(kLogTrace, "VZAppService::Search, rc=%d\n", kRcNoService);
        return kRcNoService;
    }
    LogMessage(kLogDetail, "VZAppService::Search, Returned attributes = %s\n", entry->c_str());
    std::string_view rest = *entry;
    VZAppServiceRec fresh;
    std::string param;
    // Each call takes the next value off the front of rest, so this order must match the attribute
    // list above. Parsing into fresh keeps a value that fails midway from leaving the caller's
    // record half filled.
    bool all = GetNextIntValue(rest, &fresh.appId) && GetNextIntValue(rest, &fresh.sysServiceId) &&
               GetNextIntValue(rest, &fresh.customerId) && GetNextStringValue(rest, &fresh.appName) &&
               GetNextIntValue(rest, &fresh.mediaType) && GetNextStringValue(rest, &param) &&
               GetNextIntValue(rest, &fresh.customBuilt) && GetNextStringValue(rest, &fresh.serviceIdText) &&
               GetNextStringValue(rest, &fresh.description) && GetNextIntValue(rest, &fresh.hidden);
    if (all) {
        // The parameter is kept as the server holds it: the hexadecimal text.
        CopyText(fresh.param, param);
        // Counts hexadecimal characters, two for each byte of the path: a 20-byte path gives 40.
        fresh.paramLength = static_cast<std::int32_t>(std::strlen(fresh.param));
        record->CopyFrom(fresh);
    }
    LogMessage(kLogTrace, "VZAppService::Search, rc=0\n");
    return 0;
}

bool VZAppService::CreateAttrValList(const VZAppServiceRec& record, std::string* values) {
    // Bounded by the array, so a param without a terminator is read no further than its 256 bytes.
    // That worst case needs 512 digits plus a terminator, 513 in hex.
    std::size_t n = strnlen(record.param, sizeof record.param);
    char hex[2 * sizeof record.param + 1] = {};
    HexEncode(reinterpret_cast<const std::uint8_t*>(record.param), hex, n);
    // The chain stops at the first value that is refused and leaves values partly filled, so use
    // it only after a true result. The true flag belongs to the last attribute alone. appid and
    // sysserviceid are absent because the entry's name carries them.
    bool ok = AppendAttrValueInt(*values, "customerid", record.customerId, false) &&
              AppendAttrValueRec(*values, "appname", record.appName, false) &&
              AppendAttrValueInt(*values, "mediatype", record.mediaType, false) &&
              AppendAttrValue(*values, "appparam", hex, false) &&
              AppendAttrValueInt(*values, "apphidden", record.hidden, false) &&
              AppendAttrValueInt(*values, "custombuiltapp", record.customBuilt, false) &&
              AppendAttrValueRec(*values, "appserviceidstr", record.serviceIdText, false) &&
              AppendAttrValueRec(*values, "appdescr", record.description, true);
    if (ok) LogMessage(kLogDetail, "VZAppService::CreateAttrValList succeeded!\n");
    return ok;
}

int VZAppService::Add(const VZAppServiceRec& record) {
    LogMessage(kLogTrace, "VZAppService::Add, CustID=%d, AppID=%d\n", record.customerId, record.appId);
    CLDAP* ldap = CLDAP::Instance();
    std::string values;
    if (!CreateAttrValList(record, &values)) return kRcDirectoryFailed;
    std::string dn = ServiceDN(record);
    BSTR result = nullptr;
    HRESULT hr = ldap->Add(dn, values, &result, 1);
    // Freed before the result is tested, so a string handed back with a failure is released too.
    if (result) SysFreeString(result);
    if (FAILED(hr)) {
        ldap->LogLastError("VZAppService::Add");
        return kRcDirectoryFailed;
    }
    LogMessage(kLogDetail, "VZAppService::Add successful, \tDN: %s\n", dn.c_str());
    return 0;
}

int VZAppService::Delete(const VZAppServiceRec& record) {
    LogMessage(kLogTrace, "VZAppService::Delete, CustID=%d, AppID=%d\n", record.customerId, record.appId);
    CLDAP* ldap = CLDAP::Instance();
    std::string dn = ServiceDN(record);
    int rc = 0;
    if (FAILED(ldap->Delete(dn, 1))) {
        ldap->LogLastError(nullptr);
        rc = MapSpaceErrors(kRcServiceDeleteFailed);
    }
    LogMessage(kLogTrace, "VZAppService::Delete, DN:%s, rc=%d\n", dn.c_str(), rc);
    return rc;
}

// The name comes from the record as it was, the values from the profile on top of a default
// record. So hidden, customBuilt and serviceIdText are written as 0, 1 and QVRX whatever the entry
// held before. The record changes only after the directory accepts the modification, and then
// holds the plain path.
int VZAppService::Update(VZAppServiceRec* record, const VZAppProfile& profile, const char*) {
    LogMessage(kLogTrace, "VZAppService::Update, CustID=%d, AppID=%d\n", record->customerId, record->appId);
    CLDAP* ldap = CLDAP::Instance();
    VZAppServiceRec fresh;
    fresh.FillFrom(profile);
    std::string values;
    if (!CreateAttrValList(fresh, &values)) return kRcServiceUpdateFailed;
    std::string dn = ServiceDN(*record);
    if (FAILED(ldap->Modify(dn, values, 1))) {
        ldap->LogLastError("VZAppService::Update");
        return MapSpaceErrors(kRcServiceUpdateFailed);
    }
    LogMessage(kLogDetail, "VZAppService::Update OK, \n\tModifyDN:%s\n", dn.c_str());
    record->CopyFrom(fresh);
    return 0;
}

}  // namespace quillserv

namespace quillserv {

void VZServiceChange::Undo() {
    if (kind_ == kNone) return;
    CLDAP* ldap = CLDAP::Instance();
    // A record read from the directory holds its parameter as the hexadecimal text it is stored as.
    VZAppServiceRec raw = record_;
    std::size_t n = strnlen(record_.param, sizeof record_.param);
    std::uint8_t bytes[sizeof raw.param] = {};
    // CreateAttrValList encodes again, so the text is decoded first: 2F61 has n = 4 and becomes
    // the two bytes /a. An odd length or a failed decoding leaves raw.param as it was read.
    if (n % 2 == 0 && HexDecode(record_.param, bytes, n)) {
        std::memset(raw.param, 0, sizeof raw.param);
        std::memcpy(raw.param, bytes, n / 2);
    }
    if (kind_ == kAdded) {
        VZAppService::Delete(record_);
    } else if (kind_ == kDeleted) {
        VZAppService::Add(raw);
    } else {
        std::string values;
        if (VZAppService::CreateAttrValList(raw, &values) && FAILED(ldap->Modify(ServiceDN(record_), values, 1)))
            ldap->LogLastError("VZServiceChange::Undo");
    }
    // Cleared whatever the outcome, so a second Undo does nothing; failures reach only the log.
    kind_ = kNone;
}

}  // namespace quillserv
