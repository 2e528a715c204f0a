// The library's application object: created when the library is loaded, it closes the log when
// the library is unloaded.
#pragma once

namespace quillserv {

class VZQuillservApp {
public:
    VZQuillservApp();
    virtual ~VZQuillservApp();

    virtual bool InitInstance();  // nothing to do
    virtual int ExitInstance();   // closes the log when it is open; 0

    const char* AppName() const { return "Quillmaker"; }
};

VZQuillservApp& TheQuillservApp();

}  // namespace quillserv
