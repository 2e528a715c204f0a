/*
 * Keeps the list of systems in memory and converts it to and from a text file of "[system]"
 * sections with key=value lines. The constructor loads the file once; lookups and changes then
 * touch only the list, and nothing reaches the disk until Write is called. Load and Write must
 * agree on the key names, and Escape and Unescape must stay inverses. The two static checks answer
 * a caller's question about a name through an untyped pointer.
 */
#include "quillinfo/systems_repository.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Keeps each value on one line. A raw line break in a comment would end the value, and the rest
// would be read as further lines, even as a new section.
std::string Escape(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Reads the escapes in pairs from the left, so a doubled backslash followed by n gives one
// backslash and the letter n, not a line break. A lone backslash at the end is kept as it is.
std::string Unescape(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char n = value[++i];
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}

// The whole text must be a number: "636" gives 636, while "636x" and an empty text give the
// fallback.
int ToInt(const std::string& text, int fallback) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 && !text.empty() ? static_cast<int>(v) : fallback;
}

// Creates each folder above the last slash, outermost first. Results are ignored, since most
// folders usually exist already; a real failure shows when Write makes its temporary file.
void MakeFolders(const std::string& path) {
    for (std::size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
        mkdir(path.substr(0, at).c_str(), 0700);
}

}  // namespace

std::string CSystemsRepository::DefaultPath(int kind) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over, as the XDG convention asks, and the home folder
    // is used.
    if (config && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return base + "/quillmaker/systems-" + std::to_string(kind) + ".conf";
}

CSystemsRepository::CSystemsRepository(int kind) : CSystemsRepository(kind, DefaultPath(kind)) {}

CSystemsRepository::CSystemsRepository(int kind, std::string path) : kind_(kind), path_(std::move(path)) { Load(); }

// A file that cannot be opened gives an empty list without an error, which is the normal state on
// first use.
void CSystemsRepository::Load() {
    systems_.clear();
    std::ifstream in(path_);
    if (!in) return;
    CSystemInfo* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "[system]") {
            systems_.emplace_back();
            // Taken afresh after each insertion, because growing the vector may move the records
            // and leave an older pointer dangling.
            current = &systems_.back();
            continue;
        }
        // Splits at the first equals sign, so a value may contain others: "comments=a=b" gives
        // "a=b". Lines before the first section, or without the sign, are skipped, and so are
        // unknown keys.
        auto eq = line.find('=');
        if (!current || eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = Unescape(line.substr(eq + 1));
        CSystemInfo& s = *current;
        if (key == "name") s.name = value;
        else if (key == "address") s.serverAddress = value;
        else if (key == "host_name") s.hostName = value;
        else if (key == "reserved") s.reserved = value;
        else if (key == "connection") s.connectionType = ToInt(value, CSystemInfo::kLan);
        else if (key == "contact") s.contact = value;
        else if (key == "location") s.location = value;
        else if (key == "comments") s.comments = value;
        else if (key == "dialup_entry") s.dialUpEntry = value;
        else if (key == "dialup_password") s.dialUpPassword = value;
        else if (key == "dialup_user") s.dialUpUserName = value;
        else if (key == "ssl_level") s.sslLevel = ToInt(value, 0);
        else if (key == "ssl_port") s.sslPort = ToInt(value, 0);
    }
    // A record without a name cannot be found again; it is dropped.
    std::erase_if(systems_, [](const CSystemInfo& s) { return s.name.empty(); });
}

bool CSystemsRepository::GetByName(const std::string& name, CSystemInfo& record) const {
    for (const auto& s : systems_)
        if (s.name == name) {
            record = s;
            return true;
        }
    return false;
}

void CSystemsRepository::ForEach(void* user, int (*fn)(void*, const CSystemInfo&, void*), void* context) const {
    for (const auto& s : systems_)
        if (!fn(user, s, context)) return;
}

// Replacing keeps the system's place in the list, and a new one goes to the end. ForEach and the
// file follow that order.
bool CSystemsRepository::Set(const CSystemInfo& record) {
    if (record.name.empty()) {
        lastError_ = "A system without a name cannot be stored.";
        return false;
    }
    for (auto& s : systems_)
        if (s.name == record.name) {
            s = record;
            return true;
        }
    systems_.push_back(record);
    return true;
}

bool CSystemsRepository::DeleteByName(const std::string& name) {
    auto before = systems_.size();
    std::erase_if(systems_, [&](const CSystemInfo& s) { return s.name == name; });
    if (systems_.size() == before) {
        lastError_ = "No system is named \"" + name + "\".";
        return false;
    }
    return true;
}

bool CSystemsRepository::Write() {
    std::ostringstream out;
    out << "# Known server systems (kind " << kind_ << "). Holds dial-up passwords: keep it private.\n";
    for (const auto& s : systems_) {
        out << "[system]\n"
            << "name=" << Escape(s.name) << "\naddress=" << Escape(s.serverAddress)
            << "\nhost_name=" << Escape(s.hostName) << "\nreserved=" << Escape(s.reserved)
            << "\nconnection=" << s.connectionType << "\ncontact=" << Escape(s.contact)
            << "\nlocation=" << Escape(s.location) << "\ncomments=" << Escape(s.comments)
            << "\ndialup_entry=" << Escape(s.dialUpEntry) << "\ndialup_password=" << Escape(s.dialUpPassword)
            << "\ndialup_user=" << Escape(s.dialUpUserName) << "\nssl_level=" << s.sslLevel
            << "\nssl_port=" << s.sslPort << "\n";
    }
    std::string text = out.str();
    MakeFolders(path_);
    // The temporary sits in the same folder as the target, because rename cannot move a file
    // across file systems.
    std::string temp = path_ + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        lastError_ = "Could not write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd, 0600);
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The call stands before "&& ok" so that the sync, and the close below, run even after a
    // failed write. The data must be on disk before the rename, or a crash could leave an
    // incomplete file under the final name.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path_.c_str()) != 0) {
        lastError_ = "Could not write " + path_ + ": " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    // The rename is made durable with the folder.
    std::string folder = path_.substr(0, path_.rfind('/'));
    // A failure here is not reported, since the new file is already in place.
    int dir = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Also answers 0 for a null repository, so the name is then refused.
int CSystemsRepository::IsNotExist(void* user, const CSystemInfo& record) {
    auto* repository = static_cast<const CSystemsRepository*>(user);
    CSystemInfo found;
    return repository && !repository->GetByName(record.name, found) ? 1 : 0;
}

int CSystemsRepository::IsNotHeldByOther(void* user, const CSystemInfo& record) {
    auto* check = static_cast<const EditCheck*>(user);
    if (!check || !check->repository) return 0;
    // Must come before the lookup, which would find the edited system itself and refuse its
    // unchanged name.
    if (record.name == check->oldName) return 1;
    CSystemInfo found;
    return check->repository->GetByName(record.name, found) ? 0 : 1;
}
