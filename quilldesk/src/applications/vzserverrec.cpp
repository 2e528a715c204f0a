/*
 * Gathers what the server offers into arrays of records that are read as fields. The constructor
 * builds the fixed prompts and fetches three lists through FetchList; the applications arrive
 * later, when LoadApplications replaces the whole array or PumpApplications continues at a given
 * position, both through StoreApplications. The arrays live as long as this record, which owns
 * them and their contents. When one of the three fetches fails, its array stays empty and its flag
 * FALSE, and the list kind decides whether the user is told.
 */
#include "applications/vzserverrec.h"

#include "applications/vzusrapp.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softcontroller.h"

#include <quillserv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The order counts, because GetSystemPromptText takes the position: 0 is the bare beep and 16 is
// Goodbye. Removing a text without lowering kSystemPromptCount would still compile and leave a
// null pointer in the last slot.
constexpr const char* kSystemPrompts[VZServerRec::kSystemPromptCount] = {
    "<beep>",
    "<beep> Selection not recognized",
    "<beep> Please make another choice",
    "Please try again",
    "For help, press star",
    "For more information, press star",
    "Transferring to an attendant",
    "<beep> No operator is available",
    "Please contact your administrator",
    "<beep> That number is busy, try later",
    "<beep> Number cannot be reached",
    "<beep> Your call cannot be completed",
    "<beep> Invalid password",
    "<beep> Invalid password, try again",
    "<beep> Invalid password, transferring",
    "Maximum fax selections reached",
    "Goodbye",
};

// A text field of a server entry, which need not end inside its bytes.
template <std::size_t N>
CString EntryText(const char (&text)[N])
{
    // strnlen stops at the array's end, so a name that fills all N bytes is read within bounds;
    // the std::string supplies the terminating zero that CString needs.
    return CString(std::string(text, strnlen(text, N)).c_str());
}

// A plain memory record of an element definition, filled by the caller and committed.
std::unique_ptr<VZSoftRec> NewElement(WORD nRecordID)
{
    return std::unique_ptr<VZSoftRec>(VZSoftRec::CreateByID(nRecordID, FALSE));
}

// One list of the server into plain records of its element definition, in the server's
// order; the list is released by the library. FALSE when the server could not give it.
template <class Entry, class IsEnd, class Fill>
BOOL FetchList(int (*pExport)(Entry**), VZObArray& rList, WORD nRecordID, IsEnd isEnd, Fill fill)
{
    Entry* pEntries = nullptr;
    // Success is a result of 0 together with a non-null list. A list whose first entry is already
    // the end mark counts as fetched and empty, which is why the result is kept apart from the
    // list's size.
    if (pExport(&pEntries) != 0 || !pEntries)
        return FALSE;
    for (const Entry* p = pEntries; !isEnd(*p); ++p) {
        auto pRec = NewElement(nRecordID);
        fill(*p, pRec.get());
        pRec->Commit();
        rList.Add(pRec.release());
    }
    VZFreeAllocatedMemory(pEntries);
    return TRUE;
}

void DeleteRecords(VZObArray* pList)
{
    if (!pList)
        return;
    for (int i = 0; i < pList->GetSize(); ++i)
        delete pList->GetAt(i);
    pList->RemoveAll();
}

int IndexOf(const VZObArray* pList, WORD nFieldID, LONG nValue)
{
    // A null list gives -1 just like a missing id, and among duplicates the lowest position wins.
    for (int i = 0; pList && i < pList->GetSize(); ++i)
        if (VZFieldValue(nFieldID, static_cast<VZSoftRec*>(pList->GetAt(i))).AsInt32() == nValue)
            return i;
    return -1;
}

}  // namespace

