// Writes the program file a new application starts from: a main page with its Begin block.
// The build runs it once; an installation puts the file into the program folder as
// "default/default.ed" (the client-server library copies it for every new application made
// without a server) and the server's store keeps the same file for applications it creates.
//
//   quill-default-program FILE
#include "model/uifile.h"
#include "model/uiprog.h"

#include <quillcore.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quill-default-program FILE\n");
        return 2;
    }
    IconInfoTable current = nullptr;
    qpfGetPowerBlockList(current, 0, 1, 1, 1, 1);
    BlockIconSet = new Icons(current);

    // Written beside the target and renamed, so a half-written file never stands there.
    const std::filesystem::path target = argv[1];
    const std::filesystem::path partial = target.string() + ".part";
    auto* program = new Program(partial.string().c_str(), 0);
    auto* main = new Page(program, "Main", MainPageType, 0);
    program->AddPage(main);
    bool made = main->AddSubPageBlocks(MainPageType) && SaveProgramFile(partial.string().c_str(), program) == 1;
    delete program;
    std::error_code error;
    if (made) std::filesystem::rename(partial, target, error);
    if (!made || error) {
        std::filesystem::remove(partial, error);
        std::fprintf(stderr, "quill-default-program: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
