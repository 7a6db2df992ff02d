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

// An edge split into `pieces` equal parts; its inner points are the vertices from `first` on,
// in order from its lower vertex index to its higher.
struct SplitEdge {
    EdgeKey key;
    std::uint32_t first;
    std::uint32_t pieces;
};

// Parts an edge spanning `span` in x is split into so that none spans more than `step`; a
// double, so that a count past any limit stays a number.
double piecesOf(double span, double step) { return span > step ? std::ceil(span / step) : 1.0; }

struct Refiner {
    std::vector<double> xyz;       // 3 per vertex
    std::vector<SplitEdge> edges;  // sorted by key
    double step = 0.0;

    double x(std::uint32_t v) const { return xyz[3 * v]; }
    const SplitEdge* find(std::uint32_t a, std::uint32_t b) const {
        const EdgeKey key = edgeKey(a, b);
        const auto it = std::lower_bound(edges.begin(), edges.end(), key,
                                         [](const SplitEdge& e, EdgeKey k) { return e.key < k; });
        return it != edges.end() && it->key == key ? &*it : nullptr;
    }
    // Appends the points of the edge from a towards b, a itself but not b.
    void chain(std::uint32_t a, std::uint32_t b, std::vector<std::uint32_t>* out) const {
        out->push_back(a);
        const SplitEdge* e = find(a, b);
        if (!e) return;
        for (std::uint32_t k = 1; k < e->pieces; ++k)
            out->push_back(a < b ? e->first + k - 1 : e->first + e->pieces - 1 - k);
    }
};

// Cuts triangle v (in its winding) along its split edges into a strip: its corners with the
// least and the greatest x (lo, hi) are joined by its longest edge in x on one side and by the
// two others through the third corner on the other, both running in x from lo to hi, and the
// strip zips the two sides together, always taking the next point of least x. A rung so made
// spans no more x than a side's parts, which span at most the step, and no triangle has all
// three corners on one side. A triangle with n points on its boundary gives n - 2.
void cutTriangle(const Refiner& r, const std::uint32_t v[3], std::vector<std::uint32_t>* long_,
                 std::vector<std::uint32_t>* bent, std::vector<std::uint32_t>* out) {
    int lo = 0, hi = 0;
    for (int k = 1; k < 3; ++k) {
        if (r.x(v[k]) < r.x(v[lo])) lo = k;
        if (r.x(v[k]) > r.x(v[hi])) hi = k;
    }
    if (lo == hi) hi = (lo + 1) % 3;  // all at one x: nothing is split
    const int mid = 3 - lo - hi;
    long_->clear();
    bent->clear();
    r.chain(v[lo], v[hi], long_);
    long_->push_back(v[hi]);
    r.chain(v[lo], v[mid], bent);
    r.chain(v[mid], v[hi], bent);
    bent->push_back(v[hi]);
    const std::vector<std::uint32_t>& P = *long_;
    const std::vector<std::uint32_t>& Q = *bent;
    const std::size_t n1 = P.size(), n2 = Q.size();
    if (n1 == 2 && n2 == 3) {
        out->insert(out->end(), {v[0], v[1], v[2]});
        return;
    }
    // The bent side runs with the winding when the middle corner follows lo; the triangles
    // below are wound for that and turned otherwise.
    const bool forward = mid == (lo + 1) % 3;
    auto emit = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (forward)
            out->insert(out->end(), {a, b, c});
        else
            out->insert(out->end(), {a, c, b});
    };
    // The longest side is split whenever another is (its span is theirs added), so P[1] is
    // not hi, and Q[1] is not hi either.
    emit(P[0], Q[1], P[1]);
    std::size_t i = 1, j = 1;
    while (i < n1 - 2 || j < n2 - 2) {
        const bool alongLong = j == n2 - 2 || (i < n1 - 2 && r.x(P[i + 1]) <= r.x(Q[j + 1]));
        if (alongLong) {
            emit(P[i + 1], P[i], Q[j]);
            ++i;
        } else {
            emit(Q[j], Q[j + 1], P[i]);
            ++j;
        }
    }
    emit(Q[n2 - 2], P[n1 - 1], P[n1 - 2]);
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
    const double angle = error >= outer
                             ? MAX_EDGE_ANGLE
                             : std::min(MAX_EDGE_ANGLE, 2.0 * std::acos(1.0 - error / outer));
    return radius * angle;
}

