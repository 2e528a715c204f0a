// The profile of one saved or working version of an application (its APPPROFILE entry), and
// the searches and the modify of those entries.
#pragma once

#include "vzrecords.h"
#include "vzstate.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillserv {

class CLDAPFilter;

class VZAppProfile {
public:
    VZAppProfile();  // numbers 0, versions 65535, texts empty, locking time now

    void ToFileInfo(VZFileInfo* info) const;      // bytes 0 to 907
    void FromFileInfo(const VZFileInfo& info);    // bytes 0 to 907
    void CopyFrom(const VZAppProfile& other);
    bool Equals(const VZAppProfile& other) const;
    void StampLockingTime();
    void SetSpokenNameRef();
    // Fills the profile from one search result asking for the 27 attributes of kSearchAttributes;
    // a missing or malformed value leaves the profile untouched and gives false.
    bool Parse(std::string_view result);
    // The attribute-value string of a modify (23 attributes); false, with nothing usable, when a
    // text holds a separator.
    bool ToModifyValues(std::string* values) const;

    std::int32_t customerId = 0;
    std::int32_t appId = 0;
    std::int32_t appVerNum = 65535;
    std::int32_t appMediaType = 0;
    char appDescr[256] = {};
    char appName[61] = {};
    std::int32_t spokenNameRecorded = 0;
    char appSpokenName[31] = {};
    char verfFaxNum[21] = {};
    std::int32_t verfFaxNumModifiable = 0;
    char verfContactId[31] = {};
    std::int32_t updatePsswdNeeded = 0;
    std::uint8_t updatePsswd[8] = {};
    std::int32_t mntadnThruDial = 0;
    char designerText[17] = {};
    std::int32_t designerValue = 0;
    std::int32_t importable = 0;
    std::int32_t compiledOk = 0;
    std::int32_t comfPrmtModifiable = 0;
    char lockingPc[31] = {};
    char lockingUser[40] = {};
    VZTime lockingDateTime = {};
    std::int32_t volumeId = 0;
    std::int32_t appPreviousVerNum = 65535;
    char runFilePath[101] = {};
    char rllFilePath[101] = {};
    char misaFilePath[101] = {};
    std::int32_t visible = 0;
    std::int32_t modNum = 0;
};

// The 27 attributes a profile search asks for, in the order a result carries them.
extern const char* const kProfileSearchAttributes[27];

// Local time of seconds since the epoch (-1 counts as 0), and back.
VZTime ToBrokenDownTime(long long seconds);
long long FromBrokenDownTime(const VZTime& time);

// Copies a text into a fixed array, cut to its length less one and zero-filled behind.
void CopyText(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
    CopyText(field, N, text);
}

// Distinguished name of the APPPROFILE entry of an application version.
std::string ProfileDN(int appId, int customerId, int version, const std::string& suffix);

class VZAppProfileInterface {
public:
    static int Search(VZAppProfile* profile, int customerId, int appId, int version);  // 0, 38, 60
    static int SearchByFilter(VZAppProfile* profile, const CLDAPFilter& filter);      // 0, 38, 60
    static int SearchAppProfileState(int customerId, int appId, int version, VZState* state,
                                     const char* userId);                              // 0, 38, 60
    // Writes values into the entry named by named's ids and version; on success values' modnum
    // becomes named's plus one. 0 or 36.
    static int Update(const VZAppProfile& named, VZAppProfile* values);
};

}  // namespace quillserv
