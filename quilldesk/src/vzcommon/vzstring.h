// CString: the designer's reference-counted text of single-byte characters. One pointer
// wide; copies share one block until one of them writes (copy on write). Lengths and
// indexes count bytes.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <initializer_list>

// Header in front of the characters of every block.
struct CStringData {
    std::int32_t nRefs;         // strings sharing the block; -1 for the shared empty block
    std::int32_t nDataLength;   // characters in use, without the NUL
    std::int32_t nAllocLength;  // room for characters, without the NUL
    char* data() { return reinterpret_cast<char*>(this + 1); }
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
};

class CString {
public:
    CString();
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    // A non-null pointer below 0x10000 is a string-table id and loads that entry.
    CString(const char* psz);
    CString(const char* pch, int nLength);
    CString(char ch, int nRepeat = 1);
    ~CString();

    CString& operator=(const CString& stringSrc);
    CString& operator=(CString&& stringSrc) noexcept;
    CString& operator=(const char* psz);
    CString& operator=(char ch);

    int GetLength() const { return GetData()->nDataLength; }
    int GetAllocLength() const { return GetData()->nAllocLength; }
    bool IsEmpty() const { return GetData()->nDataLength == 0; }
    void Empty();
    operator const char*() const { return m_pchData; }
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);

    const CString& operator+=(const CString& string);
    const CString& operator+=(const char* psz);
    const CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    // Byte-wise ordering; CompareNoCase ignores ASCII case.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    int Find(char ch) const;
    int Find(const char* pszSub) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;
    void TrimLeft();
    void TrimRight();
    void MakeUpper();
    void MakeLower();

    // printf-style; the buffer is sized from the formatted length itself.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* pszFormat, va_list args);

    // "%1" to "%99" take the first to 99th argument; an insert without argument stays
    // as written. "%%" gives a percent sign, "%n" a line break, "%0" ends the text.
    template <class... Args>
    void FormatMessage(const char* pszFormat, const Args&... args)
    {
        FormatMessageList(pszFormat, {static_cast<const char*>(args)...});
    }
    template <class... Args>
    void FormatMessage(unsigned int nFormatID, const Args&... args)
    {
        FormatMessageList(nFormatID, {static_cast<const char*>(args)...});
    }
    void FormatMessageList(const char* pszFormat, std::initializer_list<const char*> inserts);
    void FormatMessageList(unsigned int nFormatID, std::initializer_list<const char*> inserts);

    // Loads the entry from the program's own string table; 1 when it is not empty. A
    // missing entry empties the string and gives 0.
    int LoadString(unsigned int nID);

    char* GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);
    char* GetBufferSetLength(int nNewLength);

    const CStringData* GetData() const { return reinterpret_cast<const CStringData*>(m_pchData) - 1; }

private:
    CStringData* Data() { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
    void Init();
    void AllocBuffer(int nLen);
    void Release();
    void CopyBeforeWrite();
    void AllocBeforeWrite(int nLen);
    void AssignCopy(int nSrcLen, const char* pszSrcData);
    void ConcatCopy(int nSrc1Len, const char* pszSrc1, int nSrc2Len, const char* pszSrc2);
    void ConcatInPlace(int nSrcLen, const char* pszSrcData);
    CString Extract(int nFirst, int nCount) const;

    char* m_pchData;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);

// Formats a "%1"-style message into a new text; the engine of FormatMessage and of the
// fault report's argument lists.
CString VZFormatInserts(const char* pszFormat, std::initializer_list<const char*> inserts);
