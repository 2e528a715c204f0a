// "Tessavone.WXVClient_FileTransfer": files between a local path and the server's file
// store. Server paths are confined to the store root (a leading "d:\" names that root);
// files arrive complete or not at all. Failures leave "code#text" in the thread's error
// information.
#pragma once

#include "com/unknown.h"

inline constexpr OLECHAR kFileTransferProgId[] = u"Tessavone.WXVClient_FileTransfer";

struct IWXVFileTransfer : IUnknown {
    static constexpr IID iid{0x3C0E5A03, 0x8D41, 0x4F7A, {0x9B, 0x31, 0x5E, 0x72, 0x11, 0xA4, 0x0C, 0x01}};
    virtual HRESULT Connect(BSTR contextId, BSTR clientId, BSTR accountName, BSTR password, BSTR serverAddress) = 0;
    virtual HRESULT ReceiveFile(BSTR contextId, BSTR userUuid, BSTR serverPath, BSTR localPath) = 0;
    virtual HRESULT SendFile(BSTR contextId, BSTR userUuid, BSTR localPath, BSTR serverPath) = 0;
    // Stores the local file as record "R<recordId>" of the media file; type 1 voice, 2 fax.
    virtual HRESULT SendMMFSRecord(BSTR contextId, BSTR userUuid, BSTR localFile, BSTR mmfsPath, LONG recordId,
                                   LONG recordType, LONG mode) = 0;
    // Writes the server file's time-stamp file to the local path.
    virtual HRESULT GetTimeStampFile(BSTR contextId, BSTR userUuid, BSTR localPath, BSTR serverPath) = 0;
    // `same` non-zero when the local time-stamp file matches the server file.
    virtual HRESULT CompareTimeStamp(BSTR contextId, BSTR userUuid, BSTR localPath, BSTR serverPath, LONG* same) = 0;
};
