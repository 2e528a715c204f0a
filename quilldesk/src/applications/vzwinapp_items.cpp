// The controller's voice and fax item services, the item commands of the Define menu, the
// server item operations the item records call, the item clipboard and the restriction and
// permission list services of the block records.
#include "applications/vzwinapp.h"

#include "applications/serverresult.h"
#include "applications/vzitems.h"
#include "applications/vzresperm.h"
#include "model/clipboardprogram.h"
#include "model/uiprog.h"
#include "vzcommon/vzassert.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softrecpbv.h"
#include "vzui/uimdiframe.h"
#include "vzui/vzcpycon.h"

#include <quillcore.h>
#include <quillserv.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// What tells a voice item's handling from a fax item's.
struct ItemKind {
    bool fax;
    // Field IDs of the item record, with listField naming the application's field that holds the
    // list; the helpers below take an ItemKind so that one body serves both kinds.
    WORD recordID, listField, nameField, idField, descriptionField, inUseField, connectedField, pasteModeField;
    int conflictMedia;      // media of the engine's conflict records
    int pasteFailed;        // message when the server refuses a pasted item
    int addRefused, deleteRefused;  // messages without an active application
};

constexpr ItemKind kVoice{false, 22801, 25251, 25300, 25301, 25302, 25303, 25304, 25305, MediaVoice, 8028, 8014, 8015};
// The fax fields are not the voice fields plus a constant: the description is 20 higher (25302,
// 25322) but the in-use mark is 21 higher (25303, 25324), so each ID is written out.
constexpr ItemKind kFax{true, 22802, 25252, 25320, 25321, 25322, 25324, 25325, 25326, MediaFax, 8030, 8016, 8017};

const ItemKind& KindOf(BOOL bFax) { return bFax ? kFax : kVoice; }

// kAppName and kAppID are read from the active application, from the clipboard's application and
// from import entries alike; an import entry is a record of the application type 22004.
constexpr WORD kAppName = 25256, kAppID = 25255, kImports = 25253, kUsedResPerms = 25286;
constexpr WORD kUsedListID = 25378, kUsedConnected = 25381;

// The application's own list of items of the kind (not a dialog's pending view of it).
VZObArray* ItemsOf(VZUserApp* app, const ItemKind& kind) { return kind.fax ? app->GetFaxItems() : app->GetVoiceItems(); }

// The index is not checked here, so it must come from a search or a loop over the same list.
VZSoftRec* ItemAt(VZUserApp* app, const ItemKind& kind, int index)
{
    return static_cast<VZSoftRec*>(ItemsOf(app, kind)->GetAt(index));
}

// The position of the item with the ID in the application's list; -1 when none has it.
int FindItemIndex(VZUserApp* app, const ItemKind& kind, int id)
{
    // A null list counts as empty, and the first match wins. The stored ID is read as 16 bits, so
    // the wanted one is narrowed the same way before the comparison.
    VZObArray* items = ItemsOf(app, kind);
    for (int i = 0; items && i < items->GetSize(); ++i)
        if (VZFieldValue(kind.idField, ItemAt(app, kind, i)).AsInt16() == static_cast<SHORT>(id))
            return i;
    return -1;
}

int FindByName(VZUserApp* app, const ItemKind& kind, const char* name)
{
    // The match is exact, upper and lower case included. The name must not be null, which
    // FindClipboardItem checks before it calls.
    VZObArray* items = ItemsOf(app, kind);
    for (int i = 0; items && i < items->GetSize(); ++i)
        if (std::strcmp(VZFieldValue(kind.nameField, ItemAt(app, kind, i)).AsText(), name) == 0)
            return i;
    return -1;
}

// A plain memory copy of a record (not the typed class: no engine symbol behind it).
std::unique_ptr<VZSoftRec> PlainCopy(VZSoftRec* source, WORD recordID)
{
    // The caller owns the copy. Pasting depends on the two being separate: the source keeps the
    // old name and ID while the copy may be given new ones.
    std::unique_ptr<VZSoftRec> copy(VZSoftRec::CreateByID(recordID, FALSE));
    copy->CopyFrom(*source);
    return copy;
}

