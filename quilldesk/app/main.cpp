// quilldesk: the designer program. Its arguments are joined back into the one command
// line the designer's start-up splits (empty: offline on the local program folder).
#include "applications/vzwinapp.h"
#include "canvas/canvaspanes.h"
#include "vzui/uiapp.h"

#include <quillkit/process.h>
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    // The designer receives its session (context ID, encoded password) at start and may be
    // asked for the password again: none of it may reach a core file.
    quillkit::KeepSecretsOutOfDumps();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    InstallCanvasPanes();
    InstallWinApp();
    return WinMain(::GetModuleHandle(nullptr), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
}
