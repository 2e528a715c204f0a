// The library's application object: made when the library is loaded; when the library is
// unloaded it closes the log.
#pragma once

#include "afxwin.h"

namespace quillserv {

class VZQuillservApp : public CWinApp {
public:
    VZQuillservApp();

    BOOL InitInstance() override;  // nothing to do
    int ExitInstance() override;   // closes the log when it is open; 0
};

}  // namespace quillserv
