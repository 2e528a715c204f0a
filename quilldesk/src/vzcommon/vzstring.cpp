/*
 * Implements a reference-counted string that copies its text only when a shared one is about to
 * change. An object holds one pointer to its characters; a header in front of them keeps the
 * reference count, the length and the capacity. Copies share the block, and writing methods first
 * obtain a block of their own through CopyBeforeWrite, AllocBeforeWrite or GetBuffer. Empty
 * strings normally point to one static block with a negative count, which must not be written.
 * Formatting and string-table loading are built on the same buffer calls.
 */
#include "vzcommon/vzstring.h"

#include "vzcommon/vzassert.h"
#include "vzcommon/vzstringtable.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The shared empty block: never counted, freed or written.
struct NilBlock {
    // The text must follow the header directly, as it does in allocated blocks, because the header
    // is found from the text pointer and the text from the header.
    CStringData header;
    char text[4];
};
// The count of -1 keeps Release from freeing the block, and the capacity of 0 makes a write of one
// or more characters allocate a new one.
alignas(CStringData) NilBlock afxDataNil = {{-1, 0, 0}, {0, 0, 0, 0}};

char* NilText() { return afxDataNil.text; }

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The test does not
// depend on the locale.
bool IsWhite(char ch) { return ch == ' ' || (ch >= 9 && ch <= 13); }

int SafeLength(const char* psz) { return psz ? static_cast<int>(std::strlen(psz)) : 0; }

// Both helpers answer the new count; fetch_add and fetch_sub give the old one, hence the
// correction by one.
int AtomicIncrement(std::int32_t& n) { return std::atomic_ref<std::int32_t>(n).fetch_add(1) + 1; }
int AtomicDecrement(std::int32_t& n) { return std::atomic_ref<std::int32_t>(n).fetch_sub(1) - 1; }

} // namespace

void CString::Init() { m_pchData = NilText(); }

CString::CString() { Init(); }

CString::CString(const CString& stringSrc)
{
    VZASSERT(stringSrc.GetData()->nRefs != 0);
    // A counted block is shared by raising its count. A negative count marks the static block,
    // which goes through assignment and leaves the count alone.
    if (stringSrc.GetData()->nRefs >= 0) {
        m_pchData = stringSrc.m_pchData;
        AtomicIncrement(Data()->nRefs);
    } else {
        Init();
        *this = stringSrc.m_pchData;
    }
}

// The reference moves with the pointer, so the count stays as it is. The source is reset to the
// empty block, or its destructor would give the reference back a second time.
CString::CString(CString&& stringSrc) noexcept : m_pchData(stringSrc.m_pchData) { stringSrc.Init(); }

CString::CString(const char* psz)
{
    Init();
    if (psz == nullptr)
        return;
    // Values below 0x10000 are not addresses but string-table numbers in the style of
    // MAKEINTRESOURCE: a pointer value of 8002 loads entry 8002.
    if (reinterpret_cast<std::uintptr_t>(psz) < 0x10000) {
        LoadString(static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(psz)));
        return;
    }
    int nLen = SafeLength(psz);
    if (nLen != 0) {
        AllocBuffer(nLen);
        std::memcpy(m_pchData, psz, static_cast<std::size_t>(nLen));
    }
}

CString::CString(const char* pch, int nLength)
{
    Init();
    // The text needs no terminator, but nLength characters must be readable; zero bytes among them
    // are copied too.
    if (pch != nullptr && nLength > 0) {
        AllocBuffer(nLength);
        std::memcpy(m_pchData, pch, static_cast<std::size_t>(nLength));
    }
}

CString::CString(char ch, int nRepeat)
{
    Init();
    if (nRepeat > 0) {
        AllocBuffer(nRepeat);
        std::memset(m_pchData, ch, static_cast<std::size_t>(nRepeat));
    }
}

CString::~CString() { Release(); }

// Gives the string a new block without releasing the current one, so callers must have let go of
// that first. The length is set to nLen at once although the characters are not yet filled in;
// only the terminator is written. Length 0 gives the static empty block, and a failed allocation
// throws with m_pchData unchanged.
void CString::AllocBuffer(int nLen)
{
    VZASSERT(nLen >= 0);
    VZASSERT(nLen <= 2147483647L-1);
    if (nLen == 0) {
        Init();
        return;
    }
    void* block = std::malloc(sizeof(CStringData) + static_cast<std::size_t>(nLen) + 1);
    if (block == nullptr)
        throw std::bad_alloc();
    auto* pData = static_cast<CStringData*>(block);
    pData->nRefs = 1;
    pData->nDataLength = nLen;
    pData->nAllocLength = nLen;
    pData->data()[nLen] = '\0';
    m_pchData = pData->data();
}

