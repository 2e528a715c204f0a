// Painting a generated page of 500 blocks (25 columns × 20 rows, each block's first output
// led to its right neighbour) at each of the 11 zoom levels, beside one BitBlt of a
// page-sized image into the same pane in the same iteration. Counters: paint and blit time
// per iteration (us) and paint / blit.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <filesystem>

#include "canvas/canvaspanes.h"
#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <win/testing.h>

namespace {

using Clock = std::chrono::steady_clock;

// A private settings folder for the run.
struct TempHome {
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-paint-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root = pattern;
        for (const char* sub : {"/config/quillmaker", "/runtime", "/data"})
            std::filesystem::create_directories(root + sub);
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }
    ~TempHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

struct Scene {
    Scene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        InstallCanvasPanes();
        app = std::make_unique<UIApp>("Quillmaker", nullptr, nullptr, "", SW_SHOW);
        app->InitInstance();
        win::test::ProcessEvents();
        auto* program = new Program((dir.root + "/big.ed").c_str(), 0);
        auto* page = new Page(program, "Main", MainPageType, 0);
        program->AddPage(page);
        page->AddSubPageBlocks(MainPageType);
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(393);
        std::vector<PowerBlock*> blocks;
        for (int i = 0; i < 500; ++i) {
            int retry = 0;
            page->Activate();
            auto* b = new PowerBlock(page, ("B" + std::to_string(i)).c_str(), icon->info, icon, 34 + (i % 25) * 340,
                                     68 + (i / 25) * 170, retry);
            page->AddPowerBlock(b);
            blocks.push_back(b);
        }
        for (int i = 0; i + 1 < 500; ++i)
            if (i % 25 != 24)
                blocks[std::size_t(i)]->AddGoto(blocks[std::size_t(i) + 1],
                                                blocks[std::size_t(i)]->gotoBlocks.at(0)->outputName.c_str(), 0);
        EditMDI* window = app->GetMainFrame()->OpenPageWindow(program, page);
        win::test::ProcessEvents();
        pane = dynamic_cast<EditChild*>(window->FindPane(PanePage));
    }
    TempHome dir;
    std::unique_ptr<UIApp> app;
    EditChild* pane = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_PaintPage(benchmark::State& state)
{
    Scene& scene = TheScene();
    EditChild* pane = scene.pane;
    if (!pane) {
        state.SkipWithError("no page pane");
        return;
    }
    const int step = static_cast<int>(state.range(0));
    pane->SetZoom(ZoomOfStep(step), step);
    HDC dc = pane->PaneDC();
    TRect client = pane->GetClientRect();
    // The page-sized image: what the pane shows, in device pixels.
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP image = ::CreateCompatibleBitmap(dc, client.Width(), client.Height());
    HGDIOBJ was = ::SelectObject(memory, image);
    ::PatBlt(memory, 0, 0, client.Width(), client.Height(), WHITENESS);
    const RECT whole = pane->DeviceToLogical(POINT{0, 0}, POINT{client.Width(), client.Height()});
    double paintUs = 0, blitUs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        pane->Paint(dc, whole);
        auto t1 = Clock::now();
        // The blit in device pixels: the mapping is set aside for it.
        const int saved = ::SaveDC(dc);
        ::SetMapMode(dc, MM_TEXT);
        ::SetWindowOrgEx(dc, 0, 0, nullptr);
        ::BitBlt(dc, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
        ::RestoreDC(dc, saved);
        auto t2 = Clock::now();
        paintUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        blitUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    ::SelectObject(memory, was);
    ::DeleteObject(image);
    ::DeleteDC(memory);
    const double n = static_cast<double>(state.iterations());
    state.counters["zoom"] = ZoomOfStep(step);
    state.counters["paint_us"] = paintUs / n;
    state.counters["blit_us"] = blitUs / n;
    state.counters["paint_per_blit"] = blitUs > 0 ? paintUs / blitUs : 0;
}
BENCHMARK(BM_PaintPage)->DenseRange(1, 11)->Unit(benchmark::kMillisecond);

} // namespace
