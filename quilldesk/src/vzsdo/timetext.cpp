/*
 * Scans typed month-and-day and time texts one character at a time through three states, first
 * number, separator and second number, and returns either the accepted digits or the message id of
 * the first fault. An accepted scan becomes the stored text in VZMonthAndDayNormal or
 * VZTimeNormal, and VZReadTwoNumbers takes the two numbers out of such a text without checking
 * them again. Digits are kept as text up to the range checks, so leading zeros survive into the
 * stored form.
 */
#include "vzsdo/timetext.h"

#include <cctype>
#include <cstring>

namespace {

// Character classes in the "C" sense, independent of the process locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c)
{
    // The cast is needed because ispunct and isspace do not accept negative char values; bytes
    // from 0x80 up are turned away before either is asked.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::ispunct(u) || std::isspace(u));
}
bool IsBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && std::isspace(u);
}

// Null is treated as an empty text, so the scans reject it with a message like any other
// unfinished input.
std::string SkipLeadingBlanks(const char* text)
{
    if (!text)
        return {};
    while (*text && IsBlank(*text))
        ++text;
    return text;
}

// An empty string gives 0, which is how a time with no minute digit gets minute 0. The callers
// pass at most two digits, so the sum cannot overflow.
int Value(const std::string& digits)
{
    int v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

VZTimeTextScan Reject(unsigned id, std::string insert1 = {}, std::string insert2 = {})
{
    VZTimeTextScan r;
    r.messageId = id;
    r.insert1 = std::move(insert1);
    r.insert2 = std::move(insert2);
    return r;
}

} // namespace

int VZDaysInMonth(int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return 29;
    default:
        return 0;
    }
}

// "3-15" takes 3 as the month, lets the dash end it and collects 15 as the day. "1231" fails at
// its third digit, because only a non-digit ends the month. An empty text, "3" and "3/" all end as
// incomplete.
VZTimeTextScan VZScanMonthAndDay(const char* input)
{
    enum { Month, Separator, Day } state = Month;
    const std::string text = SkipLeadingBlanks(input);
    std::string month, day;
    int count = 0;
    bool daySeen = false;

    for (char c : text) {
        if (IsLetter(c))
            return Reject(VZ_MSG_DATE_ALPHA);
        switch (state) {
        case Month:
            if (IsDigit(c)) {
                if (++count == 3)
                    return Reject(VZ_MSG_DATE_MONTHDIGITS);
                month += c;
            } else if (count >= 1) {
                // Any character ends the month, even one that is no separator.
                count = 0;
                state = Separator;
            } else {
                return Reject(VZ_MSG_DATE_MONTHDIGITS);
            }
            break;
        case Separator:
            if (IsSeparator(c))
                break;
            if (!IsDigit(c))
                return Reject(VZ_MSG_DATE_SEPARATOR, std::string(1, c));
            day = c;
            count = 1;
            daySeen = true;
            state = Day;
            break;
        case Day:
            // Later digits still belong to the day, whatever stands between them.
            if (IsDigit(c)) {
                if (++count == 3)
                    return Reject(VZ_MSG_DATE_DAYDIGITS);
                day += c;
            }
            break;
        }
    }
    if (!daySeen)
        return Reject(VZ_MSG_DATE_INCOMPLETE);
    const int m = Value(month);
    if (m < 1 || m > 12)
        return Reject(VZ_MSG_DATE_MONTHRANGE);
    const int days = VZDaysInMonth(m);
    const int d = Value(day);
    // The message gets the month's last day and then the month: "4/31" inserts 30 and 4.
    if (d < 1 || d > days)
        return Reject(VZ_MSG_DATE_DAYRANGE, std::to_string(days), std::to_string(m));

    VZTimeTextScan r;
    r.accepted = true;
    r.first = month;
    r.second = day;
    return r;
}

