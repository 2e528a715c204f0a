// "Tessavone.PwdEncoder": encodes a password for the designer's hand-over.
#pragma once

#include "com/unknown.h"

inline constexpr OLECHAR kPwdEncoderProgId[] = u"Tessavone.PwdEncoder";

struct IPwdEncoder : IUnknown {
    static constexpr IID iid{0x3C0E5A04, 0x8D41, 0x4F7A, {0x9B, 0x31, 0x5E, 0x72, 0x11, 0xA4, 0x0C, 0x01}};
    virtual HRESULT Encode(BSTR password, BSTR* encoded) = 0;
};
