// The login log. One file per user: $XDG_STATE_HOME/quillmaker/LoginLog.txt (~/.local/state
// when unset), created with mode 0600 and set to 0600 when it already exists. That file is found
// again for every entry, so a log kept for the life of a process writes where the user's
// environment says now. Each entry is one line with a time stamp and the process id; the text
// is written as it stands, never used as a format, and line breaks in it are written as "\n" so
// that one entry stays one line.
#pragma once

#include <cstdio>
#include <string>

class CLogEntry {
public:
    explicit CLogEntry(std::string text) : text_(std::move(text)) {}
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class CLog {
public:
    // An empty name chooses the user's login log; otherwise the file named, kept open.
    explicit CLog(const std::string& fileName = {});
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    CLog& operator<<(const CLogEntry& entry);
    const std::string& FileName() const { return path_; }

    // The file an empty name stands for.
    static std::string DefaultFileName();

private:
    static std::FILE* Open(const std::string& path);

    bool usersLog_;
    std::string path_;
    std::FILE* file_ = nullptr;
};

// Called once by the library that uses the toolkit, before anything else of it.
void InitVZToolkit();
