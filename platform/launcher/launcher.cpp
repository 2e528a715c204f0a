// The launcher: logs the administrator in through the login library, which then starts the
// designer. Exits with 0 when the designer was started, 1 otherwise.
#include <quillgate.h>

#include <windows.h>

int main() {
    // The login library's dialogs run on this thread's window layer.
    return VZQuillmakerLogin() == 0 ? 0 : 1;
}
