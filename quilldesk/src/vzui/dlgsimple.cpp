/*
 * Runs small modal dialogs whose results go back through buffers the caller owns. In each,
 * TransferData fills the controls on tdSetData and copies them out on tdGetData, which OWL sends
 * on OK only after CanClose has agreed. Saving under a new name takes more steps: CanClose stages
 * the description in a temporary file, AskSaveProgramName returns the name, the caller saves, and
 * FinishSaveProgramName renames the staged file into place or removes it. One pending record,
 * shared by these functions, links the steps.
 */
#include "vzui/dlgsimple.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <owl/module.h>
#include <windows.h>

#include "vzcommon/msgbox.h"
#include "vzcommon/progdir.h"
#include "vzui/dialogrules.h"

namespace {

constexpr int kFileList = 101, kNameEdit = 100, kDescriptionEdit = 102;
constexpr int kBlockNameEdit = 101;
constexpr int kCurrentZoom = 204, kNewZoom = 205;
constexpr int kAboutText = 102;
constexpr const char* kProductKey = "SOFTWARE\\Corvan\\Tessavone\\Quillmaker";
constexpr const char* kBuildVersion = QUILL_BUILD_VERSION;

// File names are appended directly to this folder, so it has to end with a separator. An empty
// result makes StageDescription fail.
std::string ProgramFolder()
{
    char dir[VZ_MAX_PATH] = "";
    if (!GetProgDir(dir))
        GetDefaultProgDir(dir);
    return dir;
}

// The description waiting for its program's save: the staged file and where it goes.
struct PendingDescription {
    // An empty staged path means nothing is waiting; name is the program name without ".ed", which
    // FinishSaveProgramName compares.
    std::string staged, target, name;
};
PendingDescription& Pending()
{
    static PendingDescription pending;
    return pending;
}

// Removes the staged file as well as the record, so an abandoned save leaves no temporary file
// behind.
void DropPending()
{
    if (!Pending().staged.empty())
        std::remove(Pending().staged.c_str());
    Pending() = {};
}

// Writes the description beside the program's files under a temporary name.
bool StageDescription(const char* name, const char* text)
{
    // Only one description can wait at a time, so an earlier staged one goes first.
    DropPending();
    std::string folder = ProgramFolder();
    if (folder.empty())
        return false;
    // The temporary file lies in the target's folder, so the later rename stays on one file system
    // and replaces the old description in one step. mkstemp overwrites the six X's in place,
    // leaving the real file name in staged.
    std::string staged = folder + "." + name + ".dsc-XXXXXX";
    int fd = mkstemp(staged.data());
    if (fd < 0)
        return false;
    std::size_t remaining = std::strlen(text) + 1; // the file holds the text and its NUL
    bool ok = true;
    while (ok && remaining > 0) {
        // write may take only part of the text, so the loop advances by what was written. An
        // interrupted call is retried; any other result of zero or less ends the loop as a
        // failure.
        ssize_t n = ::write(fd, text, remaining);
        if (n > 0) {
            text += n;
            remaining -= std::size_t(n);
        } else if (!(n < 0 && errno == EINTR)) {
            ok = false;
        }
    }
    // A description gets the usual permissions, not the temporary file's private ones.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // The call stands before "&& ok" so that the file is synced and closed even after a failed
    // write. A late error from either also counts as failure.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        std::remove(staged.c_str());
        return false;
    }
    Pending() = {staged, folder + name + ".dsc", name};
    return true;
}

// Builds "name, tab, description" from a program path: "invoice.ed" has 10 characters, so the
// first 7 give "invoice". The description is the first line of the .dsc file beside it, at most 79
// characters, and stays empty if that file can't be opened.
std::string ListLine(const std::string& path)
{
    std::string file = path.substr(path.find_last_of('/') + 1);
    std::string name = file.size() > 3 ? file.substr(0, file.size() - 3) : file;
    std::string description;
    std::string dsc = path.substr(0, path.size() - 3) + ".dsc";
    if (std::FILE* f = std::fopen(dsc.c_str(), "rb")) {
        char line[80] = "";
        if (std::fgets(line, sizeof line, f))
            description = line;
        std::fclose(f);
    }
    description = description.substr(0, description.find_first_of("\r\n"));
    return name + "\t" + description;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TSaveProgramDialog, TBaseDialog)
EV_CHILD_NOTIFY(kFileList, LBN_DBLCLK, ListDoubleClicked),
END_RESPONSE_TABLE;

