// The result codes of the library's exports and of the operations behind them.
#pragma once

namespace quillserv {

inline constexpr int kRcOk = 0;
inline constexpr int kRcSaveAsLockedByMeIncomplete = 5;  // target locked by me, not open here
inline constexpr int kRcSaveAsLockedByMeComplete = 7;
inline constexpr int kRcDeleteNoSuchApp = 16;
inline constexpr int kRcLockedByOther = 20;
inline constexpr int kRcLockLost = 21;  // close or unlock: the lock was taken over since
inline constexpr int kRcUnexportImportedOrAssigned = 22;
inline constexpr int kRcUnexportImported = 23;
inline constexpr int kRcDeleteLocked = 25;
inline constexpr int kRcDeleteOpenHere = 26;
inline constexpr int kRcOpenLockedByOther = 27;
inline constexpr int kRcAlreadyOpen = 28;
inline constexpr int kRcOpenDeclinedOwnLock = 29;
inline constexpr int kRcNoStateRow = 30;
inline constexpr int kRcCommitFailed = 31;  // also: save as onto another open application
inline constexpr int kRcExportIncomplete = 32;
inline constexpr int kRcObjectMissing = 33;
inline constexpr int kRcNoMemory = 34;
inline constexpr int kRcFailAfterInit = 35;
inline constexpr int kRcDirectoryFailed = 36;
inline constexpr int kRcQueryFailed = 38;
inline constexpr int kRcServiceDeleteFailed = 42;
inline constexpr int kRcServiceSearchFailed = 44;
inline constexpr int kRcServiceUpdateFailed = 45;
inline constexpr int kRcNotOpen = 48;
inline constexpr int kRcConversionFailed = 57;
inline constexpr int kRcEncodingFailed = 58;
inline constexpr int kRcAnsweredNo = 59;
inline constexpr int kRcFailed = 60;
inline constexpr int kRcDiskFull = 62;
inline constexpr int kRcDatabaseFull = 63;
inline constexpr int kRcMediaSpaceFull = 64;
inline constexpr int kRcNoService = 65;
inline constexpr int kRcTargetImported = 67;
inline constexpr int kRcImportedOrAssigned = 68;
inline constexpr int kRcDeleteImported = 69;
inline constexpr int kRcDeleteAssigned = 70;
inline constexpr int kRcFormatNotSupported = 71;
inline constexpr int kRcLimitReached = 72;
inline constexpr int kRcStartupFailed = 73;
inline constexpr int kRcNoTransferAccount = 75;  // start-up: the product key names no file-transfer account
inline constexpr int kRcImportsMissing = 104;

// Directory errors the library looks for.
inline constexpr int kLdapTimeLimit = 3;  // also: the server's application limit
inline constexpr int kLdapDatabaseFull = 60656;
inline constexpr int kLdapDiskFull = 60657;
inline constexpr int kLdapMediaSpaceFull = 60658;
inline constexpr int kLdapSuccessWithData = 60775;
inline constexpr int kLdapLockTaken = 122;  // the lock went to another administrator first

// The previous version is only touched when its number is below this.
inline constexpr int kFirstUnusedVersion = 50100;
inline constexpr int kNoVersion = 65535;

// The one system service applications are assigned to.
inline constexpr int kServiceId = 3;

inline constexpr int kMediaVoice = 14;
inline constexpr int kMediaFax = 15;
inline constexpr int kFaxPageOffset = 10000;
inline constexpr int kFaxVoiceOffset = 20000;

}  // namespace quillserv
