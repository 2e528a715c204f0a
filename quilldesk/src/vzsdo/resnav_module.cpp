// The reader over a definition resource of a module: the platform's resource calls.
#include "vzsdo/resnav.h"

#include "vzsdo/sdostrings.h"
#include "vzcommon/VZafx.h"
#include "vzcommon/vzexception.h"

VZResNav::VZResNav(WORD nDefID, HINSTANCE hModule) : m_nDefID(nDefID), m_hModule(hModule)
{
    // Each step runs only when the one before gave a handle, so a failure leaves m_pbData null and
    // ends in the throw.
    m_hResInfo = ::FindResourceA(hModule, MAKEINTRESOURCE(nDefID), RT_RCDATA);
    if (m_hResInfo)
        m_hResData = ::LoadResource(hModule, m_hResInfo);
    if (m_hResData)
        m_pbData = static_cast<const BYTE*>(::LockResource(m_hResData));
    if (m_pbData) {
        m_dwSize = ::SizeofResource(hModule, m_hResInfo);
        return;
    }
    // The destructor does not run for an object whose constructor throws, so the handle is
    // released here.
    if (m_hResData)
        ::FreeResource(m_hResData);
    throw VZException(IDS_SDO_CANNOT_LOAD_RESOURCE, __FILE__, __LINE__);
}

VZResNav::~VZResNav()
{
    if (m_hResData)
        ::FreeResource(m_hResData);
}
