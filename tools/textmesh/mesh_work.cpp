// mesh_work.cpp - the geometry and the tables the repair's stages share.
#include "mesh_work.h"

namespace meshwork {

// Does some point of the segment from a to a + d lie within `tol` of p, coordinate by
// coordinate? Each coordinate allows an interval of the segment's parameter; they must meet.
bool nearSegment(const Vec& p, const Vec& a, const Vec& d, const Vec& tol) {
    double lo = 0.0, hi = 1.0;
    const double offset[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    const double step[3] = {d.x, d.y, d.z}, slack[3] = {tol.x, tol.y, tol.z};
    for (int k = 0; k < 3; ++k) {
        if (step[k] == 0.0) {
            if (std::fabs(offset[k]) > slack[k]) return false;
            continue;
        }
        double t0 = (offset[k] - slack[k]) / step[k], t1 = (offset[k] + slack[k]) / step[k];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    return lo <= hi;
}

namespace {

long long cellNumber(double q) {
    return static_cast<long long>(std::clamp(std::floor(q), -0x1p60, 0x1p60));
}

}  // namespace

Welder::CellKey Welder::cellOf(const Vec& p) const {
    return {cellNumber(p.x / cell.x), cellNumber(p.y / cell.y), cellNumber(p.z / cell.z)};
}

std::uint32_t Welder::find(const Vec& p, const Vec& tol) {
    const CellKey c = cellOf(p);
    // Cells are twice the largest tolerance wide, so a match lies in this cell or, along
    // each axis, in the neighbour on the side of the cell's nearer half: eight cells at most.
    const double q[3] = {p.x / cell.x, p.y / cell.y, p.z / cell.z};
    const long long base[3] = {c.x, c.y, c.z};
    long long side[3];
    for (int a = 0; a < 3; ++a) side[a] = q[a] - static_cast<double>(base[a]) < 0.5 ? -1 : 1;
    for (int m = 0; m < 8; ++m) {
        const CellKey k{c.x + ((m & 1) ? side[0] : 0), c.y + ((m & 2) ? side[1] : 0),
                        c.z + ((m & 4) ? side[2] : 0)};
        auto it = cells.find(k);
        if (it == cells.end()) continue;
        for (std::uint32_t id : it->second)
            if (within(sub(points[id], p), larger(tols[id], tol))) return id;
    }
    const std::uint32_t id = static_cast<std::uint32_t>(points.size());
    points.push_back(p);
    tols.push_back(tol);
    cells[c].push_back(id);
    return id;
}

// The unique edges of the triangles.
std::vector<EdgeKey> uniqueEdges(const std::vector<Tri>& tris) {
    std::vector<EdgeKey> edges;
    edges.reserve(tris.size() * 3);
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) edges.push_back(edgeKey(t.v[k], t.v[(k + 1) % 3]));
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// `faceCount` faces of three vertex indexes each, at `indices`. The uses are bucketed by their
// lower vertex (a counting sort, linear in the faces) and each bucket, a vertex's few edges, put
// in order of the higher vertex by insertion: the order a stable sort by key gives (a face that
// runs an edge twice in the order of its corners), at a fraction of its cost on a mesh of a
// million edge uses.
EdgeTable edgeTable(const std::uint32_t* indices, std::size_t faceCount) {
    EdgeTable t;
    const std::size_t useCount = faceCount * 3;
    std::uint32_t top = 0;
    for (std::size_t i = 0; i < useCount; ++i) top = std::max(top, indices[i]);
    auto useOf = [&](std::size_t f, int k) {
        const std::uint32_t a = indices[3 * f + k], b = indices[3 * f + (k + 1) % 3];
        return EdgeUse{edgeKey(a, b), static_cast<std::uint32_t>(f), a < b};
    };
    t.uses.resize(useCount);
    if (top / 4 > useCount || useCount >= UINT32_MAX) {
        // Indexes far sparser than the uses (a caller's own numbering): a bucket per vertex
        // would cost more than the sort.
        for (std::size_t f = 0; f < faceCount; ++f)
            for (int k = 0; k < 3; ++k) t.uses[3 * f + k] = useOf(f, k);
        std::stable_sort(t.uses.begin(), t.uses.end(),
                         [](const EdgeUse& p, const EdgeUse& q) { return p.key < q.key; });
    } else {
        std::vector<std::uint32_t> start(static_cast<std::size_t>(top) + 2, 0);
        for (std::size_t i = 0; i < useCount; ++i) {
            const std::uint32_t a = indices[i], b = indices[i - i % 3 + (i % 3 + 1) % 3];
            ++start[std::min(a, b) + 1];
        }
        for (std::size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        // Faces in order into each bucket keeps the faces of an edge in order.
        for (std::size_t f = 0; f < faceCount; ++f)
            for (int k = 0; k < 3; ++k) {
                const EdgeUse u = useOf(f, k);
                t.uses[next[edgeLo(u.key)]++] = u;
            }
        const auto byKey = [](const EdgeUse& p, const EdgeUse& q) { return p.key < q.key; };
        for (std::size_t v = 0; v + 1 < start.size(); ++v) {
            // A vertex at the centre of a wide fan has a bucket too long for insertion.
            if (start[v + 1] - start[v] > 32) {
                std::stable_sort(t.uses.begin() + start[v], t.uses.begin() + start[v + 1], byKey);
                continue;
            }
            for (std::size_t i = start[v] + 1; i < start[v + 1]; ++i) {
                const EdgeUse u = t.uses[i];
                std::size_t j = i;
                for (; j > start[v] && t.uses[j - 1].key > u.key; --j) t.uses[j] = t.uses[j - 1];
                t.uses[j] = u;
            }
        }
    }
    t.edges.reserve(useCount / 2 + 1);
    for (std::size_t i = 0; i < t.uses.size();) {
        std::size_t j = i;
        while (j < t.uses.size() && t.uses[j].key == t.uses[i].key) ++j;
        t.edges.push_back({t.uses[i].key, &t.uses[i], j - i});
        i = j;
    }
    return t;
}

static_assert(sizeof(Tri) == 3 * sizeof(std::uint32_t), "triangles are packed indexes");
EdgeTable WorkMesh::facesByEdge() const {
    return tris.empty() ? EdgeTable{} : edgeTable(&tris[0].v[0], tris.size());
}

}  // namespace meshwork
