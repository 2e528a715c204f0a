/*
 * Ties a dialog definition, a record and a window together, and owns the soft controls, which are
 * made when first asked for and kept in a map by id. Execute or SetPage must supply the window
 * before handles are requested or the object is destroyed. Once the window is up, the pump calls
 * InitControls and then TransferData to show the record; later changes flow back through the
 * controls. CloseDialog ends the work by validating and committing, or by discarding.
 */
#include "vzsdo/softdlg.h"

#include "vzsdo/fieldvalue.h"
#include "vzsdo/multiline.h"
#include "vzsdo/notification.h"
#include "vzsdo/recarray.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softchooser.h"
#include "vzsdo/softctrl.h"
#include "vzsdo/softeditor.h"
#include "vzsdo/softgroup.h"
#include "vzsdo/softpicker.h"
#include "vzsdo/softobjdef.h"
#include "vzsdo/softwindows.h"
#include "vzsdo/value.h"

#include <owl/applicat.h>
#include <owl/framewin.h>

// The record is borrowed and never deleted here. The definition is counted, and the destructor
// gives back the reference.
VZSoftDlg::VZSoftDlg(WORD nDlgID, VZSoftRec* pSoftRec, WORD nHelpID)
    : m_pSoftDlgDef(VZSoftDlgDef::Create(nDlgID)), m_pSoftRec(pSoftRec), m_nHelpID(nHelpID)
{
}

VZSoftDlg::~VZSoftDlg()
{
    VZASSERT(m_pDialog != nullptr);
    // The window was given a pointer to this object, so it goes first, while the controls, the
    // queue and the definition still exist. A property page is left to its sheet.
    if (!m_bWindowNotOwned)
        delete m_pDialog;
    if (m_pCtrlMap) {
        VZPOSITION pos = m_pCtrlMap->GetStartPosition();
        while (pos) {
            WORD nID;
            VZObject* pOb;
            m_pCtrlMap->GetNextAssoc(pos, nID, pOb);
            delete pOb;
        }
        delete m_pCtrlMap;
    }
    // With no pump running, m_Handling is empty and this deletes every notification still in the
    // array.
    ReleaseNotifications();
    // Other holders may still use the definition, so only the release that brings the count to
    // zero deletes it.
    if (m_pSoftDlgDef->Release() == 0)
        delete m_pSoftDlgDef;
}

WORD VZSoftDlg::GetID() const { return m_pSoftDlgDef->GetID(); }
WORD VZSoftDlg::GetTemplateID() const { return m_pSoftDlgDef->GetTemplateID(); }

int VZSoftDlg::Execute(int nMode)
{
    VZASSERT(nMode == 1);
    // The active window owns the dialog; with none, the application's main window.
    TWindow* pParent = TWindow::GetWindowPtr(::GetActiveWindow());
    if (!pParent)
        if (TApplication* pApp = GetApplicationObject())
            pParent = pApp->GetMainWindow();
    m_pDialog = VZSDO_NEW(0, new VZDialog(pParent, GetTemplateID(), this));
    // The member is a plain TWindow because a property page can take the dialog's place, hence the
    // cast. The window object stays after the modal run and is deleted by the destructor.
    const int nResult = static_cast<TDialog*>(m_pDialog)->Execute();
    VZASSERT(nResult != -1);  // the template exists
    return nResult;
}

void VZSoftDlg::SetPage(TWindow* pPage)
{
    m_pDialog = pPage;
    // The flag must be set together with the pointer, or the destructor would delete a page that
    // belongs to the sheet.
    m_bWindowNotOwned = TRUE;
}

int VZSoftDlg::CloseDialog(int nButton)
{
    int nResult = 1;
    switch (nButton) {
    // Commit is reached only when validation answers 1. A result of 0 from either step keeps the
    // window open, while Cancel leaves the result at 1 and lets it close.
    case IDOK: nResult = ValidateControls(FALSE) == 1 ? m_pSoftRec->Commit() : 0; break;
    case IDCANCEL: m_pSoftRec->DiscardChanges(); break;
    default: VZASSERT(!"CloseDialog with OK or Cancel");
    }
    // The view stays attached while the dialog stays open.
    if (nResult != 0)
        GetWinApp()->DetachView(m_pDialog);
    return nResult;
}

