// The record and field text format: field texts both ways, escapes, record lines and their
// failures, section keywords and the line stream's line ends.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/vzvlsfld.h"
#include "temp_dir.h"

namespace {

// One field kind with a text to read and the text expected back. The maker is a plain function
// pointer, so each case gets a fresh field, which the caller has to delete.
struct FieldCase {
    const char* what;
    AbstrField* (*make)();
    const char* readText;     // text given to FromText
    const char* writtenText;  // what ToText gives back afterwards
};

// The casts give the lambdas the exact return type that the function pointer needs. 300 is 0x12C,
// whose low byte 0x2C is 44. A short takes 65535 by its low 16 bits as -1, but 70000 gives 0 and
// not its low bits, 4464. A long stops at the end of its range instead of wrapping. A bool looks
// at the low 16 bits, so 2 gives 1 and 65536 gives 0. Floating values are written with six
// decimals and a closing "d".
const FieldCase kFieldCases[] = {
    {"uchar keeps low 8 bits", [] { return (AbstrField*)new UCHAR_Field("u"); }, "300", "44"},
    {"uchar plain", [] { return (AbstrField*)new UCHAR_Field("u"); }, "255", "255"},
    {"short signed", [] { return (AbstrField*)new SHORT_Field("s"); }, "-32768", "-32768"},
    {"short 65536 is low bits 0", [] { return (AbstrField*)new SHORT_Field("s"); }, "65536", "0"},
    {"short 65535 wraps", [] { return (AbstrField*)new SHORT_Field("s"); }, "65535", "-1"},
    {"short out of range", [] { return (AbstrField*)new SHORT_Field("s"); }, "70000", "0"},
    {"short below range", [] { return (AbstrField*)new SHORT_Field("s"); }, "-40000", "0"},
    {"long negative", [] { return (AbstrField*)new LONG_Field("l"); }, "-2147483648", "-2147483648"},
    {"long blanks and sign", [] { return (AbstrField*)new LONG_Field("l"); }, "  +42xyz", "42"},
    {"long no digits", [] { return (AbstrField*)new LONG_Field("l"); }, "abc", "0"},
    {"long empty", [] { return (AbstrField*)new LONG_Field("l"); }, "", "0"},
    {"long stops at 32-bit end", [] { return (AbstrField*)new LONG_Field("l"); }, "4294967295", "2147483647"},
    {"long huge", [] { return (AbstrField*)new LONG_Field("l"); }, "-99999999999999999999999", "-2147483648"},
    {"bool 2 is true", [] { return (AbstrField*)new BOOL_Field("b"); }, "2", "1"},
    {"bool 65536 is false", [] { return (AbstrField*)new BOOL_Field("b"); }, "65536", "0"},
    {"bool 0", [] { return (AbstrField*)new BOOL_Field("b"); }, "0", "0"},
    {"float", [] { return (AbstrField*)new FLOAT_Field("f"); }, "1.500000d", "1.500000d"},
    {"float negative", [] { return (AbstrField*)new FLOAT_Field("f"); }, "-0.25d", "-0.250000d"},
    {"float garbage", [] { return (AbstrField*)new FLOAT_Field("f"); }, "d", "0.000000d"},
    {"double", [] { return (AbstrField*)new DOUBLE_Field("d"); }, "1234567.125000d", "1234567.125000d"},
    {"string plain", [] { return (AbstrField*)new STRING_Field("t", 16); }, "Main", "Main"},
    {"string cut to width-1", [] { return (AbstrField*)new STRING_Field("t", 6); }, "abcdefgh", "abcde"},
    {"string enter", [] { return (AbstrField*)new STRING_Field("t", 16); }, "a^Enter^b", "a^Enter^b"},
    {"string empty", [] { return (AbstrField*)new STRING_Field("t", 16); }, "", ""},
};

TEST(FieldText, EachKindReadsAndWrites)
{
    for (const FieldCase& c : kFieldCases) {
        std::unique_ptr<AbstrField> f(c.make());
        f->FromText(c.readText);
        EXPECT_STREQ(f->ToText(), c.writtenText) << c.what;
        // ToText and TextForm are two ways to the same text and must not drift apart.
        EXPECT_EQ(f->TextForm(), c.writtenText) << c.what;
        std::unique_ptr<AbstrField> copy(f->Clone());
        ASSERT_TRUE(copy) << c.what;
        // The whole width is compared, so for a string the bytes behind the text must match as
        // well.
        EXPECT_EQ(0, std::memcmp(copy->Data(), f->Data(), f->Width())) << c.what;
    }
}

TEST(FieldText, ValuesAndWidths)
{
    FLOAT_Field f("f");
    f.FromText("1.500000d");
    EXPECT_FLOAT_EQ(f.Get(), 1.5f);
    BOOL_Field b("b");
    b.Set(0x10000); // only the low 16 bits are written
    EXPECT_STREQ(b.ToText(), "0");
    LONG_Field raw("bits"); // raw bytes read as a little-endian number
    // Lowest byte first this is 0x80000001, which as a signed 32-bit number is -2147483647.
    const unsigned char bytes[4] = {0x01, 0x00, 0x00, 0x80};
    raw.Assign(bytes);
    EXPECT_STREQ(raw.ToText(), "-2147483647");

    STRING_Field s("t", 8);
    // The width counts the closing zero, so a field of width 8 keeps seven characters.
    s.Assign("abcdefghij");
    char out[8];
    // The buffer is filled with a letter, so a closing zero that GetValue failed to write would
    // show in the comparison.
    std::memset(out, 'x', sizeof out);
    s.GetValue(out);
    EXPECT_STREQ(out, "abcdefg");

    std::string longName(40, 'n');
    LONG_Field named(longName.c_str());
    // Field names are cut to 32 characters.
    EXPECT_EQ(std::string(named.Name()), std::string(32, 'n'));
    EXPECT_EQ(named.Element().width, 4);
    EXPECT_EQ(named.Element().kind, 3);
    // BOOL and LONG share kind 3, so the kind number does not identify the field class.
    EXPECT_EQ(BOOL_Field("b").Element().kind, 3);
    EXPECT_EQ(STRING_Field("t", 256).Element().kind, 4);
    EXPECT_EQ(DOUBLE_Field("d").Element().width, 8);
}

// The text read back has its own column because it is not in each case the text that was set.
struct EscapeCase {
    const char* value;
    const char* written;
    const char* readBack;
};

// A comma in a text is written "~," so that it does not end the field. A text ending in "~" gets
// "~," appended, because its "~" would otherwise join with the separator. Thus "a~" and "a~," are
// both written "a~~," and both read back as "a~,". A "~" elsewhere stays as it is. Line breaks
// come back as CR LF whichever form they had.
const EscapeCase kEscapeCases[] = {
    {"a,b", "a~,b", "a,b"},
    {"l1\r\nl2", "l1^Enter^l2", "l1\r\nl2"},
    {"l1\nl2", "l1^Enter^l2", "l1\r\nl2"}, // a bare line break must not split the record
    {"a~", "a~~,", "a~,"},
    {"a~,", "a~~,", "a~,"},
    {",,", "~,~,", ",,"},
    {"", "", ""},
    {"~x~y", "~x~y", "~x~y"},
};

// A record of three fields like a page's, written and read through a real file.
class RecordLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of the Add calls is the order of the values in a line. The returned pointers
        // let the tests set and check single fields between lines.
        id = rec.Add(new LONG_Field("ID"));
        name = rec.Add(new STRING_Field("Name", 16));
        type = rec.Add(new LONG_Field("TYPE"));
    }
    // Writes the lines as a file and opens the shared stream on it.
    void Feed(const std::string& content)
    {
        WriteWholeFile(dir / "in.txt", content);
        // Mode 1 opens the shared stream for reading, mode 2 for writing.
        ASSERT_NE(OpenLoadSaveStream(1, (dir / "in.txt").c_str()), nullptr);
    }
    // There is one shared stream for all tests, so it is closed even when a test stops early at a
    // failed assertion.
    void TearDown() override { CloseLoadSaveStream(&SharedLoadSaveStream()); }

    TempDir dir;
    AbstrRecord rec;
    LONG_Field* id;
    STRING_Field* name;
    LONG_Field* type;
};

