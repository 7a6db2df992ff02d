// text_shape.cpp - closed solids from a text's glyph outlines: Clipper's unions and offsets on a
// grid, GLU's tessellator for the faces and the bands of a chamfer or a rounded edge.
#include "text_shape.h"

#include <GL/glu.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <unordered_map>

#ifndef CALLBACK
#define CALLBACK
#endif

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Every point lies on a grid of 1/scale output units, the scale a power of two that keeps the
// whole text within 2^23 steps of the origin: the grid's points are then exact in single
// precision, so two points Clipper keeps apart never round onto one float in the file and no
// face flattens there. A text a metre long still gets a grid of 0.12 micrometres.
constexpr double kGridSpan = 8388608.0;
constexpr double kMaxScale = 1048576.0;  // finer than any printer by far
// Vertex keys: x and y offset into 25 bits each, the level above them.
constexpr cInt kKeyBias = cInt(1) << 24;
constexpr std::uint64_t kKeyMask = (std::uint64_t(1) << 25) - 1;
// The text's points a strip of a plate's top holds before the next gap between bodies cuts it.
constexpr std::size_t kStripPoints = 2000;

struct Grid {
    double scale = 1.0;    // grid steps per output unit
    double arc = 0.25;     // the flattening tolerance of round joins, in grid steps
    double clean = 1.415;  // points this close to their neighbours' chord are dropped
};

std::uint64_t keyOf(const IntPoint& p, unsigned int level) {
    return static_cast<std::uint64_t>(p.X + kKeyBias) |
           (static_cast<std::uint64_t>(p.Y + kKeyBias) << 25) |
           (static_cast<std::uint64_t>(level) << 50);
}

struct Tri {
    std::uint64_t k[3];
};

// ---- 2D polygons ----

void tidy(Paths* paths, const Grid& g) {
    ClipperLib::CleanPolygons(*paths, g.clean);
    paths->erase(
        std::remove_if(paths->begin(), paths->end(), [](const Path& p) { return p.size() < 3; }),
        paths->end());
}

Paths unite(const Paths& loops) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(loops, ClipperLib::ptSubject, true);
    Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

Paths intersect(const Paths& a, const Paths& b) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptClip, true);
    Paths out;
    clipper.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return out;
}

// Grown by `delta` grid steps (shrunk when negative) with round joins: every point of the
// result lies |delta| from the outline, as a nozzle's path or a chamfer's foot does.
Paths offset(const Paths& loops, double delta, const Grid& g) {
    ClipperLib::ClipperOffset grow(2.0, g.arc);
    grow.AddPaths(loops, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths out;
    grow.Execute(out, delta);
    return out;
}

bool touchesItself(const Paths& paths) {
    std::vector<std::pair<cInt, cInt>> all;
    for (const Path& p : paths)
        for (const IntPoint& q : p) all.emplace_back(q.X, q.Y);
    std::sort(all.begin(), all.end());
    return std::adjacent_find(all.begin(), all.end()) != all.end();
}

// Parts that touch at a point (two glyphs meeting at a corner, an inset that just splits a
// stroke) would give a wall edge four faces; such an outline is pulled in by two grid steps at
// a time until its parts come apart.
void separate(Paths* paths, const Grid& g) {
    for (int round = 0; round < 3 && touchesItself(*paths); ++round) {
        *paths = offset(*paths, -2.0, g);
        tidy(paths, g);
    }
}

// ---- triangulation ----

struct TessVertex {
    GLdouble xyz[3];
    std::uint64_t key;
};

struct Tess {
    GLUtesselator* glu = nullptr;
    std::vector<TessVertex> vertices;  // reserved before a polygon, so pointers stay valid
    std::vector<const TessVertex*> corners;
    TessVertex stray{};
    bool failed = false;
};

void CALLBACK onBegin(GLenum, void*) {}
void CALLBACK onVertex(void* vertex, void* data) {
    static_cast<Tess*>(data)->corners.push_back(static_cast<const TessVertex*>(vertex));
}
void CALLBACK onEnd(void*) {}
// With an edge flag callback the tessellator gives separate triangles only, never fans or strips.
void CALLBACK onEdgeFlag(GLboolean, void*) {}
// Only coincident points of one level may merge; any other new point would be a vertex the
// neighbouring faces and walls lack, or one with no level to lift it to.
void CALLBACK onCombine(GLdouble coords[3], void* data[4], GLfloat weight[4], void** out,
                        void* user) {
    Tess* t = static_cast<Tess*>(user);
    const TessVertex* same = nullptr;
    for (int i = 0; i < 4; ++i) {
        const TessVertex* v = static_cast<const TessVertex*>(data[i]);
        if (!v || !(weight[i] > 0.0f)) continue;
        if (v->xyz[0] != coords[0] || v->xyz[1] != coords[1] || (same && same->key != v->key))
            t->failed = true;
        same = v;
    }
    if (!same) t->failed = true;
    *out = const_cast<TessVertex*>(same && !t->failed ? same : &t->stray);
}
void CALLBACK onError(GLenum, void* data) { static_cast<Tess*>(data)->failed = true; }

struct Contour {
    const Path* path;
    unsigned int level;
    bool reversed;
};

void addContours(std::vector<Contour>* contours, const Paths& loops, unsigned int level,
                 bool reversed) {
    for (const Path& p : loops) contours->push_back({&p, level, reversed});
}

cInt keyX(std::uint64_t k) { return static_cast<cInt>(k & kKeyMask) - kKeyBias; }
cInt keyY(std::uint64_t k) { return static_cast<cInt>((k >> 25) & kKeyMask) - kKeyBias; }

// Twice the signed area of a triangle of grid points; exact, the coordinates being below 2^25.
cInt area2(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return (keyX(b) - keyX(a)) * (keyY(c) - keyY(a)) - (keyY(b) - keyY(a)) * (keyX(c) - keyX(a));
}

struct EdgeHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& e) const {
        return std::hash<std::uint64_t>()(e.first * 0x9E3779B97F4A7C15ull ^ e.second);
    }
};
using EdgeMap = std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::size_t, EdgeHash>;