void CString::Release()
{
    // The last holder frees the block; the static block, with its negative count, is skipped.
    if (Data()->nRefs >= 0 && AtomicDecrement(Data()->nRefs) <= 0)
        std::free(Data());
    // The object stays a valid empty string after the release.
    Init();
}

void CString::Empty()
{
    // An allocated block of length 0, such as trimming can leave, is still released; just the
    // static block needs nothing.
    if (GetData()->nDataLength == 0 && GetData()->nRefs < 0)
        return;
    Release();
}

// Gives a string that shares its block a private copy and keeps the text; a sole owner goes on in
// place. The copy is sized to the text, so spare capacity is not carried over.
void CString::CopyBeforeWrite()
{
    if (GetData()->nRefs > 1) {
        CStringData* pOld = Data();
        Release();
        AllocBuffer(pOld->nDataLength);
        std::memcpy(m_pchData, pOld->data(), static_cast<std::size_t>(pOld->nDataLength) + 1);
    }
    VZASSERT(GetData()->nRefs <= 1);
}

// Prepares for replacing the whole text, so unlike CopyBeforeWrite it does not preserve the old
// one. An unshared block that is large enough is reused.
void CString::AllocBeforeWrite(int nLen)
{
    if (GetData()->nRefs > 1 || nLen > GetData()->nAllocLength) {
        Release();
        AllocBuffer(nLen);
    }
    VZASSERT(GetData()->nRefs <= 1);
}

void CString::AssignCopy(int nSrcLen, const char* pszSrcData)
{
    AllocBeforeWrite(nSrcLen);
    // Assigning nothing to the static block must stop here, before the length and terminator are
    // written.
    if (nSrcLen == 0 && GetData()->nRefs < 0)
        return;
    // The source may overlap the destination, as in s = s + 2, which memcpy does not allow.
    std::memmove(m_pchData, pszSrcData, static_cast<std::size_t>(nSrcLen));
    Data()->nDataLength = nSrcLen;
    m_pchData[nSrcLen] = '\0';
}

CString& CString::operator=(const CString& stringSrc)
{
    // Equal pointers cover both self-assignment and two strings that already share a block.
    if (m_pchData == stringSrc.m_pchData)
        return *this;
    if (stringSrc.GetData()->nRefs < 0) {
        // The empty block is copied, never shared by count.
        AssignCopy(stringSrc.GetData()->nDataLength, stringSrc.m_pchData);
    } else {
        CString keep(stringSrc);  // the source may be released below
        Release();
        m_pchData = keep.m_pchData;
        // The reference that keep took now belongs to this string; resetting keep stops its
        // destructor from giving it back.
        keep.Init();
    }
    return *this;
}

CString& CString::operator=(CString&& stringSrc) noexcept
{
    if (this != &stringSrc) {
        Release();
        m_pchData = stringSrc.m_pchData;
        stringSrc.Init();
    }
    return *this;
}

CString& CString::operator=(const char* psz)
{
    if (psz == m_pchData)
        return *this;
    // The source may lie inside this string's own block (s = s + 2): copy it first when
    // the block could be released.
    int nLen = SafeLength(psz);
    // Suppose s holds "abcdef" and is assigned s + 2. A sole owner has capacity 6 for the 4
    // characters, so AssignCopy shifts them down in place; if the block is shared, the copy is
    // made first.
    if (nLen > 0 && psz >= m_pchData && psz <= m_pchData + GetData()->nDataLength &&
        (GetData()->nRefs > 1 || nLen > GetData()->nAllocLength)) {
        CString copy(psz, nLen);
        return *this = copy;
    }
    AssignCopy(nLen, psz);
    return *this;
}

CString& CString::operator=(char ch)
{
    AssignCopy(1, &ch);
    return *this;
}