TEST_F(RecordLine, EscapesRoundTripThroughALine)
{
    ASSERT_NE(OpenLoadSaveStream(2, (dir / "out.txt").c_str()), nullptr);
    for (const EscapeCase& c : kEscapeCases) {
        id->Set(1);
        name->Set(c.value);
        type->Set(2);
        ASSERT_EQ(rec.WriteLine(KindPages), 1);
    }
    // Written lines may still sit in the stream's buffer; the file is complete only after the
    // close.
    CloseLoadSaveStream(&SharedLoadSaveStream());

    std::string expected;
    // The separator follows the last value too, so the first case gives "[1,a~,b,2,]".
    for (const EscapeCase& c : kEscapeCases)
        expected += std::string("[1,") + c.written + ",2,]\r\n";
    EXPECT_EQ(ReadWholeFile(dir / "out.txt"), expected);

    ASSERT_NE(OpenLoadSaveStream(1, (dir / "out.txt").c_str()), nullptr);
    for (const EscapeCase& c : kEscapeCases) {
        ASSERT_EQ(rec.ReadLine(KindPages), 1) << c.value;
        EXPECT_STREQ(name->Get(), c.readBack);
        // The field after the text shows that the escapes did not shift the values behind them.
        EXPECT_EQ(type->Get(), 2) << c.value;
    }
}

