// A private slapd for tests: tools/testserver in a fresh temporary folder, the
// configuration made visible to the administration objects through QUILL_SERVER_CONFIG,
// and a few helpers to put test data into the directory as its manager (over the local
// socket, no password). One server per test process; stopped at exit by its process id,
// whatever became of its folder. Should the test process die first, the watcher that
// tools/testserver leaves (--owner-pid) stops it.
//
//   TEST(MySuite, Works) {
//       auto& server = quill::testing::TestServer::Shared();
//       ASSERT_TRUE(server.running()) << server.failure();
//       ...
//   }
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/server_config.h"

namespace quill::testing {

struct TestUser {
    std::string dn;
    std::string mailbox;
    std::string location;
    std::string password;
};

struct TestServerOptions {
    int pageSize = 500;
    int maxApplications = 49000;
    // The clean-up removes versions marked deleted at once, as the tests look for that.
    int cleanupGraceSeconds = 0;
};

// One key of the server's server.conf changed until the guard goes, so the next test of the
// process finds the set-up again (the objects read the file afresh).
class ConfigChange {
public:
    ConfigChange(std::string path, const std::string& key, const std::string& value);
    ~ConfigChange();
    ConfigChange(const ConfigChange&) = delete;
    ConfigChange& operator=(const ConfigChange&) = delete;

private:
    std::string path_;
    std::string original_;
};

class TestServer {
public:
    using Options = TestServerOptions;

    // The process's server, started on first use with `options`; a later call with other
    // options sets the running server up with those, so no fixture depends on which ran first.
    static TestServer& Shared(const Options& options = {});

    bool running() const { return running_; }
    const std::string& failure() const { return failure_; }
    const std::string& dir() const { return dir_; }
    const server::ServerConfig& config() const { return config_; }

    // The administrator made at set-up.
    const TestUser& admin() const { return admin_; }

    bool Stop();
    // Starts again on the same folder (the same ports when they are still free).
    bool Start();

    // Applies LDIF (changetype records, or plain entries to add) as the directory manager;
    // `keepGoing` goes on after a record that fails.
    bool Apply(const std::string& ldif, std::string* output = nullptr, bool keepGoing = false);
    // Adds a user; `administrator` sets isadministrator; `extraLdif` adds attribute lines.
    TestUser AddUser(const std::string& mailbox, const std::string& password, bool administrator,
                     const std::string& location = "2", const std::string& extraLdif = {});
    // Sets `key` of server.conf to `value` (adds the key when missing) until the guard goes.
    [[nodiscard]] ConfigChange ChangeConfig(const std::string& key, const std::string& value)
    {
        return ConfigChange(dir_ + "/server.conf", key, value);
    }
    // The values of `attribute` in the entries that `filter` finds, as the manager sees them.
    std::vector<std::string> Values(const std::string& filter, const std::string& attribute);

    // What the directory and the store hold now, given back when the checkpoint goes: entries
    // made since are removed and the application count is put back, and the store's files are
    // as they were (new ones removed, changed or removed ones written again), so a fixture's
    // tests find the server as the first of them did, whatever ran before.
    class Checkpoint {
    public:
        explicit Checkpoint(TestServer& server);
        ~Checkpoint();
        Checkpoint(const Checkpoint&) = delete;
        Checkpoint& operator=(const Checkpoint&) = delete;

    private:
        TestServer& server_;
        std::vector<std::string> entries_;
        std::map<std::string, std::optional<std::string>> files_;  // path to content, none for a folder
        std::vector<std::string> count_;
    };

    ~TestServer();

private:
    explicit TestServer(const Options& options);
    bool Run(const std::vector<std::string>& args, const std::string& input, std::string& output);
    bool LaunchScript(const std::vector<std::string>& extra, std::string& output);
    void Reconfigure(const Options& options);

    Options options_;
    std::string dir_;
    int pid_ = 0;  // slapd's
    std::string failure_;
    bool running_ = false;
    server::ServerConfig config_;
    TestUser admin_;
};

// Runs a command with `input` on its standard input; its exit status (or -1) and output.
int RunCommand(const std::vector<std::string>& args, const std::string& input, std::string& output);

}  // namespace quill::testing
