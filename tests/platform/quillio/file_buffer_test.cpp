// FileBuffer over real files: little-endian values, texts, the end mark, short files.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "quillio.h"

namespace {

std::string MakeFile(const std::string& bytes)
{
    std::string path = (std::filesystem::temp_directory_path() / "quillio-XXXXXX").string();
    int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    return path;
}

TEST(FileBuffer, ReadsValuesTextsAndStopsAtTheEnd)
{
    std::string path = MakeFile(std::string("\x07\x34\x12\x78\x56\x34\x12hi\0\xff\xff\x01", 13));
    FileBuffer fb(path.c_str(), "rb");
    ASSERT_NE(fb.fp, nullptr);
    std::uint8_t b;
    std::uint16_t w;
    std::uint32_t l;
    char* text = nullptr;
    ASSERT_TRUE(fb.read_byte(b));
    EXPECT_EQ(b, 7);
    ASSERT_TRUE(fb.read_word(w));
    EXPECT_EQ(w, 0x1234);
    ASSERT_TRUE(fb.read_long(l));
    EXPECT_EQ(l, 0x12345678u);
    ASSERT_TRUE(fb.read_string(text));
    EXPECT_STREQ(text, "hi");
    delete[] text;
    ASSERT_TRUE(fb.read_word(w));
    EXPECT_EQ(w, BufferEndMark);
    EXPECT_FALSE(fb.read_word(w)); // one byte left: a short read fails
    EXPECT_FALSE(fb.read_string(text));

    ASSERT_TRUE(fb.seek(0));
    ASSERT_TRUE(fb.read_byte(b));
    EXPECT_EQ(b, 7);
    std::remove(path.c_str());
}

TEST(FileBuffer, MissingFileLeavesNoFile)
{
    FileBuffer fb("/nonexistent-folder/x.ed", "rb");
    EXPECT_EQ(fb.fp, nullptr);
    std::uint8_t b;
    EXPECT_FALSE(fb.read_byte(b));
    EXPECT_FALSE(fb.seek(0));
}

} // namespace

// A damaged file whose text never ends within the cap hands nothing over; a text of exactly
// the cap still reads.
TEST(FileBuffer, TextsLongerThanTheCapFail)
{
    std::string path = MakeFile(std::string(8, 'a') + '\0' + std::string(9, 'b') + '\0');
    FileBuffer fb(path.c_str(), "rb");
    char* text = nullptr;
    ASSERT_TRUE(fb.read_string(text, 8));
    EXPECT_STREQ(text, "aaaaaaaa");
    delete[] text;
    text = nullptr;
    EXPECT_FALSE(fb.read_string(text, 8));
    EXPECT_EQ(text, nullptr);
    std::remove(path.c_str());
}
