// mesh_split.cpp - edges split where a vertex lies inside them (a T-junction) and where two
// edges cross (coplanar walls cut along different diagonals), so that faces meet edge to edge.
#include "mesh_work.h"

namespace meshwork {

namespace {

// Points found strictly inside edges, by edge: (parameter from the lower index, vertex).
using EdgePoints = std::unordered_map<EdgeKey, std::vector<std::pair<double, std::uint32_t>>>;

// Where two segments come closest: parameters s on p0-p1 and t on q0-q1, each within 0..1.
void closestParameters(const Vec& p0, const Vec& p1, const Vec& q0, const Vec& q1, double* s,
                       double* t) {
    const Vec d1 = sub(p1, p0), d2 = sub(q1, q0), r = sub(p0, q0);
    const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r), c = dot(d1, r), b = dot(d1, d2);
    const double denom = a * e - b * b;
    double sc = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
    double tc = (b * sc + f) / e;
    if (tc < 0.0) {
        tc = 0.0;
        sc = std::clamp(-c / a, 0.0, 1.0);
    } else if (tc > 1.0) {
        tc = 1.0;
        sc = std::clamp((b - c) / a, 0.0, 1.0);
    }
    *s = sc;
    *t = tc;
}

// Adds a point where two edges not sharing a vertex cross inside both (coplanar walls
// triangulated along different diagonals do this). Returns how many crossings it found.
std::size_t insertCrossings(WorkMesh& m, const std::vector<EdgeKey>& edges) {
    // Each edge's box grown by its own ends' tolerance: two edges within tolerance of each
    // other have overlapping boxes, and one coarse coordinate widens only its own box.
    struct Box {
        double lo[3], hi[3];
        EdgeKey e;
    };
    std::vector<Box> boxes;
    boxes.reserve(edges.size());
    for (EdgeKey e : edges) {
        const Vec& a = m.at(edgeLo(e));
        const Vec& b = m.at(edgeHi(e));
        const Vec t = larger(m.tol(edgeLo(e)), m.tol(edgeHi(e)));
        boxes.push_back(
            {{std::min(a.x, b.x) - t.x, std::min(a.y, b.y) - t.y, std::min(a.z, b.z) - t.z},
             {std::max(a.x, b.x) + t.x, std::max(a.y, b.y) + t.y, std::max(a.z, b.z) + t.z},
             e});
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const Box& p, const Box& q) { return p.lo[0] < q.lo[0]; });
    std::vector<std::pair<Vec, Vec>> found;  // point, tolerance
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& p = boxes[i];
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].lo[0] <= p.hi[0]; ++j) {
            const Box& q = boxes[j];
            if (q.lo[1] > p.hi[1] || p.lo[1] > q.hi[1]) continue;
            if (q.lo[2] > p.hi[2] || p.lo[2] > q.hi[2]) continue;
            const std::uint32_t p0 = edgeLo(p.e), p1 = edgeHi(p.e);
            const std::uint32_t q0 = edgeLo(q.e), q1 = edgeHi(q.e);
            if (p0 == q0 || p0 == q1 || p1 == q0 || p1 == q1) continue;
            const Vec tol = larger(larger(m.tol(p0), m.tol(p1)), larger(m.tol(q0), m.tol(q1)));
            double s, t;
            closestParameters(m.at(p0), m.at(p1), m.at(q0), m.at(q1), &s, &t);
            const Vec x = add(m.at(p0), scale(sub(m.at(p1), m.at(p0)), s));
            const Vec y = add(m.at(q0), scale(sub(m.at(q1), m.at(q0)), t));
            if (!within(sub(x, y), tol)) continue;
            // Meeting at or next to an end is a T-junction or a shared vertex, not a crossing.
            if (within(sub(x, m.at(p0)), tol) || within(sub(x, m.at(p1)), tol)) continue;
            if (within(sub(y, m.at(q0)), tol) || within(sub(y, m.at(q1)), tol)) continue;
            found.push_back({scale(add(x, y), 0.5), tol});
            if (found.size() > m.growthLimit) return found.size();
        }
    }
    for (const auto& v : found) m.weld.find(v.first, v.second);
    return found.size();
}

