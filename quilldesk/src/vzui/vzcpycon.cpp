/*
 * Settles paste conflicts one record at a time and writes the outcome straight into the clipboard
 * records. ResolveAll walks the list, sorts each clash into an identical item or a plain name
 * conflict, fills in a free name and id as a proposal, and opens a dialog unless an earlier "all"
 * choice already answers it. The dialog works on references to the resolver, the record and the
 * run's flags, so its clicks take effect at once and carry over to later records. Names and ids
 * given to earlier records count as taken for later ones, which makes the order of the list
 * matter. A name or id typed by the user can append further records while the walk is under way.
 */
#include "vzui/vzcpycon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <quillhelp.h>
#include <windows.h>

#include "vzcommon/msgbox.h"
#include "vzcommon/vzfault.h"

namespace {

// Bounded so that a target with a great many taken names cannot hang the paste.
constexpr unsigned kMaxNameTries = 100000;

// Case counts: "End" and "end" are different names here.
bool SameText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void SetNewName(TClipInfo& r, const std::string& name)
{
    // Bounded by the field itself: a longer name is cut to fit and still gets its terminating
    // zero.
    std::snprintf(r.newName, sizeof r.newName, "%s", name.c_str());
}

} // namespace

TConflictResolveObj::TConflictResolveObj(const TClipInfoList& conflicts, VZPasteItemSource* items) : items_(items)
{
    // Without an item source this is false, so no record is left out for its media.
    const bool fromActive = items_ && items_->IsClipboardFromActiveApp();
    for (int i = 0; i < conflicts.count && conflicts.items; ++i) {
        TClipInfo* r = conflicts.items[i];
        if (!r)
            continue;
        // Cleared before the media test, so that records left out of the run start with neither
        // flag set as well.
        r->skip = 0;
        r->replace = 0;
        if (fromActive && IsItemMedia(r->media))
            continue;
        Add(r);
    }
}

TClipInfo* TConflictResolveObj::GetAt(int index) const
{
    // An index outside the list gives null rather than an access past the vector.
    return index >= 0 && index < GetCount() ? m_pClipInfoArray[std::size_t(index)] : nullptr;
}

void TConflictResolveObj::Add(TClipInfo* record)
{
    // Records are compared by address, not by content: two separate records with the same name
    // both stay in the run.
    for (TClipInfo* r : m_pClipInfoArray)
        if (r == record)
            return;
    m_pClipInfoArray.push_back(record);
}

int TConflictResolveObj::ResolveAll()
{
    RunFlags flags;
    // The count is read again on every turn because a dialog's CanClose may append records to this
    // same list. An index survives the vector growing, where an iterator would not. current_ also
    // tells the lookups how many records are already settled.
    for (current_ = 0; current_ < GetCount(); ++current_) {
        // Refers to the record itself, not to the vector's slot, so it stays valid when Add makes
        // the vector reallocate.
        TClipInfo& r = *m_pClipInfoArray[std::size_t(current_)];
        // A record of kind 1 named "End" is only marked: it gets no proposal and no dialog.
        if (r.kind == 1 && SameText(r.name, "End")) {
            r.endMark = 1;
            continue;
        }
        int result = IsIdenticalItem(r) ? ResolveIdenticalItem(r, flags) : ResolveNameConflict(r, flags);
        // Cancel ends the run at once. Records settled before it keep what was written into them,
        // so the caller has to go by the result 2.
        if (result == 2)
            return 2;
    }
    return 1;
}

int TConflictResolveObj::ResolveNameConflict(TClipInfo& r, RunFlags& flags)
{
    // The clipboard is left out of this test and the id test below: the record was copied itself,
    // so its own name or id could be found there and look taken.
    if (!IsNameFree(r.name, false))
        MakeDefaultName(r);
    if (!IsItemIdFree(r.media, r.itemId, false))
        AssignFreeItemId(r);
    // With Change All in force the values written above stand without a question.
    if (flags.allNames)
        return 1;
    return RunNameConflictDialog(*this, r, flags);
}

int TConflictResolveObj::ResolveIdenticalItem(TClipInfo& r, RunFlags& flags)
{
    // Tested before everything else, so a skipped item uses up no new name or id.
    if (flags.skipAll) {
        r.skip = 1;
        r.replace = 0;
        return 1;
    }
    // A replaced item keeps its name and id, so no proposal is made for it.
    if (flags.replaceAll) {
        r.replace = 1;
    } else {
        MakeDefaultName(r);
        AssignFreeItemId(r);
    }
    if (flags.allIdentical)
        return 1;
    return RunIdenticalItemDialog(*this, r, flags);
}