// ---- controls

VZSoftCtrl* VZSoftDlg::GetCtrl(WORD nCtrlID)
{
    if (!m_pCtrlMap)
        m_pCtrlMap = VZSDO_NEW(0, new VZMapWordToOb(10));
    VZObject* pOb = nullptr;
    if (m_pCtrlMap->Lookup(nCtrlID, pOb))
        return static_cast<VZSoftCtrl*>(pOb);
    VZSoftCtrl* pCtrl = nullptr;
    // The definition is asked first, then the window, and last the dialog's own id. The latter two
    // get a plain control without a statement, so code that uses m_pStatement must allow for null
    // there.
    if (VZStatement* s = m_pSoftDlgDef->GetCtrlStatement(nCtrlID)) {
        pCtrl = CreateCtrl(nCtrlID, s);
    } else {
        if (nCtrlID == 0)
            return nullptr;
        const BOOL bWindow = m_pDialog && m_pDialog->GetHandle() && ::GetDlgItem(GetHWND(), nCtrlID);
        // A failed lookup is not stored in the map, so an id asked for before the window exists
        // can still be found later.
        if (!bWindow && nCtrlID != GetID())
            return nullptr;
        pCtrl = VZSDO_NEW(0, new VZSoftPlainCtrl(nCtrlID, this, nullptr));
    }
    // From here on the map owns the control, and each later call for this id returns the same
    // object with its cached state.
    m_pCtrlMap->SetAt(nCtrlID, pCtrl);
    return pCtrl;
}

VZSoftCtrl* VZSoftDlg::CreateCtrl(WORD nCtrlID, VZStatement* s)
{
    // The lambda turns the switch into the single expression that VZSDO_NEW is given. PARAM 1
    // names the kind, and a new kind needs its own case here.
    return VZSDO_NEW(0, [&]() -> VZSoftCtrl* {
        switch (s->GetParam(1)) {
        case SD_ICONBUTTON: return new VZSoftBitmapButton(nCtrlID, this, s);
        case SD_LISTVIEW: return new VZSoftListView(nCtrlID, this, s);
        case SD_EDIT: return new VZSoftEdit(nCtrlID, this, s);
        case SD_COMBOBOX: return new VZSoftComboBox(nCtrlID, this, s);
        case SD_GROUP: return new VZSoftGroupCtrl(nCtrlID, this, s);
        case SD_RADIOGROUP: return new VZSoftGroupRadio(nCtrlID, this, s);
        case SD_EDITUPDOWN: return new VZSoftGroupEditUpDown(nCtrlID, this, s);
        case SD_ITEMPICKER: return new VZSoftGroupVoiceFaxPicker(nCtrlID, this, s);
        case SD_ITEMEDITOR: return new VZSoftGroupVoiceFaxEditor(nCtrlID, this, s);
        case SD_APPFILECOMBO: return new VZSoftGroupApplFileCombo(nCtrlID, this, s);
        default: VZASSERT(!"control kind of the factory table"); return nullptr;
        }
    }());
}

VZSoftCtrl* VZSoftDlg::GetGroupCtrl(WORD nCtrlID)
{
    const WORD nGroupID = m_pSoftDlgDef->GetGroupOfSubCtrl(nCtrlID);
    // Group id 0 means that the control belongs to no group.
    return nGroupID ? GetCtrl(nGroupID) : nullptr;
}

VZStatement* VZSoftDlg::GetDataLink(WORD nCtrlID) const
{
    VZSection* pLinks = m_pSoftDlgDef->GetDlgDataLink();
    // PARAM 0 of a DATALINK is the control id, so the search compares that parameter; PARAM 1
    // holds the field id.
    return pLinks ? pLinks->FindByParam(VZ_BODY_LIST, 0, nCtrlID, FALSE) : nullptr;
}

