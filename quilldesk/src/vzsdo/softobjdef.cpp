/*
 * Reads record, property sheet and dialog definitions from resources and keeps them as arrays of
 * sections. The base class drives the loading: for each section token it asks the subclass whether
 * the section may come now, creates it, hands it over for storage and reads it, and at the end
 * asks whether anything required is absent. Record definitions are shared through a cache keyed by
 * ID, while property sheet and dialog definitions are loaded anew by each Create. All three
 * creation functions add a reference for the caller.
 */
#include "vzsdo/softobjdef.h"

#include "vzsdo/resnav.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/sdostrings.h"
#include "vzsdo/softrec.h"

namespace {

// Record definitions alive now, by id. Made before any record exists and never deleted.
VZMapWordToOb& Cache()
{
    static VZMapWordToOb* s_pCache = new VZMapWordToOb(10);
    return *s_pCache;
}

} // namespace

// ---- VZSoftObjDef

VZSoftObjDef::~VZSoftObjDef()
{
    // Destroying a definition that is still referenced would leave its holders with a dangling
    // pointer.
    VZASSERT(m_nRefCount == 0);
}

int VZSoftObjDef::Release()
{
    VZASSERT(m_nRefCount > 0);
    // Only counts. The object is not deleted here, so the caller has to act on a result of 0.
    return --m_nRefCount;
}

// The base versions of these methods only assert: loading relies on each concrete definition
// overriding them.
void VZSoftObjDef::Finish() { VZASSERT(!"Finish of the definition base class"); }
VZSectionArray* VZSoftObjDef::GetSections(WORD) const
{
    VZASSERT(!"GetSections of the definition base class");
    return nullptr;
}
void VZSoftObjDef::AddSection(VZSection*, WORD) { VZASSERT(!"AddSection of the definition base class"); }
void VZSoftObjDef::CheckSectionOrder(WORD) { VZASSERT(!"CheckSectionOrder of the definition base class"); }

void VZSoftObjDef::Load()
{
    VZResNav nav(m_nID, VZSoftObj::GetInstance());
    Load(nav);
}

void VZSoftObjDef::Load(VZResNav& nav)
{
    // Each pass starts on a section token and must end on that section's end mark; GetNextToken
    // then steps to the next section or to SD_END. A section that read too little or too much is
    // caught by the assertion before its remains are taken for a new section.
    for (WORD t = nav.GetCurrentToken(); t != SD_END; t = nav.GetNextToken()) {
        CheckSectionOrder(t);
        CreateSection(t, nav);
        VZASSERT(nav.GetCurrentToken() == SD_ENDBLOCK);
    }
    // Runs only after the last section, because the order checks cannot notice a required section
    // that never came.
    Finish();
}

void VZSoftObjDef::CreateSection(WORD wSectionToken, VZResNav& nav)
{
    VZSection* pSection = nullptr;
    switch (wSectionToken) {
    case SD_REFERENCES: pSection = VZSDO_NEW(IDS_SDO_NEW_REFERENCES, new VZReferencesSection); break;
    case SD_DATA: pSection = VZSDO_NEW(IDS_SDO_NEW_DATA, new VZDataSection); break;
    case SD_VERIFICATION: pSection = VZSDO_NEW(IDS_SDO_NEW_VERIFICATION, new VZVerificationSection); break;
    case SD_DLGDATALINK: pSection = VZSDO_NEW(IDS_SDO_NEW_DLGDATALINK, new VZDlgDataLinkSection); break;
    case SD_SOFTCONTROL: pSection = VZSDO_NEW(IDS_SDO_NEW_SOFTCONTROL, new VZSoftControlSection); break;
    case SD_NOTIFICATION: pSection = VZSDO_NEW(IDS_SDO_NEW_NOTIFICATION, new VZNotificationSection); break;
    default: VZASSERT(!"word in section position is a section token");
    }
    // The section joins its array before it is read, so the definition already owns it and its
    // destructor frees it however the reading ends. The "done" flags are therefore set when a
    // section is begun, not when it is complete.
    AddSection(pSection, wSectionToken);
    pSection->Read(nav);
    pSection->CheckEnd();
}

