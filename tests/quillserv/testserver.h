// A private slapd with the server's schema and seed for one test, started and stopped through
// tools/testserver, with the administration objects pointed at it.
#pragma once

#include <string>

namespace quillserv::test {

class TestServer {
public:
    // Extra options for tools/testserver start (e.g. "--page-size 5").
    explicit TestServer(const std::string& options = "");
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Running() const { return running_; }
    void Stop();
    void Start();

    // Adds entries as the directory's manager, over the local socket; "@SUFFIX@" is replaced.
    void AddLdif(const std::string& ldif) const;
    std::string Conf(const std::string& key) const;
    std::string Suffix() const { return Conf("suffix"); }
    const std::string& Folder() const { return dir_; }
    const std::string& AdminPassword() const { return password_; }
    std::string AdminMailbox() const { return Conf("admin_mailbox"); }
    // A fresh directory session of the administrator, as the login library would open it.
    std::string Login() const;
    // Ends a session on the server (as its expiry would), by removing its entry.
    void EndSession(const std::string& contextId) const;

private:
    std::string Tool() const;
    std::string Ldapi() const;
    std::string dir_;
    std::string options_;
    std::string password_;
    bool running_ = false;
};

}  // namespace quillserv::test
