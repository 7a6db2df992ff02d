// vfont_glyph_geometry.h - the rules that turn a glyph record into what is drawn, in one place
// for the immediate-mode drawers (vfont_glyph.cpp) and the arrays (vfont_mesh.cpp): the vertex
// runs of the outline and the side walls, the order of a face's corners, the texture mapping and
// the heights of the extruded glyph. No OpenGL here.
#ifndef QUILLBROOK_FONT_VFONT_GLYPH_GEOMETRY_H
#define QUILLBROOK_FONT_VFONT_GLYPH_GEOMETRY_H

#include "vfont_internal.h"

inline float vfontVertexX(const VectorSymbol& g, unsigned j) { return g.vertices[2 * j]; }
inline float vfontVertexY(const VectorSymbol& g, unsigned j) { return g.vertices[2 * j + 1]; }

// Calls f(first, n, closed) for each run of vertices drawn as one line loop or one band of side
// quads, in order. A run ends at its contour's end (closed). Once every contour has ended, the
// vertices left over belong to no run. When the vertices run out first (contour ends out of
// order, or a glyph without contours), the run under way ends there, unclosed, even with no
// vertex in it: the drawers still open and end it.
// The runs come from the contour ends alone, not from a pass over the vertices: an end that lies
// before the run under way, or past the last vertex, is one the vertices never reach.
template <class F>
void vfontForEachRun(const VectorSymbol& g, F f) {
    unsigned first = 0;
    for (unsigned k = 0; k < g.contourCount; ++k) {
        const unsigned end = g.contourEnds[k];
        if (end < first || end >= g.vertexCount) break;
        f(first, end + 1 - first, true);
        if (k + 1 >= g.contourCount) return;
        first = end + 1;
    }
    f(first, g.vertexCount - first, false);
}

// The vertex at corner i (0..2) of triangle t: file order, or reversed for the front face of an
// extruded glyph, so that its two faces wind opposite ways.
inline unsigned vfontCorner(const VectorSymbol& g, unsigned t, unsigned i, bool reversed) {
    return g.triangles[3 * t + (reversed ? 2 - i : i)];
}

// The glyph cell -1..1 mapped onto texture coordinates 0..1.
inline float vfontCellToTexture(float v) { return (v + 1.0f) / 2.0f; }

// An extruded glyph stands between these heights: its back face at z = 1, its front face one
// depth above.
constexpr float kVfontBackZ = 1.0f;
inline float vfontFrontZ(float depth) { return 1.0f + depth; }

#endif
