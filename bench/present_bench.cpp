// The present path beside the memory traffic it cannot avoid, in one run: one 1000 x 600 frame
// presented to the window (the byte shuffle into the window's frame buffer and the system's copy
// to the screen), the shuffle alone, and a plain copy of the frame as the reference (goal: the
// shuffle at about one copy). Run it under X (Xvfb) to measure X11's shared-memory path; without
// a display it presents through SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/PictureFit.h"
#include "platform/PixelRows.h"
#include "platform/SmoothScale.h"
#include "platform/Window.h"

namespace {

constexpr int WIDTH = 1000;
constexpr int HEIGHT = 600;
constexpr size_t PIXELS = static_cast<size_t>(WIDTH) * HEIGHT;

intptr_t benchProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return defaultWindowProc(window, message, wParam, lParam);
}

WindowHandle benchWindow() {
    static WindowHandle window = [] {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        registerWindowClass(moduleInstance(), "PresentBench", benchProc, 0);
        WindowHandle made =
            createWindow(moduleInstance(), "PresentBench", "present", WIDTH, HEIGHT);
        showWindow(made);
        return made;
    }();
    return window;
}

void BM_CopyFrame(benchmark::State& state) {
    std::vector<uint32_t> from(PIXELS, 0x00112233u), to(PIXELS);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), PIXELS * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PIXELS * 4));
}
BENCHMARK(BM_CopyFrame);

void BM_SwapRedBlue(benchmark::State& state) {
    std::vector<uint32_t> from(PIXELS, 0x00112233u), to(PIXELS);
    for (auto _ : state) {
        swapRedBlue(from.data(), to.data(), PIXELS);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PIXELS * 4));
}
BENCHMARK(BM_SwapRedBlue);

// A scaled frame: the smooth scale of a whole picture to w x h at each vector level (0 scalar,
// 1 SSE2, 2 AVX2), beside a plain copy of a frame of that size, the memory it must write.
void BM_SmoothScaleFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const auto level = static_cast<PixelLevel>(state.range(2));
    if (!pixelLevelSupported(level)) {
        state.SkipWithError("not on this processor");
        return;
    }
    std::vector<uint32_t> from(PIXELS), to(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < PIXELS; ++i)
        from[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    const SmoothScale scale(WIDTH, HEIGHT, w, h);
    for (auto _ : state) {
        scale.scale(from.data(), WIDTH, to.data(), w, PixelRect{0, 0, w, h}, true, level);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SmoothScaleFrame)
    ->Args({1600, 960, 0})
    ->Args({1600, 960, 1})
    ->Args({1600, 960, 2})
    ->Args({1800, 1080, 1})
    ->Args({1800, 1080, 2});

void BM_CopyScaledFrame(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
    std::vector<uint32_t> from(n, 0x00112233u), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyScaledFrame)->Args({1600, 960})->Args({1800, 1080});

void BM_PresentFrame(benchmark::State& state) {
    WindowHandle window = benchWindow();
    if (window == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        Surface& picture = beginPaint(window);
        picture.pixels[frame % PIXELS] = frame;  // a frame that changes, as the game's do
        endPaint(window);
        ++frame;
    }
}
BENCHMARK(BM_PresentFrame)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
