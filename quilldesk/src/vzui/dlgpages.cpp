/*
 * Manages a program's pages of one kind: two list dialogs show them, and two small dialogs ask for
 * a name. Each list entry carries its Page pointer as item data, so commands find the page by
 * selection and not by text, and an entry must go when its page does. Adding and renaming go to
 * the engine first, because it can refuse a name; the program's own Page objects and the list
 * follow. The commands take effect at once, so closing the define dialog has nothing to save or
 * undo.
 */
#include "vzui/dlgpages.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <windows.h>

#include "model/clipboardprogram.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzui/dialogrules.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

namespace {

// Control ids need to be unique only within one dialog template, so 100 is the edit field of
// NAMEPAGE and also the list of the two list dialogs.
constexpr int kNameEdit = 100, kNameLabel = 103;
constexpr int kPageList = 100;
constexpr int kAdd = 101, kEdit = 102, kDelete = 103, kRename = 104, kCopy = 105, kExport = 107, kPaste = 108,
              kListLabel = 106;
constexpr int kMsgSelectDelete = 1, kMsgSelectEdit = 5, kMsgSelectRename = 6, kMsgInUse = 7, kMsgNoMemory = 8,
              kMsgSelectView = 9;

// Names are padded to 16 characters; the wording column starts past the longest of them.
void SetWordingColumn(TListBox* list)
{
    const int stop = 100;
    list->SetTabStops(1, &stop);
}

void Tell(HWND dialog, int id, UINT icon) { WindowMessageBoxById(dialog, UINT(id), "Quillmaker", MB_OK | icon); }

bool IsSuperBlocks(int kind) { return kind == SuperBlockPageType; }

} // namespace

std::string PageEntryText(Program* program, Page* page, int kind)
{
    // The engine is asked for SuperBlocks only, where page type 1 means exported. Other kinds
    // count as not exported.
    bool exported = IsSuperBlocks(kind) && qpfGetPageType(program->handle, page->name.c_str()) == 1;
    return PageListEntry(page->name.c_str(), kind, exported);
}

// The name buffer belongs to the caller, must hold 16 bytes and has to outlive the dialog. It
// supplies the first text and receives the typed one, 15 characters and a null at most.
TNamePageDialog::TNamePageDialog(TWindow* parent, char* name, int kind)
    : TBaseDialog(parent, "NAMEPAGE"), edit_(new TEdit(this, kNameEdit, 16)), label_(new TStatic(this, kNameLabel, 50)),
      name_(name), kind_(kind)
{
}

void TNamePageDialog::TransferData(TTransferDirection direction)
{
    if (direction == tdSetData) {
        edit_->SetText(name_);
        const bool super = IsSuperBlocks(kind_);
        label_->SetText(super ? "Enter new SuperBlock name:" : "Enter new Verification Block name:");
        SetCaption(super ? "Add New SuperBlock" : "Add New Verification Block");
        CenterWindowOnParent(GetHandle());
    } else if (direction == tdGetData) {
        edit_->GetText(name_, 16);
    }
}

// The kind passed on is 0 because this class's own TransferData does not look at it. The old name
// and the caption are copied, so only newName must stay valid while the dialog runs.
TRenamePageDialog::TRenamePageDialog(TWindow* parent, const char* oldName, const char* caption, char* newName)
    : TNamePageDialog(parent, newName, 0), oldName_(oldName ? oldName : ""), caption_(caption ? caption : "")
{
}

void TRenamePageDialog::SetupWindow()
{
    TNamePageDialog::SetupWindow();
    if (!caption_.empty())
        SetCaption(caption_.c_str());
    SetHelpKey("Rename");
}

void TRenamePageDialog::TransferData(TTransferDirection direction)
{
    // The label keeps the template's text; the edit offers the old name to change.
    if (direction == tdSetData) {
        edit_->SetText(oldName_.c_str());
        CenterWindowOnParent(GetHandle());
    } else if (direction == tdGetData) {
        edit_->GetText(name_, 16);
    }
}

bool TRenamePageDialog::CanClose()
{
    char typed[16] = "";
    edit_->GetText(typed, sizeof typed);
    // The form is checked before the engine is asked, so it is not queried with an empty or
    // malformed name. Returning false keeps the dialog open for another try.
    if (!IsValidPageName(typed)) {
        WindowMessageBoxPrintf(GetHandle(), "Enter a name of 1 to 15 characters, without blanks at either end.",
                               "Quillmaker", MB_OK | MB_ICONSTOP);
        return false;
    }
    if (qpfIsNameInUse(typed)) {
        WindowMessageBoxPrintf(GetHandle(), "A Symbol with this name already exists.", "Quillmaker", MB_OK | MB_ICONSTOP);
        return false;
    }
    // The caller's buffer is written here only after both checks, and typed already fits its 16
    // bytes.
    std::snprintf(name_, 16, "%s", typed);
    return true;
}

