// ttf_union.cpp - overlapping glyph outlines united and extruded, through GLU's tessellator.
#include "ttf_union.h"

#include <GL/glu.h>

#include <array>
#include <deque>

#ifndef CALLBACK
#define CALLBACK
#endif

namespace {

using Point = std::array<double, 3>;

struct Tessellation {
    std::deque<Point> points;             // the input's and the tessellator's new ones; stable
    std::vector<const Point*> corners;    // three per triangle
    std::vector<std::vector<const Point*>> loops;  // the boundary's loops
    bool boundary = false;
    bool failed = false;
};

void CALLBACK onBegin(GLenum, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    if (t->boundary) t->loops.emplace_back();
}
void CALLBACK onVertex(void* vertex, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    const Point* p = static_cast<const Point*>(vertex);
    if (t->boundary)
        t->loops.back().push_back(p);
    else
        t->corners.push_back(p);
}
void CALLBACK onEnd(void*) {}
// With an edge flag callback the tessellator gives separate triangles only, never fans or strips.
void CALLBACK onEdgeFlag(GLboolean, void*) {}
void CALLBACK onCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->points.push_back({coords[0], coords[1], 0.0});
    *out = &t->points.back();
}
void CALLBACK onError(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

bool tessellate(const std::vector<OutlineLoop>& loops, bool boundary, Tessellation* t) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    t->boundary = boundary;
    using Callback = void(CALLBACK*)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(onBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(onVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(onEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(onError));
    if (!boundary)
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(onEdgeFlag));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, boundary ? GL_TRUE : GL_FALSE);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tess, t);
    for (const OutlineLoop& loop : loops) {
        if (loop.size() < 6) continue;
        gluTessBeginContour(tess);
        for (std::size_t i = 0; i + 1 < loop.size(); i += 2) {
            t->points.push_back({loop[i], loop[i + 1], 0.0});
            gluTessVertex(tess, t->points.back().data(), &t->points.back());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return !t->failed && t->corners.size() % 3 == 0;
}

void put(std::vector<float>* soup, const Point* p, double z) {
    soup->push_back(static_cast<float>((*p)[0]));
    soup->push_back(static_cast<float>((*p)[1]));
    soup->push_back(static_cast<float>(z));
}

}  // namespace

bool ttfUnionSolid(const std::vector<OutlineLoop>& loops, double depth, std::vector<float>* soup) {
    Tessellation fill, edges;
    if (!tessellate(loops, false, &fill) || !tessellate(loops, true, &edges)) return false;
    // Triangles come counter-clockwise seen from +z (the normal given): the front face as they
    // are, the back face turned over.
    for (std::size_t i = 0; i + 2 < fill.corners.size(); i += 3) {
        put(soup, fill.corners[i], depth);
        put(soup, fill.corners[i + 1], depth);
        put(soup, fill.corners[i + 2], depth);
        put(soup, fill.corners[i], 0.0);
        put(soup, fill.corners[i + 2], 0.0);
        put(soup, fill.corners[i + 1], 0.0);
    }
    // Boundary loops run with the inside on their left, so a wall's outside is on the right.
    for (const auto& loop : edges.loops)
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Point* p = loop[i];
            const Point* q = loop[(i + 1) % loop.size()];
            put(soup, p, 0.0);
            put(soup, q, 0.0);
            put(soup, q, depth);
            put(soup, p, 0.0);
            put(soup, q, depth);
            put(soup, p, depth);
        }
    return true;
}