// The answer is 1 for a record, 2 for the section's end keyword and 0 for a line that is neither.
// The id and name are what the fields hold afterwards, on failure too.
struct LineCase {
    const char* line;
    int answer;
    std::int32_t id;
    const char* name;
};

TEST_F(RecordLine, ReadLineAnswers)
{
    // Text before the opening mark and after the closing one is ignored. The end keyword has to be
    // the whole line: one blank behind it makes the answer 0. A name is cut to 15 characters, the
    // field's width less its closing zero. A line that fails before its first value leaves the
    // fields as they were.
    const LineCase cases[] = {
        {"[12,Main,0,]", 1, 12, "Main"},
        {"[12,,0,]", 1, 12, ""},
        {"  junk[12,Main,0,]", 1, 12, "Main"},
        {"[12,Main,0,]anything after", 1, 12, "Main"},
        {"[12,VeryLongPageNameIndeed,0,]", 1, 12, "VeryLongPageNam"},
        {"{EndofPages}", 2, -5, "old"},
        {"{EndofPages} ", 0, -5, "old"},
        {"[12,Main,]", 0, 12, "Main"},   // one value too few; fields read so far keep their values
        {"[12,Main,0,1,]", 0, 12, "Main"}, // one value too many
        {"12,Main,0,]", 0, -5, "old"},  // no opening mark
        {"[12,Main,0,", 0, 12, "Main"}, // no closing mark
        {"", 0, -5, "old"},
    };
    std::string content;
    for (const LineCase& c : cases)
        content += std::string(c.line) + "\r\n";
    // All cases share one file, so a failing line has to be used up completely, or the answers of
    // the following cases would shift.
    Feed(content);
    for (const LineCase& c : cases) {
        // Known values are put in before each read, so that an untouched field can be told from
        // one that was read.
        id->Set(-5);
        name->Set("old");
        EXPECT_EQ(rec.ReadLine(KindPages), c.answer) << c.line;
        EXPECT_EQ(id->Get(), c.id) << c.line;
        EXPECT_STREQ(name->Get(), c.name) << c.line;
    }
}

TEST_F(RecordLine, ReadLineWithTakesFieldsFromTheStartWithoutOpeningMark)
{
    Feed("12,Seg,3,]\n{EndofSegments}\n");
    // An opening mark is passed, but the line does not need to have one: the first value starts at
    // the first character. The lines here end in LF alone, which is accepted as well.
    EXPECT_EQ(rec.ReadLineWith("[", ",", "]", "{EndofSegments}"), 1);
    EXPECT_EQ(id->Get(), 12);
    EXPECT_EQ(type->Get(), 3);
    EXPECT_EQ(rec.ReadLineWith("[", ",", "]", "{EndofSegments}"), 2);
}

