// The small dialogs: the program-file name (SAVEAS), the block name (NAMEPB), the zoom
// (SCALE) and the About box (ABOUT).
#pragma once

#include <string>

#include <owl/control.h>
#include <owl/listbox.h>

#include "vzui/uidialog.h"

// SAVEAS: a new program name (at most 8 characters) and its description. An existing
// program is replaced only after the user agreed and only once its new files are written:
// the description waits beside the old one until FinishSaveProgramName.
class TSaveProgramDialog : public TBaseDialog {
public:
    // name gets the chosen name on OK (room for 9 bytes); it is cleared here.
    TSaveProgramDialog(TWindow* parent, char* name);

    void TransferData(TTransferDirection direction) override;
    bool CanClose() override;
    static bool IsValidName(const char* name);

private:
    void ListDoubleClicked();

    TListBox* files_;
    TEdit* name_;
    TEdit* description_;
    char* nameBuffer_;
    char descriptionBuffer_[80] = {};

    DECLARE_RESPONSE_TABLE(TSaveProgramDialog);
};

// Runs SAVEAS over the main window: 1 and the name with ".ed" on OK, else 0.
int AskSaveProgramName(char* name);
// After the save that AskSaveProgramName's name was for: a saved program gets its new
// description (replacing an old one), a failed save leaves the old one as it was.
void FinishSaveProgramName(const char* name, bool saved);

// NAMEPB: the proposed name in, the trimmed name (blanks as underscores) out on OK.
class TNamePBDialog : public TBaseDialog {
public:
    // name: the caller's buffer of 31 bytes; caption: "Add %.50s Block" or "Rename Block %.50s".
    TNamePBDialog(TWindow* parent, char* name, const char* caption, bool renaming);
    void SetupWindow() override;
    void TransferData(TTransferDirection direction) override;

private:
    TEdit* edit_;
    char* name_;
    std::string caption_;
};

// SCALE: the zoom in per cent, 35 to 100.
class TScaleDialog : public TBaseDialog {
public:
    TScaleDialog(TWindow* parent, long* percent);
    void TransferData(TTransferDirection direction) override;
    bool CanClose() override;
    static bool ParseScale(const char* text);

private:
    void SelectionChanged();

    TEdit* current_;
    TComboBox* zoom_;
    long* percent_;

    DECLARE_RESPONSE_TABLE(TScaleDialog);
};

// ABOUT: the product and its build number from the registry, else the build's own version.
class TAboutDialog : public TDialog {
public:
    explicit TAboutDialog(TWindow* parent);
    void SetupWindow() override;
    void TransferData(TTransferDirection direction) override;

private:
    TStatic* version_;
};

// The About box over the main window.
void ShowAboutDialog();

// The text the About box shows for a build number.
std::string AboutVersionText(const char* build);