VZServerRec::VZServerRec(int nListKind)
    : VZSoftRecDataLink(kRecordID),
      m_nListKind(nListKind),
      m_pApplications(new VZObArray),
      m_pPrompts(new VZObArray),
      m_pResPermLists(new VZObArray),
      m_pLanguages(new VZObArray),
      m_pVolumes(new VZObArray)
{
    // The prompts need no server, so this list is complete even when the fetches below fail.
    for (const char* pszPrompt : kSystemPrompts) {
        auto pPrompt = NewElement(kPromptRecord);
        VZFieldValue(kPromptName, pPrompt.get()).SetText(pszPrompt);
        pPrompt->Commit();
        m_pPrompts->Add(pPrompt.release());
    }
    FetchResPermLists();
    FetchLanguages();
    FetchVolumes();
    Commit();
}

VZServerRec::~VZServerRec()
{
    // The field views point into the lists: they go first.
    DiscardChanges();
    for (VZObArray* pList : {m_pApplications, m_pPrompts, m_pResPermLists, m_pLanguages, m_pVolumes}) {
        DeleteRecords(pList);
        delete pList;
    }
}

void VZServerRec::ReportListFailure(int nMessageID)
{
    GetFaultHandler()->Report(VZCAUSE_SERVER_LIST, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(nMessageID), nullptr, 0,
                              __FILE__, __LINE__);
}

void VZServerRec::FetchResPermLists()
{
    m_bResPermFetched = FetchList(VZResPermToDisplay, *m_pResPermLists, kResPermRecord,
                                  [](const VZResPermEntry& e) { return e.rplId == 0; },
                                  [](const VZResPermEntry& e, VZSoftRec* pRec) {
                                      VZFieldValue(kResPermListID, pRec).SetInt32(e.rplId);
                                      VZFieldValue(kResPermName, pRec).SetText(EntryText(e.rplName));
                                  });
    // Only a record built with kind -1 warns; for another kind the failure shows only in
    // HasResPermLists.
    if (!m_bResPermFetched && m_nListKind == kAllLists)
        ReportListFailure(8070);
}

void VZServerRec::FetchLanguages()
{
    m_bLanguagesFetched = FetchList(VZLanguagesToDisplay, *m_pLanguages, kLanguageRecord,
                                    [](const VZLanguageEntry& e) { return e.customerId == 0; },
                                    [](const VZLanguageEntry& e, VZSoftRec* pRec) {
                                        VZFieldValue(kGlobalLanguageID, pRec).SetInt32(e.vPromptLangId);
                                        VZFieldValue(kLocalLanguageID, pRec).SetInt32(e.localLangId);
                                        VZFieldValue(kLanguageCustomerID, pRec).SetInt32(e.customerId);
                                        VZFieldValue(kLanguageName, pRec).SetText(EntryText(e.localLangName));
                                        VZFieldValue(kLanguageModNum, pRec).SetInt32(e.modNum);
                                    });
    if (!m_bLanguagesFetched && m_nListKind == kAllLists)
        ReportListFailure(8069);
}

void VZServerRec::FetchVolumes()
{
    m_bVolumesFetched = FetchList(VZVolumeToDisplay, *m_pVolumes, kVolumeRecord,
                                  [](const VZVolumeEntry& e) { return e.volumeNum == 0; },
                                  [](const VZVolumeEntry& e, VZSoftRec* pRec) {
                                      VZFieldValue(kVolumeID, pRec).SetInt32(e.volumeNum);
                                      VZFieldValue(kVolumeName, pRec).SetText(EntryText(e.volumeText));
                                  });
    // Volumes follow the opposite rule to the other two lists: kind 2299 reports 8068, while 2300
    // and -1 stay silent and only leave HasVolumes FALSE.
    if (!m_bVolumesFetched && m_nListKind != kAllLists && m_nListKind < kFirstListType)
        ReportListFailure(8068);
}

void VZServerRec::LoadApplications()
{
    LONG nCurrentID = 0;
    if (VZSoftController* pController = GetWinApp())
        if (VZSoftRec* pActive = pController->GetActiveUserApp())
            nCurrentID = VZFieldValue(VZUserApp::kID, pActive).AsInt32();
    VZAppListEntry* pList = nullptr;
    if (VZFilesToDisplay(&pList, m_nListKind, 1, nCurrentID) != 0 || !pList) {
        ReportListFailure(8067);
        return;
    }
    StoreApplications(pList, 0);
}