// The tessellator gives a triangle without area where three points of the outline lie on one
// line across the sweep (a stem's edge and the bowl beside it in a 'b'). Its long edge is shared
// with a proper triangle; splitting that one at the middle point, towards its far corner, takes
// the flat one's place with two proper triangles and leaves every other edge as it was.
bool mendFlat(std::vector<Tri>* tris) {
    EdgeMap edges;
    auto link = [&](std::size_t t) {
        const Tri& x = (*tris)[t];
        for (int i = 0; i < 3; ++i) edges[{x.k[i], x.k[(i + 1) % 3]}] = t;
    };
    std::vector<std::size_t> flat;
    for (std::size_t t = 0; t < tris->size(); ++t) {
        link(t);
        const Tri& x = (*tris)[t];
        if (area2(x.k[0], x.k[1], x.k[2]) == 0) flat.push_back(t);
    }
    // A flat triangle next to another flat one waits for it: a round mends at least one.
    for (std::size_t rounds = 0; !flat.empty(); ++rounds) {
        if (rounds > tris->size()) return false;
        std::vector<std::size_t> waiting;
        for (std::size_t t : flat) {
            const Tri x = (*tris)[t];
            // The middle point m lies between the long edge's ends p and q.
            int mi = -1;
            for (int i = 0; i < 3 && mi < 0; ++i) {
                const std::uint64_t m = x.k[i], p = x.k[(i + 1) % 3], q = x.k[(i + 2) % 3];
                const cInt dot = (keyX(p) - keyX(m)) * (keyX(q) - keyX(m)) +
                                 (keyY(p) - keyY(m)) * (keyY(q) - keyY(m));
                if (dot < 0) mi = i;
            }
            if (mi < 0) return false;  // two corners in one place
            const std::uint64_t m = x.k[mi], p = x.k[(mi + 1) % 3], q = x.k[(mi + 2) % 3];
            const auto across = edges.find({q, p});
            if (across == edges.end()) return false;
            const std::size_t n = across->second;
            const Tri y = (*tris)[n];
            int qi = 0;
            while (qi < 3 && y.k[qi] != q) ++qi;
            if (qi == 3 || y.k[(qi + 1) % 3] != p) return false;
            const std::uint64_t d = y.k[(qi + 2) % 3];
            if (area2(q, p, d) == 0) {
                waiting.push_back(t);
                continue;
            }
            for (const auto& e : {std::make_pair(m, p), std::make_pair(p, q), std::make_pair(q, m),
                                  std::make_pair(q, p), std::make_pair(p, d), std::make_pair(d, q)})
                edges.erase(e);
            (*tris)[t] = {{q, m, d}};
            (*tris)[n] = {{m, p, d}};
            link(t);
            link(n);
        }
        if (waiting.size() == flat.size()) return false;
        flat.swap(waiting);
    }
    return true;
}

// Whether d lies inside the circle through the counter-clockwise triangle a, b, c, by clearly
// more than rounding: long double carries 64 bits, the terms of the determinant up to 2^100.
bool inCircle(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    using L = long double;
    const L dx = static_cast<L>(keyX(d)), dy = static_cast<L>(keyY(d));
    const L ax = static_cast<L>(keyX(a)) - dx, ay = static_cast<L>(keyY(a)) - dy;
    const L bx = static_cast<L>(keyX(b)) - dx, by = static_cast<L>(keyY(b)) - dy;
    const L cx = static_cast<L>(keyX(c)) - dx, cy = static_cast<L>(keyY(c)) - dy;
    const L a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const L det = ax * (by * c2 - b2 * cy) - ay * (bx * c2 - b2 * cx) + a2 * (bx * cy - by * cx);
    const L size = std::max(a2, std::max(b2, c2));
    return det > 1e-12L * size * size;
}