// An item is identical when media, id and name all agree. Earlier records are compared by their
// new values, since those are what the target will hold: if one was renamed to "Greet2" with id 5,
// a later item of that media copied as "Greet2" with id 5 matches it. Only then is the program's
// own symbol looked at.
bool TConflictResolveObj::IsIdenticalItem(const TClipInfo& r) const
{
    for (int i = 0; i < current_ && i < GetCount(); ++i) {
        const TClipInfo& e = *m_pClipInfoArray[std::size_t(i)];
        if (e.media == r.media && e.newId == r.itemId && SameText(e.newName, r.name))
            return true;
    }
    const Symbol* s = qpfFindSymbol(r.name);
    if (!s || s->Kind != qpfSymVoiceFaxItem || s->ItemID != r.itemId || !s->Variable)
        return false;
    // The cast relies on the Kind test above, which lets only item symbols through.
    return static_cast<const ItemDataBlock*>(s->Variable)->media == r.media;
}

bool TConflictResolveObj::IsNameFree(const char* name, bool checkClipboard) const
{
    // Blocks count as symbols too: a proposed block name must not clash with a block of the
    // target page or any other name the program holds.
    if (qpfFindSymbol(name) || qpfIsNameInUse(name) || qpfFindPowerBlock(name, 1, 0))
        return false;
    // Stops before current_, so a record's own earlier proposal does not block it, and later
    // records, not settled yet, are not consulted.
    for (int i = 0; i < current_ && i < GetCount(); ++i)
        if (SameText(m_pClipInfoArray[std::size_t(i)]->newName, name))
            return false;
    if (checkClipboard && items_ && items_->FindClipboardItem(-1, 0, name))
        return false;
    return true;
}

bool TConflictResolveObj::IsNewNameValid(const char* name) const
{
    // Null, empty and overlong names are turned away before any lookup: 30 characters pass, 31 do
    // not.
    if (!name || !*name || std::strlen(name) > std::size_t(MaxPastedNameLength) || qpfIsNameInUse(name))
        return false;
    return IsNameFree(name, false);
}

bool TConflictResolveObj::IsItemIdFree(int media, long id, bool checkClipboard) const
{
    if (items_) {
        if (media == MediaVoice && items_->IsVoiceItemIdInUse(id))
            return false;
        if (media == MediaFax && items_->IsFaxItemIdInUse(id))
            return false;
    }
    // Ids given out in this run are compared whatever their media: a voice item that received 12
    // keeps 12 from a later fax item.
    for (int i = 0; i < current_ && i < GetCount(); ++i)
        if (m_pClipInfoArray[std::size_t(i)]->newId == id)
            return false;
    if (checkClipboard && items_ && items_->FindClipboardItem(media, id, nullptr))
        return false;
    return true;
}

bool TConflictResolveObj::IsItemIdValid(int media, long id) const
{
    // The clipboard is not asked: a typed id that another copied item carries is accepted, and
    // CanClose then queues that item.
    return id >= 1 && id <= MaxItemId && IsItemIdFree(media, id, false);
}

void TConflictResolveObj::AssignFreeItemId(TClipInfo& r) const
{
    // Takes the lowest free id, counting those of the other copied items as taken. If all 3000 are
    // in use, newId stays as it was.
    for (long id = 1; id <= MaxItemId; ++id)
        if (IsItemIdFree(r.media, id, true)) {
            r.newId = std::int32_t(id);
            return;
        }
}

// Counts up from the number at the end of the name: "Menu" leads to "Menu1", "Menu9" to "Menu10",
// and "Menu007" to "Menu8", as leading zeros are not kept. The first result that is free in the
// target, the run and the clipboard wins.
void TConflictResolveObj::MakeDefaultName(TClipInfo& r) const
{
    const std::string base = r.name;
    // At most nine trailing digits are taken as the number, so the conversion cannot overflow;
    // further digits stay part of the text.
    std::size_t digits = 0;
    while (digits < base.size() && digits < 9 && base[base.size() - 1 - digits] >= '0' &&
           base[base.size() - 1 - digits] <= '9')
        ++digits;
    unsigned long long n = digits == 0 ? 1 : std::stoull(base.substr(base.size() - digits)) + 1;
    for (unsigned tries = 0; tries < kMaxNameTries && n < 2147483647ULL; ++tries, ++n) {
        // Starts afresh for each number, so only as much of the name is lost as that number needs.
        std::size_t cut = digits;
        std::string candidate;
        // Drops one more character from the end of the base until the result fits in 30. A
        // 30-letter name without digits gives 31 characters with "1" appended, so one letter goes
        // and 29 letters plus "1" remain.
        for (;;) {
            candidate = base.substr(0, base.size() - std::min(cut, base.size())) + std::to_string(n);
            if (candidate.size() <= std::size_t(MaxPastedNameLength))
                break;
            if (cut >= 29 || cut >= base.size())
                return; // no room for a number: the record keeps its proposal
            ++cut;
        }
        if (IsNameFree(candidate.c_str(), true)) {
            SetNewName(r, candidate);
            return;
        }
    }
}