DEFINE_RESPONSE_TABLE1(TViewPagesDialog, TBaseDialog)
EV_CHILD_NOTIFY(kPageList, LBN_DBLCLK, DoubleClicked),
END_RESPONSE_TABLE;

TViewPagesDialog::TViewPagesDialog(TWindow* parent, Program* program, Page** chosen, int kind)
    : TBaseDialog(parent, "VIEWPAGES"), list_(new TListBox(this, kPageList)), program_(program), chosen_(chosen),
      kind_(kind)
{
    SetHelpKey(IsSuperBlocks(kind) ? "View SuperBlock" : "View Verification Block");
}

void TViewPagesDialog::TransferData(TTransferDirection direction)
{
    if (direction == tdSetData) {
        SetCaption(IsSuperBlocks(kind_) ? "View SuperBlock" : "View Verification Block");
        SetWordingColumn(list_);
        list_->ClearList();
        // Pages are offered to the list from the last to the first. The pointer goes to the index
        // that AddString returns, since a sorted list may place the entry elsewhere.
        for (auto it = program_->pages.rbegin(); it != program_->pages.rend(); ++it)
            if ((*it)->type == kind_) {
                int index = list_->AddString(PageEntryText(program_, *it, kind_).c_str());
                list_->SetItemData(index, LPARAM(*it));
            }
        CenterWindowOnParent(GetHandle());
    } else if (direction == tdGetData && chosen_) {
        // Without a selection the caller gets null and not an old pointer. CanClose keeps OK from
        // getting that far.
        int index = list_->GetSelIndex();
        *chosen_ = index < 0 ? nullptr : reinterpret_cast<Page*>(list_->GetItemData(index));
    }
}

void TViewPagesDialog::DoubleClicked()
{
    // A double click on the empty part of the list can come with nothing selected, so the
    // selection is tested first.
    if (list_->GetSelIndex() >= 0)
        CloseWindow(IDOK);
}

bool TViewPagesDialog::CanClose()
{
    if (list_->GetSelIndex() >= 0)
        return true;
    Tell(GetHandle(), kMsgSelectView, MB_ICONWARNING);
    return false;
}

DEFINE_RESPONSE_TABLE1(TDefinePagesDialog, TBaseDialog)
EV_CHILD_NOTIFY(kPageList, LBN_SELCHANGE, SelectionChanged),
EV_CHILD_NOTIFY(kPageList, LBN_DBLCLK, DoubleClicked),
EV_COMMAND(kExport, CmExport),
EV_COMMAND(kAdd, CmAdd),
EV_COMMAND(kEdit, CmEdit),
EV_COMMAND(kDelete, CmDelete),
EV_COMMAND(kRename, CmRename),
EV_COMMAND(kCopy, CmCopy),
EV_COMMAND(kPaste, CmPaste),
END_RESPONSE_TABLE;

TDefinePagesDialog::TDefinePagesDialog(TWindow* parent, Program* program, int kind)
    : TBaseDialog(parent, "DEFINEPAGES"), list_(new TListBox(this, kPageList)), label_(new TStatic(this, kListLabel, 50)),
      export_(new TCheckBox(this, kExport)), program_(program), kind_(kind)
{
    SetHelpKey(IsSuperBlocks(kind) ? "Define SuperBlocks" : "Define Verification Blocks");
}

// Returns the position the list gave the entry, which CmAdd uses to select the new page.
int TDefinePagesDialog::AddEntry(Page* page)
{
    int index = list_->AddString(PageEntryText(program_, page, kind_).c_str());
    list_->SetItemData(index, LPARAM(page));
    return index;
}

void TDefinePagesDialog::FillList()
{
    list_->ClearList();
    for (auto it = program_->pages.rbegin(); it != program_->pages.rend(); ++it)
        if ((*it)->type == kind_)
            AddEntry(*it);
}

void TDefinePagesDialog::TransferData(TTransferDirection direction)
{
    // There is nothing to collect on closing, because the commands have already changed the
    // program.
    if (direction != tdSetData)
        return;
    // Nothing is selected yet, so the export box has no page to act on until SelectionChanged
    // enables it.
    export_->EnableWindow(false);
    SetWordingColumn(list_);
    if (IsSuperBlocks(kind_)) {
        SetCaption("Define SuperBlocks");
        label_->SetText("Available SuperBlocks");
    } else {
        SetCaption("Define Verification Blocks");
        label_->SetText("Available Verification Blocks");
        export_->ShowWindow(SW_HIDE);
    }
    FillList();
    CenterWindowOnParent(GetHandle());
}

Page* TDefinePagesDialog::SelectedPage() const
{
    int index = list_->GetSelIndex();
    return index < 0 ? nullptr : reinterpret_cast<Page*>(list_->GetItemData(index));
}

