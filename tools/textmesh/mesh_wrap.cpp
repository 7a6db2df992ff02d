// mesh_wrap.cpp - refining a closed mesh along x and bending it around a cylinder.
#include "mesh_wrap.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// Most an edge turns about the axis whatever the tolerance: 16 chords a turn keep a coarse
// tolerance from flattening a ring into a few planks.
constexpr double MAX_EDGE_ANGLE = PI / 8.0;

using EdgeKey = std::uint64_t;
EdgeKey edgeKey(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    return (static_cast<EdgeKey>(lo) << 32) | hi;
}

// How a triangle is cut in one round: its corners are points 0, 1, 2 and the midpoints of its
// edges 0-1, 1-2 and 2-0 points 3, 4 and 5, and the pieces are triples of these in the
// triangle's winding. Both the refinement and its count beforehand cut by this one rule, so the
// count is exact.
struct Cut {
    int count = 0;
    std::uint8_t piece[4][3];
};

// `x` holds the six points' x (the midpoints' only where `split`).
Cut cutTriangle(const bool split[3], const double x[6]) {
    Cut cut;
    auto emit = [&cut](int a, int b, int c) {
        cut.piece[cut.count][0] = static_cast<std::uint8_t>(a);
        cut.piece[cut.count][1] = static_cast<std::uint8_t>(b);
        cut.piece[cut.count][2] = static_cast<std::uint8_t>(c);
        ++cut.count;
    };
    const int splits = split[0] + split[1] + split[2];
    // Turned so that corner a starts the one split edge (or, with two, b-c is the whole one);
    // the corners keep their order, so the pieces keep the winding.
    int s = 0;
    if (splits == 1)
        s = split[0] ? 0 : split[1] ? 1 : 2;
    else if (splits == 2)
        s = !split[1] ? 0 : !split[2] ? 1 : 2;
    const int a = s, b = (s + 1) % 3, c = (s + 2) % 3;
    const int m = 3 + a, p = 3 + b, n = 3 + c;  // the midpoints of a-b, b-c and c-a
    switch (splits) {
        case 0:
            emit(a, b, c);
            break;
        case 1:
            emit(a, m, c);
            emit(m, b, c);
            break;
        case 2:
            // The corner at a, then the trapezoid m-b-c-n cut along its diagonal of smaller x
            // span, which is at most half the triangle's largest, so that every round at least
            // halves the long edges and refining ends.
            emit(a, m, n);
            if (std::fabs(x[m] - x[c]) <= std::fabs(x[b] - x[n])) {
                emit(m, b, c);
                emit(m, c, n);
            } else {
                emit(m, b, n);
                emit(b, c, n);
            }
            break;
        default:
            emit(a, m, n);
            emit(m, b, p);
            emit(n, p, c);
            emit(m, p, n);
            break;
    }
    return cut;
}

// The six points' x and the split edges of a triangle whose corners have x `x0`, `x1`, `x2`.
void splitsOf(double x0, double x1, double x2, double step, bool split[3], double x[6]) {
    x[0] = x0;
    x[1] = x1;
    x[2] = x2;
    for (int e = 0; e < 3; ++e) {
        const double from = x[e], to = x[(e + 1) % 3];
        split[e] = std::fabs(from - to) > step;
        x[3 + e] = split[e] ? 0.5 * (from + to) : 0.0;
    }
}

// Adds to `*count` the triangles refining a triangle with corners at x0, x1, x2 ends with;
// stops once the count passes `limit`. The cuts depend on x alone and each edge is split or
// not by its own span, whoever shares it, so each triangle refines as it would alone and the
// counts of the triangles add up to the mesh's, without a vertex made.
void countPieces(double x0, double x1, double x2, double step, std::size_t limit,
                 std::size_t* count) {
    bool split[3];
    double x[6];
    splitsOf(x0, x1, x2, step, split, x);
    if (!split[0] && !split[1] && !split[2]) {
        ++*count;
        return;
    }
    const Cut cut = cutTriangle(split, x);
    for (int i = 0; i < cut.count && *count <= limit; ++i)
        countPieces(x[cut.piece[i][0]], x[cut.piece[i][1]], x[cut.piece[i][2]], step, limit,
                    count);
}

