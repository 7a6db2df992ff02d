// Spline system, evaluation and sampling; the binary interval search against the linear scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "spline.h"

namespace {

// Knots: the origin, the placed points, and the origin again after them.
std::vector<Point2d> knots(const std::vector<Point2d>& placed) {
    std::vector<Point2d> k{{0, 0}};
    k.insert(k.end(), placed.begin(), placed.end());
    k.push_back({0, 0});
    return k;
}

struct Solved {
    std::vector<Point2d> K;
    std::vector<SplineSegment> seg;
    int n;
    int ok;
};

Solved solve(const std::vector<Point2d>& placed) {
    Solved s{knots(placed), {}, 0, 0};
    s.n = static_cast<int>(s.K.size()) - 1;
    s.seg.assign(static_cast<std::size_t>(s.n), SplineSegment{});
    s.ok = computeSplineSegments(s.n, s.K.data(), s.seg.data());
    return s;
}

std::vector<Point2d> samples(const Solved& s) {
    std::vector<Point2d> out(SPLINE_MAX_SAMPLES_PER_INTERVAL * static_cast<std::size_t>(s.n));
    out.resize(static_cast<std::size_t>(
        sampleSpline(s.n, s.K.data(), s.seg.data(), out.data(), static_cast<int>(out.size()))));
    return out;
}

TEST(Spline, TridiagonalSolvesTheWorkedSystem) {
    TridiagRow rows[2] = {{0, 600, 200, -3}, {-250, -50, 0, 1}};
    double M[2];
    solveTridiagonal(2, rows, M);
    EXPECT_NEAR(M[0], -0.0025, 1e-15);
    EXPECT_NEAR(M[1], -0.0075, 1e-15);
    EXPECT_EQ(rows[1].sub, -250);  // sub and diag are left as they were
    EXPECT_EQ(rows[1].diag, -50);
}

TEST(Spline, TwoPlacedPointsWorkedExample) {
    Solved s = solve({{100, 100}, {300, 200}});
    ASSERT_EQ(s.n, 3);
    ASSERT_EQ(s.ok, 1);
    EXPECT_NEAR(s.seg[1].b, -0.0025 / 2, 1e-15);  // b = M[i] / 2
    EXPECT_NEAR(s.seg[2].b, -0.0075 / 2, 1e-15);
    EXPECT_EQ(s.seg[0].b, 0);  // M[0] = 0
    struct {
        double x, y;
    } cases[] = {{100, 100}, {150, 142.1875}, {200, 175}, {250, 195.3125}};
    for (const auto& c : cases)
        EXPECT_NEAR(evalSpline(s.n, s.K.data(), s.seg.data(), c.x), c.y, 1e-9) << c.x;
    // The last drawn cubic, continued to the closing knot, passes through the origin.
    const SplineSegment& g = s.seg[1];
    const double u = 0 - 100.0;
    EXPECT_NEAR(((g.a * u + g.b) * u + g.c) * u + g.d, 0.0, 1e-9);

    auto v = samples(s);
    ASSERT_EQ(v.size(), 100u);  // the interval back to the origin draws nothing
    for (int j = 0; j < 100; ++j) EXPECT_NEAR(v[j].x, 100 + 2 * j, 1e-9);
    EXPECT_NEAR(v[50].y, 175, 1e-9);
}

TEST(Spline, EvaluationPicksTheFirstHoldingInterval) {
    Solved s = solve({{100, 100}, {200, 50}, {300, 120}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double x;
        int interval;  // -1: no interval, value 0.0
    } cases[] = {{0, 0},   {50, 0},   {100, 1},  {199.5, 1}, {200, 2},
                 {299, 2}, {300, -1}, {450, -1}, {-1, -1},   {nan, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(findSplineIntervalLinear(s.n, s.K.data(), c.x), c.interval) << c.x;
        const double y = evalSpline(s.n, s.K.data(), s.seg.data(), c.x);
        if (c.interval < 0) {
            EXPECT_EQ(y, 0.0) << c.x;
        }
    }
    EXPECT_EQ(evalSpline(s.n, s.K.data(), s.seg.data(), 200), 50);  // d of the interval at 200
}

TEST(Spline, BackwardIntervalsDrawNothing) {
    Solved s = solve({{400, 100}, {300, 200}, {200, 150}});
    ASSERT_EQ(s.ok, 1);
    EXPECT_TRUE(samples(s).empty());
}

TEST(Spline, OverlappingIntervalsUseTheEarlierCubic) {
    Solved s = solve({{100, 100}, {300, 200}, {200, 150}, {400, 250}});
    ASSERT_EQ(s.ok, 1);
    auto v = samples(s);
    // Interval 300 -> 200 is empty; 100 -> 300 and 200 -> 400 give 100 samples each.
    ASSERT_EQ(v.size(), 200u);
    EXPECT_EQ(v[100].x, 200);
    const SplineSegment& first = s.seg[1];  // the cubic from 100 to 300 holds x = 250 first
    const double u = 250 - 100.0;
    EXPECT_EQ(v[125].x, 250);
    EXPECT_EQ(v[125].y, ((first.a * u + first.b) * u + first.c) * u + first.d);
}

TEST(Spline, ZeroWidthOrDivisorReportsNoFiniteSolution) {
    // A placed point at x = 0 shares its x with the origin knot; equal x in a row too.
    const std::vector<std::vector<Point2d>> cases = {
        {{0, 100}, {200, 50}}, {{100, 100}, {200, 50}, {0, 30}}, {{100, 100}, {100, 150}}};
    for (const auto& placed : cases) EXPECT_EQ(solve(placed).ok, 0) << placed.size();
}

// The straightforward sampler: scan from the first interval for every sample.
std::vector<Point2d> referenceSamples(const Solved& s) {
    std::vector<Point2d> out;
    for (int i = 1; i <= s.n - 1; ++i) {
        const double step = (s.K[i + 1].x - s.K[i].x) / 100.0;
        for (double x = s.K[i].x; x < s.K[i + 1].x; x = x + step)
            out.push_back({x, evalSpline(s.n, s.K.data(), s.seg.data(), x)});
    }
    return out;
}

TEST(Spline, IndexedSearchMatchesTheLinearScanExactly) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 300; ++trial) {
        const int placedCount = 2 + static_cast<int>(rng() % 97);
        // Small ranges give many repeated x values and reversals; sorted ones the common case.
        const int range = trial % 3 == 0 ? 20 : 800;
        std::vector<Point2d> placed;
        for (int i = 0; i < placedCount; ++i)
            placed.push_back({double(int(rng() % range) - (trial % 5 == 0 ? range / 4 : 0)),
                              double(rng() % 600)});
        if (trial % 4 == 1)
            std::sort(placed.begin(), placed.end(),
                      [](const Point2d& a, const Point2d& b) { return a.x < b.x; });
        Solved s = solve(placed);
        SplineIntervalIndex index;
        ASSERT_EQ(buildSplineIntervalIndex(s.n, s.K.data(), &index), 1);
        for (const Point2d& k : s.K)
            for (double dx : {-1.0, -0.5, 0.0, 0.25, 0.5, 1.0})
                ASSERT_EQ(findSplineInterval(&index, k.x + dx),
                          findSplineIntervalLinear(s.n, s.K.data(), k.x + dx))
                    << trial << " x=" << k.x + dx;
        if (!s.ok) continue;
        auto fast = samples(s);
        auto slow = referenceSamples(s);
        ASSERT_EQ(fast.size(), slow.size()) << trial;
        for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_EQ(fast[i].x, slow[i].x) << trial << " sample " << i;
            ASSERT_EQ(fast[i].y, slow[i].y) << trial << " sample " << i;
        }
    }
    SplineIntervalIndex index;
    Solved s = solve({{100, 1}, {200, 2}});
    ASSERT_EQ(buildSplineIntervalIndex(s.n, s.K.data(), &index), 1);
    EXPECT_EQ(findSplineInterval(&index, std::numeric_limits<double>::quiet_NaN()), -1);
}

TEST(Spline, SamplingStopsAtCapacity) {
    Solved s = solve({{100, 100}, {300, 200}});
    std::vector<Point2d> out(10, Point2d{-7, -7});
    EXPECT_EQ(sampleSpline(s.n, s.K.data(), s.seg.data(), out.data(), 9), 9);
    EXPECT_EQ(out[9].x, -7);  // nothing written past the capacity
}

}  // namespace
