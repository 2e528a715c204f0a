// qpf calls of the build and of library imports.
#include "runfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

using namespace quillcore;
namespace fs = std::filesystem;

namespace {
Engine& E() { return Engine::get(); }

// A null log means the caller wants no text, so callers need not test for it.
void logLine(std::FILE* log, const std::string& text) {
    if (log) std::fprintf(log, "%s\n", text.c_str());
}

// Writes the file beside the target, on disk, and renames it over the target, so a failed
// write or a crash never leaves half a run file behind and the last good one survives.
int writeAtomically(const fs::path& target, const std::string& text) {
    fs::path tmp = target;
    // In the same folder as the target, because a rename cannot cross file systems.
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return qpfErrIO;
    bool ok = true;
    // One write may take only part of the text, so the loop goes on from done. An interrupted call
    // is tried again; a result of 0 counts as failure, or the loop would not end.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs after a failed write too; its own
    // failure also spoils the file.
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, target, ec);
    if (!ok || ec) {
        fs::remove(tmp, ec);
        return qpfErrIO;
    }
    return qpfOK;
}

// Builds the current program under its own path with another extension: "a/bill.x" with ".run"
// gives the name "bill" and the target "a/bill.run". Both kinds of build come through here and
// differ only in extension and ids.
int build(const char* programPath, const char* extension, long customer, long application,
          std::FILE* log) {
    Program* p = E().current;
    if (!p) return qpfErrNoProgram;
    if (!programPath || !*programPath) return qpfErrIO;
    fs::path target = programPath;
    std::string name = target.stem().string();
    target.replace_extension(extension);
    // No return stands between this notice and the idle one, so a failed build also ends the busy
    // state.
    notify(p, qpfNotifyBusy);
    std::string text, message;
    int r = buildRunText(*p, customer, application, name, text, message);
    // When this fails, the message it filled in is the one logged, and the file of the last build
    // is not touched.
    if (r == qpfOK) {
        r = writeAtomically(target, text);
        message = r == qpfOK ? "Built " + target.filename().string()
                             : "Cannot write " + target.string();
    }
    logLine(log, message);
    notifyText(p, message);
    notify(p, qpfNotifyIdle);
    return r;
}

// A path set through qpfSetLibraryPath hides the environment variable, which counts only when the
// first is empty. Empty parts are dropped and the current folder comes last: "/a::/b" gives /a, /b
// and ".".
std::vector<fs::path> libraryFolders() {
    std::vector<fs::path> out;
    std::string list = E().libraryPath;
    if (list.empty())
        if (const char* env = std::getenv("QUILL_LIBRARY_PATH")) list = env;
    std::stringstream ss(list);
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty()) out.emplace_back(dir);
    out.emplace_back(".");
    return out;
}

// The file of a library given as a path, a file name or a library name "Name.ID".
fs::path findLibrary(const std::string& library) {
    std::error_code ec;
    fs::path given = library;
    std::string ext = given.extension().string();
    // A path that exists is taken as given; one that does not still goes through the folder search
    // below.
    if (strcasecmp(ext.c_str(), ".rll") == 0 && fs::is_regular_file(given, ec)) return given;
    // "Name.ID": the ID follows the last point, so a name may hold points of its own.
    std::string base = library.substr(0, library.rfind('.'));
    // The folder outranks the spelling: all four candidates are tried in one folder before the
    // next. "Billing.12" is looked for as Billing.12.rll, Billing.rll, Billing.RLL and Billing.12.
    // Without a point, base is the whole name.
    for (auto& dir : libraryFolders())
        for (auto& candidate : {library + ".rll", base + ".rll", base + ".RLL", library})
            if (fs::path f = dir / candidate; fs::is_regular_file(f, ec)) return f;
    return {};
}

// The result points into p.libraries, so it must not be kept across an import or a removal.
Library* libraryOf(Program& p, const std::string& name) {
    for (auto& l : p.libraries)
        if (strcasecmp(l.name.c_str(), name.c_str()) == 0) return &l;
    return nullptr;
}
}  // namespace

int qpfBuildProgram(const char* programPath, long customerId, long applicationId, int,
                    std::FILE* log, int, int, int) {
    return build(programPath, ".run", customerId, applicationId, log);
}

