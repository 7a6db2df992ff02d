// glf_geometry.cpp - contour clean-up, crossing insertion and triangulation on the integer grid.
#include "glf_geometry.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

long long orient2(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    // Grid coordinates lie within +-2^20, so every product stays far below 2^63.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

long long contourArea2(const GridContour& contour) {
    long long sum = 0;
    const size_t n = contour.size();
    for (size_t i = 0; i < n; ++i) {
        const GridPoint& p = contour[i];
        const GridPoint& q = contour[(i + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}

namespace {

void dropRepeats(GridContour& contour) {
    GridContour out;
    out.reserve(contour.size());
    for (const GridPoint& p : contour)
        if (out.empty() || out.back() != p) out.push_back(p);
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    contour.swap(out);
}

long long dot(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    return (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
}

// p is collinear with segment a-b: is it strictly between the two ends?
bool strictlyInside(const GridPoint& a, const GridPoint& b, const GridPoint& p) {
    return dot(a, b, p) > 0 && dot(b, a, p) > 0;
}

bool boxesOverlap(const GridPoint& a, const GridPoint& b, const GridPoint& c, const GridPoint& d) {
    return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x) &&
           std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

int sign(long long v) { return (v > 0) - (v < 0); }

struct EdgeRef {
    int contour;
    int index;       // the edge runs from point `index` to the next point of the contour
    GridPoint a, b;  // its ends
    long long left, right;
};

struct Split {
    int contour;
    int index;
    GridPoint point;
};

// One sweep over all edge pairs that can meet; returns the points to add to each edge.
std::vector<Split> findSplits(const std::vector<GridContour>& contours) {
    std::vector<EdgeRef> edges;
    for (int c = 0; c < static_cast<int>(contours.size()); ++c) {
        const GridContour& k = contours[c];
        for (size_t i = 0; i < k.size(); ++i) {
            const GridPoint& a = k[i];
            const GridPoint& b = k[(i + 1) % k.size()];
            edges.push_back({c, static_cast<int>(i), a, b, std::min(a.x, b.x), std::max(a.x, b.x)});
        }
    }

    // Edges in order of their left ends: each meets only the edges that start before its right
    // end. The splits are sorted before use, so the order they are found in does not matter; a
    // pair is taken in contour order, which decides how its crossing point rounds.
    auto before = [](const EdgeRef& e, const EdgeRef& f) {
        return e.contour != f.contour ? e.contour < f.contour : e.index < f.index;
    };
    std::sort(edges.begin(), edges.end(),
              [](const EdgeRef& e, const EdgeRef& f) { return e.left < f.left; });

    std::vector<Split> splits;
    for (size_t i = 0; i < edges.size(); ++i) {
        for (size_t j = i + 1; j < edges.size() && edges[j].left <= edges[i].right; ++j) {
            const bool inOrder = before(edges[i], edges[j]);
            const EdgeRef& e = inOrder ? edges[i] : edges[j];
            const EdgeRef& f = inOrder ? edges[j] : edges[i];
            const GridPoint a = e.a, b = e.b, c = f.a, d = f.b;
            if (!boxesOverlap(a, b, c, d)) continue;
            const long long o1 = orient2(a, b, c), o2 = orient2(a, b, d);
            const long long o3 = orient2(c, d, a), o4 = orient2(c, d, b);
            if (sign(o1) * sign(o2) < 0 && sign(o3) * sign(o4) < 0) {
                // Proper crossing: orient2(c, d, a + t (b - a)) is affine in t and zero at t.
                const long double t =
                    static_cast<long double>(o3) / (static_cast<long double>(o3) - o4);
                const GridPoint x{std::llround(static_cast<long double>(a.x) + (b.x - a.x) * t),
                                  std::llround(static_cast<long double>(a.y) + (b.y - a.y) * t)};
                if (x != a && x != b) splits.push_back({e.contour, e.index, x});
                if (x != c && x != d) splits.push_back({f.contour, f.index, x});
                continue;
            }
            // Touching: an end of one edge lies inside the other (T-junctions, overlaps).
            if (o1 == 0 && strictlyInside(a, b, c)) splits.push_back({e.contour, e.index, c});
            if (o2 == 0 && strictlyInside(a, b, d)) splits.push_back({e.contour, e.index, d});
            if (o3 == 0 && strictlyInside(c, d, a)) splits.push_back({f.contour, f.index, a});
            if (o4 == 0 && strictlyInside(c, d, b)) splits.push_back({f.contour, f.index, b});
        }
    }
    return splits;
}

// Adds the split points to their edges, ordered along each edge. Returns the number added.
int applySplits(std::vector<GridContour>& contours, std::vector<Split>& splits) {
    std::sort(splits.begin(), splits.end(), [&](const Split& s, const Split& t) {
        if (s.contour != t.contour) return s.contour < t.contour;
        if (s.index != t.index) return s.index < t.index;
        const GridPoint& a = contours[s.contour][s.index];
        const GridPoint& b =
            contours[s.contour][(static_cast<size_t>(s.index) + 1) % contours[s.contour].size()];
        const long long ds = dot(a, b, s.point), dt = dot(a, b, t.point);
        if (ds != dt) return ds < dt;
        return s.point.x != t.point.x ? s.point.x < t.point.x : s.point.y < t.point.y;
    });
    int added = 0;
    size_t next = 0;
    for (int c = 0; c < static_cast<int>(contours.size()); ++c) {
        if (next >= splits.size() || splits[next].contour != c) continue;
        GridContour rebuilt;
        for (int i = 0; i < static_cast<int>(contours[c].size()); ++i) {
            rebuilt.push_back(contours[c][i]);
            while (next < splits.size() && splits[next].contour == c && splits[next].index == i) {
                if (rebuilt.back() != splits[next].point) {
                    rebuilt.push_back(splits[next].point);
                    ++added;
                }
                ++next;
            }
        }
        contours[c].swap(rebuilt);
        dropRepeats(contours[c]);
    }
    return added;
}

}  // namespace

void cleanContour(GridContour& contour) {
    bool changed = true;
    while (changed) {
        changed = false;
        dropRepeats(contour);
        if (contour.size() < 3) break;
        GridContour out;
        const size_t n = contour.size();
        for (size_t i = 0; i < n; ++i) {
            const GridPoint& prev = out.empty() ? contour[(i + n - 1) % n] : out.back();
            if (orient2(prev, contour[i], contour[(i + 1) % n]) == 0)
                changed = true;  // on the line through its neighbours (or a spike back along it)
            else
                out.push_back(contour[i]);
        }
        contour.swap(out);
    }
    if (contour.size() < 3) contour.clear();
}

int insertCrossings(std::vector<GridContour>& contours, std::size_t maxPoints) {
    // Rounding a crossing to the grid bends its two edges slightly; the bent edges can meet a
    // third one, so sweep again until a sweep finds nothing. Two sweeps usually suffice, but bends
    // along a nearly straight run can cascade for a hundred. Every sweep that goes on adds a
    // point, so the point limit bounds the sweeps too.
    int added = 0;
    for (;;) {
        std::size_t points = 0;
        for (const GridContour& k : contours) points += k.size();
        if (points > maxPoints) break;
        std::vector<Split> splits = findSplits(contours);
        if (splits.empty()) break;
        const int n = applySplits(contours, splits);
        if (n == 0) break;
        added += n;
    }
    return added;
}

namespace {

struct TessVertex {
    GLdouble xyz[3];
    int index;  // position in the output vertex list, -1 for a vertex the tessellator invented
};

struct TessRun {
    std::vector<TessVertex> vertices;
    std::map<std::pair<long long, long long>, int> byPosition;  // lowest index at each point
    std::deque<TessVertex> invented;
    std::vector<int> corners;
    GLenum primitive = GL_TRIANGLES;
    bool wrongPrimitive = false;
    GLenum errorCode = 0;
};

void GLAPIENTRY onTessBegin(GLenum type, void* data) {
    TessRun* run = static_cast<TessRun*>(data);
    run->primitive = type;
    if (type != GL_TRIANGLES) run->wrongPrimitive = true;
}

void GLAPIENTRY onTessVertex(void* vertex, void* data) {
    static_cast<TessRun*>(data)->corners.push_back(static_cast<TessVertex*>(vertex)->index);
}

void GLAPIENTRY onTessEnd(void*) {}

// Registering an edge-flag callback makes the tessellator emit separate triangles only.
void GLAPIENTRY onTessEdgeFlag(GLboolean, void*) {}

// Called where the tessellator merges coincident vertices or splits crossing edges. After
// insertCrossings only merges of equal points remain, and those map to the lowest index at that
// point; anything else is recorded as invented, which the caller rejects.
void GLAPIENTRY onTessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    TessRun* run = static_cast<TessRun*>(data);
    const double gx = coords[0] * static_cast<double>(GLF_GRID);
    const double gy = coords[1] * static_cast<double>(GLF_GRID);
    const long long ix = std::llround(gx), iy = std::llround(gy);
    if (gx == static_cast<double>(ix) && gy == static_cast<double>(iy)) {
        auto found = run->byPosition.find({ix, iy});
        if (found != run->byPosition.end()) {
            *out = &run->vertices[static_cast<size_t>(found->second)];
            return;
        }
    }
    run->invented.push_back({{coords[0], coords[1], 0.0}, -1});
    *out = &run->invented.back();
}

void GLAPIENTRY onTessError(GLenum code, void* data) {
    TessRun* run = static_cast<TessRun*>(data);
    if (run->errorCode == 0) run->errorCode = code;
}

}  // namespace

bool triangulate(const std::vector<GridContour>& contours, bool evenOdd,
                 std::vector<int>* triangles, int* zeroArea, std::string* error) {
    TessRun run;
    std::vector<GridPoint> points;
    for (const GridContour& k : contours) points.insert(points.end(), k.begin(), k.end());
    run.vertices.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const double g = static_cast<double>(GLF_GRID);
        run.vertices[i] = {
            {static_cast<double>(points[i].x) / g, static_cast<double>(points[i].y) / g, 0.0},
            static_cast<int>(i)};
        run.byPosition.emplace(std::make_pair(points[i].x, points[i].y), static_cast<int>(i));
    }

    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        *error = "cannot create the GLU tessellator";
        return false;
    }
    gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                    evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(onTessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(onTessVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(onTessEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(onTessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(onTessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(onTessError));

    gluTessBeginPolygon(tess, &run);
    size_t next = 0;
    for (const GridContour& k : contours) {
        gluTessBeginContour(tess);
        for (size_t i = 0; i < k.size(); ++i, ++next)
            gluTessVertex(tess, run.vertices[next].xyz, &run.vertices[next]);
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (run.errorCode != 0) {
        const GLubyte* text = gluErrorString(run.errorCode);
        *error = std::string("tessellator error: ") +
                 (text ? reinterpret_cast<const char*>(text) : "unknown");
        return false;
    }
    if (run.wrongPrimitive) {
        *error = "tessellator emitted a primitive other than separate triangles";
        return false;
    }
    if (!run.invented.empty()) {
        *error = "tessellator needed " + std::to_string(run.invented.size()) +
                 " vertices outside the outlines";
        return false;
    }
    if (run.corners.size() % 3 != 0) {
        *error = "tessellator emitted an incomplete triangle";
        return false;
    }

    triangles->clear();
    *zeroArea = 0;
    for (size_t t = 0; t < run.corners.size(); t += 3) {
        int i0 = run.corners[t], i1 = run.corners[t + 1], i2 = run.corners[t + 2];
        const long long area =
            orient2(points[static_cast<size_t>(i0)], points[static_cast<size_t>(i1)],
                    points[static_cast<size_t>(i2)]);
        if (area > 0) std::swap(i1, i2);  // file triangles run clockwise, like the outer contours
        if (area == 0) ++*zeroArea;
        triangles->insert(triangles->end(), {i0, i1, i2});
    }
    return true;
}
