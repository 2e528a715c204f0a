// Device contexts, paint device contexts and pattern brushes of the palette layer.
#include "vzcommon/vzassert.h"
#include "vzcommon/vzbitmap.h"
#include "vzcommon/vzwnd.h"

#include "vzcommon/msgbox.h"

#include <set>
#include <string>

void VZReportGdiFailure(const char* what)
{
    // Once per kind: a failing bitmap would otherwise ask at every repaint.
    static std::set<std::string> reported;
    // The insertion fails for a text already in the set, so "bitmap" and "device context" each
    // bring up one box per run of the program.
    if (!reported.insert(what).second)
        return;
    MessageBoxPrintf("Unable to create %s", "Error!", MB_ICONEXCLAMATION, what);
}

VZDC::~VZDC()
{
    // The objects that were replaced belong to whoever selected them first.
    if (m_pOldBitmap) {
        // Without this the wrapper's destructor would delete a bitmap that belongs to someone
        // else.
        m_pOldBitmap->Detach();
        delete m_pOldBitmap;
    }
    delete m_pOldObject;
    if (m_bOwnsDC && m_hDC)
        ::DeleteDC(m_hDC);
}

BOOL VZDC::CreateCompatibleDC(VZDC* pDC)
{
    // Only a context compatible with the screen is supported, so the argument must be null.
    VZASSERT(pDC == 0);
    VZASSERT(m_hDC == 0);
    m_hDC = ::CreateCompatibleDC(nullptr);
    if (!m_hDC) {
        VZReportGdiFailure("device context");
        return FALSE;
    }
    m_bOwnsDC = true;
    return TRUE;
}

COLORREF VZDC::SetBkColor(COLORREF cr) { return ::SetBkColor(m_hDC, cr); }
COLORREF VZDC::SetTextColor(COLORREF cr) { return ::SetTextColor(m_hDC, cr); }

VZBitmap* VZDC::SelectBitmap(VZBitmap* pBitmap)
{
    if (!m_pOldBitmap)
        m_pOldBitmap = new VZBitmap;
    m_pOldBitmap->Detach();
    m_pOldBitmap->m_hObject = static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr));
    return m_pOldBitmap;
}

// The returned wrapper belongs to this VZDC and is reused by the next call. Passing it back
// restores the old object, because its handle is read before it is overwritten.
VZGdiObject* VZDC::SelectObject(const VZGdiObject* pObject)
{
    if (!m_pOldObject)
        m_pOldObject = new VZGdiObject;
    m_pOldObject->m_hObject = ::SelectObject(m_hDC, pObject ? pObject->m_hObject : nullptr);
    return m_pOldObject;
}

VZPaintDC::VZPaintDC(VZWnd* pWnd) : m_pWnd(pWnd), m_ps{}
{
    VZASSERT(::IsWindow(pWnd->m_hWnd));
    m_hDC = ::BeginPaint(pWnd->m_hWnd, &m_ps);
}

VZPaintDC::~VZPaintDC()
{
    ::EndPaint(m_pWnd->m_hWnd, &m_ps);
    // EndPaint has already released the context, so the base destructor must not find the handle.
    m_hDC = nullptr;
}

VZBrush::~VZBrush()
{
    if (m_hObject)
        ::DeleteObject(m_hObject);
}

BOOL VZBrush::CreatePatternBrush(VZBitmap* pBitmap)
{
    m_hObject = ::CreatePatternBrush(pBitmap->m_hObject);
    VZASSERT(m_hObject != 0);
    return m_hObject != nullptr;
}
