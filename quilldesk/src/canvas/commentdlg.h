// The comment editor of a SuperBlock page or of a program: a large multi-line edit with
// Done and Cancel. The text is the caller's string, changed only when Done closes it.
#pragma once

#include <string>

#include <owl/dialog.h>

class TEdit;

class TSBCommentDlg : public TDialog {
public:
    // The most characters a comment keeps.
    static constexpr int MaxText = 32765;

    TSBCommentDlg(TWindow* parent, std::string& text, const char* caption);
    void SetupWindow() override;
    void TransferData(TTransferDirection direction) override;

private:
    std::string& text_;
    std::string caption_;
    TEdit* edit_;
};

// Runs the dialog modally; true when Done closed it (the text then holds the new comment).
bool RunCommentDialog(TWindow* parent, const char* caption, std::string& text);
