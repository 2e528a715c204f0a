/*
 * Runs a modeless block search whose settings live in the shared PBSearchInfo() state, so they
 * outlast the dialog object. Clicks on the radio buttons go into that state first; Search then
 * reads the remaining fields, and RunQuery fills the result and page lists. TransferData goes the
 * other way when the window opens and puts the stored settings back into the controls. The state's
 * findDialog pointer lets ShowFindBlockDialog find an existing dialog again.
 */
#include "vzui/dlgfindpb.h"

#include <cstdio>
#include <cstring>

#include <quillcore.h>
#include <windows.h>

#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/pbsearch.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/uimessages.h"

namespace {

enum : int {
    kTypes = 103,
    kPattern = 104,
    kResults = 105,
    kAllBlocks = 106,
    kSearch = 107,
    kIncomplete = 108,
    kByType = 109,
    kOnePage = 110,
    kAllPages = 111,
    kPages = 112,
    kByVariable = 113,
    kVariable = 114,
    kChooseVariable = 115,
    kBySentence = 116,
    kPickSentence = 117,
    kSentence = 118,
};

bool IsOn(TRadioButton* r) { return r->GetCheck() == BST_CHECKED; }

// The page window active in the main frame, or null.
EditMDI* ActivePageWindow()
{
    UIMDIFrame* frame = UIApp::MainFrame();
    return frame ? frame->ActivePageWindow() : nullptr;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TFindPBDialog, TBaseDialog)
EV_COMMAND(kAllBlocks, SearchTypeClicked),
EV_COMMAND(kIncomplete, SearchTypeClicked),
EV_COMMAND(kByType, SearchTypeClicked),
EV_COMMAND(kByVariable, SearchTypeClicked),
EV_COMMAND(kBySentence, SearchTypeClicked),
EV_COMMAND(kAllPages, ScopeClicked),
EV_COMMAND(kOnePage, ScopeClicked),
EV_CHILD_NOTIFY(kPages, CBN_SELCHANGE, ScopeClicked),
EV_COMMAND(kSearch, Search),
EV_COMMAND(kChooseVariable, ChooseVariable),
EV_COMMAND(kPickSentence, PickVoiceSentence),
EV_CHILD_NOTIFY(kResults, LBN_DBLCLK, ShowSelected),
EV_CHILD_NOTIFY(kVariable, EN_CHANGE, VariableTyped),
EV_CHILD_NOTIFY(kSentence, EN_CHANGE, SentenceTyped),
END_RESPONSE_TABLE;

TFindPBDialog::TFindPBDialog(TWindow* parent, Program* program)
    : TBaseDialog(parent, "FINDPOWERBLOCK"), program_(program), pattern_(new TComboBox(this, kPattern, 40)),
      results_(new TListBox(this, kResults)), allBlocks_(new TRadioButton(this, kAllBlocks)),
      incomplete_(new TRadioButton(this, kIncomplete)), byType_(new TRadioButton(this, kByType)),
      types_(new TComboBox(this, kTypes)), allPages_(new TRadioButton(this, kAllPages)),
      onePage_(new TRadioButton(this, kOnePage)), pages_(new TComboBox(this, kPages)),
      byVariable_(new TRadioButton(this, kByVariable)), variable_(new TEdit(this, kVariable, 40)),
      bySentence_(new TRadioButton(this, kBySentence)), sentence_(new TEdit(this, kSentence, 40))
{
    SetHelpKey("Find PowerBlock");
}

TFindPBDialog::~TFindPBDialog()
{
    // The pointer is cleared only while it still names this object, so a later dialog's entry
    // would survive.
    if (PBSearchInfo().findDialog == this)
        PBSearchInfo().findDialog = nullptr;
}

void TFindPBDialog::SetProgramCaption()
{
    char caption[300];
    std::string name = program_ ? UIMDIFrame::BaseName(program_->FilePath()) : std::string();
    std::snprintf(caption, sizeof caption, "Find Power Block : %s", name.c_str());
    SetCaption(caption);
}

// Fields that belong to a radio button can be used only while that button is on. This reads the
// buttons and not the search state, so the checks must be set before the call.
void TFindPBDialog::EnableForRadios()
{
    types_->EnableWindow(IsOn(byType_));
    variable_->EnableWindow(IsOn(byVariable_));
    ::EnableWindow(::GetDlgItem(GetHandle(), kChooseVariable), IsOn(byVariable_));
    sentence_->EnableWindow(IsOn(bySentence_));
    ::EnableWindow(::GetDlgItem(GetHandle(), kPickSentence), IsOn(bySentence_));
    pages_->EnableWindow(IsOn(onePage_));
}

void TFindPBDialog::ReadSearchType()
{
    TPBSearchInfo& info = PBSearchInfo();
    // In this order: the last one that is on wins.
    if (IsOn(allBlocks_))
        info.searchType = SearchAllBlocks;
    if (IsOn(incomplete_))
        info.searchType = SearchIncomplete;
    if (IsOn(byType_))
        info.searchType = SearchBlockType;
    if (IsOn(byVariable_))
        info.searchType = SearchVariable;
    if (IsOn(bySentence_))
        info.searchType = SearchVoiceSentence;
    EnableForRadios();
}

void TFindPBDialog::ReadScope()
{
    TPBSearchInfo& info = PBSearchInfo();
    if (IsOn(allPages_))
        info.scope = 0;
    if (IsOn(onePage_))
        info.scope = 1;
    EnableForRadios();
}

// Search does not read these buttons itself, so the type has to reach the state before the query
// runs.
void TFindPBDialog::SearchTypeClicked()
{
    ReadSearchType();
    Search();
}

// A new choice in the page list arrives here too; Search then stores the page's name.
void TFindPBDialog::ScopeClicked()
{
    ReadScope();
    Search();
}

// After false the dialog has been cancelled and may be gone, so a caller must return at once
// without touching a member.
bool TFindPBDialog::RequirePageWindow()
{
    if (ActivePageWindow())
        return true;
    MessageBeep(MB_ICONEXCLAMATION);
    CmCancel();
    return false;
}

void TFindPBDialog::Search()
{
    // The window is tested first, because without it there are no controls to read and no reason
    // to beep.
    if (!GetHandle() || !RequirePageWindow())
        return;
    TPBSearchInfo& info = PBSearchInfo();
    // The dialog stays open while the user moves between page windows, so it takes over the
    // program of the active one. A window without a program leaves the earlier program in place.
    if (EditMDI* window = ActivePageWindow(); window->GetProgram() && window->GetProgram() != program_) {
        program_ = window->GetProgram();
        SetProgramCaption();
    }
    // An empty page field keeps the remembered name, which RunQuery needs to select the page again
    // after it refills the list.
    if (std::string page = pages_->GetText(); !page.empty())
        info.scopePageName = CutToField(page);
    info.typeIndex = TPBSearchInfo::TypeIndexOf(types_->GetText().c_str());
    info.pattern = pattern_->GetText();
    // True means the pattern was new to the history, so the drop-down gets it at the top as well.
    // A repeated pattern adds no second line.
    if (info.AddToHistory(info.pattern)) {
        pattern_->InsertString(info.pattern.c_str(), 0);
        pattern_->SetText(info.pattern.c_str()); // the new entry, and the field keeps showing it
    }
    RunQuery();
}

void TFindPBDialog::RunQuery()
{
    TPBSearchInfo& info = PBSearchInfo();
    if (!program_)
        return;
    // Neither Query nor FetchPageNames is given a program, so the right one must be made active
    // before them.
    program_->Activate();
    results_->ClearList();
    for (const std::string& name : info.Query(IsOn(onePage_)))
        results_->AddString(name.c_str());

    const bool more = info.FetchPageNames();
    // The warning comes once while the same program is searched. Since just one handle is kept,
    // overflowing programs A, B and A again warn three times. The handle is stored before the box
    // opens, because the box handles messages and a search started meanwhile would warn again.
    if (more && info.overflowReported != program_->handle) {
        info.overflowReported = program_->handle;
        BWCCMessageBox(GetHandle(), "More than 250 Super Blocks exist only 250 will be displayed", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
    }
    pages_->ClearList();
    for (const std::string& page : info.pageNames)
        pages_->AddString(page.c_str());
    // Clearing the list lost the selection, so it is found again by name. A page that no longer
    // exists gives a negative index, which selects nothing.
    pages_->SetSelIndex(pages_->FindExactString(info.scopePageName.c_str()));
}

void TFindPBDialog::TransferData(TTransferDirection direction)
{
    TPBSearchInfo& info = PBSearchInfo();
    if (direction == tdSetData) {
        SetProgramCaption();
        allBlocks_->SetCheck(info.searchType == SearchAllBlocks ? BST_CHECKED : BST_UNCHECKED);
        incomplete_->SetCheck(info.searchType == SearchIncomplete ? BST_CHECKED : BST_UNCHECKED);
        byType_->SetCheck(info.searchType == SearchBlockType ? BST_CHECKED : BST_UNCHECKED);
        byVariable_->SetCheck(info.searchType == SearchVariable ? BST_CHECKED : BST_UNCHECKED);
        bySentence_->SetCheck(info.searchType == SearchVoiceSentence ? BST_CHECKED : BST_UNCHECKED);
        allPages_->SetCheck(info.scope == 0 ? BST_CHECKED : BST_UNCHECKED);
        onePage_->SetCheck(info.scope == 1 ? BST_CHECKED : BST_UNCHECKED);
        // This must follow the scope buttons, because RunQuery takes the scope from onePage_ and
        // not from info.scope.
        RunQuery();
        variable_->SetText(info.variableName.c_str());
        sentence_->SetText(info.voiceSentenceName.c_str());
        types_->ClearList();
        // Types without a name are skipped, so a position in the list need not equal the type's
        // index. That is why the selection below, like TypeIndexOf, goes by name.
        for (int i = 0; i < qpfMaxPowerBlockType(); ++i)
            if (const char* name = qpfGetPowerBlockName(i))
                types_->AddString(name);
        if (info.typeIndex >= 0)
            if (const char* name = qpfGetPowerBlockName(info.typeIndex))
                types_->SetSelIndex(types_->FindExactString(name));
        pattern_->ClearList();
        for (const std::string& h : info.history)
            pattern_->AddString(h.c_str());
        pattern_->SetText(info.pattern.c_str());
        EnableForRadios();
        CenterWindowOnParent(GetHandle());
    } else if (direction == tdGetData) {
        // Only the pattern and the type are collected here; the buttons, the variable and the
        // sentence were stored as they changed.
        info.pattern = pattern_->GetText();
        info.AddToHistory(info.pattern);
        info.typeIndex = TPBSearchInfo::TypeIndexOf(types_->GetText().c_str());
    }
}

void TFindPBDialog::ShowSelected()
{
    if (!RequirePageWindow())
        return;
    // The entry is cut to 511 characters, which leaves room for the terminating null in selected_.
    std::string entry = results_->GetSelString().substr(0, sizeof selected_ - 1);
    if (entry.empty())
        return;
    std::snprintf(selected_, sizeof selected_, "%s", entry.c_str());
    ShowBlockRecord record{};
    // With one page as the scope, the page's name goes in front: block "Hello" on page "MAIN" is
    // asked for as "MAIN$Hello". Otherwise the list entry is used as it stands.
    std::string name = IsOn(onePage_) ? pages_->GetText() + "$" + selected_ : std::string(selected_);
    std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
    record.action = 1;
    // SendMessage returns after the parent has handled the message, so the record may live on the
    // stack. PostMessage would leave the parent with a dead pointer.
    if (TWindow* parent = GetParentO())
        parent->SendMessage(ShowBlockMessage, 0, reinterpret_cast<LPARAM>(&record));
}

void TFindPBDialog::ChooseVariable()
{
    if (program_)
        program_->Activate();
    qpfHandleType* variable = qpfSelectVariable(nullptr, -1, -1, -1, GetHandle());
    // No choice, or a variable without a name, leaves both the state and the field unchanged.
    if (!variable)
        return;
    const qpfVariableInfo* v = qpfGetVariableInfo(variable);
    if (!v || !v->name)
        return;
    PBSearchInfo().variableName = CutToField(v->name);
    variable_->SetText(PBSearchInfo().variableName.c_str());
}

void TFindPBDialog::PickVoiceSentence()
{
    if (program_)
        program_->Activate();
    qpfHandleType* symbol = qpfPickVoiceSentence(GetHandle(), "");
    // One null test covers both a picker left without a choice and a symbol without a name.
    const char* name = symbol ? qpfGetSymbolName(symbol) : nullptr;
    if (!name)
        return;
    PBSearchInfo().voiceSentenceName = CutToField(name);
    sentence_->SetText(PBSearchInfo().voiceSentenceName.c_str());
}

// Typing updates the state but starts no search; the name is used at the next one.
void TFindPBDialog::VariableTyped() { PBSearchInfo().variableName = CutToField(variable_->GetText()); }

void TFindPBDialog::SentenceTyped() { PBSearchInfo().voiceSentenceName = CutToField(sentence_->GetText()); }

void ShowFindBlockDialog(TWindow* mainWindow, Program* program)
{
    TPBSearchInfo& info = PBSearchInfo();
    if (TFindPBDialog* dialog = info.findDialog) {
        // The program argument is not used for an existing dialog: Search takes the active page
        // window's program instead.
        if (dialog->GetHandle())
            dialog->SetFocus();
        else
            dialog->Create();
        dialog->Search();
        return;
    }
    // Closing the window deletes the dialog; the search state keeps what it showed.
    auto* dialog = new TFindPBDialog(mainWindow, program);
    // The pointer is set before Create. If that fails, the delete below runs the destructor, which
    // clears it again.
    info.findDialog = dialog;
    if (!dialog->Create()) {
        delete dialog;
        return;
    }
    dialog->ShowWindow(SW_SHOW);
}

// Unlike ShowFindBlockDialog, this neither makes a window nor moves the focus, so it can follow a
// change to the program without disturbing the user.
void RefreshFindBlockDialog()
{
    if (TFindPBDialog* dialog = PBSearchInfo().findDialog; dialog && dialog->GetHandle())
        dialog->Search();
}
