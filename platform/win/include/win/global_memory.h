// Global memory handles: blocks the common dialogs hand to their callers (the print
// settings) and that callers free. A handle is checked on every call, so a stale or
// foreign handle fails instead of touching memory.
#pragma once

#include "win/types.h"

#include <cstddef>

using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;     // the handle is the block's address
constexpr UINT GMEM_MOVEABLE = 0x0002;  // the address comes from GlobalLock
constexpr UINT GMEM_ZEROINIT = 0x0040;  // blocks start zeroed in any case
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr DWORD ERROR_NOT_LOCKED = 158;

// Null when out of memory (GetLastError: ERROR_NOT_ENOUGH_MEMORY).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address, counting a lock; null for an unknown handle.
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block stays locked, FALSE once the count reaches zero (GetLastError 0)
// or for an unknown handle (ERROR_INVALID_HANDLE) or one not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL mem);
// Null when freed; the handle itself when it is unknown.
HGLOBAL GlobalFree(HGLOBAL mem);
// The size asked for; 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL mem);