// GLU's sweep fans long slivers across a band between two loops, and a slope lifted from them
// shows facets across its fall. Edge flips towards the Delaunay triangulation (Lawson's) join
// each point to its near neighbours on the other loop instead; the band's boundary edges are
// never flipped, so the band still meets its neighbours edge for edge.
void flipTowardsDelaunay(std::vector<Tri>* tris) {
    EdgeMap edges;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> queue;
    for (std::size_t t = 0; t < tris->size(); ++t) {
        const Tri& x = (*tris)[t];
        for (int i = 0; i < 3; ++i) {
            edges[{x.k[i], x.k[(i + 1) % 3]}] = t;
            queue.push_back({x.k[i], x.k[(i + 1) % 3]});
        }
    }
    // Each flip shortens the triangulation's sum of circumcircles in theory; a cap keeps
    // rounding from cycling.
    std::size_t budget = 8 * tris->size() + 64;
    while (!queue.empty() && budget > 0) {
        const auto e = queue.back();
        queue.pop_back();
        const auto one = edges.find(e), other = edges.find({e.second, e.first});
        if (one == edges.end() || other == edges.end()) continue;
        const std::size_t t1 = one->second, t2 = other->second;
        const std::uint64_t a = e.first, b = e.second;
        auto third = [&](std::size_t t) {
            const Tri& x = (*tris)[t];
            for (int i = 0; i < 3; ++i)
                if (x.k[i] != a && x.k[i] != b) return x.k[i];
            return x.k[0];
        };
        const std::uint64_t c = third(t1), d = third(t2);
        // The quad a, d, b, c must be strictly convex for the new diagonal c-d to lie inside.
        if (area2(d, c, a) <= 0 || area2(c, d, b) <= 0 || !inCircle(a, b, c, d)) continue;
        --budget;
        for (const auto& old : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a),
                                std::make_pair(b, a), std::make_pair(a, d), std::make_pair(d, b)})
            edges.erase(old);
        (*tris)[t1] = {{a, d, c}};
        (*tris)[t2] = {{d, b, c}};
        for (std::size_t t : {t1, t2}) {
            const Tri& x = (*tris)[t];
            for (int i = 0; i < 3; ++i) edges[{x.k[i], x.k[(i + 1) % 3]}] = t;
        }
        for (const auto& next : {std::make_pair(a, d), std::make_pair(d, b), std::make_pair(b, c),
                                 std::make_pair(c, a)})
            queue.push_back(next);
    }
}

// Triangulates the region of winding number above zero, counter-clockwise seen from +z (turned
// over when `flip`), and appends it as vertex keys. False when the tessellator failed or had to
// add a point.
bool tessellate(Tess* t, const std::vector<Contour>& contours, bool flip, std::vector<Tri>* out,
                bool band = false) {
    std::size_t total = 0;
    for (const Contour& c : contours) total += c.path->size();
    t->vertices.clear();
    t->vertices.reserve(total);
    t->corners.clear();
    t->failed = false;
    gluTessBeginPolygon(t->glu, t);
    for (const Contour& c : contours) {
        const Path& p = *c.path;
        if (p.size() < 3) continue;
        gluTessBeginContour(t->glu);
        for (std::size_t i = 0; i < p.size(); ++i) {
            const IntPoint& q = p[c.reversed ? p.size() - 1 - i : i];
            t->vertices.push_back(
                {{static_cast<double>(q.X), static_cast<double>(q.Y), 0.0}, keyOf(q, c.level)});
            gluTessVertex(t->glu, t->vertices.back().xyz, &t->vertices.back());
        }
        gluTessEndContour(t->glu);
    }
    gluTessEndPolygon(t->glu);
    if (t->failed || t->corners.size() % 3 != 0) return false;
    std::vector<Tri> tris;
    tris.reserve(t->corners.size() / 3);
    for (std::size_t i = 0; i < t->corners.size(); i += 3)
        tris.push_back({{t->corners[i]->key, t->corners[i + 1]->key, t->corners[i + 2]->key}});
    if (!mendFlat(&tris)) return false;
    if (band) flipTowardsDelaunay(&tris);
    for (const Tri& x : tris) out->push_back(flip ? Tri{{x.k[0], x.k[2], x.k[1]}} : x);
    return true;
}

// Walls standing on each edge of `loops` from `low` to `high`, facing away from the region on
// the edges' left.
void walls(const Paths& loops, unsigned int low, unsigned int high, std::vector<Tri>* out) {
    for (const Path& p : loops)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const IntPoint& a = p[i];
            const IntPoint& b = p[i + 1 < p.size() ? i + 1 : 0];
            out->push_back({{keyOf(a, low), keyOf(b, low), keyOf(b, high)}});
            out->push_back({{keyOf(a, low), keyOf(b, high), keyOf(a, high)}});
        }
}

// ---- solids ----

// A level of the top edge's profile: the outline inset by `inset`, at height `z` above the base.
struct Level {
    double inset, z;
};

