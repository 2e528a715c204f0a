// quillrc: compiles resource scripts into a C++ source holding the module's resource table.
//   quillrc -o out.cpp [--depfile out.d] [-I dir]... script.rc...
// On an error it prints "file:line: error: message" and exits with 1, failing the build.
#include "compiler.h"
#include "emit.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Written beside and renamed, so a failed run never leaves half a file for the compiler.
bool writeFile(const std::string& path, const std::string& content) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!(out << content) || !out.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

int usage() {
    std::cerr << "usage: quillrc -o out.cpp [--depfile out.d] [-I dir]... script.rc...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, depfile;
    std::vector<std::string> includes, scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "-o" || a == "--depfile" || a == "-I") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "-o") output = v;
            else if (a == "--depfile") depfile = v;
            else includes.push_back(v);
        } else if (a.rfind("-I", 0) == 0 && a.size() > 2) {
            includes.push_back(a.substr(2));
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            scripts.push_back(a);
        }
    }
    if (output.empty()) return usage();
    try {
        quillrc::Compiled compiled = quillrc::compile(scripts, includes);
        if (!writeFile(output, quillrc::emitCpp(compiled))) {
            std::cerr << "quillrc: cannot write " << output << "\n";
            return 1;
        }
        if (!depfile.empty() && !writeFile(depfile, quillrc::emitDepfile(output, compiled.files))) {
            std::cerr << "quillrc: cannot write " << depfile << "\n";
            return 1;
        }
    } catch (const quillrc::CompileError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
