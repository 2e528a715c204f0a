// Records that cross the boundary between the designer and quillserv. Both sides are built
// separately, so these are a binary format: little-endian, packed exactly as laid out here, with
// every offset checked at compile time. Texts are single-byte, zero-terminated within their array.
//
// Pointer fields are the one place where the layout depends on the build: on a 64-bit build each
// pointer takes 8 bytes at its natural alignment, so a record that holds pointers grows there
// (checked below for both widths) instead of cutting an address to 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Broken-down local time: the nine 32-bit fields of the C run time's struct tm, in its order.
struct VZTime {
    std::int32_t sec;
    std::int32_t min;
    std::int32_t hour;
    std::int32_t mday;
    std::int32_t mon;   // 0 to 11
    std::int32_t year;  // years since 1900
    std::int32_t wday;  // 0 to 6
    std::int32_t yday;  // 0 to 365
    std::int32_t isdst;
};

// File-information record of new, open, save, save as and properties. Bytes 0 to 907 carry an
// application profile; bytes 908 on the server path of the program file that the next save writes.
struct VZFileInfo {
    std::int32_t customerId;
    std::int32_t appId;
    std::int32_t appVerNum;
    std::int32_t appMediaType;
    char appDescr[256];
    char appName[61];
    char gap1[3];
    std::int32_t spokenNameRecorded;
    char appSpokenName[31];
    char verfFaxNum[21];
    std::int32_t verfFaxNumModifiable;
    char verfContactId[31];
    char gap2[1];
    std::int32_t updatePsswdNeeded;
    std::uint8_t updatePsswd[8];
    std::int32_t mntadnThruDial;
    char designerText[17];
    char gap3[3];
    std::int32_t designerValue;
    std::int32_t importable;
    std::int32_t compiledOk;
    std::int32_t comfPrmtModifiable;
    char lockingPc[31];
    char lockingUser[40];
    char gap4[1];
    VZTime lockingDateTime;
    std::int32_t volumeId;
    std::int32_t appPreviousVerNum;
    char runFilePath[101];
    char rllFilePath[101];
    char misaFilePath[101];
    char gap5[1];
    std::int32_t visible;
    std::int32_t modNum;
    char newEDPath[108];
};

// The profile part of a VZFileInfo: what a VZAppProfile converts to and from.
inline constexpr std::size_t kVZFileInfoProfileBytes = 908;

// Request of new, open, save as: the designer places it directly behind its VZFileInfo.
struct VZFileRequest {
    std::int32_t customerId;
    std::int32_t appId;
    char name[424];
    std::int32_t volumeId;
};

// One entry of an application list; the list ends with customerId 0 and appId 0.
struct VZAppListEntry {
    std::int32_t customerId;
    std::int32_t appId;
    char appName[61];
    char appDescr[256];
    char lockingPc[31];
    char lockingUser[40];
    VZTime lockingDateTime;
    std::int32_t volumeId;
    std::int32_t reserved;
};

// One language; the list ends with customerId 0.
struct VZLanguageEntry {
    std::int32_t vPromptLangId;
    std::int32_t localLangId;
    std::int32_t customerId;
    char localLangName[32];
    std::int32_t reserved;
    std::int32_t modNum;
};

// One MMFS volume; the list ends with volumeNum 0.
struct VZVolumeEntry {
    std::int32_t volumeNum;
    char volumeText[8];
};

// One restriction/permission list; the list ends with rplId 0.
struct VZResPermEntry {
    std::int32_t rplId;
    char rplName[28];
};

// Reference to a voice (14) or fax (15) item.
struct VZMediaItemRef {
    std::int16_t itemId;
    std::int16_t mediaType;
    char name[31];
    char description[101];
};

// An application that this application imports; arrays end at customerId or appId 0.
struct VZImportedApp {
    std::int32_t customerId;
    std::int32_t appId;
    std::int32_t third;
};

// One use of a restriction/permission list; arrays end at customerId or appId 0.
struct VZUsedResPerm {
    std::int32_t customerId;
    std::int32_t appId;
    std::int32_t version;
    std::int32_t rplId;
    std::int32_t count;
};

#pragma pack(pop)

// Records holding pointers keep natural alignment so that their pointers are never truncated.
struct VZImportList {
    std::int32_t customerId;
    std::int32_t appId;
    const VZImportedApp* imports;
    const VZUsedResPerm* resPerms;
};

struct VZRecoveryInfo {
    unsigned char current[1012];  // first 1012 bytes of a VZFileInfo: the current profile and new path
    unsigned char working[1012];  // first 1012 bytes of a VZFileInfo: the working profile
    std::int32_t notRead;
    const VZImportedApp* savedImports;
    const VZImportedApp* workingImports;
    const VZUsedResPerm* savedResPerms;
    const VZUsedResPerm* workingResPerms;
};

