// Opening documents and URLs with the user's programs (help files: help_window.cpp).
#include "internal/window_impl.h"
#include "win/system.h"
#include "win/testing.h"

#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// While set, targets are only recorded in g_opened and nothing is started.
bool g_intercept = false;
std::vector<std::string> g_opened;

bool Open(const std::string& target) {
    // Recorded before the test of g_intercept, so the list also grows when the target is really
    // opened.
    g_opened.push_back(target);
    if (g_intercept) return true;
    win::detail::EnsureApplication();
    QString t = QString::fromUtf8(target.c_str());
    // A plain path has to become a file URL, or QUrl would try to parse it as a web-style address.
    QUrl url = t.contains("://") || t.startsWith("mailto:") ? QUrl(t) : QUrl::fromLocalFile(t);
    return QDesktopServices::openUrl(url);
}
} // namespace

namespace win::test {
void InterceptShell(bool on) {
    // The list is emptied when switching off as well as on, so read ShellOpened() before switching
    // off.
    g_intercept = on;
    g_opened.clear();
}
// This is the live list, not a copy: later calls change what the caller holds.
const std::vector<std::string>& ShellOpened() { return g_opened; }
} // namespace win::test

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show) {
    // The result is a number dressed as a handle; by the Windows convention values above 32 mean
    // success.
    auto result = [](std::uintptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
    if (!file || !*file) return result(ERROR_FILE_NOT_FOUND);
    std::string v = verb ? verb : "open";
    if (v != "open" && v != "explore") return result(31); // no association
    std::string target = file;
    const bool url = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
    if (!url) {
        target = win::NativePath(file);
        std::error_code ec;
        fs::path p(target);
        // A relative file is taken from the given directory; without one it is looked up from the
        // current directory.
        if (!p.is_absolute() && directory) p = fs::path(win::NativePath(directory)) / p;
        if (!fs::exists(p, ec)) return result(ERROR_FILE_NOT_FOUND);
        target = p.string();
        // A program runs with the parameters; anything else opens with its program.
        if (fs::is_regular_file(p, ec) && (fs::status(p, ec).permissions() & fs::perms::owner_exec) != fs::perms::none) {
            // The quotes keep a path with spaces together as the program's name.
            std::string line = "\"" + target + "\"" + (parameters && *parameters ? std::string(" ") + parameters : "");
            if (g_intercept) {
                // Programs do not pass through Open, so the command line is recorded here,
                // parameters included.
                g_opened.push_back(line);
                return result(42);
            }
            return result(WinExec(line.c_str(), static_cast<UINT>(show)));
        }
    }
    return result(Open(target) ? 42 : 31);
}
