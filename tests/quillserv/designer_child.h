// A designer's library in a child process of its own (quillserv_session_child), with a program
// folder and registry file of its own, driven by command lines; each answers its result code.
#pragma once

#include "progfolder.h"
#include "vzapp.h"

#include <quillserv.h>
#include <testserver/test_server.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillserv::test {

// Starts quillserv_session_child as a separate process and talks to it over two pipes, so that a
// test can play a second designer beside its own in-process client. The constructor writes the
// registry file before the fork, because the new program is pointed at it through QUILL_CONFIG.
// Commands then go out as lines and integers come back. Answers carry no tag, so they belong to
// commands by order alone: after several Sends, call Answer as many times.
class Child {
public:
    Child(const std::string& context, const quill::testing::TestUser& user, const std::filesystem::path& dir,
          const std::string& account, const std::string& password) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "registry.conf") << "[HKEY_LOCAL_MACHINE\\" << kProductKey << "]\nProgDir=" << dir.string()
                                             << "/\nFileTransferAccount=" << account
                                             << "\nFileTransferPassword=" << password << "\n";
        int toChild[2], fromChild[2];
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            setenv("QUILLSERV_CHILD_CONTEXT", context.c_str(), 1);
            setenv("QUILLSERV_CHILD_MAILBOX", user.mailbox.c_str(), 1);
            setenv("QUILLSERV_CHILD_LOCATION", user.location.c_str(), 1);
            setenv("QUILL_CONFIG", (dir / "registry.conf").c_str(), 1);
            std::string program = std::string(std::getenv("QUILL_BINARY_DIR")) + "/tests/quillserv_session_child";
            execl(program.c_str(), program.c_str(), nullptr);
            // Reached only when execl fails. _exit skips the exit handlers and unflushed stdio
            // buffers copied from the test process, which exit would run and write a second time.
            _exit(127);
        }
        // The parent has to give up its copy of the child's write end, or a child that died would
        // never show as end of file in Answer.
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    ~Child() {
        // Closing the command stream comes before waitpid: a child still reading its input would
        // otherwise never see the end of it, and the wait would hang.
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    void Send(const std::string& line) {
        std::fprintf(in_, "%s\n", line.c_str());
        std::fflush(in_);
    }
    int Answer() {
        int rc = -100;
        if (std::fscanf(out_, "%d", &rc) != 1) return -100;
        return rc;
    }
    // One command and its answer.
    int Do(const std::string& line) {
        Send(line);
        return Answer();
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

}  // namespace quillserv::test
