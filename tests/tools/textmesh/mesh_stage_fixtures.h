// mesh_stage_fixtures.h - a soup through the weld into the working mesh the stages take, and
// the working mesh as an indexed mesh for the edge check.
#ifndef QUILLBROOK_TESTS_TEXTMESH_MESH_STAGE_FIXTURES_H
#define QUILLBROOK_TESTS_TEXTMESH_MESH_STAGE_FIXTURES_H

#include <gtest/gtest.h>

#include "mesh_fixtures.h"
#include "mesh_work.h"

namespace fixture {

inline meshwork::WorkMesh welded(const Soup& soup, double offsetX = 0.0) {
    const MeshPiece piece{soup.data(), soup.size() / 9, offsetX, 0.0};
    meshwork::WorkMesh m;
    EXPECT_TRUE(meshwork::weldPieces(&piece, 1, &m));
    return m;
}

inline IndexedMesh indexed(const meshwork::WorkMesh& m) {
    IndexedMesh out;
    for (const meshwork::Vec& p : m.weld.points)
        out.positions.insert(out.positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                                   static_cast<float>(p.z)});
    for (const meshwork::Tri& t : m.tris) out.indices.insert(out.indices.end(), t.v, t.v + 3);
    return out;
}

}  // namespace fixture

#endif
