// The repair's weld (mesh_weld.cpp): the pieces' corners welded within each vertex's own tolerance,
// wherever the piece stands; the inputs the repair refuses; the triangles without area dropped.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh_fixtures.h"
#include "mesh_stage_fixtures.h"
#include "mesh_work.h"

namespace {

using namespace fixture;
using namespace meshwork;

// Two triangles sharing their first corner, their second corners a little apart, the piece
// placed at `offsetX`: the second corners welded into one vertex, or kept apart.
TEST(MeshWeld, MergesCornersWithinTheirOwnTolerance) {
    const struct {
        const char* name;
        P3 first, second;
        double offsetX;
        std::size_t vertices;
    } cases[] = {
        {"a float step apart", {1, 0, 0}, {std::nextafter(1.0f, 2.0f), 0, 0}, 0, 4},
        {"a hair apart", {1, 0, 0}, {1.0001f, 0, 0}, 0, 5},
        // z a thousand out: its own tolerance merges a step in z, and leaves x as fine as at 1.
        {"deep, a z step apart", {1, 0, 1000}, {1, 0, 1000.0002f}, 0, 4},
        {"deep, 1e-5 apart in x", {1, 0, 1000}, {1.00001f, 0, 1000}, 0, 5},
        // A piece five thousand units out keeps the tolerance of its own frame.
        {"far out, 1e-5 apart in x", {1, 0, 0}, {1.00001f, 0, 0}, 5000, 5},
        {"far out, a float step apart", {1, 0, 0}, {std::nextafter(1.0f, 2.0f), 0, 0}, 5000, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Soup s;
        addTri(s, {0, 0, c.first.z}, c.first, {0, 1, c.first.z});
        addTri(s, {0, 0, c.second.z}, c.second, {0, -1, c.second.z});
        const WorkMesh m = welded(s, c.offsetX);
        EXPECT_EQ(m.weld.points.size(), c.vertices);
        EXPECT_EQ(m.tris.size(), 2u);
    }
}

TEST(MeshWeld, RefusesWhatCannotBeRepaired) {
    const Soup cube = box(0, 0, 0, 1, 1, 1);
    Soup bad = cube;
    bad[4] = NAN;
    const MeshPiece pieces[] = {{cube.data(), 12, 0.0, 0.0},
                                {bad.data(), 12, 0.0, 0.0},
                                {cube.data(), 12, INFINITY, 0.0},
                                {nullptr, 12, 0.0, 0.0},
                                {cube.data(), 0, 0.0, 0.0}};
    WorkMesh m;
    EXPECT_TRUE(weldPieces(&pieces[0], 1, &m));
    for (int k = 1; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(weldPieces(&pieces[k], 1, &m));
    }
    EXPECT_FALSE(weldPieces(nullptr, 1, &m));
}

TEST(MeshWeld, DropsTrianglesWithoutArea) {
    Soup s = box(0, 0, 0, 1, 1, 1);
    addTri(s, {0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0});                        // collinear corners
    addTri(s, {0, 0, 0}, {std::nextafter(0.0f, 1.0f), 0, 0}, {0, 1, 0});  // two corners merge
    WorkMesh m = welded(s);
    dropDegenerate(m);
    EXPECT_EQ(m.tris.size(), 12u);
    EXPECT_EQ(m.report.droppedDegenerate, 2u);
}

}  // namespace
