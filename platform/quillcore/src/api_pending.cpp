// Calls whose engine parts are not in yet.
#include "engine.h"

// Succeeds without touching any of the structures, so a caller goes on with them as they were; the
// other calls here that return a status answer qpfErrUnsupported instead.
int qpfSetupComboString(int, ComboStruct*, ComboStruct*, ComboStruct*, ComboStruct*, ComboStruct*) { return qpfOK; }
int qpfPrintAppPB(const char*, HDC, PrintState*, int&, qpfReportState*) { return qpfErrUnsupported; }
const char* const* qpfGetPBPrintLines(const char*) { return nullptr; }
int qpfDefineStructureCommand() { return qpfErrUnsupported; }
int qpfDefineDLLProtoCommand() { return qpfErrUnsupported; }
int qpfCustomPowerBlockCommand() { return qpfErrUnsupported; }
int qpfOpenCustomPB(const char*) { return qpfErrUnsupported; }
