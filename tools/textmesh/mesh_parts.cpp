// mesh_parts.cpp - where parts of the solid meet: coincident faces facing each other cancel,
// walls left inside where parts overlap go, and parts touching only at an edge or a point get
// their own copies of the vertices there.
#include "mesh_work.h"

namespace meshwork {

namespace {

// The faces at an edge in the order met going round it, each with the wedge of space that
// follows it: a wedge between two faces that both face into it is outside the solid.
struct Around {
    double angle;
    bool facesUp;  // faces the side of growing angle
    std::uint32_t face;
    bool outsideAfter;
};
std::vector<Around> roundEdge(const WorkMesh& m, const EdgeSpan& faces) {
    const EdgeKey edge = faces.key;
    std::vector<Around> around;
    const std::uint32_t u = edgeLo(edge), v = edgeHi(edge);
    const Vec d = sub(m.at(v), m.at(u));
    const double len = length(d);
    if (len == 0.0) return around;
    const Vec axis = scale(d, 1.0 / len);
    // Any direction across the edge, then the one a quarter turn on (right-handed).
    const Vec helper = std::fabs(axis.x) < 0.6 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    Vec e1 = cross(axis, helper);
    e1 = scale(e1, 1.0 / length(e1));
    const Vec e2 = cross(axis, e1);
    for (std::size_t i = 0; i < faces.size; ++i) {
        const EdgeUse& fb = faces[i];
        const Tri& t = m.tris[fb.face];
        std::uint32_t w = t.v[0];
        for (std::uint32_t c : t.v)
            if (c != u && c != v) w = c;
        const Vec r = sub(m.at(w), m.at(u));
        // A face running the edge from u to v faces the side of growing angle.
        around.push_back({std::atan2(dot(r, e2), dot(r, e1)), fb.forward, fb.face, false});
    }
    std::sort(around.begin(), around.end(),
              [](const Around& p, const Around& q) { return p.angle < q.angle; });
    const std::size_t n = around.size();
    for (std::size_t i = 0; i < n; ++i)
        around[i].outsideAfter = around[i].facesUp && !around[(i + 1) % n].facesUp;
    return around;
}

// The float step at x's magnitude, as the output will round it.
double floatStep(double x) {
    const float f = std::fabs(static_cast<float>(x));
    return static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f);
}

// Moves a vertex copy a couple of float steps (of the output's coordinates) along `into`, the
// way into its own faces, so that the parts that touched no longer share its coordinates: an STL
// is joined by coordinates, and an edge four faces share reads as two parts folded together.
// Left where it is when its faces are too small for the move to stay a hair.
void nudgeApart(WorkMesh& m, std::uint32_t copy, const Vec& into, double shortest) {
    const double len = length(into);
    if (!(len > 0.0)) return;
    const Vec d = scale(into, 1.0 / len);
    const Vec& p = m.at(copy);
    // Two float steps at the point's largest coordinate (and never below those at 1, the
    // glyphs' scale) along the direction's largest component: that coordinate changes in the
    // file, whatever its own magnitude.
    const double reach = std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double largest = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    const double step = 2.0 * floatStep(reach) / largest;
    if (!(step < 0.01 * shortest)) return;
    m.weld.points[copy] = add(p, scale(d, step));
}

}  // namespace

// Faces over the same three vertices: facing pairs cancel (a wall two parts share), and
// what is left of one winding stays once.
void cancelCoincident(WorkMesh& m) {
    struct Keyed {
        std::uint32_t key[3];
        int parity;  // +1 for one winding, -1 for the other
        std::size_t face;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m.tris.size());
    for (std::size_t f = 0; f < m.tris.size(); ++f) {
        const Tri& t = m.tris[f];
        Keyed k{{t.v[0], t.v[1], t.v[2]}, 1, f};
        std::sort(k.key, k.key + 3);
        const int first = static_cast<int>(std::min_element(t.v, t.v + 3) - t.v);
        k.parity = t.v[(first + 1) % 3] < t.v[(first + 2) % 3] ? 1 : -1;
        keyed.push_back(k);
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& p, const Keyed& q) {
        return std::lexicographical_compare(p.key, p.key + 3, q.key, q.key + 3);
    });
    std::vector<Tri> kept;
    kept.reserve(m.tris.size());
    for (std::size_t i = 0; i < keyed.size();) {
        std::size_t j = i;
        int net = 0;
        while (j < keyed.size() && std::equal(keyed[i].key, keyed[i].key + 3, keyed[j].key))
            net += keyed[j++].parity;
        std::size_t keptHere = 0;
        for (std::size_t q = i; q < j && net != 0; ++q)
            if (keyed[q].parity == (net > 0 ? 1 : -1)) {
                kept.push_back(m.tris[keyed[q].face]);
                keptHere = 1;
                break;
            }
        m.report.cancelledFaces += (j - i) - keptHere;
        i = j;
    }
    m.tris.swap(kept);
}

