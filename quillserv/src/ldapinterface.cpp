/*
 * Runs LDAP operations through one COM bean, held by a single CLDAP instance. Init stores the
 * connection values, logs the bean in with a context ID and keeps the ID that later calls pass.
 * Add, Search, Modify and Delete go through WithRetry, which can rebuild the session and repeat
 * the call, while Lock and Unlock call the bean once. Search returns only a status; its entries
 * are then read with GetNext. These operations first clear the remembered errors, so LogLastError
 * must run before the next one to collect the errors that FindError looks through.
 */
#include "ldapinterface.h"

#include "registry.h"
#include "vzlog.h"
#include "wxvinterface.h"

#include <com/classes.h>

#include <cstdlib>
#include <cstring>

namespace quillserv {

using quill::com::Bstr;

namespace {

CLDAP* g_instance = nullptr;
// Kept outside the instance, so the settings survive DestroyInstance and are read again by the
// Init inside ReInit.
int g_sslLevel = 0;
int g_sslPort = 636;
CLDAP::ReloginHandler g_relogin;

// A local static is built on first use, so the name is ready even for a call made while other
// files' globals are still being initialised.
std::string& SystemName() {
    static std::string name;
    return name;
}



Bstr Wide(const std::string& text) { return Bstr(std::string_view(text)); }

// Null keeps the stored value.
void Keep(Bstr& field, LPCOLESTR value) {
    // An empty string is not null and does replace the stored value.
    if (value) field = Bstr(quill::com::View(value));
}

// Cuts to size - 1 bytes and fills the rest with zeros: with size 8, ten bytes of text give seven
// and one zero, three give three and five zeros. A size of 0 would wrap in the subtraction, so
// size must be at least 1.
void Narrow(BSTR text, char* out, std::size_t size) {
    std::string s = quill::com::Narrow(quill::com::View(text));
    std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    std::memset(out + n, 0, size - n);
}

}  // namespace

// Returns an object even when its bean could not be created, which is why the operations test
// bean_ themselves.
CLDAP* CLDAP::Instance() {
    if (!g_instance) g_instance = new CLDAP();
    return g_instance;
}

// The destructor closes the context on the way. Pointers from earlier Instance calls dangle
// afterwards; the next Instance call builds a new object.
void CLDAP::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// Takes effect at the next Init or ReInit; a session already logged in is not changed.
void CLDAP::SetSslSettings(int level, int port, const std::string& systemName) {
    g_sslLevel = level;
    g_sslPort = port;
    SystemName() = systemName;
}

// The handler must return 0 for success. An empty one switches off the last attempt in
// WithRetryInner.
void CLDAP::SetReloginHandler(ReloginHandler handler) { g_relogin = std::move(handler); }

CLDAP::CLDAP() {
    try {
        CreateBean();
    } catch (...) {
        LogMessage(kLogError, "Failed to instantiate CLDAP object, hr = %x", static_cast<unsigned>(E_FAIL));
    }
}

CLDAP::~CLDAP() {
    // An exception leaving a destructor would end the process, so a failed close is dropped.
    try {
        if (bean_ && contextId_.get()) bean_->CloseContext(contextId_);
    } catch (...) {
    }
}

HRESULT CLDAP::CreateBean() {
    // Released first, so that a failed creation cannot leave the former bean in use.
    bean_.reset();
    return quill::com::CreateByProgId(kLdapBeanProgId, bean_.put());
}

HRESULT CLDAP::Init(LPCOLESTR contextId, LPCOLESTR serverAddress, LPCOLESTR userId, LPCOLESTR locationId,
                    LPCOLESTR clientVersion, LPCOLESTR clientAddress) {
    if (!bean_) {
        LogMessage(kLogError, "CLDAP::Init, CLDAP object doesn't exist!\n");
        return E_FAIL;
    }
    try {
        if (contextId) {
            // The context being replaced is closed first, as its ID is lost on the next line. A
            // null contextId, as WithRetryInner passes through ReInit, keeps the held ID for the
            // new login.
            if (contextId_.get()) bean_->CloseContext(contextId_);
            contextId_ = Bstr(quill::com::View(contextId));
        }
        Keep(serverAddress_, serverAddress);
        Keep(userId_, userId);
        Keep(locationId_, locationId);
        Keep(clientVersion_, clientVersion);
        Keep(clientAddress_, clientAddress);
        // Only whether an ID is held goes to the log, because the ID takes the place of a password
        // at login.
        LogMessage(kLogDetail, "CLDAP::Init, ContextID: %s\n", LogMask(contextId_.get() ? "held" : nullptr));

        std::string certDb;
        if (g_sslLevel > 0) {
            certDb = GetCertDBPath();
            bean_->SetSSL(1);
        }
        std::string suffix;
        // Fetched before the login, which needs it; Search, Lock and Unlock later use it as their
        // base.
        if (CWXV::Instance()->GetLdapSuffix(&suffix) != 0) {
            LogMessage(kLogError, "CLDAP::Init to retrieve LDAP suffix from WXV\n");
            return E_FAIL;
        }
        ldapSuffix_ = Wide(suffix);

        // Stays E_FAIL when there is no context ID, so that branch needs only to log.
        HRESULT hr = E_FAIL;
        if (!contextId_.get()) {
            LogMessage(kLogError, "CLDAP::Init No Context ID specified!\n");
        } else {
            LogMessage(kLogError, "CLDAP::Init Login Info: SSL Port: %d, SSL Level: %d, CertDBPath: %s\n", g_sslPort,
                       g_sslLevel, certDb.c_str());
            // The context ID identifies the administrator; a blank stands where a password would go.
            hr = bean_->Login(1, serverAddress_, 389, g_sslPort, Wide(certDb), ldapSuffix_, userId_, locationId_,
                              Bstr(" "), contextId_, 1, clientVersion_, clientAddress_);
            if (FAILED(hr)) {
                LogMessage(kLogError, "CLDAP::Init failed, hr=%x\n", static_cast<unsigned>(hr));
            } else {
                // Later calls and the destructor use the ID the bean reports after login, which
                // need not be the one handed in.
                hr = bean_->GetContextID(contextId_.put());
                if (FAILED(hr))
                    LogMessage(kLogError, "CLDAP::Init failed to get context ID from LDAP COM, hr=%x\n",
                               static_cast<unsigned>(hr));
            }
        }
        // At level 1 the flag set above stays on for later calls; at a higher level such as 2 it
        // covers only the login.
        if (g_sslLevel != 1) bean_->SetSSL(0);
        return hr;
    } catch (...) {
        LogMessage(kLogError, "CLDAP::Init, CLDAP COM threw exception!\n");
        return E_FAIL;
    }
}

// Logs in on a fresh bean. The null arguments make Init reuse the stored address, user, location
// and client values, so an Init with real values must have come before.
HRESULT CLDAP::ReInit(LPCOLESTR contextId) {
    LogMessage(kLogDetail, "CLDAP::ReInit\n");
    try {
        HRESULT hr = CreateBean();
        if (FAILED(hr)) return hr;
    } catch (...) {
        LogMessage(kLogError, "CLDAP::ReInit Failed to instantiate CLDAP object, hr = %x",
                   static_cast<unsigned>(E_FAIL));
        return E_FAIL;
    }
    return Init(contextId, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Records the final outcome, exceptions included, so that LogLastError knows whether the bean's
// errors belong to this operation. A failure cured by a repeat leaves beanFailed_ false.
HRESULT CLDAP::WithRetry(int retry, const char* throwText, const std::function<HRESULT()>& call) {
    HRESULT hr = WithRetryInner(retry, throwText, call);
    beanFailed_ = FAILED(hr);
    return hr;
}

// Makes up to three attempts: the plain call, one after ReInit, and one after the relogin handler.
// If the first two fail and the handler returns 0, the third result is returned whatever it is;
// with retry 0 the first result is final. The call must therefore bear being repeated.
HRESULT CLDAP::WithRetryInner(int retry, const char* throwText, const std::function<HRESULT()>& call) {
    try {
        HRESULT first = call();
        if (SUCCEEDED(first) || retry == 0) return first;
        // Only a server that answers is worth a new session; otherwise the first failure stands.
        if (CWXV::Instance()->Ping() != 0) return first;
        HRESULT last = first;
        if (SUCCEEDED(ReInit(nullptr)) && bean_) {
            // The call reads contextId_ when it runs, so this attempt uses the ID ReInit has just
            // obtained; a copy taken before WithRetry would repeat the old one.
            last = call();
            if (SUCCEEDED(last)) return last;
        }
        // bean_ is tested again because a failed ReInit can have left it empty; the handler has to
        // have restored it.
        if (g_relogin && g_relogin() == 0 && bean_) return call();
        return last;
    } catch (...) {
        LogText(kLogError, throwText);
        return E_FAIL;
    }
}

HRESULT CLDAP::Add(const std::string& dn, const std::string& values, BSTR* result, int retry) {
    // Cleared before the bean test, so that even a call refused here leaves no older errors to be
    // found.
    ForgetLastCall();
    if (!bean_) {
        LogText(kLogError, "CLDAP::Add, CLDAP object doesn't exist!");
        return E_FAIL;
    }
    return WithRetry(retry, "CLDAP::Add, CLDAP COM threw exception!\n", [&] {
        // An earlier attempt may have left a string, which the next would overwrite and leak. On
        // entry *result must therefore be null or a valid BSTR, since it is freed here.
        if (result && *result) {
            SysFreeString(*result);
            *result = nullptr;
        }
        return bean_->Add(contextId_, Wide(dn), Wide(values), result);
    });
}

HRESULT CLDAP::Search(const CLDAPFilter& filter, const CAttrList& attributes, int retry, const char* keyAttribute,
                      int scope, std::int16_t value) {
    ForgetLastCall();
    if (!bean_) {
        LogText(kLogError, "CLDAP::Search, CLDAP object doesn't exist!\n");
        return E_FAIL;
    }
    // Refused before the bean is called, so beanFailed_ stays false and LogLastError has nothing
    // to collect.
    if (!filter.IsValid()) {
        LogMessage(kLogError, "CLDAP::Search, refused an invalid filter: %s\n", filter.Text().c_str());
        return E_INVALIDARG;
    }
    Bstr wideFilter = Wide(filter.Text());
    Bstr wideAttributes(attributes.Text());
    Bstr key(keyAttribute ? keyAttribute : "");
    return WithRetry(retry, "CLDAP::Search, CLDAP COM threw exception!\n", [&] {
        return bean_->Search(ldapSuffix_, scope, wideFilter, wideAttributes, value, key, 0, contextId_);
    });
}

// Success without text leaves entry empty, so callers must test both the result code and the
// entry. There is no retry, because ReInit would replace the bean on which the Search ran.
HRESULT CLDAP::GetNext(std::optional<std::string>* entry) {
    entry->reset();
    if (!bean_) {
        LogText(kLogError, "CLDAP::GetNext, CLDAP object doesn't exist!");
        return E_FAIL;
    }
    try {
        Bstr result;
        HRESULT hr = bean_->GetNext(result.put());
        if (SUCCEEDED(hr) && result.get()) *entry = result.utf8();
        // Only ever set here, never cleared, so a good read does not hide an earlier failure of
        // the same operation.
        if (FAILED(hr)) beanFailed_ = true;
        return hr;
    } catch (...) {
        LogText(kLogError, "CLDAP::GetNext, CLDAP COM threw exception!\n");
        return E_FAIL;
    }
}

HRESULT CLDAP::Modify(const std::string& dn, const std::string& values, int retry) {
    ForgetLastCall();
    if (!bean_) {
        LogText(kLogError, "CLDAP::Modify CLDAP object doesn't exist!");
        return E_FAIL;
    }
    // Converted once and shared by the attempts; only contextId_ can change between them.
    Bstr wideDn = Wide(dn), wideValues = Wide(values);
    return WithRetry(retry, "CLDAP::Modify, CLDAP COM threw exception!\n",
                     [&] { return bean_->Modify(wideDn, wideValues, contextId_); });
}

HRESULT CLDAP::Delete(const std::string& dn, int retry) {
    ForgetLastCall();
    if (!bean_) {
        LogText(kLogError, "CLDAP::Delete, CLDAP object doesn't exist!");
        return E_FAIL;
    }
    Bstr wideDn = Wide(dn);
    return WithRetry(retry, "CLDAP::Delete, CLDAP COM threw exception!\n",
                     [&] { return bean_->Delete(wideDn, contextId_); });
}

HRESULT CLDAP::Lock(int customerId, int applicationId, const std::string& filterText, std::string* newEdPath,
                    std::string* oldEdPath) {
    ForgetLastCall();
    if (!bean_) {
        LogText(kLogError, "CLDAP::Lock, CLDAP object doesn't exist!");
        return E_FAIL;
    }
    try {
        HRESULT hr = bean_->LockEntry(ldapSuffix_, 2, customerId, applicationId, Wide(filterText), 0, contextId_);
        beanFailed_ = FAILED(hr);
        if (FAILED(hr)) return hr;
        std::optional<std::string> result;
        HRESULT read = GetNext(&result);
        if (FAILED(read)) {
            LogText(kLogError, "CLDAP::Lock, Could not retrieve NewEDPath + OldEDPath");
            return read;
        }
        // The lock succeeded but no paths came back; the caller's strings keep their former
        // contents, so preset them.
        if (!result) return hr;
        LogMessage(kLogDetail, "CLDAP::Lock, Returned -> %s\n", result->c_str());
        // Only a view into result, which must stay unchanged while the new path and then the old
        // path are taken from it.
        std::string_view rest = *result;
        std::string newPath, oldPath;
        bool first = GetNextStringValue(rest, &newPath);
        // Written before the second value is known, so it can be set although the method returns
        // E_FAIL; use the paths only on success.
        if (first && newEdPath) *newEdPath = newPath;
        if (first && GetNextStringValue(rest, &oldPath)) {
            if (oldEdPath) *oldEdPath = oldPath;
            LogMessage(kLogDetail,
                       "CLDAP::Lock, Successfully parsed LDAP search results -> NewEDPath:%s  OldEDPath:%s",
                       newPath.c_str(), oldPath.c_str());
            return hr;
        }
        LogText(kLogError, "CLDAP::Lock, Could not parse LDAP search results for NewEDPath + OldEDPath");
        return E_FAIL;
    } catch (...) {
        LogText(kLogError, "CLDAP::Lock, CLDAP COM threw exception!\n");
        return E_FAIL;
    }
}

HRESULT CLDAP::Unlock(int customerId, int applicationId, const std::string& filterText) {
    ForgetLastCall();
    if (!bean_) {
        LogText(kLogError, "CLDAP::Unlock, CLDAP object doesn't exist!");
        return E_FAIL;
    }
    try {
        // The same call as in Lock, with 1 instead of 0 before the context ID; that argument alone
        // makes it a release.
        HRESULT hr = bean_->LockEntry(ldapSuffix_, 2, customerId, applicationId, Wide(filterText), 1, contextId_);
        beanFailed_ = FAILED(hr);
        return hr;
    } catch (...) {
        LogText(kLogError, "CLDAP::Unlock, CLDAP COM threw exception!\n");
        return E_FAIL;
    }
}

// Asks the bean without regard to beanFailed_, so by itself it can return errors of an older call.
HRESULT CLDAP::GetLastError(ILDAPErrorList** errors) {
    if (!bean_) {
        LogText(kLogError, "CLDAP::GetLastError, CLDAP object doesn't exist!");
        return E_FAIL;
    }
    try {
        return bean_->GetLastError(errors);
    } catch (...) {
        LogText(kLogError, "CLDAP::GetLastError, CLDAP COM threw exception!\n");
        return E_FAIL;
    }
}

void CLDAP::ForgetLastCall() {
    lastErrors_.clear();
    beanFailed_ = false;
}

void CLDAP::LogLastError(const char* module) {
    lastErrors_.clear();
    // The bean keeps the errors of its last failed call, however old: they belong to this
    // operation only when this operation's own bean call failed.
    if (!beanFailed_) return;
    quill::com::ComPtr<ILDAPErrorList> errors;
    if (FAILED(GetLastError(errors.put())) || !errors) return;
    LONG count = 0;
    if (FAILED(errors->GetCount(&count))) return;
    for (LONG i = 0; i < count; ++i) {
        // An item that cannot be read is still logged and stored as zeros, so the records keep
        // matching the bean's indexes.
        LdapErrorRecord record{};
        quill::com::ComPtr<ILDAPErrorItem> item;
        if (SUCCEEDED(errors->GetItem(i, item.put())) && item) {
            LONG code = 0, level = 0;
            Bstr attribute, text1, text2;
            item->GetCode(&code);
            item->GetLevel(&level);
            item->GetAttribute(attribute.put());
            item->GetText1(text1.put());
            item->GetText2(text2.put());
            record.code = code;
            record.level = level;
            Narrow(attribute, record.attribute, sizeof record.attribute);
            Narrow(text1, record.text1, sizeof record.text1);
            Narrow(text2, record.text2, sizeof record.text2);
        }
        if (module)
            LogMessage(kLogError, "Module: %s Code: %d, Level:%d, Attribute:%s, Text1:%s, Text2:%s.\n", module,
                       record.code, record.level, record.attribute, record.text1, record.text2);
        else
            LogMessage(kLogError, "LDAP COM Error: Code: %d, Level:%d, Attribute:%s, Text1:%s, Text2:%s.\n",
                       record.code, record.level, record.attribute, record.text1, record.text2);
        lastErrors_.push_back(record);
    }
}

// Gives the first match and returns 1; otherwise returns 0 and leaves record untouched. It sees
// only what the last LogLastError stored.
int CLDAP::FindError(int code, LdapErrorRecord* record) const {
    if (!record) return 0;
    for (const LdapErrorRecord& r : lastErrors_) {
        if (r.code == code) {
            *record = r;
            return 1;
        }
    }
    return 0;
}

int CLDAP::FindErrorByName(const char* attribute, LdapErrorRecord* record) const {
    if (!record || !attribute) return 0;
    for (const LdapErrorRecord& r : lastErrors_) {
        // The comparison is case-sensitive and runs against names Narrow may have cut, so an
        // attribute too long for its array never matches.
        if (std::strcmp(r.attribute, attribute) == 0) {
            *record = r;
            return 1;
        }
    }
    return 0;
}

std::string CLDAP::GetCertDBPath() {
    const std::string& name = SystemName();
    // The name becomes the last part of a path, so separators and dot names, which would lead to
    // another directory, give an empty path.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) return {};
    std::string data;
    if (!ReadMachineValue("Software\\Corvan\\Tessavone\\Quillmaker", "datadir", &data, 260) || data.empty()) return {};
    for (char& c : data)
        if (c == '\\') c = '/';
    // No separator is added, so datadir must end with one: "/opt\quill\" and "sys1" give
    // "/opt/quill/sys1".
    return data + name;
}

// The list must come from malloc or its relatives, as memory from new may not go to free; null is
// allowed.
int CLDAP::FreeList(void* list) {
    std::free(list);
    return 0;
}

}  // namespace quillserv
