// The repair's split (mesh_split.cpp): faces split at T-junctions and where edges cross, within the
// growth limit.
#include <gtest/gtest.h>

#include "mesh_fixtures.h"
#include "mesh_stage_fixtures.h"
#include "mesh_work.h"

namespace {

using namespace fixture;
using namespace meshwork;

// A vertex inside another face's edge splits that face in two; two edges crossing inside both
// get a vertex where they cross, and both faces split there.
TEST(MeshSplit, SplitsAtTJunctionsAndCrossings) {
    Soup tee;
    addTri(tee, {0, 0, 0}, {2, 0, 0}, {1, 1, 0});
    addTri(tee, {0, 0, 0}, {1, -1, 0}, {1, 0, 0});  // (1, 0) lies inside the first's bottom
    WorkMesh t = welded(tee);
    ASSERT_TRUE(splitAtJunctions(t));
    EXPECT_EQ(t.tris.size(), 3u);
    EXPECT_EQ(t.report.insertedPoints, 1u);

    // One in the plane y = 1, one in x = 1, their lower edges crossing at (1, 1, 0).
    Soup cross;
    addTri(cross, {0, 1, 0}, {2, 1, 0}, {1, 1, -1});
    addTri(cross, {1, 0, 0}, {1, 2, 0}, {1, 1, 1});
    WorkMesh c = welded(cross);
    ASSERT_TRUE(splitAtJunctions(c));
    ASSERT_EQ(c.weld.points.size(), 7u);
    const Vec& added = c.weld.points.back();
    EXPECT_NEAR(added.x, 1.0, 1e-12);
    EXPECT_NEAR(added.y, 1.0, 1e-12);
    EXPECT_NEAR(added.z, 0.0, 1e-12);
    EXPECT_EQ(c.tris.size(), 4u);
    EXPECT_EQ(c.report.insertedPoints, 2u);

    // Past the growth limit the stage gives up instead of growing on.
    WorkMesh limited = welded(cross);
    limited.growthLimit = 0;
    EXPECT_FALSE(splitAtJunctions(limited));
}

}  // namespace