void VZSoftObjDef::Append(VZSectionArray*& rpArray, VZSection* pSection)
{
    // Arrays are made on first use, so a null array means the definition has no section of that
    // type.
    if (!rpArray)
        rpArray = VZSDO_NEW(IDS_SDO_NEW_SECTIONARRAY, new VZSectionArray);
    rpArray->Add(pSection);
}

void VZSoftObjDef::DeleteSections(VZSectionArray*& rpArray)
{
    if (!rpArray)
        return;
    // The sections are deleted one by one before the array that lists them. Clearing the pointer
    // afterwards makes a second call harmless.
    for (int i = 0; i < rpArray->GetSize(); ++i)
        delete rpArray->GetSection(i);
    delete rpArray;
    rpArray = nullptr;
}

VZSection* VZSoftObjDef::GetFirstSection(WORD wSectionToken) const
{
    VZSectionArray* pArray = GetSections(wSectionToken);
    return pArray && pArray->GetSize() > 0 ? pArray->GetSection(0) : nullptr;
}

VZSection* VZSoftObjDef::FindSectionByHeader(WORD wSectionToken, const VZStatement& key) const
{
    VZSectionArray* pArray = GetSections(wSectionToken);
    if (!pArray)
        return nullptr;
    // Sections are tried in definition order and one equal header is enough, so if two sections
    // carry the same header statement the earlier one is found.
    for (int i = 0; i < pArray->GetSize(); ++i) {
        VZSection* pSection = pArray->GetSection(i);
        for (int h = 0; h < pSection->GetNbStatements(VZ_HEADER_LIST); ++h)
            if (key.IsEqual(*pSection->GetStatement(VZ_HEADER_LIST, h)))
                return pSection;
    }
    return nullptr;
}

// ---- VZSoftRecDef

VZSoftRecDef::~VZSoftRecDef()
{
    DeleteSections(m_pReferencesSections);
    DeleteSections(m_pDataSections);
    DeleteSections(m_pVerificationSections);
    VZObject* pOb = nullptr;
    // The comparison with this matters for a definition that was never entered, such as one whose
    // loading failed: it must not remove an entry that belongs to another object with the same ID.
    if (Cache().Lookup(m_nID, pOb) && pOb == this)
        Cache().RemoveKey(m_nID);
}

VZSoftRecDef* VZSoftRecDef::GetCached(WORD nID)
{
    VZObject* pOb = nullptr;
    VZSoftRecDef* pDef;
    if (Cache().Lookup(nID, pOb)) {
        pDef = static_cast<VZSoftRecDef*>(pOb);
    } else {
        // Nothing is entered for a definition that cannot be loaded.
        pDef = LoadNew(VZSDO_NEW(IDS_SDO_NEW_SOFTRECDEF, new VZSoftRecDef(nID)));
        Cache().SetAt(nID, pDef);
    }
    // Taken on both paths, so each call needs its own Release. Two calls with the same ID give the
    // same object with two references added.
    pDef->AddRef();
    return pDef;
}

// Asks without loading anything and without adding a reference, so the answer does not keep the
// definition alive.
BOOL VZSoftRecDef::IsCached(WORD nID)
{
    VZObject* pOb = nullptr;
    return Cache().Lookup(nID, pOb);
}

void VZSoftRecDef::CheckSectionOrder(WORD t)
{
    // References come once and first, then data, then verification. References, data, data,
    // verification passes, while data at the start stops at the assertion because
    // m_bReferencesDone is still false.
    switch (t) {
    case SD_REFERENCES: VZASSERT(!m_bReferencesDone && !m_bDataDone); break;
    case SD_DATA: VZASSERT(m_bReferencesDone); break;
    case SD_VERIFICATION: VZASSERT(m_bReferencesDone && m_bDataDone); break;
    default: VZASSERT(!"section a record definition does not hold");
    }
}

void VZSoftRecDef::AddSection(VZSection* pSection, WORD t)
{
    switch (t) {
    case SD_REFERENCES: Append(m_pReferencesSections, pSection); m_bReferencesDone = TRUE; break;
    case SD_DATA: Append(m_pDataSections, pSection); m_bDataDone = TRUE; break;
    case SD_VERIFICATION: Append(m_pVerificationSections, pSection); break;
    default: VZASSERT(!"section a record definition does not hold");
    }
}

