#include "testserver/test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace quill::testing {

namespace {

std::string SourceDir()
{
    if (const char* s = std::getenv("QUILL_SOURCE_DIR"); s && *s) return s;
    return QUILL_TESTSERVER_SOURCE_DIR;
}

std::string Between(const std::string& text, const std::string& before, const std::string& after)
{
    auto b = text.find(before);
    if (b == std::string::npos) return {};
    b += before.size();
    auto e = text.find(after, b);
    return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, const std::string& input, std::string& output)
{
    output.clear();
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return -1;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        // Nothing else of the test process goes to the command, or to a server it leaves running
        // (a lock the test process holds would stay held as long as that server runs).
        close_range(3, ~0U, 0);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return -1;
    }
    // Feed the input and read the output together, so neither side blocks the other.
    std::size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    char buf[4096];
    while (true) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        int n = poll(fds, in[1] >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // No more than a pipe is sure to take, so the write never blocks while the
            // command waits for its output to be read.
            ssize_t w = write(in[1], input.data() + written, std::min<std::size_t>(input.size() - written, PIPE_BUF));
            if (w > 0) written += std::size_t(w);
            if (w < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            ssize_t r = read(out[0], buf, sizeof buf);
            if (r <= 0) break;
            output.append(buf, std::size_t(r));
        }
    }
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TestServer& TestServer::Shared(const Options& options)
{
    static std::unique_ptr<TestServer> server(new TestServer(options));
    return *server;
}

TestServer::TestServer(const Options& options) : options_(options)
{
    std::string base = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = base + "/quill-slapd-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        failure_ = "cannot make a temporary folder";
        return;
    }
    dir_ = pattern;
    std::string output;
    if (!LaunchScript({"--page-size", std::to_string(options_.pageSize), "--max-applications",
                       std::to_string(options_.maxApplications), "--cleanup-grace",
                       std::to_string(options_.cleanupGraceSeconds)},
                      output))
        return;
    admin_.password = Between(output, "password ", "\n");
    admin_.mailbox = Between(output, "mailbox ", ",");
    admin_.location = Between(output, "location ", ",");
    auto dns = Values("(&(objectClass=TESSAVONEUSER)(usermailboxnum=" + admin_.mailbox + "))", "dn");
    if (!dns.empty()) admin_.dn = dns.front();
}

bool TestServer::LaunchScript(const std::vector<std::string>& extra, std::string& output)
{
    std::vector<std::string> args = {SourceDir() + "/tools/testserver", "start", dir_, "--owner-pid",
                                     std::to_string(getpid())};
    args.insert(args.end(), extra.begin(), extra.end());
    if (RunCommand(args, {}, output) != 0) {
        failure_ = "testserver start failed: " + output;
        running_ = false;
        return false;
    }
    auto c = server::LoadServerConfig(dir_ + "/server.conf");
    if (!c) {
        failure_ = "no server.conf";
        return false;
    }
    config_ = *c;
    setenv("QUILL_SERVER_CONFIG", (dir_ + "/server.conf").c_str(), 1);
    running_ = true;
    return true;
}

bool TestServer::Stop()
{
    std::string output;
    bool ok = RunCommand({SourceDir() + "/tools/testserver", "stop", dir_}, {}, output) == 0;
    running_ = false;
    return ok;
}

bool TestServer::Start()
{
    std::string output;
    return LaunchScript({}, output);
}

TestServer::~TestServer()
{
    if (dir_.empty()) return;
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool TestServer::Apply(const std::string& ldif, std::string* output)
{
    std::string out;
    std::string uri = "ldapi://";
    for (char c : config_.ldapi) uri += c == '/' ? std::string("%2F") : std::string(1, c);
    int rc = RunCommand({"ldapmodify", "-a", "-Q", "-Y", "EXTERNAL", "-H", uri}, ldif, out);
    if (output) *output = out;
    return rc == 0;
}

ConfigChange::ConfigChange(std::string path, const std::string& key, const std::string& value) : path_(std::move(path))
{
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    original_ = text.str();
    std::string changed = "\n" + original_;
    std::size_t at = changed.find("\n" + key + "=");
    if (at == std::string::npos) {
        if (changed.back() != '\n') changed += '\n';
        changed += key + "=" + value + "\n";
    } else {
        std::size_t end = changed.find('\n', at + 1);
        changed.replace(at + 1, end == std::string::npos ? std::string::npos : end - at - 1, key + "=" + value);
    }
    std::ofstream(path_, std::ios::trunc) << changed.substr(1);
}

ConfigChange::~ConfigChange() { std::ofstream(path_, std::ios::trunc) << original_; }

TestUser TestServer::AddUser(const std::string& mailbox, const std::string& password, bool administrator,
                             const std::string& location, const std::string& extraLdif)
{
    std::string uid = "u" + mailbox + "-" + location;
    TestUser u{"uid=" + uid + "," + config_.suffix, mailbox, location, password};
    std::ostringstream ldif;
    ldif << "dn: " << u.dn << "\nobjectClass: TESSAVONEUSER\nuid: " << uid << "\nusermailboxnum: " << mailbox
         << "\nlocationid: " << location << "\nmailboxid: " << mailbox << "\nisadministrator: "
         << (administrator ? 1 : 0) << "\nuserPassword: " << password << "\n"
         << extraLdif << "\n";
    std::string out;
    if (!Apply(ldif.str(), &out)) failure_ = "adding user " + mailbox + " failed: " + out;
    return u;
}

std::vector<std::string> TestServer::Values(const std::string& filter, const std::string& attribute)
{
    std::string uri = "ldapi://";
    for (char c : config_.ldapi) uri += c == '/' ? std::string("%2F") : std::string(1, c);
    std::string out;
    RunCommand({"ldapsearch", "-Q", "-LLL", "-o", "ldif_wrap=no", "-Y", "EXTERNAL", "-H", uri, "-b", config_.suffix,
                filter, attribute == "dn" ? "1.1" : attribute},
               {}, out);
    std::vector<std::string> values;
    std::istringstream lines(out);
    std::string line, prefix = attribute + ": ";
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0) values.push_back(line.substr(prefix.size()));
    return values;
}

}  // namespace quill::testing
