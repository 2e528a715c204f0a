// System services: profile files, the registry, named events and other kernel handles,
// files, processes and the shell.
//
// Paths may use either separator: a backslash is taken as "/". A profile file named
// without a folder ("QUILPREF.INI", "WIN.INI") lives in the user's configuration folder,
// $XDG_CONFIG_HOME/quillmaker (~/.config/quillmaker), matched without regard to case.
//
// The registry is read from configuration files in the INI form, one section per key:
//
//     # comment
//     [HKEY_LOCAL_MACHINE\SOFTWARE\Corvan\Tessavone\Quillmaker]
//     ProgDir=${XDG_DATA_HOME}/quillmaker/programs/
//     Build=dword:00000105
//
// Key paths and value names match without regard to case. A value is text unless it is
// written dword:<8 hex digits>. ${NAME} takes an environment variable (XDG_CONFIG_HOME,
// XDG_DATA_HOME and HOME have their usual defaults) and a leading ~ the home folder.
// Files read, the first one holding a value wins:
//     $QUILL_CONFIG                              (when set, the only file read: tests, a test
//                                                server's product key)
//     $XDG_CONFIG_HOME/quillmaker/registry.conf  (the user's own)
//     /etc/quillmaker/registry.conf              (the system's)
// RegSetValueEx writes to the user's file. A missing or damaged file reads as empty.
#pragma once

#include "win/types.h"

#include <string>

// ---- profile files ------------------------------------------------------------------
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// ---- registry -------------------------------------------------------------------------
QUILL_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003)))
using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
LONG RegOpenKeyEx(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKey(HKEY root, LPCSTR subKey, PHKEY result);
LONG RegCreateKeyEx(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM access,
                    LPSECURITY_ATTRIBUTES security, PHKEY result, DWORD* disposition);
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegCloseKey(HKEY key);

// ---- kernel handles: events and processes -----------------------------------------------
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD STILL_ACTIVE = 259;
// A named event is seen by every process of the user: creating one that exists (here or
// in another process) gives the existing event and ERROR_ALREADY_EXISTS.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
BOOL CloseHandle(HANDLE handle);

struct STARTUPINFO {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
// Starts a program without waiting for it. The command line is split as the system
// splits it (spaces separate, double quotes group); "name.exe" means the program "name",
// looked for beside this program, then on PATH.
BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                   BOOL inheritHandles, DWORD flags, LPVOID environment, LPCSTR directory, STARTUPINFO* startup,
                   PROCESS_INFORMATION* info);
UINT WinExec(LPCSTR commandLine, UINT show);
BOOL GetExitCodeProcess(HANDLE process, DWORD* code);
LPSTR GetCommandLine();
DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size);

// ---- shell and help ---------------------------------------------------------------------
// Opens a URL or a document with the user's program for it; runs an executable. A result
// above 32 means success.
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_FINDER = 0x000B;
// Help files are shown as the HTML page of the same name beside them ("x.hlp" -> "x.html",
// a ">window" suffix ignored) in the process's help window, inside the program: HELP_CONTEXT
// at the page's anchor named by the context number (the top when there is none),
// HELP_CONTENTS and HELP_FINDER at the top, HELP_HELPONHELP at the anchor "helponhelp";
// HELP_QUIT closes the window. FALSE when there is no page.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR data);

// ---- files ----------------------------------------------------------------------------
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;
// Wildcards (* and ?) in the last part of the pattern, matched without regard to case.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data);
BOOL FindNextFile(HANDLE search, LPWIN32_FIND_DATA data);
BOOL FindClose(HANDLE search);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL DeleteFile(LPCSTR path);
BOOL MoveFile(LPCSTR from, LPCSTR to);
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
DWORD GetFileAttributes(LPCSTR path);
BOOL SetFileAttributes(LPCSTR path, DWORD attributes);
BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectory(LPCSTR path);
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR path);
DWORD GetTempPath(DWORD size, LPSTR buffer);

namespace win {
// A path as this system spells it: backslashes become slashes.
std::string NativePath(const char* path);
// The user's configuration folder of the programs ($XDG_CONFIG_HOME/quillmaker).
std::string ConfigFolder();
// Where a profile file name resolves to.
std::string ProfilePath(const char* file);
} // namespace win
