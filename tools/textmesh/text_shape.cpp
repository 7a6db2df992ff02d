// text_shape.cpp - closed solids from a text's glyph outlines: Clipper's unions and offsets on a
// grid, GLU's tessellator for the faces and the bands of a chamfer or a rounded edge.
#include "text_shape.h"

#include <GL/glu.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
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
// The text's points a cell of a plate's top holds before the next gap between bodies cuts it.
constexpr std::size_t kStripPoints = 2000;
// Triangles of lone glyphs' bodies kept for their copies: a long text of few repeats would
// otherwise hold every body twice, once in its solid. Past it, new glyphs are made where they
// stand and not kept.
constexpr std::size_t kKeptTriangles = std::size_t(1) << 19;
// An outline of more points than this is thinned before and after an offset (see offset()).
constexpr std::size_t kDensePoints = 4096;
// An offset whose work for Clipper (offsetWork()) would pass this is made in steps.
constexpr double kOffsetWork = 8388608.0;

struct Grid {
    double scale = 1.0;    // grid steps per output unit
    double arc = 0.25;     // the flattening tolerance of round joins, in grid steps
    double clean = 1.415;  // points this close to their neighbours' chord are dropped
    double tolerance = 1.0;  // the text's tolerance in grid steps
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

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Which points thin() may take out: where the region only grows (a notch between two teeth,
// for an outset), only shrinks (a tooth, for an inset), or either way (a curve with more
// points than its tolerance needs).
enum class Thinning { grow, shrink, both };

// Takes points out of each loop while the change stays within `eps` grid steps. Taking out b
// between a and c swaps the triangle a, b, c's two sides for its chord a-c: the chord's points
// lie within 2 * area / (|ab| + |bc|) of the sides where the angle's bisector meets it (the
// farthest a chord point is from both sides; the distances to the segments there bound it when
// the sides are short), and b lies its distance to the chord from it. Each edge carries how far
// it may lie from the outline and the outline it replaced from it, sums over the chords it was
// made of, so a chord of chords is held to the bound too. With `grow` the region gains each
// triangle and lies within eps of the outline (an outset of it then within eps of the
// outline's); with `shrink` it loses them and holds every point farther than eps from outside;
// with `both` the loop stays within eps of the outline and the outline within eps of it. Each
// pass takes out at most every other point, so chords merge in balanced pairs; the passes are
// bounded, and so the work is linear in the points. A loop that would turn over or fall below
// three points is left as it was.
void thin(Paths* loops, Thinning mode, double eps) {
    constexpr int kPasses = 48;
    for (Path& p : *loops) {
        const std::size_t n = p.size();
        if (n < 4) continue;
        std::vector<std::uint32_t> next(n), prev(n);
        for (std::size_t i = 0; i < n; ++i) {
            next[i] = static_cast<std::uint32_t>(i + 1 < n ? i + 1 : 0);
            prev[i] = static_cast<std::uint32_t>(i > 0 ? i - 1 : n - 1);
        }
        // For the edge from point i to its next: how far it lies from the outline and the
        // outline it stands for lies from it, and the pass that made it (0: the outline's own).
        std::vector<double> away(n, 0.0), missed(n, 0.0);
        std::vector<int> madeIn(n, 0);
        std::vector<unsigned char> gone(n, 0);
        std::size_t alive = n;
        for (int pass = 1; pass <= kPasses && alive > 3; ++pass) {
            std::size_t removed = 0;
            for (std::size_t b = 0; b < n && alive > 3; ++b) {
                if (gone[b]) continue;
                const std::uint32_t a = prev[b], c = next[b];
                if (madeIn[a] == pass || madeIn[b] == pass) continue;
                const double ax = static_cast<double>(p[a].X), ay = static_cast<double>(p[a].Y);
                const double bx = static_cast<double>(p[b].X), by = static_cast<double>(p[b].Y);
                const double cx = static_cast<double>(p[c].X), cy = static_cast<double>(p[c].Y);
                if (ax == cx && ay == cy) continue;
                const double cross = (bx - ax) * (cy - by) - (by - ay) * (cx - bx);
                if ((mode == Thinning::grow && cross > 0.0) ||
                    (mode == Thinning::shrink && cross < 0.0))
                    continue;
                const double ab = std::hypot(bx - ax, by - ay), bc = std::hypot(cx - bx, cy - by);
                const double ha = bc > 0.0 ? std::fabs(cross) / bc : 0.0;  // a from line bc
                const double hc = ab > 0.0 ? std::fabs(cross) / ab : 0.0;  // c from line ab
                const double t = ha + hc > 0.0 ? ha / (ha + hc) : 0.5;
                const double qx = ax + t * (cx - ax), qy = ay + t * (cy - ay);
                const double chord = std::max(distanceToSegment(qx, qy, ax, ay, bx, by),
                                              distanceToSegment(qx, qy, bx, by, cx, cy));
                const double newAway = std::max(away[a], away[b]) + chord;
                if (newAway > eps) continue;
                double newMissed = 0.0;
                if (mode == Thinning::both) {
                    newMissed = std::max(missed[a], missed[b]) +
                                distanceToSegment(bx, by, ax, ay, cx, cy);
                    if (newMissed > eps) continue;
                }
                gone[b] = 1;
                next[a] = c;
                prev[c] = a;
                away[a] = newAway;
                missed[a] = newMissed;
                madeIn[a] = pass;
                --alive;
                ++removed;
            }
            if (removed == 0) break;
        }
        if (alive == n) continue;
        Path kept;
        kept.reserve(alive);
        for (std::size_t i = 0; i < n; ++i)
            if (!gone[i]) kept.push_back(p[i]);
        const double before = ClipperLib::Area(p), after = ClipperLib::Area(kept);
        if (kept.size() >= 3 && after != 0.0 && (after > 0.0) == (before > 0.0)) p.swap(kept);
    }
}

std::size_t pointsOf(const Paths& paths) {
    std::size_t points = 0;
    for (const Path& p : paths) points += p.size();
    return points;
}

// CleanPolygons tests a point against the chord of its neighbours, so along a curve whose points
// lie closer together than its distance it takes them one after another and folds the curve
// into a few chords far off it (8,000 points round a circle of 3 became 32 chords 0.25 inside).
// An outline of many points is thinned within the same distance first, which leaves its points
// too far apart for that.
void tidy(Paths* paths, const Grid& g) {
    if (pointsOf(*paths) > kDensePoints) thin(paths, Thinning::both, g.clean);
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

Paths offsetOnce(const Paths& loops, double delta, double arc) {
    ClipperLib::ClipperOffset grow(2.0, arc);
    grow.AddPaths(loops, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths out;
    grow.Execute(out, delta);
    return out;
}

// Clipper's work for an offset by `delta` with round joins flattened to `arc`, roughly: the
// points of its offset before the union (the loops' own, and at each corner turning the
// offset's way its join's steps, pi / acos(1 - arc / |delta|) a circle as Clipper counts them,
// at least one) times how many times round those corners turn in all, since each join's arc
// crosses those of the corners turning with it (a saw blade's teeth turn half round each).
double offsetWork(const Paths& loops, double delta, double arc) {
    const double size = std::fabs(delta);
    if (size <= 0.0) return static_cast<double>(pointsOf(loops));
    const double perRadian = 0.5 / std::acos(1.0 - std::min(arc, 0.25 * size) / size);
    double points = 0.0, turning = 0.0;
    for (const Path& p : loops)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const IntPoint& a = p[i > 0 ? i - 1 : p.size() - 1];
            const IntPoint& b = p[i];
            const IntPoint& c = p[i + 1 < p.size() ? i + 1 : 0];
            const double ux = static_cast<double>(b.X - a.X), uy = static_cast<double>(b.Y - a.Y);
            const double vx = static_cast<double>(c.X - b.X), vy = static_cast<double>(c.Y - b.Y);
            const double turn = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
            points += 1.0;
            if (delta > 0.0 ? turn > 0.0 : turn < 0.0) {
                points += std::max(1.0, perRadian * std::fabs(turn));
                turning += std::fabs(turn);
            }
        }
    return points * std::max(1.0, turning / 6.283185307179586);
}

// Grown by `delta` grid steps (shrunk when negative) with round joins: every point of the
// result lies |delta| from the outline, as a nozzle's path or a chamfer's foot does.
//
// Clipper's offset costs the square of the points that lie closer together than the offset
// (each offset edge crosses all their offsets; a saw blade of 32,000 points took 12 s to grow
// and 45 s to shrink, one of 4,096 points, teeth 0.018 apart, minutes to grow by 1000), and
// its result then holds a point for every tooth, more than the clean-up can take
// (CleanPolygons, tested against near neighbours, folds such a loop into a few chords far off
// the curve). So an outline of many points first loses the notches (for an outset) or the
// teeth (for an inset) within a quarter of the tolerance, which moves the result by no more:
// growing a region that holds the outline and lies within e of it gives the outset within e of
// the true one, and shrinking one that holds all the outline's points farther than e from
// outside gives a result between the insets by |delta| and |delta| + e. Then, where Clipper's
// joins would still cross each other too often, the offset is made in steps, each four times the
// last from the tolerance up (growing by a then b is growing by a + b, and shrinking too), so
// that the first fill the notches (or erase the teeth) while their joins are small, and the
// later ones work on an outline left smooth. The steps' joins take an eighth of the tolerance
// between them, a quarter the last, and the thinning between them a sixteenth; unstepped, the
// joins take half. The result is thinned within a quarter (an eighth after steps), so it stays
// within the tolerance of the exact offset, as an outline of few points is; those are offset
// as before.
Paths offset(const Paths& loops, double delta, const Grid& g) {
    const bool dense = pointsOf(loops) > kDensePoints;
    if (!dense && offsetWork(loops, delta, g.arc) <= kOffsetWork)
        return offsetOnce(loops, delta, g.arc);
    const double t = g.tolerance, size = std::fabs(delta);
    Paths out = loops;
    if (dense)
        thin(&out, delta > 0.0 ? Thinning::grow : Thinning::shrink, std::min(t / 4.0, size / 4.0));
    if (size <= 4.0 * t || offsetWork(out, delta, g.arc) <= kOffsetWork) {
        out = offsetOnce(out, delta, std::max(0.25, g.arc / 2.0));
        thin(&out, Thinning::both, t / 4.0);
    } else {
        // How far each step reaches, the last the whole way.
        std::vector<double> reach;
        for (double r = t; 4.0 * r < size; r *= 4.0) reach.push_back(r);
        reach.push_back(size);
        const int last = static_cast<int>(reach.size()) - 1;
        double done = 0.0;
        for (int k = 0; k <= last; ++k) {
            // This step's share of the budgets: half the next one's.
            const double share = std::ldexp(1.0, k - last);
            const double step = reach[static_cast<std::size_t>(k)] - done;
            out = offsetOnce(out, delta > 0.0 ? step : -step,
                             std::max(0.25, t / 4.0 * share / 2.25));
            done = reach[static_cast<std::size_t>(k)];
            thin(&out, Thinning::both, k == last ? t / 8.0 : t / 16.0 * share);
        }
    }
    // Thinning both ways can fold a loop where two of its parts lie within the bound of each
    // other; the union takes out what folded over.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(out, ClipperLib::ptSubject, true);
    Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftPositive,
                    ClipperLib::pftPositive);
    return united;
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

// Directed edges of a triangulation to the triangle that runs them: open addressing in one
// array, since a map of nodes kept the allocator busier than the flips. Its size stays
// within the edges it was made for (a flip takes out as many as it puts in), and it is
// rebuilt when erased slots crowd it. Triangles are numbered in 32 bits (a face has far fewer
// than MESH_MAX_TRIANGLES), which keeps a slot at 24 bytes: no more than a map's node.
class EdgeMap {
public:
    using Edge = std::pair<std::uint64_t, std::uint64_t>;
    explicit EdgeMap(std::size_t edges) {
        std::size_t size = 16;
        while (size < 2 * edges + 2) size *= 2;
        slots_.resize(size);
    }
    void set(const Edge& e, std::size_t t) {
        if (2 * (used_ + 1) > slots_.size()) rebuild();
        Slot* free = nullptr;
        for (std::size_t i = start(e);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.state == kFull && s.edge == e) {
                s.triangle = static_cast<std::uint32_t>(t);
                return;
            }
            if (s.state != kFull && !free) free = &s;
            if (s.state == kEmpty) break;
        }
        if (free->state == kEmpty) ++used_;
        *free = {e, static_cast<std::uint32_t>(t), kFull};
    }
    // The triangle running e into *t; false when none does.
    bool find(const Edge& e, std::size_t* t) const {
        for (std::size_t i = start(e);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (s.state == kEmpty) return false;
            if (s.state == kFull && s.edge == e) {
                *t = s.triangle;
                return true;
            }
        }
    }
    void erase(const Edge& e) {
        for (std::size_t i = start(e);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.state == kEmpty) return;
            if (s.state == kFull && s.edge == e) {
                s.state = kErased;
                return;
            }
        }
    }

private:
    enum State : unsigned char { kEmpty, kFull, kErased };
    struct Slot {
        Edge edge;
        std::uint32_t triangle;
        State state;
    };
    std::size_t start(const Edge& e) const {
        std::uint64_t h = e.first * 0x9E3779B97F4A7C15ull ^ e.second;
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        return static_cast<std::size_t>(h) & (slots_.size() - 1);
    }
    // Slots in use or erased count as used: an empty one always ends a search.
    void rebuild() {
        std::vector<Slot> old;
        old.swap(slots_);
        std::size_t full = 0;
        for (const Slot& s : old) full += s.state == kFull;
        std::size_t size = 16;
        while (size < 4 * (full + 1)) size *= 2;
        slots_.assign(size, Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.state == kFull) set(s.edge, s.triangle);
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// The tessellator gives a triangle without area where three points of the outline lie on one
// line across the sweep (a stem's edge and the bowl beside it in a 'b'). Its long edge is shared
// with a proper triangle; splitting that one at the middle point, towards its far corner, takes
// the flat one's place with two proper triangles and leaves every other edge as it was.
bool mendFlat(std::vector<Tri>* tris) {
    std::vector<std::size_t> flat;
    for (std::size_t t = 0; t < tris->size(); ++t) {
        const Tri& x = (*tris)[t];
        if (area2(x.k[0], x.k[1], x.k[2]) == 0) flat.push_back(t);
    }
    // Most faces have none: no edge map to build.
    if (flat.empty()) return true;
    EdgeMap edges(3 * tris->size());
    auto link = [&](std::size_t t) {
        const Tri& x = (*tris)[t];
        for (int i = 0; i < 3; ++i) edges.set({x.k[i], x.k[(i + 1) % 3]}, t);
    };
    for (std::size_t t = 0; t < tris->size(); ++t) link(t);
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
            std::size_t n = 0;
            if (!edges.find({q, p}, &n)) return false;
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
    EdgeMap edges(3 * tris->size());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> queue;
    for (std::size_t t = 0; t < tris->size(); ++t) {
        const Tri& x = (*tris)[t];
        for (int i = 0; i < 3; ++i) {
            edges.set({x.k[i], x.k[(i + 1) % 3]}, t);
            queue.push_back({x.k[i], x.k[(i + 1) % 3]});
        }
    }
    // Each flip shortens the triangulation's sum of circumcircles in theory; a cap keeps
    // rounding from cycling.
    std::size_t budget = 8 * tris->size() + 64;
    while (!queue.empty() && budget > 0) {
        const auto e = queue.back();
        queue.pop_back();
        std::size_t t1 = 0, t2 = 0;
        if (!edges.find(e, &t1) || !edges.find({e.second, e.first}, &t2)) continue;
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
            for (int i = 0; i < 3; ++i) edges.set({x.k[i], x.k[(i + 1) % 3]}, t);
        }
        for (const auto& next : {std::make_pair(a, d), std::make_pair(d, b), std::make_pair(b, c),
                                 std::make_pair(c, a)})
            queue.push_back(next);
    }
}

// Whether a flat face has a triangle so thin that a reader computing its normal in single
// precision gets another one (an angle below a twentieth of a degree: admesh then "fixes" it,
// and bending the face around a cylinder makes it thinner still).
bool hasSliver(const std::vector<Tri>& tris) {
    for (const Tri& x : tris) {
        const double area = std::fabs(static_cast<double>(area2(x.k[0], x.k[1], x.k[2])));
        double longest = 0;
        for (int i = 0; i < 3; ++i) {
            const double dx = static_cast<double>(keyX(x.k[(i + 1) % 3]) - keyX(x.k[i]));
            const double dy = static_cast<double>(keyY(x.k[(i + 1) % 3]) - keyY(x.k[i]));
            longest = std::max(longest, dx * dx + dy * dy);
        }
        // Twice the area over the longest edge squared bounds the smallest angle's sine.
        if (area < 1e-3 * longest) return true;
    }
    return false;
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
    if (band || hasSliver(tris)) flipTowardsDelaunay(&tris);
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
    // A chamfer narrower than twice the distance the clean-up moves a loop (a tenth of the
    // tolerance) could cross its own foot: it lies within the tolerance of a sharp edge.
    if (f.roundSteps <= 0 && f.bevelWidth * g.scale < 4.0 * g.clean) return {{0.0, depth}};
    if (f.roundSteps <= 0) return {{0.0, depth - f.bevelHeight}, {f.bevelWidth, depth}};
    // A quarter circle of radius W about (W, depth - W): level i at angle i/N of a right angle.
    // Levels closer than a few grid steps to the last one kept add nothing and would let the
    // offsets' rounding make neighbouring loops touch; nor closer than twice the distance the
    // clean-up moves a loop (a tenth of the tolerance), which would let them cross (in 32 or more
    // steps, most letters' corners failed to close).
    const double w = f.bevelWidth, minStep = std::max(8.0, 4.0 * g.clean) / g.scale;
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

// Vertex keys to the indexes given them in order of arrival, open-addressed in one array
// (a map of nodes cost more than the check it feeds).
class KeyIds {
public:
    explicit KeyIds(std::size_t keys) {
        std::size_t size = 16;
        while (size < 2 * keys) size *= 2;
        slots_.resize(size);
    }
    // The key's index, a new one (the count so far) the first time.
    std::uint32_t idOf(std::uint64_t key, bool* added) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        for (std::size_t i = start(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.used && s.key == key) {
                *added = false;
                return s.id;
            }
            if (!s.used) {
                s = {key, count_, true};
                *added = true;
                return count_++;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t id;
        bool used;
    };
    std::size_t start(std::uint64_t k) const {
        k ^= k >> 31;
        k *= 0xBF58476D1CE4E5B9ull;
        k ^= k >> 29;
        return static_cast<std::size_t>(k) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old(2 * slots_.size());
        old.swap(slots_);
        for (const Slot& o : old)
            if (o.used)
                for (std::size_t i = start(o.key);; i = (i + 1) & (slots_.size() - 1))
                    if (!slots_[i].used) {
                        slots_[i] = o;
                        break;
                    }
    }
    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
};

// A body's triangles as a mesh of its own: its vertices' keys in the order its triangles (the
// bottom face's first) first use them, and three indexes into them a triangle. Bodies apart
// share no vertex, so a line's solid is its bodies' pieces one after another.
struct Piece {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint32_t> indices;
    std::size_t parts = 0;  // as its check counted them
};

bool closedStandalone(const Group& body, const std::vector<Level>& profile, const Grid& g,
                      Piece* piece) {
    IndexedMesh mesh;
    piece->keys.clear();
    piece->indices.clear();
    // About half as many vertices as triangles in a body.
    KeyIds ids(body.bottom.size() + body.rest.size());
    auto add = [&](const std::vector<Tri>& tris) {
        for (const Tri& t : tris)
            for (std::uint64_t k : t.k) {
                bool added = false;
                const std::uint32_t id = ids.idOf(k, &added);
                if (added) {
                    piece->keys.push_back(k);
                    const unsigned int level = static_cast<unsigned int>(k >> 50);
                    mesh.positions.push_back(static_cast<float>(
                        static_cast<double>(static_cast<cInt>(k & kKeyMask) - kKeyBias) / g.scale));
                    mesh.positions.push_back(static_cast<float>(
                        static_cast<double>(static_cast<cInt>((k >> 25) & kKeyMask) - kKeyBias) /
                        g.scale));
                    mesh.positions.push_back(
                        static_cast<float>(level == 0 ? 0.0 : profile[level - 1].z));
                }
                piece->indices.push_back(id);
            }
    };
    add(body.bottom);
    add(body.rest);
    mesh.indices = piece->indices;
    const MeshEdgeCheck check = meshCheckEdges(mesh);
    piece->parts = check.parts;
    return meshIsClosed(check);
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
        if (levels.size() == 1) {
            // A plain extrusion's top is its bottom's loops again, which the tessellator would
            // cut the same way: the bottom's triangles turned back over, one level up.
            body->rest.reserve(body->rest.size() + body->bottom.size());
            const std::uint64_t up = std::uint64_t(level) << 50;
            for (const Tri& x : body->bottom)
                body->rest.push_back({{x.k[0] | up, x.k[2] | up, x.k[1] | up}});
            continue;
        }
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
              Group* body, Piece* piece) {
    for (int round = 0; round < 4; ++round) {
        if (round > 0) {
            footprint = offset(footprint, -2.0, g);
            tidy(&footprint, g);
            separate(&footprint, g);
            if (footprint.empty()) return false;
        }
        if (buildBody(footprint, profile, g, t, body) &&
            closedStandalone(*body, profile, g, piece))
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

    void vertex(cInt x, cInt y, unsigned int level) {
        mesh->positions.push_back(static_cast<float>(static_cast<double>(x) / grid->scale));
        mesh->positions.push_back(static_cast<float>(static_cast<double>(y) / grid->scale));
        mesh->positions.push_back(static_cast<float>(z[level]));
    }
    // Triangles that may share vertices with those added before (a plate's top and the bodies
    // standing on it).
    void add(const std::vector<Tri>& tris) {
        for (const Tri& t : tris)
            for (std::uint64_t k : t.k) {
                auto it =
                    ids.emplace(k, static_cast<std::uint32_t>(mesh->positions.size() / 3));
                if (it.second) vertex(keyX(k), keyY(k), static_cast<unsigned int>(k >> 50));
                mesh->indices.push_back(it.first->second);
            }
    }
    // A body that shares no vertex with the rest, moved by (dx, dy) grid steps. The scale is a
    // power of two, so a product by its inverse is the quotient exactly.
    void add(const Piece& piece, cInt dx, cInt dy) {
        const std::size_t first = mesh->positions.size();
        const std::uint32_t base = static_cast<std::uint32_t>(first / 3);
        mesh->positions.resize(first + 3 * piece.keys.size());
        float* out = mesh->positions.data() + first;
        const double step = 1.0 / grid->scale;
        for (std::uint64_t k : piece.keys) {
            *out++ = static_cast<float>(static_cast<double>(keyX(k) + dx) * step);
            *out++ = static_cast<float>(static_cast<double>(keyY(k) + dy) * step);
            *out++ = static_cast<float>(z[static_cast<unsigned int>(k >> 50)]);
        }
        const std::size_t at = mesh->indices.size();
        mesh->indices.resize(at + piece.indices.size());
        std::uint32_t* index = mesh->indices.data() + at;
        for (std::uint32_t i : piece.indices) *index++ = base + i;
    }
};

IntPoint moved(const IntPoint& p, cInt dx, cInt dy) { return IntPoint(p.X + dx, p.Y + dy); }

Paths moved(const Paths& paths, cInt dx, cInt dy) {
    Paths out = paths;
    for (Path& p : out)
        for (IntPoint& q : p) q = moved(q, dx, dy);
    return out;
}

std::vector<Tri> moved(const std::vector<Tri>& tris, cInt dx, cInt dy) {
    std::vector<Tri> out = tris;
    for (Tri& t : out)
        for (std::uint64_t& k : t.k)
            k = keyOf(IntPoint(keyX(k) + dx, keyY(k) + dy), static_cast<unsigned int>(k >> 50));
    return out;
}

std::uint64_t hashOf(const Paths& paths) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&](std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    };
    for (const Path& p : paths) {
        mix(p.size());
        for (const IntPoint& q : p) {
            mix(static_cast<std::uint64_t>(q.X));
            mix(static_cast<std::uint64_t>(q.Y));
        }
    }
    return h;
}

// A body made once: a lone glyph's (one whose box meets no other's) in the frame of its box's
// lower left corner, for every copy of that glyph; or a group's in the frame of its first
// glyph's pen, for every copy of the group (the same glyphs at the same places from it).
struct Shape {
    Paths outline;       // a lone glyph's loops on the grid in that frame: what it is found by
    std::vector<cInt> members;  // a group's: each glyph's run of loops and its pen's offset
    bool empty = false;  // nothing of it has an area
    Group body;          // with a plate, the footprint and the triangles above the base
    Piece piece;         // without one, the triangles as a mesh
    std::size_t triangles = 0;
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
    // A whole circle (a hole smaller than the tolerance) still needs three corners to enclose
    // anything.
    n = std::max(std::fabs(a1 - a0) > 3.2 ? 3.0 : 1.0, std::min(n, 1024.0));
    const double reach = outside ? r / std::cos(std::fabs(a1 - a0) / (2.0 * n)) : r;
    // At a multiple of a right angle the cosine or sine is taken as exactly 0 or 1: a circle's
    // end then falls on its start and a corner's end level with the next corner's start, where
    // a rounding either way would leave a sliver one grid step long.
    auto exact = [](double v) {
        return std::fabs(v) < 1e-9 ? 0.0 : std::fabs(v) > 1.0 - 1e-15 ? std::copysign(1.0, v) : v;
    };
    for (int i = 0; i <= static_cast<int>(n); ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        const IntPoint p(
            static_cast<cInt>(std::llround((cx + reach * exact(std::cos(a))) * g.scale)),
            static_cast<cInt>(std::llround((cy + reach * exact(std::sin(a))) * g.scale)));
        if (out->empty() || !(out->back() == p)) out->push_back(p);
    }
}

void closeLoop(Path* p) {
    while (p->size() > 1 && p->front() == p->back()) p->pop_back();
}

// A plate's outline, and its top cut into cells where no body stands, so that no face the
// tessellator works on spans a long line: its cost grows with the square of a face's points
// (every split walks the face; a 10,000-character line took a minute). Rows are cut across the
// whole plate between the text's lines, clear of the hole; each row's band is cut up and down
// between its bodies every kStripPoints points. The cuts' ends lie on the plate's straight sides
// and, where a band's cut meets a row, on the row's cells on both sides, so the cells meet edge
// for edge.
struct PlateCells {
    Path loop;    // the plate's outline, counter-clockwise, with the cuts' ends on its sides
    Paths cells;  // counter-clockwise
    std::vector<std::vector<const Group*>> standing;  // the bodies on each cell
    std::size_t holeCell = 0;
};

bool cutPlate(const std::vector<Group>& bodies, double x0, double y0, double x1, double y1,
              double r, double tolerance, const Path& hole, const Grid& g, PlateCells* out) {
    struct Span {
        Box box;
        std::size_t points;
        const Group* body;
    };
    std::vector<Span> spans;
    for (const Group& body : bodies) {
        Span span{{kKeyBias, kKeyBias, -kKeyBias, -kKeyBias}, 0, &body};
        for (const Path& p : body.footprint) {
            span.points += p.size();
            for (const IntPoint& q : p)
                span.box = {std::min(span.box.x0, q.X), std::min(span.box.y0, q.Y),
                            std::max(span.box.x1, q.X), std::max(span.box.y1, q.Y)};
        }
        spans.push_back(span);
    }
    const double s = g.scale;
    const cInt left = static_cast<cInt>(std::ceil((x0 + r) * s)) + 2;
    const cInt right = static_cast<cInt>(std::floor((x1 - r) * s)) - 2;
    const cInt bottom = static_cast<cInt>(std::ceil((y0 + r) * s)) + 2;
    const cInt top = static_cast<cInt>(std::floor((y1 - r) * s)) - 2;
    cInt holeBottom = kKeyBias, holeTop = -kKeyBias;
    for (const IntPoint& q : hole) {
        holeBottom = std::min(holeBottom, q.Y);
        holeTop = std::max(holeTop, q.Y);
    }

    std::vector<cInt> rows;
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.box.y0 < b.box.y0; });
    cInt reached = -kKeyBias;
    for (const Span& span : spans) {
        const cInt y = reached + (span.box.y0 - reached) / 2;
        if (reached > -kKeyBias && span.box.y0 > reached + 4 && y > bottom && y < top &&
            (hole.empty() || y < holeBottom - 2 || y > holeTop + 2))
            rows.push_back(y);
        reached = std::max(reached, span.box.y1);
    }
    const std::size_t bandCount = rows.size() + 1;
    auto bandOf = [&](cInt y) {
        return static_cast<std::size_t>(std::upper_bound(rows.begin(), rows.end(), y) -
                                        rows.begin());
    };
    std::vector<std::vector<Span>> bands(bandCount);
    for (const Span& span : spans) bands[bandOf(span.box.y0)].push_back(span);
    std::vector<std::vector<cInt>> cuts(bandCount);
    for (std::size_t j = 0; j < bandCount; ++j) {
        std::sort(bands[j].begin(), bands[j].end(),
                  [](const Span& a, const Span& b) { return a.box.x0 < b.box.x0; });
        std::size_t since = 0;
        reached = -kKeyBias;
        for (const Span& span : bands[j]) {
            const cInt x = reached + (span.box.x0 - reached) / 2;
            if (since >= kStripPoints && span.box.x0 > reached + 4 && x > left && x < right) {
                cuts[j].push_back(x);
                since = 0;
            }
            since += span.points;
            reached = std::max(reached, span.box.x1);
        }
    }

    // The outline counter-clockwise from the lower right corner, whose arc runs from -90 to 0
    // degrees; the rows' ends on the right and left sides, the outer bands' cuts on the top
    // and bottom.
    Path& loop = out->loop;
    const double kQuarter = 1.5707963267948966;
    const double cornerX[4] = {x1 - r, x0 + r, x0 + r, x1 - r};
    const double cornerY[4] = {y0 + r, y0 + r, y1 - r, y1 - r};
    for (int c = 0; c < 4; ++c) {
        const int k = (4 - c) % 4;
        arc(&loop, cornerX[k], cornerY[k], r, kQuarter * (c - 1), kQuarter * c, tolerance, false,
            g);
        const IntPoint end = loop.back();
        if (c == 0)
            for (cInt y : rows) loop.push_back(IntPoint(end.X, y));
        if (c == 1)
            for (std::size_t i = cuts.back().size(); i-- > 0;)
                loop.push_back(IntPoint(cuts.back()[i], end.Y));
        if (c == 2)
            for (std::size_t i = rows.size(); i-- > 0;) loop.push_back(IntPoint(end.X, rows[i]));
        if (c == 3)
            for (cInt x : cuts.front()) loop.push_back(IntPoint(x, end.Y));
    }
    closeLoop(&loop);

    // Where cuts meet row r from the bands on either side.
    std::vector<std::vector<cInt>> meets(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        meets[k] = cuts[k];
        meets[k].insert(meets[k].end(), cuts[k + 1].begin(), cuts[k + 1].end());
        std::sort(meets[k].begin(), meets[k].end());
    }
    for (std::size_t j = 0; j < bandCount; ++j) {
        // The outer cells reach past the plate, which the intersection then bounds.
        const cInt ya = j == 0 ? -kKeyBias / 2 : rows[j - 1];
        const cInt yb = j + 1 == bandCount ? kKeyBias / 2 : rows[j];
        for (std::size_t i = 0; i <= cuts[j].size(); ++i) {
            const cInt xa = i == 0 ? -kKeyBias / 2 : cuts[j][i - 1];
            const cInt xb = i == cuts[j].size() ? kKeyBias / 2 : cuts[j][i];
            ClipperLib::Clipper clipper;
            clipper.PreserveCollinear(true);
            clipper.AddPath(loop, ClipperLib::ptSubject, true);
            const Path cell = {IntPoint(xa, ya), IntPoint(xb, ya), IntPoint(xb, yb),
                               IntPoint(xa, yb)};
            clipper.AddPath(cell, ClipperLib::ptClip, true);
            Paths piece;
            if (!clipper.Execute(ClipperLib::ctIntersection, piece, ClipperLib::pftNonZero,
                                 ClipperLib::pftNonZero) ||
                piece.size() != 1 || !ClipperLib::Orientation(piece[0]))
                return false;
            // The ends of the neighbouring band's cuts on this cell's row sides.
            Path with;
            const Path& p = piece[0];
            for (std::size_t e = 0; e < p.size(); ++e) {
                const IntPoint& a = p[e];
                const IntPoint& b = p[e + 1 < p.size() ? e + 1 : 0];
                with.push_back(a);
                if (a.Y != b.Y) continue;
                const auto row = std::lower_bound(rows.begin(), rows.end(), a.Y);
                if (row == rows.end() || *row != a.Y) continue;
                const std::vector<cInt>& m = meets[static_cast<std::size_t>(row - rows.begin())];
                if (a.X < b.X) {
                    for (cInt x : m)
                        if (x > a.X && x < b.X) with.push_back(IntPoint(x, a.Y));
                } else {
                    for (std::size_t q = m.size(); q-- > 0;)
                        if (m[q] < a.X && m[q] > b.X) with.push_back(IntPoint(m[q], a.Y));
                }
            }
            if (!hole.empty() && bandOf(hole[0].Y) == j && i == 0)
                out->holeCell = out->cells.size();
            out->cells.push_back(std::move(with));
            out->standing.emplace_back();
        }
    }
    // Each body on its cell: its band by its box's bottom, its strip by its box's left.
    std::vector<std::size_t> firstCell(bandCount, 0);
    for (std::size_t j = 1; j < bandCount; ++j)
        firstCell[j] = firstCell[j - 1] + cuts[j - 1].size() + 1;
    for (const Span& span : spans) {
        const std::size_t j = bandOf(span.box.y0);
        const std::size_t i = static_cast<std::size_t>(
            std::upper_bound(cuts[j].begin(), cuts[j].end(), span.box.x0) - cuts[j].begin());
        out->standing[firstCell[j] + i].push_back(span.body);
    }
    return true;
}

}  // namespace

