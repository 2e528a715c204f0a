/*
 * Walks a definition as bounds-checked 16-bit words; each read goes through WordAt, which gives 0
 * outside the data.
 */
#include "vzsdo/resnav.h"

#include "vzcommon/VZafx.h"

VZResNav::VZResNav(WORD nDefID, const void* pData, DWORD dwSize)
    : m_nDefID(nDefID), m_pbData(static_cast<const BYTE*>(pData)), m_dwSize(pData ? dwSize : 0)
{
}

WORD VZResNav::WordAt(DWORD nIndex) const
{
    if (nIndex >= WordCount())
        return 0;
    // Little-endian whatever the alignment of the resource data.
    const BYTE* p = m_pbData + 2 * nIndex;
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

WORD VZResNav::GetCurrentToken() const
{
    return WordAt(m_nPos);
}

WORD VZResNav::GetNextToken()
{
    // The cursor stays on the last word: with 3 words and position 2 this gives 0, and
    // GetCurrentToken still gives word 2.
    if (m_nPos + 1 >= WordCount())
        return 0;
    return WordAt(++m_nPos);
}

WORD VZResNav::PeekNextToken() const
{
    return WordAt(m_nPos + 1);
}
