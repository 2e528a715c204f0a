// Stands in for the designer in the launch tests: records what it was started with (its
// arguments, its command line as the system shows it, its environment, the descriptors it
// inherited) and the session it read from the hand-over pipe, into the file QUILLGATE_RECORD
// names, then ends.
#include <session_handover.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Visible(std::string text) {
    for (char& c : text)
        if (c == '\0') c = '|';
    return text;
}

// "fd=N:target" for every open descriptor but the one reading the folder.
std::string Descriptors() {
    std::string lines;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return "fd=unreadable\n";
    while (dirent* e = readdir(folder)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(folder)) continue;
        char target[512] = {};
        ssize_t n = readlink((std::string("/proc/self/fd/") + e->d_name).c_str(), target, sizeof target - 1);
        lines += std::string("fd=") + e->d_name + ":" + (n > 0 ? std::string(target, n) : "?") + "\n";
    }
    closedir(folder);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const char* record = std::getenv("QUILLGATE_RECORD");
    if (!record) return 2;
    const std::string inherited = Descriptors();
    std::string contextId, encodedPassword;
    bool handedOver = quillgate::ReadSessionHandover(contextId, encodedPassword);
    std::ofstream out(std::string(record) + ".tmp");
    out << "argc=" << argc << "\n";
    for (int i = 0; i < argc; ++i) out << "argv=" << argv[i] << "\n";
    out << "cmdline=" << Visible(ReadAll("/proc/self/cmdline")) << "\n";
    out << "environ=" << Visible(ReadAll("/proc/self/environ")) << "\n";
    out << inherited;
    out << "handover=" << (handedOver ? "yes" : "no") << "\n";
    out << "contextid=" << contextId << "\n";
    out << "encodedpassword=" << encodedPassword << "\n";
    out.close();
    std::rename((std::string(record) + ".tmp").c_str(), record);
    return 0;
}