TEST_F(RecordLine, KindsWithoutMarksAreRefused)
{
    ASSERT_NE(OpenLoadSaveStream(2, (dir / "out.txt").c_str()), nullptr);
    // These kinds have no marks to write a line with, and the call returns 0.
    for (int kind : {20, 23, 24, 99, -1})
        EXPECT_EQ(rec.WriteLine(kind), 0) << kind;
    EXPECT_EQ(rec.WriteLine(12), 1); // "(", ")" marks
    EXPECT_EQ(rec.WriteLineWith("<", ";", ">"), 1);
    CloseLoadSaveStream(&SharedLoadSaveStream());
    // The refused kinds left nothing in the file, not even an empty line. The values also show how
    // fresh fields are written: 0 for a number and nothing for a text.
    EXPECT_EQ(ReadWholeFile(dir / "out.txt"), "(0,,0,)\r\n<0;;0;>\r\n");
}

// The escape of a field text as the format defines it, one character at a time.
std::string ReferenceEscape(const std::string& text)
{
    // Written apart from the record code on purpose simple, so that it can serve as the measure
    // for the lines made in the stream's buffer.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            out += "~,";
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += "^Enter^";
            // A CR LF pair is one break and is stepped over together. CR or LF alone counts as one
            // each, so LF followed by CR gives two marks.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    // The check looks at the text and not at the output so far. For "a~" the output becomes
    // "a~~,".
    if (!text.empty() && text.back() == '~')
        out += "~,";
    return out;
}

struct WrittenCase {
    std::string text;
    std::int32_t number;
};