VZSectionArray* VZSoftRecDef::GetSections(WORD t) const
{
    switch (t) {
    case SD_REFERENCES: return m_pReferencesSections;
    case SD_DATA: return m_pDataSections;
    case SD_VERIFICATION: return m_pVerificationSections;
    default: VZASSERT(!"section a record definition does not hold"); return nullptr;
    }
}

// Verification sections are optional; references and data are not.
void VZSoftRecDef::Finish() { VZASSERT(m_bReferencesDone && m_bDataDone); }

VZFieldStatement* VZSoftRecDef::GetFieldStatement(WORD nFieldID) const
{
    VZSection* pData = GetData();
    VZASSERT(pData != nullptr);
    return static_cast<VZFieldStatement*>(pData->FindByParam(VZ_BODY_LIST, 0, nFieldID, TRUE));
}

WORD VZSoftRecDef::GetNativeType(WORD nFieldID) const
{
    // Parameter 1 of the field's statement is its type. The statement is used without a null test,
    // so the field must be one that the data section declares.
    return GetFieldStatement(nFieldID)->GetParam(1);
}

void VZSoftRecDef::ResolveSoftDlg(WORD nDlgID, WORD nHelpID, WORD& rDlgID, WORD& rHelpID) const
{
    // An explicit dialog must bring its own help ID. With dialog ID 0, both IDs come from the
    // SOFTDLG line of the references and nHelpID is ignored, so a dialog is not paired with the
    // help of another.
    if (nDlgID != 0) {
        VZASSERT(nHelpID != 0);
        rDlgID = nDlgID;
        rHelpID = nHelpID;
        return;
    }
    VZSection* pRefs = GetReferences();
    VZASSERT(pRefs != nullptr);
    VZStatement* pSoftDlg = pRefs->FindByType(VZ_BODY_LIST, SD_SOFTDLG);
    rDlgID = pSoftDlg->GetParam(0);
    rHelpID = pSoftDlg->GetParam(1);
}

WORD VZSoftRecDef::GetPropSheetID() const
{
    VZSection* pRefs = GetReferences();
    VZASSERT(pRefs != nullptr);
    return pRefs->FindByType(VZ_BODY_LIST, SD_PROPSHEET)->GetParam(0);
}

// ---- VZSoftPropSheetDef

VZSoftPropSheetDef::~VZSoftPropSheetDef()
{
    DeleteSections(m_pReferencesSections);
}

VZSoftPropSheetDef* VZSoftPropSheetDef::Create(WORD nID)
{
    // Not cached: two calls with the same ID give two independent definitions, each with its own
    // reference to release.
    VZSoftPropSheetDef* pDef = LoadNew(VZSDO_NEW(IDS_SDO_NEW_PROPSHEETDEF, new VZSoftPropSheetDef(nID)));
    pDef->AddRef();
    return pDef;
}

void VZSoftPropSheetDef::CheckSectionOrder(WORD t)
{
    // A property sheet definition consists of exactly one references section: another type or a
    // second one stops here, and Finish catches a definition with none.
    VZASSERT(t == SD_REFERENCES);
    VZASSERT(!m_bReferencesDone);
}

void VZSoftPropSheetDef::AddSection(VZSection* pSection, WORD t)
{
    VZASSERT(t == SD_REFERENCES);
    Append(m_pReferencesSections, pSection);
    m_bReferencesDone = TRUE;
}

VZSectionArray* VZSoftPropSheetDef::GetSections(WORD t) const
{
    VZASSERT(t == SD_REFERENCES);
    return m_pReferencesSections;
}

void VZSoftPropSheetDef::Finish() { VZASSERT(m_bReferencesDone); }

// ---- VZSoftDlgDef

VZSoftDlgDef::~VZSoftDlgDef()
{
    DeleteSections(m_pReferencesSections);
    DeleteSections(m_pSoftControlSections);
    DeleteSections(m_pDDLSections);
    DeleteSections(m_pNotifSections);
}