// Appends a record to a list field of a record and commits the owner.
void AppendToList(VZSoftRec* owner, WORD listField, VZSoftRec* record)
{
    // The list is read whole, extended and written back whole, then committed with its owner. The
    // record stays the caller's: the callers hold it in a unique_ptr and free it after the call.
    VZFieldValue list(listField, owner);
    VZRecArray changes(list.AsRecArray());
    changes.Add(record);
    list.SetRecArray(changes);
    owner->Commit();
}

// The conflict the administrator resolved for a pasted item: the first record of the item's
// media whose symbol name and old ID are the copy's.
TClipInfo* FindConflict(TClipInfoList& conflicts, int count, const ItemKind& kind, const char* name, int id)
{
    // Both the caller's count and the list's own count limit the search, and empty slots are
    // passed over.
    for (int i = 0; i < count && i < conflicts.count; ++i) {
        TClipInfo* r = conflicts.items[i];
        if (r && r->media == kind.conflictMedia && std::strcmp(r->name, name) == 0 && r->itemId == id)
            return r;
    }
    return nullptr;
}

// Every block of the clipboard program that plays the item under its old ID plays it under
// the new one.
void RenumberInClipboardBlocks(const ItemKind& kind, SHORT oldID, SHORT newID)
{
    // Without a clipboard program there are no blocks to change, as when only items were copied
    // from the item editor.
    ClipboardProgram* clipboard = UIMDIFrame::Clipboard();
    if (!clipboard)
        return;
    for (Page* page : clipboard->pages) {
        for (PowerBlock* block : page->blocks) {
            if (!block || !block->handle)
                continue;
            // A short-lived record is laid over the block, its type derived from the block's type,
            // because the replacing methods belong to the record and not to the block.
            VZSoftRecPBV record(static_cast<WORD>(RecordTypeForBlockType(block->type)), block, block->handle, block->type);
            if (kind.fax)
                record.ReplaceFaxItemID(oldID, newID);
            else
                record.ReplaceVoiceItemID(oldID, newID);
        }
    }
}

// What the conflict dialogs ask of the controller about the clipboard and the active
// application's items.
class PasteItemSource : public VZPasteItemSource {
public:
    explicit PasteItemSource(VZWinApp& app) : app_(app) {}
    bool IsClipboardFromActiveApp() override { return app_.IsClipboardFromActiveApp() != FALSE; }
    bool FindClipboardItem(int media, long id, const char* name) override
    {
        return app_.FindClipboardItem(media, id, name) != FALSE;
    }
    bool IsVoiceItemIdInUse(long id) override { return app_.IsVoiceItemIdInUse(static_cast<int>(id)) != FALSE; }
    bool IsFaxItemIdInUse(long id) override { return app_.IsFaxItemIdInUse(static_cast<int>(id)) != FALSE; }

private:
    // Borrowed: the controller must outlive this object.
    VZWinApp& app_;
};

} // namespace

// Lets other code create the source without seeing its class; the caller owns the result.
std::unique_ptr<VZPasteItemSource> MakePasteItemSource(VZWinApp& app) { return std::make_unique<PasteItemSource>(app); }

// ---- item services ---------------------------------------------------------------------

VZSoftRec* VZWinApp::CreateVoiceItemRecord()
{
    // The item services take an active application as a precondition and only assert it. The menu
    // commands and the server operations further down show a message instead.
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    return app->NewVoiceItemRecord();
}

VZSoftRec* VZWinApp::CreateFaxItemRecord()
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    return app->NewFaxItemRecord();
}

// Looks in the application's own list, so an item that exists only in an open dialog's pending
// view does not count as using its ID.
BOOL VZWinApp::IsVoiceItemIdInUse(int nID)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    return FindItemIndex(app, kVoice, nID) >= 0;
}

BOOL VZWinApp::IsFaxItemIdInUse(int nID)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    return FindItemIndex(app, kFax, nID) >= 0;
}

