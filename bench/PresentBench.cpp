// Handing a finished 1024x768 frame to the desktop window: shown 1:1 in a window, and scaled with
// bars to a full screen (the whole display). Needs a display; under a virtual X server:
//   Xvfb :91 -screen 0 1280x1024x24 &
//   DISPLAY=:91 taskset -c 2 ./bench_present --benchmark_repetitions=5
// Each row gives the wall time of one present on the cores it may use (pin it to one) and the
// CPU time of the whole process (every thread the window's renderer starts); the X server's own
// copy of the picture is its work, not ours. The label names the renderer that presents.
#include "tesk/_platform/SdlBackend.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrameW = 1024, kFrameH = 768;

std::vector<uint32_t> FramePixels()
{
    std::vector<uint32_t> px(size_t(kFrameW) * kFrameH);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    return px;
}

void Present(benchmark::State& state, bool fullScreen)
{
    if (!Fendle::SdlBackend::Available()) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    Fendle::SdlBackend window;
    if (!window.CreateMainWindow("present", kFrameW, kFrameH, fullScreen)) {
        state.SkipWithError("no window");
        return;
    }
    window.ShowWindow(Fendle::WindowBackend::Show::Normal);
    const std::vector<uint32_t> pixels = FramePixels();
    Fendle::WindowBackend::Frame frame;
    frame.pixels = pixels.data();
    frame.width = kFrameW;
    frame.height = kFrameH;
    frame.pitch = kFrameW;
    frame.source = Fendle::TRect<int>(0, 0, kFrameW, kFrameH);
    frame.destination = frame.source;
    auto* sdlWindow = static_cast<SDL_Window*>(window.NativeWindow());
    // Let the window reach its size before timing.
    for (int k = 0; k < 10; ++k) {
        window.PumpEvents([](uint32_t, uintptr_t, intptr_t) {});
        window.PresentFrame(frame);
    }
    for (auto _ : state)
        window.PresentFrame(frame);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    SDL_RendererInfo info{};
    if (SDL_Renderer* renderer = SDL_GetRenderer(sdlWindow))
        SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(std::string(info.name ? info.name : "?") + " " + std::to_string(w) + "x" + std::to_string(h));
    window.DestroyMainWindow();
}

void BM_PresentWindow(benchmark::State& state) { Present(state, false); }
void BM_PresentFullScreen(benchmark::State& state) { Present(state, true); }

} // namespace

BENCHMARK(BM_PresentWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

BENCHMARK_MAIN();
