// A library with an application object, built twice (TESTAPP_NAME "Alpha" and "Beta"). Every
// step of its life is appended to the file named by MFC_TESTAPP_EVENTS, so a test can check
// what ran and in which order; MFC_TESTAPP_FAIL_INIT makes InitInstance report failure.
#include "afxwin.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Event(const std::string& what) {
    const char* path = std::getenv("MFC_TESTAPP_EVENTS");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", TESTAPP_NAME, what.c_str());
        std::fclose(f);
    }
}

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(TESTAPP_NAME) { Event("app made"); }
    ~TestApp() override { Event("app gone"); }
    BOOL InitInstance() override {
        Event("init");
        return std::getenv("MFC_TESTAPP_FAIL_INIT") ? FALSE : TRUE;
    }
    int ExitInstance() override {
        Event("exit");
        return 0;
    }
};

TestApp theApp;

// Another static object of the library, made after the application object.
struct Neighbour {
    Neighbour() { Event("neighbour made"); }
    ~Neighbour() { Event("neighbour gone"); }
    Neighbour(const Neighbour&) = delete;
    Neighbour& operator=(const Neighbour&) = delete;
} neighbour;

}  // namespace

extern "C" __attribute__((visibility("default"))) HINSTANCE testapp_instance() { return AfxGetInstanceHandle(); }

extern "C" __attribute__((visibility("default"))) int testapp_message_box(UINT id, UINT type) {
    return AfxMessageBox(id, type);
}