// Both flags are set on every call, so the caller can tell which of the two is taken. A null name
// is checked as an empty one.
BOOL VZWinApp::CheckVoiceItemNameAndId(const char* pszName, int nID, BOOL& rNameFree, BOOL& rIdFree)
{
    // A name the engine cannot give an item counts as taken: the add would fail after the dialog.
    rNameFree = qpfIsValidItemName(pszName ? pszName : "") && !qpfIsNameInUse(pszName ? pszName : "");
    rIdFree = !IsVoiceItemIdInUse(nID);
    return rNameFree && rIdFree;
}

// The name is checked through the same engine calls as a voice item's, but the ID only among the
// fax items: voice item 5 does not keep a fax item from having ID 5.
BOOL VZWinApp::CheckFaxItemNameAndId(const char* pszName, int nID, BOOL& rNameFree, BOOL& rIdFree)
{
    // A name the engine cannot give an item counts as taken: the add would fail after the dialog.
    rNameFree = qpfIsValidItemName(pszName ? pszName : "") && !qpfIsNameInUse(pszName ? pszName : "");
    rIdFree = !IsFaxItemIdInUse(nID);
    return rNameFree && rIdFree;
}

// Meant for a record not yet in the active application's list; one already there would find its
// own ID and be told it is taken.
BOOL VZWinApp::CheckVoiceItem(VZSoftRec* pItem, BOOL& rNameFree, BOOL& rIdFree)
{
    return CheckVoiceItemNameAndId(VZFieldValue(kVoice.nameField, pItem).AsText(),
                                   VZFieldValue(kVoice.idField, pItem).AsInt16(), rNameFree, rIdFree);
}

BOOL VZWinApp::CheckFaxItem(VZSoftRec* pItem, BOOL& rNameFree, BOOL& rIdFree)
{
    return CheckFaxItemNameAndId(VZFieldValue(kFax.nameField, pItem).AsText(), VZFieldValue(kFax.idField, pItem).AsInt16(),
                                 rNameFree, rIdFree);
}

void VZWinApp::AddVoiceItemReference(SHORT nItemID)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    app->ChangeVoiceItemReference(nItemID, TRUE);
}

void VZWinApp::ReleaseVoiceItemReference(SHORT nItemID)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    app->ChangeVoiceItemReference(nItemID, FALSE);
}

void VZWinApp::AddFaxItemReference(SHORT nItemID)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    app->ChangeFaxItemReference(nItemID, TRUE);
}

void VZWinApp::ReleaseFaxItemReference(SHORT nItemID)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    app->ChangeFaxItemReference(nItemID, FALSE);
}

// The item types have the same record IDs as in ItemKind, and 22004 stands for applications and
// import entries alike. The caller gets a new object, or null for an ID without a typed class
// here.
VZSoftRec* VZWinApp::CreateTypedRecord(WORD nRecordID)
{
    switch (nRecordID) {
    case 22004: return new VZUserApp();
    case 22801: return new VZVoiceItem();
    case 22802: return new VZFaxItem();
    case 22807: return new VZResPermItem();
    default: return nullptr;
    }
}

// ---- server item commands --------------------------------------------------------------

namespace {
// The order matters, because ItemOnServer uses these values as positions in its table of refusal
// messages: kAddFax is 2 and picks 8016.
enum ItemServerKind { kAddVoice, kDeleteVoice, kAddFax, kDeleteFax };
}

// Common path of the four server operations: refuse without an active application, otherwise let
// the application record do the work under the wait cursor and refresh the commands whatever the
// answer.
int VZWinApp::ItemOnServer(int nKind, const char* pszName, int nID, const char* pszDescription)
{
    static constexpr int kRefusals[] = {8014, 8015, 8016, 8017};
    VZUserApp* app = GetActiveUserApp();
    if (!app) {
        Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(kRefusals[nKind]), nullptr, 0, __FILE__, __LINE__);
        return -1;
    }
    SetWaitCursor();
    int answer = 0;
    switch (nKind) {
    case kAddVoice: answer = app->AddVoiceItemOnServer(pszName, nID, pszDescription); break;
    case kDeleteVoice: answer = app->DeleteVoiceItemOnServer(pszName, nID, pszDescription); break;
    case kAddFax: answer = app->AddFaxItemOnServer(pszName, nID, pszDescription); break;
    default: answer = app->DeleteFaxItemOnServer(pszName, nID, pszDescription); break;
    }
    SetArrowCursor();
    RefreshCommands();
    // Every nonzero answer becomes -1, the same value as for no active application, so callers
    // learn only that the operation did not succeed.
    return answer == 0 ? 0 : -1;
}