// The layout is the format: any drift is a build error, not a corrupted record at run time.
#define VZ_CHECK(rec, field, off) static_assert(offsetof(rec, field) == (off), #rec "::" #field)
static_assert(sizeof(VZTime) == 36);
static_assert(sizeof(VZFileInfo) == 1016);
VZ_CHECK(VZFileInfo, appVerNum, 8);
VZ_CHECK(VZFileInfo, appMediaType, 12);
VZ_CHECK(VZFileInfo, appDescr, 16);
VZ_CHECK(VZFileInfo, appName, 272);
VZ_CHECK(VZFileInfo, spokenNameRecorded, 336);
VZ_CHECK(VZFileInfo, appSpokenName, 340);
VZ_CHECK(VZFileInfo, verfFaxNum, 371);
VZ_CHECK(VZFileInfo, verfFaxNumModifiable, 392);
VZ_CHECK(VZFileInfo, verfContactId, 396);
VZ_CHECK(VZFileInfo, updatePsswdNeeded, 428);
VZ_CHECK(VZFileInfo, updatePsswd, 432);
VZ_CHECK(VZFileInfo, mntadnThruDial, 440);
VZ_CHECK(VZFileInfo, designerText, 444);
VZ_CHECK(VZFileInfo, designerValue, 464);
VZ_CHECK(VZFileInfo, importable, 468);
VZ_CHECK(VZFileInfo, compiledOk, 472);
VZ_CHECK(VZFileInfo, comfPrmtModifiable, 476);
VZ_CHECK(VZFileInfo, lockingPc, 480);
VZ_CHECK(VZFileInfo, lockingUser, 511);
VZ_CHECK(VZFileInfo, lockingDateTime, 552);
VZ_CHECK(VZFileInfo, volumeId, 588);
VZ_CHECK(VZFileInfo, appPreviousVerNum, 592);
VZ_CHECK(VZFileInfo, runFilePath, 596);
VZ_CHECK(VZFileInfo, rllFilePath, 697);
VZ_CHECK(VZFileInfo, misaFilePath, 798);
VZ_CHECK(VZFileInfo, visible, 900);
VZ_CHECK(VZFileInfo, modNum, 904);
VZ_CHECK(VZFileInfo, newEDPath, kVZFileInfoProfileBytes);

static_assert(sizeof(VZFileRequest) == 436);
VZ_CHECK(VZFileRequest, name, 8);
VZ_CHECK(VZFileRequest, volumeId, 432);

static_assert(sizeof(VZAppListEntry) == 440);
VZ_CHECK(VZAppListEntry, appName, 8);
VZ_CHECK(VZAppListEntry, appDescr, 69);
VZ_CHECK(VZAppListEntry, lockingPc, 325);
VZ_CHECK(VZAppListEntry, lockingUser, 356);
VZ_CHECK(VZAppListEntry, lockingDateTime, 396);
VZ_CHECK(VZAppListEntry, volumeId, 432);
VZ_CHECK(VZAppListEntry, reserved, 436);

static_assert(sizeof(VZLanguageEntry) == 52);
VZ_CHECK(VZLanguageEntry, customerId, 8);
VZ_CHECK(VZLanguageEntry, localLangName, 12);
VZ_CHECK(VZLanguageEntry, reserved, 44);
VZ_CHECK(VZLanguageEntry, modNum, 48);

static_assert(sizeof(VZVolumeEntry) == 12);
VZ_CHECK(VZVolumeEntry, volumeText, 4);
static_assert(sizeof(VZResPermEntry) == 32);
VZ_CHECK(VZResPermEntry, rplName, 4);

static_assert(sizeof(VZMediaItemRef) == 136);
VZ_CHECK(VZMediaItemRef, mediaType, 2);
VZ_CHECK(VZMediaItemRef, name, 4);
VZ_CHECK(VZMediaItemRef, description, 35);
static_assert(sizeof(VZImportedApp) == 12);
static_assert(sizeof(VZUsedResPerm) == 20);
VZ_CHECK(VZUsedResPerm, rplId, 12);
VZ_CHECK(VZUsedResPerm, count, 16);

VZ_CHECK(VZImportList, imports, 8);
VZ_CHECK(VZRecoveryInfo, working, 1012);
VZ_CHECK(VZRecoveryInfo, notRead, 2024);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(VZImportList) == 16);
VZ_CHECK(VZImportList, resPerms, 12);
static_assert(sizeof(VZRecoveryInfo) == 2044);
VZ_CHECK(VZRecoveryInfo, savedImports, 2028);
VZ_CHECK(VZRecoveryInfo, workingResPerms, 2040);
#else
static_assert(sizeof(VZImportList) == 24);
VZ_CHECK(VZImportList, resPerms, 16);
static_assert(sizeof(VZRecoveryInfo) == 2064);
VZ_CHECK(VZRecoveryInfo, savedImports, 2032);
VZ_CHECK(VZRecoveryInfo, workingResPerms, 2056);
#endif
#undef VZ_CHECK
