// Barycentric coordinates through the 3 x 3 inversion.
#include <gtest/gtest.h>

#include "barycentric.h"

namespace {

// Checks computeBarycentric against hand-worked weights and against the triangle's own vertices.
// For the query (150, 150), weights 0.5, 0.25 and 0.25 give x = 50 + 75 + 25 = 150; a point
// outside gets a negative weight.
TEST(Barycentric, CoordinatesInsideOutsideAndDegenerate) {
    struct {
        double vx[3], vy[3], qx, qy;
        double lambda[3];
        int inverted;
    } cases[] = {
        {{100, 300, 100}, {100, 100, 300}, 150, 150, {0.5, 0.25, 0.25}, 1},
        {{100, 300, 100}, {100, 100, 300}, 400, 400, {-2, 1.5, 1.5}, 1},
        // All at one point: the part-reduced matrix gives the numbers, no error.
        {{100, 100, 100}, {100, 100, 100}, 150, 150, {-1, -0.01, 300.01}, 0},
    };
    for (const auto& c : cases) {
        const double q[3] = {c.qx, c.qy, 1.0};
        BarycentricResult r;
        // The call answers 1 even for coincident vertices; only the inverted flag tells that case
        // apart.
        ASSERT_EQ(computeBarycentric(c.vx, c.vy, q, &r), 1);
        EXPECT_EQ(r.inverted, c.inverted);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.lambda[k], c.lambda[k], 1e-12) << k;
    }
}

TEST(Barycentric, InverseMapsTheVerticesToUnitWeights) {
    const double vx[3] = {100, 300, 100}, vy[3] = {100, 100, 300};
    for (int v = 0; v < 3; ++v) {
        const double q[3] = {vx[v], vy[v], 1.0};
        BarycentricResult r;
        ASSERT_EQ(computeBarycentric(vx, vy, q, &r), 1);
        // Vertex v must get weight 1 for itself and 0 for the other two.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.lambda[k], k == v ? 1 : 0, 1e-12);
    }
}

}  // namespace
