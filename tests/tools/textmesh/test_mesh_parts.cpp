// The repair's part stage (mesh_parts.cpp): where parts meet, facing walls cancel, walls inside go,
// and parts touching along an edge get their own vertices, a hair apart.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "mesh_fixtures.h"
#include "mesh_stage_fixtures.h"
#include "mesh_work.h"

namespace {

using namespace fixture;
using namespace meshwork;

// Two boxes sharing their x = 1 side, with a third copy of that side: the facing pair cancels,
// the copy left over is a wall inside the solid and goes. Two boxes touching along an edge each
// get their own two vertices there.
TEST(MeshParts, CancelsSharedWallsRemovesInnerOnesAndSeparatesTouchingParts) {
    Soup walled = join(box(0, 0, 0, 1, 1, 1), box(1, 0, 0, 2, 1, 1));
    addTri(walled, {1, 0, 0}, {1, 1, 0}, {1, 1, 1});
    addTri(walled, {1, 0, 0}, {1, 1, 1}, {1, 0, 1});
    WorkMesh w = welded(walled);
    ASSERT_TRUE(splitAtJunctions(w));
    cancelCoincident(w);
    EXPECT_EQ(w.report.cancelledFaces, 4u);
    orient(w);
    removeInternalFaces(w);
    EXPECT_EQ(w.report.removedInternal, 2u);
    EXPECT_TRUE(meshIsClosed(meshCheckEdges(indexed(w))));

    WorkMesh e = welded(join(box(0, 0, 0, 1, 1, 1), box(1, 1, 0, 2, 2, 1)));
    ASSERT_TRUE(splitAtJunctions(e));
    EXPECT_EQ(meshCheckEdges(indexed(e)).overusedEdges, 1u);
    separateTouchingParts(e);
    EXPECT_EQ(e.report.separatedVertices, 2u);
    const MeshEdgeCheck check = meshCheckEdges(indexed(e));
    EXPECT_TRUE(meshIsClosed(check));
    EXPECT_EQ(check.parts, 2u);
    // The copies stand a hair apart, inside their own box, so that the file keeps them apart.
    const IndexedMesh out = indexed(e);
    std::set<std::tuple<float, float, float>> distinct;
    for (std::size_t v = 0; v < out.positions.size(); v += 3)
        distinct.insert({out.positions[v], out.positions[v + 1], out.positions[v + 2]});
    EXPECT_EQ(distinct.size(), 16u);
    std::size_t moved = 0;
    for (const Vec& p : e.weld.points) {
        const Vec corner{std::round(p.x), std::round(p.y), std::round(p.z)};
        if (within(sub(p, corner), {0, 0, 0})) continue;
        ++moved;
        EXPECT_LT(length(sub(p, corner)), 1e-6);
        // Into one of the boxes: x and y from 0 to 1, or from 1 to 2.
        EXPECT_TRUE((p.x < 1.0 && p.y < 1.0) || (p.x > 1.0 && p.y > 1.0))
            << std::setprecision(17) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(moved, 2u);
}

}  // namespace
