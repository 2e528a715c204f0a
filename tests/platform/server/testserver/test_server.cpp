/*
 * Runs a private slapd in a temporary folder by way of the tools/testserver script, and reads and
 * changes its directory with ldapsearch and ldapmodify as child processes. Launching loads
 * server.conf into config_, from which later queries and changes take the socket path and suffix,
 * so they need a launch first. One shared instance serves the process and is reconfigured when a
 * caller asks for other options. Checkpoints and configuration changes put the earlier state back
 * when they are destroyed. Launch and setup failures are kept as text in failure_ rather than
 * thrown.
 */
#include "testserver/test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace quill::testing {

namespace {

std::string SourceDir()
{
    if (const char* s = std::getenv("QUILL_SOURCE_DIR"); s && *s) return s;
    return QUILL_TESTSERVER_SOURCE_DIR;
}

// Gives an empty string when `before` is missing and the rest of the text when `after` is. From
// "mailbox 12, x", with "mailbox " and ",", it takes "12".
std::string Between(const std::string& text, const std::string& before, const std::string& after)
{
    auto b = text.find(before);
    if (b == std::string::npos) return {};
    b += before.size();
    auto e = text.find(after, b);
    return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// True while `pid` is the slapd serving `dir` (a process id can be taken again once it ended).
bool IsSlapdOf(int pid, const std::string& dir)
{
    // The arguments in cmdline are separated by NUL bytes, so the file is read whole as binary.
    // For a process that has ended nothing can be read, and the answer is false.
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pid > 0 && line.find(dir + "/slapd.d") != std::string::npos;
}

// Ends that slapd: TERM, then KILL when it is still there after ten seconds.
void EndSlapd(int pid, const std::string& dir)
{
    if (!IsSlapdOf(pid, dir) || kill(pid, SIGTERM) != 0) return;
    for (int i = 0; i < 200 && IsSlapdOf(pid, dir); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Asked again just before the kill, so that a process id reused in the meantime is not hit.
    if (IsSlapdOf(pid, dir)) kill(pid, SIGKILL);
}

}  // namespace

// Returns the command's exit status, 127 when it could not be executed, and -1 when a pipe or the
// fork failed or a signal ended it. Its standard output and error arrive mixed in `output`.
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
        // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 to 2 survive the
        // exec while the original pipe ends do not.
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
        // _exit skips the exit handlers and stdio buffers copied from the test process, which must
        // run and be flushed only there.
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept the write end of `out`, its own read would
    // never see the end of the output.
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return -1;
    }
    // Feed the input and read the output together, so neither side blocks the other.
    std::size_t written = 0;
    // Without input the pipe is closed at once, so a command that reads its standard input gets
    // end of file instead of waiting.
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
            // End of file comes only when every process holding the write end has closed it, so a
            // server left in the background must not keep the command's output open.
            if (r <= 0) break;
            output.append(buf, std::size_t(r));
        }
    }
    // The command may end its output before it has taken all its input.
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first call's options start the server; later calls with other values change the running one.
// The static pointer ends the server when the process exits normally.
TestServer& TestServer::Shared(const Options& options)
{
    static std::unique_ptr<TestServer> server(new TestServer(options));
    if (server->running_ &&
        (options.pageSize != server->options_.pageSize || options.maxApplications != server->options_.maxApplications ||
         options.cleanupGraceSeconds != server->options_.cleanupGraceSeconds))
        server->Reconfigure(options);
    return *server;
}

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `key`=`value` in place of the key's line, or added at the end.
std::string WithValue(std::string text, const std::string& key, const std::string& value)
{
    const std::string line = key + "=" + value;
    std::size_t at = 0;
    // The key counts only at the start of a line, so "page_size" is not found inside
    // "max_page_size=". In "a=1\npage_size=5\n" the newline before the key is at 3 and the line
    // starts at 4; only the text up to the next newline is replaced.
    if (text.compare(0, key.size() + 1, key + "=") != 0) {
        at = text.find("\n" + key + "=");
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        return text + line + "\n";
    }
    const std::size_t end = text.find('\n', at);
    return text.replace(at, end == std::string::npos ? std::string::npos : end - at, line);
}

