// ttf_union.cpp - overlapping glyph outlines united and extruded, through GLU's tessellator.
#include "ttf_union.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <map>
#include <utility>

#ifndef CALLBACK
#define CALLBACK
#endif

namespace {

using Point = std::array<double, 3>;

struct Tessellation {
    std::deque<Point> points;             // the input's and the tessellator's new ones; stable
    std::vector<const Point*> corners;    // three per triangle
    bool failed = false;
};

void CALLBACK onBegin(GLenum, void*) {}
void CALLBACK onVertex(void* vertex, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->corners.push_back(static_cast<const Point*>(vertex));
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

bool tessellate(const std::vector<OutlineLoop>& loops, Tessellation* t) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    using Callback = void(CALLBACK*)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(onBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(onVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(onEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(onError));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(onEdgeFlag));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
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
    Tessellation fill;
    if (!tessellate(loops, &fill)) return false;
    // Triangles come counter-clockwise seen from +z (the normal given): the front face as they
    // are, the back face turned over.
    using Key = std::pair<std::pair<double, double>, std::pair<double, double>>;
    std::map<Key, int> edges;  // directed edges by their ends' coordinates, run count
    auto key = [](const Point* a, const Point* b) {
        return Key{{(*a)[0], (*a)[1]}, {(*b)[0], (*b)[1]}};
    };
    for (std::size_t i = 0; i + 2 < fill.corners.size(); i += 3) {
        const Point* const c[3] = {fill.corners[i], fill.corners[i + 1], fill.corners[i + 2]};
        for (int k = 0; k < 3; ++k) put(soup, c[k], depth);
        for (int k = 0; k < 3; ++k) put(soup, c[(3 - k) % 3], 0.0);
        for (int k = 0; k < 3; ++k) ++edges[key(c[k], c[(k + 1) % 3])];
    }
    // The tessellator's triangles share their inner edges, each run once either way; an edge
    // run more often one way than the other is on the boundary with the inside on its left, and
    // its wall faces right. Taking the walls from the triangles themselves makes them meet the
    // faces corner for corner.
    for (const auto& e : edges) {
        const Key back{e.first.second, e.first.first};
        const auto it = edges.find(back);
        int extra = e.second - (it == edges.end() ? 0 : it->second);
        const Point p{e.first.first.first, e.first.first.second, 0.0};
        const Point q{e.first.second.first, e.first.second.second, 0.0};
        for (; extra > 0; --extra) {
            put(soup, &p, 0.0);
            put(soup, &q, 0.0);
            put(soup, &q, depth);
            put(soup, &p, 0.0);
            put(soup, &q, depth);
            put(soup, &p, depth);
        }
    }
    return true;
}
