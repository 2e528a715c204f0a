// The login and launch library's exports. Texts are zero-terminated UTF-8; every export
// answers 0 on success and 60 on failure (an exception inside one is logged and gives 60).
#pragma once

#if defined(QUILLGATE_BUILD)
#define QUILLGATE_API extern "C" __attribute__((visibility("default")))
#else
#define QUILLGATE_API extern "C"
#endif

// The full login dialog; after a successful login the designer is started.
QUILLGATE_API int VZQuillmakerLogin();
// A password prompt for a user whose session values are known, then the start of the designer.
QUILLGATE_API int VZLaunchQuillmaker(const char* location, const char* systemName, const char* serverAddress,
                                     const char* userId, const char* customerId, const char* unused1,
                                     const char* locationId, const char* unused2, int sslLevel, int sslPort);
// Logs the user in again; fills both 64-byte buffers (at most 63 characters each) on success and
// leaves them untouched otherwise.
QUILLGATE_API int VZQuillmakerRelogin(const char* userId, const char* customerId, const char* systemName,
                                      const char* serverAddress, const char* locationId, int sslLevel, int sslPort,
                                      char* contextId, char* encodedPassword);
QUILLGATE_API int VZLoginLog(const char* text);
QUILLGATE_API int VZGetQuillmakerVersion(char* buffer, int length);
// The local address of the route to the server of the last login in this process, else to the
// server the process was started for (QUILL_LOGIN_SERVER), else of the first interface that is up.
QUILLGATE_API int VZGetClientIP(char* buffer, int length);
// The local address of the route to `serverAddress`.
QUILLGATE_API int VZGetClientIPForServer(const char* serverAddress, char* buffer, int length);
