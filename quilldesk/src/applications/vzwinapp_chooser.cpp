// The application chooser: a soft dialog over a short-lived server-lists record in which the
// administrator picks applications from the server's list or types their names (several as
// quoted names). A confirmed choice is checked against the customer's complete application
// list; a refused one is said and the dialog shows again, freshly built.
#include "applications/vzwinapp.h"

#include "applications/vzserverrec.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"

#include <quillserv.h>

#include "model/uifile.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <cstring>

namespace {

constexpr WORD kApplications = VZServerRec::kApplications;
constexpr WORD kName = VZUserApp::kName;
constexpr WORD kID = VZUserApp::kID;
constexpr WORD kVolume = VZUserApp::kVolumeID;
// The list type through which the complete application list is read (kind 1: every
// application of the customer).
constexpr int kAllApplicationsKind = 1;

// A plain application record: only Name, ID and Volume ID are ever set.
VZSoftRec* NewCandidate(const CString& name, LONG id, LONG volumeId)
{
    VZSoftRec* candidate = VZSoftRec::CreateByID(VZUserApp::kRecordID, FALSE);
    VZFieldValue(kName, candidate).SetText(name);
    VZFieldValue(kID, candidate).SetInt32(id);
    VZFieldValue(kVolume, candidate).SetInt32(volumeId);
    return candidate;
}

bool HasNonBlank(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

void DeleteRecords(VZObArray& list)
{
    for (int i = 0; i < list.GetSize(); ++i) delete static_cast<VZSoftRec*>(list.GetAt(i));
    list.RemoveAll();
}

CString Trimmed(const CString& text)
{
    CString copy = text;
    copy.TrimLeft();
    copy.TrimRight();
    return copy;
}

} // namespace

int VZWinApp::ParseApplicationNames(const char* text, VZObArray& list)
{
    int count = 0;
    std::string collected;
    bool lastWasQuote = false;
    auto append = [&] {
        if (HasNonBlank(collected)) {
            list.Add(NewCandidate(collected.c_str(), 0, 0));
            ++count;
        }
        collected.clear();
    };
    for (const char* at = text ? text : ""; *at; ++at) {
        lastWasQuote = *at == '"';
        if (lastWasQuote)
            append();
        else
            collected += *at;
    }
    if (!lastWasQuote) append();
    return count;
}

int VZWinApp::ValidateApplicationChoice(BOOL idCheck, BOOL nameCheck, VZSoftRec* candidate)
{
    const LONG id = VZFieldValue(kID, candidate).AsInt32();
    const CString name = VZFieldValue(kName, candidate).AsText();
    if (id == -1) VZFieldValue(kID, candidate).SetInt32(0);
    auto refuse = [&](const VZArgList& message) {
        Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, VZANS_OK, message, nullptr, 0, __FILE__, __LINE__);
        return 0;
    };
    if (idCheck && !VZUserApp::IsValidApplicationId(id)) return refuse(VZArgList(8004));
    if (nameCheck && (id == -1 || name.IsEmpty()))
        return refuse(name.IsEmpty() ? VZArgList(8006) : VZArgList(8005, static_cast<const char*>(name)));
    return 1;
}

VZSoftRec* VZWinApp::AssignNewApplicationId(VZSoftRec* chooser)
{
    SetWaitCursor();
    int id = 0;
    const int answer = VZGetUnusedID(&id);
    SetArrowCursor();
    if (answer != 0) return nullptr;
    if (IsLocalMode()) id = UnusedLocalApplicationId(id);
    VZFieldValue list(kApplications, chooser);
    VZASSERT(list.AsRecArray()->GetSize() == 0);
    VZSoftRec* candidate = NewCandidate("", id, 1);
    VZRecArray changes(list.AsRecArray());
    changes.Add(candidate);
    list.SetRecArray(changes);
    chooser->Commit();
    return candidate;
}

LONG VZWinApp::UnusedLocalApplicationId(LONG first)
{
    // Offline the library answers the range's first ID whatever the program folder holds: the
    // IDs its program files keep, and those of the open applications, are taken.
    std::set<LONG> used;
    for (int i = 0; i < GetUserAppCount(); ++i) used.insert(GetUserAppAt(i)->GetAppID());
    VZAppListEntry* files = nullptr;
    if (VZFilesToDisplay(&files, kAllApplicationsKind, 1, 0) == 0 && files) {
        for (const VZAppListEntry* p = files; p->customerId != 0; ++p) {
            VZFileInfo stored{};
            ReadStoredProperties(VZUserApp::LocalProgramPathOf(std::string(p->appName, strnlen(p->appName, sizeof p->appName)).c_str()), stored);
            used.insert(stored.appId);
        }
        VZFreeAllocatedMemory(files);
    }
    LONG id = std::max<LONG>(first, 1000);
    while (used.count(id) && VZUserApp::IsValidApplicationId(id + 1)) ++id;
    return id;
}

