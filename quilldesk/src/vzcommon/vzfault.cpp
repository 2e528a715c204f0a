/*
 * Reports faults through message boxes and turns the pressed button into an answer code. Report,
 * called on the handler from GetFaultHandler, shows the message first, then the log text together
 * with the answer, and stops the program last if asked. Severity, button set and default answer
 * are translated into MessageBox flags on the way. An unknown severity, button set or box result
 * stops the program.
 */
#include "vzcommon/vzfault.h"

#include "vzcommon/vzassert.h"

namespace {

// Not owned: whoever installs a handler keeps it alive. Null selects the built-in one.
VZFaultHandlerObj* g_pHandler = nullptr;

VZFaultHandlerObj& BaseHandler()
{
    // Built on first use, so a fault reported during start-up already finds a handler.
    static VZFaultHandlerObj handler;
    return handler;
}

UINT IconOf(int severity)
{
    switch (severity) {
    case VZSEV_STOP: return MB_ICONSTOP;
    case VZSEV_WARNING: return MB_ICONEXCLAMATION;
    case VZSEV_INFORMATION:
    case VZSEV_NOTE: return MB_ICONINFORMATION;
    case VZSEV_QUESTION: return MB_ICONQUESTION;
    }
    // VZAssertFailed does not return, so no value is needed after the switch.
    VZASSERT(0);
}

// The default answer picks the button that Enter presses: Yes/No/Cancel with VZANS_CANCEL gives
// MB_DEFBUTTON3. An answer that is not in the set leaves the first button as default.
UINT ButtonsOf(int buttonSet, int defaultAnswer)
{
    switch (buttonSet) {
    case VZBTN_OK: return MB_OK;
    case VZBTN_OKCANCEL: return MB_OKCANCEL | (defaultAnswer == VZANS_CANCEL ? MB_DEFBUTTON2 : 0);
    case VZBTN_RETRYCANCEL: return MB_RETRYCANCEL | (defaultAnswer == VZANS_CANCEL ? MB_DEFBUTTON2 : 0);
    case VZBTN_YESNO: return MB_YESNO | (defaultAnswer == VZANS_NO ? MB_DEFBUTTON2 : 0);
    case VZBTN_YESNOCANCEL:
        return MB_YESNOCANCEL | (defaultAnswer == VZANS_NO       ? MB_DEFBUTTON2
                                 : defaultAnswer == VZANS_CANCEL ? MB_DEFBUTTON3
                                                                 : 0);
    case VZBTN_ABORTRETRYIGNORE:
        return MB_ABORTRETRYIGNORE | (defaultAnswer == VZANS_RETRY    ? MB_DEFBUTTON2
                                      : defaultAnswer == VZANS_IGNORE ? MB_DEFBUTTON3
                                                                      : 0);
    }
    VZASSERT(0);
}

} // namespace

VZFaultHandlerObj* GetFaultHandler() { return g_pHandler ? g_pHandler : &BaseHandler(); }

void SetFaultHandler(VZFaultHandlerObj* pHandler) { g_pHandler = pHandler; }

VZFaultHandlerObj::VZFaultHandlerObj() = default;

VZFaultHandlerObj::~VZFaultHandlerObj()
{
    // A handler that is destroyed while installed removes itself, so GetFaultHandler falls back to
    // the built-in one instead of returning a dangling pointer.
    if (g_pHandler == this)
        g_pHandler = nullptr;
}

void VZFaultHandlerObj::LoadCaption() { m_caption.LoadString(IDS_PRODUCT_CAPTION); }

void VZFaultHandlerObj::SetParent(HWND hParent)
{
    VZASSERT(hParent!=0);
    Parent = hParent;
}

int VZReportOutOfMemory(const char* file, int line)
{
    // There is no log text and no stop, so the program carries on after the user confirms.
    return GetFaultHandler()->Report(VZCAUSE_MEMORY, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(IDS_OUT_OF_MEMORY),
                                     nullptr, 0, file, line);
}

UINT VZFaultBoxStyle(int severity, int buttonSet, int defaultAnswer)
{
    return IconOf(severity) | ButtonsOf(buttonSet, defaultAnswer);
}

// Results not listed here end in the assertion, including the 0 that MessageBox returns when it
// fails.
int VZFaultAnswer(int boxResult)
{
    switch (boxResult) {
    case IDOK: return VZANS_OK;
    case IDCANCEL: return VZANS_CANCEL;
    case IDRETRY: return VZANS_RETRY;
    case IDYES: return VZANS_YES;
    case IDNO: return VZANS_NO;
    case IDABORT: return VZANS_ABORT;
    case IDIGNORE: return VZANS_IGNORE;
    }
    VZASSERT(0);
}

int VZFaultHandlerObj::Report(std::uint32_t cause, int severity, int buttonSet, int defaultAnswer,
                              const VZArgList* message, const VZArgList* log, int stop, const char* file, int line)
{
    LoadCaption();
    // Without a message nobody is asked, and both the log and the caller get VZANS_OK.
    int answer = VZANS_OK;
    if (message != nullptr)
        answer = ShowMessageBox(severity, buttonSet, defaultAnswer, message->GetText());
    if (log != nullptr)
        ShowLogMessage(cause, severity, log->GetText(), answer, file, line);
    // This comes last because StopOnRequest ends the program, and the log must be shown before
    // that.
    if (stop != 0)
        StopOnRequest();
    return answer;
}

int VZFaultHandlerObj::ShowMessageBox(int severity, int buttonSet, int defaultAnswer, const char* text)
{
    UINT style = VZFaultBoxStyle(severity, buttonSet, defaultAnswer);
    if (severity == VZSEV_STOP)
        MessageBeep(MB_ICONHAND);
    return VZFaultAnswer(MessageBox(GetActiveWindow(), text, m_caption, style));
}

void VZFaultHandlerObj::ShowLogMessage(std::uint32_t cause, int severity, const char* log, int answer,
                                       const char* file, int line)
{
    CString sCause, sSeverity, sAnswer, sLine, text;
    // The numbers become texts first, because the inserts %1 to %6 are filled with strings.
    sCause.Format("%d", static_cast<int>(cause));
    sSeverity.Format("%d", severity);
    sAnswer.Format("%d", answer);
    sLine.Format("%d", line);
    text.FormatMessage("Cause:\t%1\nSeverity:\t%2\nLog:\t%3\nAction:\t%4\nFile:\t%5\nLine:\t%6", sCause, sSeverity,
                       log ? log : "", sAnswer, file ? file : "", sLine);
    MessageBox(GetActiveWindow(), text, "Output Log Message", MB_SYSTEMMODAL | MB_ICONSTOP | MB_OK);
}

// Passes the same expression text, "(0)", that a failed VZASSERT(0) would.
void VZFaultHandlerObj::StopOnRequest() { VZAssertFailed("(0)", __FILE__, __LINE__); }
