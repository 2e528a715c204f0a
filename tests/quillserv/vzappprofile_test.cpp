// The application profile record: conversions with VZFileInfo, comparison, parse and modify values.
#include "vzappprofile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace quillserv;

namespace {

// A result string in the order of the 27 search attributes.
std::string Result(std::vector<std::string> values) {
    // Puts the value separator between values and not after the last one, so 27 values give 26
    // separators and an empty last value still counts as a value.
    std::string r;
    for (std::size_t i = 0; i < values.size(); ++i) r += (i ? "~{value}~" : "") + values[i];
    return r;
}

// Positions matter, since other tests overwrite single entries: 0 is the application id, 1 the
// customer, 5 the version, 14 the password in hex, 24 the locking time, 25 the previous version
// and 26 modnum.
std::vector<std::string> SampleValues() {
    return {"1234", "1", "2", "1", "0", "3", "Order line", "Sales", "1", "\\_9999", "5551234", "1", "C-7",
            "1", "0123456789abcdef", "0", "1", "11", "/srv/run/1234.run", "/srv/rll/1234.rll", "MMFS1234",
            "1", "1.1.1.1", "admin", "-1", "2", "17"};
}

}  // namespace

TEST(VZAppProfile, NewRecordDefaults) {
    VZAppProfile p;
    EXPECT_EQ(p.appVerNum, 65535);
    EXPECT_EQ(p.appPreviousVerNum, 65535);
    EXPECT_EQ(p.modNum, 0);
    EXPECT_STREQ(p.appName, "");
    // The moment of construction can't be predicted, so a lower bound on the year stands in for an
    // exact time.
    EXPECT_GT(int(p.lockingDateTime.year), 100) << "locking time is now";
}