int VZWinApp::AddVoiceItemOnServer(const char* n, int id, const char* d) { return ItemOnServer(kAddVoice, n, id, d); }
int VZWinApp::DeleteVoiceItemOnServer(const char* n, int id, const char* d) { return ItemOnServer(kDeleteVoice, n, id, d); }
int VZWinApp::AddFaxItemOnServer(const char* n, int id, const char* d) { return ItemOnServer(kAddFax, n, id, d); }
int VZWinApp::DeleteFaxItemOnServer(const char* n, int id, const char* d) { return ItemOnServer(kDeleteFax, n, id, d); }

// ---- Define Voice Items, Define Fax Items ----------------------------------------------

void VZWinApp::DefineVoiceItems()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) {
        Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8021), nullptr, 0, __FILE__, __LINE__);
        return;
    }
    app->RunDialog(14501, 11030);
    RefreshCommands();
}

void VZWinApp::DefineFaxItems()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) {
        Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8022), nullptr, 0, __FILE__, __LINE__);
        return;
    }
    app->RunDialog(14505, 11040);
    RefreshCommands();
}

// ---- the item clipboard ----------------------------------------------------------------

int VZWinApp::SetBlocksOnClipboard()
{
    // Only the flag is set; no clipboard application is created. With blocks alone on the
    // clipboard, IsClipboardFromActiveApp therefore answers FALSE until one of the copy methods
    // below has made that application.
    m_bClipBlocks = true;
    RefreshCommands();
    return 0;
}

void VZWinApp::ClearClipboardState()
{
    // The application and the flags go together, since the paste methods assert that a set flag
    // has an application behind it. The clipboard program is emptied too, so this has to run
    // before anything of the new copy is put there.
    m_pClipUserApp.reset();
    m_bClipBlocks = m_bClipVoiceItems = m_bClipFaxItems = m_bClipImports = m_bClipResPerms = false;
    if (ClipboardProgram* clipboard = UIMDIFrame::Clipboard())
        clipboard->Empty();
}

VZUserApp* VZWinApp::ClipboardAppFor(VZUserApp* pActive)
{
    // One application record collects everything copied until the next clearing. It takes its name
    // once, when it is made; the copy methods write the application ID themselves.
    // IsClipboardFromActiveApp compares one or the other.
    if (!m_pClipUserApp) {
        m_pClipUserApp = std::make_unique<VZUserApp>();
        VZFieldValue(kAppName, m_pClipUserApp.get()).SetText(VZFieldValue(kAppName, pActive).AsText());
    }
    return m_pClipUserApp.get();
}

void VZWinApp::CopyItemToClipboard(BOOL bFax, VZSoftRec* pItem, BOOL bFirst, BOOL bResetInUse)
{
    const ItemKind& kind = KindOf(bFax);
    VZUserApp* active = GetActiveUserApp();
    VZASSERT(active != nullptr && pItem != nullptr);
    // The first item of a copy starts a new clipboard and the following ones add to it. The
    // clearing has to come before the flag below is set, because it resets all the flags.
    if (bFirst)
        ClearClipboardState();
    (bFax ? m_bClipFaxItems : m_bClipVoiceItems) = true;
    VZUserApp* clip = ClipboardAppFor(active);
    VZFieldValue(kAppID, clip).SetInt32(VZFieldValue(kAppID, active).AsInt32());

    std::unique_ptr<VZSoftRec> copy = PlainCopy(pItem, kind.recordID);
    // The mark goes on the copy and pItem stays as it is. PasteItems sets it back to "No" on the
    // record it gives to the active application.
    VZFieldValue(kind.connectedField, copy.get()).SetText("Yes");
    // Only an exact "Yes" is turned into "No"; a field with other content is left alone.
    if (bResetInUse && VZFieldValue(kind.inUseField, copy.get()).AsText() == CString("Yes"))
        VZFieldValue(kind.inUseField, copy.get()).SetText("No");
    copy->Commit();
    AppendToList(clip, kind.listField, copy.get());
    // The engine is told the symbol name as well; the record added above is only the controller's
    // side of the clipboard.
    qpfAddSymToClipboard(VZFieldValue(kind.nameField, pItem).AsText());
}

