// Soft records: records of numbered fields whose layout, storage and verification come
// from a record definition resource.
#pragma once

#include "vzcommon/VZafx.h"
#include "vzcommon/vzarglist.h"
#include "vzsdo/softtypes.h"

class VZSoftController;
class VZSoftDlg;
class VZSoftPropSheet;
class VZSoftRec;
class VZSoftRecDef;
class VZVirtualField;
class VZStatement;
class VZStatementPos;
class VZSection;

// Base of soft records, sheets and dialog interfaces, with the static services that reach
// the application controller.
class VZSoftObj : public VZObject {
public:
    // Stores the controller; called once by the application's start-up. Null clears it.
    static void Initialize(VZSoftController* pWinApp);
    static VZSoftController* GetWinApp() { return m_pWinApp; }
    // The module the definitions and texts are loaded from; never null.
    static HINSTANCE GetInstance();
    static BOOL HasStyle(WORD wFlags, WORD wStyle) { return (wFlags & 0xFFF & wStyle & 0xFFF) != 0; }
    // Runs call-out 32000..32007 of an EXTENSION statement for the context record; stores the
    // result in the holder when one is given (see the cpp file for -1).
    static void CallOut(WORD nCode, VZSoftRec* pContext, void* pUnused = nullptr, SHORT* pResult = nullptr);
    static const char* GetSoftTypeName(WORD nType);
    static const char* GetMemRepName(WORD wMemRep);
    // Shows an input fault through the application's fault report: cause 0x40000,
    // exclamation, OK. Returns the answer.
    static int ReportInput(const VZArgList& message);

private:
    static VZSoftController* m_pWinApp;
};

class VZSoftRec : public VZSoftObj {
public:
    explicit VZSoftRec(WORD nRecordID);
    ~VZSoftRec() override;

    // 0xFFFF prepares every field.
    virtual void InitStorage(WORD nFieldID);
    // Edits the record in its property sheet; answers the sheet's result (1 after OK).
    virtual int Edit();
    virtual BOOL Commit();
    virtual void CopyFrom(VZSoftRec& rSoftRec);
    virtual WORD GetNativeType(WORD nFieldID);
    virtual WORD GetMemRepresentation(WORD nFieldID);
    virtual void StoreField(WORD nFieldID);
    virtual void* GetFieldStorage(WORD nFieldID);
    virtual void PrepareField(WORD nFieldID) { InitStorage(nFieldID); }

    // Runs a soft dialog over the record (0, 0: the dialog its definition names); 1 after OK.
    int RunDialog(WORD nDlgID, WORD nHelpID);
    VZSoftDlg* CreateDialog(WORD nDlgID, WORD nHelpID);
    VZSoftPropSheet* CreatePropSheet();

    WORD GetID() const;
    VZSoftRecDef* GetDef() const { return m_pSoftRecDef; }
    VZVirtualField* GetVirtualField(WORD nFieldID, BOOL bCreate);
    // The virtual field if the field has been used since the last commit, else null.
    VZVirtualField* FindVirtualField(WORD nFieldID) const;
    void* GetFieldStorageAddr(WORD nFieldID) { return GetFieldStorage(nFieldID); }
    BOOL IsFieldOfType(WORD nFieldID, WORD nType) { return GetNativeType(nFieldID) == nType; }
    void StoreVirtualField(WORD nFieldID) { StoreField(nFieldID); }
    // 1 when the record may be stored. In probe mode no message is shown.
    BOOL Verify(BOOL bProbe);
    int ReportVerification(VZStatement* pMsgBox, VZStatementPos* pPos, VZSection* pSection, int nPart);
    void DiscardChanges();
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL bModified) { m_bModified = bModified; }
    void DumpField(WORD nFieldID, CString& rOut);
    void Dump(CString& rOut);
    void Dump();

    // With bTyped 0 a plain memory record of any id; with 1 the controller's typed record.
    static VZSoftRec* CreateByID(WORD nRecordID, BOOL bTyped);

    VZSoftRec* m_pParentSoftRec = nullptr;  // always empty in this system

protected:
    // The automatic message text of MSGBOX style 0x008.
    CString AutomaticText(VZStatement* pCond);

    VZSoftRecDef* m_pSoftRecDef;
    VZMapWordToOb* m_pVirtualFields = nullptr;  // field id -> VZVirtualField, in order of use
    BOOL m_bModified = FALSE;
};

// A record that keeps every field of its Data section in a heap cell of its own.
class VZSoftRecMem : public VZSoftRec {
public:
    explicit VZSoftRecMem(WORD nRecordID) : VZSoftRec(nRecordID) {}
    ~VZSoftRecMem() override;

    void InitStorage(WORD nFieldID) override;
    void CopyFrom(VZSoftRec& rSoftRec) override;
    void* GetFieldStorage(WORD nFieldID) override;

private:
    void** m_ppCells = nullptr;
    WORD* m_pFieldIDs = nullptr;
    WORD* m_pMemReps = nullptr;
    int m_nFields = 0;
};

// A memory record that mirrors a symbol of the program engine.
class VZSoftRecDataLink : public VZSoftRecMem {
public:
    explicit VZSoftRecDataLink(WORD nRecordID) : VZSoftRecMem(nRecordID) {}
    // 1 on success.
    virtual BOOL CreateSymbol() = 0;
    virtual BOOL DeleteSymbol() = 0;
};
