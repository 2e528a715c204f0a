/*
 * Holds an application's profile in fixed-size fields and converts it between three forms: the
 * server's search result, the value list of a modify, and the plain VZFileInfo record. Parse takes
 * the values in the order of kProfileSearchAttributes, and ToModifyValues writes the changeable
 * ones back. ToFileInfo, FromFileInfo and Equals share two macro lists of fields, so a field
 * missing there is neither copied nor compared. The lock time is kept as broken-down local time
 * and turned into seconds for the server.
 */
#include "vzappprofile.h"

#include "ldapstrings.h"

#include <charconv>
#include <cstring>
#include <ctime>

namespace quillserv {

// Parse reads the values by position, without looking at names, so an attribute added, removed or
// moved here needs the same change there and in the array size.
const char* const kProfileSearchAttributes[27] = {
    "appprofid",      "customerid",   "appmediatype",       "importable",      "compiledok",
    "appvernum",      "appdescr",     "appname",            "spokennamerecorded", "appspokenname",
    "verffaxnum",     "verffaxnummodifiable", "verfcontactid", "updatepsswdneeded", "updatepsswd",
    "mntadnthrudial", "comfprmtmodifiable", "volumeid",     "runfilepath",     "rllfilepath",
    "misafilepath",   "visible",      "lockingpc",          "lockinguser",     "lockingdatetime",
    "apppreviousvernum", "modnum"};

// A time of -1 is treated as 0, the epoch. The fields follow struct tm: months count from 0 and
// years from 1900, so January 1970 is mon 0, year 70.
VZTime ToBrokenDownTime(long long seconds) {
    if (seconds == -1) seconds = 0;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return VZTime{tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year, tm.tm_wday, tm.tm_yday,
                  tm.tm_isdst};
}

// mktime reads the fields as local time, ignores wday and yday, and uses isdst to settle an hour
// that occurs twice. It gives -1 for a time it cannot represent, which ToBrokenDownTime would read
// back as the epoch.
long long FromBrokenDownTime(const VZTime& time) {
    std::tm tm{};
    tm.tm_sec = time.sec;
    tm.tm_min = time.min;
    tm.tm_hour = time.hour;
    tm.tm_mday = time.mday;
    tm.tm_mon = time.mon;
    tm.tm_year = time.year;
    tm.tm_wday = time.wday;
    tm.tm_yday = time.yday;
    tm.tm_isdst = time.isdst;
    return static_cast<long long>(std::mktime(&tm));
}

// Copies up to the first zero byte or size - 1 bytes, whichever is less, and zeroes the rest, so
// no old text stays behind the new: "abcdef" into 4 bytes leaves "abc" and a terminator.
void CopyText(char* field, std::size_t size, std::string_view text) {
    // Without this return, size - 1 would wrap round to the largest size_t.
    if (size == 0) return;
    std::size_t n = std::min(text.size(), size - 1);
    n = std::min(n, text.find('\0') == std::string_view::npos ? n : text.find('\0'));
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

// The three numbers form one component and need no escaping: application 12, customer 3, version 4
// give "appprofid=12+customerid=3+appvernum=4,<suffix>".
std::string ProfileDN(int appId, int customerId, int version, const std::string& suffix) {
    return "appprofid=" + std::to_string(appId) + "+customerid=" + std::to_string(customerId) +
           "+appvernum=" + std::to_string(version) + "," + suffix;
}

VZAppProfile::VZAppProfile() { StampLockingTime(); }

void VZAppProfile::StampLockingTime() { lockingDateTime = ToBrokenDownTime(std::time(nullptr)); }

// Derived from spokenNameRecorded, so it has to be called again after that flag changes; zero
// empties the reference.
void VZAppProfile::SetSpokenNameRef() { CopyText(appSpokenName, spokenNameRecorded ? "\\_9999" : ""); }

// Texts of the record are copied as whole arrays (zero-filled behind the text) and always end
// within their array, whatever the other side left in its last byte.
#define VZ_PROFILE_FIELDS(X)                                                                                  \
    X(customerId) X(appId) X(appVerNum) X(appMediaType) X(spokenNameRecorded) X(verfFaxNumModifiable)        \
    X(updatePsswdNeeded) X(mntadnThruDial) X(designerValue) X(importable) X(compiledOk) X(comfPrmtModifiable) \
    X(lockingDateTime) X(volumeId) X(appPreviousVerNum) X(visible) X(modNum)
// Texts are listed apart because arrays cannot be assigned. updatePsswd is in neither list: it
// holds raw bytes, where a zero is data and not an end, so it is copied and compared at full
// length.
#define VZ_PROFILE_TEXTS(X)                                                                                 \
    X(appDescr) X(appName) X(appSpokenName) X(verfFaxNum) X(verfContactId) X(designerText) X(lockingPc)   \
    X(lockingUser) X(runFilePath) X(rllFilePath) X(misaFilePath)

void VZAppProfile::ToFileInfo(VZFileInfo* info) const {
#define X(f) info->f = f;
    VZ_PROFILE_FIELDS(X)
#undef X
#define X(f) CopyText(info->f, std::string_view(f, strnlen(f, sizeof f)));
    VZ_PROFILE_TEXTS(X)
#undef X
    std::memcpy(info->updatePsswd, updatePsswd, sizeof updatePsswd);
}

void VZAppProfile::FromFileInfo(const VZFileInfo& info) {
#define X(f) f = info.f;
    VZ_PROFILE_FIELDS(X)
#undef X
#define X(f) CopyText(f, std::string_view(info.f, strnlen(info.f, sizeof info.f)));
    VZ_PROFILE_TEXTS(X)
#undef X
    std::memcpy(updatePsswd, info.updatePsswd, sizeof updatePsswd);
}

void VZAppProfile::CopyFrom(const VZAppProfile& other) {
    if (&other != this) *this = other;
}

// Lock holder, lock time and modNum count as well, so two profiles with the same content but
// different locks are unequal. Texts are compared up to their terminator, and bytes behind it do
// not matter.
bool VZAppProfile::Equals(const VZAppProfile& other) const {
#define X(f) if (std::memcmp(&f, &other.f, sizeof f) != 0) return false;
    VZ_PROFILE_FIELDS(X)
#undef X
#define X(f) if (std::strncmp(f, other.f, sizeof f) != 0) return false;
    VZ_PROFILE_TEXTS(X)
#undef X
    return std::memcmp(updatePsswd, other.updatePsswd, sizeof updatePsswd) == 0;
}

namespace {

// A number attribute: the whole value is a signed decimal.
bool TakeNumber(std::string_view& rest, long long* value) {
    std::string text;
    if (!GetNextStringValue(rest, &text) || text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, *value);
    // Requiring ptr to reach the end rejects "12x"; from_chars itself refuses a leading plus sign
    // or blank.
    return ec == std::errc() && ptr == end;
}

bool TakeInt(std::string_view& rest, std::int32_t* value) {
    long long v = 0;
    // A value outside 32 bits fails the parse instead of wrapping: 2147483648 is refused,
    // 2147483647 accepted.
    if (!TakeNumber(rest, &v) || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<std::int32_t>(v);
    return true;
}

// An overlong text is cut to fit the field and does not fail the parse.
template <std::size_t N>
bool TakeText(std::string_view& rest, char (&field)[N]) {
    std::string text;
    if (!GetNextStringValue(rest, &text)) return false;
    CopyText(field, text);
    return true;
}

// A text of the record as far as its array holds one: the last byte is the terminator's, even
// when a caller filled it.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
    // A 4-byte array filled with "abcd" yields "abc".
    return std::string(field, strnlen(field, N - 1));
}

}  // namespace

// Reads into a fresh profile and assigns it at the end, so a failed parse leaves this one
// unchanged.
bool VZAppProfile::Parse(std::string_view result) {
    VZAppProfile p;  // every field replaced: designerText empty, designerValue 0
    std::string_view r = result;
    char hex[33] = {};
    long long lockTime = 0;
    // Each call consumes one value from r, and && runs them left to right, stopping at the first
    // failure. Swapping two calls would put values into the wrong fields.
    bool ok = TakeInt(r, &p.appId) && TakeInt(r, &p.customerId) && TakeInt(r, &p.appMediaType) &&
              TakeInt(r, &p.importable) && TakeInt(r, &p.compiledOk) && TakeInt(r, &p.appVerNum) &&
              TakeText(r, p.appDescr) && TakeText(r, p.appName) && TakeInt(r, &p.spokenNameRecorded) &&
              TakeText(r, p.appSpokenName) && TakeText(r, p.verfFaxNum) && TakeInt(r, &p.verfFaxNumModifiable) &&
              TakeText(r, p.verfContactId) && TakeInt(r, &p.updatePsswdNeeded) && TakeText(r, hex) &&
              TakeInt(r, &p.mntadnThruDial) && TakeInt(r, &p.comfPrmtModifiable) && TakeInt(r, &p.volumeId) &&
              TakeText(r, p.runFilePath) && TakeText(r, p.rllFilePath) && TakeText(r, p.misaFilePath) &&
              TakeInt(r, &p.visible) && TakeText(r, p.lockingPc) && TakeText(r, p.lockingUser) &&
              TakeNumber(r, &lockTime) && TakeInt(r, &p.appPreviousVerNum) && TakeInt(r, &p.modNum);
    if (!ok) return false;
    p.lockingDateTime = ToBrokenDownTime(lockTime);
    // Pairs up to the first non-hex character; the bytes not reached stay zero.
    for (std::size_t i = 0; i < sizeof p.updatePsswd; ++i) {
        // A malformed password value just ends the decoding, while a malformed number fails the
        // whole parse.
        if (!HexDecode(hex + 2 * i, p.updatePsswd + i, 2)) break;
    }
    *this = p;
    return true;
}

// Leaves out the application, customer and version numbers, which ProfileDN puts into the entry's
// name, and also modNum and the two designer fields.
bool VZAppProfile::ToModifyValues(std::string* values) const {
    std::string& v = *values;
    v.clear();
    // Two digits per byte plus the terminator: 17 characters are enough for 8 bytes, so enlarging
    // updatePsswd means enlarging this too.
    char hex[17];
    HexEncode(updatePsswd, hex, sizeof updatePsswd);
    bool ok = AppendAttrValueInt(v, "appmediatype", appMediaType, false) &&
              AppendAttrValueRec(v, "appdescr", Text(appDescr), false) && AppendAttrValueRec(v, "appname", Text(appName), false) &&
              AppendAttrValueRec(v, "appspokenname", Text(appSpokenName), false) &&
              AppendAttrValueInt(v, "spokennamerecorded", spokenNameRecorded, false) &&
              AppendAttrValueRec(v, "verffaxnum", Text(verfFaxNum), false) &&
              AppendAttrValueInt(v, "verffaxnummodifiable", verfFaxNumModifiable, false) &&
              AppendAttrValueRec(v, "verfcontactid", Text(verfContactId), false) &&
              AppendAttrValueInt(v, "updatepsswdneeded", updatePsswdNeeded, false) &&
              AppendAttrValue(v, "updatepsswd", hex, false) &&
              AppendAttrValueInt(v, "mntadnthrudial", mntadnThruDial, false) &&
              AppendAttrValueInt(v, "importable", importable, false) &&
              AppendAttrValueInt(v, "compiledok", compiledOk, false) &&
              AppendAttrValueInt(v, "comfprmtmodifiable", comfPrmtModifiable, false) &&
              AppendAttrValueInt(v, "volumeid", volumeId, false) &&
              AppendAttrValueRec(v, "runfilepath", Text(runFilePath), false) &&
              AppendAttrValueRec(v, "rllfilepath", Text(rllFilePath), false) &&
              AppendAttrValueRec(v, "misafilepath", Text(misaFilePath), false) &&
              AppendAttrValueInt(v, "visible", visible, false) && AppendAttrValueRec(v, "lockingpc", Text(lockingPc), false) &&
              AppendAttrValueRec(v, "lockinguser", Text(lockingUser), false) &&
              AppendAttrValueTime(v, "lockingdatetime", FromBrokenDownTime(lockingDateTime), false) &&
              AppendAttrValueInt(v, "apppreviousvernum", appPreviousVerNum, true);
    // A list cut short by a failed append is emptied, so the caller cannot send half a profile.
    if (!ok) v.clear();
    return ok;
}

}  // namespace quillserv
