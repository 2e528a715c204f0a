// Searches and the modify of APPPROFILE entries.
#include "ldapinterface.h"
#include "vzappprofile.h"
#include "vzlog.h"

#include <strings.h>

namespace quillserv {

namespace {

// The table order is kept here because a result carries its values in that order. An attribute
// added to or dropped from the table needs the same change in this list, which names each index by
// hand.
CAttrList ProfileAttributes() {
    CAttrList list;
    list.Add({kProfileSearchAttributes[0],  kProfileSearchAttributes[1],  kProfileSearchAttributes[2],
              kProfileSearchAttributes[3],  kProfileSearchAttributes[4],  kProfileSearchAttributes[5],
              kProfileSearchAttributes[6],  kProfileSearchAttributes[7],  kProfileSearchAttributes[8],
              kProfileSearchAttributes[9],  kProfileSearchAttributes[10], kProfileSearchAttributes[11],
              kProfileSearchAttributes[12], kProfileSearchAttributes[13], kProfileSearchAttributes[14],
              kProfileSearchAttributes[15], kProfileSearchAttributes[16], kProfileSearchAttributes[17],
              kProfileSearchAttributes[18], kProfileSearchAttributes[19], kProfileSearchAttributes[20],
              kProfileSearchAttributes[21], kProfileSearchAttributes[22], kProfileSearchAttributes[23],
              kProfileSearchAttributes[24], kProfileSearchAttributes[25], kProfileSearchAttributes[26]});
    return list;
}

// A version of -1 leaves the version condition out, so an entry of any version of the application
// matches. Customer 7, application 100 and version -1 give two conditions; version 3 instead of -1
// adds a third.
CLDAPFilter ProfileFilter(int customerId, int appId, int version) {
    CLDAPFilter filter("APPPROFILE");
    filter.AddIntCondition("appprofid", appId, kOpEqual);
    filter.AddIntCondition("customerid", customerId, kOpEqual);
    if (version != -1) filter.AddIntCondition("appvernum", version, kOpEqual);
    return filter;
}

}  // namespace

int VZAppProfileInterface::Search(VZAppProfile* profile, int customerId, int appId, int version) {
    return SearchByFilter(profile, ProfileFilter(customerId, appId, version));
}

// Reads at most one entry. With no entry, or one that Parse rejects, the result is still 0 and the
// profile keeps what it held, so a caller that tests appId must pass in a fresh profile, whose
// appId is 0.
int VZAppProfileInterface::SearchByFilter(VZAppProfile* profile, const CLDAPFilter& filter) {
    CLDAP* ldap = CLDAP::Instance();
    if (FAILED(ldap->Search(filter, ProfileAttributes(), 1))) {
        ldap->LogLastError("VZAppProfileInterface::Search (search)");
        return kResultSearchFailed;
    }
    LogMessage(kLogDetail, "VZAppProfileInterface::Search OK, Filter=%s\n", filter.Text().c_str());
    std::optional<std::string> entry;
    if (FAILED(ldap->GetNext(&entry))) {
        ldap->LogLastError("VZAppProfileInterface::Search (getNext)");
        return kResultReadFailed;
    }
    // No entry is no failure: callers look at the profile's application id.
    if (entry) profile->Parse(*entry);
    return 0;
}

// Sets importable, complete and lockOwner and leaves the other fields of the state alone. When no
// entry matches, it returns 0 with the state unchanged, so the caller's initial values count.
int VZAppProfileInterface::SearchAppProfileState(int customerId, int appId, int version, VZState* state,
                                                 const char* userId) {
    CLDAP* ldap = CLDAP::Instance();
    CAttrList attributes;
    attributes.Add({"lockingpc", "lockinguser", "importable", "compiledok"});
    if (FAILED(ldap->Search(ProfileFilter(customerId, appId, version), attributes, 1))) {
        ldap->LogLastError("VZAppProfileInterface::SearchAppProfileState (Search)");
        return kResultSearchFailed;
    }
    std::optional<std::string> entry;
    if (FAILED(ldap->GetNext(&entry))) {
        ldap->LogLastError("VZAppProfileInterface::SearchAppProfileState (getNext)");
        return kResultReadFailed;
    }
    if (!entry) return 0;
    LogMessage(kLogDetail, "VZAppProfileInterface::State, \n\tAttribs:%s\n\tValues:%s\n", attributes.Text(),
               entry->c_str());
    std::string_view r = *entry;
    std::string pc, user;
    std::int32_t importable = 0, complete = 0;
    // Each call takes the next value off r, so these four reads must stay in the order in which
    // the attributes were added above.
    GetNextStringValue(r, &pc);
    GetNextStringValue(r, &user);
    GetNextIntValue(r, &importable);
    GetNextIntValue(r, &complete);
    state->importable = importable;
    state->complete = complete;
    // A lock with a PC but no user counts as ours. User names are compared without case, so OPS1
    // matches ops1, and a null userId is treated as an empty name, which makes a named holder
    // someone else.
    if (pc.empty() && user.empty())
        state->lockOwner = kLockedByNone;
    else if (user.empty() || strcasecmp(user.c_str(), userId ? userId : "") == 0)
        state->lockOwner = kLockedByMe;
    else
        state->lockOwner = kLockedByOther;
    return 0;
}

// The entry's name and the base of the new modNum come from named, the attributes from values. If
// named has modNum 4, values ends with 5; on failure values keeps its old number.
int VZAppProfileInterface::Update(const VZAppProfile& named, VZAppProfile* values) {
    LogMessage(kLogTrace, "VZAppProfileInterface::Update\n");
    CLDAP* ldap = CLDAP::Instance();
    std::string dn = ProfileDN(named.appId, named.customerId, named.appVerNum, ldap->GetLdapSuffix());
    std::string attributeValues;
    // Building the text comes before the modify, so a text holding a separator ends the update
    // with the entry untouched.
    if (!values->ToModifyValues(&attributeValues)) return kResultListFailed;
    if (FAILED(ldap->Modify(dn, attributeValues, 1))) {
        ldap->LogLastError("VZAppProfileInterface::Update");
        return kResultListFailed;
    }
    LogMessage(kLogTrace, "VZAppProfileInterface::Modify OK, \tDN:%s\n", dn.c_str());
    values->modNum = named.modNum + 1;
    return 0;
}

}  // namespace quillserv
