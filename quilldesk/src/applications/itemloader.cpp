/*
 * Builds item records from the engine's symbols and finds the first gap in a list's IDs. Both
 * loaders fetch the symbols of one kind, count the unusable ones, append a record for each that
 * fits, and hand the running count to a single closing report.
 */
#include "applications/itemloader.h"

#include "applications/vzitems.h"
#include "applications/vzresperm.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"

#include <quillcore.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int IDS_ITEMS_LEFT_OUT = 8142;
constexpr int IDS_ITEMS_LEFT_OUT_LOG = 8143;

// The symbols of a kind in the engine's order. Should the two counts disagree, only those the
// engine handed out are used and the difference counts as left out.
std::vector<Symbol*> SymbolsOfKind(int nKind, int& rLeftOut)
{
    const int nCount = qpfGetTreeSize(nKind);
    // A negative count must become 0 here, or the cast would turn it into a huge size.
    std::vector<Symbol*> symbols(static_cast<std::size_t>(std::max(nCount, 0)), nullptr);
    if (nCount > 0) {
        const int nGot = qpfGetATypeOfSymbols(symbols.data(), nKind);
        if (nGot != nCount) {
            rLeftOut += std::abs(nCount - nGot);
            // With 5 announced and 3 delivered, 2 count as left out and the empty tail is cut off.
            symbols.resize(static_cast<std::size_t>(std::clamp(nGot, 0, nCount)));
        }
    }
    return symbols;
}

void ReportLeftOut(int nLeftOut, const char* pszKind)
{
    if (nLeftOut == 0)
        return;
    const std::string count = std::to_string(nLeftOut);
    VZArgList logText(IDS_ITEMS_LEFT_OUT_LOG, pszKind, count.c_str());
    GetFaultHandler()->Report(VZCAUSE_ITEM, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(IDS_ITEMS_LEFT_OUT, count.c_str()),
                              &logText, 0, __FILE__, __LINE__);
}

bool EnginesOwn(const Symbol* s) { return s->EngineFlag != 0 || s->EngineFlag2 != 0; }

}  // namespace

void VZLoadMediaItems(VZObArray& rItems, BOOL bFax)
{
    int nLeftOut = 0;
    for (Symbol* s : SymbolsOfKind(qpfSymVoiceFaxItem, nLeftOut)) {
        // This comes first because the checks below read through both pointers; an engine-owned
        // symbol without data therefore counts as left out too.
        if (!s || !s->Variable) {
            ++nLeftOut;
            continue;
        }
        if (EnginesOwn(s))
            continue;
        const auto* pBlock = static_cast<const ItemDataBlock*>(s->Variable);
        if (pBlock->segmentType != 0)
            continue;  // a sentence, not an item
        // Media 3 goes to the fax list and 0 to the voice list; other values are passed over
        // uncounted.
        if (pBlock->media == (bFax ? 3 : 0))
            rItems.Add(bFax ? static_cast<VZSoftRec*>(new VZFaxItem(s)) : new VZVoiceItem(s));
    }
    ReportLeftOut(nLeftOut, bFax ? "Fax item" : "Voice item");
}

void VZLoadResPermItems(VZObArray& rItems)
{
    int nLeftOut = 0;
    for (Symbol* s : SymbolsOfKind(qpfSymResPermList, nLeftOut)) {
        if (!s || !s->Variable) {
            ++nLeftOut;
            continue;
        }
        if (!EnginesOwn(s))
            rItems.Add(new VZResPermItem(s));
    }
    ReportLeftOut(nLeftOut, "Restriction/permission list");
}

int VZNextFreeItemId(const VZObArray& rItems, WORD nIdField)
{
    std::vector<int> ids;
    for (int i = 0; i < rItems.GetSize(); ++i)
        ids.push_back(VZFieldValue(nIdField, static_cast<VZSoftRec*>(rItems.GetAt(i))).AsInt16());
    std::sort(ids.begin(), ids.end());
    // With distinct positive IDs, the first entry above its index plus one marks the gap: 1, 2, 4
    // gives 3. An empty list gives 1.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (static_cast<int>(i) + 1 < ids[i])
            return static_cast<int>(i) + 1;
    return static_cast<int>(ids.size()) + 1;
}
