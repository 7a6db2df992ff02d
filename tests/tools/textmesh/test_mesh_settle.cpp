// The repair's last stage (mesh_settle.cpp): faces that rounding to float flattens re-cut.
#include <gtest/gtest.h>

#include <string>

#include "mesh_fixtures.h"
#include "mesh_stage_fixtures.h"
#include "mesh_work.h"

namespace {

using namespace fixture;
using namespace meshwork;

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
