// Hermite curve vertices against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hermite.h"

namespace {

// Checks the sampled Hermite curve against values worked out by hand, each piece between
// neighbouring points giving 100 vertices that start at its first point and stop short of its
// last. This helper sizes the buffer from hermiteVertexCount, confirms that computeHermiteVertices
// returns the same number, and trims to it. The one extra slot keeps the buffer non-empty when no
// vertex is expected.
std::vector<Point2d> vertices(const std::vector<Point2d>& p) {
    std::vector<Point2d> out(
        static_cast<std::size_t>(hermiteVertexCount(static_cast<int>(p.size()))) + 1);
    int n = computeHermiteVertices(p.data(), static_cast<int>(p.size()), out.data());
    EXPECT_EQ(n, hermiteVertexCount(static_cast<int>(p.size())));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

TEST(Hermite, FewerThanTwoPointsGiveNoVertex) {
    EXPECT_TRUE(vertices({}).empty());
    EXPECT_TRUE(vertices({{5, 5}}).empty());
}

TEST(Hermite, TwoPointsGiveTheStraightSegmentWithoutItsEnd) {
    auto v = vertices({{100, 100}, {300, 200}});
    ASSERT_EQ(v.size(), 100u);
    for (int j = 0; j < 100; ++j) {
        EXPECT_NEAR(v[j].x, 100 + 2 * j, 1e-9) << j;
        EXPECT_NEAR(v[j].y, 100 + j, 1e-9) << j;
    }
}

TEST(Hermite, ThreePointsUseChordTangents) {
    // The tangents that fit are P1 - P0 = (100,200), P2 - P0 = (200,0) and P2 - P1 = (100,-200).
    // At t = 0.5 a piece is its midpoint plus an eighth of the tangent difference: x = 150 + (100
    // - 200) / 8 = 137.5, y = 200 + 200 / 8 = 225.
    auto v = vertices({{100, 100}, {200, 300}, {300, 100}});
    ASSERT_EQ(v.size(), 200u);
    struct {
        int index;
        double x, y, tol;
    } cases[] = {{0, 100, 100, 0},
                 {50, 137.5, 225, 1e-9},
                 {100, 200, 300, 0},
                 {150, 262.5, 225, 1e-9},
                 {199, 299.0099, 102.0198, 1e-4}};
    for (const auto& c : cases) {
        EXPECT_NEAR(v[c.index].x, c.x, c.tol) << c.index;
        EXPECT_NEAR(v[c.index].y, c.y, c.tol) << c.index;
    }
}

TEST(Hermite, MovingAPointChangesOnlyNearbyPieces) {
    std::vector<Point2d> p = {{10, 10}, {60, 90}, {120, 40}, {180, 120}, {240, 30}, {300, 80}};
    auto before = vertices(p);
    // P[2] also enters the tangents at P[1] and P[3], so the change reaches pieces 0 to 3.
    p[2] = {130, 200};
    auto after = vertices(p);
    ASSERT_EQ(after.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        const bool same = before[i].x == after[i].x && before[i].y == after[i].y;
        if (i >= 400) {
            EXPECT_TRUE(same) << i;  // piece P[4]..P[5]
        } else if (i % 100 != 0 || i == 200) {
            EXPECT_FALSE(same) << i;  // pieces 0..3 move, except at unchanged start points
        }
    }
}

TEST(Hermite, CoincidentPointsStayFinite) {
    auto v = vertices({{50, 50}, {50, 50}, {80, 20}});
    for (const auto& q : v) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    ASSERT_EQ(v.size(), 200u);
    EXPECT_EQ(v[0].x, 50);
    EXPECT_EQ(v[100].x, 50);
    EXPECT_EQ(v[100].y, 50);
}

}  // namespace