VZSoftRec* VZWinApp::MakeChooserRecord() { return new VZServerRec(VZServerRec::kAllLists); }

VZSoftRec* VZWinApp::FetchCompleteApplicationList(std::unique_ptr<VZSoftRec>& keep)
{
    // The library hands the whole list back at once (its pump answers only the end record), so
    // the complete list is a fresh load of every application's list, not a pump into an empty
    // record. It replaces the controller's server lists when the controller keeps them.
    VZServerRec* lists = nullptr;
    if (VZServerRecOwner* owner = VZServerRecOwner::Get()) {
        owner->ReleaseServerRec();
        lists = owner->GetServerRec(kAllApplicationsKind);
    } else {
        lists = new VZServerRec(kAllApplicationsKind);
        keep.reset(lists);
    }
    lists->LoadApplications();
    return lists;
}

bool VZWinApp::AcceptChoice(VZSoftRec* chooser, BOOL idCheck, BOOL nameCheck, VZSoftRec* singleResult,
                            VZObArray* resultList)
{
    VZRecArray* chosen = VZFieldValue(kApplications, chooser).AsRecArray();
    if (chosen->GetSize() == 0) return false;
    VZSoftRec* entry = chosen->PeekAt(0);
    const CString text = VZFieldValue(kName, entry).AsText();
    const bool typedNames = VZFieldValue(kID, entry).AsInt32() == -1;

    std::unique_ptr<VZSoftRec> kept;
    VZSoftRec* known = FetchCompleteApplicationList(kept);
    VZRecArray* all = VZFieldValue(kApplications, known).AsRecArray();

    VZObArray candidates;
    if (typedNames)
        ParseApplicationNames(text, candidates);
    else
        candidates.Add(NewCandidate(Trimmed(text), 0, 0));
    for (int i = 0; i < candidates.GetSize(); ++i) {
        auto* candidate = static_cast<VZSoftRec*>(candidates.GetAt(i));
        VZSoftRec* match = nullptr;
        if (!typedNames) {
            match = entry;
        } else {
            const CString name = VZFieldValue(kName, candidate).AsText();
            for (int k = 0; k < all->GetSize() && !match; ++k)
                if (VZFieldValue(kName, all->PeekAt(k)).AsText().CompareNoCase(name) == 0) match = all->PeekAt(k);
        }
        VZFieldValue(kID, candidate).SetInt32(match ? VZFieldValue(kID, match).AsInt32() : -1);
        VZFieldValue(kVolume, candidate).SetInt32(match ? VZFieldValue(kVolume, match).AsInt32() : -1);
    }

    bool accepted = false;
    if (candidates.GetSize() > 0 && resultList) {
        accepted = true;
        for (int i = 0; i < candidates.GetSize() && accepted; ++i)
            accepted = ValidateApplicationChoice(idCheck, nameCheck, static_cast<VZSoftRec*>(candidates.GetAt(i))) != 0;
        if (accepted) {
            for (int i = 0; i < candidates.GetSize(); ++i) resultList->Add(candidates.GetAt(i));
            candidates.RemoveAll();
        }
    } else if (candidates.GetSize() > 0 && singleResult) {
        auto* first = static_cast<VZSoftRec*>(candidates.GetAt(0));
        accepted = ValidateApplicationChoice(idCheck, nameCheck, first) != 0;
        if (accepted) {
            VZFieldValue(kID, singleResult).SetInt32(VZFieldValue(kID, first).AsInt32());
            VZFieldValue(kName, singleResult).SetText(VZFieldValue(kName, first).AsText());
            VZFieldValue(kVolume, singleResult).SetInt32(VZFieldValue(kVolume, first).AsInt32());
            singleResult->Commit();
        }
    }
    DeleteRecords(candidates);
    return accepted;
}

int VZWinApp::RunApplicationChooser(WORD dialogId, WORD helpId, BOOL newId, BOOL idCheck, BOOL nameCheck,
                                    VZSoftRec* singleResult, VZObArray* resultList)
{
    int answer = 1;
    // The pre-filled entry outlives the chooser record: the copies the record keeps of it share
    // its list storage.
    std::unique_ptr<VZSoftRec> prefilled;
    std::unique_ptr<VZSoftRec> chooser;
    for (;;) {
        chooser.reset();
        prefilled.reset();
        chooser.reset(MakeChooserRecord());
        if (newId) prefilled.reset(AssignNewApplicationId(chooser.get()));
        const int shown = chooser->RunDialog(dialogId, helpId);
        if (shown == IDCANCEL) {
            answer = 0;
            break;
        }
        if (shown != IDOK) continue;
        SetWaitCursor();
        const bool accepted = (!idCheck && !nameCheck) ||
                              AcceptChoice(chooser.get(), idCheck, nameCheck, singleResult, resultList);
        SetArrowCursor();
        if (accepted) break;
    }
    chooser.reset();
    return answer;
}
