// Status codes, identifiers and wide-text types of the object layer. HRESULT keeps its
// 32-bit layout (negative: failure) and the usual values, so codes compare and print
// the way callers expect.
#pragma once

#include <cstdint>
#include <cstring>

#include "win/types.h"

using HRESULT = std::int32_t;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using VARIANT_BOOL = SHORT;

// All bits are set, so ~VARIANT_TRUE equals VARIANT_FALSE; test against VARIANT_FALSE, since a
// comparison with 1 fails.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The failure values exceed the signed range, so the cast turns them negative: 0x80004005 becomes
// -2147467259.
constexpr HRESULT MakeHresult(std::uint32_t v) { return static_cast<HRESULT>(v); }

constexpr HRESULT S_OK = 0;
// Not negative, so SUCCEEDED accepts it; a caller that must tell it from S_OK has to compare.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003u);
constexpr HRESULT E_ABORT = MakeHresult(0x80004004u);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFFu);
// This code and the next two are what HRESULT_FROM_WIN32 gives for 5, 14 and 87.
constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = MakeHresult(0x800401F3u);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeHresult(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = MakeHresult(0x80010106u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Drops the sign and facility, so E_ACCESSDENIED gives 5; codes of different facilities can share
// a result.
constexpr std::uint32_t HRESULT_CODE(HRESULT hr) { return static_cast<std::uint32_t>(hr) & 0xFFFFu; }
// A system error number as a failure status (facility 7), as Win32 codes travel.
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t code)
{
    // Zero is kept apart because the mask alone would make it the failure 0x80070000. Bits above
    // the low 16 are lost; 2 becomes 0x80070002.
    return code == 0 ? S_OK : MakeHresult((code & 0xFFFFu) | 0x80070000u);
}

// The fields fill 16 bytes without padding. IID and CLSID are aliases, so the compiler cannot
// catch one passed for the other.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Class contexts and initialisation flags; only in-process objects exist here.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
// Holds the three bits above plus 0x10.
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
// Zero, so it cannot be tested with &; look for a clear COINIT_APARTMENTTHREADED bit.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
