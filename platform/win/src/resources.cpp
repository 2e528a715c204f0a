// Finding a module's resources: each module with resources exports the table that quillrc
// wrote for it, found with GetProcAddress so that this code needs nothing of how modules
// are loaded.
#include "internal/resource_data.h"

#include "windows.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace win::detail {

namespace {

// A null module stands for the main program. The result is null when the module exports no table
// or one of another version, so callers see both as a module without resources.
const quill::res::Table* TableOf(HMODULE module) {
    if (!module) module = GetModuleHandle(nullptr);
    FARPROC symbol = GetProcAddress(module, quill::res::kTableSymbol);
    auto table = reinterpret_cast<const quill::res::Table*>(reinterpret_cast<void*>(symbol));
    if (!table || table->version != quill::res::kTableVersion) return nullptr;
    return table;
}

// A resource name as the caller gave it: a number, "#number", or a text.
struct Key {
    bool numeric = false;
    std::uint16_t id = 0;
    const char* text = nullptr;
};

Key KeyOf(LPCSTR name) {
    Key k;
    // Such a pointer is really a small number and must not be read through, so this test comes
    // before the look at name[0].
    if (IS_INTRESOURCE(name)) {
        k.numeric = true;
        k.id = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name));
    } else if (name[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(name + 1, &end, 10);
        k.numeric = true;
        // "#12" gives id 12. Trailing characters, as in "#12x", or a value above 0xFFFF give 0, an
        // id that Matches refuses.
        k.id = (end && *end == 0 && v <= 0xFFFF) ? static_cast<std::uint16_t>(v) : 0;
    } else {
        k.text = name;
    }
    return k;
}

// A number finds only entries without a text name, and a text only entries with one. Texts are
// compared without regard to case.
bool Matches(const Key& k, std::uint16_t id, const char* text) {
    if (k.numeric) return !text && id == k.id && id != 0;
    return text && strcasecmp(text, k.text) == 0;
}

// Walks the table from the start, so of two entries with the same type and name the first one
// wins.
const quill::res::Entry* FindEntry(HMODULE module, LPCSTR name, LPCSTR type) {
    if (!name || !type) return nullptr;
    const quill::res::Table* table = TableOf(module);
    if (!table) return nullptr;
    Key n = KeyOf(name), t = KeyOf(type);
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const quill::res::Entry& e = table->entries[i];
        if (Matches(t, e.typeId, e.typeName) && Matches(n, e.nameId, e.name)) return &e;
    }
    return nullptr;
}

}  // namespace

ResourceBytes FindResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
    const quill::res::Entry* e = FindEntry(module, name, type);
    if (!e) return {};
    return {e->data, e->size};
}

}  // namespace win::detail

// The handle is the address of the entry in the module's table. Nothing is allocated, and the
// handle is of use only while that table stays in memory.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
    return reinterpret_cast<HRSRC>(const_cast<quill::res::Entry*>(win::detail::FindEntry(module, name, type)));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) return nullptr;
    auto e = reinterpret_cast<const quill::res::Entry*>(resource);
    // The "loaded" resource is the table's own data, which is why LockResource can hand the same
    // pointer back.
    return reinterpret_cast<HGLOBAL>(const_cast<unsigned char*>(e->data));
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? reinterpret_cast<const quill::res::Entry*>(resource)->size : 0;
}

// There is nothing to release, and FALSE is how this call reports success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    // MAKEINTRESOURCE keeps 16 bits, so a larger id would otherwise find a different string:
    // 0x10001 would become 1.
    if (id > 0xFFFF) return 0;
    win::detail::ResourceBytes s = win::detail::FindResourceBytes(instance, MAKEINTRESOURCE(id), RT_STRING);
    if (!s) return 0;
    // One byte is kept for the closing zero. With size 3 and the bytes 61 C3 A9, n starts at 2,
    // finds the continuation byte A9 there and steps back to 1, so only "a" is copied.
    std::size_t n = std::min<std::size_t>(s.size, static_cast<std::size_t>(size - 1));
    // Cut before a continuation byte so the copy is whole characters.
    if (n < s.size)
        while (n > 0 && (s.data[n] & 0xC0) == 0x80) --n;
    std::memcpy(buffer, s.data, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
