// "Tessavone.WXVClient_ConfigWizard": installation questions answered from the directory.
#include "applications.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "server/codes.h"
#include "server/config_wizard.h"
#include "server_backend.h"
#include "session_upkeep.h"

#include <ctime>

namespace quill::server {

namespace {

using com::Narrow;
using com::BstrView;

// Holds the switch type as it was when GetKeycode read it, so a later change in the directory
// shows only in a newly fetched object.
class Keycode final : public com::Object<IWXVKeycode> {
public:
    explicit Keycode(SHORT value) : value_(value) {}
    HRESULT SwitchType(SHORT* value) override
    {
        if (!value) return E_POINTER;
        *value = value_;
        return S_OK;
    }

private:
    SHORT value_;
};

// Connect must succeed before the other methods work. Those that take a context ID resume that
// session through Session on each call, while GetLdapSuffix uses whatever connection Connect left.
class ConfigWizard final : public com::Object<IWXVConfigWizard> {
public:
    bool Configured() { return LoadBackend(session_, store_); }

    HRESULT Connect(BSTR contextId, BSTR, BSTR serverAddress) override
    {
        // Cleared before anything can fail, so a failed second Connect leaves the object refusing
        // calls instead of working on with the earlier connection's state.
        connected_ = false;
        if (!Configured()) return com::ReportError(E_FAIL, kNotConnected, "No server is configured on this machine.", "ConfigWizard");
        session_->SetServerAddress(Narrow(BstrView(serverAddress)));
        std::string context = Narrow(BstrView(contextId));
        // Without a context ID only an anonymous connection is opened. That is enough for
        // GetLdapSuffix, but Session still demands an ID for the rest.
        LdapResult r = context.empty() ? session_->Connect() : session_->Resume(context);
        if (!r.ok()) return com::ReportError(E_FAIL, ReportedCode(r.code), r.message, "ConfigWizard");
        connected_ = true;
        return S_OK;
    }

    HRESULT GetUnusedAppID(BSTR contextId, BSTR, LONG customerId, LONG* applicationId) override
    {
        if (!applicationId) return E_POINTER;
        HRESULT hr = Session(contextId);
        if (FAILED(hr)) return hr;
        // Zero is let through; only negative customer ids are refused, before the store is asked.
        if (customerId < 0) return com::ReportError(E_INVALIDARG, kBadArgument, "The customer id is negative.", "ConfigWizard");
        ErrorRecords errors;
        ApplicationStore apps(*session_, errors, *store_);
        long id = -1;
        // The result goes through a local variable, so the caller's number is written only on
        // success.
        if (!apps.UnusedId(customerId, id)) return Report(errors);
        *applicationId = static_cast<LONG>(id);
        return S_OK;
    }

    HRESULT GetKeycode(BSTR contextId, BSTR, IWXVKeycode** keycode) override
    {
        if (!keycode) return E_POINTER;
        *keycode = nullptr;
        HRESULT hr = Session(contextId);
        if (FAILED(hr)) return hr;
        LdapEntry server;
        // The switch type is an attribute of the single server entry directly under the configured
        // suffix. Text that does not start with a number becomes 0 through atoi.
        LdapResult r = session_->Read("cn=server," + session_->config().suffix, {"switchtype"}, server);
        if (!r.ok()) return com::ReportError(E_FAIL, ReportedCode(r.code), "The switch type cannot be read: " + r.message, "ConfigWizard");
        *keycode = new Keycode(static_cast<SHORT>(std::atoi(server.First("switchtype").c_str())));
        return S_OK;
    }

    // Versions are kept by the directory itself; starting the manager checks the session.
    HRESULT StartVersionManager(BSTR contextId, BSTR, LONG, LONG) override { return Session(contextId); }

    HRESULT CleanUpDeleted(BSTR contextId, BSTR, LONG) override
    {
        HRESULT hr = Session(contextId);
        if (FAILED(hr)) return hr;
        // Sessions that have run out go too (designers killed without closing theirs), a
        // bounded few at most once a minute; a failure leaves them for the next run.
        SweepSessions(*session_, std::time(nullptr));
        ErrorRecords errors;
        ApplicationStore apps(*session_, errors, *store_);
        // The store collects its failures in `errors`, and Report turns them into the COM error.
        return apps.CleanUpDeleted() ? S_OK : Report(errors);
    }

    // The suffix comes from the directory's root entry, so it cannot disagree with it.
    HRESULT GetLdapSuffix(BSTR* suffix) override
    {
        if (!suffix) return E_POINTER;
        *suffix = nullptr;
        if (!connected_) return com::ReportError(E_FAIL, kNotConnected, "Not connected.", "ConfigWizard");
        LdapEntry root;
        // An empty DN names the root entry, which lists the suffixes the server holds. Both sides
        // are normalised for the comparison, but the caller gets the directory's own spelling.
        LdapResult r = session_->Read("", {"namingContexts"}, root);
        std::string found;
        if (r.ok())
            if (const auto* contexts = root.Find("namingcontexts"))
                for (const auto& c : *contexts)
                    if (NormalizeSuffix(c) == NormalizeSuffix(session_->config().suffix)) found = c;
        // Two cases end here: the read failed and its code is passed on, or it succeeded without
        // listing the configured suffix, which is reported as a missing object.
        if (found.empty()) return com::ReportError(E_FAIL, r.ok() ? kNoSuchObject : ReportedCode(r.code), "The directory suffix cannot be read.", "ConfigWizard");
        *suffix = com::AllocBstr(std::string_view(found));
        return S_OK;
    }

private:
    // The gate for calls that need a user. The connection is tested first because session_ is
    // empty until a configuration was loaded.
    HRESULT Session(BSTR contextId)
    {
        if (!connected_ || !session_) return com::ReportError(E_FAIL, kNotConnected, "Not connected.", "ConfigWizard");
        std::string context = Narrow(BstrView(contextId));
        if (context.empty()) return com::ReportError(E_FAIL, kInvalidCredentials, "A session is needed.", "ConfigWizard");
        // Cheap when the same context comes again: Resume then only checks the expiry and reopens
        // a closed connection.
        LdapResult r = session_->Resume(context);
        if (!r.ok()) return com::ReportError(E_FAIL, ReportedCode(r.code), r.message, "ConfigWizard");
        return S_OK;
    }

    // Only the first record reaches the caller; an operation that failed without leaving one gets
    // a general code, so a failure never looks like success.
    static HRESULT Report(const ErrorRecords& errors)
    {
        if (errors.empty()) return com::ReportError(E_FAIL, kUnwillingToPerform, "The operation failed.", "ConfigWizard");
        return com::ReportError(E_FAIL, errors.front().code, errors.front().text1, "ConfigWizard");
    }

    // Both stay empty until LoadBackend fills them in Connect, and are dereferenced only after
    // that.
    std::optional<DirectorySession> session_;
    std::optional<FileStore> store_;
    bool connected_ = false;
};

}  // namespace

IWXVConfigWizard* CreateConfigWizard() { return new ConfigWizard; }

}  // namespace quill::server