struct Refiner {
    std::vector<double> xyz;  // 3 per vertex
    std::vector<std::uint32_t> tris;
    std::vector<EdgeKey> longEdges;  // this round's, sorted

    double x(std::uint32_t v) const { return xyz[3 * v]; }
    // The midpoint vertex of a long edge: the vertices made this round follow the old ones in
    // the order of their edges.
    std::uint32_t midpoint(std::uint32_t a, std::uint32_t b, std::uint32_t firstNew) const {
        const auto it = std::lower_bound(longEdges.begin(), longEdges.end(), edgeKey(a, b));
        assert(it != longEdges.end() && *it == edgeKey(a, b));
        return firstNew + static_cast<std::uint32_t>(it - longEdges.begin());
    }
};

// One round: every edge spanning more than `step` in x split at its midpoint, and each
// triangle cut by the splits of its edges (shared edges share their midpoint, so the mesh stays
// conforming). Returns false when no edge was long.
bool refineRound(Refiner& r, double step) {
    const std::size_t triCount = r.tris.size() / 3;
    r.longEdges.clear();
    std::size_t pieces = 0;
    for (std::size_t t = 0; t < triCount; ++t) {
        const std::uint32_t* v = &r.tris[3 * t];
        for (int e = 0; e < 3; ++e)
            if (std::fabs(r.x(v[e]) - r.x(v[(e + 1) % 3])) > step) {
                r.longEdges.push_back(edgeKey(v[e], v[(e + 1) % 3]));
                ++pieces;
            }
        ++pieces;
    }
    if (r.longEdges.empty()) return false;
    std::sort(r.longEdges.begin(), r.longEdges.end());
    r.longEdges.erase(std::unique(r.longEdges.begin(), r.longEdges.end()), r.longEdges.end());

    const std::uint32_t firstNew = static_cast<std::uint32_t>(r.xyz.size() / 3);
    r.xyz.reserve(r.xyz.size() + 3 * r.longEdges.size());
    for (EdgeKey e : r.longEdges) {
        const std::uint32_t a = static_cast<std::uint32_t>(e >> 32);
        const std::uint32_t b = static_cast<std::uint32_t>(e & 0xFFFFFFFFu);
        for (int k = 0; k < 3; ++k) r.xyz.push_back(0.5 * (r.xyz[3 * a + k] + r.xyz[3 * b + k]));
    }

    std::vector<std::uint32_t> next;
    next.reserve(3 * pieces);
    for (std::size_t t = 0; t < triCount; ++t) {
        const std::uint32_t* v = &r.tris[3 * t];
        bool split[3];
        double x[6];
        splitsOf(r.x(v[0]), r.x(v[1]), r.x(v[2]), step, split, x);
        std::uint32_t id[6] = {v[0], v[1], v[2], 0, 0, 0};
        for (int e = 0; e < 3; ++e)
            if (split[e]) id[3 + e] = r.midpoint(v[e], v[(e + 1) % 3], firstNew);
        const Cut cut = cutTriangle(split, x);
        for (int i = 0; i < cut.count; ++i)
            next.insert(next.end(),
                        {id[cut.piece[i][0]], id[cut.piece[i][1]], id[cut.piece[i][2]]});
    }
    r.tris.swap(next);
    return true;
}

}  // namespace