TEST(VZAppProfile, FileInfoRoundTripAndEquality) {
    VZAppProfile a;
    a.customerId = 1;
    a.appId = 4711;
    CopyText(a.appName, "Sales");
    // Longer than the field on purpose: 300 characters are cut to 255 plus the end mark, which the
    // strlen check below counts.
    CopyText(a.appDescr, std::string(300, 'd'));
    CopyText(a.designerText, "123");
    a.designerValue = 1;
    std::memcpy(a.updatePsswd, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    a.modNum = 9;

    VZFileInfo info;
    // The fill pattern marks bytes that ToFileInfo doesn't write; newEDPath must still hold it
    // afterwards.
    std::memset(&info, 0x5A, sizeof info);
    a.ToFileInfo(&info);
    EXPECT_EQ(std::strlen(info.appDescr), 255u);
    EXPECT_EQ(info.appId, 4711);
    EXPECT_EQ(static_cast<unsigned char>(info.newEDPath[0]), 0x5A) << "bytes from 908 on are not the profile's";

    VZAppProfile b;
    b.FromFileInfo(info);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(b.Equals(a));
    // Position 10 lies inside the 255 characters both copies share, so this is a real difference
    // in the text and not a stray byte after its end.
    b.appDescr[10] = 'x';
    EXPECT_FALSE(a.Equals(b));

    VZAppProfile c;
    c.CopyFrom(a);
    // Copying a record onto itself must leave it as it was, which the comparison with the source
    // then shows.
    c.CopyFrom(c);
    EXPECT_TRUE(c.Equals(a));
    // Changes just the last of the eight bytes, from 08 to 00, so a comparison that left out the
    // end of the array would be caught.
    c.updatePsswd[7] = 0;
    EXPECT_FALSE(c.Equals(a));
}

TEST(VZAppProfile, FromFileInfoEndsTextsWithinTheirArrays) {
    VZFileInfo info;
    // No text in the structure has an end mark now. The copy has to set its own: 60 characters for
    // the name and 39 for the locking user, one less than each array holds.
    std::memset(&info, 'A', sizeof info);
    VZAppProfile p;
    p.FromFileInfo(info);
    EXPECT_EQ(std::strlen(p.appName), 60u);
    EXPECT_EQ(std::strlen(p.lockingUser), 39u);
}

TEST(VZAppProfile, ParseFillsEveryFieldFromAResult) {
    VZAppProfile p;
    // Set beforehand so that the empty designer fields checked below prove that Parse clears them,
    // not that they began empty.
    CopyText(p.designerText, "99");
    p.designerValue = 1;
    ASSERT_TRUE(p.Parse(Result(SampleValues())));
    EXPECT_EQ(p.appId, 1234);
    EXPECT_EQ(p.customerId, 1);
    EXPECT_EQ(p.appVerNum, 3);
    EXPECT_STREQ(p.appName, "Sales");
    EXPECT_STREQ(p.misaFilePath, "MMFS1234");
    EXPECT_STREQ(p.lockingUser, "admin");
    EXPECT_EQ(p.modNum, 17);
    EXPECT_EQ(p.appPreviousVerNum, 2);
    EXPECT_STREQ(p.designerText, "") << "a profile read from the directory has no designer text";
    EXPECT_EQ(p.designerValue, 0);
    const std::uint8_t expected[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::memcmp(p.updatePsswd, expected, 8), 0) << "lower-case digits decode too";
    VZTime epoch = ToBrokenDownTime(0);
    EXPECT_EQ(std::memcmp(&p.lockingDateTime, &epoch, sizeof epoch), 0) << "-1 counts as the epoch";
}

TEST(VZAppProfile, ParseKeepsThePasswordBytesNotReached) {
    auto values = SampleValues();
    // Four digits make two bytes, AB and CD; the third byte keeps the zero of a new record.
    values[14] = "ABCD";
    VZAppProfile p;
    ASSERT_TRUE(p.Parse(Result(values)));
    EXPECT_EQ(p.updatePsswd[0], 0xAB);
    EXPECT_EQ(p.updatePsswd[1], 0xCD);
    EXPECT_EQ(p.updatePsswd[2], 0);
}

TEST(VZAppProfile, MalformedResultLeavesTheProfileUntouched) {
    struct Case {
        int index;
        const char* value;
    } cases[] = {{0, "12x"}, {5, ""}, {26, ""}, {24, "soon"}, {1, "99999999999"}};
    // Trailing letters, empty numbers in the middle and at the end, a word for the time, and a
    // number beyond 32 bits. With index 26 the 26 values before it are good, yet appId must stay
    // 77: nothing is stored until the whole result has been read.
    for (const Case& c : cases) {
        auto values = SampleValues();
        values[c.index] = c.value;
        VZAppProfile p;
        p.appId = 77;
        EXPECT_FALSE(p.Parse(Result(values))) << c.index << " " << c.value;
        EXPECT_EQ(p.appId, 77);
    }
    auto shortValues = SampleValues();
    // With 26 values the count alone is wrong; each remaining value is well formed.
    shortValues.pop_back();
    VZAppProfile p;
    EXPECT_FALSE(p.Parse(Result(shortValues)));
}

// Of the 27 attributes read, the three that form the entry's name and modnum are left out, which
// makes 23.
TEST(VZAppProfile, ModifyValuesCarryThe23AttributesAndUpperCaseHex) {
    VZAppProfile p;
    ASSERT_TRUE(p.Parse(Result(SampleValues())));
    std::string v;
    ASSERT_TRUE(p.ToModifyValues(&v));
    EXPECT_NE(v.find("updatepsswd~{value}~0123456789ABCDEF~{attrib}~"), std::string::npos);
    EXPECT_EQ(v.rfind("appmediatype~{value}~2~{attrib}~appdescr~{value}~Order line~{attrib}~", 0), 0u);
    // The sample's time of -1 was read as the epoch, so it is written back as 0.
    EXPECT_NE(v.find("lockingdatetime~{value}~0~{attrib}~apppreviousvernum~{value}~2"), std::string::npos);
    EXPECT_EQ(v.find("modnum"), std::string::npos) << "modnum is read only";
    EXPECT_EQ(v.find("appvernum~"), std::string::npos) << "the naming attributes are written by nobody";
    std::size_t items = 1;
    // Counts separators and adds one for the last item; the step of 10 is the length of the
    // separator itself.
    for (std::size_t at = 0; (at = v.find("~{attrib}~", at)) != std::string::npos; at += 10) ++items;
    EXPECT_EQ(items, 23u);

    // A separator inside a text would split one value into two attributes, so the call is refused,
    // and the string still filled from the call above must come back empty.
    CopyText(p.appDescr, "bad~{attrib}~descr");
    EXPECT_FALSE(p.ToModifyValues(&v));
    EXPECT_TRUE(v.empty());
}

TEST(VZAppProfile, ModifyValuesEndTextsWithinTheirArrays) {
    // A caller that filled a text to its last byte: the value stops inside the array, as the
    // record's own copy does, instead of running on into the next field.
    VZAppProfile p;
    std::memset(p.appDescr, 'd', sizeof p.appDescr);
    std::memset(p.appName, 'n', sizeof p.appName);
    std::memset(p.misaFilePath, 'm', sizeof p.misaFilePath);
    std::string v;
    ASSERT_TRUE(p.ToModifyValues(&v));
    EXPECT_NE(v.find("appdescr~{value}~" + std::string(255, 'd') + "~{attrib}~appname~{value}~" + std::string(60, 'n') +
                     "~{attrib}~"),
              std::string::npos);
    EXPECT_NE(v.find("misafilepath~{value}~" + std::string(100, 'm') + "~{attrib}~"), std::string::npos);
}

TEST(VZAppProfile, SpokenNameReferenceAndDN) {
    VZAppProfile p;
    p.spokenNameRecorded = 1;
    p.SetSpokenNameRef();
    EXPECT_STREQ(p.appSpokenName, "\\_9999");
    // Clearing the flag must also remove the reference set a moment ago.
    p.spokenNameRecorded = 0;
    p.SetSpokenNameRef();
    EXPECT_STREQ(p.appSpokenName, "");
    EXPECT_EQ(ProfileDN(1234, 1, 3, "o=tessavone"), "appprofid=1234+customerid=1+appvernum=3,o=tessavone");
}