// Finds every vertex lying strictly inside an edge (within the tolerance, away from its ends).
// A corner of a face on the edge is not a T-junction on it, however thin that face: splitting
// the face's neighbour there would leave the face's own edges unmatched.
EdgePoints findEdgePoints(WorkMesh& m, std::size_t firstNew) {
    const EdgeTable table = m.facesByEdge();
    std::vector<std::uint32_t> used;
    for (const Tri& t : m.tris) used.insert(used.end(), t.v, t.v + 3);
    for (std::size_t id = firstNew; id < m.weld.points.size(); ++id)
        used.push_back(static_cast<std::uint32_t>(id));
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // The points in classes of like tolerance (the same binary magnitude on each axis), each
    // sorted by x: an edge searches each class with its own tolerance and the class's
    // largest, so one coarse point does not widen the search for every edge.
    struct Class {
        int key[3];
        Vec largest;
        std::vector<std::uint32_t> ids;
    };
    std::vector<Class> classes;
    for (std::uint32_t id : used) {
        const Vec& t = m.tol(id);
        const int key[3] = {std::ilogb(t.x), std::ilogb(t.y), std::ilogb(t.z)};
        auto it = std::find_if(classes.begin(), classes.end(),
                               [&](const Class& c) { return std::equal(key, key + 3, c.key); });
        if (it == classes.end()) {
            classes.push_back({{key[0], key[1], key[2]}, t, {}});
            it = classes.end() - 1;
        }
        it->largest = larger(it->largest, t);
        it->ids.push_back(id);
    }
    for (Class& c : classes)
        std::sort(c.ids.begin(), c.ids.end(),
                  [&m](std::uint32_t p, std::uint32_t q) { return m.at(p).x < m.at(q).x; });
    EdgePoints result;
    std::uint32_t apex[8];
    for (const EdgeSpan& span : table.edges) {
        const EdgeKey e = span.key;
        std::size_t apexes = 0;
        for (std::size_t i = 0; i < span.size && apexes < 8; ++i)
            for (std::uint32_t c : m.tris[span[i].face].v)
                if (c != edgeLo(e) && c != edgeHi(e) && apexes < 8) apex[apexes++] = c;
        const Vec& a = m.at(edgeLo(e));
        const Vec& b = m.at(edgeHi(e));
        const Vec d = sub(b, a);
        const double len = length(d);
        const Vec edgeTol = larger(m.tol(edgeLo(e)), m.tol(edgeHi(e)));
        if (within(d, scale(edgeTol, 2.0))) continue;
        for (const Class& c : classes) {
            const Vec margin = larger(edgeTol, c.largest);
            const double loY = std::min(a.y, b.y) - margin.y;
            const double hiY = std::max(a.y, b.y) + margin.y;
            const double loZ = std::min(a.z, b.z) - margin.z;
            const double hiZ = std::max(a.z, b.z) + margin.z;
            const double hiX = std::max(a.x, b.x) + margin.x;
            auto it = std::lower_bound(c.ids.begin(), c.ids.end(), std::min(a.x, b.x) - margin.x,
                                       [&m](std::uint32_t id, double x) { return m.at(id).x < x; });
            for (; it != c.ids.end() && m.at(*it).x <= hiX; ++it) {
                const std::uint32_t w = *it;
                if (w == edgeLo(e) || w == edgeHi(e)) continue;
                if (std::find(apex, apex + apexes, w) != apex + apexes) continue;
                const Vec& p = m.at(w);
                if (p.y < loY || p.y > hiY || p.z < loZ || p.z > hiZ) continue;
                const Vec tol = larger(edgeTol, m.tol(w));
                if (within(sub(p, a), tol) || within(sub(p, b), tol)) continue;
                if (!nearSegment(p, a, d, tol)) continue;
                // Ordered along the edge by where p projects onto it.
                const double t = std::clamp(dot(sub(p, a), d) / (len * len), 0.0, 1.0);
                result[e].push_back({t, w});
            }
        }
    }
    for (auto& entry : result) std::sort(entry.second.begin(), entry.second.end());
    return result;
}