std::vector<Level> profileOf(const TextFinish& f, double depth, const Grid& g) {
    if (f.bevelWidth <= 0.0) return {{0.0, depth}};
    if (f.roundSteps <= 0) return {{0.0, depth - f.bevelHeight}, {f.bevelWidth, depth}};
    // A quarter circle of radius W about (W, depth - W): level i at angle i/N of a right angle.
    // Levels closer than a few grid steps to the last one kept add nothing and would let the
    // offsets' rounding make neighbouring loops touch.
    const double w = f.bevelWidth, minStep = 8.0 / g.scale;
    const double kQuarter = 1.5707963267948966;
    std::vector<Level> levels = {{0.0, depth - w}};
    for (int i = 1; i <= f.roundSteps; ++i) {
        const double a = kQuarter * i / f.roundSteps;
        const Level l = {w * (1.0 - std::cos(a)), depth - w + w * std::sin(a)};
        if (l.inset - levels.back().inset >= minStep)
            levels.push_back(l);
        else if (i == f.roundSteps && levels.size() > 1)
            levels.back() = l;
    }
    return levels;
}

// One body of the text: glyphs whose boxes meet, united. Triangles by vertex keys whose level is
// 0 for the base and k + 1 for the profile's level k; the bottom face apart, since a plate
// takes its place.
struct Group {
    std::vector<unsigned int> glyphs;
    Paths footprint;
    std::vector<Tri> bottom, rest;
    bool topErased = false;
};

bool closedStandalone(const Group& body, const std::vector<Level>& profile, const Grid& g) {
    IndexedMesh mesh;
    std::unordered_map<std::uint64_t, std::uint32_t> ids;
    auto add = [&](const std::vector<Tri>& tris) {
        for (const Tri& t : tris)
            for (std::uint64_t k : t.k) {
                auto it = ids.emplace(k, static_cast<std::uint32_t>(ids.size()));
                if (it.second) {
                    const unsigned int level = static_cast<unsigned int>(k >> 50);
                    mesh.positions.push_back(static_cast<float>(
                        static_cast<double>(static_cast<cInt>(k & kKeyMask) - kKeyBias) / g.scale));
                    mesh.positions.push_back(static_cast<float>(
                        static_cast<double>(static_cast<cInt>((k >> 25) & kKeyMask) - kKeyBias) /
                        g.scale));
                    mesh.positions.push_back(
                        static_cast<float>(level == 0 ? 0.0 : profile[level - 1].z));
                }
                mesh.indices.push_back(it.first->second);
            }
    };
    add(body.bottom);
    add(body.rest);
    return meshIsClosed(meshCheckEdges(mesh));
}

// The levels of the profile from the footprint, and the body's triangles: the bottom face, the
// walls up to the first level, the band between each level and the next lifted level by level,
// and the last level's face on top. A level an inset empties leaves the level below flat.
bool buildBody(const Paths& footprint, const std::vector<Level>& profile, const Grid& g, Tess* t,
               Group* body) {
    std::vector<Paths> levels(profile.size());
    levels[0] = footprint;
    for (std::size_t k = 1; k < profile.size() && !levels[k - 1].empty(); ++k) {
        // Each level from the one below, and within it: the levels nest whatever the rounding.
        const double step = (profile[k].inset - profile[k - 1].inset) * g.scale;
        levels[k] = intersect(offset(levels[k - 1], -step, g), levels[k - 1]);
        tidy(&levels[k], g);
        separate(&levels[k], g);
    }
    body->footprint = footprint;
    body->bottom.clear();
    body->rest.clear();
    std::vector<Contour> contours;
    addContours(&contours, levels[0], 0, false);
    if (!tessellate(t, contours, true, &body->bottom)) return false;
    walls(levels[0], 0, 1, &body->rest);
    for (std::size_t k = 0; k < levels.size() && !levels[k].empty(); ++k) {
        const unsigned int level = static_cast<unsigned int>(k + 1);
        contours.clear();
        addContours(&contours, levels[k], level, false);
        const bool band = k + 1 < levels.size();
        if (band) addContours(&contours, levels[k + 1], level + 1, true);
        if (!tessellate(t, contours, false, &body->rest, band)) return false;
    }
    body->topErased = levels.back().empty();
    return true;
}

// A body that does not close at once (a tessellator that found two loops touching after all)
// is pulled in by two grid steps a round, as the outline's touching parts are.
bool makeBody(Paths footprint, const std::vector<Level>& profile, const Grid& g, Tess* t,
              Group* body) {
    for (int round = 0; round < 4; ++round) {
        if (round > 0) {
            footprint = offset(footprint, -2.0, g);
            tidy(&footprint, g);
            separate(&footprint, g);
            if (footprint.empty()) return false;
        }
        if (buildBody(footprint, profile, g, t, body) && closedStandalone(*body, profile, g))
            return true;
    }
    return false;
}

// An indexed mesh gathered from vertex keys; `z` gives each level's height.
struct Builder {
    IndexedMesh* mesh;
    const Grid* grid;
    std::vector<double> z;
    std::unordered_map<std::uint64_t, std::uint32_t> ids;