double meshWrapStep(double radius, double height, double depth, double tolerance) {
    if (!(radius > 0.0) || !std::isfinite(radius) || !(tolerance > 0.0) ||
        !std::isfinite(tolerance) || !(depth > 0.0) || !std::isfinite(depth) ||
        !std::isfinite(height) || !(radius + height > 0.0))
        return 0.0;
    // A chord turning by angle t at distance r from the axis strays r * (1 - cos(t / 2)) from its
    // arc; the outermost vertices stray most.
    const double outer = radius + std::max(height, 0.0);
    const double error = std::min(tolerance, 0.25 * depth);
    const double angle = error >= outer ? MAX_EDGE_ANGLE
                                        : std::min(MAX_EDGE_ANGLE, 2.0 * std::acos(1.0 - error / outer));
    return radius * angle;
}

MeshWrapOutcome meshWrap(const IndexedMesh& mesh, double radius, double tolerance,
                         IndexedMesh* out, std::size_t maxTriangles) {
    MeshWrapOutcome outcome;
    const std::size_t vertexCount = mesh.positions.size() / 3;
    auto fail = [&](MeshWrapResult result) {
        outcome.result = result;
        out->positions.clear();
        out->indices.clear();
        return outcome;
    };
    if (!(radius > 0.0) || !std::isfinite(radius)) return fail(MeshWrapResult::badRadius);
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        return fail(MeshWrapResult::badTolerance);
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0 ||
        mesh.positions.size() % 3 != 0 || mesh.indices.size() / 3 > MESH_MAX_TRIANGLES ||
        mesh.positions.size() / 3 > 0xFFFFFFFFu)
        return fail(MeshWrapResult::badMesh);
    for (std::uint32_t i : mesh.indices)
        if (i >= vertexCount) return fail(MeshWrapResult::badMesh);
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const float* p = &mesh.positions[3 * v];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return fail(MeshWrapResult::badMesh);
        minX = std::min(minX, static_cast<double>(p[0]));
        maxX = std::max(maxX, static_cast<double>(p[0]));
        minZ = std::min(minZ, static_cast<double>(p[2]));
        maxZ = std::max(maxZ, static_cast<double>(p[2]));
    }
    outcome.width = maxX - minX;
    outcome.depth = maxZ - std::min(minZ, 0.0);
    if (!(maxZ > minZ)) return fail(MeshWrapResult::badMesh);
    // The heights are floats: a depth given as 1.2 is stored a little above it.
    if (radius < outcome.depth * (1.0 - 1e-6) || !(radius + minZ > 0.0))
        return fail(MeshWrapResult::tooDeep);
    if (outcome.width >= 2.0 * PI * radius) return fail(MeshWrapResult::tooWide);

    // Counted before anything is made, so that a refinement past the limit costs no memory.
    const double step = meshWrapStep(radius, maxZ, maxZ - minZ, tolerance);
    outcome.chordError = std::min(tolerance, 0.25 * (maxZ - minZ));
    const std::size_t limit = std::min(maxTriangles, MESH_MAX_TRIANGLES);
    for (std::size_t i = 0; i < mesh.indices.size() && outcome.refinedTriangles <= limit; i += 3)
        countPieces(mesh.positions[3 * mesh.indices[i]], mesh.positions[3 * mesh.indices[i + 1]],
                    mesh.positions[3 * mesh.indices[i + 2]], step, limit,
                    &outcome.refinedTriangles);
    if (outcome.refinedTriangles > limit) return fail(MeshWrapResult::tooLarge);

    Refiner r;
    r.xyz.assign(mesh.positions.begin(), mesh.positions.end());
    r.tris = mesh.indices;
    while (refineRound(r, step)) {
    }
    assert(r.tris.size() / 3 == outcome.refinedTriangles);

    out->positions.resize(r.xyz.size());
    for (std::size_t v = 0; v < r.xyz.size(); v += 3) {
        const double angle = r.xyz[v] / radius, distance = radius + r.xyz[v + 2];
        out->positions[v] = static_cast<float>(std::sin(angle) * distance);
        out->positions[v + 1] = static_cast<float>(r.xyz[v + 1]);
        out->positions[v + 2] = static_cast<float>(std::cos(angle) * distance);
    }
    out->indices.swap(r.tris);
    outcome.result = MeshWrapResult::ok;
    return outcome;
}
