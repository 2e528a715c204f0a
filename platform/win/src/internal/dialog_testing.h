// The dialog manager's side of the dialog test hooks (win/dialog_testing.h).
#pragma once

#include "win/types.h"

namespace win::detail {

// Called when a modal dialog is shown: runs the next script, or without one under the
// offscreen platform cancels the dialog.
void StartScriptedDialog(HWND dialog);
// Called when the modal run ends: completes the record.
void FinishScriptedDialog(HWND dialog, INT_PTR result);

}  // namespace win::detail
