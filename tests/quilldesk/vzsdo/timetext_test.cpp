/*
 * Runs the month-and-day and time scanners over tables of texts, then over a large generated set.
 * Each table row gives a text with the message id expected from the scan, zero meaning acceptance,
 * and the text to compare with. An accepted scan is passed to the matching normaliser, while a
 * rejected date has its two message inserts compared. The generated test closes the loop: scan,
 * normalise, read the numbers back, and scan the stored text again.
 */
#include "vzsdo/timetext.h"

#include <gtest/gtest.h>

namespace {

// Rows of both suites share this type, but the time test reads `stored` only for accepted texts,
// so the "" in its rejected rows claims nothing about inserts.
struct TextCase {
    const char* text;
    unsigned message;    // 0: accepted
    const char* stored;  // normal form when accepted; first insert when rejected
    const char* insert2 = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Control characters print as '?' to keep test output readable.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << '[';
    for (const char* p = c.text; *p; ++p)
        *os << (*p >= ' ' ? *p : '?');
    *os << ']';
}

class MonthAndDayScan : public testing::TestWithParam<TextCase> {};

TEST_P(MonthAndDayScan, ChecksAndNormalises)
{
    const TextCase& c = GetParam();
    const VZTimeTextScan r = VZScanMonthAndDay(c.text);
    EXPECT_EQ(r.messageId, c.message);
    EXPECT_EQ(r.accepted, c.message == 0);
    if (r.accepted) {
        EXPECT_EQ(VZMonthAndDayNormal(r), c.stored);
    } else {
        EXPECT_EQ(r.insert1, c.stored);
        EXPECT_EQ(r.insert2, c.insert2);
    }
}

// Message 8093 carries the last day of the month and then the month: "2/30" gives "29" and "2", so
// February allows 29 with no year known. Literals holding \x01 are split because a hex escape
// would otherwise swallow the digits after it.
INSTANTIATE_TEST_SUITE_P(
    Dates, MonthAndDayScan,
    testing::Values(
        TextCase{"12/25", 0, "12/25"}, TextCase{"12-25", 0, "12/25"}, TextCase{"12 . 25", 0, "12/25"},
        TextCase{" 12/25", 0, "12/25"}, TextCase{" 1 - 05 ", 0, "1/05"}, TextCase{"2/29", 0, "2/29"},
        TextCase{"12\x01" "25", 0, "12/25"},  // a control character right after the month ends it
        // The stored text is the day that was checked, not the first run of digits.
        TextCase{"1/2 3", 0, "1/23"}, TextCase{"1/0 5", 0, "1/05"},
        TextCase{"2/30", 8093, "29", "2"}, TextCase{"4/31", 8093, "30", "4"}, TextCase{"1/0", 8093, "31", "1"},
        TextCase{"13/1", 8092, ""}, TextCase{"0/5", 8092, ""},
        TextCase{"12", 8094, ""}, TextCase{"12/", 8094, ""}, TextCase{"", 8094, ""},
        TextCase{"12x25", 8088, ""}, TextCase{"123/4", 8089, ""}, TextCase{"/4", 8089, ""},
        TextCase{"1/123", 8091, ""}, TextCase{"12/25/2020", 8091, ""},
        TextCase{"12/\x01" "25", 8090, "\x01"}));

class TimeScan : public testing::TestWithParam<TextCase> {};

TEST_P(TimeScan, ChecksAndNormalises)
{
    const TextCase& c = GetParam();
    const VZTimeTextScan r = VZScanTime(c.text);
    EXPECT_EQ(r.messageId, c.message);
    EXPECT_EQ(r.accepted, c.message == 0);
    if (r.accepted) {
        EXPECT_EQ(VZTimeNormal(r), c.stored);
    }
}

// A leading zero survives only if it was typed: "0930" becomes "09:30" but "930" becomes "9:30".
// "193" splits as 1 and 93, and 93 is no minute, hence the rejection.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeScan,
    testing::Values(
        TextCase{"12:30", 0, "12:30"}, TextCase{"12 30", 0, "12:30"}, TextCase{"12.30", 0, "12:30"},
        TextCase{"1230", 0, "12:30"}, TextCase{"9:05", 0, "9:05"}, TextCase{" 9:05 ", 0, "9:05"},
        TextCase{"0930", 0, "09:30"}, TextCase{"930", 0, "9:30"}, TextCase{"23:59", 0, "23:59"},
        // Three digits are H:MM for the check as for the stored text.
        TextCase{"123", 0, "1:23"}, TextCase{"130", 0, "1:30"}, TextCase{"193", 8123, ""},
        TextCase{"0::", 0, "0:00"}, TextCase{"1 5", 0, "1:05"},  // three characters are complete
        TextCase{"9:5", 8123, ""}, TextCase{"12:", 8123, ""}, TextCase{"12:3", 8123, ""},
        TextCase{"12", 8123, ""}, TextCase{"24:00", 8123, ""}, TextCase{"12:60", 8123, ""},
        TextCase{"", 8123, ""}, TextCase{"12:305", 8123, ""}, TextCase{":30", 8123, ""},
        TextCase{"9am", 8095, ""}));

