// mesh_repair.cpp - triangle soup to closed indexed mesh: the stages in order (mesh_work.h),
// then the output's float vertices; and the edge check.
//
// All geometry runs in double. The soup comes in pieces, each in its own frame (a glyph at its
// own origin), placed by an offset in double, so a glyph far along a line keeps every bit of its
// shape. Each vertex carries its own tolerance, a few float steps at the magnitude of each of
// its coordinates in its piece's frame: that decides "the same point" and "on that edge", so
// that points that should coincide but went through different float rounding still meet, while
// nothing depends on how far the piece stands from the origin, and no coordinate's tolerance
// reaches the others. The searches prune with each edge's own tolerance, never the largest.
#include "mesh_repair.h"

#include "mesh_work.h"

using namespace meshwork;

namespace {

void emit(const WorkMesh& m, IndexedMesh* out) {
    std::vector<std::uint32_t> remap(m.weld.points.size(), UINT32_MAX);
    out->positions.clear();
    out->indices.clear();
    out->indices.reserve(m.tris.size() * 3);
    for (const Tri& t : m.tris)
        for (std::uint32_t id : t.v) {
            if (remap[id] == UINT32_MAX) {
                remap[id] = static_cast<std::uint32_t>(out->positions.size() / 3);
                out->positions.push_back(static_cast<float>(m.at(id).x));
                out->positions.push_back(static_cast<float>(m.at(id).y));
                out->positions.push_back(static_cast<float>(m.at(id).z));
            }
            out->indices.push_back(remap[id]);
        }
}

}  // namespace

bool meshRepairPieces(const MeshPiece* pieces, std::size_t pieceCount, IndexedMesh* out,
                      MeshRepairReport* report) {
    out->positions.clear();
    out->indices.clear();
    if (report) *report = MeshRepairReport{};
    WorkMesh m;
    if (!weldPieces(pieces, pieceCount, &m)) return false;
    dropDegenerate(m);
    if (!splitAtJunctions(m)) return false;
    cancelCoincident(m);
    // The walls inside are told by which way the faces around them face, so orient first.
    orient(m);
    removeInternalFaces(m);
    separateTouchingParts(m);
    orient(m);
    settleIntoFloats(m);
    emit(m, out);
    if (report) *report = m.report;
    return true;
}

bool meshRepair(const float* xyz, std::size_t triangleCount, IndexedMesh* out,
                MeshRepairReport* report) {
    if (triangleCount > MESH_MAX_TRIANGLES) {
        out->positions.clear();
        out->indices.clear();
        if (report) *report = MeshRepairReport{};
        return false;
    }
    const MeshPiece whole{xyz, triangleCount, 0.0, 0.0};
    return meshRepairPieces(&whole, 1, out, report);
}

MeshEdgeCheck meshCheckEdges(const IndexedMesh& mesh) {
    MeshEdgeCheck check{};
    const std::size_t vertexCount = mesh.positions.size() / 3;
    const std::size_t faceCount = (mesh.indices.size() + 2) / 3;
    check.faces = faceCount;
    auto pos = [&](std::uint32_t id) {
        return Vec{mesh.positions[3 * id], mesh.positions[3 * id + 1], mesh.positions[3 * id + 2]};
    };
    std::vector<char> usable(faceCount, 0);
    std::vector<std::uint32_t> good;  // the usable faces' indexes, and where each came from
    std::vector<std::size_t> faceOf;
    for (std::size_t f = 0; f < faceCount; ++f) {
        if (3 * f + 3 > mesh.indices.size()) {
            ++check.badIndexes;
            continue;
        }
        const std::uint32_t* v = &mesh.indices[3 * f];
        if (v[0] >= vertexCount || v[1] >= vertexCount || v[2] >= vertexCount) {
            ++check.badIndexes;
            continue;
        }
        usable[f] = 1;
        const Tri t{{v[0], v[1], v[2]}};
        const Vec n = cross(sub(pos(v[1]), pos(v[0])), sub(pos(v[2]), pos(v[0])));
        if (repeatsIndex(t) || dot(n, n) == 0.0) ++check.degenerateFaces;
        good.insert(good.end(), v, v + 3);
        faceOf.push_back(f);
    }
    const EdgeTable table = edgeTable(good.data(), faceOf.size());
    // Parts: faces joined through shared edges (union-find with path halving).
    std::vector<std::size_t> parent(faceCount);
    for (std::size_t f = 0; f < faceCount; ++f) parent[f] = f;
    auto root = [&](std::size_t f) {
        while (parent[f] != f) f = parent[f] = parent[parent[f]];
        return f;
    };
    for (const EdgeSpan& faces : table.edges) {
        if (faces.size == 1) ++check.openEdges;
        if (faces.size > 2) ++check.overusedEdges;
        if (faces.size == 2 && faces[0].forward == faces[1].forward) ++check.misorientedEdges;
        for (std::size_t i = 1; i < faces.size; ++i)
            parent[root(faceOf[faces[i].face])] = root(faceOf[faces[0].face]);
    }
    // Each part's signed volume, summed at its root face in face order.
    std::vector<double> volume(faceCount, 0.0);
    for (std::size_t f = 0; f < faceCount; ++f) {
        if (!usable[f]) continue;
        const std::uint32_t* v = &mesh.indices[3 * f];
        const std::size_t r = root(f);
        usable[r] = 2;  // a part's root, counted below
        volume[r] += dot(pos(v[0]), cross(pos(v[1]), pos(v[2])));
    }
    for (std::size_t f = 0; f < faceCount; ++f)
        if (usable[f] == 2) {
            ++check.parts;
            if (!(volume[f] > 0.0)) ++check.inwardParts;
        }
    return check;
}

bool meshIsClosed(const MeshEdgeCheck& check) {
    return check.faces > 0 && check.degenerateFaces == 0 && check.badIndexes == 0 &&
           check.openEdges == 0 && check.overusedEdges == 0 && check.misorientedEdges == 0 &&
           check.inwardParts == 0;
}