void VZWinApp::CopyVoiceItemToClipboard(VZSoftRec* pItem, BOOL bFirst, BOOL bResetInUse)
{
    CopyItemToClipboard(FALSE, pItem, bFirst, bResetInUse);
}

void VZWinApp::CopyFaxItemToClipboard(VZSoftRec* pItem, BOOL bFirst, BOOL bResetInUse)
{
    CopyItemToClipboard(TRUE, pItem, bFirst, bResetInUse);
}

void VZWinApp::CopyVoiceItemIdToClipboard(SHORT nItemID, BOOL bFirst, BOOL bResetInUse)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    // A block may name an item its program no longer has (a damaged file): nothing to copy.
    const int at = FindItemIndex(app, kVoice, nItemID);
    // Returns before CopyItemToClipboard is reached, so the clipboard keeps its content even when
    // bFirst is set.
    if (at < 0)
        return;
    CopyItemToClipboard(FALSE, ItemAt(app, kVoice, at), bFirst, bResetInUse);
}

void VZWinApp::CopyFaxItemIdToClipboard(SHORT nItemID, BOOL bFirst, BOOL bResetInUse)
{
    VZUserApp* app = GetActiveUserApp();
    VZASSERT(app != nullptr);
    const int at = FindItemIndex(app, kFax, nItemID);
    if (at < 0)
        return;
    CopyItemToClipboard(TRUE, ItemAt(app, kFax, at), bFirst, bResetInUse);
}

int VZWinApp::CopyImportToClipboard(const char* pszLibraryName)
{
    VZUserApp* active = GetActiveUserApp();
    if (!active)
        return -1;
    m_bClipImports = true;
    VZUserApp* clip = ClipboardAppFor(active);
    // "Name.ID": the ID after the last dot; a text without one is all ID and no name.
    const std::string text = pszLibraryName ? pszLibraryName : "";
    // "Billing.2.1005" splits at its last dot into the name "Billing.2" and the ID 1005; "1005"
    // gives an empty name and the ID 1005. Null or empty text gives ID 0, since atol finds no
    // digits.
    const std::size_t dot = text.rfind('.');
    const std::string name = dot == std::string::npos ? std::string() : text.substr(0, dot);
    const LONG id = std::atol(dot == std::string::npos ? text.c_str() : text.c_str() + dot + 1);
    // An import is put on the clipboard once. The flag set above stays right in this case, because
    // the entry found is already there.
    if (clip->FindImportIndex(id) >= 0)
        return -1;
    VZFieldValue(kAppID, clip).SetInt32(VZFieldValue(kAppID, active).AsInt32());
    // The entry carries no more than name and ID. PasteImports makes the typed application record
    // from it.
    std::unique_ptr<VZSoftRec> import(VZSoftRec::CreateByID(22004, FALSE));
    VZFieldValue(kAppName, import.get()).SetText(name.c_str());
    VZFieldValue(kAppID, import.get()).SetInt32(id);
    import->Commit();
    AppendToList(clip, kImports, import.get());
    return 0;
}

int VZWinApp::CopyResPermToClipboard(VZSoftRec* pUsedList, BOOL bFirst)
{
    VZUserApp* active = GetActiveUserApp();
    VZASSERT(active != nullptr && pUsedList != nullptr);
    if (bFirst)
        ClearClipboardState();
    m_bClipResPerms = true;
    VZUserApp* clip = ClipboardAppFor(active);
    VZFieldValue(kAppID, clip).SetInt32(VZFieldValue(kAppID, active).AsInt32());
    // Only the clipboard's copy is marked connected: marking the application's own entry
    // would keep its symbol from being deleted with it later.
    std::unique_ptr<VZSoftRec> copy = PlainCopy(pUsedList, 22807);
    VZFieldValue(kUsedConnected, copy.get()).SetText("Yes");
    copy->Commit();
    AppendToList(clip, kUsedResPerms, copy.get());
    return 0;
}

