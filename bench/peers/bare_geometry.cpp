// bare_geometry.cpp - flattens a laid-out string into arrays and replays it with bare GL calls.
#include "bare_geometry.h"

#include "vector/vfont_internal.h"

namespace {

// The glyph callback receives only a character, so the string being filled reaches it through this
// pointer. It is non-null only while captureString runs, which means one capture at a time.
BareString* g_capture = nullptr;

// Stands in for a glyph drawer during the capture: keeps the matrix and the glyph's arrays.
void recordGlyph(char c) {
    const VectorSymbol* g = vfontGlyphInSlot(vectorFontState.currentFont, c);
    // A character with no glyph in the current font records nothing, so `glyphs` can hold fewer
    // entries than the text has characters.
    if (!g || !g_capture) return;
    BareGlyph b;
    // Read back at the moment the layout would draw the glyph, so it already combines the caller's
    // modelview with the layout's own moves.
    glGetFloatv(GL_MODELVIEW_MATRIX, b.modelview);
    // Resolves the indices into plain coordinates, six floats per triangle: index 5 copies floats
    // 10 and 11 of the vertex array.
    for (unsigned t = 0; t < 3u * g->triangleCount; ++t) {
        b.triangles.push_back(g->vertices[2 * g->triangles[t]]);
        b.triangles.push_back(g->vertices[2 * g->triangles[t] + 1]);
    }
    b.vertices.assign(g->vertices, g->vertices + 2 * g->vertexCount);
    // `contourEnds` holds the inclusive last vertex of each contour, turned here into start and
    // length: ends 3 and 7 give (0, 4) and (4, 4).
    int first = 0;
    for (unsigned k = 0; k < g->contourCount; ++k) {
        b.contourFirst.push_back(first);
        b.contourCount.push_back(g->contourEnds[k] + 1 - first);
        first = g->contourEnds[k] + 1;
    }
    g_capture->vertexCalls += 3 * g->triangleCount;
    g_capture->triangles += g->triangleCount;
    g_capture->glyphs.push_back(std::move(b));
}

}  // namespace

BareString captureString(const char* text) {
    BareString s;
    s.depth = vectorFontState.depth;
    // Points at a local, so it must be cleared again before the return.
    g_capture = &s;
    vfontDrawStringWith(text, recordGlyph);
    g_capture = nullptr;
    return s;
}

// Expects GL_MODELVIEW to be the current matrix mode. Each load replaces the whole matrix, so one
// push and pop around the loop is enough, and glyphs land where they were captured whatever
// modelview is current now.
void drawBareSolid(const BareString& s) {
    glPushMatrix();
    for (const BareGlyph& g : s.glyphs) {
        glLoadMatrixf(g.modelview);
        const float* p = g.triangles.data();
        const std::size_t n = g.triangles.size();
        glBegin(GL_TRIANGLES);
        for (std::size_t i = 0; i < n; i += 2) glVertex2f(p[i], p[i + 1]);
        glEnd();
    }
    glPopMatrix();
}

void drawBareWire(const BareString& s) {
    glPushMatrix();
    for (const BareGlyph& g : s.glyphs) {
        glLoadMatrixf(g.modelview);
        const float* v = g.vertices.data();
        for (std::size_t k = 0; k < g.contourFirst.size(); ++k) {
            glBegin(GL_LINE_LOOP);
            const int end = g.contourFirst[k] + g.contourCount[k];
            for (int j = g.contourFirst[k]; j < end; ++j) glVertex2f(v[2 * j], v[2 * j + 1]);
            glEnd();
        }
    }
    glPopMatrix();
}

namespace {

// Contour starts and lengths count vertices, hence the doubling to reach the x, y pairs.
// GL_LINE_LOOP joins the last vertex to the first, so none is repeated.
void bareOutlines(const BareGlyph& g, float z) {
    const float* v = g.vertices.data();
    for (std::size_t k = 0; k < g.contourFirst.size(); ++k) {
        glBegin(GL_LINE_LOOP);
        const int end = g.contourFirst[k] + g.contourCount[k];
        for (int j = g.contourFirst[k]; j < end; ++j) glVertex3f(v[2 * j], v[2 * j + 1], z);
        glEnd();
    }
}

}  // namespace

void drawBare3DWire(const BareString& s) {
    // The bottom face lies at z = 1 and the top one `depth` above it: a depth of 0.2 puts it at
    // 1.2.
    const float top = 1.0f + s.depth;
    glPushMatrix();
    for (const BareGlyph& g : s.glyphs) {
        glLoadMatrixf(g.modelview);
        bareOutlines(g, 1.0f);
        bareOutlines(g, top);
        const float* v = g.vertices.data();
        const std::size_t n = g.vertices.size();
        glBegin(GL_LINES);
        // One upright edge per vertex joins the two outlines.
        for (std::size_t i = 0; i < n; i += 2) {
            glVertex3f(v[i], v[i + 1], 1.0f);
            glVertex3f(v[i], v[i + 1], top);
        }
        glEnd();
    }
    glPopMatrix();
}

void drawBare3DSolid(const BareString& s) {
    const float top = 1.0f + s.depth;
    glPushMatrix();
    for (const BareGlyph& g : s.glyphs) {
        glLoadMatrixf(g.modelview);
        const float* p = g.triangles.data();
        const std::size_t n = g.triangles.size();
        // The top face lists each triangle backwards, the bottom one forwards.
        glBegin(GL_TRIANGLES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        // Steps one triangle, three x, y pairs, at a time, sending floats 4-5, 2-3, then 0-1.
        for (std::size_t i = 0; i < n; i += 6) {
            glVertex3f(p[i + 4], p[i + 5], top);
            glVertex3f(p[i + 2], p[i + 3], top);
            glVertex3f(p[i], p[i + 1], top);
        }
        glEnd();
        glBegin(GL_TRIANGLES);
        glNormal3f(0.0f, 0.0f, -1.0f);
        for (std::size_t i = 0; i < n; i += 2) glVertex3f(p[i], p[i + 1], 1.0f);
        glEnd();
        const float* v = g.vertices.data();
        for (std::size_t k = 0; k < g.contourFirst.size(); ++k) {
            const int first = g.contourFirst[k], end = first + g.contourCount[k];
            glBegin(GL_QUAD_STRIP);
            for (int j = first; j < end; ++j) {
                glNormal3f(v[2 * j], v[2 * j + 1], 0.0f);
                glVertex3f(v[2 * j], v[2 * j + 1], 1.0f);
                glVertex3f(v[2 * j], v[2 * j + 1], top);
            }
            // A quad strip does not close by itself, so the first pair is sent again: a contour of
            // 4 vertices takes 10 calls for its 4 walls.
            glVertex3f(v[2 * first], v[2 * first + 1], 1.0f);
            glVertex3f(v[2 * first], v[2 * first + 1], top);
            glEnd();
        }
    }
    glPopMatrix();
}
