// Wide strings as objects hand them over: a BSTR is a NUL-terminated UTF-16 text with
// its byte length stored just before the first character. A null BSTR is the empty
// text. `Bstr` owns one; the conversions use UTF-8 as the narrow encoding.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "com/types.h"

BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
INT SysReAllocString(BSTR* target, LPCOLESTR text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace quill::com {

std::u16string Widen(std::string_view utf8);
std::string Narrow(std::u16string_view wide);
// A null pointer reads as the empty text.
inline std::u16string_view View(LPCOLESTR text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}
inline std::string Narrow(LPCOLESTR text) { return Narrow(View(text)); }
// A BSTR with its stored length, so embedded NULs survive.
inline std::u16string_view BstrView(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

BSTR AllocBstr(std::u16string_view text);
BSTR AllocBstr(std::string_view utf8);

// Overwrites a text that held a secret (a password, a session ID) and empties it. Freeing a
// BSTR overwrites it as well, so a Bstr needs no such call.
void WipeText(std::u16string& text);
void WipeText(std::string& text);

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : s_(AllocBstr(text)) {}
    explicit Bstr(std::string_view utf8) : s_(AllocBstr(utf8)) {}
    explicit Bstr(const char* utf8) : s_(AllocBstr(std::string_view(utf8 ? utf8 : ""))) {}
    Bstr(const Bstr& o) : s_(o.s_ ? AllocBstr(o.view()) : nullptr) {}
    Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Bstr& operator=(Bstr o) noexcept
    {
        std::swap(s_, o.s_);
        return *this;
    }
    ~Bstr() { SysFreeString(s_); }

    static Bstr Adopt(BSTR s)
    {
        Bstr b;
        b.s_ = s;
        return b;
    }
    BSTR get() const { return s_; }
    operator BSTR() const { return s_; }
    BSTR* put()
    {
        SysFreeString(std::exchange(s_, nullptr));
        return &s_;
    }
    BSTR detach() { return std::exchange(s_, nullptr); }
    bool empty() const { return SysStringLen(s_) == 0; }
    std::u16string_view view() const { return s_ ? std::u16string_view(s_, SysStringLen(s_)) : std::u16string_view(); }
    std::string utf8() const { return Narrow(view()); }

private:
    BSTR s_ = nullptr;
};

}  // namespace quill::com
