// A program folder of its own for one test, known to the library as "ProgDir", with the log
// open in it at level 3 and flushed after every entry. The directory and configuration
// clients are destroyed after each test.
#pragma once

#include "ldapinterface.h"
#include "progfolder.h"
#include "registry.h"
#include "vzlog.h"
#include "wxvinterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillserv::test {

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qsprogXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        folder_ = dir_.string() + "/";
        SetMachineValueForTesting(kProductKey, "ProgDir", folder_.c_str());
        LogOpen(3, 0);
        ASSERT_TRUE(LogIsOpen());
    }
    void TearDown() override {
        CLDAP::DestroyInstance();
        CLDAP::SetReloginHandler(nullptr);
        CWXV::DestroyInstance();
        LogClose();
        SetMachineValueForTesting(kProductKey, "ProgDir", nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string Log() const {
        std::ifstream in(dir_ / "QuillmakerLog.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string folder_;
};

}  // namespace quillserv::test
