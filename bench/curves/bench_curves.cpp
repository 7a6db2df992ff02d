// Curve maths of one redraw with the point sets at capacity.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "hermite.h"
#include "spline.h"

namespace {

// Points spread over an 800x600 window, x increasing as a user sweeping right would place them.
std::vector<Point2d> windowPoints(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Point2d> p;
    for (int i = 0; i < count; ++i)
        p.push_back({5.0 + 8 * i, 50.0 + static_cast<double>(rng() % 500)});
    return p;
}

// 100 Hermite points: 9,900 vertices.
void BM_HermiteRedraw(benchmark::State& state) {
    const auto pts = windowPoints(100, 1);
    std::vector<Point2d> out(static_cast<std::size_t>(hermiteVertexCount(100)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeHermiteVertices(pts.data(), 100, out.data()));
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = hermiteVertexCount(100);
}
BENCHMARK(BM_HermiteRedraw);

// 98 spline points (the origin before and after them: n = 99): one solve and the samples.
struct SplineSet {
    std::vector<Point2d> K;
    std::vector<SplineSegment> seg;
    std::vector<Point2d> out;
    SplineSet() {
        K.push_back({0, 0});
        for (const auto& p : windowPoints(98, 2)) K.push_back(p);
        K.push_back({0, 0});
        seg.resize(99);
        out.resize(SPLINE_MAX_SAMPLES_PER_INTERVAL * 99);
    }
};

void BM_SplineRedraw(benchmark::State& state) {
    SplineSet s;
    int count = 0;
    for (auto _ : state) {
        computeSplineSegments(99, s.K.data(), s.seg.data());
        count = sampleSpline(99, s.K.data(), s.seg.data(), s.out.data(),
                             static_cast<int>(s.out.size()));
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = count;
}
BENCHMARK(BM_SplineRedraw);

// The same redraw with every sample located by the linear scan from interval 0.
void BM_SplineRedrawLinearScan(benchmark::State& state) {
    SplineSet s;
    int count = 0;
    for (auto _ : state) {
        computeSplineSegments(99, s.K.data(), s.seg.data());
        count = 0;
        for (int i = 1; i <= 98; ++i) {
            const double step = (s.K[i + 1].x - s.K[i].x) / 100.0;
            for (double x = s.K[i].x; x < s.K[i + 1].x; x = x + step) {
                s.out[static_cast<std::size_t>(count)] = {
                    x, evalSpline(99, s.K.data(), s.seg.data(), x)};
                ++count;
            }
        }
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = count;
}
BENCHMARK(BM_SplineRedrawLinearScan);

}  // namespace

BENCHMARK_MAIN();