WORD VZSoftDlg::GetCtrlFieldID(WORD nCtrlID) const
{
    VZStatement* pLink = GetDataLink(nCtrlID);
    // Zero stands for "no field", and HasField relies on it.
    return pLink ? pLink->GetParam(1) : 0;
}

// The position, in the record-set field named by the first PARAM, of the first element whose
// text field holds the string of that PARAM; -1 when none. rpLast is the last PARAM, which
// names the element's field. Read without copies: the field stays unedited.
int VZSoftDlg::LinkedPosition(WORD nCtrlID, VZStatement*& rpLast)
{
    auto* pLink = static_cast<VZDataLinkStatement*>(GetDataLink(nCtrlID));
    // The style promises the two PARAM lines read below: the first finds the element, the second
    // names the value in it.
    VZASSERT(pLink != nullptr && pLink->HasStyle(0x002));
    VZASSERT(pLink->GetNbStatements(VZ_BODY_LIST) == 2);
    VZStatement* pFirst = pLink->GetStatement(VZ_BODY_LIST, 0);
    rpLast = pLink->GetStatement(VZ_BODY_LIST, 1);
    VZRecArray* pArray = VZFieldValue(pFirst->GetParam(0), m_pSoftRec).AsRecArray();
    CString name;
    name.LoadString(pFirst->GetOptional(1));
    // The first exact match wins: with the texts "Fax", "Voice", "Voice" and the name "Voice" the
    // answer is 1.
    for (int i = 0; i < pArray->GetSize(); ++i)
        if (VZFieldValue(pFirst->GetOptional(0), pArray->PeekAt(i)).AsText() == name)
            return i;
    return -1;
}

WORD VZSoftDlg::LinkedArrayField(WORD nCtrlID) const
{
    return static_cast<VZDataLinkStatement*>(GetDataLink(nCtrlID))->GetStatement(VZ_BODY_LIST, 0)->GetParam(0);
}

void VZSoftDlg::GetLinkedValue(WORD nCtrlID, WORD nType, SHORT& rValue)
{
    VZASSERT(nType == 1);
    VZStatement* pLast = nullptr;
    const int nPos = LinkedPosition(nCtrlID, pLast);
    // Reading needs the element to exist, since rValue has no other source. Writing accepts a
    // missing element and does nothing.
    VZASSERT(nPos >= 0);
    VZRecArray* pArray = VZFieldValue(LinkedArrayField(nCtrlID), m_pSoftRec).AsRecArray();
    rValue = VZFieldValue(pLast->GetParam(0), pArray->PeekAt(nPos)).AsInt16();
}

void VZSoftDlg::SetLinkedValue(WORD nCtrlID, WORD nType, SHORT nValue)
{
    VZASSERT(nType == 1);
    VZStatement* pLast = nullptr;
    const int nPos = LinkedPosition(nCtrlID, pLast);
    if (nPos < 0)
        return;  // no element of that name: nothing keeps the value
    VZFieldValue field(LinkedArrayField(nCtrlID), m_pSoftRec);
    // The change is made in a copy of the array and put back with SetRecArray, so it passes
    // through the field. Writing through PeekAt would go around that.
    VZRecArray changes(field.AsRecArray());
    // Unlike PeekAt, GetAt hands over a record that this method has to delete, and it may do so
    // only after the array has been given back to the field.
    VZSoftRec* pCopy = changes.GetAt(nPos);
    VZFieldValue(pLast->GetParam(0), pCopy).SetInt16(nValue);
    field.SetRecArray(changes);
    delete pCopy;  // the field's array took the change
}

// ---- windows

HWND VZSoftDlg::GetHWND() const
{
    // The window must have been created. GetCtrl tests the handle before it calls this, because it
    // may be asked earlier.
    VZASSERT(m_pDialog != nullptr && m_pDialog->GetHandle() != nullptr);
    return m_pDialog->GetHandle();
}

