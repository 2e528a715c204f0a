// One error-information object per thread, taken by the first GetErrorInfo after a failure.
#include "com/errorinfo.h"

#include <string>

#include "com/bstr.h"

namespace {

// Keeps the details of a thread's latest failure until someone collects them. ReportError fills a
// new object through ICreateErrorInfo, asks the same object for IErrorInfo and stores that in the
// thread's slot with SetErrorInfo; GetErrorInfo then empties the slot into the caller's hands.
// Setters copy the text they are given, and getters return fresh BSTRs that the caller frees.
class ErrorInfo final : public quill::com::Object<IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid) return E_POINTER;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Copy(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return Copy(description_, description); }
    HRESULT SetGUID(REFGUID guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override
    {
        source_ = quill::com::View(source);
        return S_OK;
    }
    HRESULT SetDescription(LPOLESTR description) override
    {
        description_ = quill::com::View(description);
        return S_OK;
    }

private:
    static HRESULT Copy(const std::u16string& from, BSTR* to)
    {
        // An empty text still gives a non-null BSTR, so null after this can only mean a failed
        // allocation.
        if (!to) return E_POINTER;
        *to = quill::com::AllocBstr(std::u16string_view(from));
        return *to ? S_OK : E_OUTOFMEMORY;
    }
    GUID guid_ = GUID_NULL;
    std::u16string source_;
    std::u16string description_;
};

thread_local quill::com::ComPtr<IErrorInfo> threadError;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** created)
{
    if (!created) return E_POINTER;
    *created = new ErrorInfo;
    return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info)
{
    // The slot's ComPtr adopts a reference without adding one, so it is added here and the caller
    // keeps its own. A null info just clears the slot.
    if (info) info->AddRef();
    threadError = quill::com::ComPtr<IErrorInfo>(info);
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info)
{
    if (!info) return E_POINTER;
    *info = threadError.detach();
    // The slot's reference has moved to the caller, so a second call without a new error gives
    // null and S_FALSE.
    return *info ? S_OK : S_FALSE;
}

namespace quill::com {

// Returns hr whatever happens to the details. Code 5 with the text "Denied" is stored as
// "5#Denied".
HRESULT ReportError(HRESULT hr, long code, std::string_view text, std::string_view source)
{
    ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) return hr;
    std::u16string description = Widen(std::to_string(code) + "#" + std::string(text));
    std::u16string src = Widen(source);
    create->SetDescription(description.data());
    create->SetSource(src.data());
    ComPtr<IErrorInfo> info;
    // The count goes from 1 to 2 here and to 3 in the slot; both local pointers then release
    // theirs, leaving the slot as the only owner.
    if (SUCCEEDED(create->QueryInterface(IErrorInfo::iid, info.put_void()))) SetErrorInfo(0, info.get());
    return hr;
}

}  // namespace quill::com