void VZWinApp::CopyResPermListToClipboard(LONG nListID, BOOL bFirst)
{
    VZUserApp* active = GetActiveUserApp();
    VZASSERT(active != nullptr);
    VZObArray* used = active->GetUsedResPerms();
    for (int i = 0; used && i < used->GetSize(); ++i) {
        auto* entry = static_cast<VZSoftRec*>(used->GetAt(i));
        // The first entry with the list ID is copied and the search ends; an ID the application
        // does not use copies nothing and clears nothing.
        if (VZFieldValue(kUsedListID, entry).AsInt32() == nListID) {
            CopyResPermToClipboard(entry, bFirst);
            return;
        }
    }
}

BOOL VZWinApp::IsClipboardFromActiveApp()
{
    // Restriction and permission lists do not count here: a clipboard with nothing but those
    // answers FALSE whatever application they came from.
    if (!(m_bClipBlocks || m_bClipVoiceItems || m_bClipFaxItems || m_bClipImports) || !m_pClipUserApp)
        return FALSE;
    VZUserApp* active = GetActiveUserApp();
    if (!active)
        return FALSE;
    // Without a server an ID does not identify an application, so the name decides; with one the
    // ID does, and names are not compared.
    if (m_bLocalMode)
        return VZFieldValue(kAppName, m_pClipUserApp.get()).AsText() == VZFieldValue(kAppName, active).AsText();
    return VZFieldValue(kAppID, m_pClipUserApp.get()).AsInt32() == VZFieldValue(kAppID, active).AsInt32();
}

BOOL VZWinApp::FindClipboardItem(int nMedia, LONG nID, const char* pszName)
{
    // An ID other than 0 decides alone: voice, 7 and "Greeting" looks only for voice item 7. With
    // ID 0 the name is searched within the media, and media -1 searches the name in both kinds and
    // ignores the ID.
    if (!m_pClipUserApp)
        return FALSE;
    const bool named = pszName && *pszName;
    switch (nMedia) {
    case MediaVoice:
    case MediaFax: {
        const ItemKind& kind = KindOf(nMedia == MediaFax);
        if (nID != 0)
            return FindItemIndex(m_pClipUserApp.get(), kind, nID) >= 0;
        return named && FindByName(m_pClipUserApp.get(), kind, pszName) >= 0;
    }
    case -1:
        return named && (FindByName(m_pClipUserApp.get(), kVoice, pszName) >= 0 ||
                         FindByName(m_pClipUserApp.get(), kFax, pszName) >= 0);
    default: VZASSERT(!"clipboard item of an unknown media"); return FALSE;
    }
}

// The item editor's Paste: the administrator resolves the engine's conflicts first (nothing
// is pasted when a dialog is cancelled); 1 pasted (a failure on the way was shown and the
// items before it stay), 2 cancelled, -1 no items of the media on the clipboard.
int VZWinApp::PasteVoiceItems(TClipInfoList& rConflicts, int nConflicts)
{
    // PasteItems answers 0 also when the items came from this very application and nothing had to
    // be copied; the editor sees 1 for that as well. 2 and -1 pass through unchanged.
    const int answer = PasteItems(FALSE, rConflicts, nConflicts, true);
    return answer == 0 ? 1 : answer;
}

int VZWinApp::PasteFaxItems(TClipInfoList& rConflicts, int nConflicts)
{
    const int answer = PasteItems(TRUE, rConflicts, nConflicts, true);
    return answer == 0 ? 1 : answer;
}

// The object stays the controller's; the caller must not delete it.
VZPasteItemSource* VZWinApp::GetPasteItemSource() { return GetActiveUserApp() ? m_pPasteSource.get() : nullptr; }

bool VZWinApp::PasteClipboardReferences(TClipInfoList& rResolved, int nCount)
{
    if (!GetActiveUserApp())
        return true;
    // Only 1, a refusal by the server, stops the paste and leaves out the imports and lists. -1
    // just means no items of that kind, and 2 cannot come back because no dialogs are run here.
    // Items may renumber the clipboard's blocks, so those blocks carry the final IDs only after
    // this loop.
    for (BOOL bFax : {FALSE, TRUE})
        if (PasteItems(bFax, rResolved, nCount, false) == 1)
            return false;
    if (m_bClipImports)
        PasteImports();
    if (m_bClipResPerms)
        PasteResPerms();
    return true;
}

