// mesh_repair.cpp - triangle soup to closed indexed mesh: weld, drop zero-area triangles, split
// edges at T-junctions and crossings, cancel coincident faces, remove walls inside the solid,
// then orient every part consistently and outward.
//
// All geometry runs in double. The soup comes in pieces, each in its own frame (a glyph at its
// own origin), placed by an offset in double, so a glyph far along a line keeps every bit of its
// shape. Each vertex carries its own tolerance, a few float steps at the magnitude of each of
// its coordinates in its piece's frame: that decides "the same point" and "on that edge", so
// that points that should coincide but went through different float rounding still meet, while
// nothing depends on how far the piece stands from the origin, and no coordinate's tolerance
// reaches the others. The searches prune with each edge's own tolerance, never the largest.
#include "mesh_repair.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

struct Vec {
    double x, y, z;
};

Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scale(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec& a) { return std::sqrt(dot(a, a)); }

struct Tri {
    std::uint32_t v[3];
};

using EdgeKey = std::uint64_t;
EdgeKey edgeKey(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    return (static_cast<EdgeKey>(lo) << 32) | hi;
}

// What float rounding alone can move a coordinate: a few float steps at its own magnitude in its
// piece's frame, and never less than at 1 (glyph coordinates reach 1). Each coordinate has its
// own, so that a deep solid's large z does not coarsen its x and y.
double tolerance(double c) { return 4.0 * FLT_EPSILON * std::max(1.0, std::fabs(c)); }
Vec tolerance(const Vec& p) { return {tolerance(p.x), tolerance(p.y), tolerance(p.z)}; }
Vec larger(const Vec& a, const Vec& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Is every coordinate of `offset` within its tolerance?
bool within(const Vec& offset, const Vec& tol) {
    return std::fabs(offset.x) <= tol.x && std::fabs(offset.y) <= tol.y &&
           std::fabs(offset.z) <= tol.z;
}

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
    static long long cellNumber(double q) {
        return static_cast<long long>(std::clamp(std::floor(q), -0x1p60, 0x1p60));
    }
    CellKey cellOf(const Vec& p) const {
        return {cellNumber(p.x / cell.x), cellNumber(p.y / cell.y), cellNumber(p.z / cell.z)};
    }
    // The vertex within tolerance of p (with tolerance `tol`), or a new one.
    std::uint32_t find(const Vec& p, const Vec& tol) {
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
};

// Do the corners lie on one line (within `tol`)? The corner across the longest edge is the one
// that can lie on it.
bool collinear(const Vec& a, const Vec& b, const Vec& c, const Vec& tol) {
    const double ab = length(sub(b, a)), bc = length(sub(c, b)), ca = length(sub(a, c));
    if (ab >= bc && ab >= ca) return nearSegment(c, a, sub(b, a), tol);
    if (bc >= ca) return nearSegment(a, b, sub(c, b), tol);
    return nearSegment(b, c, sub(a, c), tol);
}

bool repeatsIndex(const Tri& t) { return t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[2] == t.v[0]; }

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

std::uint32_t edgeLo(EdgeKey e) { return static_cast<std::uint32_t>(e >> 32); }
std::uint32_t edgeHi(EdgeKey e) { return static_cast<std::uint32_t>(e & 0xFFFFFFFFu); }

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

// `faceCount` faces of three vertex indexes each, at `indices`.
EdgeTable edgeTable(const std::uint32_t* indices, std::size_t faceCount) {
    EdgeTable t;
    t.uses.reserve(faceCount * 3);
    for (std::size_t f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = indices[3 * f + k], b = indices[3 * f + (k + 1) % 3];
            t.uses.push_back({edgeKey(a, b), static_cast<std::uint32_t>(f), a < b});
        }
    std::sort(t.uses.begin(), t.uses.end(), [](const EdgeUse& p, const EdgeUse& q) {
        return p.key < q.key || (p.key == q.key && p.face < q.face);
    });
    for (std::size_t i = 0; i < t.uses.size();) {
        std::size_t j = i;
        while (j < t.uses.size() && t.uses[j].key == t.uses[i].key) ++j;
        t.edges.push_back({t.uses[i].key, &t.uses[i], j - i});
        i = j;
    }
    return t;
}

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

// A flip can leave its other face to a later round; a few rounds settle any real mesh.
constexpr int MAX_SETTLE_ROUNDS = 8;

struct Repair {
    Welder weld;
    std::vector<Tri> tris;
    // Most points a round may add and most triangles splitting may make: a soup whose faces cut
    // through each other everywhere would otherwise grow without bound.
    std::size_t growthLimit = 0;
    MeshRepairReport report{};

    const Vec& at(std::uint32_t id) const { return weld.points[id]; }
    const Vec& tol(std::uint32_t id) const { return weld.tols[id]; }

    // Adds a point where two edges not sharing a vertex cross inside both (coplanar walls
    // triangulated along different diagonals do this). Returns how many crossings it found.
    std::size_t insertCrossings(const std::vector<EdgeKey>& edges) {
        // Each edge's box grown by its own ends' tolerance: two edges within tolerance of each
        // other have overlapping boxes, and one coarse coordinate widens only its own box.
        struct Box {
            double lo[3], hi[3];
            EdgeKey e;
        };
        std::vector<Box> boxes;
        boxes.reserve(edges.size());
        for (EdgeKey e : edges) {
            const Vec& a = at(edgeLo(e));
            const Vec& b = at(edgeHi(e));
            const Vec t = larger(tol(edgeLo(e)), tol(edgeHi(e)));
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
                const Vec tol = larger(larger(this->tol(p0), this->tol(p1)),
                                       larger(this->tol(q0), this->tol(q1)));
                double s, t;
                closestParameters(at(p0), at(p1), at(q0), at(q1), &s, &t);
                const Vec x = add(at(p0), scale(sub(at(p1), at(p0)), s));
                const Vec y = add(at(q0), scale(sub(at(q1), at(q0)), t));
                if (!within(sub(x, y), tol)) continue;
                // Meeting at or next to an end is a T-junction or a shared vertex, not a crossing.
                if (within(sub(x, at(p0)), tol) || within(sub(x, at(p1)), tol)) continue;
                if (within(sub(y, at(q0)), tol) || within(sub(y, at(q1)), tol)) continue;
                found.push_back({scale(add(x, y), 0.5), tol});
                if (found.size() > growthLimit) return found.size();
            }
        }
        for (const auto& v : found) weld.find(v.first, v.second);
        return found.size();
    }

    // Finds every vertex lying strictly inside an edge (within the tolerance, away from its ends).
    // A corner of a face on the edge is not a T-junction on it, however thin that face: splitting
    // the face's neighbour there would leave the face's own edges unmatched.
    EdgePoints findEdgePoints(std::size_t firstNew) {
        const EdgeTable table = facesByEdge();
        std::vector<std::uint32_t> used;
        for (const Tri& t : tris) used.insert(used.end(), t.v, t.v + 3);
        for (std::size_t id = firstNew; id < weld.points.size(); ++id)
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
            const Vec& t = tol(id);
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
                      [this](std::uint32_t p, std::uint32_t q) { return at(p).x < at(q).x; });
        EdgePoints result;
        std::uint32_t apex[8];
        for (const EdgeSpan& span : table.edges) {
            const EdgeKey e = span.key;
            std::size_t apexes = 0;
            for (std::size_t i = 0; i < span.size && apexes < 8; ++i)
                for (std::uint32_t c : tris[span[i].face].v)
                    if (c != edgeLo(e) && c != edgeHi(e) && apexes < 8) apex[apexes++] = c;
            const Vec& a = at(edgeLo(e));
            const Vec& b = at(edgeHi(e));
            const Vec d = sub(b, a);
            const double len = length(d);
            const Vec edgeTol = larger(tol(edgeLo(e)), tol(edgeHi(e)));
            if (within(d, scale(edgeTol, 2.0))) continue;
            for (const Class& c : classes) {
                const Vec margin = larger(edgeTol, c.largest);
                const double loY = std::min(a.y, b.y) - margin.y;
                const double hiY = std::max(a.y, b.y) + margin.y;
                const double loZ = std::min(a.z, b.z) - margin.z;
                const double hiZ = std::max(a.z, b.z) + margin.z;
                const double hiX = std::max(a.x, b.x) + margin.x;
                auto it =
                    std::lower_bound(c.ids.begin(), c.ids.end(), std::min(a.x, b.x) - margin.x,
                                     [this](std::uint32_t id, double x) { return at(id).x < x; });
                for (; it != c.ids.end() && at(*it).x <= hiX; ++it) {
                    const std::uint32_t w = *it;
                    if (w == edgeLo(e) || w == edgeHi(e)) continue;
                    if (std::find(apex, apex + apexes, w) != apex + apexes) continue;
                    const Vec& p = at(w);
                    if (p.y < loY || p.y > hiY || p.z < loZ || p.z > hiZ) continue;
                    const Vec tol = larger(edgeTol, this->tol(w));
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
    void splitTriangles(const EdgePoints& points) {
        struct Pending {
            std::uint32_t v[3];
            std::vector<std::uint32_t> on[3];  // points inside edge v[k] -> v[k+1], in order
        };
        std::vector<Tri> out;
        out.reserve(tris.size());
        std::vector<Pending> stack;
        for (const Tri& t : tris) {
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
                const std::size_t m = on.size() / 2;
                const std::uint32_t split = on[m];
                Pending first, second;
                first.v[0] = a;
                first.v[1] = split;
                first.v[2] = c;
                first.on[0].assign(on.begin(), on.begin() + static_cast<std::ptrdiff_t>(m));
                first.on[2] = cur.on[(k + 2) % 3];
                second.v[0] = split;
                second.v[1] = b;
                second.v[2] = c;
                second.on[0].assign(on.begin() + static_cast<std::ptrdiff_t>(m) + 1, on.end());
                second.on[1] = cur.on[(k + 1) % 3];
                ++report.insertedPoints;
                stack.push_back(std::move(first));
                stack.push_back(std::move(second));
            }
        }
        tris.swap(out);
    }

    void dropDegenerate() {
        std::vector<Tri> kept;
        kept.reserve(tris.size());
        for (const Tri& t : tris) {
            const Vec &a = at(t.v[0]), &b = at(t.v[1]), &c = at(t.v[2]);
            if (repeatsIndex(t) ||
                collinear(a, b, c, larger(larger(tol(t.v[0]), tol(t.v[1])), tol(t.v[2]))))
                ++report.droppedDegenerate;
            else
                kept.push_back(t);
        }
        tris.swap(kept);
    }

    // Faces over the same three vertices: facing pairs cancel (a wall two parts share), and
    // what is left of one winding stays once.
    void cancelCoincident() {
        struct Keyed {
            std::uint32_t key[3];
            int parity;  // +1 for one winding, -1 for the other
            std::size_t face;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(tris.size());
        for (std::size_t f = 0; f < tris.size(); ++f) {
            const Tri& t = tris[f];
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
        kept.reserve(tris.size());
        for (std::size_t i = 0; i < keyed.size();) {
            std::size_t j = i;
            int net = 0;
            while (j < keyed.size() && std::equal(keyed[i].key, keyed[i].key + 3, keyed[j].key))
                net += keyed[j++].parity;
            std::size_t keptHere = 0;
            for (std::size_t q = i; q < j && net != 0; ++q)
                if (keyed[q].parity == (net > 0 ? 1 : -1)) {
                    kept.push_back(tris[keyed[q].face]);
                    keptHere = 1;
                    break;
                }
            report.cancelledFaces += (j - i) - keptHere;
            i = j;
        }
        tris.swap(kept);
    }

    static_assert(sizeof(Tri) == 3 * sizeof(std::uint32_t), "triangles are packed indexes");
    EdgeTable facesByEdge() const {
        return tris.empty() ? EdgeTable{} : edgeTable(&tris[0].v[0], tris.size());
    }

    // The faces at an edge in the order met going round it, each with the wedge of space that
    // follows it: a wedge between two faces that both face into it is outside the solid.
    struct Around {
        double angle;
        bool facesUp;  // faces the side of growing angle
        std::uint32_t face;
        bool outsideAfter;
    };
    std::vector<Around> roundEdge(const EdgeSpan& faces) const {
        const EdgeKey edge = faces.key;
        std::vector<Around> around;
        const std::uint32_t u = edgeLo(edge), v = edgeHi(edge);
        const Vec d = sub(at(v), at(u));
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
            const Tri& t = tris[fb.face];
            std::uint32_t w = t.v[0];
            for (std::uint32_t c : t.v)
                if (c != u && c != v) w = c;
            const Vec r = sub(at(w), at(u));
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

    // Where more than two faces meet at an edge, a face stays only when exactly one of the two
    // wedges beside it is outside; the others are walls inside the solid (where parts overlap)
    // or fins. Counting enclosures instead would need the soup to be closed, and the walls
    // around an overlap are an open tube.
    void removeInternalFaces() {
        const EdgeTable table = facesByEdge();
        std::vector<char> internal(tris.size(), 0);
        for (const EdgeSpan& edge : table.edges) {
            if (edge.size <= 2) continue;
            const std::vector<Around> around = roundEdge(edge);
            const std::size_t n = around.size();
            for (std::size_t i = 0; i < n; ++i)
                if (around[(i + n - 1) % n].outsideAfter == around[i].outsideAfter)
                    internal[around[i].face] = 1;
        }
        std::vector<Tri> kept;
        kept.reserve(tris.size());
        for (std::size_t f = 0; f < tris.size(); ++f) {
            if (internal[f])
                ++report.removedInternal;
            else
                kept.push_back(tris[f]);
        }
        tris.swap(kept);
    }

    // Parts that touch only along an edge or at a point (contours meeting at one vertex) share
    // those vertices; each part gets its own copies, so that every edge joins exactly two faces.
    // Round a shared edge, the two faces across each inside wedge belong together.
    void separateTouchingParts() {
        const EdgeTable table = facesByEdge();
        std::unordered_map<EdgeKey, std::vector<std::pair<std::uint32_t, std::uint32_t>>> pairs;
        for (const EdgeSpan& edge : table.edges) {
            if (edge.size <= 2) continue;
            const std::vector<Around> around = roundEdge(edge);
            const std::size_t n = around.size();
            for (std::size_t i = 0; i < n; ++i)
                if (!around[i].outsideAfter)
                    pairs[edge.key].push_back({around[i].face, around[(i + 1) % n].face});
        }
        // Grouping reads the faces as they were; copies go into `tris`.
        const std::vector<Tri> original = tris;
        std::vector<std::vector<std::uint32_t>> facesAt(weld.points.size());
        for (std::size_t f = 0; f < tris.size(); ++f)
            for (std::uint32_t id : tris[f].v) facesAt[id].push_back(static_cast<std::uint32_t>(f));
        std::vector<std::size_t> group;
        const std::size_t vertexCount = weld.points.size();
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
                    const std::uint32_t id = static_cast<std::uint32_t>(weld.points.size());
                    weld.points.push_back(weld.points[v]);
                    weld.tols.push_back(weld.tols[v]);
                    it = copyOf.emplace(g, id).first;
                    ++report.separatedVertices;
                }
                for (std::uint32_t& c : tris[faces[i]].v)
                    if (c == v) c = it->second;
            }
        }
    }

    // Do the faces lie in one plane (within the tolerance)?
    bool isFlat(const std::vector<std::uint32_t>& part) const {
        const Tri& first = tris[part[0]];
        const Vec origin = at(first.v[0]);
        Vec normal = cross(sub(at(first.v[1]), origin), sub(at(first.v[2]), origin));
        const double len = length(normal);
        if (len == 0.0) return false;
        normal = scale(normal, 1.0 / len);
        for (std::uint32_t f : part)
            for (std::uint32_t id : tris[f].v)
                // The tolerance box's reach along the normal.
                if (std::fabs(dot(sub(at(id), origin), normal)) >
                    dot(tol(id), {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)}))
                    return false;
        return true;
    }

    // Makes neighbours across two-face edges run their edge in opposite directions, then turns
    // each connected patch that encloses a negative volume. A flat patch encloses none: it keeps
    // the winding most of its faces came with.
    void orient() {
        const EdgeTable table = facesByEdge();
        // At most one neighbour across each of a face's three edges.
        struct Neighbours {
            std::uint32_t face[3];
            bool same[3];  // runs the shared edge the same way: one of the two must turn
            int count;
        };
        std::vector<Neighbours> next(tris.size(), Neighbours{{0, 0, 0}, {false, false, false}, 0});
        for (const EdgeSpan& faces : table.edges) {
            if (faces.size != 2) continue;
            const bool same = faces[0].forward == faces[1].forward;
            for (int k = 0; k < 2; ++k) {
                Neighbours& n = next[faces[k].face];
                if (n.count == 3) continue;  // a face repeating a vertex; not a real neighbour
                n.face[n.count] = faces[1 - k].face;
                n.same[n.count++] = same;
            }
        }
        std::vector<int> flip(tris.size(), -1);
        std::vector<std::uint32_t> part, queue;
        for (std::size_t start = 0; start < tris.size(); ++start) {
            if (flip[start] >= 0) continue;
            part.clear();
            queue.assign(1, static_cast<std::uint32_t>(start));
            flip[start] = 0;
            while (!queue.empty()) {
                const std::uint32_t f = queue.back();
                queue.pop_back();
                part.push_back(f);
                const Neighbours& n = next[f];
                for (int k = 0; k < n.count; ++k) {
                    if (flip[n.face[k]] >= 0) continue;  // a conflict stays for the edge check
                    flip[n.face[k]] = flip[f] ^ (n.same[k] ? 1 : 0);
                    queue.push_back(n.face[k]);
                }
            }
            // Signed volume about the part's first corner, which keeps the sum well conditioned.
            const Vec origin = at(tris[part[0]].v[0]);
            double volume = 0.0;
            for (std::uint32_t f : part) {
                const Tri& t = tris[f];
                const Vec a = sub(at(t.v[0]), origin);
                Vec b = sub(at(t.v[1]), origin), c = sub(at(t.v[2]), origin);
                if (flip[f]) std::swap(b, c);
                volume += dot(a, cross(b, c));
            }
            std::size_t flipped = 0;
            for (std::uint32_t f : part) flipped += static_cast<std::size_t>(flip[f]);
            const bool turn = isFlat(part) ? 2 * flipped > part.size() : volume < 0.0;
            if (turn)
                for (std::uint32_t f : part) flip[f] ^= 1;
        }
        for (std::size_t f = 0; f < tris.size(); ++f)
            if (flip[f]) {
                std::swap(tris[f].v[1], tris[f].v[2]);
                ++report.flippedFaces;
            }
    }

    // Rounding to float, as the output is written, can put a thin face's corners on one line or
    // turn it over (three points of a stem a few float steps apart in x, far along a line). Such
    // a face and its neighbour across its longest edge trade that edge for the one joining their
    // other corners (an edge flip), which keeps every edge shared by two faces.
    void settleIntoFloats() {
        auto rounded = [this](std::uint32_t id) {
            const Vec& p = at(id);
            return Vec{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
        };
        auto normal = [](const Vec& a, const Vec& b, const Vec& c) {
            return cross(sub(b, a), sub(c, a));
        };
        // Not flat once rounded, and facing the way it does before.
        auto sound = [&](const Tri& t) {
            const Vec n = normal(rounded(t.v[0]), rounded(t.v[1]), rounded(t.v[2]));
            return dot(n, n) > 0.0 && dot(n, normal(at(t.v[0]), at(t.v[1]), at(t.v[2]))) > 0.0;
        };
        for (int round = 0; round < MAX_SETTLE_ROUNDS; ++round) {
            const EdgeTable table = facesByEdge();
            std::vector<char> touched(tris.size(), 0);
            std::vector<EdgeKey> made;  // edges this round's flips made, which the table lacks
            std::size_t flips = 0;
            for (std::size_t f = 0; f < tris.size(); ++f) {
                if (touched[f] || sound(tris[f])) continue;
                const Tri t = tris[f];
                int k = 0;
                double longest = -1.0;
                for (int i = 0; i < 3; ++i) {
                    const Vec d = sub(rounded(t.v[(i + 1) % 3]), rounded(t.v[i]));
                    if (dot(d, d) > longest) longest = dot(d, d), k = i;
                }
                const std::uint32_t u = t.v[k], v = t.v[(k + 1) % 3], w = t.v[(k + 2) % 3];
                const EdgeSpan across = table.find(edgeKey(u, v));
                if (across.size != 2) continue;
                const std::uint32_t g = across[0].face == f ? across[1].face : across[0].face;
                if (g == f || touched[g]) continue;
                // The neighbour runs the edge v -> u; q is its third corner.
                const Tri& n = tris[g];
                int j = 0;
                while (j < 3 && n.v[j] != v) ++j;
                if (j == 3 || n.v[(j + 1) % 3] != u) continue;
                const std::uint32_t q = n.v[(j + 2) % 3];
                const EdgeKey diagonal = edgeKey(w, q);
                if (q == w || table.find(diagonal).size != 0 ||
                    std::find(made.begin(), made.end(), diagonal) != made.end())
                    continue;
                const Tri a{{w, u, q}}, b{{w, q, v}};
                if (!sound(a) || !sound(b)) continue;
                tris[f] = a;
                tris[g] = b;
                touched[f] = touched[g] = 1;
                made.push_back(diagonal);
                ++flips;
            }
            report.settledFaces += flips;
            if (flips == 0) break;
        }
    }

    void emit(IndexedMesh* out) const {
        std::vector<std::uint32_t> remap(weld.points.size(), UINT32_MAX);
        out->positions.clear();
        out->indices.clear();
        out->indices.reserve(tris.size() * 3);
        for (const Tri& t : tris)
            for (std::uint32_t id : t.v) {
                if (remap[id] == UINT32_MAX) {
                    remap[id] = static_cast<std::uint32_t>(out->positions.size() / 3);
                    out->positions.push_back(static_cast<float>(at(id).x));
                    out->positions.push_back(static_cast<float>(at(id).y));
                    out->positions.push_back(static_cast<float>(at(id).z));
                }
                out->indices.push_back(remap[id]);
            }
    }
};

// Splitting makes new edges that can meet further points; a few rounds settle any real soup.
constexpr int MAX_SPLIT_ROUNDS = 8;

}  // namespace

bool meshRepairPieces(const MeshPiece* pieces, std::size_t pieceCount, IndexedMesh* out,
                      MeshRepairReport* report) {
    out->positions.clear();
    out->indices.clear();
    if (report) *report = MeshRepairReport{};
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
    Repair r;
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
    r.dropDegenerate();
    for (int round = 0; round < MAX_SPLIT_ROUNDS; ++round) {
        const std::size_t firstNew = r.weld.points.size();
        std::vector<EdgeKey> edges = uniqueEdges(r.tris);
        const std::size_t crossings = r.insertCrossings(edges);
        if (crossings > r.growthLimit) return false;
        const EdgePoints points = r.findEdgePoints(firstNew);
        // Crossings that no edge takes as a point change nothing, and would be found again.
        if (points.empty()) break;
        r.splitTriangles(points);
        if (r.tris.size() > r.growthLimit) return false;
        // Only pieces whose corners merged go: a thin piece of a split is still needed to close,
        // and dropping it would send the next round back to split its neighbour again.
        std::vector<Tri> kept;
        kept.reserve(r.tris.size());
        for (const Tri& t : r.tris)
            if (repeatsIndex(t))
                ++r.report.droppedDegenerate;
            else
                kept.push_back(t);
        r.tris.swap(kept);
    }
    r.cancelCoincident();
    // The walls inside are told by which way the faces around them face, so orient first.
    r.orient();
    r.removeInternalFaces();
    r.separateTouchingParts();
    r.orient();
    r.settleIntoFloats();
    r.emit(out);
    if (report) *report = r.report;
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
    std::unordered_map<std::size_t, double> volume;
    for (std::size_t f = 0; f < faceCount; ++f) {
        if (!usable[f]) continue;
        const std::uint32_t* v = &mesh.indices[3 * f];
        volume[root(f)] += dot(pos(v[0]), cross(pos(v[1]), pos(v[2])));
    }
    check.parts = volume.size();
    for (const auto& part : volume)
        if (!(part.second > 0.0)) ++check.inwardParts;
    return check;
}

bool meshIsClosed(const MeshEdgeCheck& check) {
    return check.faces > 0 && check.degenerateFaces == 0 && check.badIndexes == 0 &&
           check.openEdges == 0 && check.overusedEdges == 0 && check.misorientedEdges == 0 &&
           check.inwardParts == 0;
}
