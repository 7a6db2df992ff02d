// mesh_weld.cpp - the first stage of the repair: the pieces' corners welded into one vertex
// list, each vertex with its own tolerance, and the triangles that have no area dropped.
#include "mesh_work.h"

namespace meshwork {

namespace {

// Do the corners lie on one line (within `tol`)? The corner across the longest edge is the one
// that can lie on it.
bool collinear(const Vec& a, const Vec& b, const Vec& c, const Vec& tol) {
    const double ab = length(sub(b, a)), bc = length(sub(c, b)), ca = length(sub(a, c));
    if (ab >= bc && ab >= ca) return nearSegment(c, a, sub(b, a), tol);
    if (bc >= ca) return nearSegment(a, b, sub(c, b), tol);
    return nearSegment(b, c, sub(a, c), tol);
}

}  // namespace

bool weldPieces(const MeshPiece* pieces, std::size_t pieceCount, WorkMesh* m) {
    if (pieceCount > 0 && !pieces) return false;
    std::size_t triangleCount = 0;
    Vec largest{0.0, 0.0, 0.0};  // each axis's largest tolerance, for the weld's cells
    for (std::size_t k = 0; k < pieceCount; ++k) {
        const MeshPiece& piece = pieces[k];
        if (piece.triangleCount > 0 && !piece.xyz) return false;
        if (piece.triangleCount > MESH_MAX_TRIANGLES - triangleCount) return false;
        triangleCount += piece.triangleCount;
        if (!std::isfinite(piece.offsetX) || !std::isfinite(piece.offsetY)) return false;
        for (std::size_t i = 0; i < piece.triangleCount * 9; ++i)
            if (!std::isfinite(piece.xyz[i])) return false;
        for (std::size_t i = 0; i < piece.triangleCount * 3; ++i)
            largest = larger(largest, tolerance(Vec{piece.xyz[3 * i], piece.xyz[3 * i + 1],
                                                    piece.xyz[3 * i + 2]}));
    }
    if (triangleCount == 0) return false;
    WorkMesh& r = *m;
    r = WorkMesh{};
    r.report.inputTriangles = triangleCount;
    r.weld.cell = scale(largest, 2.0);
    r.growthLimit = 4 * triangleCount + 4096;
    r.tris.resize(triangleCount);
    std::size_t firstTriangle = 0;
    std::vector<std::uint32_t> order, vertexOf;
    for (std::size_t k = 0; k < pieceCount; ++k) {
        const float* xyz = pieces[k].xyz;
        const Vec offset{pieces[k].offsetX, pieces[k].offsetY, 0.0};
        // Corners with the same three floats (most of them) are welded once, in sorted order.
        const std::size_t corners = 3 * pieces[k].triangleCount;
        order.resize(corners);
        vertexOf.resize(corners);
        for (std::size_t i = 0; i < corners; ++i) order[i] = static_cast<std::uint32_t>(i);
        auto less = [xyz](std::uint32_t a, std::uint32_t b) {
            return std::lexicographical_compare(
                xyz + 3 * std::size_t{a}, xyz + 3 * std::size_t{a} + 3, xyz + 3 * std::size_t{b},
                xyz + 3 * std::size_t{b} + 3);
        };
        std::sort(order.begin(), order.end(), less);
        for (std::size_t i = 0; i < corners; ++i) {
            const float* p = xyz + 3 * std::size_t{order[i]};
            if (i > 0 && !less(order[i - 1], order[i])) {
                vertexOf[order[i]] = vertexOf[order[i - 1]];
                continue;
            }
            const Vec local{p[0], p[1], p[2]};
            vertexOf[order[i]] = r.weld.find(add(offset, local), tolerance(local));
        }
        for (std::size_t i = 0; i < pieces[k].triangleCount; ++i)
            for (int c = 0; c < 3; ++c) r.tris[firstTriangle + i].v[c] = vertexOf[3 * i + c];
        firstTriangle += pieces[k].triangleCount;
    }
    return true;
}

void dropDegenerate(WorkMesh& m) {
    std::vector<Tri> kept;
    kept.reserve(m.tris.size());
    for (const Tri& t : m.tris) {
        const Vec &a = m.at(t.v[0]), &b = m.at(t.v[1]), &c = m.at(t.v[2]);
        if (repeatsIndex(t) ||
            collinear(a, b, c, larger(larger(m.tol(t.v[0]), m.tol(t.v[1])), m.tol(t.v[2]))))
            ++m.report.droppedDegenerate;
        else
            kept.push_back(t);
    }
    m.tris.swap(kept);
}

}  // namespace meshwork
