// Dial-up networking over NetworkManager's command-line client, when it is installed. Without
// it every call fails and the latest error text says that dial-up networking is not available.
// Passwords go to the client through a file of mode 0600 that is removed at once, never on a
// command line.
#pragma once

#include "win/types.h"

#include <string>
#include <vector>

class CRAS {
public:
    CRAS() = default;
    virtual ~CRAS() = default;

    // True when dial-up networking can be used.
    bool Initialize();
    // The names of the phonebook entries (NetworkManager's dial-up connections).
    bool EnumEntries(std::vector<std::string>& names);
    bool Dial(const std::string& entry, const std::string& userName, const std::string& password);
    // Lets the system make a new entry or edit one (NetworkManager's connection editor).
    bool CreatePhonebookEntry(HWND parent);
    bool EditPhonebookEntry(HWND parent, const std::string& entry);
    // True when the entry exists and its properties can be read.
    bool GetEntryProperties(const std::string& entry);

    // The return code of the last call (0 after success) and its text.
    DWORD GetRetCode() const { return retCode_; }
    std::string GetLatestErrorText() const { return errorText_; }

private:
    bool Fail(DWORD code, const std::string& text);
    bool Succeed();

    std::string nmcli_;
    DWORD retCode_ = 0;
    std::string errorText_;
};
