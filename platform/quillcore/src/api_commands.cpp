// Commands of the engine's own editors (structures, DLL prototypes, custom blocks), which
// this engine does not offer: the designer's calls are answered with qpfErrUnsupported.
#include "engine.h"

int qpfDefineStructureCommand() { return qpfErrUnsupported; }
int qpfDefineDLLProtoCommand() { return qpfErrUnsupported; }
int qpfCustomPowerBlockCommand() { return qpfErrUnsupported; }
int qpfOpenCustomPB(const char*) { return qpfErrUnsupported; }