// Each clipboard item is copied on the server and added to (or replaces an item of) the
// active application, by the conflict resolution's choices.
int VZWinApp::PasteItems(BOOL bFax, TClipInfoList& rConflicts, int nConflicts, bool bResolve)
{
    // Answers 0 when finished, 1 when the server refused an item, 2 when the administrator
    // cancelled and -1 when no items of the kind are on the clipboard.
    const ItemKind& kind = KindOf(bFax);
    VZUserApp* active = GetActiveUserApp();
    VZASSERT(active != nullptr);
    if (!(bFax ? m_bClipFaxItems : m_bClipVoiceItems))
        return -1;
    VZASSERT(m_pClipUserApp != nullptr);
    // The items already exist in this application under the same IDs, so blocks that play them
    // need no change.
    if (IsClipboardFromActiveApp())
        return 0;

    if (bResolve && nConflicts > 0) {
        // The dialogs leave their choices in rConflicts, where FindConflict reads them below. A
        // cancel returns before the first server call, so nothing has changed yet.
        TConflictResolveObj resolver(rConflicts, m_pPasteSource.get());
        if (resolver.GetCount() > 0 && resolver.ResolveAll() != 1)
            return 2;
    }

    VZUserApp* clip = m_pClipUserApp.get();
    VZObArray* clipItems = ItemsOf(clip, kind);
    const LONG clipAppID = VZFieldValue(kAppID, clip).AsInt32();
    const LONG activeID = VZFieldValue(kAppID, active).AsInt32();
    for (int i = 0; i < clipItems->GetSize(); ++i) {
        auto* source = static_cast<VZSoftRec*>(clipItems->GetAt(i));
        std::unique_ptr<VZSoftRec> copy = PlainCopy(source, kind.recordID);
        VZFieldValue(kind.pasteModeField, copy.get()).SetText("Yes");
        VZFieldValue(kind.connectedField, copy.get()).SetText("No");

        bool skip = false, replace = false;
        // Looked up while the copy still has its old name and ID, since these are the keys of the
        // conflict record. Skip is considered before replace, and a new name or ID only when
        // neither is set.
        if (TClipInfo* choice = FindConflict(rConflicts, nConflicts, kind, VZFieldValue(kind.nameField, copy.get()).AsText(),
                                             VZFieldValue(kind.idField, copy.get()).AsInt16())) {
            if (choice->skip)
                skip = true;
            else if (choice->replace)
                replace = true;
            else {
                if (choice->newName[0])
                    VZFieldValue(kind.nameField, copy.get()).SetText(choice->newName);
                if (choice->newId > 0) {
                    // The old ID is read before it is overwritten, because the blocks are found by
                    // it: with item 12 and a chosen ID of 40, the clipboard blocks that play 12
                    // play 40 afterwards. A newId of 0 keeps the ID.
                    const SHORT oldID = VZFieldValue(kind.idField, copy.get()).AsInt16();
                    VZFieldValue(kind.idField, copy.get()).SetInt16(static_cast<SHORT>(choice->newId));
                    RenumberInClipboardBlocks(kind, oldID, static_cast<SHORT>(choice->newId));
                }
                copy->Commit();
            }
        }
        if (skip)
            continue;

        VZMediaItemRef from{}, to{};
        // The source supplies the old name and ID in the clipboard's application, the copy the
        // possibly changed ones in the active application.
        FillItemRef(from, source, bFax);
        FillItemRef(to, copy.get(), bFax);
        SetWaitCursor();
        // The server goes first: when it refuses, the active application's list has not yet been
        // given this item.
        const int answer = VZCutCopyPasteItem(0, 1, clipAppID, &from, 1, activeID, &to);
        SetArrowCursor();
        if (answer != 0) {
            VZReportServerFailure(answer, kind.pasteFailed);
            RefreshCommands();
            return 1;
        }
        if (replace) {
            VZFieldValue list(kind.listField, active);
            VZRecArray changes(list.AsRecArray());
            // The position is found in the application's list and used in the array read from the
            // same field, so nothing may change the list in between. Replacing goes by ID and
            // keeps the item's place in the list.
            const int at = FindItemIndex(active, kind, VZFieldValue(kind.idField, copy.get()).AsInt16());
            VZASSERT(at >= 0);
            std::unique_ptr<VZSoftRec> existing(changes.GetAt(at));
            existing->CopyFrom(*copy);
            // Committed from the inside out: the record, then the list that holds it, then the
            // application.
            existing->Commit();
            list.SetRecArray(changes);
            active->Commit();
        } else {
            copy->Commit();
            AppendToList(active, kind.listField, copy.get());
        }
    }
    RefreshCommands();
    return 0;
}