// Records are formatted straight into the stream's buffer: every line must hold what the
// format defines, for texts that need escapes, texts at and past their field's width (a CR LF
// pair cut in half, the widest escapes), numbers of every size, and lines across the edges of
// the stream's buffer, among them one longer than the buffer.
TEST(RecordLineWritten, EveryLineHoldsWhatTheFormatDefines)
{
    const std::string width15(15, 'w');
    // The texts go into a narrow field of 15 characters and a wide one of 511, so one text can be
    // cut in the first and whole in the second. Fourteen letters with CR LF lose the LF in the
    // narrow field, and the CR left over still gives one break mark. In the last case the narrow
    // field ends in the comma and the wide one in "~", which needs the extra "~,". 600 line breaks
    // are cut to 511 and grow to 3577 characters.
    const WrittenCase cases[] = {
        {"", 0},
        {"Plays the prompt, then goes on to the next block", 9},
        {"a,b", 10},
        {",,,", -1},
        {"~", 99},
        {"a~", -9},
        {"~,", 100},
        {"x\r\ny", 2147483647},
        {"x\ry", std::numeric_limits<std::int32_t>::min()},
        {"x\ny", 123456789},
        {"\r\n\r\n", -123456789},
        {"\n\r", 65535},
        {"\r", 65536},
        {width15.substr(1) + "~", 255},               // at the narrow field's width, ending in "~"
        {width15 + "past the width", 256},           // cut
        {std::string(14, 'c') + "\r\n", -32768},     // cut between CR and LF
        {std::string(40, ','), 32767},               // the widest escape of a comma
        {std::string(600, '\r'), -32769},            // and of a line break, past the wide width
        {std::string(14, 'e') + ",~", 7},
    };
    AbstrRecord rec;
    auto* id = rec.Add(new LONG_Field("ID"));
    auto* narrow = rec.Add(new STRING_Field("Name", 16));
    auto* small = rec.Add(new UCHAR_Field("Small"));
    auto* half = rec.Add(new SHORT_Field("Half"));
    auto* flag = rec.Add(new BOOL_Field("Flag"));
    auto* wide = rec.Add(new STRING_Field("Description", 512));
    auto* ratio = rec.Add(new DOUBLE_Field("Ratio"));
    AbstrRecord huge; // one line far longer than the stream's buffer
    // With its closing zero the field holds up to 39999 characters.
    auto* hugeText = huge.Add(new STRING_Field("Text", 40000));

    TempDir dir;
    ASSERT_NE(OpenLoadSaveStream(2, (dir / "out.txt").c_str()), nullptr);
    std::string expected, lastLine;
    // The numbers and the length of the huge line change with the round, so lines meet the edges
    // of the buffer at varying places.
    for (int round = 0; round < 30; ++round) {
        for (const WrittenCase& c : cases) {
            // Past the largest number the values wrap to the smallest, as 32-bit fields do.
            const auto n = std::int32_t(std::uint32_t(c.number) + std::uint32_t(round));
            id->Set(n);
            narrow->Set(c.text.c_str());
            // The narrow fields get the low bits of the same number: 256 in the first round is
            // written as 0 here.
            small->Set(std::uint8_t(n));
            half->Set(std::int16_t(n));
            // Set keeps the low 16 bits as a number, so 9 is written as 9 and not as 1. Turning a
            // nonzero value into 1 happens when text is read.
            flag->Set(n);
            wide->Set(c.text.c_str());
            ratio->Set(n / 4.0);
            ASSERT_EQ(rec.WriteLine(KindPowerBlocks), 1) << c.text;
            // Texts are cut to the field first and escaped afterwards; the other way round a cut
            // could split an escape.
            lastLine = "[" + std::to_string(n) + "," + ReferenceEscape(c.text.substr(0, 15)) + "," +
                       std::to_string(std::uint8_t(n)) + "," + std::to_string(std::int16_t(n)) + "," +
                       std::to_string(std::int16_t(n)) + "," + ReferenceEscape(c.text.substr(0, 511)) + "," +
                       ratio->ToText() + ",]";
            expected += lastLine + "\r\n";
        }
        // Even rounds use commas, which double in length, and odd rounds line breaks, which grow
        // sevenfold: 39998 of them become 279986 characters.
        const std::string text(std::size_t(39999 - round), round % 2 ? '\n' : ',');
        hugeText->Set(text.c_str());
        ASSERT_EQ(huge.WriteLineWith("<", ";", ">"), 1);
        expected += "<" + ReferenceEscape(text) + ";>\r\n";
    }
    // The result of the close is checked, since a failed write of buffered data shows only there.
    ASSERT_TRUE(CloseLoadSaveStream(&SharedLoadSaveStream()));
    const std::string written = ReadWholeFile(dir / "out.txt");
    ASSERT_EQ(written.size(), expected.size());
    // Compared as a plain truth value, so that a difference does not print both huge texts.
    EXPECT_TRUE(written == expected);
    // The line made in the record's own room is the same.
    EXPECT_EQ(rec.FormatLine(SectionDelimiter(KindPowerBlocks)), lastLine);
}

