// The class table: ProgID to class identifier to factory. In-process server modules are
// loaded on the first miss, so a caller that links only this layer still finds them.
#include "com/classes.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "com/bstr.h"

namespace {

struct ClassEntry {
    std::u16string progId;
    CLSID clsid;
    quill::com::ClassFactory factory;
};

struct ClassTable {
    std::mutex mutex;
    std::vector<ClassEntry> entries;
};

ClassTable& Table()
{
    static ClassTable table;
    return table;
}

thread_local int initCount = 0;

bool SameProgId(std::u16string_view a, std::u16string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

void LoadServersNow();

// Loads every in-process server module once; their static initialisers register classes
// (taking the table's lock, so it is not held here). A caller that comes while another
// loads them waits for the load to end rather than find the table still empty.
void LoadServers()
{
    // A module's initialiser that asks for a class while the modules load gets what is there.
    static thread_local bool loadingHere = false;
    if (loadingHere) return;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        loadingHere = true;
        LoadServersNow();
        loadingHere = false;
    });
}

void LoadServersNow()
{
    const char* configured = std::getenv("QUILL_COM_SERVERS");
    std::string list = configured ? configured : "libquill_server.so";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string module = list.substr(start, end - start);
        if (!module.empty()) dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL);
        start = end + 1;
    }
}

const ClassEntry* FindByProgId(std::u16string_view progId)
{
    for (auto& e : Table().entries)
        if (SameProgId(e.progId, progId)) return &e;
    return nullptr;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD) { return initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize()
{
    if (initCount > 0) --initCount;
}

HRESULT CoInitializeSecurity(void*, LONG, void*, void*, DWORD, DWORD, void*, DWORD, void*) { return S_OK; }

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid) return E_INVALIDARG;
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            std::lock_guard lock(Table().mutex);
            if (const ClassEntry* e = FindByProgId(progId)) {
                *clsid = e->clsid;
                return S_OK;
            }
        }
        if (attempt == 0) LoadServers();
    }
    *clsid = GUID_NULL;
    return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    quill::com::ClassFactory factory;
    for (int attempt = 0; attempt < 2 && !factory; ++attempt) {
        {
            std::lock_guard lock(Table().mutex);
            for (auto& e : Table().entries)
                if (e.clsid == clsid) factory = e.factory;
        }
        if (!factory && attempt == 0) LoadServers();
    }
    if (!factory) return REGDB_E_CLASSNOTREG;
    try {
        return factory(riid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

namespace quill::com {

HRESULT RegisterObjectClass(LPCOLESTR progId, REFCLSID clsid, ClassFactory factory)
{
    std::lock_guard lock(Table().mutex);
    auto& entries = Table().entries;
    std::u16string name(View(progId));
    std::erase_if(entries, [&](const ClassEntry& e) { return e.clsid == clsid || SameProgId(e.progId, name); });
    entries.push_back({std::move(name), clsid, std::move(factory)});
    return S_OK;
}

HRESULT UnregisterObjectClass(REFCLSID clsid)
{
    std::lock_guard lock(Table().mutex);
    return std::erase_if(Table().entries, [&](const ClassEntry& e) { return e.clsid == clsid; }) ? S_OK : S_FALSE;
}

}  // namespace quill::com
