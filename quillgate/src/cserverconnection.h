// The login library's one way to the server: COM and the directory bean, the dial-up
// connection, the login protocol with the rights check and the password change, the password
// encoding, and the server's SSL certificate.
#pragma once

#include <objbase.h>
#include <server/admin_objects.h>

#include <quillinfo/login_data.h>
#include <quillinfo/system_info.h>
#include <quillkit/ras.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// One error of the bean's last failed call, as the directory client keeps it.
struct LDAPErrorRecord {
    std::int32_t code = 0;
    std::int32_t level = 0;
    char attribute[64] = {};
    char text1[256] = {};
    char text2[256] = {};
};

class CServerConnection {
public:
    CServerConnection(const CSystemInfo& system, const CLoginData& login, const std::string& locationId);
    virtual ~CServerConnection();
    CServerConnection(const CServerConnection&) = delete;
    CServerConnection& operator=(const CServerConnection&) = delete;

    bool Initialize();
    bool Connect();
    bool Login();
    const std::string& GetLastErrorText() const { return lastErrorText_; }
    HRESULT GetLastErrorCode() const { return lastErrorCode_; }
    std::string GetContextID() const { return quill::com::Narrow(contextId_); }
    const std::string& GetLocationID() const { return locationId_; }
    const std::string& GetEncodedPassword() const { return encodedPassword_; }
    bool ChangePassword();
    // Closes the session this connection's login opened, if it holds one.
    void EndSession();
    // Closes the session of `contextId`, which a login of this system handed over and nobody
    // will use (the designer did not start).
    void EndSession(const std::string& contextId);

    // The certificate steps of an SSL login.
    bool CheckSSLCertificate(const std::string& systemName, bool forced);
    bool IsNewerCertificate(const std::string& systemName);
    bool RetrieveSSLCertificate(const std::string& systemName);
    bool UpdateSSLDatabase(const std::string& systemName);
    bool GenerateCertificatePath(const std::string& systemName, std::string& folder);
    bool GetCertificatePath(const std::string& systemName, std::string& path);

    bool HasLDAPError(long code) const;
    const std::map<int, LDAPErrorRecord>& Errors() const { return errors_; }

private:
    bool CreateLDAPBean();
    bool GetLDAPSuffix();
    bool GetQuillmakerVersion();
    bool GetClientIP();
    bool QueryLocationID();
    bool IsSpecialAdminstrator(const std::string& mailboxId);
    bool EncodePassword(std::string& text);
    void CollectLDAPErrors(const char* module = nullptr);
    void CollectWXVError(const char* module = nullptr);
    // The first entry of the last search: 1 found, 0 none, -1 failed.
    int FirstEntry(std::string& entry);
    void SetError(const std::string& text, bool log);
    bool SetSSL(bool on);
    // The user login answered: true when the session stands (the bind itself succeeded).
    bool LoginSucceededWithWarning();
    // Judges the certificate the server presented: refused when expired or not valid for the
    // system's name, else the administrator is asked to trust it (first use, or a certificate
    // other than the one kept at `keptPath`).
    bool ConfirmCertificate(const std::string& systemName, const std::string& keptPath);
    // The name the certificate must be valid for.
    std::string CertificateName() const;
    // Why the certificate steps failed, for the administrator (and the log).
    void CertificateProblem(const std::string& text);
    // "SSL connection could not be established." with the reason, when one is known.
    std::string SslFailure() const;

    std::unique_ptr<CRAS> ras_;
    quill::com::ComPtr<ILDAPBean> bean_;
    std::string lastErrorText_;
    HRESULT lastErrorCode_ = S_OK;
    bool connected_ = false;
    bool loggedIn_ = false;
    bool initialised_ = false;
    bool comInitialised_ = false;
    CSystemInfo system_;
    CLoginData login_;
    std::u16string contextId_;
    std::u16string ldapSuffix_;
    std::u16string clientId_;
    std::u16string productVersion_;
    std::u16string clientAddress_;
    std::string locationId_;
    std::string encodedPassword_;
    std::string certFolder_;
    std::string presented_;           // the certificate of the server's handshake (DER)
    std::string certificateProblem_;  // why the last certificate check failed
    std::map<int, LDAPErrorRecord> errors_;
};

// The file of a system's accepted certificate in its folder.
inline constexpr const char kCertificateFileName[] = "Tessavone.cer";
