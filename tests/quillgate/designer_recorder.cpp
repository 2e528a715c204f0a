// Stands in for the designer in the launch tests: records what it was started with (its
// arguments, its command line as the system shows it, its environment) and the session it read
// from the hand-over pipe, into the file QUILLGATE_RECORD names, then ends.
#include <session_handover.h>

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

}  // namespace

int main(int argc, char** argv) {
    const char* record = std::getenv("QUILLGATE_RECORD");
    if (!record) return 2;
    std::string contextId, encodedPassword;
    bool handedOver = quillgate::ReadSessionHandover(contextId, encodedPassword);
    std::ofstream out(std::string(record) + ".tmp");
    out << "argc=" << argc << "\n";
    for (int i = 0; i < argc; ++i) out << "argv=" << argv[i] << "\n";
    out << "cmdline=" << Visible(ReadAll("/proc/self/cmdline")) << "\n";
    out << "environ=" << Visible(ReadAll("/proc/self/environ")) << "\n";
    out << "handover=" << (handedOver ? "yes" : "no") << "\n";
    out << "contextid=" << contextId << "\n";
    out << "encodedpassword=" << encodedPassword << "\n";
    out.close();
    std::rename((std::string(record) + ".tmp").c_str(), record);
    return 0;
}