char CString::GetAt(int nIndex) const
{
    VZASSERT(nIndex >= 0);
    VZASSERT(nIndex < GetData()->nDataLength);
    return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    // The index must name an existing character: the terminator cannot be replaced, and the string
    // cannot grow here.
    VZASSERT(nIndex >= 0);
    VZASSERT(nIndex < GetData()->nDataLength);
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

// Joins two texts in one allocation of the exact size. The current block is not released, so the
// string must be empty or already released; when both parts are empty it stays as it was.
void CString::ConcatCopy(int nSrc1Len, const char* pszSrc1, int nSrc2Len, const char* pszSrc2)
{
    int nNewLen = nSrc1Len + nSrc2Len;
    if (nNewLen == 0)
        return;
    AllocBuffer(nNewLen);
    if (nSrc1Len)
        std::memcpy(m_pchData, pszSrc1, static_cast<std::size_t>(nSrc1Len));
    if (nSrc2Len)
        std::memcpy(m_pchData + nSrc1Len, pszSrc2, static_cast<std::size_t>(nSrc2Len));
}

void CString::ConcatInPlace(int nSrcLen, const char* pszSrcData)
{
    if (nSrcLen == 0)
        return;
    CStringData* pData = Data();
    if (pData->nRefs > 1 || pData->nDataLength + nSrcLen > pData->nAllocLength) {
        // The source may be this very block; keep it alive until copied.
        CStringData* pOldData = pData;
        VZASSERT(pOldData != 0);
        // The extra reference keeps the old block readable after Release. For s += s with "ab" and
        // capacity 2, the old text is copied twice into a new block of 4, then the old block is
        // given up.
        bool shared = pOldData->nRefs >= 0;
        if (shared)
            AtomicIncrement(pOldData->nRefs);
        Release();
        ConcatCopy(pOldData->nDataLength, pOldData->data(), nSrcLen, pszSrcData);
        if (shared && AtomicDecrement(pOldData->nRefs) <= 0)
            std::free(pOldData);
    } else {
        // Reached by a sole owner with enough capacity, for instance after GetBuffer reserved more
        // than the text needed.
        std::memmove(m_pchData + pData->nDataLength, pszSrcData, static_cast<std::size_t>(nSrcLen));
        pData->nDataLength += nSrcLen;
        m_pchData[pData->nDataLength] = '\0';
    }
}

const CString& CString::operator+=(const CString& string)
{
    ConcatInPlace(string.GetLength(), string.m_pchData);
    return *this;
}

const CString& CString::operator+=(const char* psz)
{
    ConcatInPlace(SafeLength(psz), psz);
    return *this;
}

const CString& CString::operator+=(char ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    // The operators pass both lengths to ConcatCopy on a fresh string, so the result needs one
    // allocation, and a null pointer counts as empty.
    CString s;
    s.ConcatCopy(a.GetLength(), a, b.GetLength(), b);
    return s;
}

CString operator+(const CString& a, const char* b)
{
    CString s;
    s.ConcatCopy(a.GetLength(), a, SafeLength(b), b);
    return s;
}

CString operator+(const char* a, const CString& b)
{
    CString s;
    s.ConcatCopy(SafeLength(a), a, b.GetLength(), b);
    return s;
}

CString operator+(const CString& a, char b)
{
    CString s;
    s.ConcatCopy(a.GetLength(), a, 1, &b);
    return s;
}

CString operator+(char a, const CString& b)
{
    CString s;
    s.ConcatCopy(1, &a, b.GetLength(), b);
    return s;
}

// Null compares like an empty string. The comparison goes by bytes and ends at the first zero
// byte, so text after an embedded zero is ignored; the operators below inherit this.
int CString::Compare(const char* psz) const { return std::strcmp(m_pchData, psz ? psz : ""); }

int CString::CompareNoCase(const char* psz) const { return strcasecmp(m_pchData, psz ? psz : ""); }

bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

CString CString::Extract(int nFirst, int nCount) const
{
    // Taking the whole string shares the block instead of copying. Other ranges must already be
    // clamped by the caller, as Mid, Left and Right do.
    if (nFirst == 0 && nCount == GetLength())
        return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Mid(int nFirst) const
{
    // Clamped first, so a very negative start cannot overflow the count.
    if (nFirst < 0)
        nFirst = 0;
    return Mid(nFirst, GetLength() - nFirst);
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst > GetLength())
        return CString();
    // Compared by subtraction because nFirst + nCount could overflow. Mid(4, 10) of "abcdef" has 6
    // - 4 = 2 characters left and gives "ef".
    if (nCount > GetLength() - nFirst)
        nCount = GetLength() - nFirst;
    return Extract(nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > GetLength())
        nCount = GetLength();
    return Extract(0, nCount);
}

CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > GetLength())
        nCount = GetLength();
    // Right(2) of "abcdef" starts at 6 - 2 = 4 and gives "ef".
    return Extract(GetLength() - nCount, nCount);
}

