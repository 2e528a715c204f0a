#include "quillservapp.h"

#include "vzlog.h"

namespace quillserv {

VZQuillservApp::VZQuillservApp() : CWinApp("Quillmaker") {}

BOOL VZQuillservApp::InitInstance() { return TRUE; }

int VZQuillservApp::ExitInstance() {
    LogClose();
    return 0;
}

// The one object of the library, alive from load to unload.
static VZQuillservApp theApp;

}  // namespace quillserv
