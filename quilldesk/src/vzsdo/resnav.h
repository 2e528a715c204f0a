// Reader of one definition resource: a cursor over its 16-bit words, used where the module
// holds them (nothing is copied). Reads past the last word give 0 and do not move.
#pragma once

#include <windows.h>

class VZResNav {
public:
    // Finds, loads and locks the RCDATA resource of that numeric id in the module; raises
    // VZException 1553 "Cannot load resource" when any step fails.
    VZResNav(WORD nDefID, HINSTANCE hModule);
    // Over words held by the caller (little-endian, size in bytes), for definitions that do
    // not come from a module.
    VZResNav(WORD nDefID, const void* pData, DWORD dwSize);
    ~VZResNav();
    VZResNav(const VZResNav&) = delete;
    VZResNav& operator=(const VZResNav&) = delete;

    WORD GetID() const { return m_nDefID; }
    WORD GetCurrentToken() const;
    WORD GetNextToken();
    WORD PeekNextToken() const;
    // Index of the current word, for diagnostics and tests.
    DWORD GetPosition() const { return m_nPos; }

private:
    WORD WordAt(DWORD nIndex) const;
    DWORD WordCount() const { return m_dwSize / 2; }

    WORD m_nDefID;
    HINSTANCE m_hModule = nullptr;
    HRSRC m_hResInfo = nullptr;
    HGLOBAL m_hResData = nullptr;
    const BYTE* m_pbData = nullptr;
    DWORD m_dwSize = 0;
    DWORD m_nPos = 0;  // index of the current word (m_pwPos as a word index)
};