int CString::Find(char ch) const
{
    // Searches the stored length, so it also sees characters behind an embedded zero byte; the
    // substring search below ends at the first zero.
    const void* p = std::memchr(m_pchData, ch, static_cast<std::size_t>(GetLength()));
    return p ? static_cast<int>(static_cast<const char*>(p) - m_pchData) : -1;
}

int CString::Find(const char* pszSub) const
{
    VZASSERT(pszSub != 0);
    const char* p = std::strstr(m_pchData, pszSub);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pchData[i] == ch)
            return i;
    return -1;
}

int CString::FindOneOf(const char* pszCharSet) const
{
    VZASSERT(pszCharSet != 0);
    size_t n = std::strcspn(m_pchData, pszCharSet);
    // Without a match strcspn stops at the terminator, which is what the test for zero recognises.
    return m_pchData[n] ? static_cast<int>(n) : -1;
}

void CString::TrimRight()
{
    // Keeps an empty string from reaching the write of the terminator, which could hit the static
    // block.
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    int n = GetLength();
    while (n > 0 && IsWhite(m_pchData[n - 1]))
        --n;
    Data()->nDataLength = n;
    m_pchData[n] = '\0';
}

void CString::TrimLeft()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    int skip = 0;
    while (skip < GetLength() && IsWhite(m_pchData[skip]))
        ++skip;
    if (skip == 0)
        return;
    int nNewLen = GetLength() - skip;
    // The added one moves the terminator along: "  ab" skips 2, and 3 bytes move to the front.
    std::memmove(m_pchData, m_pchData + skip, static_cast<std::size_t>(nNewLen) + 1);
    Data()->nDataLength = nNewLen;
}

void CString::MakeUpper()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    // The cast to unsigned char is required, since toupper is undefined for negative values and
    // bytes above 127 may be negative as char.
    for (int i = 0; i < GetLength(); ++i)
        m_pchData[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(m_pchData[i])));
}

void CString::MakeLower()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i)
        m_pchData[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(m_pchData[i])));
}

// Answers an unshared buffer with room for nMinBufLength characters and a terminator, keeping the
// present text. After writing, call ReleaseBuffer so that the length is brought up to date. For an
// empty string and a minimum of 0 the answer may be the static block, which must not be written.
char* CString::GetBuffer(int nMinBufLength)
{
    VZASSERT(nMinBufLength >= 0);
    if (GetData()->nRefs > 1 || nMinBufLength > GetData()->nAllocLength) {
        CStringData* pOld = Data();
        int nOldLen = pOld->nDataLength;
        // A shared string may ask for less than it holds; the old length is then used so that the
        // text is not cut.
        if (nMinBufLength < nOldLen)
            nMinBufLength = nOldLen;
        // Take the new block before letting go of the old one, whose text is copied.
        CString fresh;
        fresh.AllocBuffer(nMinBufLength);
        if (nMinBufLength > 0) {
            std::memcpy(fresh.m_pchData, pOld->data(), static_cast<std::size_t>(nOldLen) + 1);
            // AllocBuffer set the length to the full capacity; it is put back to that of the
            // copied text.
            fresh.Data()->nDataLength = nOldLen;
        }
        *this = std::move(fresh);
    }
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    CopyBeforeWrite();
    // With -1 the length is found from the terminator, which the writer must then have placed.
    // Text with embedded zeros needs its length given explicitly.
    if (nNewLength == -1)
        nNewLength = static_cast<int>(std::strlen(m_pchData));
    VZASSERT(nNewLength >= 0);
    VZASSERT(nNewLength <= GetData()->nAllocLength);
    if (GetData()->nRefs < 0)
        return;  // the empty block stays untouched
    Data()->nDataLength = nNewLength;
    m_pchData[nNewLength] = '\0';
}

