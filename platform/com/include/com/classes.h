// Objects created in process by ProgID. Libraries that implement classes register them
// (usually from a static initialiser); when a ProgID is not yet known, the in-process
// server modules are loaded once (QUILL_COM_SERVERS, colon-separated, overrides the
// default list) so that callers never need to link the implementations.
#pragma once

#include <functional>

#include "com/unknown.h"

HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
// Process security has no meaning for in-process objects; accepted for the callers.
HRESULT CoInitializeSecurity(void* descriptor, LONG authServices, void* services, void* reserved1,
                             DWORD authnLevel, DWORD impLevel, void* authList, DWORD capabilities,
                             void* reserved3);
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object);

constexpr DWORD RPC_C_AUTHN_LEVEL_NONE = 1;
constexpr DWORD RPC_C_IMP_LEVEL_ANONYMOUS = 1;
constexpr DWORD EOAC_NONE = 0;

namespace quill::com {

// Makes a new object and asks it for `riid`; the result holds one reference.
using ClassFactory = std::function<HRESULT(REFIID riid, void** object)>;

// Registers (or replaces) a class; returns S_OK.
HRESULT RegisterObjectClass(LPCOLESTR progId, REFCLSID clsid, ClassFactory factory);
// Removes a class, e.g. a test's stand-in; returns S_FALSE when it was not registered.
HRESULT UnregisterObjectClass(REFCLSID clsid);

// Creates an object of `T` through its ProgID and `T::iid`.
template <typename T>
HRESULT CreateByProgId(LPCOLESTR progId, T** object)
{
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, T::iid, reinterpret_cast<void**>(object));
}

}  // namespace quill::com