void WriteWhole(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

// The page size and the clean-up's grace are the libraries' (server.conf), the application limit
// the directory's.
void TestServer::Reconfigure(const Options& options)
{
    const std::string conf = dir_ + "/server.conf";
    std::string text = WithValue(ReadWhole(conf), "page_size", std::to_string(options.pageSize));
    WriteWhole(conf, WithValue(text, "cleanup_grace_seconds", std::to_string(options.cleanupGraceSeconds)));
    std::string output;
    if (!Apply("dn: cn=server," + config_.suffix + "\nchangetype: modify\nreplace: maxapplications\nmaxapplications: " +
                   std::to_string(options.maxApplications) + "\n",
               &output))
        failure_ = "setting the application limit failed: " + output;
    // Read again so that config() shows the values just written.
    if (auto c = server::LoadServerConfig(conf)) config_ = *c;
    options_ = options;
}

namespace {

// A folder maps to no value and a file to its content, which keeps an empty file distinct from a
// folder. The map's order puts a folder before what it holds. A root that cannot be read gives an
// empty map.
std::map<std::string, std::optional<std::string>> StoreFiles(const std::string& root)
{
    std::map<std::string, std::optional<std::string>> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec))
            files[it->path().string()] = std::nullopt;
        else
            files[it->path().string()] = ReadWhole(it->path().string());
    }
    return files;
}

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// Entries are remembered by name only, sorted for the binary search in the destructor; files are
// remembered with their content.
TestServer::Checkpoint::Checkpoint(TestServer& server)
    : server_(server),
      entries_(Sorted(server.Values("(objectClass=*)", "dn"))),
      files_(StoreFiles(server.config().storeRoot)),
      count_(server.Values("(cn=server)", "applicationcount"))
{
}

TestServer::Checkpoint::~Checkpoint()
{
    if (!server_.running()) return;
    // A child's name ends in its parent's, so the longest names go first.
    std::vector<std::string> made;
    for (const auto& dn : Sorted(server_.Values("(objectClass=*)", "dn")))
        if (!std::binary_search(entries_.begin(), entries_.end(), dn)) made.push_back(dn);
    // For example "cn=a,ou=b" is deleted before "ou=b", as LDAP refuses to delete an entry that
    // still has children.
    std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string ldif;
    for (const auto& dn : made) ldif += "dn: " + dn + "\nchangetype: delete\n\n";
    // A replace without a value removes the attribute, which restores a count that was absent at
    // the start.
    ldif += "dn: cn=server," + server_.config().suffix + "\nchangetype: modify\n" +
            (count_.empty() ? "replace: applicationcount\n" : "replace: applicationcount\napplicationcount: " + count_.front() + "\n");
    // Going on after errors lets one refused delete leave the other deletes and the count
    // unaffected.
    server_.Apply(ldif, nullptr, true);
    const auto now = StoreFiles(server_.config().storeRoot);
    std::error_code ec;
    // Backwards through the map, new files go before the new folders that hold them.
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (!files_.count(it->first)) std::filesystem::remove_all(it->first, ec);
    for (const auto& [path, content] : files_) {
        const auto at = now.find(path);
        if (at != now.end() && at->second == content) continue;
        // Whatever is there now goes first, since a file may have become a folder or the other way
        // round. Forward order then makes each folder before its files.
        std::filesystem::remove_all(path, ec);
        if (content) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
            WriteWhole(path, *content);
        } else {
            std::filesystem::create_directories(path, ec);
        }
    }
}

TestServer::TestServer(const Options& options) : options_(options)
{
    std::string base = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = base + "/quill-slapd-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so `pattern` holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        failure_ = "cannot make a temporary folder";
        return;
    }
    dir_ = std::filesystem::canonical(pattern).string();  // as slapd's command line names it
    std::string output;
    if (!LaunchScript({"--page-size", std::to_string(options_.pageSize), "--max-applications",
                       std::to_string(options_.maxApplications), "--cleanup-grace",
                       std::to_string(options_.cleanupGraceSeconds)},
                      output))
        return;
    // The administrator's login is taken from what the script prints, so these markers must match
    // its wording.
    admin_.password = Between(output, "password ", "\n");
    admin_.mailbox = Between(output, "mailbox ", ",");
    admin_.location = Between(output, "location ", ",");
    // This search needs the socket path and suffix that the launch has just loaded.
    auto dns = Values("(&(objectClass=TESSAVONEUSER)(usermailboxnum=" + admin_.mailbox + "))", "dn");
    if (!dns.empty()) admin_.dn = dns.front();
}