char* CString::GetBufferSetLength(int nNewLength)
{
    VZASSERT(nNewLength >= 0);
    GetBuffer(nNewLength);
    // Fixes the length beforehand, so no ReleaseBuffer is needed to set it. Characters beyond the
    // old text are undefined until the caller fills them in.
    if (GetData()->nRefs >= 0) {
        Data()->nDataLength = nNewLength;
        m_pchData[nNewLength] = '\0';
    }
    return m_pchData;
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args)
{
    VZASSERT(pszFormat != 0);
    // Measure with the formatter itself: an estimate can fall short (a large %f).
    va_list measure;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // real pass.
    va_copy(measure, args);
    int nLen = std::vsnprintf(nullptr, 0, pszFormat, measure);
    va_end(measure);
    if (nLen <= 0) {
        Empty();
        return;
    }
    // Building in a separate string lets the arguments point into this one, as in s.Format("%s!",
    // ...) with the text of s itself.
    CString result;
    char* buf = result.GetBuffer(nLen);
    std::vsnprintf(buf, static_cast<std::size_t>(nLen) + 1, pszFormat, args);
    result.ReleaseBuffer(nLen);
    *this = std::move(result);
}

// Builds a message by copying plain runs and replacing numbered inserts: "%1 - Quillmaker" with
// the insert "Draft" gives "Draft - Quillmaker". A null format gives an empty string.
CString VZFormatInserts(const char* pszFormat, std::initializer_list<const char*> inserts)
{
    CString out;
    if (pszFormat == nullptr)
        return out;
    const char* const* args = inserts.begin();
    const int nArgs = static_cast<int>(inserts.size());
    const char* p = pszFormat;
    while (*p) {
        const char* run = p;
        while (*p && *p != '%')
            ++p;
        if (p > run) {
            CString piece(run, static_cast<int>(p - run));
            out += piece;
        }
        if (*p == '\0')
            break;
        const char* insert = p++;  // at the percent sign
        if (*p >= '1' && *p <= '9') {
            int n = *p++ - '0';
            // A second digit is taken as part of the number, so "%10" means insert ten and not
            // insert one followed by a zero.
            if (*p >= '0' && *p <= '9')
                n = n * 10 + (*p++ - '0');
            // A number without a matching insert stays in the text as written, so "%3" with two
            // inserts remains "%3". A null insert adds nothing.
            if (n <= nArgs)
                out += args[n - 1];
            else
                out += CString(insert, static_cast<int>(p - insert));
        } else if (*p == '0') {
            // "%0" ends the message; whatever follows it is dropped.
            break;
        } else if (*p == 'n') {
            out += '\n';
            ++p;
        } else if (*p == '%' || *p == '.' || *p == '!' || *p == ' ') {
            // The percent sign is dropped and the character after it kept, so "%%" gives a single
            // percent sign.
            out += *p++;
        } else {
            // An unknown letter is not consumed here; it goes out with the next plain run, so "%x"
            // stays "%x". A percent sign at the very end is kept as well.
            out += '%';
        }
    }
    return out;
}

void CString::FormatMessageList(const char* pszFormat, std::initializer_list<const char*> inserts)
{
    VZASSERT(pszFormat != 0);
    *this = VZFormatInserts(pszFormat, inserts);
}

void CString::FormatMessageList(unsigned int nFormatID, std::initializer_list<const char*> inserts)
{
    CString strFormat;
    VZASSERT(strFormat.LoadString(nFormatID) != 0);
    FormatMessageList(strFormat, inserts);
}

int CString::LoadString(unsigned int nID)
{
    // Most entries fit a small local buffer, so they cost one allocation of their length.
    // A load that came near the end of the buffer may have been cut, by as much as a
    // whole UTF-8 character (the loader never splits one), so it is tried again larger.
    constexpr int kMaybeCut = 4;
    char szTemp[256];
    int nLen = VZLoadStringEntry(nID, szTemp, sizeof szTemp);
    // A length up to 251 is accepted as complete, since 256 - 251 = 5; from 252 on the entry may
    // have been cut and is loaded again.
    if (static_cast<int>(sizeof szTemp) - nLen > kMaybeCut) {
        *this = CString(szTemp, nLen);
        return nLen > 0;
    }
    int nSize = 256;
    do {
        nSize += 256;
        // GetBuffer adds room for the terminator itself, so nSize - 1 characters make a buffer of
        // nSize bytes. The first retry has 512 bytes and accepts up to 507; each further one adds
        // 256.
        nLen = VZLoadStringEntry(nID, GetBuffer(nSize - 1), nSize);
    } while (nSize - nLen <= kMaybeCut);
    ReleaseBuffer(nLen);
    // An entry of length 0 leaves the string empty and counts as a failure.
    return nLen > 0;
}
