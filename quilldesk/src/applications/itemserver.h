// The controller's item operations on the server that the voice and fax item records call
// (the controller's VZWinApp::AddVoiceItemOnServer and its kin). The controller registers
// itself once it exists; until then every server operation fails, so no item is ever taken
// for stored on the server when it is not.
#pragma once

class VZItemServer {
public:
    virtual ~VZItemServer() = default;
    // 0 when the server did it; nonzero when it failed (the operation showed why).
    virtual int AddVoiceItemOnServer(const char* pszName, int nID, const char* pszDescription) = 0;
    virtual int DeleteVoiceItemOnServer(const char* pszName, int nID, const char* pszDescription) = 0;
    virtual int AddFaxItemOnServer(const char* pszName, int nID, const char* pszDescription) = 0;
    virtual int DeleteFaxItemOnServer(const char* pszName, int nID, const char* pszDescription) = 0;

    static VZItemServer* Get() { return s_pServer; }
    static void Set(VZItemServer* pServer) { s_pServer = pServer; }

private:
    static inline VZItemServer* s_pServer = nullptr;
};
