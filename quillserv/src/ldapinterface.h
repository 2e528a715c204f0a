// CLDAP: the library's one door to the server's directory, over the LDAP bean. It keeps the
// directory session (context ID, suffix, login details), repairs a broken session by itself
// (ping, re-initialise, relogin), and keeps the errors of the last failed call.
#pragma once

#include "ldapstrings.h"
#include "serverobjects.h"
#include "vzrecords.h"
#include "vzstate.h"

#include <com/bstr.h>
#include <com/unknown.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillserv {

// One error of the bean's error collection. The server also hands back values this way: a
// record whose attribute names a directory attribute carries its value in text1.
struct LdapErrorRecord {
    std::int32_t code;
    std::int32_t level;
    char attribute[64];
    char text1[256];
    char text2[256];
};
static_assert(sizeof(LdapErrorRecord) == 584);

// LDAP result codes the library looks for.
inline constexpr int kLdapSizeLimitExceeded = 4;

// Result codes of the list queries.
inline constexpr int kResultNoMemory = 34;
inline constexpr int kResultListFailed = 36;
inline constexpr int kResultSearchFailed = 38;
inline constexpr int kResultReadFailed = 60;
inline constexpr int kResultAppFree = 100;         // neither id nor name taken
inline constexpr int kResultAppSame = 101;         // id and name belong to one entry
inline constexpr int kResultAppIdTaken = 102;      // id taken (name free, or taken elsewhere)
inline constexpr int kResultAppNameTaken = 103;    // id free, name taken

// Application-list modes the query tells apart.
inline constexpr int kListImportable = 4;

class CLDAP {
public:
    // Asks the login library for a new session (relogin dialog); 0 when a new context ID was
    // obtained and handed to ReInit. Installed by the open-application manager.
    using ReloginHandler = std::function<int()>;

    static CLDAP* Instance();
    static void DestroyInstance();
    // Process-wide SSL settings read by Init: level 0 none, 1 whole session, 2+ login only;
    // the system's SSL port and its name, which names its certificate folder.
    static void SetSslSettings(int level, int port, const std::string& systemName = {});
    static void SetReloginHandler(ReloginHandler handler);

    virtual ~CLDAP();
    virtual void Reserved(void*) {}

    // Null arguments keep the stored values.
    HRESULT Init(LPCOLESTR contextId, LPCOLESTR serverAddress, LPCOLESTR userId, LPCOLESTR locationId,
                 LPCOLESTR clientVersion, LPCOLESTR clientAddress);
    HRESULT ReInit(LPCOLESTR contextId);

    HRESULT Add(const std::string& dn, const std::string& values, BSTR* result, int retry);
    HRESULT Search(const CLDAPFilter& filter, const CAttrList& attributes, int retry, const char* keyAttribute = "",
                   int scope = 2, std::int16_t value = 0);
    // One entry of the last search into *entry; no entry left leaves it empty (not a failure).
    HRESULT GetNext(std::optional<std::string>* entry);
    HRESULT Modify(const std::string& dn, const std::string& values, int retry);
    HRESULT Delete(const std::string& dn, int retry);
    HRESULT Lock(int customerId, int applicationId, const std::string& filterText, std::string* newEdPath,
                 std::string* oldEdPath);
    HRESULT Unlock(int customerId, int applicationId, const std::string& filterText);

    HRESULT GetLastError(ILDAPErrorList** errors);
    void LogLastError(const char* module);
    int FindError(int code, LdapErrorRecord* record) const;
    int FindErrorByName(const char* attribute, LdapErrorRecord* record) const;
    const std::vector<LdapErrorRecord>& LastErrors() const { return lastErrors_; }
    // Forgets the errors of earlier calls, so that an export is judged by its own calls only.
    void ForgetErrors() { ForgetLastCall(); }

    std::string GetLdapSuffix() const { return ldapSuffix_.utf8(); }
    std::string GetServerAddress() const { return serverAddress_.utf8(); }
    bool HasContext() const { return contextId_.get() != nullptr; }
    // The session's context ID as held now; it changes with every login. Never log it. The
    // library hands it on as it is held; GetContextId makes a copy, which its user wipes.
    LPCOLESTR ContextId() const { return contextId_.get(); }
    std::u16string GetContextId() const { return std::u16string(contextId_.view()); }
    // The certificate folder of the session's system, where the login keeps the certificate
    // accepted for it: "datadir" followed by the system's name. Empty when either is missing
    // or the name cannot name a folder of its own.
    static std::string GetCertDBPath();
    static int FreeList(void* list);

    // List queries.
    int RetrieveLanguageList(VZLanguageEntry** list);
    int RetrieveVolumeList(VZVolumeEntry** list);
    int RetrieveResPermList(VZResPermEntry** list);
    int RetrieveApplicationList(VZAppListEntry** list, int listMode, int customerId, int currentAppId);
    int RetrieveInUseState(int customerId, int appId, int notRead, VZState* state);
    int QueryApplicationExists(int customerId, int appId, int* version, const char* name);

private:
    CLDAP();
    HRESULT CreateBean();
    // Runs one bean call under the retry rule; call sees the bean and the current context ID.
    HRESULT WithRetry(int retry, const char* throwText, const std::function<HRESULT()>& call);
    HRESULT WithRetryInner(int retry, const char* throwText, const std::function<HRESULT()>& call);
    // Every operation starts with an empty error table, so a failure of an earlier call is
    // never reported for a later one.
    void ForgetLastCall();

    quill::com::ComPtr<ILDAPBean> bean_;
    quill::com::Bstr contextId_;
    quill::com::Bstr ldapSuffix_;
    quill::com::Bstr serverAddress_;
    quill::com::Bstr userId_;
    quill::com::Bstr locationId_;
    quill::com::Bstr clientVersion_;
    quill::com::Bstr clientAddress_;
    std::vector<LdapErrorRecord> lastErrors_;
    bool beanFailed_ = false;  // the current operation's bean call failed
};

}  // namespace quillserv
