// quillrc as the build runs it: the exit status and the message that fail a build, and
// the files it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder, where scripts are written, the tool runs and its
// output is read back.
class QuillrcTool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/quillrc_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name) << content;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the tool and returns its exit status, with its messages in output.
    int run(const std::string& args, std::string& output) {
        // The shell enters the folder first, so scripts go by bare names and messages show them
        // that way. Redirecting stderr lets the pipe carry error messages too.
        std::string cmd = "cd '" + dir_.string() + "' && '" QUILLRC_PATH "' " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        char buf[512];
        output.clear();
        while (std::fgets(buf, sizeof buf, p)) output += buf;
        // pclose() yields a wait status, not an exit code; -1 stands for a shell that did not exit
        // normally.
        int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(QuillrcTool, ScriptErrorFailsWithFileAndLine) {
    write("bad.rc", "// a dialog\nD DIALOG 0, 0, 50, 50\nBEGIN\n  CONTROL \"\", 1, \"Gauge\", 0, 0, 0, 5, 5\nEND\n");
    std::string out;
    EXPECT_EQ(run("-o out.cpp bad.rc", out), 1);
    EXPECT_EQ(out, "bad.rc:4: error: unknown control class 'Gauge'\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
}

TEST_F(QuillrcTool, WritesTableAndDependencies) {
    write("ids.h", "#define IDS_HELLO 5\n");
    write("ok.rc", "#include \"ids.h\"\nSTRINGTABLE { IDS_HELLO \"Hello\" }\n");
    std::string out;
    ASSERT_EQ(run("-o out.cpp --depfile out.d ok.rc", out), 0) << out;
    std::string cpp = read("out.cpp");
    EXPECT_NE(cpp.find("quill_resource_table"), std::string::npos);
    EXPECT_NE(cpp.find("0x48,0x65,0x6c,0x6c,0x6f"), std::string::npos);  // "Hello"
    // The script comes first, then the header it includes.
    EXPECT_EQ(read("out.d"), "out.cpp: \\\n  ok.rc \\\n  ids.h\n");
}

TEST_F(QuillrcTool, UsageErrorWithoutOutput) {
    std::string out;
    // Status 2 marks wrong usage, apart from the 1 of a script error.
    EXPECT_EQ(run("x.rc", out), 2);
}

}  // namespace
