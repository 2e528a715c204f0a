// A program folder of its own for one test, known to the library as "ProgDir" through a
// registry file of the test's own, with the log open in it at level 3 and flushed after every
// entry. The directory and configuration clients are destroyed after each test.
#pragma once

#include "ldapinterface.h"
#include "progfolder.h"
#include "vzlog.h"
#include "wxvinterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <temp_folder.h>

namespace quillserv::test {

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string pattern = quill::testing::MakeTempFolder("qsprog");
        ASSERT_FALSE(pattern.empty());
        dir_ = pattern;
        folder_ = dir_.string() + "/";
        setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
        SetMachineValue("ProgDir", folder_.c_str());
        LogOpen(3, 0);
        ASSERT_TRUE(LogIsOpen());
    }
    void TearDown() override {
        CLDAP::DestroyInstance();
        CLDAP::SetReloginHandler(nullptr);
        CWXV::DestroyInstance();
        LogClose();
        unsetenv("QUILL_CONFIG");
        std::filesystem::remove_all(dir_);
    }

    // Sets (or with null removes) a value of the product's key.
    void SetMachineValue(const char* name, const char* value) {
        if (value)
            values_[name] = value;
        else
            values_.erase(name);
        std::ofstream out(dir_ / "registry.conf");
        out << "[HKEY_LOCAL_MACHINE\\" << kProductKey << "]\n";
        for (const auto& [n, v] : values_) out << n << "=" << v << "\n";
    }
    std::string Log() const {
        std::ifstream in(dir_ / "QuillmakerLog.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string folder_;
    std::map<std::string, std::string> values_;
};

}  // namespace quillserv::test