TSaveProgramDialog::TSaveProgramDialog(TWindow* parent, char* name)
    : TBaseDialog(parent, "SAVEAS"), files_(new TListBox(this, kFileList)), name_(new TEdit(this, kNameEdit, 9)),
      description_(new TEdit(this, kDescriptionEdit, 80)), nameBuffer_(name)
{
    if (nameBuffer_)
        nameBuffer_[0] = '\0';
    SetHelpKey("Save Application");
}

bool TSaveProgramDialog::IsValidName(const char* name) { return IsValidProgramName(name); }

void TSaveProgramDialog::TransferData(TTransferDirection direction)
{
    if (direction == tdSetData) {
        // The tab inside each ListLine entry jumps to this stop, which lines the descriptions up
        // in a column.
        const int stop = 76;
        files_->SetTabStops(1, &stop);
        files_->ClearList();
        char path[VZ_MAX_PATH];
        for (int more = FindFirstProgramFile(path); more; more = FindNextProgramFile(path))
            files_->AddString(ListLine(path).c_str());
        name_->SetText(nameBuffer_ ? nameBuffer_ : "");
        description_->SetText(descriptionBuffer_);
        CenterWindowOnParent(GetHandle());
    } else if (direction == tdGetData && nameBuffer_) {
        name_->GetText(nameBuffer_, 9);
        description_->GetText(descriptionBuffer_, sizeof descriptionBuffer_);
    }
}

void TSaveProgramDialog::ListDoubleClicked()
{
    std::string line = files_->GetSelString();
    // Takes the text before the tab, at most 8 characters: "invoice\tMonthly" gives "invoice".
    // Without a tab, find returns npos and the limit of 8 applies.
    std::string name = line.substr(0, std::min(line.find('\t'), std::size_t(8)));
    name_->SetText(name.c_str());
}

