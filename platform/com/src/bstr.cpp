// BSTR storage: a 32-bit byte count, then the characters and a terminating NUL.
#include "com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// Builds length-prefixed strings and converts text between UTF-8 and UTF-16. Every allocation goes
// through Allocate, which hands out a pointer just past the byte count; HeaderOf steps back over
// that count for the length queries and for SysFreeString, so these take only null or a pointer
// that Allocate made. AllocBstr chains the two halves: it widens UTF-8, copies the result into a
// BSTR and wipes the copy in between.
struct Header {
    std::uint32_t bytes;
};

BSTR Allocate(std::size_t bytes)
{
    // The count sits in the four bytes right before the text; the block is aligned for it.
    if (bytes > 0x7FFFFFF0u) return nullptr;
    // The three extra bytes keep a string with an odd byte count terminated. With 3 bytes of text,
    // the zeros fill offsets 3 to 5, so the half-filled second character is completed and a whole
    // NUL follows it.
    auto* block = static_cast<char*>(std::malloc(sizeof(Header) + bytes + sizeof(OLECHAR) + 1));
    if (!block) return nullptr;
    reinterpret_cast<Header*>(block)->bytes = static_cast<std::uint32_t>(bytes);
    char* text = block + sizeof(Header);
    std::memset(text + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(text);
}

Header* HeaderOf(BSTR s) { return reinterpret_cast<Header*>(reinterpret_cast<char*>(s) - sizeof(Header)); }

}  // namespace

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    // The product is taken in size_t, so a huge length reaches the limit in Allocate instead of
    // wrapping in 32 bits. A null text yields a zero-filled string of the asked length for the
    // caller to fill.
    BSTR s = Allocate(std::size_t(length) * sizeof(OLECHAR));
    if (s && text) std::memcpy(s, text, std::size_t(length) * sizeof(OLECHAR));
    else if (s) std::memset(s, 0, std::size_t(length) * sizeof(OLECHAR));
    return s;
}

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<OLECHAR>::length(text)));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length)
{
    // The length counts bytes here, not characters, and the bytes are copied unconverted.
    BSTR s = Allocate(length);
    if (s && bytes) std::memcpy(s, bytes, length);
    else if (s) std::memset(s, 0, length);
    return s;
}

INT SysReAllocString(BSTR* target, LPCOLESTR text)
{
    if (!target) return FALSE;
    // The new string is made before the old one is freed, so the text may lie inside the old
    // string, and a failed allocation leaves the target as it was. A null text frees the old
    // string and stores null, which counts as success.
    BSTR fresh = SysAllocString(text);
    if (text && !fresh) return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text)
{
    // Passwords and session IDs travel as BSTRs: none is left behind in freed memory.
    if (!text) return;
    // The count is read as an argument before the wipe clears it; after this line the length is
    // gone.
    explicit_bzero(HeaderOf(text), sizeof(Header) + SysStringByteLen(text));
    std::free(HeaderOf(text));
}

UINT SysStringByteLen(BSTR text) { return text ? HeaderOf(text)->bytes : 0; }

// An odd trailing byte is not counted: 5 bytes give a length of 2.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace quill::com {

std::u16string Widen(std::string_view in)
{
    std::u16string out;
    // No input yields more units than it has bytes (four bytes make at most two units), so the
    // buffer does not grow midway.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        auto c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        std::size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
        else { out.push_back(u'\xFFFD'); ++i; continue; }
        // A sequence cut off by the end of the input is refused before its missing bytes are read.
        bool ok = i + n <= in.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            auto cc = static_cast<unsigned char>(in[i + k]);
            if ((cc >> 6) != 2) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // An overlong form ("/" as C0 AF) is not a character: it would hide "/", "." or NUL
        // from a check made on the bytes.
        static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kShortest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Bytes that are not UTF-8 (a legacy 8-bit text) keep their Latin-1 meaning.
            out.push_back(static_cast<char16_t>(c));
            // Only the lead byte is consumed, so the next one is judged afresh: C3 41 becomes
            // U+00C3 and then "A".
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

std::string Narrow(std::u16string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Half of a surrogate pair on its own has no UTF-8 form and becomes the replacement
            // character, EF BF BD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

BSTR AllocBstr(std::u16string_view text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

BSTR AllocBstr(std::string_view utf8)
{
    std::u16string wide = Widen(utf8);
    BSTR s = AllocBstr(std::u16string_view(wide));
    WipeText(wide);
    return s;
}

void WipeText(std::u16string& text)
{
    // A plain memset could be optimised away, as the text is not read again. The wipe comes before
    // clear(), which sets the size it needs to zero.
    explicit_bzero(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

void WipeText(std::string& text)
{
    explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace quill::com