// Where more than two faces meet at an edge, a face stays only when exactly one of the two
// wedges beside it is outside; the others are walls inside the solid (where parts overlap)
// or fins. Counting enclosures instead would need the soup to be closed, and the walls
// around an overlap are an open tube.
void removeInternalFaces(WorkMesh& m) {
    const EdgeTable table = m.facesByEdge();
    std::vector<char> internal(m.tris.size(), 0);
    for (const EdgeSpan& edge : table.edges) {
        if (edge.size <= 2) continue;
        const std::vector<Around> around = roundEdge(m, edge);
        const std::size_t n = around.size();
        for (std::size_t i = 0; i < n; ++i)
            if (around[(i + n - 1) % n].outsideAfter == around[i].outsideAfter)
                internal[around[i].face] = 1;
    }
    std::vector<Tri> kept;
    kept.reserve(m.tris.size());
    for (std::size_t f = 0; f < m.tris.size(); ++f) {
        if (internal[f])
            ++m.report.removedInternal;
        else
            kept.push_back(m.tris[f]);
    }
    m.tris.swap(kept);
}

// Parts that touch only along an edge or at a point (contours meeting at one vertex) share
// those vertices; each part gets its own copies, so that every edge joins exactly two faces.
// Round a shared edge, the two faces across each inside wedge belong together.
void separateTouchingParts(WorkMesh& m) {
    const EdgeTable table = m.facesByEdge();
    std::unordered_map<EdgeKey, std::vector<std::pair<std::uint32_t, std::uint32_t>>> pairs;
    for (const EdgeSpan& edge : table.edges) {
        if (edge.size <= 2) continue;
        const std::vector<Around> around = roundEdge(m, edge);
        const std::size_t n = around.size();
        for (std::size_t i = 0; i < n; ++i)
            if (!around[i].outsideAfter)
                pairs[edge.key].push_back({around[i].face, around[(i + 1) % n].face});
    }
    // Grouping reads the faces as they were; copies go into `m.tris`.
    const std::vector<Tri> original = m.tris;
    std::vector<std::vector<std::uint32_t>> facesAt(m.weld.points.size());
    for (std::size_t f = 0; f < m.tris.size(); ++f)
        for (std::uint32_t id : m.tris[f].v) facesAt[id].push_back(static_cast<std::uint32_t>(f));
    std::vector<std::size_t> group;
    const std::size_t vertexCount = m.weld.points.size();
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        const std::vector<std::uint32_t>& faces = facesAt[v];
        if (faces.size() < 2) continue;
        group.resize(faces.size());
        for (std::size_t i = 0; i < faces.size(); ++i) group[i] = i;
        auto root = [&](std::size_t i) {
            while (group[i] != i) i = group[i] = group[group[i]];
            return i;
        };
        auto local = [&](std::uint32_t face) {
            return static_cast<std::size_t>(std::find(faces.begin(), faces.end(), face) -
                                            faces.begin());
        };
        for (std::size_t i = 0; i < faces.size(); ++i) {
            for (std::uint32_t w : original[faces[i]].v) {
                if (w == v) continue;
                const EdgeKey e = edgeKey(v, w);
                const EdgeSpan along = table.find(e);
                if (along.size == 2) {
                    const std::size_t j =
                        local(along[0].face == faces[i] ? along[1].face : along[0].face);
                    if (j < faces.size()) group[root(i)] = root(j);
                    continue;
                }
                auto it = pairs.find(e);
                if (it == pairs.end()) continue;
                for (const auto& pr : it->second) {
                    if (pr.first != faces[i] && pr.second != faces[i]) continue;
                    const std::size_t j = local(pr.first == faces[i] ? pr.second : pr.first);
                    if (j < faces.size()) group[root(i)] = root(j);
                }
            }
        }
        // The group of the first face keeps the vertex; every other group gets a copy.
        std::unordered_map<std::size_t, std::uint32_t> copyOf;
        const std::size_t keep = root(0);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const std::size_t g = root(i);
            if (g == keep) continue;
            auto it = copyOf.find(g);
            if (it == copyOf.end()) {
                const std::uint32_t id = static_cast<std::uint32_t>(m.weld.points.size());
                m.weld.points.push_back(m.weld.points[v]);
                m.weld.tols.push_back(m.weld.tols[v]);
                it = copyOf.emplace(g, id).first;
                ++m.report.separatedVertices;
            }
            for (std::uint32_t& c : m.tris[faces[i]].v)
                if (c == v) c = it->second;
        }
        for (const auto& copy : copyOf) {
            Vec into{0.0, 0.0, 0.0};
            double shortest = INFINITY;
            for (std::size_t i = 0; i < faces.size(); ++i) {
                if (root(i) != copy.first) continue;
                for (std::uint32_t w : original[faces[i]].v) {
                    into = add(into, sub(m.at(w), m.at(v)));
                    if (w != v) shortest = std::min(shortest, length(sub(m.at(w), m.at(v))));
                }
            }
            nudgeApart(m, copy.second, into, shortest);
        }
    }
}

}  // namespace meshwork
