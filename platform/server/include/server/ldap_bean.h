// "Tessavone.LDAPBean": the directory bean. Texts are wide strings in the directory
// string forms (attribute-value strings joined by "~{attrib}~", name and value by
// "~{value}~", result strings of values in request order, multiple values by "~{mv}~").
// A failing call leaves its errors in the list that GetLastError hands out.
#pragma once

#include "com/unknown.h"

inline constexpr OLECHAR kLdapBeanProgId[] = u"Tessavone.LDAPBean";

// One error of the bean's last failed call. Besides errors the server hands values back
// this way: an item whose attribute names a directory attribute carries its value in text1.
struct ILDAPErrorItem : IUnknown {
    static constexpr IID iid{0x6662CAB3, 0x6237, 0x11D4, {0xA6, 0x79, 0x00, 0xC0, 0x4F, 0x5C, 0x08, 0x26}};
    virtual HRESULT GetCode(LONG* code) = 0;
    virtual HRESULT GetLevel(LONG* level) = 0;
    virtual HRESULT GetAttribute(BSTR* attribute) = 0;
    virtual HRESULT GetText1(BSTR* text) = 0;
    virtual HRESULT GetText2(BSTR* text) = 0;
};

struct ILDAPErrorList : IUnknown {
    static constexpr IID iid{0x6662CAB2, 0x6237, 0x11D4, {0xA6, 0x79, 0x00, 0xC0, 0x4F, 0x5C, 0x08, 0x26}};
    virtual HRESULT GetCount(LONG* count) = 0;
    // Index from 0 to count-1.
    virtual HRESULT GetItem(LONG index, ILDAPErrorItem** item) = 0;
};

struct ILDAPBean : IUnknown {
    static constexpr IID iid{0x6662CAB1, 0x6237, 0x11D4, {0xA6, 0x79, 0x00, 0xC0, 0x4F, 0x5C, 0x08, 0x26}};
    // Adds an entry; `result` may receive a text the caller frees (never needed).
    virtual HRESULT Add(BSTR contextId, BSTR dn, BSTR attributeValues, BSTR* result) = 0;
    // Subtree search; `attributes` are names joined by ",". With a key attribute the
    // entries come sorted by it and at most the server's page size arrive: the rest is
    // signalled by a failure whose error list holds code 4 (size limit), the partial
    // page still readable with GetNext.
    virtual HRESULT Search(BSTR base, LONG scope, BSTR filter, BSTR attributes, SHORT reserved16,
                           BSTR keyAttribute, LONG reserved, BSTR contextId) = 0;
    // The next entry of the last search; S_OK with a null text when none is left.
    virtual HRESULT GetNext(BSTR* entry) = 0;
    virtual HRESULT Modify(BSTR dn, BSTR attributeValues, BSTR contextId) = 0;
    virtual HRESULT Delete(BSTR dn, BSTR contextId) = 0;
    virtual HRESULT GetContextID(BSTR* contextId) = 0;
    virtual HRESULT CloseContext(BSTR contextId) = 0;
    virtual HRESULT GetLastError(ILDAPErrorList** errors) = 0;
    // Locks (kind 0) or unlocks (kind 1) an application entry. The lock hands back one
    // result string (new path, "~{value}~", old path) for GetNext.
    virtual HRESULT LockEntry(BSTR base, LONG scope, LONG customerId, LONG applicationId, BSTR filterText,
                              LONG kind, BSTR contextId) = 0;
    // 1: TLS for every connection from here on; 0: plain.
    virtual HRESULT SetSSL(LONG on) = 0;
    // With a user ID and password: a user login that opens a new session. With a context
    // ID instead: resumes that session. With neither: an anonymous check that the server
    // answers. GetContextID then gives the session's context ID.
    virtual HRESULT Login(LONG mode, BSTR serverAddress, LONG port, LONG sslPort, BSTR certFolder, BSTR suffix,
                          BSTR userId, BSTR locationId, BSTR password, BSTR contextId, LONG flag,
                          BSTR productVersion, BSTR clientAddress) = 0;
};
