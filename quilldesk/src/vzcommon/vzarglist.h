// The message or log text of one fault report: a string-table entry whose "%1", "%2", ...
// inserts take the texts that follow the id, in order.
#pragma once

#include "vzcommon/vzstring.h"

#include <initializer_list>

class VZArgList {
public:
    template <class... Args>
    explicit VZArgList(int nId, const Args&... inserts) : VZArgList(nId, {static_cast<const char*>(inserts)...}, 0)
    {
    }
    VZArgList(const VZArgList&) = delete;
    VZArgList& operator=(const VZArgList&) = delete;

    int GetId() const { return m_nId; }
    // Empty when the entry is missing.
    const char* GetText() const { return m_text; }

private:
    VZArgList(int nId, std::initializer_list<const char*> inserts, int);

    int m_nId;
    CString m_text;
};