MeshWrapOutcome meshWrap(const IndexedMesh& mesh, double radius, double tolerance, IndexedMesh* out,
                         std::size_t maxTriangles) {
    MeshWrapOutcome outcome;
    const std::size_t vertexCount = mesh.positions.size() / 3;
    auto fail = [&](MeshWrapResult result) {
        outcome.result = result;
        out->positions.clear();
        out->indices.clear();
        return outcome;
    };
    if (!(radius > 0.0) || !std::isfinite(radius)) return fail(MeshWrapResult::badRadius);
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return fail(MeshWrapResult::badTolerance);
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0 || mesh.positions.size() % 3 != 0 ||
        mesh.indices.size() / 3 > MESH_MAX_TRIANGLES || mesh.positions.size() / 3 > 0xFFFFFFFFu)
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

    // Every edge longer in x than the step is split into equal parts, the points shared by the
    // two triangles at it, so the mesh stays closed; each triangle becomes a strip between its
    // edges' points (cutTriangle). Counted before anything is made, so that a refinement past
    // the limit costs no memory.
    const double step = meshWrapStep(radius, maxZ, maxZ - minZ, tolerance);
    outcome.chordError = std::min(tolerance, 0.25 * (maxZ - minZ));
    const std::size_t limit = std::min(maxTriangles, MESH_MAX_TRIANGLES);
    auto xOf = [&mesh](std::uint32_t v) { return static_cast<double>(mesh.positions[3 * v]); };
    double count = 0.0;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const std::uint32_t* v = &mesh.indices[i];
        for (int k = 0; k < 3; ++k)
            count += piecesOf(std::fabs(xOf(v[k]) - xOf(v[(k + 1) % 3])), step);
        count -= 2.0;
    }
    if (!(count <= static_cast<double>(limit))) {
        outcome.refinedTriangles =
            count > 1e18 ? static_cast<std::size_t>(1e18) : static_cast<std::size_t>(count);
        return fail(MeshWrapResult::tooLarge);
    }
    outcome.refinedTriangles = static_cast<std::size_t>(count);

    Refiner r;
    r.step = step;
    r.xyz.assign(mesh.positions.begin(), mesh.positions.end());
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = mesh.indices[i + k], b = mesh.indices[i + (k + 1) % 3];
            const double pieces = piecesOf(std::fabs(xOf(a) - xOf(b)), step);
            if (pieces > 1.0)
                r.edges.push_back({edgeKey(a, b), 0, static_cast<std::uint32_t>(pieces)});
        }
    std::sort(r.edges.begin(), r.edges.end(),
              [](const SplitEdge& p, const SplitEdge& q) { return p.key < q.key; });
    r.edges.erase(
        std::unique(r.edges.begin(), r.edges.end(),
                    [](const SplitEdge& p, const SplitEdge& q) { return p.key == q.key; }),
        r.edges.end());
    for (SplitEdge& e : r.edges) {
        e.first = static_cast<std::uint32_t>(r.xyz.size() / 3);
        const std::uint32_t a = static_cast<std::uint32_t>(e.key >> 32);
        const std::uint32_t b = static_cast<std::uint32_t>(e.key & 0xFFFFFFFFu);
        for (std::uint32_t k = 1; k < e.pieces; ++k) {
            const double t = static_cast<double>(k) / e.pieces;
            for (int c = 0; c < 3; ++c)
                r.xyz.push_back(r.xyz[3 * a + c] + (r.xyz[3 * b + c] - r.xyz[3 * a + c]) * t);
        }
    }
    std::vector<std::uint32_t> tris, sideA, sideB;
    tris.reserve(3 * outcome.refinedTriangles);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
        cutTriangle(r, &mesh.indices[i], &sideA, &sideB, &tris);
    assert(tris.size() / 3 == outcome.refinedTriangles);

    out->positions.resize(r.xyz.size());
    for (std::size_t v = 0; v < r.xyz.size(); v += 3) {
        const double angle = r.xyz[v] / radius, distance = radius + r.xyz[v + 2];
        out->positions[v] = static_cast<float>(std::sin(angle) * distance);
        out->positions[v + 1] = static_cast<float>(r.xyz[v + 1]);
        out->positions[v + 2] = static_cast<float>(std::cos(angle) * distance);
    }
    out->indices.swap(tris);
    outcome.result = MeshWrapResult::ok;
    return outcome;
}
