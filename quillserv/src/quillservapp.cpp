#include "quillservapp.h"

#include "vzlog.h"

namespace quillserv {

VZQuillservApp::VZQuillservApp() { InitInstance(); }

VZQuillservApp::~VZQuillservApp() { ExitInstance(); }

bool VZQuillservApp::InitInstance() { return true; }

int VZQuillservApp::ExitInstance() {
    LogClose();
    return 0;
}

// The one object of the library, alive from load to unload.
static VZQuillservApp theApp;

VZQuillservApp& TheQuillservApp() { return theApp; }

}  // namespace quillserv
