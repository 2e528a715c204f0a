// Commands of the engine's own editors (structures, DLL prototypes, custom blocks), which
// this engine does not offer: the designer's calls are answered with qpfErrUnsupported.
// No block type, build step or file part uses structures or DLL prototypes, and the
// designer never fills a custom-block palette group, so an editor would edit nothing that
// anything reads; for the same reason there are no user definitions to load
// (qpfLoadUserDefINI checks the block-type catalogue only).
#include "engine.h"

int qpfDefineStructureCommand() { return qpfErrUnsupported; }
int qpfDefineDLLProtoCommand() { return qpfErrUnsupported; }
int qpfCustomPowerBlockCommand() { return qpfErrUnsupported; }
int qpfOpenCustomPB(const char*) { return qpfErrUnsupported; }
