/*
 * Edits a copy of the caller's text in a modal dialog: TransferData fills the edit control from
 * the copy and reads it back, and RunCommentDialog hands the copy over on IDOK alone.
 */
#include "canvas/commentdlg.h"

#include <owl/control.h>


namespace {

constexpr int CommentTemplate = 1;
constexpr int CommentEditId = 101;

} // namespace

TSBCommentDlg::TSBCommentDlg(TWindow* parent, std::string& text, const char* caption)
    : TDialog(parent, CommentTemplate), text_(text), caption_(caption ? caption : ""),
      edit_(new TEdit(this, CommentEditId, MaxText + 2))
{
}

void TSBCommentDlg::SetupWindow()
{
    TDialog::SetupWindow();
    if (!caption_.empty())
        SetCaption(caption_.c_str());
}

void TSBCommentDlg::TransferData(TTransferDirection direction)
{
    if (direction == tdSetData) {
        edit_->SetText(text_.c_str());
    } else if (direction == tdGetData) {
        std::string typed = edit_->GetText();
        // The control is created with a limit of 32767, above MaxText, so longer text is cut here
        // to 32765 characters.
        if (typed.size() > static_cast<std::size_t>(MaxText))
            typed.resize(MaxText);
        text_ = typed;
    }
}

bool RunCommentDialog(TWindow* parent, const char* caption, std::string& text)
{
    std::string edited = text;
    TSBCommentDlg dialog(parent, edited, caption);
    if (dialog.Execute() != IDOK)
        return false;
    text = edited;
    return true;
}