// ---- the conflict dialogs ----------------------------------------------------------------

namespace {

// These numbers tie the code to the controls of both dialog templates, so a change here needs the
// same change there.
enum : int {
    kText = 100,
    kDefaultName = 101,
    kNewName = 102,
    kProposedName = 103,
    kTypedName = 104,
    kAll = 105,
    kProposedIdLabel = 106,
    kTypedIdLabel = 107,
    kProposedId = 108,
    kTypedId = 109,
    kSkip = 110,
    kReplace = 111,
    kChange = 112,
    kQuestion = 115,
};

constexpr int kMsgVoiceId = 8046, kMsgVoiceName = 8047, kMsgFaxId = 8048, kMsgFaxName = 8049, kMsgBlockName = 8124;

// The number is passed even when the format has no place for it, as with blocks; printf ignores
// surplus arguments. Output is cut at 299 characters.
std::string Format(const char* format, const char* text, long number)
{
    char out[300];
    std::snprintf(out, sizeof out, format, text, number);
    return out;
}

} // namespace

// OK and Cancel are not listed, so they are left to the base class; OK is subject to CanClose.
DEFINE_RESPONSE_TABLE1(TResolveConflictDlg, TBaseDialog)
EV_COMMAND(kDefaultName, DefaultNameClicked),
EV_COMMAND(kNewName, NewNameClicked),
EV_COMMAND(kSkip, SkipClicked),
EV_COMMAND(kReplace, ReplaceClicked),
EV_COMMAND(kChange, ChangeClicked),
EV_COMMAND(kAll, AllClicked),
EV_COMMAND(IdHelpButton, HelpClicked),
END_RESPONSE_TABLE;

// Keeps references only: resolver, record and flags must outlive the dialog.
TResolveConflictDlg::TResolveConflictDlg(TWindow* parent, TConflictResolveObj& resolver, TClipInfo& record,
                                         TConflictResolveObj::RunFlags& flags, bool identical)
    : TBaseDialog(parent, identical ? "DIALOG_CONFLICT2" : "DIALOG_CONFLICT1"), resolver_(resolver), record_(record),
      flags_(flags), identical_(identical)
{
    const char* topic = identical ? "Idential Item Conflict" : IsItem() ? "Item Conflict" : "Block Conflict";
    helpId_ = FindHelpID(topic);
}

bool TResolveConflictDlg::Checked(int id) const { return IsDlgButtonChecked(GetHandle(), id) == BST_CHECKED; }

void TResolveConflictDlg::Enable(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        ::EnableWindow(::GetDlgItem(GetHandle(), id), on);
}