TEST(RecordPacking, TextFieldsHoldZerosAfterTheirText)
{
    STRING_Field s("t", 12);
    // Long and short texts alternate, so what is left of a longer text would show behind a shorter
    // one.
    const char* texts[] = {"a long text!", "short", "", "mid text", "x"};
    for (const char* text : texts) {
        s.Set(text);
        std::uint8_t packed[12];
        // Bytes that GetValue does not write would keep 0xEE and fail the comparison.
        std::memset(packed, 0xEE, sizeof packed);
        s.GetValue(packed);
        std::uint8_t expected[12] = {};
        // At most 11 characters are kept, so the first text loses its "!" and the twelfth byte
        // stays zero.
        std::memcpy(expected, text, std::min<std::size_t>(std::strlen(text), 11));
        EXPECT_EQ(0, std::memcmp(packed, expected, 12)) << text;
        // The field's own storage must be cleared as well, not just the copy handed out.
        EXPECT_EQ(0, std::memcmp(s.Data(), expected, 12)) << text;
        EXPECT_STREQ(s.ToText(), std::string(text).substr(0, 11).c_str());
    }
    // A value taken from raw bytes ends at its first zero; a copy keeps its text.
    const std::uint8_t raw[12] = {'a', 'b', 0, 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
    // The field is filled to its last character first, so anything that SetValue leaves behind
    // "ab" becomes visible.
    s.Set("0123456789A");
    s.SetValue(raw);
    const std::uint8_t expected[12] = {'a', 'b'};
    EXPECT_EQ(0, std::memcmp(s.Data(), expected, 12));
    std::unique_ptr<AbstrField> copy(s.Clone());
    // A shorter text in the copy must wipe the "b" as well, which needs the copy to know the
    // length of the text it took over.
    static_cast<STRING_Field&>(*copy).Set("q");
    const std::uint8_t copied[12] = {'q'};
    EXPECT_EQ(0, std::memcmp(copy->Data(), copied, 12));
}

TEST(RecordPacking, PackAndUnpackFollowFieldWidths)
{
    AbstrRecord rec;
    auto* a = rec.Add(new UCHAR_Field("a"));
    auto* s = rec.Add(new STRING_Field("s", 4));
    auto* l = rec.Add(new LONG_Field("l"));
    a->Set(7);
    s->Set("xyz");
    l->Set(0x01020304);
    // 1 + 4 + 4 bytes: the fields are packed without gaps, so the long starts at the odd offset 5.
    ASSERT_EQ(rec.TotalWidth(), 9);
    std::uint8_t buf[9];
    rec.Pack(buf);
    // The string takes its full width with the closing zero, and the number follows with its
    // lowest byte first.
    const std::uint8_t expected[9] = {7, 'x', 'y', 'z', 0, 4, 3, 2, 1};
    EXPECT_EQ(0, std::memcmp(buf, expected, 9));
    buf[0] = 9;
    // Offset 5 is the lowest byte of the long, so 0x01020304 becomes 0x01020305.
    buf[5] = 5;
    rec.Unpack(buf);
    EXPECT_EQ(a->Get(), 9);
    EXPECT_EQ(l->Get(), 0x01020305);
}

TEST(RecordDump, SecretFieldsAreMasked)
{
    AbstrRecord rec;
    rec.Add(new LONG_Field("ID"))->Set(3);
    auto* pw = rec.Add(new UCHAR_Field("telsetMaintPsswd1"));
    pw->Set(0xAB);
    // The mark belongs to this one field; the other field of the record is still dumped with its
    // value.
    pw->MarkSecret();
    ::testing::internal::CaptureStdout();
    rec.Dump();
    std::string out = ::testing::internal::GetCapturedStdout();
    // The mask has a fixed length and shows neither the value 171 nor how many digits it has.
    EXPECT_EQ(out, "ID = 3 ;\ntelsetMaintPsswd1 = **** ;\n");
}

TEST(SectionKeywords, TextsAndWrittenLines)
{
    // The second argument selects the keyword: 0 opens the section and 1 ends it.
    EXPECT_STREQ(SectionKeywordText(4, 0), "{Pages}");
    EXPECT_STREQ(SectionKeywordText(4, 1), "{EndofPages}");
    // The end keywords follow no common pattern in wording or capitals, so they cannot be built
    // from the opening ones.
    EXPECT_STREQ(SectionKeywordText(14, 1), "{LastMember}");
    EXPECT_STREQ(SectionKeywordText(22, 1), "{EndOfTextNotes}");
    EXPECT_STREQ(SectionKeywordText(17, 0), "{VoiceSegItem}");
    EXPECT_STREQ(SectionKeywordText(11, 0), ""); // version keywords are only written
    EXPECT_STREQ(SectionKeywordText(9, 0), "");
    EXPECT_STREQ(SectionKeywordText(24, 0), "");
    EXPECT_STREQ(SectionDelimiter(7).opening, "<");
    EXPECT_STREQ(SectionDelimiter(21).closing, ")");
    // Kind 20 has empty marks, which is why WriteLine refuses it.
    EXPECT_STREQ(SectionDelimiter(20).separator, "");

    TempDir dir;
    ASSERT_NE(OpenLoadSaveStream(2, (dir / "k.txt").c_str()), nullptr);
    // SectionKeyword writes the keyword as a line and returns 1, even for kind 11, for which
    // SectionKeywordText gives an empty text.
    EXPECT_EQ(SectionKeyword(11, 0), 1);
    EXPECT_EQ(SectionKeyword(20, 1), 1);
    // Kind 17 has a keyword text, yet writing it is refused, so having a text does not mean that a
    // keyword can be written.
    for (int kind : {9, 12, 17, 24, 100})
        EXPECT_EQ(SectionKeyword(kind, 0), 0) << kind;
    CloseLoadSaveStream(&SharedLoadSaveStream());
    EXPECT_EQ(ReadWholeFile(dir / "k.txt"), "{VERSION}\r\n{EndofDiskDefaults}\r\n");
}

TEST(LineStream, ReadsBothLineEndsAndStopsAtTheEnd)
{
    TempDir dir;
    // CR LF and LF are mixed, the fourth line is empty, and the last one has no line end.
    WriteWholeFile(dir / "f.txt", "one\r\ntwo\nthree\r\n\nlast");
    LoadSaveStream s;
    ASSERT_TRUE(s.Open(LoadSaveStream::Read, (dir / "f.txt").c_str()));
    std::string line;
    for (const char* expected : {"one", "two", "three", "", "last"}) {
        ASSERT_EQ(s.ReadLine(line), 1);
        EXPECT_EQ(line, expected);
    }
    // Handing out the last line does not yet count as the end; only the read that finds nothing
    // more sets it.
    EXPECT_FALSE(s.AtEnd());
    EXPECT_EQ(s.ReadLine(line), 0);
    // The failed read empties the string, so the text of the line before cannot be taken for a new
    // one.
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(s.ReadLine(line), 0);
}

// Lines longer than the stream's buffer, and lines across its edges, come whole; once the
// stream lets go, the file stands right after the last line it handed out.
TEST(LineStream, LongLinesAndTheFilePositionAfterwards)
{
    TempDir dir;
    const std::string longLine(200000, 'x');
    std::string content;
    std::vector<std::string> lines;
    // The line lengths vary, so line ends fall on differing places relative to the buffer's edges.
    for (int i = 0; i < 30000; ++i)
        lines.push_back(std::string(std::size_t(i % 7), 'a') + std::to_string(i));
    lines.insert(lines.begin() + 5000, longLine);
    for (const std::string& l : lines)
        content += l + "\r\n";
    // This tail is left for the plain file read after the stream has let go.
    content += "rest";
    WriteWholeFile(dir / "f.txt", content);
    std::FILE* f = std::fopen((dir / "f.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    LoadSaveStream s;
    // An attached file stays the caller's: it is still read after Close, and the test closes it.
    ASSERT_TRUE(s.Attach(LoadSaveStream::Read, f));
    std::string line;
    for (const std::string& expected : lines) {
        ASSERT_EQ(s.ReadLine(line), 1);
        ASSERT_EQ(line, expected);
    }
    // The stream reads ahead in blocks, so on closing it has to put the file back to the end of
    // the last line it handed out.
    s.Close();
    char rest[8] = {};
    // Eight bytes are asked for and four come, so the position is exact; the zeroed buffer closes
    // the text for the comparison.
    EXPECT_EQ(std::fread(rest, 1, sizeof rest, f), 4u);
    EXPECT_STREQ(rest, "rest");
    std::fclose(f);
}

TEST(LineStream, MissingFileAndWritesThatFail)
{
    TempDir dir;
    EXPECT_EQ(OpenLoadSaveStream(1, (dir / "absent").c_str()), nullptr);
    LoadSaveStream s;
    // On Linux this device opens normally and refuses written data as if the disk were full.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(s.Attach(LoadSaveStream::Write, full));
    s.WriteLine("x"); // buffered; the flush reports the failure
    // The failure must come out of Close, or a caller would take a truncated file for a saved one.
    EXPECT_FALSE(s.Close());
    std::fclose(full);
}

} // namespace
