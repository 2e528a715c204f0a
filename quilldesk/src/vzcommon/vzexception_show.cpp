// Showing an exception needs the window layer; the rest of the family does not.
#include "vzcommon/vzassert.h"
#include "vzcommon/vzexception.h"

#include <windows.h>

void VZException::ShowMessage()
{
    VZASSERT(m_bMsgShown==0);
    CString text;
    GetErrorMessage(text);
    MessageBox(nullptr, text, "Exception", MB_OK);
    m_bMsgShown = 1;
}
