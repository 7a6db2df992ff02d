// tfont_outline.cpp - a glyph's geometry: FreeType's outline flattened to a tolerance, its
// contours united under the nonzero rule (Clipper), the union triangulated (GLU's tessellator),
// kept in a cache with a byte budget.
//
// The union first: fonts overlap contours freely (variable fonts always do, composite glyphs
// often) and the rasteriser fills them by the nonzero rule; after the union no two edges cross
// and no contour repeats an area, so the triangles cover each point once and the loops are the
// exact boundary of the glyph, which is what a closed extrusion needs.
#include "tfont_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include FT_OUTLINE_H
#include <GL/glu.h>
#include <polyclipping/clipper.hpp>

namespace {

// Clipper works on integers: font units times this keep a 1/1024 unit resolution and stay far
// inside its 62-bit range for any coordinate FreeType accepts.
constexpr double kScale = 1024.0;
// FreeType's outline coordinates are 16.16 at most in font units; anything beyond is refused.
constexpr double kMaxCoordinate = 1 << 20;
constexpr int kMaxSegmentsPerCurve = 256;
constexpr std::size_t kStrictlySimplePoints = 8192;

struct Flattener {
    ClipperLib::Paths paths;
    double tolerance;
    double x = 0, y = 0;
    std::size_t points = 0;
    bool bad = false;
    bool tooMany = false;  // only the point limit was passed: a coarser tolerance may fit

    void add(double px, double py) {
        if (!(std::fabs(px) < kMaxCoordinate && std::fabs(py) < kMaxCoordinate)) {
            bad = true;
            return;
        }
        if (++points > TFONT_MAX_GLYPH_POINTS) {
            bad = tooMany = true;
            return;
        }
        paths.back().push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(px * kScale)),
                                                    static_cast<ClipperLib::cInt>(std::llround(py * kScale))));
        x = px;
        y = py;
    }
    // Segments so that no chord is farther than the tolerance from the curve: a curve whose
    // second derivative is at most M stays within M / (8 n^2) of its n uniform chords.
    int segments(double m) const {
        double n = std::ceil(std::sqrt(m / (8.0 * tolerance)));
        if (!(n >= 1)) return 1;
        return n > kMaxSegmentsPerCurve ? kMaxSegmentsPerCurve : static_cast<int>(n);
    }
    // The curve from the current point as n chords through the points at(i / n). Chords through
    // points of a curve all lie on its concave side, which would pull every arc towards its centre
    // of curvature by two thirds of their sagitta on average (outer edges in, counters smaller);
    // so the inner points move the other way by half the sagitta (a quarter of a point's distance
    // from its neighbours' midpoint, exact for a conic), by up to the whole sagitta when there are
    // few chords, since the curve's ends stay where they are. The chords then cross the curve,
    // no farther from it than before.
    template <typename At>
    void curve(int n, At at) {
        const double push = n > 1 ? std::min(1.0, 0.5 * n / (n - 1)) / 4 : 0;
        double px = x, py = y, cx, cy;
        at(1.0 / n, &cx, &cy);
        for (int i = 1; i < n && !bad; ++i) {
            double nx, ny;
            at(static_cast<double>(i + 1) / n, &nx, &ny);
            add(cx - push * ((px + nx) / 2 - cx), cy - push * ((py + ny) / 2 - cy));
            px = cx;
            py = cy;
            cx = nx;
            cy = ny;
        }
        if (!bad) add(cx, cy);
    }
};

int moveTo(const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    f->paths.emplace_back();
    f->add(static_cast<double>(to->x), static_cast<double>(to->y));
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    f->add(static_cast<double>(to->x), static_cast<double>(to->y));
    return 0;
}

