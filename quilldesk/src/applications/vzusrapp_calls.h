// The client-server library's exports as the application record calls them. The record goes
// through this table so a test can put its own function in one place and answer a result the
// real server cannot be made to give (a full disk, a refused state); the program never
// changes it.
#pragma once

#include <quillserv.h>

struct VZUserAppCalls {
    int (*FileNew)(const VZFileRequest*, VZFileInfo*) = VZFileNew;
    int (*FileOpen)(const VZFileRequest*, VZFileInfo*) = VZFileOpen;
    int (*FileOpenOnRecovery)(VZRecoveryInfo*) = VZFileOpenOnRecovery;
    int (*FileClose)(int, int) = VZFileClose;
    int (*FileSave)(int, int, int, int, VZFileInfo*) = VZFileSave;
    int (*FileSaveAs)(int, int, int, int, int, const char*, int, int, VZFileInfo*) = VZFileSaveAs;
    int (*FileProperties)(VZFileInfo*) = VZFileProperties;
    int (*FileImport)(const VZImportList*) = VZFileImport;
    int (*GetDataFromQW)(const VZImportList*) = VZGetDataFromQW;
    int (*ResPermUsed)(int, int, const VZImportList*) = VZResPermUsed;
    int (*GetResPermDataFromQW)(int, int, const VZUsedResPerm*) = VZGetResPermDataFromQW;
    int (*IsImported)(int, int, int*) = VZIsImported;
    int (*ManipulateItem)(int, int, int, const VZMediaItemRef*) = VZManipulateItem;
    int (*EncryptString)(const char*, char*) = VZEncryptString;
};

// The table in use; a test changes entries and puts the defaults back afterwards.
VZUserAppCalls& VZUserAppServer();
