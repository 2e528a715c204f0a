// Helper of the named-event test: creates the event named by its argument in a process of
// its own and exits 1 when the event already existed, 0 when it was new.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    HANDLE e = CreateEvent(nullptr, TRUE, FALSE, argv[1]);
    int code = GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
    CloseHandle(e);
    return e ? code : 3;
}