int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    double x0 = f->x, y0 = f->y, x1 = static_cast<double>(c->x), y1 = static_cast<double>(c->y),
           x2 = static_cast<double>(to->x), y2 = static_cast<double>(to->y);
    double m = 2.0 * std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2);
    f->curve(f->segments(m), [&](double t, double* px, double* py) {
        double u = 1 - t;
        *px = u * u * x0 + 2 * u * t * x1 + t * t * x2;
        *py = u * u * y0 + 2 * u * t * y1 + t * t * y2;
    });
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    double x0 = f->x, y0 = f->y, x1 = static_cast<double>(c1->x), y1 = static_cast<double>(c1->y),
           x2 = static_cast<double>(c2->x), y2 = static_cast<double>(c2->y),
           x3 = static_cast<double>(to->x), y3 = static_cast<double>(to->y);
    double m = 6.0 * std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                              std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
    f->curve(f->segments(m), [&](double t, double* px, double* py) {
        double u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
        *px = a * x0 + b * x1 + cc * x2 + d * x3;
        *py = a * y0 + b * y1 + cc * y2 + d * y3;
    });
    return 0;
}

// The tessellator's output, gathered through its callbacks.
struct Tess {
    TfontGlyphGeometry* g;
    std::vector<double> coords;       // x, y, z of each point given to the tessellator
    std::vector<unsigned int> pending;
    bool failed = false;
};

void APIENTRY tessBegin(GLenum, void*) {}
void APIENTRY tessEdgeFlag(GLboolean, void*) {}  // its presence makes the output plain triangles
void APIENTRY tessVertex(void* vertex, void* data) {
    Tess* t = static_cast<Tess*>(data);
    t->pending.push_back(static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(vertex)));
}
void APIENTRY tessEnd(void* data) {
    Tess* t = static_cast<Tess*>(data);
    std::size_t whole = t->pending.size() / 3 * 3;
    t->g->triangles.insert(t->g->triangles.end(), t->pending.begin(), t->pending.begin() + static_cast<long>(whole));
    t->pending.clear();
}
void APIENTRY tessError(GLenum, void* data) { static_cast<Tess*>(data)->failed = true; }
// After the union, the tessellator only merges points that coincide; such a point keeps the
// index of one of the points it stands for, so no new vertex ever sits on the boundary.
void APIENTRY tessCombine(GLdouble coords[3], void* vertexData[4], GLfloat weight[4], void** out,
                          void* data) {
    Tess* t = static_cast<Tess*>(data);
    for (int i = 0; i < 4; ++i) {
        if (!vertexData[i] || weight[i] == 0) continue;
        unsigned int k = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(vertexData[i]));
        if (std::fabs(t->g->points[2 * k] - coords[0]) < 1e-9 &&
            std::fabs(t->g->points[2 * k + 1] - coords[1]) < 1e-9) {
            *out = vertexData[i];
            return;
        }
    }
    unsigned int k = static_cast<unsigned int>(t->g->points.size() / 2);
    t->g->points.push_back(coords[0]);
    t->g->points.push_back(coords[1]);
    *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(k));
}

