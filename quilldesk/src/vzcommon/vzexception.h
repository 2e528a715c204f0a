// The designer's exception family. Each carries the string-table id of its description
// (0 for none) and the source file and line of the throw. The message loop catches them
// and shows each once.
#pragma once

#include "vzcommon/vzstring.h"

class VZException {
public:
    VZException(int nDescr, const CString& fileName, int nLine);
    VZException(const VZException& rX);
    virtual ~VZException() = default;
    VZException& operator=(const VZException&) = delete;

    // "Error# <id>", the description, then the file and line of the throw.
    virtual void GetErrorMessage(CString& rMessage) const;
    // Shows the error message in an ownerless box captioned "Exception"; only once.
    void ShowMessage();

    int GetDescription() const { return m_nDescr; }
    const CString& GetFileName() const { return m_FileName; }
    int GetLine() const { return m_nLine; }
    bool WasShown() const { return m_bMsgShown != 0; }

protected:
    int m_nDescr;
    CString m_FileName;
    int m_nLine;
    int m_bMsgShown;
};

// Raised when an object cannot be created for want of memory; the description names
// the object (string-table entries 1500 to 1539) or is 0.
class VZXMem : public VZException {
public:
    VZXMem(int nDescr, const CString& fileName, int nLine) : VZException(nDescr, fileName, nLine) {}
    VZXMem(const VZXMem& rX) = default;
};

#define VZTHROW(nDescr) throw VZException((nDescr), __FILE__, __LINE__)
#define VZTHROW_MEM(nDescr) throw VZXMem((nDescr), __FILE__, __LINE__)