bool TSaveProgramDialog::CanClose()
{
    // The controls are read directly because the dialog's buffers are filled only after this
    // method returns true.
    char name[9] = "", description[80] = "";
    name_->GetText(name, sizeof name);
    description_->GetText(description, sizeof description);
    if (!IsValidName(name)) {
        WindowMessageBoxPrintf(GetHandle(), "Invalid filename.", "Quillmaker", MB_OK | MB_ICONSTOP);
        return false;
    }
    if (ProgramDescriptionExists(name)) {
        int answer = BWCCMessageBox(GetHandle(), "That file already exists. Do you wish to overwrite it?", "Warning",
                                    MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (answer == IDCANCEL) {
            // Cancel gives up the whole dialog: the posted command closes it after this attempt
            // has been refused. No merely returns, so the user can type another name.
            PostMessage(WM_COMMAND, IDCANCEL, 0);
            return false;
        }
        if (answer != IDYES)
            return false;
        // Nothing of the old program is deleted: its files are replaced once the new ones exist.
    }
    // Staging comes last, so a refused name or a declined overwrite leaves no file.
    if (!StageDescription(name, description)) {
        WindowMessageBoxPrintf(GetHandle(), "Could not create the file.", "Quillmaker", MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

int AskSaveProgramName(char* name)
{
    char chosen[9] = "";
    TWindow* main = TWindow::GetWindowPtr(VZGetMainWindow());
    TSaveProgramDialog dialog(main, chosen);
    if (dialog.Execute() != IDOK) {
        DropPending();
        return 0;
    }
    // With at most 8 characters the result needs 8 + 3 + 1 = 12 bytes, within the 13 the caller's
    // buffer must offer.
    std::snprintf(name, 13, "%s.ed", chosen);
    return 1;
}

void FinishSaveProgramName(const char* name, bool saved)
{
    PendingDescription& p = Pending();
    std::string plain = name ? name : "";
    // Undoes the ".ed" that AskSaveProgramName added: "invoice.ed" becomes "invoice" again and can
    // match the pending name.
    if (plain.size() > 3 && plain.compare(plain.size() - 3, 3, ".ed") == 0)
        plain.erase(plain.size() - 3);
    // A save under a different name must not install this description, so the staged file is
    // dropped.
    if (p.staged.empty() || plain != p.name) {
        DropPending();
        return;
    }
    // After a successful rename the staged path no longer exists, so clearing the record is
    // enough. If the save or the rename failed, the staged file is deleted.
    if (saved && std::rename(p.staged.c_str(), p.target.c_str()) == 0)
        Pending() = {};
    else
        DropPending();
}

TNamePBDialog::TNamePBDialog(TWindow* parent, char* name, const char* caption, bool renaming)
    : TBaseDialog(parent, "NAMEPB"), edit_(new TEdit(this, kBlockNameEdit, 31)), name_(name),
      caption_(caption ? caption : "")
{
    SetHelpKey(renaming ? "Rename block" : "Add block");
}

void TNamePBDialog::SetupWindow()
{
    // The base call comes first because the caption can be set only on an existing window. An
    // empty caption keeps the template's title.
    TBaseDialog::SetupWindow();
    if (!caption_.empty())
        SetCaption(caption_.c_str());
}

void TNamePBDialog::TransferData(TTransferDirection direction)
{
    if (direction == tdSetData) {
        edit_->SetText(name_);
        CenterWindowOnParent(GetHandle());
    } else if (direction == tdGetData) {
        // Holds 30 characters and the terminator, matching the edit's limit and the caller's
        // buffer, which is written only on OK.
        char typed[31] = "";
        edit_->GetText(typed, sizeof typed);
        std::snprintf(name_, 31, "%s", TrimBlockName(typed).c_str());
    }
}

DEFINE_RESPONSE_TABLE1(TScaleDialog, TBaseDialog)
EV_CHILD_NOTIFY(kNewZoom, CBN_SELCHANGE, SelectionChanged),
END_RESPONSE_TABLE;

TScaleDialog::TScaleDialog(TWindow* parent, long* percent)
    : TBaseDialog(parent, "SCALE"), current_(new TEdit(this, kCurrentZoom, 10)), zoom_(new TComboBox(this, kNewZoom, 5)),
      percent_(percent)
{
    SetHelpKey("View Options");
}

bool TScaleDialog::ParseScale(const char* text)
{
    long ignored;
    // The :: is needed because the member of the same name hides the global function. Only the
    // verdict counts here; the parsed number is discarded.
    return ::ParseScale(text, ignored);
}

void TScaleDialog::TransferData(TTransferDirection direction)
{
    if (direction == tdSetData) {
        zoom_->ClearList();
        for (const char* level : {"50", "60", "70", "80", "90", "100"})
            zoom_->AddString(level);
        char text[16];
        std::snprintf(text, sizeof text, "%ld", *percent_);
        current_->SetText(text);
        zoom_->SetText(text);
    } else if (direction == tdGetData) {
        // CanClose has already accepted the entry when this runs, so the conversion does no
        // checking of its own.
        std::string text = zoom_->GetText().substr(0, 4);
        *percent_ = std::atol(text.c_str());
    }
}

void TScaleDialog::SelectionChanged()
{
    // Picking an entry puts its text in the edit field at once.
    zoom_->SetSelIndex(zoom_->GetSelIndex());
}

bool TScaleDialog::CanClose()
{
    if (ParseScale(zoom_->GetText().c_str()))
        return true;
    WindowMessageBoxPrintf(GetHandle(), "     Invalid Entry  \n    Please try again", "Quillmaker", MB_OK);
    return false;
}

std::string AboutVersionText(const char* build)
{
    char text[128];
    std::snprintf(text, sizeof text, "Quillmaker for Tessavone (Build %s)", build ? build : "");
    return text;
}

TAboutDialog::TAboutDialog(TWindow* parent) : TDialog(parent, "ABOUT", &GetProgramModule()), version_(new TStatic(this, kAboutText, 128)) {}

void TAboutDialog::SetupWindow()
{
    TDialog::SetupWindow();
    // The installed product's version from its key; where the key names none (or one too
    // long to be a version), the version this program was built as.
    char build[32] = "";
    HKEY key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // size goes in as the buffer's capacity. A longer value makes the query fail, and build is
        // then emptied so that the fallback applies.
        DWORD type = 0, size = sizeof build;
        if (RegQueryValueEx(key, "Quillmaker Version", nullptr, &type, reinterpret_cast<BYTE*>(build), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            build[0] = '\0';
        // Registry strings may be stored without a terminating NUL, so the last byte is forced to
        // be one.
        build[sizeof build - 1] = '\0';
        RegCloseKey(key);
    }
    version_->SetText(AboutVersionText(build[0] ? build : kBuildVersion).c_str());
}

void TAboutDialog::TransferData(TTransferDirection direction)
{
    if (direction == tdSetData)
        CenterWindowOnParent(GetHandle());
}

void ShowAboutDialog()
{
    // The dialog can live on the stack because Execute returns only once it has closed.
    TAboutDialog dialog(TWindow::GetWindowPtr(VZGetMainWindow()));
    dialog.Execute();
}
