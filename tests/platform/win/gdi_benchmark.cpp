// One BitBlt of an image of a page pane's size (800 x 600) from a memory device context into a
// window, beside one plain QPainter::drawImage of an image of that size onto another, in the
// same iteration, for the common raster operations and a monochrome source. Goal: the blit
// within 2 times the drawImage.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "../../side_by_side.h"

namespace {

constexpr int W = 800, H = 600;
constexpr double Goal = 2;

struct Scene {
    Scene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "BlitTarget";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "BlitTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr, nullptr, nullptr, nullptr);
        target = GetDC(window);
        HDC screen = GetDC(nullptr);
        source = CreateCompatibleDC(screen);
        colour = CreateCompatibleBitmap(screen, W, H);
        ReleaseDC(nullptr, screen);
        SelectObject(source, colour);
        mono = CreateCompatibleDC(source);
        monoBits = CreateBitmap(W, H, 1, 1, nullptr);
        SelectObject(mono, monoBits);
        // Something other than one colour in both.
        for (int i = 0; i < 40; ++i) {
            HBRUSH b = CreateSolidBrush(RGB(i * 6, 255 - i * 5, (i * 37) & 0xFF));
            RECT r{i * 20, i * 15, W - i * 7, H - i * 3};
            FillRect(source, &r, b);
            FillRect(mono, &r, b);
            DeleteObject(b);
        }
        brush = CreateSolidBrush(RGB(12, 200, 77));
        SelectObject(target, brush);
    }
    HWND window = nullptr;
    HDC target = nullptr, source = nullptr, mono = nullptr;
    HBITMAP colour = nullptr, monoBits = nullptr;
    HBRUSH brush = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Blit(benchmark::State& state, DWORD rop, bool monoSource)
{
    Scene& scene = TheScene();
    QImage from(W, H, QImage::Format_RGB32), onto(W, H, QImage::Format_RGB32);
    from.fill(Qt::white);
    onto.fill(Qt::black);
    SideBySide times;
    for (auto _ : state) {
        const double blit =
            SideBySide::Time([&] { BitBlt(scene.target, 0, 0, W, H, monoSource ? scene.mono : scene.source, 0, 0, rop); });
        const double draw = SideBySide::Time([&] {
            QPainter p(&onto);
            p.drawImage(0, 0, from);
        });
        times.Add(blit, draw);
    }
    times.Report(state, "blit", "drawImage", Goal);
}

BENCHMARK_CAPTURE(Blit, SRCCOPY, SRCCOPY, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, SRCCOPY_monochrome, SRCCOPY, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, SRCINVERT, SRCINVERT, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, SRCAND, SRCAND, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, SRCPAINT, SRCPAINT, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, PATCOPY, PATCOPY, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, PATINVERT, PATINVERT, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, DSTINVERT, DSTINVERT, false)->Unit(benchmark::kMicrosecond);

} // namespace
