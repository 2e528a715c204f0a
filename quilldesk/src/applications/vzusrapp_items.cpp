// The open application's voice and fax items: finding them by ID, new item records with the
// lowest free ID, the references of blocks, and the media records on the server.
#include "applications/vzusrapp.h"

#include "applications/itemloader.h"
#include "applications/serverresult.h"
#include "applications/vzusrapp_calls.h"
#include "applications/vzitems.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"

#include <quillserv.h>

#include <cstdio>
#include <cstring>

namespace {

// The server's item operations and the media types of item references.
constexpr int kAddItem = 21, kDeleteItem = 23, kDeleteContent = 25;
constexpr int kMediaVoice = 14, kMediaFax = 15;
constexpr SHORT kSpokenNameID = 9999;

VZMediaItem* FindItem(VZObArray* items, WORD idField, SHORT id)
{
    if (!items)
        return nullptr;
    for (int i = 0; i < items->GetSize(); ++i) {
        auto* item = static_cast<VZMediaItem*>(items->GetAt(i));
        if (item && VZFieldValue(idField, item).AsInt16() == id)
            return item;
    }
    return nullptr;
}

void CopyBounded(char* to, std::size_t size, const char* from)
{
    std::strncpy(to, from ? from : "", size - 1);
    to[size - 1] = 0;
}

} // namespace

int VZUserApp::NextFreeItemId(VZObArray* pItems, WORD nIdField)
{
    return pItems ? VZNextFreeItemId(*pItems, nIdField) : 1;
}

BOOL VZUserApp::FindVoiceItemIndex(SHORT nID) { return FindItem(m_pVoiceItems, VZVoiceItem::kID, nID) != nullptr; }

BOOL VZUserApp::FindFaxItemIndex(SHORT nID) { return FindItem(m_pFaxItems, VZFaxItem::kID, nID) != nullptr; }

VZSoftRec* VZUserApp::NewVoiceItemRecord()
{
    VZSoftRec* item = VZSoftRec::CreateByID(VZVoiceItem::kRecordID, FALSE);
    VZFieldValue(VZVoiceItem::kID, item).SetInt16(static_cast<SHORT>(NextFreeItemId(m_pVoiceItems, VZVoiceItem::kID)));
    return item;
}

VZSoftRec* VZUserApp::NewFaxItemRecord()
{
    VZSoftRec* item = VZSoftRec::CreateByID(VZFaxItem::kRecordID, FALSE);
    VZFieldValue(VZFaxItem::kID, item).SetInt16(static_cast<SHORT>(NextFreeItemId(m_pFaxItems, VZFaxItem::kID)));
    return item;
}

void VZUserApp::ChangeVoiceItemReference(SHORT nID, BOOL bAdd)
{
    if (VZMediaItem* item = FindItem(m_pVoiceItems, VZVoiceItem::kID, nID))
        item->ChangeReference(bAdd);
}

void VZUserApp::ChangeFaxItemReference(SHORT nID, BOOL bAdd)
{
    if (VZMediaItem* item = FindItem(m_pFaxItems, VZFaxItem::kID, nID))
        item->ChangeReference(bAdd);
}

namespace {

// One media record operation of the application on the server; a failure is shown (the
// full-store messages, else the operation's own) and its code returned.
int ManipulateItem(VZUserApp& app, int nOperation, int nMedia, const char* pszName, int nID,
                   const char* pszDescription, int nFailureMessage)
{
    VZMediaItemRef ref{};
    ref.itemId = static_cast<std::int16_t>(nID);
    ref.mediaType = static_cast<std::int16_t>(nMedia);
    CopyBounded(ref.name, sizeof ref.name, pszName);
    CopyBounded(ref.description, sizeof ref.description, pszDescription);
    const int answer = VZUserAppServer().ManipulateItem(1, app.GetAppID(), nOperation, &ref);
    return answer == 0 ? 0 : VZReportServerFailure(answer, nFailureMessage);
}

// After a media record changed on the server the local program file follows (its symbols
// changed with it) and the application counts as changed.
int KeepLocalCopyAfter(VZUserApp& app, int nAnswer)
{
    if (nAnswer == 0 && app.GetProgram()) {
        app.Save(FALSE);
        app.SetModified();
    }
    return nAnswer;
}

} // namespace

int VZUserApp::AddVoiceItemOnServer(const char* n, int id, const char* d)
{
    return KeepLocalCopyAfter(*this, ManipulateItem(*this, kAddItem, kMediaVoice, n, id, d, 8028));
}

int VZUserApp::DeleteVoiceItemOnServer(const char* n, int id, const char* d)
{
    return KeepLocalCopyAfter(*this, ManipulateItem(*this, kDeleteItem, kMediaVoice, n, id, d, 8029));
}

int VZUserApp::AddFaxItemOnServer(const char* n, int id, const char* d)
{
    return KeepLocalCopyAfter(*this, ManipulateItem(*this, kAddItem, kMediaFax, n, id, d, 8030));
}

int VZUserApp::DeleteFaxItemOnServer(const char* n, int id, const char* d)
{
    return KeepLocalCopyAfter(*this, ManipulateItem(*this, kDeleteItem, kMediaFax, n, id, d, 8031));
}

int VZUserApp::DeleteFaxItemContent(VZSoftRec* pFaxItem)
{
    return KeepLocalCopyAfter(*this, ManipulateItem(*this, 
        kDeleteContent, kMediaFax, VZFieldValue(VZFaxItem::kName, pFaxItem).AsText(),
        VZFieldValue(VZFaxItem::kID, pFaxItem).AsInt16(), VZFieldValue(VZFaxItem::kDescription, pFaxItem).AsText(), 8031));
}

int VZUserApp::CreateSpokenNameItem()
{
    const int answer = ManipulateItem(*this, kAddItem, kMediaVoice, "Spoken name", kSpokenNameID, "Spoken name", 8028);
    if (answer != 0)
        return answer;
    char spoken[300];
    std::snprintf(spoken, sizeof spoken, "%s\\_R%d", static_cast<const char*>(GetText(kMisaPath)), kSpokenNameID);
    SetFlag(kSpokenNameRecorded, true);
    SetText(kSpokenName, spoken);
    Commit();
    return KeepLocalCopyAfter(*this, 0);
}