    void add(const std::vector<Tri>& tris) {
        for (const Tri& t : tris)
            for (std::uint64_t k : t.k) {
                auto it = ids.emplace(k, static_cast<std::uint32_t>(ids.size()));
                if (it.second) {
                    const double x =
                        static_cast<double>(static_cast<cInt>(k & kKeyMask) - kKeyBias);
                    const double y =
                        static_cast<double>(static_cast<cInt>((k >> 25) & kKeyMask) - kKeyBias);
                    mesh->positions.push_back(static_cast<float>(x / grid->scale));
                    mesh->positions.push_back(static_cast<float>(y / grid->scale));
                    mesh->positions.push_back(static_cast<float>(z[k >> 50]));
                }
                mesh->indices.push_back(it.first->second);
            }
    }
};

// Glyphs in groups whose boxes, grown by `reach`, meet: connected through any chain of
// meeting boxes. Different groups lie apart, so their bodies need no union with each other.
struct Box {
    cInt x0, y0, x1, y1;
};

std::vector<std::vector<unsigned int>> groupsOf(const std::vector<unsigned int>& glyphs,
                                                const std::vector<Box>& boxes, cInt reach) {
    std::vector<unsigned int> order = glyphs;
    std::sort(order.begin(), order.end(),
              [&](unsigned int a, unsigned int b) { return boxes[a].x0 < boxes[b].x0; });
    std::unordered_map<unsigned int, unsigned int> parent;
    for (unsigned int g : order) parent[g] = g;
    auto root = [&](unsigned int g) {
        while (parent[g] != g) g = parent[g] = parent[parent[g]];
        return g;
    };
    // A sweep from left to right: only boxes still reaching the current one's left edge count.
    std::vector<unsigned int> active;
    for (unsigned int g : order) {
        const Box& b = boxes[g];
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](unsigned int a) { return boxes[a].x1 + reach < b.x0; }),
                     active.end());
        for (unsigned int a : active)
            if (boxes[a].y0 <= b.y1 + reach && b.y0 <= boxes[a].y1 + reach)
                parent[root(a)] = root(g);
        active.push_back(g);
    }
    std::unordered_map<unsigned int, std::size_t> slot;
    std::vector<std::vector<unsigned int>> groups;
    for (unsigned int g : glyphs) {
        auto it = slot.emplace(root(g), groups.size());
        if (it.second) groups.emplace_back();
        groups[it.first->second].push_back(g);
    }
    return groups;
}

// The points of an arc about (cx, cy) from angle a0 to a1, the ends included, its chords within
// `tolerance` of it (all in output units), on the grid; `outside` puts the chords outside the
// circle instead, so that a hole is never smaller than asked.
void arc(Path* out, double cx, double cy, double r, double a0, double a1, double tolerance,
         bool outside, const Grid& g) {
    double n = 1.0;
    if (r > tolerance) n = std::ceil(std::fabs(a1 - a0) / (2.0 * std::acos(1.0 - tolerance / r)));
    n = std::max(1.0, std::min(n, 1024.0));
    const double reach = outside ? r / std::cos(std::fabs(a1 - a0) / (2.0 * n)) : r;
    for (int i = 0; i <= static_cast<int>(n); ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        const IntPoint p(static_cast<cInt>(std::llround((cx + reach * std::cos(a)) * g.scale)),
                         static_cast<cInt>(std::llround((cy + reach * std::sin(a)) * g.scale)));
        if (out->empty() || !(out->back() == p)) out->push_back(p);
    }
}

void closeLoop(Path* p) {
    while (p->size() > 1 && p->front() == p->back()) p->pop_back();
}

}  // namespace

