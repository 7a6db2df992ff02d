// The repair's part stage (mesh_parts.cpp): where parts meet, facing walls cancel, walls inside go,
// and parts touching along an edge get their own vertices, a hair apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// The edge table every stage finds faces by (mesh_work.cpp): each use of an edge, grouped by
// edge and in face order within it, as a stable sort by edge key gives; on meshes whose indexes
// are dense (bucketed by the lower vertex), sparse (sorted), with a vertex in a thousand faces
// (a fan), and with edges used by one face twice or by many faces.
TEST(MeshEdgeTable, GroupsTheUsesByEdgeInFaceOrder) {
    const struct {
        const char* name;
        std::uint32_t vertices;
        std::size_t faces;
    } cases[] = {
        {"dense", 500, 1000},
        {"a few vertices, many faces on each edge", 6, 400},
        {"sparse indexes", 4000000, 50},
        {"one face", 3, 1},
        {"a fan", 0, 1000},
    };
    std::mt19937 random(21);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> indices(3 * c.faces);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = c.vertices == 0 ? (i % 3 == 0 ? 0u : static_cast<std::uint32_t>(
                                                                   1 + random() % 300))
                                         : static_cast<std::uint32_t>(random() % c.vertices);
        // Some faces repeat a corner: their edge (a, b) comes twice, (a, a) once.
        for (std::size_t f = 0; f < c.faces; f += 7) indices[3 * f + 2] = indices[3 * f];
        std::vector<EdgeUse> expected;
        for (std::size_t f = 0; f < c.faces; ++f)
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = indices[3 * f + k], b = indices[3 * f + (k + 1) % 3];
                expected.push_back({edgeKey(a, b), static_cast<std::uint32_t>(f), a < b});
            }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const EdgeUse& p, const EdgeUse& q) { return p.key < q.key; });
        const EdgeTable table = edgeTable(indices.data(), c.faces);
        ASSERT_EQ(table.uses.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(table.uses[i].key, expected[i].key) << i;
            EXPECT_EQ(table.uses[i].face, expected[i].face) << i;
            EXPECT_EQ(table.uses[i].forward, expected[i].forward) << i;
        }
        std::size_t covered = 0;
        for (std::size_t e = 0; e < table.edges.size(); ++e) {
            const EdgeSpan& span = table.edges[e];
            ASSERT_EQ(span.uses, table.uses.data() + covered);
            if (e > 0) {
                EXPECT_LT(table.edges[e - 1].key, span.key);
            }
            for (std::size_t i = 0; i < span.size; ++i) EXPECT_EQ(span[i].key, span.key);
            EXPECT_EQ(table.find(span.key).size, span.size);
            covered += span.size;
        }
        EXPECT_EQ(covered, expected.size());
        EXPECT_EQ(table.find(edgeKey(4000001, 4000002)).size, 0u);
    }
}

}  // namespace