// A list box cannot change an entry's text in place, so the entry is removed and put back at the
// same position. Its item data and the selection go with the old entry and must be set again. The
// index must be that of a present entry.
void TDefinePagesDialog::ReplaceEntry(int index, Page* page)
{
    list_->DeleteString(index);
    int at = list_->InsertString(PageEntryText(program_, page, kind_).c_str(), index);
    list_->SetItemData(at, LPARAM(page));
    list_->SetSelIndex(at);
}

void TDefinePagesDialog::SelectionChanged()
{
    Page* page = SelectedPage();
    if (!page || !IsSuperBlocks(kind_)) {
        export_->EnableWindow(false);
        return;
    }
    export_->EnableWindow(true);
    // The check mark is read from the engine each time, so it does not depend on the wording in
    // the list.
    export_->SetCheck(qpfGetPageType(program_->handle, page->name.c_str()) == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void TDefinePagesDialog::DoubleClicked()
{
    if (list_->GetSelIndex() >= 0)
        PostMessage(WM_COMMAND, kEdit, 0);
}

void TDefinePagesDialog::CmExport()
{
    Page* page = SelectedPage();
    if (!page || !IsSuperBlocks(kind_))
        return;
    // The box's present state is the user's wish. The entry is then rebuilt because its text
    // contains "Export" or "Internal".
    qpfSetPageType(program_->handle, page->name.c_str(), export_->GetCheck() == BST_CHECKED ? 1 : 0);
    program_->SetModified();
    ReplaceEntry(list_->GetSelIndex(), page);
    // The box shows what the engine now holds.
    SelectionChanged();
}

void TDefinePagesDialog::CmAdd()
{
    UIMDIFrame* frame = UIApp::MainFrame();
    // Adding a page changes what is active in the engine, so the frame's current page is noted
    // here and activated again on each way out.
    Page* remembered = frame ? frame->GetCurrentPage() : nullptr;
    auto restore = [&] {
        if (remembered)
            remembered->Activate();
    };
    for (;;) {
        // The buffer is made anew for each round, so a refused name is followed by an empty field.
        // The loop ends with Cancel, a failure or a finished page.
        char name[16] = "";
        TNamePageDialog ask(this, name, kind_);
        int rr = ask.Execute();
            if (rr != IDOK) {
            restore();
            return;
        }
        program_->Activate(); // the engine makes the page in its current program
        // The nothrow form returns null when memory runs out, which the test below relies on;
        // plain new would throw.
        auto* page = new (std::nothrow) Page(program_, name, kind_, 0);
        if (!page) {
            Tell(GetHandle(), kMsgNoMemory, MB_ICONSTOP);
            restore();
            return;
        }
        if (!page->handle) {
            delete page; // the engine refused the name: ask again
            continue;
        }
        program_->AddPage(page);
        // The page must belong to the program before its first blocks are made. If they fail, the
        // earlier page is activated and the new one is taken out again, so no half-made page stays
        // behind.
        if (!page->AddSubPageBlocks(kind_)) {
            restore();
            program_->RemovePage(page);
            return;
        }
        // Selecting by code sends no LBN_SELCHANGE, so SelectionChanged does not run and the
        // export box is set by hand.
        list_->SetSelIndex(AddEntry(page));
        export_->EnableWindow(IsSuperBlocks(kind_));
        export_->SetCheck(BST_UNCHECKED);
        restore();
        return;
    }
}

void TDefinePagesDialog::CmEdit()
{
    Page* page = SelectedPage();
    if (!page) {
        Tell(GetHandle(), kMsgSelectEdit, MB_ICONSTOP);
        return;
    }
    if (UIMDIFrame* frame = UIApp::MainFrame()) {
        // A page that already has a window gets that one brought forward and not a second one.
        if (EditMDI* window = frame->FindPageWindow(page))
            frame->ActivatePageWindow(window);
        else
            frame->OpenPageWindow(program_, page);
    }
    CloseWindow(IDOK);
}

void TDefinePagesDialog::CmDelete()
{
    Page* page = SelectedPage();
    if (!page) {
        Tell(GetHandle(), kMsgSelectDelete, MB_ICONSTOP);
        return;
    }
    // This is tested before the question, so the user is not asked to confirm a deletion that
    // would be refused.
    if (qpfPageInUse(page->handle)) {
        Tell(GetHandle(), kMsgInUse, MB_ICONSTOP);
        return;
    }
    char question[128];
    std::snprintf(question, sizeof question, "Are you sure you want to delete %s?", page->name.c_str());
    // No, Cancel and closing the box all keep the page.
    if (BWCCMessageBox(GetHandle(), question, "Warning", MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    int index = list_->GetSelIndex();
    if (UIMDIFrame* frame = UIApp::MainFrame()) {
        // The frame must let go of the page before RemovePage: its windows close and the current
        // page is forgotten, so that neither refers to a removed page.
        frame->NotifyObjectChanged(page, 3, 0); // its windows close
        if (frame->GetCurrentPage() == page)
            frame->ForgetCurrentPage();
    }
    program_->RemovePage(page);
    // The entry still holds the removed page's pointer, so it has to go before a command can read
    // it.
    list_->DeleteString(index);
    export_->SetCheck(BST_UNCHECKED);
    export_->EnableWindow(false);
}

void TDefinePagesDialog::CmRename()
{
    Page* page = SelectedPage();
    if (!page) {
        Tell(GetHandle(), kMsgSelectRename, MB_ICONSTOP);
        return;
    }
    // A copy is needed, because SetName below replaces the page's own name.
    const std::string oldName = page->name;
    char caption[64], newName[16] = "";
    std::snprintf(caption, sizeof caption, "Renaming %s.", oldName.c_str());
    TRenamePageDialog ask(this, oldName.c_str(), caption, newName);
    if (ask.Execute() != IDOK)
        return;
    program_->Activate();
    // Zero means the engine accepted the name. A name in use has its own message, and other codes
    // are reported as a reserved name.
    if (int refused = qpfRenamePage(page->handle, newName, kind_, 0)) {
        // Nothing changes unless the engine took the new name.
        WindowMessageBoxPrintf(GetHandle(),
                               refused == qpfErrNameInUse ? "A Symbol with this name already exists."
                                                          : "This name is reserved and cannot name a page.",
                               "Quillmaker", MB_OK | MB_ICONSTOP);
        return;
    }
    RenameInfo rename;
    rename.Set(oldName.c_str(), newName);
    // Other pages may call this one by name, so the program's pages are visited with the old and
    // the new name.
    program_->ForEachPage(RenameSuperBlockCalls, &rename);
    page->SetName(newName);
    program_->SetModified();
    // The line is built from page->name, so this has to come after SetName.
    ReplaceEntry(list_->GetSelIndex(), page);
    export_->SetCheck(BST_UNCHECKED);
    export_->EnableWindow(false);
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->UpdateWindowTitles();
}

void TDefinePagesDialog::CmCopy()
{
    Page* page = SelectedPage();
    if (!page) {
        WindowMessageBoxPrintf(GetHandle(), "Please select a block to copy.", "Quillmaker", MB_OK | MB_ICONWARNING);
        return;
    }
    UIMDIFrame* frame = UIApp::MainFrame();
    ClipboardProgram* clip = UIMDIFrame::Clipboard();
    if (!clip)
        return;
    // The copy needs a page to start from: the frame's current page, else the program's main page,
    // else the copied page itself.
    Page* start = frame && frame->GetCurrentPage() ? frame->GetCurrentPage() : program_->FindMainPage();
    if (!start)
        start = page;
    clip->Empty();
    // Kind 2 marks a whole page on the clipboard, and CmPaste refuses other kinds.
    clip->clipboardKind = 2;
    if (clip->CopySuperBlockPage(page, start) != 0)
        return;
    // The page is recorded only after a successful copy, since CmPaste takes it as a sign that
    // there is something to paste.
    clip->copiedPage = page;
    clip->RestoreGotos(start);
    // qpfPageToCopy gets a bare name, so the program that owns the page must be active first.
    program_->Activate();
    qpfPageToCopy(page->name.c_str(), 0);
}

void TDefinePagesDialog::CmPaste()
{
    ClipboardProgram* clip = UIMDIFrame::Clipboard();
    // The kind, the engine and the recorded page must agree; if one of them fails, the user is
    // told to copy first.
    if (!clip || clip->clipboardKind != 2 || !qpfCanIPaste(1) || !clip->copiedPage) {
        WindowMessageBoxPrintf(GetHandle(), "You must first select a superblock or verification block to copy.",
                               "Quillmaker", MB_OK | MB_ICONWARNING);
        return;
    }
    UIMDIFrame* frame = UIApp::MainFrame();
    EditMDI* window = frame ? frame->ActivePageWindow() : nullptr;
    if (!window || !window->GetPage())
        return;
    // The paste goes to the active page window, whose program may differ from the one this dialog
    // lists.
    Program* target = window->GetProgram();
    qpfSetupPasteSuperVerBlock(1);
    int result = clip->Paste(window->GetPage(), nullptr, 1);
    // The paste mode is switched off before the result is looked at, so a failed paste does not
    // leave it on.
    qpfSetupPasteSuperVerBlock(0);
    SetFocus();
    if (result != 0)
        return;
    if (target)
        target->OnProgramChanged();
    // The list changes only if the page landed in the program shown here. A paste into another
    // program leaves it as it is.
    if (target == program_)
        FillList();
}
