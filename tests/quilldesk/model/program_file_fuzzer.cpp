// libFuzzer over the program-file loader, engine part included: whatever the bytes, a load
// must end (with a program or without) and leave nothing dangling, also once its objects
// are deleted one by one. The first byte picks the answers the user gives to the problem
// questions.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "model/lslog.h"
#include "model/modelhooks.h"
#include "model/uifile.h"
#include "model/uiprog.h"

namespace {

class Answers : public LoadSaveQuestion {
public:
    int Ask(short* answerMode, const std::string&) override
    {
        if (tickBox)
            *answerMode = LoadSaveGoOn;
        return goOn;
    }
    int goOn = 1;
    bool tickBox = false;
};

// Message boxes are the window layer's business, not the loader's: keep them quiet.
class QuietHooks : public ModelHooks {
public:
    void ShowMessage(int, const char*, UINT) override {}
};

struct Setup {
    Answers answers;
    QuietHooks hooks;
    std::string path;
    Setup()
    {
        IconInfoTable current = nullptr, old = nullptr;
        qpfGetPowerBlockList(current, 0, 1, 1, 1, 1);
        qpfGetPowerBlockList(old, 1, 0, 0, 0, 0);
        BlockIconSet = new Icons(current);
        OldBlockIconSet = new Icons(old);
        SetLoadSaveQuestion(&answers);
        SetModelHooks(&hooks);
        SetLoadSaveLogPath("/dev/null");
        path = (std::filesystem::temp_directory_path() / ("quill-fuzz-" + std::to_string(getpid()) + ".ed")).string();
    }
    ~Setup() { std::remove(path.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    std::uint8_t mode = size ? data[0] : 0;
    setup.answers.goOn = mode & 1;
    setup.answers.tickBox = mode & 2;
    if (size) {
        ++data;
        --size;
    }
    std::FILE* f = std::fopen(setup.path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (Program* p = LoadProgramFile(setup.path.c_str())) {
        // A loaded program must save again.
        std::string again = setup.path + ".again";
        SaveProgramFile(again.c_str(), p);
        std::remove(again.c_str());
        // Deleting objects one by one reaches the engine (deleting the program does not):
        // an engine object two model objects share would be used after it was freed.
        for (Page* page : p->pages)
            while (!page->blocks.empty())
                page->RemovePowerBlock(page->blocks.front());
        while (p->pages.size() > 1)
            p->RemovePage(p->pages.front() == p->FindMainPage() ? p->pages.back() : p->pages.front());
        delete p;
    }
    return 0;
}
