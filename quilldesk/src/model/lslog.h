// Load and save problems: each is counted, logged to "qpflslog.txt" while fewer than 50
// have been logged in the run, and put to the user, who may go on or abort.
#pragma once

#include <string>

// Answer modes of one load or save.
constexpr short LoadSaveAsk = 0;
constexpr short LoadSaveGoOn = 1;

// What puts a problem to the user: the designer's "LOAD AND SAVE ERROR" dialog (template
// "QDLM_LS_MSG": message in control 501, "Continue" 1, "Abort" 2, "Help" 9, check box 441
// "Do not display further warnings"). The dialog sets *answerMode to 0 when it opens and
// toggles it with each click of the check box. Ask answers 1 for Continue, 0 otherwise.
class LoadSaveQuestion {
public:
    virtual ~LoadSaveQuestion() = default;
    virtual int Ask(short* answerMode, const std::string& message) = 0;
};

// Installs the question; null reinstates the default, the dialog TLSMsg (model/lsmsg.h).
void SetLoadSaveQuestion(LoadSaveQuestion* question);
LoadSaveQuestion* GetLoadSaveQuestion();

// 1 go on, 0 abort.
int ReportLoadSaveError(short* answerMode, const char* text, int kind);
// Counts and logs a problem that ends the operation anyway, without asking.
void LogLoadSaveProblem(const char* text, int kind);

// Where the log is written: unless set (an empty path resets it), "qpflslog.txt" in the
// folder the designer was started in, as an absolute path.
void SetLoadSaveLogPath(const std::string& path);
const std::string& LoadSaveLogPath();
// Problems counted in this run.
unsigned short LoadSaveProblemCount();
// Starts the count of a new run; the designer counts one run per process, tests one per case.
void ResetLoadSaveProblemCount();
