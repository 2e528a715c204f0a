// "Tessavone.WXVClient_ConfigWizard": questions about the installation. Failures leave
// "code#text" in the thread's error information.
#pragma once

#include "com/unknown.h"

inline constexpr OLECHAR kConfigWizardProgId[] = u"Tessavone.WXVClient_ConfigWizard";

struct IWXVKeycode : IUnknown {
    static constexpr IID iid{0x3C0E5A02, 0x8D41, 0x4F7A, {0x9B, 0x31, 0x5E, 0x72, 0x11, 0xA4, 0x0C, 0x01}};
    virtual HRESULT SwitchType(SHORT* value) = 0;
};

struct IWXVConfigWizard : IUnknown {
    static constexpr IID iid{0x3C0E5A01, 0x8D41, 0x4F7A, {0x9B, 0x31, 0x5E, 0x72, 0x11, 0xA4, 0x0C, 0x01}};
    // An empty context ID connects for the questions that need no session (the suffix).
    virtual HRESULT Connect(BSTR contextId, BSTR clientId, BSTR serverAddress) = 0;
    // An application id in 1000-49999 that no application of the customer uses.
    virtual HRESULT GetUnusedAppID(BSTR contextId, BSTR userUuid, LONG customerId, LONG* applicationId) = 0;
    virtual HRESULT GetKeycode(BSTR contextId, BSTR userUuid, IWXVKeycode** keycode) = 0;
    virtual HRESULT StartVersionManager(BSTR contextId, BSTR userUuid, LONG reserved1, LONG reserved2) = 0;
    // Removes entries and files marked deleted.
    virtual HRESULT CleanUpDeleted(BSTR contextId, BSTR userUuid, LONG reserved) = 0;
    virtual HRESULT GetLdapSuffix(BSTR* suffix) = 0;
};