int qpfBuildLibrary(const char* programPath) {
    Program* p = E().current;
    long customer = 0, app = 0;
    // A library keeps the ids of the program's last run file when there is one.
    if (p && programPath) {
        fs::path run = programPath;
        run.replace_extension(".run");
        LibraryFile prev;
        std::string message;
        // Failure is normal here, as there may be no run file yet; both ids then stay 0 and the
        // message is dropped.
        if (readLibraryFile(run.string(), prev, message) == qpfOK) {
            customer = prev.customer;
            app = prev.appId;
        }
    }
    return build(programPath, ".rll", customer, app, nullptr);
}

// Returns the name kept in the program's own entry, so the caller must not free it and may use it
// only while the library stays imported.
const char* qpfImportRLL(qpfHandleType* h, const char* library, std::FILE* log) {
    Program* p = E().program(h);
    if (!p || !library || !*library) return nullptr;
    fs::path file = findLibrary(library);
    if (file.empty()) {
        logLine(log, std::string("Library not found: ") + library);
        return nullptr;
    }
    LibraryFile lib;
    std::string message;
    if (readLibraryFile(file.string(), lib, message) != qpfOK) {
        logLine(log, message);
        return nullptr;
    }
    // The name comes from the file's contents, not from what the caller typed: Billing with id 12
    // becomes "Billing.12" whatever the file is called.
    std::string name = lib.appName + "." + std::to_string(lib.appId);
    Library* l = libraryOf(*p, name);
    // A library imported before keeps its entry and takes the new path and pages; its name stays,
    // so the list of names needs no rebuilding.
    if (!l) {
        if (p->nameInUse(name)) {
            logLine(log, "Library name in use: " + name);
            return nullptr;
        }
        p->libraries.push_back(Library{name, file.string(), lib.appId, lib.exportedPages});
        l = &p->libraries.back();
        p->refreshLibraryNames();
        notify(p, qpfNotifyImports);
    } else {
        l->path = file.string();
        l->exportedPages = lib.exportedPages;
    }
    return l->name.c_str();
}

int qpfImportAllRLLs(qpfHandleType* h, std::FILE* log) {
    Program* p = E().program(h);
    if (!p) return qpfErrNoProgram;
    int missing = 0;
    for (auto& l : p->libraries) {
        // The remembered path is tried first and the name second, so a library that has moved into
        // a library folder is found again.
        fs::path file = findLibrary(l.path.empty() ? l.name : l.path);
        if (file.empty()) file = findLibrary(l.name);
        LibraryFile lib;
        std::string message;
        // A library that cannot be read keeps its old path and pages, and the others are still
        // refreshed; one missing is enough for qpfErrNotFound at the end.
        if (file.empty() || readLibraryFile(file.string(), lib, message) != qpfOK) {
            logLine(log, "Library not available: " + l.name);
            ++missing;
            continue;
        }
        l.path = file.string();
        l.exportedPages = lib.exportedPages;
    }
    notify(p, qpfNotifyImports);
    return missing ? qpfErrNotFound : qpfOK;
}

// An import block holds its library's name in custom, compared without regard to case as in
// libraryOf.
int qpfRLLInUse(qpfHandleType* h, const char* library) {
    Program* p = E().program(h);
    if (!p || !library) return 0;
    for (auto& pg : p->pages)
        for (auto& b : pg->blocks)
            if (b->type == TypeImport && strcasecmp(b->custom.c_str(), library) == 0) return 1;
    return 0;
}

int qpfRemoveRLL(qpfHandleType* h, const char* library) {
    Program* p = E().program(h);
    if (!p) return qpfErrNoProgram;
    if (!library) return qpfErrNotFound;
    for (auto it = p->libraries.begin(); it != p->libraries.end(); ++it)
        if (strcasecmp(it->name.c_str(), library) == 0) {
            // Erasing makes the iterator invalid, so the loop is left at once.
            p->libraries.erase(it);
            p->refreshLibraryNames();
            notify(p, qpfNotifyImports);
            return qpfOK;
        }
    return qpfErrNotFound;
}

// The array belongs to the program and is rebuilt by this call and by imports and removals, so
// callers should fetch it again after those.
int qpfGetRLList(qpfHandleType* h, const char*** names) {
    Program* p = E().program(h);
    if (!p || !names) return 0;
    p->refreshLibraryNames();
    *names = p->libraryNames.data();
    return int(p->libraries.size());
}

// Null clears the path, which brings the environment variable back into use.
void qpfSetLibraryPath(const char* folders) { E().libraryPath = folders ? folders : ""; }