void TResolveConflictDlg::SetupWindow()
{
    TBaseDialog::SetupWindow();
    HWND d = GetHandle();
    // Centred on the desktop, size and stacking unchanged.
    RECT r;
    ::GetWindowRect(d, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Both halves are rounded up: a screen 1920 wide and a dialog 401 wide give 960 - 201 = 759.
    const int x = (GetSystemMetrics(SM_CXSCREEN) + 1) / 2 - (w + 1) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) + 1) / 2 - (h + 1) / 2;
    ::SetWindowPos(d, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    // The total can grow between dialogs, "2 of 5" being followed by "3 of 6", when a typed name
    // or id brings in another record.
    const int number = resolver_.CurrentIndex() + 1, count = resolver_.GetCount();
    char caption[80] = "";
    if (record_.media == MediaVoice)
        std::snprintf(caption, sizeof caption, "Voice item conflict (%d of %d)", number, count);
    else if (record_.media == MediaFax)
        std::snprintf(caption, sizeof caption, "Fax item conflict (%d of %d)", number, count);
    else if (!identical_)
        std::snprintf(caption, sizeof caption, "Block Name conflict (%d of %d)", number, count);
    SetCaption(caption);

    std::string text = record_.media == MediaVoice
                           ? Format("The application already contains a voice item called '%s' or with ID '%ld'",
                                    record_.name, long(record_.itemId))
                       : record_.media == MediaFax
                           ? Format("The application already contains a fax item called '%s' or with ID '%ld'",
                                    record_.name, long(record_.itemId))
                           : Format("The application already contains a block called '%s'", record_.name, 0);
    ::SetDlgItemText(d, kText, text.c_str());
    if (!identical_)
        ::SetDlgItemText(d, kQuestion,
                         IsItem() ? "Would you like to change the name and/or ID of the item being pasted?"
                                  : "Would you like to change the name of the block being pasted?");

    ::SendDlgItemMessage(d, kProposedName, EM_LIMITTEXT, MaxPastedNameLength, 0);
    ::SendDlgItemMessage(d, kTypedName, EM_LIMITTEXT, MaxPastedNameLength, 0);
    ::SendDlgItemMessage(d, kProposedId, EM_LIMITTEXT, 4, 0);
    ::SendDlgItemMessage(d, kTypedId, EM_LIMITTEXT, 4, 0);
    ::CheckDlgButton(d, kDefaultName, BST_CHECKED);
    ::CheckDlgButton(d, kNewName, BST_UNCHECKED);
    Enable({kTypedName}, false);
    ::SetDlgItemText(d, kProposedName, record_.newName[0] ? record_.newName : record_.name);
    // Blocks have no item id, so the id controls are hidden and the rest of the setup, which is
    // for items, is left out.
    if (!IsItem()) {
        for (int id : {kProposedIdLabel, kTypedIdLabel, kProposedId, kTypedId})
            ::ShowWindow(::GetDlgItem(d, id), SW_HIDE);
        return;
    }
    if (identical_) {
        ::CheckDlgButton(d, kChange, BST_CHECKED);
        ::CheckDlgButton(d, kSkip, BST_UNCHECKED);
        ::CheckDlgButton(d, kReplace, BST_UNCHECKED);
    }
    Enable({kDefaultName, kNewName, kProposedName, kProposedIdLabel, kTypedIdLabel, kProposedId, kAll}, true);
    ::SetDlgItemText(d, kAll, "Change All");
    Enable({kTypedName, kTypedId}, false);
    char id[16];
    // A newId of -1 means that none has been assigned, so the item's own id is shown.
    std::snprintf(id, sizeof id, "%ld", long(record_.newId == -1 ? record_.itemId : record_.newId));
    ::SetDlgItemText(d, kProposedId, id);
}

void TResolveConflictDlg::DefaultNameClicked()
{
    Enable({kTypedName, kTypedId}, false);
    Enable({kAll}, true);
}

void TResolveConflictDlg::NewNameClicked()
{
    Enable({kTypedName, kTypedId}, true);
    ::SetFocus(::GetDlgItem(GetHandle(), kTypedName));
    // A typed name can serve only one record, so the all button is off until the proposal is
    // selected again.
    Enable({kAll}, false);
}

void TResolveConflictDlg::SkipClicked()
{
    // Acts only if the button really is selected after the click.
    if (!Checked(kSkip))
        return;
    Enable({kDefaultName, kNewName, kProposedName, kProposedIdLabel, kTypedIdLabel, kProposedId, kTypedName, kTypedId},
           false);
    ::SetDlgItemText(GetHandle(), kAll, "Skip All");
    Enable({kAll}, true);
    // Takes back what an earlier click on Replace may have set. Together with the two lines below
    // it keeps skip and replace from being set at the same time.
    flags_.replaceAll = false;
    record_.replace = 0;
    record_.skip = 1;
}

void TResolveConflictDlg::ReplaceClicked()
{
    if (!Checked(kReplace))
        return;
    Enable({kDefaultName, kNewName, kProposedName, kProposedIdLabel, kTypedIdLabel, kProposedId, kTypedName, kTypedId},
           false);
    ::SetDlgItemText(GetHandle(), kAll, "Replace All");
    Enable({kAll}, true);
    // Set on selecting the button, not on pressing Replace All; AllClicked relies on finding it
    // here.
    flags_.replaceAll = true;
    record_.replace = 1;
    record_.skip = 0;
}

void TResolveConflictDlg::ChangeClicked()
{
    if (!Checked(kChange))
        return;
    Enable({kDefaultName, kNewName, kProposedName, kProposedIdLabel, kTypedIdLabel, kProposedId, kTypedName, kTypedId},
           true);
    ::SetDlgItemText(GetHandle(), kAll, "Change All");
    // Everything was enabled just above; which fields stay usable depends on whether the proposal
    // or a typed name is selected.
    const bool proposal = Checked(kDefaultName);
    Enable({kTypedName, kTypedId}, !proposal);
    Enable({kAll}, proposal);
    flags_.replaceAll = false;
    record_.replace = 0;
    record_.skip = 0;
}

