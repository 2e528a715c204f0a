/*
 * Wraps error records as COM objects that a caller can count and read by index. MakeErrorList
 * copies the records into a list object, and GetItem copies one record again into a new item, so
 * an item does not depend on its list staying alive and later changes to the caller's vector show
 * in neither.
 */
#include "error_list.h"

#include "com/bstr.h"

namespace quill::server {

namespace {

class ErrorItem final : public com::Object<ILDAPErrorItem> {
public:
    explicit ErrorItem(ErrorRecord r) : r_(std::move(r)) {}
    HRESULT GetCode(LONG* code) override { return Set(code, r_.code); }
    HRESULT GetLevel(LONG* level) override { return Set(level, r_.level); }
    HRESULT GetAttribute(BSTR* out) override { return Copy(r_.attribute, out); }
    HRESULT GetText1(BSTR* out) override { return Copy(r_.text1, out); }
    HRESULT GetText2(BSTR* out) override { return Copy(r_.text2, out); }

private:
    static HRESULT Set(LONG* out, long v)
    {
        if (!out) return E_POINTER;
        *out = static_cast<LONG>(v);
        return S_OK;
    }
    // The new string belongs to the caller, as usual for a COM out parameter; a null one is
    // reported as lack of memory.
    static HRESULT Copy(const std::string& text, BSTR* out)
    {
        if (!out) return E_POINTER;
        *out = com::AllocBstr(std::string_view(text));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    ErrorRecord r_;
};

class ErrorList final : public com::Object<ILDAPErrorList> {
public:
    explicit ErrorList(ErrorRecords records) : records_(std::move(records)) {}
    HRESULT GetCount(LONG* count) override
    {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(records_.size());
        return S_OK;
    }
    HRESULT GetItem(LONG index, ILDAPErrorItem** item) override
    {
        if (!item) return E_POINTER;
        *item = nullptr;
        // Indexes start at 0: with three records, 3 and -1 are both refused, and `item` is already
        // null by then.
        if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return E_INVALIDARG;
        *item = new ErrorItem(records_[index]);
        return S_OK;
    }

private:
    ErrorRecords records_;
};

}  // namespace

ILDAPErrorList* MakeErrorList(const ErrorRecords& records) { return new ErrorList(records); }

}  // namespace quill::server
