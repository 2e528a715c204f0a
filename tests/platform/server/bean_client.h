// A thin test client of the bean: texts in UTF-8, the error list as records.
#pragma once

#include <string>
#include <vector>

#include "objbase.h"
#include "server/admin_objects.h"
#include "server/server_config.h"

namespace quill::testing {

// Wraps the bean's COM interface so that a test can pass UTF-8 strings and get vectors back. A
// test logs in, reads the context ID with Context and passes it to the calls that work on the
// directory. Rows then uses up the result of the last search, while Errors, HasError and Value
// read the error list of the same object. The arrow operator gives the raw interface for calls
// that have no wrapper here.
struct BeanError {
    long code;
    std::string attribute;
    std::string text1;
};

class BeanClient {
public:
    // A failed creation is only kept in hr_. Check created() before the first call, because the
    // other methods use bean_ without a test of their own.
    BeanClient()
    {
        hr_ = com::CreateByProgId(kLdapBeanProgId, bean_.put());
    }
    bool created() const { return bean_ && SUCCEEDED(hr_); }
    ILDAPBean* operator->() const { return bean_.get(); }

    // Serves two uses: user, location and password open a session, while empty names, a password
    // of one blank and a context ID resume one.
    HRESULT Login(const std::string& user, const std::string& location, const std::string& password,
                  const std::string& context = {}, const std::string& version = "5.1")
    {
        using com::Bstr;
        // The server's TLS port, as a system's SSL port would name it.
        auto config = server::LoadServerConfig();
        // Without a loaded configuration the TLS port falls back to 636, the standard LDAPS port.
        return bean_->Login(1, Bstr("127.0.0.1"), 389, config ? config->ldapsPort : 636, Bstr(""), Bstr(""), Bstr(user), Bstr(location),
                            Bstr(password), Bstr(context), 1, Bstr(version), Bstr("127.0.0.1"));
    }
    // A user login over TLS to a server system, as the login library makes it: the system's
    // certificate folder (empty: the configured anchors) and its SSL port.
    HRESULT LoginOverTls(const std::string& user, const std::string& location, const std::string& password,
                         const std::string& certFolder, int sslPort)
    {
        using com::Bstr;
        bean_->SetSSL(1);
        return bean_->Login(1, Bstr("127.0.0.1"), 389, sslPort, Bstr(certFolder), Bstr(""), Bstr(user), Bstr(location),
                            Bstr(password), Bstr(""), 1, Bstr("5.1"), Bstr("127.0.0.1"));
    }
    std::string Context()
    {
        com::Bstr c;
        bean_->GetContextID(c.put());
        return c.utf8();
    }
    HRESULT Search(const std::string& filter, const std::string& attributes, const std::string& context,
                   const std::string& key = {})
    {
        using com::Bstr;
        return bean_->Search(Bstr(""), 2, Bstr(filter), Bstr(attributes), 0, Bstr(key), 0, Bstr(context));
    }
    // A failing GetNext and a null row both end the loop, so a search without hits gives an empty
    // vector.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        while (true) {
            com::Bstr row;
            if (FAILED(bean_->GetNext(row.put())) || !row.get()) return rows;
            rows.push_back(row.utf8());
        }
    }
    HRESULT Add(const std::string& context, const std::string& dn, const std::string& values)
    {
        com::Bstr result;
        return bean_->Add(com::Bstr(context), com::Bstr(dn), com::Bstr(values), result.put());
    }
    HRESULT Modify(const std::string& context, const std::string& dn, const std::string& values)
    {
        return bean_->Modify(com::Bstr(dn), com::Bstr(values), com::Bstr(context));
    }
    HRESULT Delete(const std::string& context, const std::string& dn)
    {
        return bean_->Delete(com::Bstr(dn), com::Bstr(context));
    }
    HRESULT Lock(const std::string& context, long customer, long app, const std::string& filter, long kind)
    {
        return bean_->LockEntry(com::Bstr(""), 2, customer, app, com::Bstr(filter), kind, com::Bstr(context));
    }
    // Gives an empty vector when no list can be had, so a caller needs an entry before it uses
    // front().
    std::vector<BeanError> Errors()
    {
        std::vector<BeanError> out;
        com::ComPtr<ILDAPErrorList> list;
        if (FAILED(bean_->GetLastError(list.put())) || !list) return out;
        // Stays zero if GetCount fails, and the loop is then skipped.
        LONG n = 0;
        list->GetCount(&n);
        for (LONG i = 0; i < n; ++i) {
            com::ComPtr<ILDAPErrorItem> item;
            list->GetItem(i, item.put());
            LONG code = 0;
            com::Bstr attr, text;
            item->GetCode(&code);
            item->GetAttribute(attr.put());
            item->GetText1(text.put());
            out.push_back({code, attr.utf8(), text.utf8()});
        }
        return out;
    }
    // Looks through the whole list, not just its first entry.
    bool HasError(long code)
    {
        for (const auto& e : Errors())
            if (e.code == code) return true;
        return false;
    }
    // Takes the first match. An attribute that is missing and one with empty text both give an
    // empty string.
    std::string Value(const std::string& attribute)
    {
        for (const auto& e : Errors())
            if (e.attribute == attribute) return e.text1;
        return {};
    }

private:
    HRESULT hr_ = E_FAIL;
    com::ComPtr<ILDAPBean> bean_;
};

}  // namespace quill::testing