void TResolveConflictDlg::AllClicked()
{
    // allIdentical only silences later dialogs. What happens to those items follows from skipAll
    // and replaceAll; with neither set, each gets a generated name and id.
    if (identical_) {
        flags_.allIdentical = true;
        // Skip All is remembered: later identical items are skipped without asking.
        if (Checked(kSkip))
            flags_.skipAll = true;
    } else {
        flags_.allNames = true;
    }
    CloseWindow(IDOK);
}

void TResolveConflictDlg::HelpClicked() { ShowDesignerHelp(GetHandle(), helpId_, false); }

void TResolveConflictDlg::Refuse(int messageId, int field)
{
    GetFaultHandler()->Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(messageId), nullptr, 0,
                              __FILE__, __LINE__);
    HWND edit = ::GetDlgItem(GetHandle(), field);
    ::SetFocus(edit);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
}

bool TResolveConflictDlg::CanClose()
{
    if (identical_ && (Checked(kReplace) || Checked(kSkip)))
        return true;
    // The proposal was written into the record before the dialog opened, so there is nothing to
    // check or store.
    if (Checked(kDefaultName))
        return true;
    HWND d = GetHandle();
    // Much larger than the 30 characters allowed, so that an overlong text arrives long enough for
    // the length test to notice it.
    char name[140] = "";
    ::GetDlgItemText(d, kTypedName, name, sizeof name);
    const int nameMessage = record_.media == MediaVoice ? kMsgVoiceName : record_.media == MediaFax ? kMsgFaxName
                                                                                                  : kMsgBlockName;
    // A name longer than the record holds is refused, never cut.
    if (std::strlen(name) > std::size_t(MaxPastedNameLength) || !resolver_.IsNewNameValid(name) ||
        (!IsItem() && qpfItsAReservedPB(name))) {
        Refuse(nameMessage, kTypedName);
        return false;
    }
    char typedId[16] = "";
    long id = 0;
    if (IsItem()) {
        ::GetDlgItemText(d, kTypedId, typedId, 5);
        char* end = nullptr;
        id = std::strtol(typedId, &end, 10);
        // Empty text, trailing characters as in "12a", and values outside 1 to 3000 are all
        // refused.
        if (!typedId[0] || *end || !resolver_.IsItemIdValid(record_.media, id)) {
            Refuse(record_.media == MediaVoice ? kMsgVoiceId : kMsgFaxId, kTypedId);
            return false;
        }
    }
    // Written only after name and id have both passed, so a refusal leaves the record's values
    // unchanged.
    std::snprintf(record_.newName, sizeof record_.newName, "%.*s", MaxPastedNameLength, name);
    if (!IsItem())
        return true;
    // Must be stored before the scan below, which compares the other records with it.
    record_.newId = std::int32_t(id);
    // Other copied items this name or id now clashes with are resolved later in the run.
    if (TClipInfoList* all = qpfGetClipboardList())
        for (int i = 0; i < all->count && all->items; ++i) {
            TClipInfo* other = all->items[i];
            if (!other || other == &record_ || other->media < 0 || other->media != record_.media)
                continue;
            // The others are compared by their original name and id. If id 7 is typed and another
            // copied item of the same media has id 7, that one joins the end of the run, and the
            // proposal made for it there avoids 7. Add ignores records already listed.
            if (std::strcmp(other->name, record_.newName) == 0 || other->itemId == record_.newId)
                resolver_.Add(other);
        }
    return true;
}

int RunNameConflictDialog(TConflictResolveObj& resolver, TClipInfo& record, TConflictResolveObj::RunFlags& flags)
{
    TResolveConflictDlg dialog(TWindow::GetWindowPtr(VZGetMainWindow()), resolver, record, flags, false);
    // Any result other than IDOK counts as Cancel and ends the whole run, not just this record.
    return dialog.Execute() == IDOK ? 1 : 2;
}

int RunIdenticalItemDialog(TConflictResolveObj& resolver, TClipInfo& record, TConflictResolveObj::RunFlags& flags)
{
    TResolveConflictDlg dialog(TWindow::GetWindowPtr(VZGetMainWindow()), resolver, record, flags, true);
    return dialog.Execute() == IDOK ? 1 : 2;
}