bool triangulate(TfontGlyphGeometry* g) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    Tess t;
    t.g = g;
    unsigned int contourPoints = g->loopStarts.back();
    t.coords.resize(3u * contourPoints);
    for (unsigned int i = 0; i < contourPoints; ++i) {
        t.coords[3 * i] = g->points[2 * i];
        t.coords[3 * i + 1] = g->points[2 * i + 1];
        t.coords[3 * i + 2] = 0;
    }
    typedef void(APIENTRY * Callback)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(tessBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(tessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(tessVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(tessEnd));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(tessError));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(tessCombine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &t);
    for (std::size_t l = 0; l + 1 < g->loopStarts.size(); ++l) {
        gluTessBeginContour(tess);
        for (unsigned int i = g->loopStarts[l]; i < g->loopStarts[l + 1]; ++i)
            gluTessVertex(tess, &t.coords[3 * i], reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.failed) return false;
    // The tessellator turns triangles to face its normal; make sure, whatever it did.
    for (std::size_t i = 0; i + 2 < g->triangles.size(); i += 3) {
        const double* p = g->points.data();
        unsigned int a = g->triangles[i], b = g->triangles[i + 1], c = g->triangles[i + 2];
        double area = (p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
                      (p[2 * c] - p[2 * a]) * (p[2 * b + 1] - p[2 * a + 1]);
        if (area < 0) std::swap(g->triangles[i + 1], g->triangles[i + 2]);
    }
    return true;
}

// True when the triangles' boundary is exactly the loops: each loop edge is a triangle edge in
// the same direction, and no other edge of the triangles lacks its reverse.
bool boundaryIsLoops(const TfontGlyphGeometry& g) {
    std::unordered_map<std::uint64_t, int> edges;
    auto key = [](unsigned int a, unsigned int b) { return (static_cast<std::uint64_t>(a) << 32) | b; };
    for (std::size_t t = 0; t + 2 < g.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) ++edges[key(g.triangles[t + k], g.triangles[t + (k + 1) % 3])];
    std::size_t loopEdges = 0;
    for (std::size_t l = 0; l + 1 < g.loopStarts.size(); ++l)
        for (unsigned int a = g.loopStarts[l]; a < g.loopStarts[l + 1]; ++a) {
            unsigned int b = a + 1 < g.loopStarts[l + 1] ? a + 1 : g.loopStarts[l];
            auto e = edges.find(key(a, b));
            if (e == edges.end() || e->second != 1 || edges.count(key(b, a))) return false;
            ++loopEdges;
        }
    std::size_t boundary = 0;
    for (const auto& e : edges) {
        if (e.second != 1) return false;
        if (!edges.count(key(static_cast<unsigned int>(e.first & 0xFFFFFFFFu), static_cast<unsigned int>(e.first >> 32))))
            ++boundary;
    }
    return boundary == loopEdges;
}

bool touchesItself(const ClipperLib::Paths& paths) {
    std::vector<std::pair<ClipperLib::cInt, ClipperLib::cInt>> all;
    for (const ClipperLib::Path& p : paths)
        for (const ClipperLib::IntPoint& q : p) all.emplace_back(q.X, q.Y);
    std::sort(all.begin(), all.end());
    return std::adjacent_find(all.begin(), all.end()) != all.end();
}

bool build(TfontContext* ctx, int font, unsigned int glyph, double tolerance, TfontGlyphGeometry* g) {
    g->points.clear();
    g->loopStarts.clear();
    g->triangles.clear();
    FT_Face face = ctx->fonts[static_cast<std::size_t>(font)]->face;
    if (glyph >= static_cast<unsigned int>(face->num_glyphs)) return false;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // A glyph whose curves would need more points than the limit at this tolerance is flattened
    // again, four times coarser each round, until it fits: it keeps a shape, and the union and
    // the triangulation, which grow faster than its points, stay within seconds.
    Flattener fl;
    FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    for (double t = tolerance;; t *= 4) {
        fl = Flattener();
        fl.tolerance = t;
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &fl) != 0) return false;
        if (!fl.bad) break;
        if (!fl.tooMany || t > 1e6) return false;
    }

    ClipperLib::Clipper clipper;
    // Strict simplicity splits parts that touch at a vertex, but its pass costs the square of a
    // result polygon's points (32,000 points took 4 s). A glyph that large gets the plain union;
    // the rounds below pull apart what touches either way.
    clipper.StrictlySimple(fl.points <= kStrictlySimplePoints);
    ClipperLib::Paths united;
    for (ClipperLib::Path& p : fl.paths)
        if (p.size() >= 3) clipper.AddPath(p, ClipperLib::ptSubject, true);
    if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    // Points closer than a tenth of the tolerance (the union leaves some where edges cross at
    // shallow angles) add nothing a renderer can see, and once a glyph stands far from the
    // origin in single precision they would fall on one another and make degenerate triangles.
    const double clean = std::max(1.415, 0.1 * tolerance * kScale);
    ClipperLib::CleanPolygons(united, clean);
    // Parts that touch at a single point (a pinch in one contour, two contours meeting at a
    // corner, a corner on another part's edge) would give the extruded solid an edge shared by
    // four walls, or a wall edge the face does not have. Such a glyph is pulled in by a hair
    // (two thousandths of a font unit, more if needed) until its parts come apart; no renderer
    // can see the difference, and a glyph without such points keeps its exact outline.
    for (int round = 0;; ++round) {
        const int kLastRound = 3;  // then the glyph is kept as it is: drawn right, if not closed
        if (round > 0 || touchesItself(united)) {
            ClipperLib::ClipperOffset offset;
            offset.AddPaths(united, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths apart;
            offset.Execute(apart, -2.0 * (round + 1));
            ClipperLib::CleanPolygons(apart, clean);
            united.swap(apart);
            if (round < kLastRound && touchesItself(united)) continue;
        }
        g->points.clear();
        g->loopStarts.clear();
        g->triangles.clear();
        for (const ClipperLib::Path& p : united) {
            if (p.size() < 3) continue;
            g->loopStarts.push_back(static_cast<unsigned int>(g->points.size() / 2));
            for (const ClipperLib::IntPoint& q : p) {
                g->points.push_back(static_cast<double>(q.X) / kScale);
                g->points.push_back(static_cast<double>(q.Y) / kScale);
            }
        }
        g->loopStarts.push_back(static_cast<unsigned int>(g->points.size() / 2));
        if (g->loopStarts.size() == 1) break;
        bool triangulated = triangulate(g);
        if (triangulated && (round == kLastRound || boundaryIsLoops(*g))) break;
        if (round == kLastRound) return false;
    }
    g->bytes = sizeof(TfontCacheEntry) + 64 + g->points.capacity() * sizeof(double) +
               g->loopStarts.capacity() * sizeof(unsigned int) +
               g->triangles.capacity() * sizeof(unsigned int);
    return true;
}

std::uint64_t keyOf(int font, unsigned int glyph, int toleranceStep) {
    return (static_cast<std::uint64_t>(static_cast<unsigned int>(font)) << 48) ^
           (static_cast<std::uint64_t>(static_cast<unsigned int>(toleranceStep) & 0xFFFF) << 32) ^ glyph;
}

}  // namespace