// The hours end at a non-digit or at a third digit, so "9:30" and "1230" give 9:30 and 12:30.
// Apart from three-character texts, only a second minute digit makes a time complete, so "12" is
// rejected. After that digit, characters other than letters and digits are passed over.
VZTimeTextScan VZScanTime(const char* input)
{
    enum { Hours, Separator, Minutes } state = Hours;
    const std::string text = SkipLeadingBlanks(input);
    const bool hasColon = text.find(':') != std::string::npos;
    const std::size_t n = text.size();
    std::string hours, minutes;
    int count = 0;
    bool complete = false;
    bool ranToEnd = true;

    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const bool last = i + 1 == n;
        if (IsLetter(c))
            return Reject(VZ_MSG_TIME_ALPHA);
        if (state == Hours) {
            if (IsDigit(c)) {
                if (++count == 3) {
                    // A third digit ends the hours and is read again as a minute digit.
                    count = 0;
                    state = Separator;
                    // The loop's ++i undoes this step. The index is at least 2 here, so the
                    // unsigned value cannot wrap.
                    --i;
                    continue;
                }
                hours += c;
            } else if (count == 0) {
                return Reject(VZ_MSG_TIME_FORMAT);
            } else if (last) {
                ranToEnd = false;
                break;
            } else {
                count = 0;
                state = Separator;
            }
        } else if (state == Separator) {
            if (IsSeparator(c))
                continue;
            if (!IsDigit(c))
                return Reject(VZ_MSG_TIME_FORMAT);
            minutes = c;
            count = 1;
            state = Minutes;
            // A single minute digit at the end of a text with a colon stays incomplete: "9:3"
            // stops here and is rejected, while "1 5" has no colon, runs to the end and is
            // accepted.
            if (last && hasColon) {
                ranToEnd = false;
                break;
            }
        } else {
            if (IsDigit(c)) {
                if (++count == 3)
                    return Reject(VZ_MSG_TIME_FORMAT);
                minutes += c;
                if (count == 2)
                    complete = true;
            } else if (count != 2) {
                return Reject(VZ_MSG_TIME_FORMAT);
            }
        }
    }
    // Three characters that went through the whole loop count as complete. For "930" the loop
    // leaves hours 93 and minute 0, which the split below must correct before the range check.
    if (ranToEnd && n == 3)
        complete = true;
    if (!complete)
        return Reject(VZ_MSG_TIME_FORMAT);

    // Three digits are one hour digit and two minute digits (930 is 9:30, 123 is 1:23),
    // the same split the normal form stores, so the stored time is the time checked.
    if (n == 3 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2])) {
        hours = text.substr(0, 1);
        minutes = text.substr(1, 2);
    }
    const int h = Value(hours);
    const int m = Value(minutes);
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return Reject(VZ_MSG_TIME_FORMAT);

    VZTimeTextScan r;
    r.accepted = true;
    r.first = hours;
    r.second = minutes;
    return r;
}

std::string VZMonthAndDayNormal(const VZTimeTextScan& scan)
{
    return scan.first + "/" + scan.second;
}

std::string VZTimeNormal(const VZTimeTextScan& scan)
{
    // Stored times keep the H:MM form: a three-character text may be complete with no
    // minute digit ("0::") or one ("1 5"), which store as 0:00 and 1:05.
    std::string minutes = scan.second;
    while (minutes.size() < 2)
        minutes.insert(minutes.begin(), '0');
    return scan.first + ":" + minutes;
}

// Exactly one character is skipped between the numbers: "12/5" gives 12 and 5, but "12//5" gives
// 12 and 0. There is no range check, and a larger number keeps only its low 16 bits, so callers
// should pass a normal form, which has at most two digits on each side.
void VZReadTwoNumbers(const char* text, unsigned short& first, unsigned short& second)
{
    // Set before any return, so a null text or one without a leading number gives 0 and 0.
    first = 0;
    second = 0;
    if (!text)
        return;
    while (*text && IsBlank(*text))
        ++text;
    if (!IsDigit(*text))
        return;
    unsigned v = 0;
    while (IsDigit(*text))
        v = v * 10 + unsigned(*text++ - '0');
    first = static_cast<unsigned short>(v);
    if (!*text)
        return;
    ++text;  // the one character after the first number
    v = 0;
    while (IsDigit(*text))
        v = v * 10 + unsigned(*text++ - '0');
    second = static_cast<unsigned short>(v);
}