TEST(TimeText, ReadsNormalisedTexts)
{
    struct {
        const char* text;
        unsigned short first, second;
    } cases[] = {{"12/25", 12, 25}, {"9:30", 9, 30}, {" 9:05", 9, 5}, {"7", 7, 0}, {"x", 0, 0}, {"", 0, 0},
                 {"4/", 4, 0}, {"4//5", 4, 0}};
    for (const auto& c : cases) {
        // Starting at 99 shows that a missing number is written as 0 rather than left alone. In
        // "4//5" the second separator stops the reading, so b is 0 and not 5.
        unsigned short a = 99, b = 99;
        VZReadTwoNumbers(c.text, a, b);
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;
    }
}

} // namespace

namespace {

// Every short text over digits and separators: what a check accepts, its normal form stores,
// and the stored text is accepted again as the same value.
TEST(TimeText, StoredTextsHoldTheValueThatWasChecked)
{
    // Thirteen characters at lengths 0 to 4 give 1 + 13 + 169 + 2197 + 28561 = 30941 texts, each
    // scanned twice. One more character or a greater length multiplies the run time.
    const std::string alphabet = "01235679:/ .-";
    std::vector<std::string> texts = {""};
    for (int length = 1; length <= 4; ++length) {
        // New texts are gathered apart because appending to `texts` inside the loop could
        // reallocate it and leave `t` dangling.
        std::vector<std::string> longer;
        for (const std::string& t : texts)
            if (static_cast<int>(t.size()) == length - 1)
                for (char c : alphabet)
                    longer.push_back(t + c);
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    int accepted = 0;
    for (const std::string& text : texts) {
        for (bool time : {false, true}) {
            const VZTimeTextScan scan = time ? VZScanTime(text.c_str()) : VZScanMonthAndDay(text.c_str());
            if (!scan.accepted)
                continue;
            ++accepted;
            const std::string stored = time ? VZTimeNormal(scan) : VZMonthAndDayNormal(scan);
            unsigned short a, b;
            VZReadTwoNumbers(stored.c_str(), a, b);
            // std::stoi throws on an empty string, so a part without digits counts as 0, which is
            // also what VZReadTwoNumbers reports for a missing number.
            auto value = [](const std::string& digits) { return digits.empty() ? 0 : std::stoi(digits); };
            EXPECT_EQ(a, value(scan.first)) << '"' << text << "\" stored as " << stored;
            EXPECT_EQ(b, value(scan.second)) << '"' << text << "\" stored as " << stored;
            const VZTimeTextScan again = time ? VZScanTime(stored.c_str()) : VZScanMonthAndDay(stored.c_str());
            EXPECT_TRUE(again.accepted) << '"' << text << "\" stored as " << stored;
        }
    }
    // Rejected texts skip every check above, so without this bound a scanner that refused
    // everything would pass.
    EXPECT_GT(accepted, 1000);
}

} // namespace