double tfontToleranceUsed(double toleranceFontUnits, int* step) {
    // floor(4 log2 t), then corrected by the powers themselves: log2 may land a hair either side
    // of a step, and the step's tolerance must never exceed t nor fall a whole step below it.
    double quarters = std::floor(4.0 * std::log2(toleranceFontUnits));
    int s = !(quarters > kMinToleranceStep) ? kMinToleranceStep
            : quarters > kMaxToleranceStep  ? kMaxToleranceStep
                                            : static_cast<int>(quarters);
    if (s < kMaxToleranceStep && std::exp2((s + 1) / 4.0) <= toleranceFontUnits) ++s;
    if (s > kMinToleranceStep && std::exp2(s / 4.0) > toleranceFontUnits) --s;
    if (step) *step = s;
    return std::exp2(s / 4.0);
}

const TfontGlyphGeometry* tfontGlyphGeometry(TfontContext* ctx, int font, unsigned int glyph,
                                             double toleranceFontUnits) {
    if (!(toleranceFontUnits > 0)) return nullptr;
    int step = 0;
    double tolerance = tfontToleranceUsed(toleranceFontUnits, &step);
    std::uint64_t key = keyOf(font, glyph, step - kMinToleranceStep);
    auto it = ctx->cache.find(key);
    if (it != ctx->cache.end()) {
        ++ctx->hits;
        ctx->lru.splice(ctx->lru.end(), ctx->lru, it->second.lru);
        return &it->second.geometry;
    }
    ++ctx->builds;
    TfontGlyphGeometry g;
    bool ok = build(ctx, font, glyph, tolerance, &g);
    if (!ok) {
        g.points.clear();
        g.loopStarts.clear();
        g.triangles.clear();
        g.bytes = sizeof(TfontCacheEntry) + 64;
    }
    if (g.bytes > ctx->cacheBudget) {
        ++ctx->drops;
        ctx->scratch = std::move(g);
        return ok ? &ctx->scratch : nullptr;
    }
    while (ctx->cacheBytes + g.bytes > ctx->cacheBudget && !ctx->lru.empty()) {
        auto old = ctx->cache.find(ctx->lru.front());
        ctx->cacheBytes -= old->second.geometry.bytes;
        ctx->cache.erase(old);
        ++ctx->drops;
        ctx->lru.pop_front();
    }
    // Glyphs without a shape are cached too (as empty), so a space costs one look-up.
    ctx->cacheBytes += g.bytes;
    TfontCacheEntry& e = ctx->cache[key];
    e.geometry = std::move(g);
    e.lru = ctx->lru.insert(ctx->lru.end(), key);
    return ok ? &e.geometry : nullptr;
}

void tfontCacheClear(TfontContext* ctx) {
    ++ctx->drops;
    ctx->cache.clear();
    ctx->lru.clear();
    ctx->cacheBytes = 0;
}
