// The frame's build commands over the program of the active page window: its run file,
// its library file, and the run command, which only checks that the run file is current.
// Each wants the program saved as it stands, since the engine builds beside its file.
#include "vzui/uimdiframe.h"

#include "canvas/objectchild.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"

#include <quillcore.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr UINT SaveFirstMessage = 21;
constexpr UINT IncompleteLibraryQuestion = 22;
constexpr UINT NoSuperBlocksMessage = 60;
constexpr const char* IncompleteText = "This application contains incomplete blocks and cannot be built";

// The program of the active page window (an open note edit committed) when its file holds
// it as it stands; message 21 for one that was changed since or never saved.
Program* SavedProgram(UIMDIFrame& frame)
{
    if (!ActivePagePane(frame, true))
        return nullptr;
    Program* program = frame.ActivePageWindow()->GetProgram();
    if (!program)
        return nullptr;
    std::error_code ec;
    if (program->IsModified() || !fs::is_regular_file(program->FilePath(), ec)) {
        MessageBoxById(SaveFirstMessage, "Error!", MB_ICONEXCLAMATION);
        return nullptr;
    }
    return program;
}

// The engine's refusal of a build in words; the engine also names the block it stopped at in
// the status line and shows its page.
void ReportBuildFailure(int code, const fs::path& target)
{
    switch (code) {
    case qpfErrIncomplete:
        MessageBoxPrintf("%s", "Error!", MB_ICONEXCLAMATION, IncompleteText);
        break;
    case qpfErrNoBegin:
        MessageBoxPrintf("The program has no Begin block on its main page and cannot be built.", "Error!",
                         MB_ICONEXCLAMATION);
        break;
    case qpfErrIO:
        MessageBoxPrintf("%s could not be written.", "Error!", MB_ICONEXCLAMATION, target.filename().c_str());
        break;
    default:
        MessageBoxPrintf("%s was not built (engine code %d).", "Error!", MB_ICONEXCLAMATION,
                         target.filename().c_str(), code);
        break;
    }
}

fs::path Beside(const Program& program, const char* extension)
{
    return fs::path(program.FilePath()).replace_extension(extension);
}

// The run file of a complete program; the engine says "Built ..." in the status line.
void BuildRunFile(Program& program)
{
    if (!program.ArePagesFinished(0)) {
        MessageBoxPrintf("%s", "Error!", MB_ICONEXCLAMATION, IncompleteText);
        return;
    }
    program.Activate();
    const int code = qpfBuildProgram(program.FilePath(), program.properties.customerId, program.properties.appId, 0,
                                     nullptr, 0, 0, 0);
    if (code != qpfOK)
        ReportBuildFailure(code, Beside(program, ".run"));
}

bool HasSuperBlocks(const Program& program)
{
    return std::any_of(program.pages.begin(), program.pages.end(),
                       [](const Page* p) { return p->type == SuperBlockPageType; });
}

} // namespace

void UIMDIFrame::CmBuild()
{
    if (Program* program = SavedProgram(*this))
        BuildRunFile(*program);
}

void UIMDIFrame::CmBuildLibrary()
{
    Program* program = SavedProgram(*this);
    if (!program)
        return;
    if (!program->ArePagesFinished(0) &&
        MessageBoxById(IncompleteLibraryQuestion, "Error!", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!HasSuperBlocks(*program)) {
        MessageBoxById(NoSuperBlocksMessage, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    program->Activate();
    const int code = qpfBuildLibrary(program->FilePath());
    if (code != qpfOK)
        ReportBuildFailure(code, Beside(*program, ".rll"));
}

// Nothing is run here (the server runs programs); a run file older than the program file,
// or none, is offered to be built again.
void UIMDIFrame::CmRunProgram()
{
    Program* program = SavedProgram(*this);
    if (!program)
        return;
    const fs::path ed = program->FilePath(), run = Beside(*program, ".run");
    std::error_code ec;
    const auto runTime = fs::last_write_time(run, ec);
    const bool missing = static_cast<bool>(ec);
    if (!missing && runTime >= fs::last_write_time(ed, ec)) {
        const std::string text = "The run file " + run.filename().string() + " is up to date.";
        SetStatusText(text.c_str(), 1);
        return;
    }
    // The question names both files and would not fit a simple message box's 127 characters.
    const std::string question =
        missing ? "There is no run file " + run.filename().string() + " for " + ed.filename().string() +
                      ".\nWould you like to build the program?"
                : "The Run File You Requested To Run, " + run.filename().string() +
                      ", Is Older Than Its Coresponding Ed File, " + ed.filename().string() +
                      ".Would You Like To Rebuild The Program?";
    if (::MessageBox(GetHandle(), question.c_str(), "Quillmaker", MB_YESNO | MB_ICONQUESTION) == IDYES)
        BuildRunFile(*program);
}
