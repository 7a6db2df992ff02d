// vfont_glyph.cpp - draws one glyph at the modelview origin in four styles: wire, solid,
// 3D wire and 3D solid (extruded between z = 1 and z = 1 + depth).
//
// The loader guarantees that triangle indexes and contour ends are below the vertex count and
// that a glyph with vertices has contours, so the drawers index the arrays directly.
#include <GL/gl.h>

#include <cassert>

#include "vfont_glyph_geometry.h"
#include "vfont_internal.h"

namespace {

const VectorSymbol* currentGlyph(char c) {
    return vfontGlyphInSlot(vectorFontState.currentFont, c);
}

float vx(const VectorSymbol& g, unsigned j) { return vfontVertexX(g, j); }
float vy(const VectorSymbol& g, unsigned j) { return vfontVertexY(g, j); }

// The contours as closed line loops: plain 2D vertices, or 3D vertices at height z.
// Captured by value: through references, every GL call could have changed them, so each vertex
// would load them again.
void outlinePass(const VectorSymbol& g, bool threeD, float z) {
    const float* v = g.vertices;
    vfontForEachRun(g, [v, threeD, z](unsigned first, unsigned n, bool) {
        glBegin(GL_LINE_LOOP);
        for (unsigned j = first; j < first + n; ++j) {
            if (threeD)
                glVertex3f(v[2 * j], v[2 * j + 1], z);
            else
                glVertex2f(v[2 * j], v[2 * j + 1]);
        }
        glEnd();
    });
}

void drawWire3D(const VectorSymbol& g) {
    const float low = kVfontBackZ, high = vfontFrontZ(vectorFontState.depth);
    outlinePass(g, true, low);
    outlinePass(g, true, high);
    glBegin(GL_LINES);
    for (unsigned j = 0; j < g.vertexCount; ++j) {
        glVertex3f(vx(g, j), vy(g, j), low);
        glVertex3f(vx(g, j), vy(g, j), high);
    }
    glEnd();
}

// One face of the extruded glyph at height z.
void face(const VectorSymbol& g, float z, float normalZ, bool reversed) {
    glBegin(GL_TRIANGLES);
    glNormal3f(0.0f, 0.0f, normalZ);
    for (unsigned t = 0; t < g.triangleCount; ++t)
        for (unsigned i = 0; i < 3; ++i) {
            const unsigned j = vfontCorner(g, t, i, reversed);
            assert(j < g.vertexCount);
            glVertex3f(vx(g, j), vy(g, j), z);
        }
    glEnd();
}

// The side walls, one quad strip per run, a closed run brought back to its first vertex. The
// normal is the vertex position itself (pointing away from the glyph origin), not normalised.
void sideWalls(const VectorSymbol& g) {
    const float low = kVfontBackZ, high = vfontFrontZ(vectorFontState.depth);
    vfontForEachRun(g, [&](unsigned first, unsigned n, bool closed) {
        glBegin(GL_QUAD_STRIP);
        for (unsigned j = first; j < first + n; ++j) {
            const float x = vx(g, j), y = vy(g, j);
            glNormal3f(x, y, 0.0f);
            glVertex3f(x, y, low);
            glVertex3f(x, y, high);
        }
        if (closed) {
            glVertex3f(vx(g, first), vy(g, first), low);
            glVertex3f(vx(g, first), vy(g, first), high);
        }
        glEnd();
    });
}

// Runs a current-font drawer with `slot` current, then puts the current font back.
void inFont(int slot, char c, void (*draw)(char)) {
    const int remembered = vectorFontState.currentFont;
    vectorFontState.currentFont = slot;
    draw(c);
    vectorFontState.currentFont = remembered;
}

}  // namespace

void vfontDrawWireSymbol(char c) {
    const VectorSymbol* g = currentGlyph(c);
    if (g) outlinePass(*g, false, 0.0f);
}

void vfontDrawSolidSymbol(char c) {
    const VectorSymbol* g = currentGlyph(c);
    if (!g) return;
    const VectorFontState& s = vectorFontState;
    const bool textured = s.texturing == VFONT_ON;
    glBegin(GL_TRIANGLES);
    for (unsigned t = 0; t < g->triangleCount; ++t)
        for (unsigned i = 0; i < 3; ++i) {
            const unsigned j = vfontCorner(*g, t, i, false);
            assert(j < g->vertexCount);
            const float x = vx(*g, j), y = vy(*g, j);
            if (textured) glTexCoord2f(vfontCellToTexture(x), vfontCellToTexture(y));
            glVertex2f(x, y);
        }
    glEnd();
    if (s.contouring == VFONT_ON) {
        GLfloat saved[4];
        glGetFloatv(GL_CURRENT_COLOR, saved);
        glColor4f(s.contourColor[0], s.contourColor[1], s.contourColor[2], s.contourColor[3]);
        vfontDrawWireSymbol(c);
        glColor4fv(saved);
    }
}

void vfontDraw3DWireSymbol(char c) {
    const VectorSymbol* g = currentGlyph(c);
    if (g) drawWire3D(*g);
}

void vfontDraw3DSolidSymbol(char c) {
    const VectorSymbol* g = currentGlyph(c);
    if (!g) return;
    const VectorFontState& s = vectorFontState;
    face(*g, vfontFrontZ(s.depth), 1.0f, true);
    face(*g, kVfontBackZ, -1.0f, false);
    sideWalls(*g);
    if (s.contouring == VFONT_ON) {
        GLboolean lit = GL_FALSE;
        glGetBooleanv(GL_LIGHTING, &lit);
        glDisable(GL_LIGHTING);
        GLfloat saved[4];
        glGetFloatv(GL_CURRENT_COLOR, saved);
        glColor4f(s.contourColor[0], s.contourColor[1], s.contourColor[2], s.contourColor[3]);
        drawWire3D(*g);
        glColor4fv(saved);
        if (lit) glEnable(GL_LIGHTING);
    }
}

void vfontDrawWireSymbolInFont(int slot, char c) { inFont(slot, c, vfontDrawWireSymbol); }
void vfontDrawSolidSymbolInFont(int slot, char c) { inFont(slot, c, vfontDrawSolidSymbol); }
void vfontDraw3DWireSymbolInFont(int slot, char c) { inFont(slot, c, vfontDraw3DWireSymbol); }
void vfontDraw3DSolidSymbolInFont(int slot, char c) { inFont(slot, c, vfontDraw3DSolidSymbol); }
