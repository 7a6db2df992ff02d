// bare_geometry.h - the floor of the vector string benchmarks: the very vertices, triangles and
// primitives that the font library sends for a string, flattened once into plain arrays and sent
// again as bare immediate-mode calls, with no lookup, layout or branching around them.
#ifndef QUILLBROOK_BENCH_BARE_GEOMETRY_H
#define QUILLBROOK_BENCH_BARE_GEOMETRY_H

#include <GL/gl.h>

#include <vector>

// One drawn glyph: where the library put it and its geometry in the library's call order.
struct BareGlyph {
    GLfloat modelview[16];                        // the matrix the library drew the glyph with
    std::vector<float> triangles;                 // x, y of each triangle vertex in file order
    std::vector<float> vertices;                  // x, y of each vertex in vertex order
    std::vector<int> contourFirst, contourCount;  // the closed outlines over `vertices`
};

struct BareString {
    std::vector<BareGlyph> glyphs;
    float depth = 0.2f;  // extrusion depth in glyph units, as the library's setting
    long vertexCalls = 0, triangles = 0;  // of the solid string
};

// Draws `text` once through the library's layout in the current font, with the current
// modelview matrix, and records each glyph's matrix and geometry. Needs a current GL context.
BareString captureString(const char* text);

// The four styles with bare calls; each restores the modelview matrix it found.
void drawBareSolid(const BareString& s);
void drawBareWire(const BareString& s);
void drawBare3DWire(const BareString& s);
void drawBare3DSolid(const BareString& s);

#endif