// Splits every triangle at the points inside its edges. Each split cuts a triangle in two
// through the opposite corner, so no piece has collinear corners.
void splitTriangles(WorkMesh& m, const EdgePoints& points) {
    struct Pending {
        std::uint32_t v[3];
        std::vector<std::uint32_t> on[3];  // points inside edge v[k] -> v[k+1], in order
    };
    std::vector<Tri> out;
    out.reserve(m.tris.size());
    std::vector<Pending> stack;
    for (const Tri& t : m.tris) {
        Pending p;
        bool any = false;
        for (int k = 0; k < 3; ++k) {
            p.v[k] = t.v[k];
            const std::uint32_t a = t.v[k], b = t.v[(k + 1) % 3];
            auto it = points.find(edgeKey(a, b));
            if (it == points.end()) continue;
            for (const auto& tp : it->second) p.on[k].push_back(tp.second);
            if (a > b) std::reverse(p.on[k].begin(), p.on[k].end());
            any = true;
        }
        if (!any) {
            out.push_back(t);
            continue;
        }
        stack.push_back(std::move(p));
        while (!stack.empty()) {
            Pending cur = std::move(stack.back());
            stack.pop_back();
            int k = 0;
            while (k < 3 && cur.on[k].empty()) ++k;
            if (k == 3) {
                out.push_back({{cur.v[0], cur.v[1], cur.v[2]}});
                continue;
            }
            const std::uint32_t a = cur.v[k], b = cur.v[(k + 1) % 3], c = cur.v[(k + 2) % 3];
            const std::vector<std::uint32_t>& on = cur.on[k];
            const std::size_t half = on.size() / 2;
            const std::uint32_t split = on[half];
            Pending first, second;
            first.v[0] = a;
            first.v[1] = split;
            first.v[2] = c;
            first.on[0].assign(on.begin(), on.begin() + static_cast<std::ptrdiff_t>(half));
            first.on[2] = cur.on[(k + 2) % 3];
            second.v[0] = split;
            second.v[1] = b;
            second.v[2] = c;
            second.on[0].assign(on.begin() + static_cast<std::ptrdiff_t>(half) + 1, on.end());
            second.on[1] = cur.on[(k + 1) % 3];
            ++m.report.insertedPoints;
            stack.push_back(std::move(first));
            stack.push_back(std::move(second));
        }
    }
    m.tris.swap(out);
}

// Splitting makes new edges that can meet further points; a few rounds settle any real soup.
constexpr int MAX_SPLIT_ROUNDS = 8;

}  // namespace

bool splitAtJunctions(WorkMesh& m) {
    for (int round = 0; round < MAX_SPLIT_ROUNDS; ++round) {
        const std::size_t firstNew = m.weld.points.size();
        const std::size_t crossings = insertCrossings(m, uniqueEdges(m.tris));
        if (crossings > m.growthLimit) return false;
        const EdgePoints points = findEdgePoints(m, firstNew);
        // Crossings that no edge takes as a point change nothing, and would be found again.
        if (points.empty()) break;
        splitTriangles(m, points);
        if (m.tris.size() > m.growthLimit) return false;
        // Only pieces whose corners merged go: a thin piece of a split is still needed to close,
        // and dropping it would send the next round back to split its neighbour again.
        std::vector<Tri> kept;
        kept.reserve(m.tris.size());
        for (const Tri& t : m.tris)
            if (repeatsIndex(t))
                ++m.report.droppedDegenerate;
            else
                kept.push_back(t);
        m.tris.swap(kept);
    }
    return true;
}

}  // namespace meshwork
