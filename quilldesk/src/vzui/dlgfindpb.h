// The modeless Find PowerBlock dialog over the main frame: it searches the blocks of the
// current program with the run's search state and shows a block on a double click.
#pragma once

#include <string>

#include <owl/control.h>
#include <owl/listbox.h>

#include "vzui/uidialog.h"

class Program;

class TFindPBDialog : public TBaseDialog {
public:
    TFindPBDialog(TWindow* parent, Program* program);
    ~TFindPBDialog() override;

    void TransferData(TTransferDirection direction) override;
    // Reads the fields and runs the query; closes the dialog when no page window is active.
    void Search();
    Program* GetProgram() const { return program_; }

private:
    void SearchTypeClicked();
    void ScopeClicked();
    void ShowSelected();
    void ChooseVariable();
    void PickVoiceSentence();
    void VariableTyped();
    void SentenceTyped();
    void ReadSearchType();
    void ReadScope();
    void EnableForRadios();
    void RunQuery();
    void SetProgramCaption();
    // Closes as cancelled after the warning beep: the search needs a page window.
    bool RequirePageWindow();

    Program* program_;
    char selected_[512] = {};
    TComboBox* pattern_;
    TListBox* results_;
    TRadioButton* allBlocks_;
    TRadioButton* incomplete_;
    TRadioButton* byType_;
    TComboBox* types_;
    TRadioButton* allPages_;
    TRadioButton* onePage_;
    TComboBox* pages_;
    TRadioButton* byVariable_;
    TEdit* variable_;
    TRadioButton* bySentence_;
    TEdit* sentence_;

    DECLARE_RESPONSE_TABLE(TFindPBDialog);
};

// Focuses the dialog (making its window again when it was closed) and searches; the first
// time, makes it over the main window for the program.
void ShowFindBlockDialog(TWindow* mainWindow, Program* program);
// Searches again when the dialog's window is open.
void RefreshFindBlockDialog();