// The process id is handed to the script as the owner's. On success the configuration, slapd's
// process id and the environment variable are all set before running_ becomes true.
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
    std::ifstream(dir_ + "/slapd.pid") >> pid_;
    // Replaces an earlier value, so code in this process and its children that reads the variable
    // finds this server's file.
    setenv("QUILL_SERVER_CONFIG", (dir_ + "/server.conf").c_str(), 1);
    running_ = true;
    return true;
}

bool TestServer::Stop()
{
    std::string output;
    bool ok = RunCommand({SourceDir() + "/tools/testserver", "stop", dir_}, {}, output) == 0;
    // Also when a test removed the folder and its pid file with it.
    EndSlapd(pid_, dir_);
    pid_ = 0;
    running_ = false;
    return ok;
}

// Starts again on the same folder after a Stop, which leaves the folder in place. No options are
// passed, and the administrator's login read at construction stays in use.
bool TestServer::Start()
{
    std::string output;
    return LaunchScript({}, output);
}

TestServer::~TestServer()
{
    // An empty path means the temporary folder was never made. Otherwise the server is stopped
    // before its folder is removed.
    if (dir_.empty()) return;
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool TestServer::Apply(const std::string& ldif, std::string* output, bool keepGoing)
{
    std::string out;
    std::string uri = "ldapi://";
    // A slash would end the host part of the URL, so "/tmp/s" is written as "%2Ftmp%2Fs".
    for (char c : config_.ldapi) uri += c == '/' ? std::string("%2F") : std::string(1, c);
    // With -a a record without a changetype is added, while one that names a changetype is carried
    // out as such. EXTERNAL over the local socket identifies the caller by its system user, so no
    // password is needed.
    std::vector<std::string> args = {"ldapmodify", "-a", "-Q", "-Y", "EXTERNAL", "-H", uri};
    if (keepGoing) args.push_back("-c");
    int rc = RunCommand(args, ldif, out);
    if (output) *output = out;
    return rc == 0;
}

// The whole file is kept, so the destructor also undoes a key that was added. Overlapping changes
// of one file must end in reverse order, as locals in a scope do, or an older text overwrites a
// newer one.
ConfigChange::ConfigChange(std::string path, const std::string& key, const std::string& value)
    : path_(std::move(path)), original_(ReadWhole(path_))
{
    WriteWhole(path_, WithValue(original_, key, value));
}

ConfigChange::~ConfigChange() { WriteWhole(path_, original_); }

TestUser TestServer::AddUser(const std::string& mailbox, const std::string& password, bool administrator,
                             const std::string& location, const std::string& extraLdif)
{
    // The location is part of the uid, so one mailbox number can exist at several locations:
    // "2660" at "1" becomes "u2660-1".
    std::string uid = "u" + mailbox + "-" + location;
    TestUser u{"uid=" + uid + "," + config_.suffix, mailbox, location, password};
    std::ostringstream ldif;
    // `extraLdif` lands in the same entry, before the blank line that ends it, so it must consist
    // of attribute lines. A failed add shows only in failure_; the user is returned either way.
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
    // The exit status is not looked at, so a failed search gives an empty list just as one without
    // matches does. "1.1" asks for no attributes, leaving the dn lines, and unwrapped output keeps
    // each value on one line.
    RunCommand({"ldapsearch", "-Q", "-LLL", "-o", "ldif_wrap=no", "-Y", "EXTERNAL", "-H", uri, "-b", config_.suffix,
                filter, attribute == "dn" ? "1.1" : attribute},
               {}, out);
    std::vector<std::string> values;
    std::istringstream lines(out);
    std::string line, prefix = attribute + ": ";
    // The comparison is case-sensitive, so `attribute` must be spelled as ldapsearch prints it.
    // Values printed in base64 follow a double colon and are not collected.
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0) values.push_back(line.substr(prefix.size()));
    return values;
}

}  // namespace quill::testing
