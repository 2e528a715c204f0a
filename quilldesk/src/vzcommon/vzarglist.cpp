/*
 * Loads the format and fills its inserts once, at construction, so later reads return stored text.
 */
#include "vzcommon/vzarglist.h"

VZArgList::VZArgList(int nId, std::initializer_list<const char*> inserts, int) : m_nId(nId)
{
    CString format;
    if (format.LoadString(static_cast<unsigned int>(nId)))
        m_text = VZFormatInserts(format, inserts);
}