HWND VZSoftDlg::GetCtrlHWND(WORD nCtrlID) const
{
    // The dialog's own id is not that of a child window, so it has to be caught before GetDlgItem.
    if (nCtrlID == GetID())
        return GetHWND();
    HWND hwnd = ::GetDlgItem(GetHWND(), nCtrlID);
    VZASSERT(hwnd != nullptr);
    return hwnd;
}

BOOL VZSoftDlg::WinCtrlHasStyle(HWND hwnd, DWORD dwStyle) const
{
    // A zero mask would match every window.
    VZASSERT(dwStyle != 0);
    const DWORD dwWindow = static_cast<DWORD>(::GetWindowLongPtr(hwnd, GWL_STYLE));
    // Every bit of the mask must be set: with mask 0x3, low bits of 2 give 2 and fail, low bits of
    // 3 pass.
    return (dwWindow & dwStyle) == dwStyle;
}

BOOL VZSoftDlg::WinCtrlHasStyle(WORD nCtrlID, DWORD dwStyle) const
{
    return WinCtrlHasStyle(GetCtrlHWND(nCtrlID), dwStyle);
}

// ---- the controls together

template <class Fn>
void VZSoftDlg::ForEachSoftControl(Fn fn)
{
    VZSection* pControls = m_pSoftDlgDef->GetFirstSection(SD_SOFTCONTROL);
    if (!pControls)
        return;
    // GetCtrl makes a control on first use, so the first pass also creates those not yet asked
    // for.
    for (int i = 0; i < pControls->GetNbStatements(VZ_BODY_LIST); ++i)
        if (VZSoftCtrl* pCtrl = GetCtrl(pControls->GetStatement(VZ_BODY_LIST, i)->GetParam(0)))
            fn(pCtrl);
}

template <class Fn>
void VZSoftDlg::ForEachDataLinkCtrl(Fn fn)
{
    VZSection* pLinks = m_pSoftDlgDef->GetDlgDataLink();
    if (!pLinks)
        return;
    for (int i = 0; i < pLinks->GetNbStatements(VZ_BODY_LIST); ++i) {
        // A DATALINK whose control the window lacks has nothing to show or check.
        VZSoftCtrl* pCtrl = GetCtrl(pLinks->GetStatement(VZ_BODY_LIST, i)->GetParam(0));
        if (pCtrl && !fn(pCtrl))
            return;
    }
}

void VZSoftDlg::InitControls()
{
    // The pump calls this before TransferData, and again each time a page is activated, so every
    // Init must bear being repeated.
    ForEachSoftControl([](VZSoftCtrl* pCtrl) { pCtrl->Init(); });
}

void VZSoftDlg::RefreshControls()
{
    ForEachSoftControl([](VZSoftCtrl* pCtrl) { pCtrl->Refresh(); });
}

int VZSoftDlg::TransferData(int nDirection)
{
    VZASSERT(nDirection == FieldToCtrl);
    VZSection* pLinks = m_pSoftDlgDef->GetDlgDataLink();
    ForEachDataLinkCtrl([this](VZSoftCtrl* pCtrl) {
        pCtrl->Transfer(FieldToCtrl);
        // Pumping after each control runs the reactions to its value before the next field is
        // shown. This call is nested in the pump that handles the init notification.
        ProcessNotifications();
        return true;
    });
    // The count is that of the DATALINK lines, including those without a control: 5 lines with one
    // control missing still give 5.
    return pLinks ? pLinks->GetNbStatements(VZ_BODY_LIST) : 0;
}

BOOL VZSoftDlg::ValidateControls(BOOL bQuiet)
{
    BOOL bValid = TRUE;
    ForEachDataLinkCtrl([&](VZSoftCtrl* pCtrl) {
        // An answer other than 1 counts as invalid and ends the walk, so the controls after the
        // first invalid one are not checked. Without DATALINKs the result stays TRUE.
        bValid = pCtrl->Validate(bQuiet) == 1;
        return bValid != FALSE;
    });
    return bValid;
}

void VZSoftDlg::ShowHelp() { GetWinApp()->ShowHelp(m_nHelpID); }
