// mesh_work.h - the working mesh that the stages of the mesh repair (mesh_repair.h) pass on,
// the geometry they share, and the stages themselves, each in a file of its own:
//   mesh_weld.cpp    pieces welded into one vertex list; zero-area triangles dropped
//   mesh_split.cpp   edges split where points lie on them and where edges cross
//   mesh_parts.cpp   coincident faces cancelled, walls inside the solid removed, parts touching
//                    at an edge or a point given their own vertices
//   mesh_orient.cpp  faces turned to agree with their neighbours and face out
//   mesh_settle.cpp  faces re-cut where rounding to float flattens them
// Internal to textmesh and its tests.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_MESH_WORK_H
#define QUILLBROOK_TOOLS_TEXTMESH_MESH_WORK_H

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mesh_repair.h"

namespace meshwork {

struct Vec {
    double x, y, z;
};

inline Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec scale(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec& a) { return std::sqrt(dot(a, a)); }

struct Tri {
    std::uint32_t v[3];
};

inline bool repeatsIndex(const Tri& t) {
    return t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[2] == t.v[0];
}

// An edge is an unordered pair of vertex indexes, the lower in the high half.
using EdgeKey = std::uint64_t;
inline EdgeKey edgeKey(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    return (static_cast<EdgeKey>(lo) << 32) | hi;
}
inline std::uint32_t edgeLo(EdgeKey e) { return static_cast<std::uint32_t>(e >> 32); }
inline std::uint32_t edgeHi(EdgeKey e) { return static_cast<std::uint32_t>(e & 0xFFFFFFFFu); }

// What float rounding alone can move a coordinate: a few float steps at its own magnitude in its
// piece's frame, and never less than at 1 (glyph coordinates reach 1). Each coordinate has its
// own, so that a deep solid's large z does not coarsen its x and y.
inline double tolerance(double c) { return 4.0 * FLT_EPSILON * std::max(1.0, std::fabs(c)); }
inline Vec tolerance(const Vec& p) { return {tolerance(p.x), tolerance(p.y), tolerance(p.z)}; }
inline Vec larger(const Vec& a, const Vec& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Is every coordinate of `offset` within its tolerance?
inline bool within(const Vec& offset, const Vec& tol) {
    return std::fabs(offset.x) <= tol.x && std::fabs(offset.y) <= tol.y &&
           std::fabs(offset.z) <= tol.z;
}

// Does some point of the segment from a to a + d lie within `tol` of p, coordinate by
// coordinate?
bool nearSegment(const Vec& p, const Vec& a, const Vec& d, const Vec& tol);

// Merges points within tolerance of each other into one vertex through a hash grid. Each axis has
// its own cell size, twice that axis's largest tolerance, so a deep solid's z does not make the
// cells wide in x and y.
struct Welder {
    struct CellKey {
        long long x, y, z;
        bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        // splitmix64's finaliser over the three cell numbers: neighbouring cells spread well.
        static std::uint64_t mix(std::uint64_t h) {
            h ^= h >> 30;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 27;
            h *= 0x94D049BB133111EBull;
            return h ^ (h >> 31);
        }
        std::size_t operator()(const CellKey& k) const {
            std::uint64_t h = mix(static_cast<std::uint64_t>(k.x));
            h = mix(h ^ static_cast<std::uint64_t>(k.y));
            h = mix(h ^ static_cast<std::uint64_t>(k.z));
            return static_cast<std::size_t>(h);
        }
    };
    Vec cell{1.0, 1.0, 1.0};  // per axis
    std::vector<Vec> points;
    std::vector<Vec> tols;  // each point's own tolerance
    std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash> cells;

    // A piece placed far from the origin can put a coordinate many cells out: the numbers stop
    // at +-2^60, where far cells share one number (more candidates, never a missed match).
    CellKey cellOf(const Vec& p) const;
    // The vertex within tolerance of p (with tolerance `tol`), or a new one.
    std::uint32_t find(const Vec& p, const Vec& tol);
};

// Every use of an edge by a face, sorted by edge: one flat array rather than a map of lists,
// which kept the allocator busier than the geometry.
struct EdgeUse {
    EdgeKey key;
    std::uint32_t face;
    bool forward;  // the face runs the edge from its lower index to its higher
};
struct EdgeSpan {
    EdgeKey key;
    const EdgeUse* uses;
    std::size_t size;
    const EdgeUse& operator[](std::size_t i) const { return uses[i]; }
};
struct EdgeTable {
    std::vector<EdgeUse> uses;
    std::vector<EdgeSpan> edges;  // sorted by key

    // The faces at an edge; an empty span for an edge no face has.
    EdgeSpan find(EdgeKey key) const {
        auto it = std::lower_bound(edges.begin(), edges.end(), key,
                                   [](const EdgeSpan& e, EdgeKey k) { return e.key < k; });
        if (it == edges.end() || it->key != key) return {key, nullptr, 0};
        return *it;
    }
};

// The edges of `faceCount` faces of three vertex indexes each, at `indices`.
EdgeTable edgeTable(const std::uint32_t* indices, std::size_t faceCount);

// The unique edges of the triangles.
std::vector<EdgeKey> uniqueEdges(const std::vector<Tri>& tris);

// The mesh as the stages pass it on: the vertices (with their tolerances) and the triangles.
struct WorkMesh {
    Welder weld;
    std::vector<Tri> tris;
    // Most points a round may add and most triangles splitting may make: a soup whose faces cut
    // through each other everywhere would otherwise grow without bound.
    std::size_t growthLimit = 0;
    MeshRepairReport report{};

    const Vec& at(std::uint32_t id) const { return weld.points[id]; }
    const Vec& tol(std::uint32_t id) const { return weld.tols[id]; }
    EdgeTable facesByEdge() const;
};

// mesh_weld.cpp: the pieces' corners into one vertex list (corners within tolerance of each
// other become one vertex) and their triangles; false, with `m` untouched, for the inputs
// meshRepairPieces refuses.
bool weldPieces(const MeshPiece* pieces, std::size_t pieceCount, WorkMesh* m);
// Drops triangles that repeat a vertex or whose corners lie on one line within tolerance.
void dropDegenerate(WorkMesh& m);

// mesh_split.cpp: splits edges at the vertices lying inside them (T-junctions) and at the
// points where edges cross, in rounds until none is left. False when splitting would pass the
// growth limit (faces cutting through each other everywhere).
bool splitAtJunctions(WorkMesh& m);

// mesh_parts.cpp
void cancelCoincident(WorkMesh& m);
void removeInternalFaces(WorkMesh& m);
void separateTouchingParts(WorkMesh& m);

// mesh_orient.cpp
void orient(WorkMesh& m);

// mesh_settle.cpp
void settleIntoFloats(WorkMesh& m);

}  // namespace meshwork

#endif
