// The SuperBlock and verification-block dialogs: the name of a new page (NAMEPAGE), its
// rename, the page to open (VIEWPAGES), and the page list with add, edit, delete, rename,
// copy, paste and export (DEFINEPAGES). kind: 1 SuperBlocks, 2 verification blocks.
#pragma once

#include <string>

#include <owl/control.h>
#include <owl/listbox.h>

#include "vzui/uidialog.h"

class Page;
class Program;

class TNamePageDialog : public TBaseDialog {
public:
    // name: the caller's buffer of 16 bytes.
    TNamePageDialog(TWindow* parent, char* name, int kind);
    void TransferData(TTransferDirection direction) override;

protected:
    TEdit* edit_;
    TStatic* label_;
    char* name_;
    int kind_;
};

class TRenamePageDialog : public TNamePageDialog {
public:
    // newName: the caller's buffer of 16 bytes; the edit starts with the old name.
    TRenamePageDialog(TWindow* parent, const char* oldName, const char* caption, char* newName);
    void SetupWindow() override;
    void TransferData(TTransferDirection direction) override;
    // The new name must be a page name the engine does not use yet.
    bool CanClose() override;

private:
    std::string oldName_;
    std::string caption_;
};

class TViewPagesDialog : public TBaseDialog {
public:
    TViewPagesDialog(TWindow* parent, Program* program, Page** chosen, int kind);
    void TransferData(TTransferDirection direction) override;
    bool CanClose() override;

private:
    void DoubleClicked();

    TListBox* list_;
    Program* program_;
    Page** chosen_;
    int kind_;

    DECLARE_RESPONSE_TABLE(TViewPagesDialog);
};

class TDefinePagesDialog : public TBaseDialog {
public:
    TDefinePagesDialog(TWindow* parent, Program* program, int kind);
    void TransferData(TTransferDirection direction) override;
    bool CanClose() override { return true; }

private:
    void SelectionChanged();
    void DoubleClicked();
    void CmExport();
    void CmAdd();
    void CmEdit();
    void CmDelete();
    void CmRename();
    void CmCopy();
    void CmPaste();
    void FillList();
    Page* SelectedPage() const;
    // Puts the page's entry (with its current wording) at the index and selects it.
    void ReplaceEntry(int index, Page* page);
    int AddEntry(Page* page);

    TListBox* list_;
    TStatic* label_;
    TCheckBox* export_;
    Program* program_;
    int kind_;

    DECLARE_RESPONSE_TABLE(TDefinePagesDialog);
};

// The wording of a page's list entry, with the engine's page type of the moment.
std::string PageEntryText(Program* program, Page* page, int kind);
