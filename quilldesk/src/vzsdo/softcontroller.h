// What the soft records ask of the application controller. The controller implements this
// interface and hands itself to VZSoftObj::Initialize once at start-up; tests hand in their
// own. Messages go through the application's fault report (GetFaultHandler), which the
// controller is as well.
#pragma once

#include <windows.h>

class VZFieldValue;
struct TClipInfoList;
class VZSoftRec;

class VZSoftController {
public:
    virtual ~VZSoftController() = default;

    // Module the definition resources and the string table are read from; never null.
    virtual HINSTANCE GetInstanceHandle() const = 0;
    // No server: the application value of length conditions is 0.
    virtual BOOL IsLocalMode() const = 0;
    // The minimum password length from the customer profile; 0 when it cannot be read.
    virtual WORD GetCustomerProfileValue() = 0;

    // What the soft dialogs ask while they run. GetListValue points the field value at the
    // list of a list type (its field and record); the caller reads it with AsRecArray.
    virtual void GetListValue(WORD nListType, VZFieldValue& rValue) = 0;
    // Server lists: fetch the list of a type again, or append its further entries from an
    // index (the application choosers).
    virtual void RefreshList(WORD nListType) = 0;
    virtual void PumpList(WORD nListType, int nFirst) = 0;
    // The window of the soft dialog that runs now (an opaque view), for the library; one at
    // a time: attaching another detaches the first.
    virtual void AttachView(void* pView) = 0;
    virtual void DetachView(void* pView) = 0;
    virtual BOOL HasAttachedView() = 0;
    // Opens the help at a context id (0: the contents).
    virtual void ShowHelp(DWORD nContextID) = 0;

    // Voice and fax items of the active application, for the item pickers and editors. The
    // active application record, null when none is active. A new item record of the active
    // application with the lowest free ID (the caller owns it). The checks answer 1 when the
    // name is no symbol of the program (name free) and no item of the application has the ID
    // (ID free).
    virtual VZSoftRec* GetActiveUserApp() = 0;
    virtual VZSoftRec* CreateVoiceItemRecord() = 0;
    virtual VZSoftRec* CreateFaxItemRecord() = 0;
    virtual BOOL CheckVoiceItem(VZSoftRec* pItem, BOOL& rNameFree, BOOL& rIdFree) = 0;
    virtual BOOL CheckFaxItem(VZSoftRec* pItem, BOOL& rNameFree, BOOL& rIdFree) = 0;
    virtual BOOL CheckVoiceItemNameAndId(const char* pszName, int nID, BOOL& rNameFree, BOOL& rIdFree) = 0;
    virtual BOOL CheckFaxItemNameAndId(const char* pszName, int nID, BOOL& rNameFree, BOOL& rIdFree) = 0;
    // The item clipboard of the item editors: copy an item (clear first, reset its in-use
    // flag); what the clipboard holds. PasteVoiceItems and PasteFaxItems resolve the engine's
    // name conflicts with the user (TConflictResolveObj::ResolveAll, when there are any) and
    // paste unless the user cancelled; they answer the resolution's result, 1 when pasted
    // and 2 when cancelled (nothing pasted).
    virtual void CopyVoiceItemToClipboard(VZSoftRec* pItem, BOOL bClearFirst, BOOL bResetInUse) = 0;
    virtual void CopyFaxItemToClipboard(VZSoftRec* pItem, BOOL bClearFirst, BOOL bResetInUse) = 0;
    virtual int PasteVoiceItems(TClipInfoList& rConflicts, int nConflicts) = 0;
    virtual int PasteFaxItems(TClipInfoList& rConflicts, int nConflicts) = 0;
    virtual BOOL IsVoiceClipboardEmpty() = 0;
    virtual BOOL IsFaxClipboardEmpty() = 0;
    virtual BOOL IsClipboardFromActiveApp() = 0;
    virtual bool IsBlockClipboardEmpty() = 0;

    // Call-outs of EXTENSION statements; each takes the record the dialog edits.
    virtual int RecordVoiceItem(VZSoftRec* pContext) = 0;
    virtual int ImportVoiceItem(VZSoftRec* pContext) = 0;
    virtual int ImportFaxItem(VZSoftRec* pContext) = 0;
    virtual int RecordFaxItemPrompt(VZSoftRec* pContext) = 0;
    virtual int ImportFaxItemPrompt(VZSoftRec* pContext) = 0;
    virtual int RecordSpokenName(VZSoftRec* pContext) = 0;
    virtual int ImportSpokenName(VZSoftRec* pContext) = 0;
    virtual int DeleteFaxItemContent(VZSoftRec* pContext) = 0;

    // The typed record of an id that committed record arrays add to a real list (the
    // application, voice item, fax item, restriction and permission item); null for any
    // other id.
    virtual VZSoftRec* CreateTypedRecord(WORD nRecordID) = 0;

    // What the record over a PowerBlock asks of the active application: its voice and fax
    // item and restriction-permission list references, the clipboard copies of a copied
    // block (first and reset-in-use flags as given), and the language check after an edit.
    virtual void AddVoiceItemReference(SHORT nItemID) = 0;
    virtual void ReleaseVoiceItemReference(SHORT nItemID) = 0;
    virtual void AddFaxItemReference(SHORT nItemID) = 0;
    virtual void ReleaseFaxItemReference(SHORT nItemID) = 0;
    virtual void AddResPermReference(LONG nListID) = 0;
    virtual void RemoveResPermReference(LONG nListID) = 0;
    virtual void SaveResPermUsage() = 0;
    virtual void CheckLanguageReferences() = 0;
    virtual void CopyVoiceItemIdToClipboard(SHORT nItemID, BOOL bFirst, BOOL bResetInUse) = 0;
    virtual void CopyFaxItemIdToClipboard(SHORT nItemID, BOOL bFirst, BOOL bResetInUse) = 0;
    virtual void CopyResPermListToClipboard(LONG nListID, BOOL bFirst) = 0;
    // The server lists (the controller's server-lists record): drop them so the next use
    // fetches them again; the position of the restriction-permission list with a ListID, or
    // of the language with a local language id, below 0 when the server has none.
    virtual void ReleaseServerRec() = 0;
    virtual int FindResPermListIndex(LONG nListID) = 0;
    virtual int FindLanguageIndex(LONG nLocalLanguageID) = 0;
    // 1 when the server of this run does not offer the block type.
    virtual int IsBlockTypeUnsupported(int nBlockType) = 0;
};