TextShapeOutcome textShapeSolids(const TextOutlines& outlines, double depth, double tolerance,
                                 const TextFinish& finish, std::vector<IndexedMesh>* solids) {
    TextShapeOutcome out;
    solids->clear();

    // Copies of a glyph given in its frame share their loops: each distinct run of loops is
    // put on the grid once, and a copy is its pen's place on the grid.
    struct Local {
        std::size_t firstLoop, loopCount;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the finite points' extent
        bool any = false;
        Paths paths;       // on the grid about the pen
        Box box{0, 0, 0, 0};  // of all its points, those of loops too short to keep included
        std::size_t points = 0;
        const Shape* shape = nullptr;  // a lone copy's body, once made and kept
    };
    std::vector<Local> locals;
    const std::size_t glyphCount = outlines.glyphs.size();
    std::vector<std::size_t> localOf(glyphCount, 0);
    {
        std::map<std::pair<std::size_t, std::size_t>, std::size_t> runs;
        for (std::size_t i = 0; i < glyphCount; ++i) {
            const ShapeGlyph& glyph = outlines.glyphs[i];
            const auto run = runs.emplace(std::make_pair(glyph.firstLoop, glyph.loopCount),
                                          locals.size());
            localOf[i] = run.first->second;
            if (!run.second) continue;
            Local local;
            local.firstLoop = glyph.firstLoop;
            local.loopCount = glyph.loopCount;
            for (std::size_t l = glyph.firstLoop;
                 l < glyph.firstLoop + glyph.loopCount && l < outlines.loops.size(); ++l) {
                const ShapeLoop& loop = outlines.loops[l];
                for (std::size_t k = 0; k + 1 < loop.size(); k += 2) {
                    if (!std::isfinite(loop[k]) || !std::isfinite(loop[k + 1])) continue;
                    if (!local.any) {
                        local.x0 = local.x1 = loop[k];
                        local.y0 = local.y1 = loop[k + 1];
                        local.any = true;
                    }
                    local.x0 = std::min(local.x0, loop[k]);
                    local.x1 = std::max(local.x1, loop[k]);
                    local.y0 = std::min(local.y0, loop[k + 1]);
                    local.y1 = std::max(local.y1, loop[k + 1]);
                }
            }
            locals.push_back(std::move(local));
        }
    }

    // The grid, from the farthest point any part can reach (a sum's size is largest at an end
    // of the range added).
    double far = 0.0;
    for (std::size_t i = 0; i < glyphCount; ++i) {
        const ShapeGlyph& glyph = outlines.glyphs[i];
        const Local& local = locals[localOf[i]];
        if (!std::isfinite(glyph.x) || !std::isfinite(glyph.y) || !local.any) continue;
        far = std::max({far, std::fabs(glyph.x + local.x0), std::fabs(glyph.x + local.x1),
                        std::fabs(glyph.y + local.y0), std::fabs(glyph.y + local.y1)});
    }
    far += finish.outset + 1.0;
    if (finish.plate) far += 2.0 * finish.plateMargin + finish.hole;
    Grid g;
    g.scale = std::min(kMaxScale, std::exp2(std::floor(std::log2(kGridSpan / far))));
    // Clipper rounds a join's step count to the nearest, so a step can reach 1.5 times the
    // angle the arc tolerance asks for, and its chord 2.25 times as far from the arc.
    g.arc = std::max(0.25, tolerance * g.scale / 2.25);
    g.clean = std::max(1.415, 0.1 * tolerance * g.scale);
    g.tolerance = tolerance * g.scale;
    out.gridStep = 1.0 / g.scale;

    // Each distinct run of loops on the grid, then each glyph's box: its pen on the grid, and
    // the loops on the grid about it.
    for (Local& local : locals) {
        Box b{kKeyBias, kKeyBias, -kKeyBias, -kKeyBias};
        for (std::size_t l = local.firstLoop;
             l < local.firstLoop + local.loopCount && l < outlines.loops.size(); ++l) {
            const ShapeLoop& loop = outlines.loops[l];
            Path p;
            p.reserve(loop.size() / 2);
            for (std::size_t k = 0; k + 1 < loop.size(); k += 2) {
                if (!std::isfinite(loop[k]) || !std::isfinite(loop[k + 1])) continue;
                const IntPoint q(static_cast<cInt>(std::llround(loop[k] * g.scale)),
                                 static_cast<cInt>(std::llround(loop[k + 1] * g.scale)));
                if (!p.empty() && p.back() == q) continue;
                p.push_back(q);
                b = {std::min(b.x0, q.X), std::min(b.y0, q.Y), std::max(b.x1, q.X),
                     std::max(b.y1, q.Y)};
            }
            if (p.size() >= 3) {
                local.points += p.size();
                local.paths.push_back(std::move(p));
            }
        }
        local.box = b;
    }
    std::vector<Box> boxes(glyphCount, Box{0, 0, 0, 0});
    std::vector<IntPoint> pens(glyphCount, IntPoint(0, 0));
    std::vector<std::vector<unsigned int>> domains(finish.plate ? 1 : outlines.lineCount);
    std::size_t points = 0;
    for (std::size_t i = 0; i < glyphCount; ++i) {
        const ShapeGlyph& glyph = outlines.glyphs[i];
        if (!std::isfinite(glyph.x) || !std::isfinite(glyph.y)) continue;
        const Local& local = locals[localOf[i]];
        const IntPoint pen(static_cast<cInt>(std::llround(glyph.x * g.scale)),
                           static_cast<cInt>(std::llround(glyph.y * g.scale)));
        pens[i] = pen;
        boxes[i] = local.box.x0 > local.box.x1
                       ? local.box
                       : Box{pen.X + local.box.x0, pen.Y + local.box.y0, pen.X + local.box.x1,
                             pen.Y + local.box.y1};
        points += local.points;
        const unsigned int domain = finish.plate ? 0 : glyph.line;
        if (!local.paths.empty() && domain < domains.size())
            domains[domain].push_back(static_cast<unsigned int>(i));
    }

    // An engraving's pocket has sharp edges: its body is a plain extrusion.
    const std::vector<Level> profile = finish.plate && finish.engrave > 0.0
                                           ? std::vector<Level>{{0.0, depth}}
                                           : profileOf(finish, depth, g);
    // Each outline point gives about two face triangles and two wall triangles, and two more
    // for each band of the profile: a text far past the limit is refused before any work.
    if (static_cast<double>(points) * (2.0 + 2.0 * static_cast<double>(profile.size())) >
        1.5 * static_cast<double>(MESH_MAX_TRIANGLES)) {
        out.result = TextShapeResult::tooLarge;
        out.reason = "too many triangles; a coarser --tolerance or a shorter TEXT makes fewer";
        return out;
    }
    // Glyphs whose boxes come within twice the outset grow into each other.
    const cInt reach = 2 * static_cast<cInt>(std::ceil(finish.outset * g.scale)) + 4;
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
    // The solids, each body's triangles gathered as soon as it is made: one per line, each
    // from z = 0, or one plate whose top (level 0) is the raised text's base and an
    // engraving's rim, with its bottom as one more level.
    const double t = finish.plateThickness;
    const unsigned int bottomLevel = static_cast<unsigned int>(profile.size() + 1);
    solids->resize(finish.plate ? 1 : outlines.lineCount);
    std::vector<Builder> builders;
    for (IndexedMesh& mesh : *solids) {
        builders.push_back({&mesh, &g, {finish.plate ? t : 0.0}, {}});
        Builder& b = builders.back();
        if (finish.plate && finish.engrave > 0.0)
            b.z.push_back(t - finish.engrave);  // the pocket's floor; its walls hang from the rim
        else
            for (const Level& l : profile) b.z.push_back((finish.plate ? t : 0.0) + l.z);
        if (finish.plate) b.z.resize(bottomLevel + 1, 0.0);
    }
    auto fail = [&](TextShapeResult result, const char* reason) {
        out.result = result;
        out.reason = reason;
        out.parts.clear();
        solids->clear();
        return out;
    };
    std::vector<std::vector<Group>> bodies(domains.size());  // kept for a plate's top
    // A lone glyph's body depends on nothing but its loops on the grid (the grid, the finish
    // and the tolerance being the text's): each distinct one is made and checked once, in the
    // frame of its box's corner, and its copies moved there by whole grid steps, which keeps
    // every point on the grid and each copy the same solid. A glyph whose pen position rounds
    // onto the grid differently has other loops in that frame, and a body of its own.
    std::deque<Shape> shapes;  // a deque: a line's placements point into it
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> shapesByHash, groupsByHash;
    std::vector<cInt> members;
    std::size_t kept = 0;
    std::size_t triangles = 0, drawn = 0, erased = 0;
    out.parts.assign(solids->size(), 0);
    // A line's bodies are placed once all are made, so that its mesh is sized once.
    struct Placement {
        const Shape* shape;
        cInt dx, dy;
    };
    std::vector<Placement> placements;
    std::deque<Shape> groups;  // the line's bodies of glyphs that meet, not kept past it
    for (std::size_t d = 0; d < domains.size(); ++d) {
        placements.clear();
        groups.clear();
        for (std::vector<unsigned int>& glyphs : groupsOf(domains[d], boxes, reach)) {
            cInt dx = 0, dy = 0;
            const Shape* shape = nullptr;
            Paths loops;
            std::uint64_t hash = 0;
            const bool alone = glyphs.size() == 1;
            Local* local = alone ? &locals[localOf[glyphs[0]]] : nullptr;
            if (alone) {
                const unsigned int i = glyphs[0];
                dx = boxes[i].x0;
                dy = boxes[i].y0;
                shape = local->shape;
                if (!shape) {
                    // Another run of loops may still be the same on the grid.
                    loops = moved(local->paths, -local->box.x0, -local->box.y0);
                    hash = hashOf(loops);
                    for (std::size_t k : shapesByHash[hash])
                        if (shapes[k].outline == loops) shape = local->shape = &shapes[k];
                }
            } else {
                // Glyphs that meet, found by their runs of loops and their pens' places from the
                // first one's: a word that recurs where its pens round alike.
                const IntPoint first = pens[glyphs[0]];
                dx = first.X;
                dy = first.Y;
                members.clear();
                for (unsigned int i : glyphs) {
                    members.push_back(static_cast<cInt>(localOf[i]));
                    members.push_back(pens[i].X - first.X);
                    members.push_back(pens[i].Y - first.Y);
                }
                hash = 0x9E3779B97F4A7C15ull;
                for (cInt v : members)
                    hash = (hash ^ static_cast<std::uint64_t>(v)) * 0xBF58476D1CE4E5B9ull;
                for (std::size_t k : groupsByHash[hash])
                    if (shapes[k].members == members) shape = &shapes[k];
                for (unsigned int i = 0; i < glyphs.size() && !shape; ++i) {
                    const Paths placed = moved(locals[localOf[glyphs[i]]].paths,
                                               members[3 * i + 1], members[3 * i + 2]);
                    loops.insert(loops.end(), placed.begin(), placed.end());
                }
            }
            if (!shape) {
                Shape made;
                Paths footprint = unite(loops);
                tidy(&footprint, g);
                if (finish.outset > 0.0) {
                    footprint = offset(footprint, finish.outset * g.scale, g);
                    tidy(&footprint, g);
                }
                separate(&footprint, g);
                made.empty = footprint.empty();
                if (!made.empty) {
                    if (!makeBody(std::move(footprint), profile, g, &tess, &made.body,
                                  &made.piece))
                        return fail(TextShapeResult::notClosed,
                                    "the outlines of glyphs that meet could not be united");
                    made.triangles = made.body.bottom.size() + made.body.rest.size();
                    // What placing it needs: the triangles over the base and the footprint on
                    // a plate (whose top takes the bottom face's place), the piece elsewhere.
                    std::vector<Tri>().swap(made.body.bottom);
                    if (finish.plate) {
                        made.piece = Piece();
                    } else {
                        std::vector<Tri>().swap(made.body.rest);
                        Paths().swap(made.body.footprint);
                    }
                }
                if (kept + made.triangles <= kKeptTriangles) {
                    kept += made.triangles;
                    if (alone) {
                        made.outline = std::move(loops);
                        shapesByHash[hash].push_back(shapes.size());
                    } else {
                        made.members = members;
                        groupsByHash[hash].push_back(shapes.size());
                    }
                    shapes.push_back(std::move(made));
                    shape = &shapes.back();
                    if (alone) local->shape = shape;
                } else {
                    groups.push_back(std::move(made));
                    shape = &groups.back();
                }
            }
            if (shape->empty) continue;
            triangles += shape->triangles;
            if (triangles > MESH_MAX_TRIANGLES)
                return fail(TextShapeResult::tooLarge,
                            "too many triangles; a coarser --tolerance or a shorter TEXT makes "
                            "fewer");
            ++drawn;
            if (shape->body.topErased) {
                ++erased;
                out.flattened.insert(out.flattened.end(), glyphs.begin(), glyphs.end());
            }
            if (!finish.plate) {
                placements.push_back({shape, dx, dy});
                out.parts[d] += shape->piece.parts;
                continue;
            }
            // An engraving's pocket is the body's walls and top face with the rim above the
            // floor, which turns the walls to face into the pocket and leaves the floor facing
            // up.
            builders[d].add(moved(shape->body.rest, dx, dy));
            Group body;
            body.glyphs = std::move(glyphs);
            body.footprint = moved(shape->body.footprint, dx, dy);
            body.topErased = shape->body.topErased;
            bodies[d].push_back(std::move(body));
        }
        if (!finish.plate) {
            std::size_t keys = 0, indices = 0;
            for (const Placement& p : placements) {
                keys += p.shape->piece.keys.size();
                indices += p.shape->piece.indices.size();
            }
            (*solids)[d].positions.reserve(3 * keys);
            (*solids)[d].indices.reserve(indices);
            for (const Placement& p : placements) builders[d].add(p.shape->piece, p.dx, p.dy);
        }
        // A line is done: its vertices' keys are needed no more (a plate's still are).
        if (!finish.plate) {
            decltype(builders[d].ids)().swap(builders[d].ids);
            std::vector<Group>().swap(bodies[d]);
        }
    }
    std::sort(out.flattened.begin(), out.flattened.end());
    if (drawn == 0)
        return fail(TextShapeResult::empty, "no character of TEXT draws anything in these fonts");
    if (erased == drawn)
        return fail(TextShapeResult::erased,
                    finish.roundSteps > 0
                        ? "the rounding is wider than every stroke of the text: no top face is "
                          "left (a smaller W)"
                        : "the bevel is wider than every stroke of the text: no top face is "
                          "left (a smaller W)");

    if (finish.plate) {
        // The plate: the text's ink box and the margin around it, grown on the left for the
        // hole, its corners rounded.
        Box ink{kKeyBias, kKeyBias, -kKeyBias, -kKeyBias};
        for (const Group& body : bodies[0])
            for (const Path& p : body.footprint)
                for (const IntPoint& q : p)
                    ink = {std::min(ink.x0, q.X), std::min(ink.y0, q.Y), std::max(ink.x1, q.X),
                           std::max(ink.y1, q.Y)};
        // A margin finer than the grid would round the plate's edge onto the text's outermost
        // points, which the plate's top could then not surround: at least one step.
        const double s = g.scale, m = std::max(finish.plateMargin, 1.0 / g.scale);
        const double r = finish.plateRadius;
        double x0 = static_cast<double>(ink.x0) / s - m, x1 = static_cast<double>(ink.x1) / s + m;
        double y0 = static_cast<double>(ink.y0) / s - m, y1 = static_cast<double>(ink.y1) / s + m;
        // The hole's corners lie outside its circle (as arc() puts them, below): a margin finer
        // than how far would let them reach the text or the plate's edge.
        double hm = m;
        if (finish.hole > 0.0) {
            const double hr = finish.hole / 2;
            double n = 1.0;
            if (hr > tolerance) n = std::ceil(3.141592653589793 / std::acos(1.0 - tolerance / hr));
            n = std::max(3.0, std::min(n, 1024.0));
            hm = std::max(m, hr / std::cos(3.141592653589793 / n) - hr + 2.0 / s);
        }
        const double cy = (y0 + y1) / 2, cx = x0 + m - hm - finish.hole / 2;
        if (finish.hole > 0.0) {
            x0 = cx - finish.hole / 2 - hm;
            y0 = std::min(y0, cy - finish.hole / 2 - hm);
            y1 = std::max(y1, cy + finish.hole / 2 + hm);
        }
        if (2.0 * r > std::min(x1 - x0, y1 - y0) * (1.0 + 1e-9)) {
            char what[200];
            std::snprintf(what, sizeof what,
                          "the corner radius %g is more than half the plate's smaller side (the "
                          "plate is %.4g by %.4g)",
                          r, x1 - x0, y1 - y0);
            return fail(TextShapeResult::plateRadius, what);
        }
        const double kQuarter = 1.5707963267948966;
        Path hole;
        if (finish.hole > 0.0) {
            arc(&hole, cx, cy, finish.hole / 2, 0.0, -4.0 * kQuarter, tolerance, true, g);
            closeLoop(&hole);
            // A hole finer than the grid rounds to a point or a line: no hole at all.
            if (hole.size() < 3 || ClipperLib::Area(hole) == 0.0) hole.clear();
        }
        PlateCells plate;
        const double cornerX[4] = {x1 - r, x0 + r, x0 + r, x1 - r};
        const double cornerY[4] = {y0 + r, y0 + r, y1 - r, y1 - r};
        if (!cutPlate(bodies[0], x0, y0, x1, y1, r, tolerance, hole, g, &plate)) {
            return fail(TextShapeResult::notClosed,
                        "the plate's top could not be cut around the text");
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
                                return fail(TextShapeResult::plateCorner,
                                            "the plate's rounded corners cut into the text (a "
                                            "larger margin or a smaller radius)");
                            }
                        }
        }
        // Levels: 0 the plate's top (the raised text's base, the pocket's rim), k + 1 the
        // profile's, and one more for the plate's bottom.
        std::vector<Tri> plateTris;
        Paths rims = {plate.loop};
        if (!hole.empty()) rims.push_back(hole);
        walls(rims, bottomLevel, 0, &plateTris);
        // Each cell's bottom and top, the hole in its cell, each body in the cell it stands in.
        bool ok = true;
        for (std::size_t i = 0; i < plate.cells.size() && ok; ++i) {
            const bool holed = i == plate.holeCell && !hole.empty();
            std::vector<Contour> contours = {{&plate.cells[i], bottomLevel, false}};
            if (holed) contours.push_back({&hole, bottomLevel, false});
            ok = tessellate(&tess, contours, true, &plateTris);
            contours = {{&plate.cells[i], 0, false}};
            if (holed) contours.push_back({&hole, 0, false});
            for (const Group* body : plate.standing[i])
                addContours(&contours, body->footprint, 0, true);
            ok = ok && tessellate(&tess, contours, false, &plateTris);
        }
        if (!ok) {
            return fail(TextShapeResult::notClosed,
                        "the plate's top could not be triangulated around the text");
        }
        triangles += plateTris.size();
        if (triangles > MESH_MAX_TRIANGLES) {
            return fail(TextShapeResult::tooLarge,
                        "too many triangles; a coarser --tolerance or a shorter TEXT makes fewer");
        }
        builders[0].add(plateTris);
    }

    // A line without a plate is its bodies' pieces side by side, apart, each checked closed
    // where it was made: the same indexes, and coordinates moved by whole grid steps, whose
    // differences (all the check's edges and faces see) a float keeps exactly. A plate's top
    // is new to the check.
    for (std::size_t i = 0; i < solids->size() && finish.plate; ++i) {
        const IndexedMesh& mesh = (*solids)[i];
        if (mesh.indices.empty()) continue;
        const MeshEdgeCheck check = meshCheckEdges(mesh);
        out.parts[i] = check.parts;
        if (!meshIsClosed(check)) {
            char what[160];
            std::snprintf(what, sizeof what,
                          "%zu open, %zu overused and %zu misoriented edges, %zu degenerate "
                          "faces left",
                          check.openEdges, check.overusedEdges, check.misorientedEdges,
                          check.degenerateFaces);
            out.result = TextShapeResult::notClosed;
            out.reason = what;
            out.parts.clear();
            solids->clear();
            return out;
        }
    }
    out.result = TextShapeResult::ok;
    return out;
}
