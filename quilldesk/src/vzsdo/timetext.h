// Checks and normal forms of typed month-and-day and time texts. The scanning is kept
// free of the string class so it can be checked on its own; the field code (VZFieldValue)
// wraps it with messages and in-place rewriting.
#pragma once

#include <string>

// Result of scanning one typed text.
struct VZTimeTextScan {
    bool accepted = false;
    unsigned messageId = 0;  // string id of the first fault, when rejected
    std::string insert1;     // its "%1" and "%2" inserts, when the message has any
    std::string insert2;
    // Digits of month and day (hour and minute) exactly as they were accepted. The normal
    // form is built from these, so the stored text always holds the value that was checked.
    std::string first;
    std::string second;
};

// Message ids of the checks.
enum : unsigned {
    VZ_MSG_DATE_ALPHA = 8088,
    VZ_MSG_DATE_MONTHDIGITS = 8089,
    VZ_MSG_DATE_SEPARATOR = 8090,
    VZ_MSG_DATE_DAYDIGITS = 8091,
    VZ_MSG_DATE_MONTHRANGE = 8092,
    VZ_MSG_DATE_DAYRANGE = 8093,
    VZ_MSG_DATE_INCOMPLETE = 8094,
    VZ_MSG_TIME_ALPHA = 8095,
    VZ_MSG_TIME_FORMAT = 8123,
};

VZTimeTextScan VZScanMonthAndDay(const char* text);
VZTimeTextScan VZScanTime(const char* text);

// The text to store for an accepted scan: "M/D" and "H:MM" with the digits as typed (a
// minute of fewer than two digits is filled with zeros).
std::string VZMonthAndDayNormal(const VZTimeTextScan& scan);
std::string VZTimeNormal(const VZTimeTextScan& scan);

// Reads a normalised text: the leading number, then the number that starts just after the
// one character following it (0 where there is none).
void VZReadTwoNumbers(const char* text, unsigned short& first, unsigned short& second);

// Days of a month in any year (February always 29); 0 outside 1..12.
int VZDaysInMonth(int month);
