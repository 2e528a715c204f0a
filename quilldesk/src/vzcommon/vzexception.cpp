/*
 * Records where an exception was thrown and builds its message text; the file name and line are
 * mandatory.
 */
#include "vzcommon/vzexception.h"

#include "vzcommon/vzassert.h"

VZException::VZException(int nDescr, const CString& fileName, int nLine)
    : m_nDescr(nDescr), m_FileName(fileName), m_nLine(nLine), m_bMsgShown(0)
{
    VZASSERT(!(fileName.IsEmpty())&&nLine!=0);
}

// A copy starts out as not shown, even if the original was already displayed.
VZException::VZException(const VZException& rX)
    : m_nDescr(rX.m_nDescr), m_FileName(rX.m_FileName), m_nLine(rX.m_nLine), m_bMsgShown(0)
{
    VZASSERT(!(rX.m_FileName.IsEmpty())&&rX.m_nLine!=0);
}

void VZException::GetErrorMessage(CString& rMessage) const
{
    CString description;
    // Id 0 means no description, so that part of the message stays empty.
    if (m_nDescr != 0)
        description.LoadString(static_cast<unsigned int>(m_nDescr));
    CString head, where;
    head.Format("Error# %d\n", m_nDescr);
    where.Format("\n\nDEBUG info:\n\n   File: \"%s\"\n   Line: %d", static_cast<const char*>(m_FileName), m_nLine);
    rMessage = head + description + where;
}
