// The mesh repair's stages one at a time, each on the smallest soup that shows what it mends:
// the weld's tolerances, the splits at T-junctions and crossings, the cancelled, internal and
// separated faces where parts meet, the orientation, and the faces re-cut for float output.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "mesh_fixtures.h"
#include "mesh_work.h"

namespace {

using namespace fixture;
using namespace meshwork;

WorkMesh welded(const Soup& soup, double offsetX = 0.0) {
    const MeshPiece piece{soup.data(), soup.size() / 9, offsetX, 0.0};
    WorkMesh m;
    EXPECT_TRUE(weldPieces(&piece, 1, &m));
    return m;
}

IndexedMesh indexed(const WorkMesh& m) {
    IndexedMesh out;
    for (const Vec& p : m.weld.points)
        out.positions.insert(out.positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                                   static_cast<float>(p.z)});
    for (const Tri& t : m.tris) out.indices.insert(out.indices.end(), t.v, t.v + 3);
    return out;
}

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
        EXPECT_TRUE((p.x < 1.0 && p.y < 1.0) || (p.x > 1.0 && p.y > 1.0)) << std::setprecision(17) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(moved, 2u);
}

TEST(MeshOrient, TurnsFacesToAgreeAndPartsToFaceOut) {
    Soup oneFlipped = box(0, 0, 0, 1, 1, 1);
    for (int c = 0; c < 3; ++c) std::swap(oneFlipped[3 + c], oneFlipped[6 + c]);
    Soup inverted = box(0, 0, 0, 1, 1, 1);
    for (std::size_t t = 0; t < inverted.size(); t += 9)
        for (int c = 0; c < 3; ++c) std::swap(inverted[t + 3 + c], inverted[t + 6 + c]);
    // A flat patch encloses nothing: it keeps the winding most of its faces have.
    Soup flat;
    addTri(flat, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
    addTri(flat, {0, 0, 0}, {1, 1, 0}, {0, 1, 0});
    addTri(flat, {1, 0, 0}, {1, 1, 0}, {2, 1, 0});  // against the other two
    const struct {
        const char* name;
        const Soup* soup;
        std::size_t flipped;
    } cases[] = {{"one face flipped", &oneFlipped, 1},
                 {"inside out", &inverted, 12},
                 {"flat patch", &flat, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkMesh m = welded(*c.soup);
        orient(m);
        EXPECT_EQ(m.report.flippedFaces, c.flipped);
        const MeshEdgeCheck check = meshCheckEdges(indexed(m));
        EXPECT_EQ(check.misorientedEdges, 0u);
        EXPECT_EQ(check.inwardParts, c.soup == &flat ? check.parts : 0u);
    }
}

// Two plates whose slivers are sound in double but flat in float 3000 and 406 units out: each
// sliver and its neighbour across the long edge are cut along the other diagonal, and every face
// is sound once rounded. At the origin nothing changes. The second plate's stem bends inward by
// 3e-6 then 9e-5, so that one of the new faces turns over in double though it is sound in float:
// what counts is the side the old pair faced.
TEST(MeshSettle, RecutsFacesThatRoundingFlattens) {
    const P2 a{0, 0.0017f}, b{0, -0.421f}, c{3e-6f, -0.428f}, q{9.4e-5f, -0.8028f}, r{1, -0.8028f},
        t{1, 0.0017f};
    const Soup bentStem =
        extrude({{a, b, c}, {a, c, q}, {a, q, r}, {a, r, t}}, {{a, b, c, q, r, t}});
    const struct {
        const char* name;
        Soup soup;
        double offsetX;
    } cases[] = {{"bulge", bulgingPlate(), 3000.0}, {"bent stem", bentStem, 406.0}};
    for (const auto& k : cases) {
        for (double offsetX : {0.0, k.offsetX}) {
            SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(offsetX));
            WorkMesh m = welded(k.soup, offsetX);
            ASSERT_TRUE(splitAtJunctions(m));
            orient(m);
            const std::size_t faces = m.tris.size();
            settleIntoFloats(m);
            EXPECT_EQ(m.report.settledFaces, offsetX == 0.0 ? 0u : 2u);
            EXPECT_EQ(m.tris.size(), faces);
            const MeshEdgeCheck check = meshCheckEdges(indexed(m));
            EXPECT_TRUE(meshIsClosed(check))
                << "degenerate " << check.degenerateFaces << " open " << check.openEdges;
        }
    }
}

}  // namespace
