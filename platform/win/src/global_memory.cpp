// Global memory blocks, kept in a table so every handle is checked before use. Fixed
// blocks are keyed by their address (callers may use the handle as the pointer); moveable
// ones get odd numbers, which no block address can be.
#include "windows.h"
#include "win/global_memory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> data;
    SIZE_T size = 0;
    unsigned locks = 0;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Block> blocks;
    std::uintptr_t nextMoveable = 1;
};

Table& table() {
    static Table t;
    return t;
}

// The block of a handle, or null (GetLastError: ERROR_INVALID_HANDLE); under t.mutex.
Block* Find(Table& t, HGLOBAL mem) {
    auto it = t.blocks.find(reinterpret_cast<std::uintptr_t>(mem));
    if (it != t.blocks.end()) return &it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    Block b;
    b.data.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]());
    if (!b.data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b.size = bytes;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::uintptr_t key;
    if (flags & GMEM_MOVEABLE) {
        key = t.nextMoveable;
        t.nextMoveable += 2;
    } else {
        key = reinterpret_cast<std::uintptr_t>(b.data.get());
    }
    t.blocks.emplace(key, std::move(b));
    return reinterpret_cast<HGLOBAL>(key);
}

LPVOID GlobalLock(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = Find(t, mem);
    if (!b) return nullptr;
    ++b->locks;
    return b->data.get();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = Find(t, mem);
    if (!b) return FALSE;
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks > 0) return TRUE;
    SetLastError(0);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (t.blocks.erase(reinterpret_cast<std::uintptr_t>(mem)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.blocks.find(reinterpret_cast<std::uintptr_t>(mem));
    return it == t.blocks.end() ? 0 : it->second.size;
}
