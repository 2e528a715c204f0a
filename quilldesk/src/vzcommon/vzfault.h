// The fault report: the one way the designer tells the user about failures, refusals and
// questions. A report names the cause, the severity, the buttons and the default answer,
// carries a message built from the string table, and returns the user's answer as a code.
// The application controller derives from VZFaultHandlerObj and is the program's handler;
// until it registers, a handler with the base behaviour serves.
#pragma once

#include "vzcommon/vzarglist.h"
#include "vzcommon/vzobject.h"
#include "vzcommon/vzstring.h"

#include <windows.h>

#include <cstdint>

// Answer codes.
enum : int {
    VZANS_OK = 0,
    VZANS_CANCEL = 1,
    VZANS_RETRY = 2,
    VZANS_YES = 3,
    VZANS_NO = 4,
    VZANS_ABORT = 5,
    VZANS_IGNORE = 6,
};

// Severities, which choose the icon.
enum : int {
    VZSEV_STOP = 0,
    VZSEV_WARNING = 1,
    VZSEV_INFORMATION = 2,
    VZSEV_QUESTION = 3,
    VZSEV_NOTE = 4,
};

// Button sets.
enum : int {
    VZBTN_OK = 0,
    VZBTN_OKCANCEL = 1,
    VZBTN_RETRYCANCEL = 2,
    VZBTN_YESNO = 3,
    VZBTN_YESNOCANCEL = 4,
    VZBTN_ABORTRETRYIGNORE = 5,
};

// Causes; shown only in the log box.
enum : std::uint32_t {
    VZCAUSE_ITEM = 0x1,
    VZCAUSE_MEMORY = 0x40,
    VZCAUSE_SERVER_LIST = 0x400,
    VZCAUSE_USER = 0x20000,
    VZCAUSE_INPUT = 0x40000,
    VZCAUSE_RECOVERY = 0x8000000,
    VZCAUSE_SERVER = 0x10000000,
};

// String-table entries of the report.
enum : unsigned int {
    IDS_OUT_OF_MEMORY = 8003,
    IDS_APP_CAPTION = 8001,  // "%1 - Quillmaker"
    IDS_PRODUCT_CAPTION = 8002,  // "Quillmaker"
};

class VZFaultHandlerObj : public VZObject {
public:
    VZFaultHandlerObj();
    ~VZFaultHandlerObj() override;

    // The caption of every box; reloaded at the start of each report. Here: entry 8002.
    virtual void LoadCaption();

    void SetParent(HWND hParent);
    HWND GetParent() const { return Parent; }
    const CString& GetCaption() const { return m_caption; }
    void SetCaption(const char* pszCaption) { m_caption = pszCaption; }

    // Shows the message (when given) and the log (when given), stops the program when
    // asked, and answers the code of the button pressed (0 without a message).
    int Report(std::uint32_t cause, int severity, int buttonSet, int defaultAnswer, const VZArgList* message,
               const VZArgList* log, int stop, const char* file, int line);
    int Report(std::uint32_t cause, int severity, int buttonSet, int defaultAnswer, const VZArgList& message,
               const VZArgList* log, int stop, const char* file, int line)
    {
        return Report(cause, severity, buttonSet, defaultAnswer, &message, log, stop, file, line);
    }

protected:
    virtual int ShowMessageBox(int severity, int buttonSet, int defaultAnswer, const char* text);
    virtual void ShowLogMessage(std::uint32_t cause, int severity, const char* log, int answer, const char* file,
                                int line);
    [[noreturn]] virtual void StopOnRequest();

    HWND Parent = nullptr;

private:
    CString m_caption;
};

// The program's handler: the one registered with SetFaultHandler, else a handler with the
// base behaviour. Never null.
VZFaultHandlerObj* GetFaultHandler();
// Registers the handler (the application controller); null returns to the base handler.
void SetFaultHandler(VZFaultHandlerObj* pHandler);

// The report of a memory shortage that the caller noticed itself: message 8003, cause 0x40.
int VZReportOutOfMemory(const char* file, int line);

// The message-box style of a report and the answer code of a box's result.
UINT VZFaultBoxStyle(int severity, int buttonSet, int defaultAnswer);
int VZFaultAnswer(int boxResult);
