// Calls whose engine parts are not in yet.
#include "engine.h"

const char* qpfImportRLL(qpfHandleType*, const char*, std::FILE*) { return nullptr; }
int qpfImportAllRLLs(qpfHandleType*, std::FILE*) { return qpfErrUnsupported; }
int qpfRLLInUse(qpfHandleType*, const char*) { return 0; }
int qpfRemoveRLL(qpfHandleType*, const char*) { return qpfErrUnsupported; }
int qpfGetRLList(qpfHandleType* h, const char*** names) {
    auto* p = quillcore::Engine::get().program(h);
    if (!p || !names) return 0;
    p->refreshLibraryNames();
    *names = p->libraryNames.data();
    return int(p->libraries.size());
}
void qpfSetLibraryPath(const char* f) { quillcore::Engine::get().libraryPath = f ? f : ""; }
int qpfBuildProgram(const char*, long, long, int, std::FILE*, int, int, int) { return qpfErrUnsupported; }
int qpfBuildLibrary(const char*) { return qpfErrUnsupported; }
int qpfSetupComboString(int, ComboStruct*, ComboStruct*, ComboStruct*, ComboStruct*, ComboStruct*) { return qpfOK; }
int qpfPrintAppPB(const char*, HDC, PrintState*, int&, qpfReportState*) { return qpfErrUnsupported; }
const char* const* qpfGetPBPrintLines(const char*) { return nullptr; }
int qpfDefineStructureCommand() { return qpfErrUnsupported; }
int qpfDefineDLLProtoCommand() { return qpfErrUnsupported; }
int qpfCustomPowerBlockCommand() { return qpfErrUnsupported; }
int qpfOpenCustomPB(const char*) { return qpfErrUnsupported; }
