/*
 * Gives a test its own directory server by running the tools/testserver script on a temporary
 * folder that lives as long as the object. Starting it yields the administrator password and
 * points QUILL_SERVER_CONFIG at the folder's server.conf, from which settings are read back on
 * demand. Entries are added and sessions deleted with the ldap command-line tools over the local
 * socket, while a login goes through the COM bean with that password. Failures are reported to
 * gtest, not thrown.
 */
#include "testserver.h"

#include <com/bstr.h>
#include <com/classes.h>
#include <server/admin_objects.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace quillserv::test {

namespace {

// The status is what pclose returns, a wait status and not a bare exit code, so callers compare it
// only with 0. It is -1 when the shell could not be started.
std::string Run(const std::string& command, int* status) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    *status = pclose(pipe);
    return out;
}

// The search resumes after the inserted text, so a replacement that contains the searched string
// is not replaced again. The searched string must not be empty.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string TestServer::Tool() const {
    const char* source = std::getenv("QUILL_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tools/testserver";
}

TestServer::TestServer(const std::string& options) : options_(options) {
    char pattern[] = "/tmp/qsdirXXXXXX";  // short: the local socket's path must stay under 108 bytes
    if (!mkdtemp(pattern)) {
        ADD_FAILURE() << "no temporary folder";
        // dir_ is still empty here, so the destructor has no folder to remove.
        return;
    }
    dir_ = pattern;
    Start();
    if (password_.empty()) ADD_FAILURE() << "tools/testserver gave no administrator password";
}

TestServer::~TestServer() {
    Stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void TestServer::Start() {
    int status = 0;
    std::string out = Run(Tool() + " start " + dir_ + " " + options_ + " 2>&1", &status);
    if (status != 0) {
        ADD_FAILURE() << "tools/testserver start failed:\n" << out;
        return;
    }
    std::smatch m;
    static const std::regex kPassword("password (\\S+)");
    if (std::regex_search(out, m, kPassword)) password_ = m[1];
    // The variable belongs to the whole process, so the server started last is the one it names.
    setenv("QUILL_SERVER_CONFIG", (dir_ + "/server.conf").c_str(), 1);
    running_ = true;
}

void TestServer::Stop() {
    if (!running_) return;
    int status = 0;
    Run(Tool() + " stop " + dir_ + " 2>&1", &status);
    running_ = false;
}

std::string TestServer::Conf(const std::string& key) const {
    std::ifstream in(dir_ + "/server.conf");
    std::string line;
    // Including the "=" in the prefix keeps a key from matching a longer one that begins with it.
    // The first match wins, and a missing file or key gives an empty string.
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

std::string TestServer::Ldapi() const { return "ldapi://" + ReplaceAll(dir_ + "/ldapi", "/", "%2F"); }

void TestServer::AddLdif(const std::string& ldif) const {
    std::string file = dir_ + "/test.ldif";
    std::ofstream(file) << ReplaceAll(ldif, "@SUFFIX@", Suffix());
    int status = 0;
    std::string out = Run("ldapadd -Q -Y EXTERNAL -H '" + Ldapi() + "' -f " + file + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

void TestServer::EndSession(const std::string& contextId) const {
    // The session id is the part before the first dot, or the whole context id when it has none.
    std::string sid = contextId.substr(0, contextId.find('.'));
    int status = 0;
    // Attribute "1.1" asks for no attributes, and unwrapped output keeps a long DN on one line for
    // the pattern below.
    std::string out = Run("ldapsearch -Q -LLL -o ldif-wrap=no -Y EXTERNAL -H '" + Ldapi() + "' -b '" + Suffix() +
                              "' '(quillsessionid=" + sid + ")' 1.1 2>&1",
                          &status);
    std::smatch m;
    static const std::regex kDn("dn: (\\S+)");
    ASSERT_TRUE(std::regex_search(out, m, kDn)) << out;
    out = Run("ldapdelete -Q -Y EXTERNAL -H '" + Ldapi() + "' '" + m[1].str() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

std::string TestServer::Login() const {
    quill::com::ComPtr<ILDAPBean> bean;
    EXPECT_GE(quill::com::CreateByProgId(kLdapBeanProgId, bean.put()), 0);
    if (!bean) return {};
    using quill::com::Bstr;
    HRESULT hr = bean->Login(1, Bstr("127.0.0.1"), 389, 636, Bstr(""), Bstr(Suffix()), Bstr(AdminMailbox()),
                             Bstr("2"), Bstr(password_), nullptr, 1, Bstr("1.0"), Bstr("127.0.0.1"));
    EXPECT_GE(hr, 0) << "administrator login";
    Bstr context;
    EXPECT_GE(bean->GetContextID(context.put()), 0);
    return context.utf8();
}

}  // namespace quillserv::test
