// The repair's orientation (mesh_orient.cpp): faces turned to agree with their neighbours, parts to
// face out.
#include <gtest/gtest.h>

#include <utility>

#include "mesh_fixtures.h"
#include "mesh_stage_fixtures.h"
#include "mesh_work.h"

namespace {

using namespace fixture;
using namespace meshwork;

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

}  // namespace
