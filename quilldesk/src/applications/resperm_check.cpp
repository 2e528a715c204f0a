#include "applications/resperm_check.h"

#include "applications/resperm_usage.h"
#include "applications/vzresperm.h"
#include "applications/vzserverrec.h"
#include "model/uiprog.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softrecpbv.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kThruDialBlock = 405;
constexpr WORD kThruDialRecord = 23003;
constexpr WORD kThruDialListField = 28026;
constexpr int kLanguageSelectBlock = 403;
constexpr WORD kLanguageSelectRecord = 23005;
constexpr WORD kLanguageField = 28121;
constexpr LONG kSystemLanguage = -1;
constexpr int kMostNamedBlocks = 10;

// The controller's lists fetched anew for a check; without a controller (the records used on
// their own) a record of the check's own.
class FreshServerLists {
public:
    FreshServerLists()
    {
        if (VZServerRecOwner* pOwner = VZServerRecOwner::Get()) {
            pOwner->ReleaseServerRec();
            m_pRec = pOwner->GetServerRec(0);
        }
        if (!m_pRec) {
            m_pOwn = std::make_unique<VZServerRec>(0);
            m_pRec = m_pOwn.get();
        }
    }
    VZServerRec& operator*() const { return *m_pRec; }
    VZServerRec* operator->() const { return m_pRec; }

private:
    VZServerRec* m_pRec = nullptr;
    std::unique_ptr<VZServerRec> m_pOwn;
};

// The main page first, then the others in the order they were made; on each page its blocks
// in the order they were placed (the model keeps both newest first).
std::vector<PowerBlock*> BlocksInOrder(Program* pProgram)
{
    std::vector<PowerBlock*> blocks;
    if (!pProgram)
        return blocks;
    Page* pMain = pProgram->FindMainPage();
    auto addPage = [&](Page* pPage) { blocks.insert(blocks.end(), pPage->blocks.rbegin(), pPage->blocks.rend()); };
    if (pMain)
        addPage(pMain);
    for (auto it = pProgram->pages.rbegin(); it != pProgram->pages.rend(); ++it)
        if (*it != pMain)
            addPage(*it);
    return blocks;
}

// Names the blocks of a type whose value (read through the record of the block) fails the
// test: ten at most, then "<more blocks>" when there are further ones. Shows the message when
// any was named.
void ReportBlocks(Program* pProgram, int nBlockType, WORD nRecordID, WORD nFieldID, int nMessageID,
                  const std::function<bool(LONG)>& isMissing)
{
    CString report;
    int nNamed = 0;
    for (PowerBlock* pBlock : BlocksInOrder(pProgram)) {
        if (pBlock->type != nBlockType || !pBlock->handle)
            continue;
        VZSoftRecPBV record(nRecordID, pBlock, pBlock->handle, pBlock->type);
        if (!isMissing(VZFieldValue(nFieldID, &record).AsInt32()))
            continue;
        if (nNamed == kMostNamedBlocks) {
            CString more;
            more.LoadString(8104);
            report += more;
            break;
        }
        report += pBlock->name.c_str();
        report += "\n";
        ++nNamed;
    }
    if (nNamed > 0)
        GetFaultHandler()->Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(nMessageID, report), nullptr, 0,
                                  __FILE__, __LINE__);
}

// Drops the used lists the server lacks; their engine symbols go on the commit.
void DropMissingLists(VZSoftRec* pApp, const VZServerRec& lists)
{
    VZRecArray changes(VZFieldValue(kUsedResPermField, pApp).AsRecArray());
    bool bChanged = false;
    for (int i = changes.GetSize() - 1; i >= 0; --i)
        if (lists.FindResPermListIndex(VZFieldValue(VZResPermItem::kListID, changes.PeekAt(i)).AsInt32()) < 0) {
            changes.RemoveAt(i);
            bChanged = true;
        }
    if (!bChanged)
        return;
    VZFieldValue(kUsedResPermField, pApp).SetRecArray(changes);
    pApp->Commit();
}

}  // namespace

void VZCheckResPermReferences(VZSoftRec* pApp, Program* pProgram)
{
    FreshServerLists lists;
    if (!lists->HasResPermLists()) {
        // Without the server's lists every list would look vanished: nothing is named or
        // dropped, and the user hears once why.
        VZServerRec::ReportListFailure(8070);
        return;
    }
    const VZServerRec& rLists = *lists;
    ReportBlocks(pProgram, kThruDialBlock, kThruDialRecord, kThruDialListField, 8102,
                 [&](LONG nList) { return nList != 0 && rLists.FindResPermListIndex(nList) < 0; });
    DropMissingLists(pApp, rLists);
}

void VZCheckLanguageReferences(Program* pProgram)
{
    FreshServerLists lists;
    if (!lists->HasLanguages()) {
        VZServerRec::ReportListFailure(8069);
        return;
    }
    const VZServerRec& rLists = *lists;
    ReportBlocks(pProgram, kLanguageSelectBlock, kLanguageSelectRecord, kLanguageField, 8103,
                 [&](LONG nLanguage) { return nLanguage != kSystemLanguage && rLists.FindLanguageIndex(nLanguage) < 0; });
}
