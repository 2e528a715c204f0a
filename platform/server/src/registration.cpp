// Registers the four classes with the object layer when the library loads.
#include "com/classes.h"
#include "server/admin_objects.h"

namespace quill::server {

ILDAPBean* CreateLdapBean();
IWXVConfigWizard* CreateConfigWizard();
IWXVFileTransfer* CreateFileTransfer();
IPwdEncoder* CreatePwdEncoder();

namespace {

constexpr CLSID kLdapBeanClsid{0x6662CAB0, 0x6237, 0x11D4, {0xA6, 0x79, 0x00, 0xC0, 0x4F, 0x5C, 0x08, 0x26}};
constexpr CLSID kConfigWizardClsid{0x3C0E5A10, 0x8D41, 0x4F7A, {0x9B, 0x31, 0x5E, 0x72, 0x11, 0xA4, 0x0C, 0x01}};
constexpr CLSID kFileTransferClsid{0x3C0E5A11, 0x8D41, 0x4F7A, {0x9B, 0x31, 0x5E, 0x72, 0x11, 0xA4, 0x0C, 0x01}};
constexpr CLSID kPwdEncoderClsid{0x3C0E5A12, 0x8D41, 0x4F7A, {0x9B, 0x31, 0x5E, 0x72, 0x11, 0xA4, 0x0C, 0x01}};

// A template because the Create functions return different interface pointers; each one converts
// to IUnknown* inside the lambda.
template <typename Make>
com::ClassFactory Factory(Make make)
{
    return [make](REFIID riid, void** object) -> HRESULT {
        IUnknown* created = make();
        if (!created) return E_OUTOFMEMORY;
        // QueryInterface takes the caller's reference and Release then gives back the one from
        // make(). When riid is not supported, that Release drops the last reference, so the failed
        // object does not leak.
        HRESULT hr = created->QueryInterface(riid, object);
        created->Release();
        return hr;
    };
}

// The initialiser of this constant runs when the library is loaded, which is what makes the
// registrations happen; the value true merely gives it something to hold.
const bool registered = [] {
    com::RegisterObjectClass(kLdapBeanProgId, kLdapBeanClsid, Factory(CreateLdapBean));
    com::RegisterObjectClass(kConfigWizardProgId, kConfigWizardClsid, Factory(CreateConfigWizard));
    com::RegisterObjectClass(kFileTransferProgId, kFileTransferClsid, Factory(CreateFileTransfer));
    com::RegisterObjectClass(kPwdEncoderProgId, kPwdEncoderClsid, Factory(CreatePwdEncoder));
    return true;
}();

}  // namespace

}  // namespace quill::server
