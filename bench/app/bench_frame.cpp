// One whole 800x600 frame (everything the display draws before the buffer swap, then glFinish)
// through OSMesa/llvmpipe, with the point sets at capacity.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <random>

#include "app_state.h"
#include "osmesa_context.h"
#include "scene.h"

namespace {

void fill(Point2d* p, int count, unsigned seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) p[i] = {5.0 + 8 * i, 50.0 + static_cast<double>(rng() % 500)};
}

void frame(benchmark::State& state, EditMode mode) {
    OffscreenContext ctx(800, 600);
    if (!ctx.ok()) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    resetAppState();
    appState.mode = mode;
    if (mode == MODE_HERMITE) {
        fill(appState.hermitePoints, 100, 1);
        appState.hermiteCount = 100;
    } else {
        fill(appState.splinePoints + 1, 98, 2);
        appState.splineCount = 99;
    }
    onReshape(800, 600);
    for (auto _ : state) {
        drawScene();
        glFinish();
    }
}

void BM_FrameHermiteAtCapacity(benchmark::State& state) { frame(state, MODE_HERMITE); }
void BM_FrameSplineAtCapacity(benchmark::State& state) { frame(state, MODE_SPLINE); }
// llvmpipe renders on worker threads, so wall time is the figure that matters.
BENCHMARK(BM_FrameHermiteAtCapacity)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSplineAtCapacity)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
