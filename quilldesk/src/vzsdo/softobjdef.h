// Loaded definitions: a definition resource read into its sections, sorted by kind, with a
// reference count. Record definitions are shared through a cache by id for as long as a
// record of the id lives; dialog and property-sheet definitions are loaded per use.
#pragma once

#include "vzsdo/multiline.h"

class VZResNav;
class VZFieldStatement;
class VZSoftDlg;
class VZSoftPropSheet;
class VZSoftRec;

class VZSoftObjDef : public VZObject {
public:
    ~VZSoftObjDef() override;

    WORD GetID() const { return m_nID; }
    int AddRef() { return ++m_nRefCount; }
    int Release();
    int GetRefCount() const { return m_nRefCount; }

    // End-of-definition check of the kind.
    virtual void Finish();
    // The sections of a kind in file order, or null when none was read.
    virtual VZSectionArray* GetSections(WORD wSectionToken) const;
    virtual void AddSection(VZSection* pSection, WORD wSectionToken);
    // Reads the resource of the definition id from the program's own module.
    virtual void Load();
    virtual void CreateSection(WORD wSectionToken, VZResNav& nav);
    virtual void CheckSectionOrder(WORD wSectionToken);

    // Reads the definition from a reader the caller made (words not held by a module).
    void Load(VZResNav& nav);

    VZSection* FindSectionByHeader(WORD wSectionToken, const VZStatement& key) const;
    // The first section of a kind, or null.
    VZSection* GetFirstSection(WORD wSectionToken) const;

protected:
    explicit VZSoftObjDef(WORD nID) : m_nID(nID) {}
    // Appends to the kind's array, creating it on first use.
    static void Append(VZSectionArray*& rpArray, VZSection* pSection);
    static void DeleteSections(VZSectionArray*& rpArray);
    // Loads a definition just made; one that cannot be loaded is deleted before the
    // failure goes on, so no caller ever holds it.
    template <class Def>
    static Def* LoadNew(Def* pDef)
    {
        try {
            pDef->Load();
        } catch (...) {
            delete pDef;
            throw;
        }
        return pDef;
    }

    int m_nRefCount = 0;
    WORD m_nID;
};

class VZSoftRecDef : public VZSoftObjDef {
public:
    explicit VZSoftRecDef(WORD nID) : VZSoftObjDef(nID) {}
    ~VZSoftRecDef() override;

    // The definition of the id from the cache, loaded and entered on first use; one more
    // reference for the caller.
    static VZSoftRecDef* GetCached(WORD nID);
    // Whether the cache holds a definition of the id now (diagnostics and tests).
    static BOOL IsCached(WORD nID);

    void Finish() override;
    VZSectionArray* GetSections(WORD wSectionToken) const override;
    void AddSection(VZSection* pSection, WORD wSectionToken) override;
    void CheckSectionOrder(WORD wSectionToken) override;

    WORD GetNativeType(WORD nFieldID) const;
    // The dialog a record opens: an explicit dialog id (its help id must not be 0), or with
    // 0 the first SOFTDLG reference of the definition. The dialog runtime builds on this.
    void ResolveSoftDlg(WORD nDlgID, WORD nHelpID, WORD& rDlgID, WORD& rHelpID) const;
    // The property sheet of the PROPSHEET reference; the check fails when there is none.
    WORD GetPropSheetID() const;
    // The soft dialog (as ResolveSoftDlg chooses it) and the soft property sheet of a record.
    VZSoftDlg* CreateSoftDlg(VZSoftRec* pSoftRec, WORD nDlgID, WORD nHelpID) const;
    VZSoftPropSheet* CreatePropSheet(VZSoftRec* pSoftRec) const;
    VZFieldStatement* GetFieldStatement(WORD nFieldID) const;
    VZSection* GetReferences() const { return GetFirstSection(SD_REFERENCES); }
    VZSection* GetData() const { return GetFirstSection(SD_DATA); }
    VZSection* GetVerification() const { return GetFirstSection(SD_VERIFICATION); }

private:
    VZSectionArray* m_pReferencesSections = nullptr;
    VZSectionArray* m_pDataSections = nullptr;
    VZSectionArray* m_pVerificationSections = nullptr;
    BOOL m_bReferencesDone = FALSE;
    BOOL m_bDataDone = FALSE;
};

class VZSoftPropSheetDef : public VZSoftObjDef {
public:
    explicit VZSoftPropSheetDef(WORD nID) : VZSoftObjDef(nID) {}
    ~VZSoftPropSheetDef() override;

    static VZSoftPropSheetDef* Create(WORD nID);

    void Finish() override;
    VZSectionArray* GetSections(WORD wSectionToken) const override;
    void AddSection(VZSection* pSection, WORD wSectionToken) override;
    void CheckSectionOrder(WORD wSectionToken) override;

    VZSection* GetReferences() const { return GetFirstSection(SD_REFERENCES); }

private:
    VZSectionArray* m_pReferencesSections = nullptr;
    BOOL m_bReferencesDone = FALSE;
};

class VZSoftDlgDef : public VZSoftObjDef {
public:
    explicit VZSoftDlgDef(WORD nID) : VZSoftObjDef(nID) {}
    ~VZSoftDlgDef() override;

    static VZSoftDlgDef* Create(WORD nID);

    void Finish() override;
    VZSectionArray* GetSections(WORD wSectionToken) const override;
    void AddSection(VZSection* pSection, WORD wSectionToken) override;
    void CheckSectionOrder(WORD wSectionToken) override;

    WORD GetTemplateID() const;
    VZStatement* GetCtrlStatement(WORD nCtrlID) const;
    WORD GetGroupOfSubCtrl(WORD nCtrlID) const;
    VZSection* GetReferences() const { return GetFirstSection(SD_REFERENCES); }
    VZSection* GetDlgDataLink() const { return GetFirstSection(SD_DLGDATALINK); }

private:
    VZSectionArray* m_pReferencesSections = nullptr;
    VZSectionArray* m_pSoftControlSections = nullptr;
    VZSectionArray* m_pDDLSections = nullptr;
    VZSectionArray* m_pNotifSections = nullptr;
    BOOL m_bReferencesDone = FALSE;
    BOOL m_bSoftControlDone = FALSE;
};
