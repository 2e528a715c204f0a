// The retry rule's middle step over the real server: a call that fails while the server still
// answers (a connection dropped under the bean) is repeated on a fresh bean and session,
// without asking for a relogin. The real bean cannot be made to drop its connection on cue, so
// a thin wrapper around it drops the one call.
#include "directory_fixture.h"

#include <com/classes.h>

#include <gtest/gtest.h>

#include <deque>

using namespace quillserv;

namespace {

int g_drops = 0;                                         // calls still to drop
std::deque<quill::com::ComPtr<ILDAPBean>> g_realBeans;   // made before the wrapper took the name

// Passes every call to a real bean, except the searches it is told to drop.
class DroppingBean final : public quill::com::Object<ILDAPBean> {
public:
    explicit DroppingBean(quill::com::ComPtr<ILDAPBean> real) : real_(std::move(real)) {}
    HRESULT Add(BSTR c, BSTR d, BSTR v, BSTR* r) override { return real_->Add(c, d, v, r); }
    HRESULT Search(BSTR b, LONG s, BSTR f, BSTR a, SHORT r16, BSTR k, LONG r, BSTR c) override {
        if (g_drops > 0) return --g_drops, E_FAIL;
        return real_->Search(b, s, f, a, r16, k, r, c);
    }
    HRESULT GetNext(BSTR* e) override { return real_->GetNext(e); }
    HRESULT Modify(BSTR d, BSTR v, BSTR c) override { return real_->Modify(d, v, c); }
    HRESULT Delete(BSTR d, BSTR c) override { return real_->Delete(d, c); }
    HRESULT GetContextID(BSTR* c) override { return real_->GetContextID(c); }
    HRESULT CloseContext(BSTR c) override { return real_->CloseContext(c); }
    HRESULT GetLastError(ILDAPErrorList** e) override { return real_->GetLastError(e); }
    HRESULT LockEntry(BSTR b, LONG s, LONG cu, LONG a, BSTR f, LONG k, BSTR c) override {
        return real_->LockEntry(b, s, cu, a, f, k, c);
    }
    HRESULT SetSSL(LONG on) override { return real_->SetSSL(on); }
    HRESULT Login(LONG m, BSTR s, LONG p, LONG sp, BSTR cf, BSTR su, BSTR u, BSTR l, BSTR pw, BSTR c, LONG f,
                  BSTR v, BSTR ca) override {
        return real_->Login(m, s, p, sp, cf, su, u, l, pw, c, f, v, ca);
    }

private:
    quill::com::ComPtr<ILDAPBean> real_;
};

constexpr CLSID kDroppingClsid{0x0D509BEA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

class ReInitTest : public quillserv::test::DirectoryTest {
protected:
    void SetUp() override {
        // This process only: the wrapper replaces the real class, so the real beans it will
        // hand out are made first.
        for (int i = 0; i < 8; ++i) {
            quill::com::ComPtr<ILDAPBean> real;
            ASSERT_GE(quill::com::CreateByProgId(kLdapBeanProgId, real.put()), 0);
            g_realBeans.push_back(real);
        }
        quill::com::RegisterObjectClass(kLdapBeanProgId, kDroppingClsid, [](REFIID riid, void** object) {
            if (g_realBeans.empty()) return E_OUTOFMEMORY;
            auto* bean = new DroppingBean(g_realBeans.front());
            g_realBeans.pop_front();
            HRESULT hr = bean->QueryInterface(riid, object);
            bean->Release();
            return hr;
        });
        DirectoryTest::SetUp();
    }
};

}  // namespace

TEST_F(ReInitTest, AFailedCallIsRepeatedOnAFreshSessionWhenTheServerAnswers) {
    int relogins = 0;
    CLDAP::SetReloginHandler([&] { return ++relogins, 1; });
    std::u16string before = CLDAP::Instance()->GetContextId();
    CLDAPFilter filter("LOCALLANGUAGE");
    filter.AddIntCondition("vpromptlangid", 3, kOpEqual);
    CAttrList attributes;
    attributes.Add({"locallangname"});

    g_drops = 1;
    ASSERT_GE(CLDAP::Instance()->Search(filter, attributes, 1), 0) << Log();
    std::optional<std::string> entry;
    EXPECT_GE(CLDAP::Instance()->GetNext(&entry), 0);
    EXPECT_EQ(entry.value_or(""), "English");
    EXPECT_EQ(relogins, 0);
    EXPECT_NE(Log().find("CLDAP::ReInit\n"), std::string::npos);
    EXPECT_EQ(CLDAP::Instance()->GetContextId(), before) << "the same session, resumed";

    // Dropped on the fresh bean too: the relogin is the last resort, and its cancel ends it.
    g_drops = 2;
    EXPECT_LT(CLDAP::Instance()->Search(filter, attributes, 1), 0);
    EXPECT_EQ(relogins, 1);

    // With retry flag 0 the dropped call is not repeated.
    g_drops = 1;
    EXPECT_LT(CLDAP::Instance()->Search(filter, attributes, 0), 0);
    EXPECT_EQ(g_drops, 0);
}
