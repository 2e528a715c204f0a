// The client-server library's exports: plain names, integer result codes (0 success).
#pragma once

#include "vzrecords.h"

#if defined(QUILLSERV_BUILD)
// C linkage keeps the names unmangled, and default visibility exports them even when the library
// is built with hidden visibility.
#define QUILLSERV_API extern "C" __attribute__((visibility("default")))
#else
#define QUILLSERV_API extern "C"
#endif

// C linkage leaves parameter types out of the symbol, so a caller built against another parameter
// list still links and passes wrong arguments; change both sides together.
QUILLSERV_API int VZInitQuillmaker(int notRead1, int customerId, int failAfterInit, const char* encodedPassword,
                                   const char* systemName, const char* serverAddress, int notRead2,
                                   const char* userId, int logLevel, int logInterval, const char* contextId,
                                   const char* locationId, int sslPort, int sslLevel);
QUILLSERV_API int VZTermQuillmaker();
// Ends the session of a context ID this process was handed and will not use (a designer
// refused at start), over TLS on an SSL system trusting what was accepted for the system named;
// with no server address or context ID nothing. 0.
QUILLSERV_API int VZEndSession(const char* systemName, const char* serverAddress, const char* userId,
                               const char* contextId, const char* locationId, int sslPort, int sslLevel);
QUILLSERV_API int VZGetServerVersion(int notRead1, const char* notRead2, char* version);
QUILLSERV_API int VZGetUnusedID(int* appId);
QUILLSERV_API int VZGetCustProf(int notRead, short* minPasswordLength);
// No count comes back: walk the list to the entry whose customerId and appId are both 0.
QUILLSERV_API int VZFilesToDisplay(VZAppListEntry** list, int listMode, int customerId, int currentAppId);
QUILLSERV_API int VZFilesToPump(VZAppListEntry** list);
// The end test is on customerId, the third field at offset 8, not on the first field as for
// volumes.
QUILLSERV_API int VZLanguagesToDisplay(VZLanguageEntry** list);
QUILLSERV_API int VZResPermToDisplay(VZResPermEntry** list);
QUILLSERV_API int VZVolumeToDisplay(VZVolumeEntry** list);
QUILLSERV_API int VZFreeAllocatedMemory(void* list);
// In the designer's memory the request starts 1016 bytes after info, so writing past the info
// record would overwrite the request.
QUILLSERV_API int VZFileNew(const VZFileRequest* request, VZFileInfo* info);
QUILLSERV_API int VZFileOpen(const VZFileRequest* request, VZFileInfo* info);
// Each profile copy in the record has 1012 of the 1016 bytes of a VZFileInfo, so newEDPath has 104
// of its 108 bytes there. Copying a whole VZFileInfo into current would spill 4 bytes into
// working.
QUILLSERV_API int VZFileOpenOnRecovery(VZRecoveryInfo* recovery);
QUILLSERV_API int VZFileClose(int customerId, int appId);
QUILLSERV_API int VZFileSave(int customerId, int appId, int complete, int saveType, VZFileInfo* info);
QUILLSERV_API int VZFileSaveAs(int customerId, int appId, int complete, int newCustomerId, int newAppId,
                               const char* newName, int newVolumeId, int notRead, VZFileInfo* info);
// The arrays in the list carry no counts; an entry with just one of customerId and appId at 0
// already ends them.
QUILLSERV_API int VZFileImport(const VZImportList* list);
QUILLSERV_API int VZGetDataFromQW(const VZImportList* list);
QUILLSERV_API int VZResPermUsed(int customerId, int appId, const VZImportList* list);
QUILLSERV_API int VZGetResPermDataFromQW(int customerId, int appId, const VZUsedResPerm* array);
QUILLSERV_API int VZFileDelete(int customerId, int appId, const char* name, int notRead);
QUILLSERV_API int VZFileProperties(VZFileInfo* info);
QUILLSERV_API int VZIsImported(int customerId, int appId, int* imported);
// The item's mediaType tells voice (14) from fax (15), so it must be set along with itemId.
QUILLSERV_API int VZManipulateItem(int customerId, int appId, int operation, const VZMediaItemRef* item);
QUILLSERV_API int VZRecordVoiceItem(int customerId, int appId, const VZMediaItemRef* item);
QUILLSERV_API int VZImportVoiceItem(int customerId, int appId, const VZMediaItemRef* item, const char* wavFile);
QUILLSERV_API int VZImportFaxItem(int customerId, int appId, const VZMediaItemRef* item, const char* tiffFile);
QUILLSERV_API int VZCutCopyPasteItem(int operation, int srcCustomerId, int srcAppId, const VZMediaItemRef* srcItem,
                                     int dstCustomerId, int dstAppId, const VZMediaItemRef* dstItem);
QUILLSERV_API int VZEncryptString(const char* password, char* encoded);
QUILLSERV_API int VZAttachView(void* notRead);
QUILLSERV_API int VZDetachView(void* notRead);
QUILLSERV_API int VZAboutDlg();
