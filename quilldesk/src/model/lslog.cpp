/*
 * Counts load and save problems, logs the first ones and asks the user whether to go on.
 * ReportLoadSaveError sends a problem through LogLoadSaveProblem, then puts it to the installed
 * question unless the answer mode already says to go on. The count, the log path and the question
 * are shared by the whole process.
 */
#include "model/lslog.h"

#include "model/lsmsg.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

LoadSaveDialogQuestion gDialog;
LoadSaveQuestion* gQuestion = &gDialog;
unsigned short gProblemCount = 0;
constexpr unsigned short kLogLimit = 50;

// The folder the designer was started in, taken once, so the log stays in one place.
std::string StartFolder()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : ".";
}
const std::string& DefaultLogPath()
{
    static const std::string path = StartFolder() + "/qpflslog.txt";
    return path;
}
// Takes the path while the file's globals are set up, so a later change of the working folder does
// not move the log.
const bool gStartFolderTaken = !DefaultLogPath().empty();

std::string& LogPath()
{
    static std::string path = DefaultLogPath();
    return path;
}

// Entries are text lines with CR LF ends, like every file the designer writes; the
// problem texts' own line breaks get the same ends.
void AppendEntry(const char* text, int kind)
{
    std::FILE* f = std::fopen(LogPath().c_str(), "ab");
    if (!f)
        return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &tm);
    std::string entry = std::string(stamp) + " " + std::to_string(kind) + " ";
    for (const char* p = text; *p; ++p) {
        // A lone LF gains a CR and an existing CR LF stays as it is; testing for the first
        // character keeps p[-1] inside the text.
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            entry += '\r';
        entry += *p;
    }
    entry += "\r\n";
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
}

} // namespace

void SetLoadSaveQuestion(LoadSaveQuestion* question) { gQuestion = question ? question : &gDialog; }
LoadSaveQuestion* GetLoadSaveQuestion() { return gQuestion; }
void SetLoadSaveLogPath(const std::string& path) { LogPath() = path.empty() ? DefaultLogPath() : path; }
const std::string& LoadSaveLogPath() { return LogPath(); }
unsigned short LoadSaveProblemCount() { return gProblemCount; }
void ResetLoadSaveProblemCount() { gProblemCount = 0; }

void LogLoadSaveProblem(const char* text, int kind)
{
    if (gProblemCount < 0xffff)
        ++gProblemCount;
    // The count is raised first, so problems 1 to 49 reach the file; later ones are only counted,
    // up to 65535.
    if (gProblemCount < kLogLimit)
        AppendEntry(text ? text : "", kind);
}

int ReportLoadSaveError(short* answerMode, const char* text, int kind)
{
    if (!text)
        text = "";
    LogLoadSaveProblem(text, kind);
    if (answerMode && *answerMode == LoadSaveGoOn)
        return 1;
    // Without an answer mode from the caller the question is put every time, and what it writes to
    // scratch is dropped.
    short scratch = LoadSaveAsk;
    return gQuestion->Ask(answerMode ? answerMode : &scratch, std::string("Load and Save Error!!\n\n") + text) == 1;
}
