/*
 * Lists, checks, dials and edits dial-up connections by running nmcli and nm-connection-editor as
 * child processes. The nmcli path is looked up on first need and kept in nmcli_ for later calls.
 * Each operation ends in Fail or Succeed, directly or through a helper that already did so, so
 * retCode_ and errorText_ describe the latest call. Dialling and editing first confirm that the
 * entry exists.
 */
#include "quillkit/ras.h"

#include "quillkit/spawn.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

constexpr DWORD kNotAvailable = 711;  // the dial-up service cannot be used
constexpr DWORD kEntryNotFound = 623;
constexpr DWORD kFailed = 629;

// NetworkManager's connection types that dial.
bool IsDialUpType(const std::string& type) {
    return type == "gsm" || type == "cdma" || type == "pppoe" || type == "bluetooth";
}

// "a\:b:gsm" -> {"a:b", "gsm"}: nmcli's terse form escapes ":" and "\" in values.
std::vector<std::string> TerseFields(const std::string& line) {
    // Starting with one empty field means that an empty line still gives one field, and "a::b"
    // gives three with the middle one empty.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The increment steps over the escaped character, so an escaped colon does not split the
        // field. A lone backslash at the end of the line is kept as it is.
        if (line[i] == '\\' && i + 1 < line.size()) fields.back() += line[++i];
        else if (line[i] == ':') fields.emplace_back();
        else fields.back() += line[i];
    }
    return fields;
}

}  // namespace

// The constant false lets a caller record the failure and return it in one statement.
bool CRAS::Fail(DWORD code, const std::string& text) {
    retCode_ = code;
    errorText_ = text;
    return false;
}

bool CRAS::Succeed() {
    retCode_ = 0;
    errorText_.clear();
    return true;
}

bool CRAS::Initialize() {
    nmcli_ = quillkit::FindProgram("nmcli");
    if (nmcli_.empty())
        return Fail(kNotAvailable, "Dial-up networking is not available on this computer (NetworkManager's nmcli is not installed).");
    return Succeed();
}

bool CRAS::EnumEntries(std::vector<std::string>& names) {
    names.clear();
    // The search is repeated while the path is unknown, so an nmcli installed later is found by
    // the next call. On failure Initialize has already set the code and text.
    if (nmcli_.empty() && !Initialize()) return false;
    std::string out;
    // RunAndWait collects error output too, so after a failure `out` holds nmcli's own message.
    if (quillkit::RunAndWait({nmcli_, "-t", "-f", "NAME,TYPE", "connection", "show"}, &out) != 0)
        return Fail(kFailed, "The dial-up entries could not be read: " + out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto fields = TerseFields(line);
        // The size test guards fields[1] against a line with no colon.
        if (fields.size() >= 2 && IsDialUpType(fields[1])) names.push_back(fields[0]);
    }
    return Succeed();
}

bool CRAS::GetEntryProperties(const std::string& entry) {
    if (nmcli_.empty() && !Initialize()) return false;
    std::string out;
    if (entry.empty() || quillkit::RunAndWait({nmcli_, "-t", "connection", "show", "id", entry}, &out) != 0)
        return Fail(kEntryNotFound, "The dial-up entry \"" + entry + "\" does not exist.");
    return Succeed();
}

bool CRAS::Dial(const std::string& entry, const std::string& userName, const std::string& password) {
    if (nmcli_.empty() && !Initialize()) return false;
    // An unknown entry is reported before any credentials are written to disk.
    if (!GetEntryProperties(entry)) return false;
    std::vector<std::string> args = {nmcli_, "connection", "up", "id", entry};
    std::string passwordFile;
    if (!password.empty() || !userName.empty()) {
        // The secrets go through a private file that only this call reads.
        const char* tmp = std::getenv("TMPDIR");
        passwordFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/quill-dial-XXXXXX";
        // mkstemp replaces the X characters in place, which is why it gets the string's writable
        // buffer, and creates the file for its owner only.
        int fd = mkstemp(passwordFile.data());
        if (fd < 0) return Fail(kFailed, "The dial-up password could not be handed to the dialler.");
        std::string text;
        // The entry's type is not looked up here, so the credentials are written once for each
        // setting: a password alone gives three lines.
        for (const char* setting : {"gsm", "cdma", "pppoe"}) {
            if (!userName.empty()) text += std::string(setting) + ".username:" + userName + "\n";
            if (!password.empty()) text += std::string(setting) + ".password:" + password + "\n";
        }
        bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!written) {
            unlink(passwordFile.c_str());
            return Fail(kFailed, "The dial-up password could not be handed to the dialler.");
        }
        args.push_back("passwd-file");
        args.push_back(passwordFile);
    }
    std::string out;
    int rc = quillkit::RunAndWait(args, &out);
    // The file must exist while nmcli runs. It is removed before the result is tested, so a failed
    // dial leaves none behind.
    if (!passwordFile.empty()) unlink(passwordFile.c_str());
    if (rc != 0) return Fail(kFailed, "The connection \"" + entry + "\" could not be dialled: " + out);
    return Succeed();
}

bool CRAS::CreatePhonebookEntry(HWND) {
    std::string editor = quillkit::FindProgram("nm-connection-editor");
    if (editor.empty()) return Fail(kNotAvailable, "No connection editor is installed (nm-connection-editor).");
    if (quillkit::RunAndWait({editor, "--create", "--type=gsm"}) != 0) return Fail(kFailed, "No dial-up entry was made.");
    return Succeed();
}

bool CRAS::EditPhonebookEntry(HWND, const std::string& entry) {
    std::string editor = quillkit::FindProgram("nm-connection-editor");
    if (editor.empty()) return Fail(kNotAvailable, "No connection editor is installed (nm-connection-editor).");
    if (!GetEntryProperties(entry)) return false;
    // The editor names a connection by its UUID.
    std::string uuid;
    // nmcli_ is set by now, because GetEntryProperties succeeds only after finding it.
    if (quillkit::RunAndWait({nmcli_, "-g", "connection.uuid", "connection", "show", "id", entry}, &uuid) != 0)
        return Fail(kEntryNotFound, "The dial-up entry \"" + entry + "\" does not exist.");
    // The output ends in a line break, which would otherwise become part of the --edit argument.
    // Without one, npos keeps the whole text.
    uuid = uuid.substr(0, uuid.find_first_of("\r\n"));
    if (quillkit::RunAndWait({editor, "--edit=" + uuid}) != 0) return Fail(kFailed, "The dial-up entry was not changed.");
    return Succeed();
}
