// The thread's error information: the last failing object leaves a description that the
// caller takes (once) after a failed call. Server objects describe failures as
// "code#text", which callers split at the first "#".
#pragma once

#include <string_view>

#include "com/unknown.h"

struct IErrorInfo : IUnknown {
    static constexpr IID iid{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
};

struct ICreateErrorInfo : IUnknown {
    static constexpr IID iid{0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
};

HRESULT CreateErrorInfo(ICreateErrorInfo** created);
// Replaces the thread's error information (null clears it); reserved must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands over the thread's error information and clears it; S_FALSE and null when none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

namespace quill::com {

// Sets the thread's error description to "code#text" with the source named, and returns
// `hr` so an object can end a method with `return ReportError(...)`.
HRESULT ReportError(HRESULT hr, long code, std::string_view text, std::string_view source = {});

}  // namespace quill::com
