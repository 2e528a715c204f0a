// The toolkit: programs run without a shell, dial-up networking when it is missing, the
// registry key's value names and the certificate summary.
#include <quillkit/certificate.h>
#include <quillkit/ras.h>
#include <quillkit/registry_key.h>
#include <quillkit/spawn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qkitXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(Kit, ArgumentsReachTheProgramAsGiven)
{
    std::string out;
    std::string marker = (dir_ / "ran").string();
    EXPECT_EQ(quillkit::RunAndWait({"/bin/echo", "a;b", "$(touch " + marker + ")", "c d"}, &out), 0);
    EXPECT_EQ(out, "a;b $(touch " + marker + ") c d\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(quillkit::RunAndWait({"/bin/sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(quillkit::RunAndWait({dir_.string() + "/missing"}), -1);
    EXPECT_EQ(quillkit::FindProgram("sh").empty(), false);
    EXPECT_EQ(quillkit::FindProgram("no-such-program-here"), "");
}

TEST_F(Kit, WithoutNetworkManagerDialUpSaysItIsNotAvailable)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir_.c_str(), 1);
    CRAS ras;
    EXPECT_FALSE(ras.Initialize());
    EXPECT_NE(ras.GetLatestErrorText().find("not available"), std::string::npos);
    EXPECT_NE(ras.GetRetCode(), 0u);
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(ras.EnumEntries(names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ras.Dial("Modem", "user", "secret"));
    setenv("PATH", path.c_str(), 1);
}

TEST_F(Kit, RegistryValueNamesMatchWithoutRegardToCase)
{
    std::ofstream(dir_ / "registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\nBinDir=/opt/x\n";
    setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
    CRegistryKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", KEY_READ);
    std::string value = "untouched";
    EXPECT_TRUE(key.getStringValue("bindir", value));
    EXPECT_EQ(value, "/opt/x");
    value = "untouched";
    EXPECT_FALSE(key.getStringValue("Missing", value));
    EXPECT_EQ(value, "untouched");
    CRegistryKey missing(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", KEY_READ);
    EXPECT_FALSE(missing.getStringValue("BinDir", value));
    unsetenv("QUILL_CONFIG");
}

TEST_F(Kit, CertificateSummaryMatchesOpenssl)
{
    std::string cert = (dir_ / "c.pem").string(), key = (dir_ / "k.pem").string(), out;
    ASSERT_EQ(quillkit::RunAndWait({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                    "-nodes", "-days", "1", "-subj", "/CN=kit-test", "-keyout", key, "-out", cert},
                                   &out),
              0)
        << out;
    ASSERT_EQ(quillkit::RunAndWait({"openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", cert}, &out), 0);
    std::string expected = out.substr(out.find('=') + 1);
    expected = expected.substr(0, expected.find('\n'));
    quillkit::CertificateSummary summary;
    ASSERT_TRUE(quillkit::ReadCertificateSummary(cert, summary));
    EXPECT_EQ(summary.fingerprint, expected);
    EXPECT_NE(summary.subject.find("kit-test"), std::string::npos);
    std::ofstream(dir_ / "junk.pem") << "not a certificate";
    EXPECT_FALSE(quillkit::ReadCertificateSummary((dir_ / "junk.pem").string(), summary));
    EXPECT_FALSE(quillkit::ReadCertificateSummary((dir_ / "missing.pem").string(), summary));
}

}  // namespace