void VZServerRec::PumpApplications(int nStart)
{
    VZAppListEntry* pList = nullptr;
    if (VZFilesToPump(&pList) != 0 || !pList) {
        ReportListFailure(8067);
        return;
    }
    // An nStart of 0 makes StoreApplications treat this batch as the whole list and drop the
    // entries behind it.
    StoreApplications(pList, nStart);
}

void VZServerRec::StoreApplications(VZAppListEntry* pList, int nFirst)
{
    // Positions beyond the end would leave holes no list reader expects: they append.
    int nPos = std::max(0, std::min(nFirst, m_pApplications->GetSize()));
    // Judged by nFirst, not by the clamped nPos: with nFirst -2 the entries also start at 0, but
    // older ones behind them stay.
    const bool bWholeList = nFirst == 0;
    VZSoftController* pController = GetWinApp();
    const bool bLocal = pController && pController->IsLocalMode();
    // An entry with either number 0 ends the list. nPos moves along and finishes one past the last
    // stored entry.
    for (const VZAppListEntry* p = pList; p->customerId != 0 && p->appId != 0; ++p, ++nPos) {
        auto* pApp = new VZUserApp(p);
        // In local mode the id and volume come from the stored program of that name instead of the
        // entry, and become 0 when it gives no positive number.
        if (bLocal)
            pApp->TakeStoredNumbers();
        if (nPos < m_pApplications->GetSize()) {
            // Pointers to a replaced application become invalid here, even when the new entry has
            // the same id.
            delete m_pApplications->GetAt(nPos);
            m_pApplications->SetAt(nPos, pApp);
        } else {
            m_pApplications->Add(pApp);
        }
    }
    // A fresh list from the start ends where the server's ends: older entries go.
    if (bWholeList)
        while (m_pApplications->GetSize() > nPos) {
            // With 5 held and 3 received, nPos is 3, so position 3 is removed twice until 3
            // remain. The record is deleted first, because RemoveAt takes its pointer out of the
            // array.
            delete m_pApplications->GetAt(nPos);
            m_pApplications->RemoveAt(nPos);
        }
    VZFreeAllocatedMemory(pList);
    Commit();
}

int VZServerRec::FindResPermListIndex(LONG nListID) const
{
    return IndexOf(m_pResPermLists, kResPermListID, nListID);
}

int VZServerRec::FindLanguageIndex(LONG nLocalLanguageID) const
{
    return IndexOf(m_pLanguages, kLocalLanguageID, nLocalLanguageID);
}

void VZServerRec::StoreField(WORD nFieldID)
{
    switch (nFieldID) {
    case kApplications: {
        // Only the applications are committed: the field's pending record changes are handed to
        // the list. The four fields below are accepted but store nothing.
        VZRecArray committer(VZFieldValue(kApplications, this).AsRecArray());
        committer.Commit();
        break;
    }
    case kPrompts:
    case kResPermLists:
    case kLanguages:
    case kVolumes:
        break;
    default:
        VZASSERT(!"field of the server lists");
    }
}

void* VZServerRec::GetListField(WORD nFieldID)
{
    PrepareField(nFieldID);
    switch (nFieldID) {
    case kApplications: return m_pApplications;
    case kPrompts: return m_pPrompts;
    case kResPermLists: return m_pResPermLists;
    case kLanguages: return m_pLanguages;
    case kVolumes: return m_pVolumes;
    default: VZASSERT(!"field of the server lists"); return nullptr;
    }
}

const char* VZServerRec::GetSystemPromptText(int nIndex)
{
    // An index outside 0 to 16 gives an empty text rather than null, so callers can use the result
    // as a string without a check.
    return nIndex >= 0 && nIndex < kSystemPromptCount ? kSystemPrompts[nIndex] : "";
}