VZSoftDlgDef* VZSoftDlgDef::Create(WORD nID)
{
    VZSoftDlgDef* pDef = LoadNew(VZSDO_NEW(IDS_SDO_NEW_SOFTDLGDEF, new VZSoftDlgDef(nID)));
    pDef->AddRef();
    return pDef;
}

void VZSoftDlgDef::CheckSectionOrder(WORD t)
{
    // References come once and first, then the controls. Data links and notifications may follow
    // in either order and repeat, but only after the controls have been given.
    switch (t) {
    case SD_REFERENCES: VZASSERT(!m_bReferencesDone && !m_bSoftControlDone); break;
    case SD_SOFTCONTROL: VZASSERT(m_bReferencesDone); break;
    case SD_DLGDATALINK:
    case SD_NOTIFICATION: VZASSERT(m_bReferencesDone && m_bSoftControlDone); break;
    default: VZASSERT(!"section a dialog definition does not hold");
    }
}

void VZSoftDlgDef::AddSection(VZSection* pSection, WORD t)
{
    switch (t) {
    case SD_REFERENCES: Append(m_pReferencesSections, pSection); m_bReferencesDone = TRUE; break;
    case SD_SOFTCONTROL: Append(m_pSoftControlSections, pSection); m_bSoftControlDone = TRUE; break;
    case SD_DLGDATALINK: Append(m_pDDLSections, pSection); break;
    case SD_NOTIFICATION: Append(m_pNotifSections, pSection); break;
    default: VZASSERT(!"section a dialog definition does not hold");
    }
}

VZSectionArray* VZSoftDlgDef::GetSections(WORD t) const
{
    switch (t) {
    case SD_REFERENCES: return m_pReferencesSections;
    case SD_SOFTCONTROL: return m_pSoftControlSections;
    case SD_DLGDATALINK: return m_pDDLSections;
    case SD_NOTIFICATION: return m_pNotifSections;
    default: VZASSERT(!"section a dialog definition does not hold"); return nullptr;
    }
}

// Data links and notifications may be absent, so only the two required sections are checked.
void VZSoftDlgDef::Finish() { VZASSERT(m_bReferencesDone && m_bSoftControlDone); }

WORD VZSoftDlgDef::GetTemplateID() const
{
    VZSection* pRefs = GetReferences();
    VZASSERT(pRefs != nullptr);
    return pRefs->FindByType(VZ_BODY_LIST, SD_DLGRES)->GetParam(0);
}

VZStatement* VZSoftDlgDef::GetCtrlStatement(WORD nCtrlID) const
{
    VZSection* pControls = GetFirstSection(SD_SOFTCONTROL);
    VZASSERT(pControls != nullptr);
    for (int i = 0; i < pControls->GetNbStatements(VZ_BODY_LIST); ++i) {
        VZStatement* s = pControls->GetStatement(VZ_BODY_LIST, i);
        VZASSERT(s->GetType() == SD_PLAINCTRL || s->GetType() == SD_GROUPCTRL);
        // Matches the IDs of plain controls and of groups, not those of a group's members; for a
        // member, GetGroupOfSubCtrl gives the group's ID, which can then be looked up here. Null
        // means no statement has the ID.
        if (s->GetParam(0) == nCtrlID)
            return s;
    }
    return nullptr;
}

WORD VZSoftDlgDef::GetGroupOfSubCtrl(WORD nCtrlID) const
{
    if (!m_pSoftControlSections)
        return 0;
    for (int n = 0; n < m_pSoftControlSections->GetSize(); ++n) {
        VZSection* pSection = m_pSoftControlSections->GetSection(n);
        for (int i = 0; i < pSection->GetNbStatements(VZ_BODY_LIST); ++i) {
            VZStatement* s = pSection->GetStatement(VZ_BODY_LIST, i);
            if (s->GetType() != SD_GROUPCTRL)
                continue;
            auto* pGroup = static_cast<VZGroupCtrlStatement*>(s);
            // The member's ID is searched in the group's own list, and the answer is the ID of the
            // group. A miss moves on to the next group, and 0 at the end means the control belongs
            // to none, so 0 cannot serve as a group ID.
            if (pGroup->FindByParam(VZ_BODY_LIST, 0, nCtrlID, FALSE))
                return pGroup->GetParam(0);
        }
    }
    return 0;
}
