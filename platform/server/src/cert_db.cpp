/*
 * Turns the certificates that an NSS database folder trusts for TLS into one temporary PEM file,
 * by running certutil once for the list and once more for each trusted nickname. The object owns a
 * single file, for the folder loaded last. A returned path is therefore good only until another
 * folder loads successfully or the object is destroyed.
 */
#include "cert_db.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

extern char** environ;

namespace quill::server {

namespace {

// Runs the tool without a shell; its standard output, or nullopt when it failed.
std::optional<std::string> Run(const std::vector<std::string>& args)
{
    int out[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 puts on
    // descriptor 1 does not inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the loop below, or read would never report end of
    // file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buf[4096];
    // Drains the pipe before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, std::size_t(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace

CertDbTrust::~CertDbTrust()
{
    if (!pemPath_.empty()) unlink(pemPath_.c_str());
}

std::optional<std::string> CertDbTrust::Load(const std::string& folder)
{
    if (folder.empty()) return std::nullopt;
    if (access((folder + "/cert9.db").c_str(), R_OK) != 0 && access((folder + "/cert8.db").c_str(), R_OK) != 0)
        return std::nullopt;
    // A repeated call for the same folder reuses the file, so later changes to the database are
    // not picked up.
    if (folder == folder_ && !pemPath_.empty()) return pemPath_;

    std::string pem;
    if (auto listing = Run({"certutil", "-L", "-d", folder})) {
        std::istringstream lines(*listing);
        std::string line;
        while (std::getline(lines, line)) {
            // "<nickname>   <ssl>,<mail>,<code>": the trust is the last word.
            auto end = line.find_last_not_of(" \t\r");
            if (end == std::string::npos) continue;
            auto start = line.find_last_of(" \t", end);
            if (start == std::string::npos) continue;
            std::string trust = line.substr(start + 1, end - start);
            std::string ssl = trust.substr(0, trust.find(','));
            // Upper-case P (trusted peer) or C (trusted CA) in the first field selects the entry:
            // "CT,C,C" passes, "u,u,u" does not. The heading "SSL,S/MIME,JAR/XPI" also drops out
            // here.
            if (trust.find(',') == std::string::npos || ssl.find_first_of("PC") == std::string::npos) continue;
            // Only the padding is cut, so spaces inside a nickname survive: "My Root CA   CT,C,C"
            // gives "My Root CA".
            std::string nickname = line.substr(0, line.find_last_not_of(" \t", start) + 1);
            if (auto cert = Run({"certutil", "-L", "-d", folder, "-n", nickname, "-a"})) pem += *cert;
        }
    }
    std::string base = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string path = base + "/quill-trust-XXXXXX";
    // mkstemp writes the final name into path itself.
    int fd = mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    bool ok = write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size());
    close(fd);
    if (!ok) {
        unlink(path.c_str());
        return std::nullopt;
    }
    // The old file goes only once the new one is complete, so a failed load leaves the earlier
    // path valid.
    if (!pemPath_.empty()) unlink(pemPath_.c_str());
    folder_ = folder;
    pemPath_ = path;
    return pemPath_;
}

}  // namespace quill::server
