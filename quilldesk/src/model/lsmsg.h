// The load and save problem dialog: "LOAD AND SAVE ERROR" with the problem, Continue,
// Abort, Help and the check box "Do not display further warnings", which silences the
// rest of the current load or save.
#pragma once

#include <string>

#include <windows.h>

#include "model/lslog.h"

class TLSMsg {
public:
    // Sets the answer mode to ask: a question shown always starts unticked.
    TLSMsg(HWND parent, short* answerMode, const std::string& message);

    // Runs the dialog modally over the parent: 1 Continue, 2 Abort (also Esc and the close
    // box), -1 when its template cannot be found (the user has been told).
    INT_PTR Execute();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    void SetupWindow(HWND dialog);
    void ToggleAnswerMode();
    void CmHelp(HWND dialog);

    HWND parent_;
    short* answerMode_;
    std::string message_;
};

// TLSMsg as the designer's question: 1 when the user chose Continue.
class LoadSaveDialogQuestion : public LoadSaveQuestion {
public:
    int Ask(short* answerMode, const std::string& message) override;
};