int VZWinApp::PasteImports()
{
    if (!m_bClipImports)
        return -1;
    VZUserApp* active = GetActiveUserApp();
    VZASSERT(active != nullptr && m_pClipUserApp != nullptr);
    const LONG activeID = VZFieldValue(kAppID, active).AsInt32();
    VZObArray* imports = m_pClipUserApp->GetImportedApps();
    for (int i = 0; imports && i < imports->GetSize(); ++i) {
        auto* import = static_cast<VZSoftRec*>(imports->GetAt(i));
        const LONG id = VZFieldValue(kAppID, import).AsInt32();
        // An application cannot import itself, and one it already imports is not added twice. With
        // active application 1005 importing 1010, a clipboard holding 1005, 1010 and 1020 adds
        // only 1020.
        if (id != activeID && active->FindImportIndex(id) < 0) {
            auto* copy = new VZUserApp();
            copy->CopyFrom(*import);
            active->AddImport(copy);  // takes the copy
        }
    }
    RefreshCommands();
    return 0;
}

int VZWinApp::PasteResPerms()
{
    if (!m_bClipResPerms)
        return -1;
    VZUserApp* active = GetActiveUserApp();
    VZASSERT(active != nullptr && m_pClipUserApp != nullptr);
    VZObArray* used = m_pClipUserApp->GetUsedResPerms();
    // Only the list IDs are taken from the clipboard's entries; the reference is made anew in the
    // active application. All are added and committed first, so that one synchronisation with the
    // server covers them together.
    for (int i = 0; used && i < used->GetSize(); ++i)
        AddResPermReference(VZFieldValue(kUsedListID, static_cast<VZSoftRec*>(used->GetAt(i))).AsInt32());
    active->Commit();
    active->SyncResPermWithServer(0);
    return 0;
}

// ---- restriction and permission lists, languages ---------------------------------------

namespace {
enum ResPermKind { kAddRef, kRemoveRef, kSaveUsage, kCheckLanguages };
}

int VZWinApp::ResPermService(int nKind, LONG nListID)
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) {
        // Reports the same messages as the Import and Remove Import commands without an active
        // application: 8012 for removing, 8010 for the other services.
        Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(nKind == kRemoveRef ? 8012 : 8010), nullptr, 0,
               __FILE__, __LINE__);
        return -1;
    }
    SetWaitCursor();
    // Only the first two services use nListID; the callers of the others pass 0. A return of 0
    // says that the service was called, not that it succeeded.
    switch (nKind) {
    case kAddRef: app->AddResPermReference(nListID); break;
    case kRemoveRef: app->RemoveResPermReference(nListID, FALSE); break;
    case kSaveUsage: app->SyncResPermWithServer(0); break;
    default: app->CheckLanguageReferences(); break;
    }
    SetArrowCursor();
    RefreshCommands();
    return 0;
}

void VZWinApp::AddResPermReference(LONG nListID) { ResPermService(kAddRef, nListID); }
void VZWinApp::RemoveResPermReference(LONG nListID) { ResPermService(kRemoveRef, nListID); }
void VZWinApp::SaveResPermUsage() { ResPermService(kSaveUsage, 0); }
void VZWinApp::CheckLanguageReferences() { ResPermService(kCheckLanguages, 0); }