TextShapeOutcome textShapeSolids(const TextOutlines& outlines, double depth, double tolerance,
                                 const TextFinish& finish, std::vector<IndexedMesh>* solids) {
    TextShapeOutcome out;
    solids->clear();

    // The grid, from the farthest point any part can reach.
    double far = 0.0;
    for (const ShapeLoop& loop : outlines.loops)
        for (double v : loop)
            if (std::isfinite(v)) far = std::max(far, std::fabs(v));
    far += finish.outset + 1.0;
    if (finish.plate) far += 2.0 * finish.plateMargin + finish.hole;
    Grid g;
    g.scale = std::min(kMaxScale, std::exp2(std::floor(std::log2(kGridSpan / far))));
    // Clipper rounds a join's step count to the nearest, so a step can reach 1.5 times the
    // angle the arc tolerance asks for, and its chord 2.25 times as far from the arc.
    g.arc = std::max(0.25, tolerance * g.scale / 2.25);
    g.clean = std::max(1.415, 0.1 * tolerance * g.scale);

    // Each glyph's loops on the grid, and its box.
    const std::size_t glyphCount = outlines.glyphs.size();
    std::vector<Paths> glyphPaths(glyphCount);
    std::vector<Box> boxes(glyphCount, Box{0, 0, 0, 0});
    std::vector<std::vector<unsigned int>> domains(finish.plate ? 1 : outlines.lineCount);
    for (std::size_t i = 0; i < glyphCount; ++i) {
        const ShapeGlyph& glyph = outlines.glyphs[i];
        Box b{kKeyBias, kKeyBias, -kKeyBias, -kKeyBias};
        for (std::size_t l = glyph.firstLoop;
             l < glyph.firstLoop + glyph.loopCount && l < outlines.loops.size(); ++l) {
            const ShapeLoop& loop = outlines.loops[l];
            Path p;
            for (std::size_t k = 0; k + 1 < loop.size(); k += 2) {
                if (!std::isfinite(loop[k]) || !std::isfinite(loop[k + 1])) continue;
                const IntPoint q(static_cast<cInt>(std::llround(loop[k] * g.scale)),
                                 static_cast<cInt>(std::llround(loop[k + 1] * g.scale)));
                if (!p.empty() && p.back() == q) continue;
                p.push_back(q);
                b = {std::min(b.x0, q.X), std::min(b.y0, q.Y), std::max(b.x1, q.X),
                     std::max(b.y1, q.Y)};
            }
            if (p.size() >= 3) glyphPaths[i].push_back(std::move(p));
        }
        boxes[i] = b;
        const unsigned int domain = finish.plate ? 0 : glyph.line;
        if (!glyphPaths[i].empty() && domain < domains.size())
            domains[domain].push_back(static_cast<unsigned int>(i));
    }

    // An engraving's pocket has sharp edges: its body is a plain extrusion.
    const std::vector<Level> profile = finish.plate && finish.engrave > 0.0
                                           ? std::vector<Level>{{0.0, depth}}
                                           : profileOf(finish, depth, g);
    const cInt reach = static_cast<cInt>(std::ceil(finish.outset * g.scale)) + 4;
    Tess tess;
    tess.glu = gluNewTess();
    if (!tess.glu) {
        out.reason = "the tessellator could not start";
        return out;
    }
    using Callback = void(CALLBACK*)();
    gluTessCallback(tess.glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(onBegin));
    gluTessCallback(tess.glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(onVertex));
    gluTessCallback(tess.glu, GLU_TESS_END_DATA, reinterpret_cast<Callback>(onEnd));
    gluTessCallback(tess.glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(onCombine));
    gluTessCallback(tess.glu, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(onError));
    gluTessCallback(tess.glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(onEdgeFlag));
    gluTessProperty(tess.glu, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
    gluTessNormal(tess.glu, 0.0, 0.0, 1.0);
    struct TessCloser {
        GLUtesselator* glu;
        ~TessCloser() { gluDeleteTess(glu); }
    } closer{tess.glu};

    // The bodies of each domain (a line, or the whole text on a plate).
    std::vector<std::vector<Group>> bodies(domains.size());
    std::size_t triangles = 0, drawn = 0, erased = 0;
    for (std::size_t d = 0; d < domains.size(); ++d) {
        for (std::vector<unsigned int>& members : groupsOf(domains[d], boxes, reach)) {
            Paths loops;
            for (unsigned int i : members)
                loops.insert(loops.end(), glyphPaths[i].begin(), glyphPaths[i].end());
            Paths footprint = unite(loops);
            tidy(&footprint, g);
            if (finish.outset > 0.0) {
                footprint = offset(footprint, finish.outset * g.scale, g);
                tidy(&footprint, g);
            }
            separate(&footprint, g);
            if (footprint.empty()) continue;
            Group body;
            body.glyphs = std::move(members);
            if (!makeBody(std::move(footprint), profile, g, &tess, &body)) {
                out.result = TextShapeResult::notClosed;
                out.reason = "the outlines of glyphs that meet could not be united";
                return out;
            }
            triangles += body.bottom.size() + body.rest.size();
            if (triangles > MESH_MAX_TRIANGLES) {
                out.result = TextShapeResult::tooLarge;
                out.reason =
                    "too many triangles; a coarser --tolerance or a shorter TEXT makes "
                    "fewer";
                return out;
            }
            ++drawn;
            if (body.topErased) {
                ++erased;
                out.flattened.insert(out.flattened.end(), body.glyphs.begin(), body.glyphs.end());
            }
            bodies[d].push_back(std::move(body));
        }
    }
    std::sort(out.flattened.begin(), out.flattened.end());
    if (drawn == 0) {
        out.result = TextShapeResult::empty;
        out.reason = "no character of TEXT draws anything in these fonts";
        return out;
    }
    if (erased == drawn) {
        out.result = TextShapeResult::erased;
        out.reason = finish.roundSteps > 0
                         ? "the rounding is wider than every stroke of the text: no top face is "
                           "left (a smaller W)"
                         : "the bevel is wider than every stroke of the text: no top face is "
                           "left (a smaller W)";
        return out;
    }

    if (!finish.plate) {
        solids->resize(outlines.lineCount);
        for (std::size_t d = 0; d < bodies.size(); ++d) {
            Builder b{&(*solids)[d], &g, {0.0}, {}};
            for (const Level& l : profile) b.z.push_back(l.z);
            for (const Group& body : bodies[d]) {
                b.add(body.bottom);
                b.add(body.rest);
            }
        }
    } else {
        // The plate: the text's ink box and the margin around it, grown on the left for the
        // hole, its corners rounded.
        Box ink{kKeyBias, kKeyBias, -kKeyBias, -kKeyBias};
        for (const Group& body : bodies[0])
            for (const Path& p : body.footprint)
                for (const IntPoint& q : p)
                    ink = {std::min(ink.x0, q.X), std::min(ink.y0, q.Y), std::max(ink.x1, q.X),
                           std::max(ink.y1, q.Y)};
        const double s = g.scale, m = finish.plateMargin, r = finish.plateRadius;
        double x0 = static_cast<double>(ink.x0) / s - m, x1 = static_cast<double>(ink.x1) / s + m;
        double y0 = static_cast<double>(ink.y0) / s - m, y1 = static_cast<double>(ink.y1) / s + m;
        const double cy = (y0 + y1) / 2, cx = x0 - finish.hole / 2;
        if (finish.hole > 0.0) {
            x0 = cx - finish.hole / 2 - m;
            y0 = std::min(y0, cy - finish.hole / 2 - m);
            y1 = std::max(y1, cy + finish.hole / 2 + m);
        }
        if (2.0 * r > std::min(x1 - x0, y1 - y0) * (1.0 + 1e-9)) {
            char what[200];
            std::snprintf(what, sizeof what,
                          "the corner radius %g is more than half the plate's smaller side (the "
                          "plate is %.4g by %.4g)",
                          r, x1 - x0, y1 - y0);
            out.result = TextShapeResult::plateRadius;
            out.reason = what;
            return out;
        }
        const double kQuarter = 1.5707963267948966;
        // The plate's top is cut across into strips where no body stands, so that no face the
        // tessellator works on spans a long line: its cost grows with the square of a face's
        // points (every split walks the face), and a 10,000-character line took a minute.
        std::vector<cInt> cuts;
        {
            std::vector<std::pair<Box, std::size_t>> spans;  // each body's box and points
            for (const Group& body : bodies[0]) {
                Box bb{kKeyBias, 0, -kKeyBias, 0};
                std::size_t points = 0;
                for (const Path& p : body.footprint) {
                    points += p.size();
                    for (const IntPoint& q : p)
                        bb = {std::min(bb.x0, q.X), 0, std::max(bb.x1, q.X), 0};
                }
                spans.push_back({bb, points});
            }
            std::sort(spans.begin(), spans.end(),
                      [](const auto& a, const auto& b) { return a.first.x0 < b.first.x0; });
            const cInt left = static_cast<cInt>(std::ceil((x0 + r) * s)) + 2;
            const cInt right = static_cast<cInt>(std::floor((x1 - r) * s)) - 2;
            std::size_t since = 0;
            cInt reached = -kKeyBias;
            for (const auto& span : spans) {
                const cInt x = reached + (span.first.x0 - reached) / 2;
                if (since >= kStripPoints && span.first.x0 > reached + 4 && x > left && x < right) {
                    cuts.push_back(x);
                    since = 0;
                }
                since += span.second;
                reached = std::max(reached, span.first.x1);
            }
        }
        Path plate;
        std::vector<std::size_t> topCuts, bottomCuts;  // the cuts' points in the plate's loop
        const double cornerX[4] = {x1 - r, x0 + r, x0 + r, x1 - r};
        const double cornerY[4] = {y0 + r, y0 + r, y1 - r, y1 - r};
        for (int c = 0; c < 4; ++c) {
            // Counter-clockwise from the lower right corner: its arc runs from -90 to 0 degrees.
            const int k = (4 - c) % 4;
            arc(&plate, cornerX[k], cornerY[k], r, kQuarter * (c - 1), kQuarter * c, tolerance,
                false, g);
            // The top side runs right to left after the upper right corner, the bottom side
            // left to right after the lower left one.
            const cInt side = plate.back().Y;
            if (c == 1)
                for (std::size_t i = cuts.size(); i-- > 0;) {
                    topCuts.push_back(plate.size());
                    plate.push_back(IntPoint(cuts[i], side));
                }
            if (c == 3)
                for (cInt x : cuts) {
                    bottomCuts.push_back(plate.size());
                    plate.push_back(IntPoint(x, side));
                }
        }
        if (cuts.empty()) closeLoop(&plate);
        std::reverse(topCuts.begin(), topCuts.end());  // by cut, left to right
        // Strip i lies between cut i - 1 and cut i: the plate's loop from the top cut to the
        // bottom one, closed along the cuts.
        Paths strips(cuts.size() + 1);
        for (std::size_t i = 0; i <= cuts.size(); ++i) {
            Path& strip = strips[i];
            if (cuts.empty()) {
                strip = plate;
            } else if (i == 0) {
                strip.assign(plate.begin() + static_cast<long>(topCuts[0]),
                             plate.begin() + static_cast<long>(bottomCuts[0]) + 1);
            } else if (i == cuts.size()) {
                strip.assign(plate.begin() + static_cast<long>(bottomCuts[i - 1]), plate.end());
                strip.insert(strip.end(), plate.begin(),
                             plate.begin() + static_cast<long>(topCuts[i - 1]) + 1);
            } else {
                strip = {plate[bottomCuts[i - 1]], plate[bottomCuts[i]], plate[topCuts[i]],
                         plate[topCuts[i - 1]]};
            }
        }
        // The rounded rectangle is convex: the text lies within it when its every point does,
        // which only the corners' arcs can deny.
        if (r > 0.0) {
            const double inside = (r - tolerance) * s - 2.0;
            for (const Group& body : bodies[0])
                for (const Path& p : body.footprint)
                    for (const IntPoint& q : p)
                        for (int k = 0; k < 4; ++k) {
                            const double dx = static_cast<double>(q.X) - cornerX[k] * s;
                            const double dy = static_cast<double>(q.Y) - cornerY[k] * s;
                            const bool beyondX = k == 0 || k == 3 ? dx > 0 : dx < 0;
                            const bool beyondY = k < 2 ? dy < 0 : dy > 0;
                            if (beyondX && beyondY && std::hypot(dx, dy) >= inside) {
                                out.result = TextShapeResult::plateCorner;
                                out.reason =
                                    "the plate's rounded corners cut into the text (a "
                                    "larger margin or a smaller radius)";
                                return out;
                            }
                        }
        }
        Path hole;
        if (finish.hole > 0.0) {
            arc(&hole, cx, cy, finish.hole / 2, 0.0, -4.0 * kQuarter, tolerance, true, g);
            closeLoop(&hole);
        }
        // Levels: 0 the plate's top (the raised text's base, the pocket's rim), k + 1 the
        // profile's, and one more for the plate's bottom.
        const double t = finish.plateThickness;
        const unsigned int bottomLevel = static_cast<unsigned int>(profile.size() + 1);
        solids->resize(1);
        Builder b{&(*solids)[0], &g, {t}, {}};
        if (finish.engrave > 0.0)
            b.z.push_back(t - finish.engrave);  // the pocket's floor; its walls hang from the rim
        else
            for (const Level& l : profile) b.z.push_back(t + l.z);
        b.z.resize(bottomLevel + 1, 0.0);
        std::vector<Tri> plateTris;
        Paths rims = {plate};
        if (!hole.empty()) rims.push_back(hole);
        walls(rims, bottomLevel, 0, &plateTris);
        // Each strip's bottom and top, the hole in the first, each body in the strip it
        // stands in.
        std::vector<std::vector<const Group*>> standing(strips.size());
        for (const Group& body : bodies[0]) {
            const cInt x = body.footprint[0][0].X;
            standing[static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), x) -
                                              cuts.begin())]
                .push_back(&body);
        }
        bool ok = true;
        for (std::size_t i = 0; i < strips.size() && ok; ++i) {
            std::vector<Contour> contours = {{&strips[i], bottomLevel, false}};
            if (i == 0 && !hole.empty()) contours.push_back({&hole, bottomLevel, false});
            ok = tessellate(&tess, contours, true, &plateTris);
            contours = {{&strips[i], 0, false}};
            if (i == 0 && !hole.empty()) contours.push_back({&hole, 0, false});
            for (const Group* body : standing[i]) addContours(&contours, body->footprint, 0, true);
            ok = ok && tessellate(&tess, contours, false, &plateTris);
        }
        if (!ok) {
            out.result = TextShapeResult::notClosed;
            out.reason = "the plate's top could not be triangulated around the text";
            return out;
        }
        triangles += plateTris.size();
        if (triangles > MESH_MAX_TRIANGLES) {
            out.result = TextShapeResult::tooLarge;
            out.reason = "too many triangles; a coarser --tolerance or a shorter TEXT makes fewer";
            return out;
        }
        b.add(plateTris);
        // An engraving's pocket: the body's walls and top face with the rim above the floor,
        // which turns the walls to face into the pocket and leaves the floor facing up.
        for (const Group& body : bodies[0]) b.add(body.rest);
    }

    for (const IndexedMesh& mesh : *solids) {
        if (mesh.indices.empty()) continue;
        const MeshEdgeCheck check = meshCheckEdges(mesh);
        if (!meshIsClosed(check)) {
            char what[160];
            std::snprintf(what, sizeof what,
                          "%zu open, %zu overused and %zu misoriented edges, %zu degenerate "
                          "faces left",
                          check.openEdges, check.overusedEdges, check.misorientedEdges,
                          check.degenerateFaces);
            out.result = TextShapeResult::notClosed;
            out.reason = what;
            solids->clear();
            return out;
        }
    }
    out.result = TextShapeResult::ok;
    return out;
}
