// Wrappers around the server's real bean and file-transfer objects that count every server
// call and fail the one a test names: what a dropped connection or a full disk would do at
// that very step. InstallWrappers puts them in place of the real classes for the rest of the
// process, so a program that uses them runs in a process of its own.
#pragma once

#include <com/bstr.h>
#include <com/classes.h>
#include <server/file_transfer.h>
#include <server/ldap_bean.h>

#include <string>
#include <vector>

namespace quillserv::test {

using quill::com::ComPtr;

// Which server call fails next, and with which code. The directory client tries a failed call
// once more on a fresh session: that repeat fails too, as it would with a dropped connection.
struct Faults {
    int calls = 0;
    int failAt = 0;  // 0: none
    long code = 52;
    bool hit = false;
    bool lastInjected = false;
    std::string repeat;  // the failed call, while its repeat may follow
    bool Inject(const std::string& call) {
        ++calls;
        bool repeated = !repeat.empty() && call == repeat;
        lastInjected = (failAt != 0 && calls == failAt) || repeated;
        repeat = lastInjected && !repeated ? call : std::string();
        hit = hit || lastInjected;
        return lastInjected;
    }
    void Arm(int k, long c = 52) { calls = 0, failAt = k, code = c, hit = false, lastInjected = false, repeat.clear(); }
};
inline Faults g_faults;
inline std::string Text(BSTR text) { return quill::com::Narrow(quill::com::BstrView(text)); }

// The files a transfer object sent or received, while `g_transfers` names a list for them.
struct Transfer {
    bool send = false;
    std::string serverPath, localPath;
};
inline std::vector<Transfer>* g_transfers = nullptr;
inline ComPtr<ILDAPBean> g_realBean;
inline ComPtr<IWXVFileTransfer> g_realTransfer;

class Item final : public quill::com::Object<ILDAPErrorItem> {
public:
    explicit Item(LONG code) : code_(code) {}
    HRESULT GetCode(LONG* code) override { return *code = code_, S_OK; }
    HRESULT GetLevel(LONG* level) override { return *level = 1, S_OK; }
    HRESULT GetAttribute(BSTR* text) override { return *text = nullptr, S_OK; }
    HRESULT GetText1(BSTR* text) override { return *text = quill::com::AllocBstr(std::string_view("injected")), S_OK; }
    HRESULT GetText2(BSTR* text) override { return *text = nullptr, S_OK; }

private:
    LONG code_;
};

class Errors final : public quill::com::Object<ILDAPErrorList> {
public:
    HRESULT GetCount(LONG* count) override { return *count = 1, S_OK; }
    HRESULT GetItem(LONG, ILDAPErrorItem** item) override { return *item = new Item(g_faults.code), S_OK; }
};

class FaultyBean final : public quill::com::Object<ILDAPBean> {
public:
    HRESULT Add(BSTR c, BSTR dn, BSTR v, BSTR* r) override {
        return g_faults.Inject("add" + Text(dn)) ? E_FAIL : g_realBean->Add(c, dn, v, r);
    }
    HRESULT Search(BSTR b, LONG s, BSTR f, BSTR a, SHORT x, BSTR k, LONG y, BSTR c) override {
        return g_faults.Inject("search" + Text(f)) ? E_FAIL : g_realBean->Search(b, s, f, a, x, k, y, c);
    }
    HRESULT GetNext(BSTR* e) override { return g_realBean->GetNext(e); }
    HRESULT Modify(BSTR dn, BSTR v, BSTR c) override {
        return g_faults.Inject("modify" + Text(dn)) ? E_FAIL : g_realBean->Modify(dn, v, c);
    }
    HRESULT Delete(BSTR dn, BSTR c) override {
        return g_faults.Inject("delete" + Text(dn)) ? E_FAIL : g_realBean->Delete(dn, c);
    }
    HRESULT GetContextID(BSTR* c) override { return g_realBean->GetContextID(c); }
    HRESULT CloseContext(BSTR c) override { return g_realBean->CloseContext(c); }
    HRESULT GetLastError(ILDAPErrorList** e) override {
        if (g_faults.lastInjected) return *e = new Errors(), S_OK;
        return g_realBean->GetLastError(e);
    }
    HRESULT LockEntry(BSTR b, LONG s, LONG cu, LONG a, BSTR f, LONG k, BSTR c) override {
        return g_faults.Inject("lock" + Text(f)) ? E_FAIL : g_realBean->LockEntry(b, s, cu, a, f, k, c);
    }
    HRESULT SetSSL(LONG on) override { return g_realBean->SetSSL(on); }
    HRESULT Login(LONG a, BSTR b, LONG c, LONG d, BSTR e, BSTR f, BSTR g, BSTR h, BSTR i, BSTR j, LONG k, BSTR l,
                  BSTR m) override {
        return g_realBean->Login(a, b, c, d, e, f, g, h, i, j, k, l, m);
    }
};

class FaultyTransfer final : public quill::com::Object<IWXVFileTransfer> {
public:
    HRESULT Connect(BSTR a, BSTR b, BSTR c, BSTR d, BSTR e) override { return g_realTransfer->Connect(a, b, c, d, e); }
    HRESULT ReceiveFile(BSTR a, BSTR b, BSTR c, BSTR d) override {
        if (g_transfers) g_transfers->push_back({false, Text(c), Text(d)});
        return g_faults.Inject("receive" + Text(c)) ? E_FAIL : g_realTransfer->ReceiveFile(a, b, c, d);
    }
    HRESULT SendFile(BSTR a, BSTR b, BSTR c, BSTR d) override {
        if (g_transfers) g_transfers->push_back({true, Text(d), Text(c)});
        return g_faults.Inject("send" + Text(d)) ? E_FAIL : g_realTransfer->SendFile(a, b, c, d);
    }
    HRESULT SendMMFSRecord(BSTR a, BSTR b, BSTR c, BSTR d, LONG e, LONG f, LONG g) override {
        return g_faults.Inject("record" + Text(d)) ? E_FAIL : g_realTransfer->SendMMFSRecord(a, b, c, d, e, f, g);
    }
    HRESULT GetTimeStampFile(BSTR a, BSTR b, BSTR c, BSTR d) override {
        return g_realTransfer->GetTimeStampFile(a, b, c, d);
    }
    HRESULT CompareTimeStamp(BSTR a, BSTR b, BSTR c, BSTR d, LONG* e) override {
        return g_realTransfer->CompareTimeStamp(a, b, c, d, e);
    }
};

inline constexpr CLSID kFaultyBeanClsid{0x0FA17BEA, 1, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr CLSID kFaultyTransferClsid{0x0FA17BEA, 2, 0, {0, 0, 0, 0, 0, 0, 0, 3}};

template <typename T>
quill::com::ClassFactory Factory() {
    return [](REFIID riid, void** object) {
        auto* made = new T();
        HRESULT hr = made->QueryInterface(riid, object);
        made->Release();
        return hr;
    };
}

// Creates the real objects the wrappers forward to, then registers the wrappers under the real
// classes' names; true when done (or done before).
inline bool InstallWrappers() {
    if (g_realBean) return true;
    if (quill::com::CreateByProgId(kLdapBeanProgId, g_realBean.put()) != S_OK) return false;
    if (quill::com::CreateByProgId(kFileTransferProgId, g_realTransfer.put()) != S_OK) return false;
    quill::com::RegisterObjectClass(kLdapBeanProgId, kFaultyBeanClsid, Factory<FaultyBean>());
    quill::com::RegisterObjectClass(kFileTransferProgId, kFaultyTransferClsid, Factory<FaultyTransfer>());
    return true;
}

}  // namespace quillserv::test
