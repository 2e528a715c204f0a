// A full paint of a page pane (the whole client invalidated and painted as a paint message
// paints it: erase, page grid, display objects) at each of the 11 zoom levels, beside one
// plain QPainter::drawImage of an image of the pane's size onto another, in the same
// iteration. Goal: the paint within 10 times the drawImage.
//
// Two pages, 25 blocks wide, each block's first output led to its right neighbour: one of
// 500 blocks (20 rows) and one of 20,000 (800 rows, lines in the first 20 rows only, so
// that it opens in seconds whatever routing costs). The pane shows the top-left corner of
// each, so both show the same blocks and lines: the paint must not grow with the page.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "../../side_by_side.h"

#include "canvas/canvaspanes.h"
#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <win/testing.h>

#include "../temp_home.h"

namespace {

constexpr double Goal = 10;

struct Scene {
    Scene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        InstallCanvasPanes();
        app = std::make_unique<UIApp>("Quillmaker", nullptr, nullptr, "", SW_SHOW);
        app->InitInstance();
        win::test::ProcessEvents();
        // The main window as large as a common screen.
        ::MoveWindow(app->GetMainFrame()->GetHandle(), 0, 0, 1280, 800, TRUE);
        win::test::ProcessEvents();
        small = OpenPage("small.ed", 500);
        large = OpenPage("large.ed", 20000);
    }
    EditChild* OpenPage(const char* name, int count)
    {
        constexpr int columns = 25, linedRows = 20;
        auto* program = new Program((dir.root + "/" + name).c_str(), 0);
        auto* page = new Page(program, "Main", MainPageType, 0);
        program->AddPage(page);
        page->AddSubPageBlocks(MainPageType);
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(393);
        std::vector<PowerBlock*> blocks;
        for (int i = 0; i < count; ++i) {
            int retry = 0;
            page->Activate();
            auto* b = new PowerBlock(page, ("B" + std::to_string(i)).c_str(), icon->info, icon, 34 + (i % columns) * 340,
                                     68 + (i / columns) * 170, retry);
            page->AddPowerBlock(b);
            blocks.push_back(b);
        }
        for (int i = 0; i + 1 < columns * linedRows; ++i)
            if (i % columns != columns - 1)
                blocks[std::size_t(i)]->AddGoto(blocks[std::size_t(i) + 1],
                                                blocks[std::size_t(i)]->gotoBlocks.at(0)->outputName.c_str(), 0);
        EditMDI* window = app->GetMainFrame()->OpenPageWindow(program, page);
        win::test::ProcessEvents();
        return window ? dynamic_cast<EditChild*>(window->FindPane(PanePage)) : nullptr;
    }
    TempHome dir{"quill-paint"};
    std::unique_ptr<UIApp> app;
    EditChild* small = nullptr;
    EditChild* large = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void PaintAtZoom(benchmark::State& state, EditChild* pane)
{
    if (!pane) {
        state.SkipWithError("no page pane");
        return;
    }
    // The page window in front, filling the main window as a page window opens.
    UIMDIFrame* frame = TheScene().app->GetMainFrame();
    frame->ActivatePageWindow(frame->FindPageWindow(pane->GetPage()));
    win::test::ProcessEvents();
    const int step = static_cast<int>(state.range(0));
    pane->SetZoom(ZoomOfStep(step), step);
    pane->ScrollTo(0, true);
    pane->ScrollTo(0, false);
    const HWND hwnd = pane->GetHandle();
    ::UpdateWindow(hwnd);
    const TRect client = pane->GetClientRect();
    QImage source(client.Width(), client.Height(), QImage::Format_RGB32), target(source.size(), QImage::Format_RGB32);
    source.fill(Qt::white);
    target.fill(Qt::black);
    SideBySide times;
    for (auto _ : state) {
        const double paint = SideBySide::Time([&] {
            ::InvalidateRect(hwnd, nullptr, TRUE);
            ::UpdateWindow(hwnd);
        });
        const double draw = SideBySide::Time([&] {
            QPainter p(&target);
            p.drawImage(0, 0, source);
        });
        times.Add(paint, draw);
    }
    state.counters["zoom"] = ZoomOfStep(step);
    state.counters["width"] = client.Width();
    state.counters["height"] = client.Height();
    state.counters["objects"] = [&] {
        std::size_t n = 0;
        for (int layer = 0; layer < ObjectChild::LayerCount; ++layer)
            n += pane->Layer(layer).size();
        return static_cast<double>(n);
    }();
    times.Report(state, "paint", "drawImage", Goal);
}

void BM_PaintPage500(benchmark::State& state) { PaintAtZoom(state, TheScene().small); }
void BM_PaintPage20000(benchmark::State& state) { PaintAtZoom(state, TheScene().large); }
BENCHMARK(BM_PaintPage500)->DenseRange(1, 11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage20000)->DenseRange(1, 11)->Unit(benchmark::kMillisecond);

} // namespace
