// vfont_string.cpp - lays strings out along the writing direction and measures their bounds.
//
// All sums are single precision, formed in the order the layout rules give them, so that the
// origins of the glyphs are reproducible to the bit.
#include <GL/gl.h>

#include <cmath>

#include "vfont_internal.h"

namespace {

struct Layout {
    const VectorFont* font;
    float spacing;  // s
    float space;    // w
    int direction;
};

const VectorSymbol* glyphOf(const Layout& l, unsigned char c) { return l.font->symbols[c]; }

bool isBlank(const Layout& l, unsigned char c) { return c == ' ' || !glyphOf(l, c); }

// Moves the origin by a along the writing direction.
void advance(int direction, float a) {
    switch (direction) {
        case VFONT_LEFT_TO_RIGHT: glTranslatef(a, 0.0f, 0.0f); break;
        case VFONT_RIGHT_TO_LEFT: glTranslatef(-a, 0.0f, 0.0f); break;
        case VFONT_BOTTOM_TO_TOP: glTranslatef(0.0f, a, 0.0f); break;
        default: glTranslatef(0.0f, -a, 0.0f); break;
    }
}

// Distance between the origins of two neighbouring glyphs c and n, before spacing: c's origin
// to its edge facing n plus n's origin to its edge facing c.
float pairGap(int direction, const VectorSymbol& c, const VectorSymbol& n) {
    switch (direction) {
        case VFONT_LEFT_TO_RIGHT: return std::fabs(c.maxX) + std::fabs(n.minX);
        case VFONT_RIGHT_TO_LEFT: return std::fabs(c.minX) + std::fabs(n.maxX);
        case VFONT_BOTTOM_TO_TOP: return std::fabs(c.maxY) + std::fabs(n.minY);
        default: return std::fabs(c.minY) + std::fabs(n.maxY);
    }
}

// The gap the centring measurement uses. It matches the drawing's pair gap only left to right:
// right to left it takes c's right and n's left edge, and vertically c's own height. The
// difference is long-standing behaviour that callers' placement depends on.
float measuringGap(int direction, const VectorSymbol& c, const VectorSymbol& n) {
    if (direction == VFONT_LEFT_TO_RIGHT || direction == VFONT_RIGHT_TO_LEFT)
        return std::fabs(c.maxX) + std::fabs(n.minX);
    return std::fabs(c.minY) + std::fabs(c.maxY);
}

// The step after character i, by the drawing's rules or the measurement's; false = no step.
bool stepAfter(const Layout& l, const unsigned char* text, std::size_t i, bool measuring,
               float* step) {
    const unsigned char c = text[i], n = text[i + 1];
    if (isBlank(l, c)) {
        *step = l.space;
        return true;
    }
    if (n == 0) return false;
    if (n == ' ') {
        *step = l.spacing;
        return true;
    }
    const VectorSymbol* gn = glyphOf(l, n);
    if (!gn) return false;
    const VectorSymbol& gc = *glyphOf(l, c);
    *step = (measuring ? measuringGap(l.direction, gc, *gn) : pairGap(l.direction, gc, *gn)) +
            l.spacing;
    return true;
}

// Shifts the origin by half the measured length. Left to right and top to bottom this centres
// the string on the origin; right to left and bottom to top the signs put the whole string
// beyond the origin in its writing direction.
void centre(const Layout& l, const unsigned char* text) {
    const bool positive = l.direction == VFONT_LEFT_TO_RIGHT || l.direction == VFONT_BOTTOM_TO_TOP;
    float length = 0.0f;
    for (std::size_t i = 0; text[i]; ++i) {
        float step;
        if (!stepAfter(l, text, i, true, &step)) continue;
        length = positive ? length + step : length - step;
    }
    switch (l.direction) {
        case VFONT_LEFT_TO_RIGHT: glTranslatef(-length / 2.0f, 0.0f, 0.0f); break;
        case VFONT_RIGHT_TO_LEFT: glTranslatef(length / 2.0f, 0.0f, 0.0f); break;
        case VFONT_BOTTOM_TO_TOP: glTranslatef(0.0f, length / 2.0f, 0.0f); break;
        default: glTranslatef(0.0f, -length / 2.0f, 0.0f); break;
    }
}

// Without centring, shifts once by the first glyph's extent against the writing direction.
void shiftFirstGlyph(const Layout& l, unsigned char first) {
    if (first == ' ') return;
    const VectorSymbol* f = glyphOf(l, first);
    if (!f) return;
    switch (l.direction) {
        case VFONT_LEFT_TO_RIGHT: glTranslatef(-(1.0f - std::fabs(f->minX)), 0.0f, 0.0f); break;
        case VFONT_RIGHT_TO_LEFT: glTranslatef(1.0f - std::fabs(f->maxX), 0.0f, 0.0f); break;
        case VFONT_BOTTOM_TO_TOP: glTranslatef(0.0f, 1.0f - std::fabs(f->minY), 0.0f); break;
        default: glTranslatef(0.0f, -(1.0f - std::fabs(f->maxY)), 0.0f); break;
    }
}

void stringInFont(int slot, const char* text, VectorSymbolDrawer drawer) {
    const int remembered = vectorFontState.currentFont;
    vectorFontState.currentFont = slot;
    vfontDrawStringWith(text, drawer);
    vectorFontState.currentFont = remembered;
}

}  // namespace

void vfontDrawStringWith(const char* text, VectorSymbolDrawer drawer) {
    const VectorFontState& s = vectorFontState;
    const VectorFont* font = vfontFontInSlot(s.currentFont);
    if (!text || !text[0] || !font) return;
    const Layout l{font, s.symbolSpacing, s.spaceWidth, s.direction};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);

    glPushMatrix();
    if (s.rotation != 0.0f) glRotatef(s.rotation, 0.0f, 0.0f, 1.0f);
    if (s.centered)
        centre(l, bytes);
    else
        shiftFirstGlyph(l, bytes[0]);
    for (std::size_t i = 0; bytes[i]; ++i) {
        if (bytes[i] != ' ' && drawer) drawer(text[i]);
        float step;
        if (stepAfter(l, bytes, i, false, &step)) advance(l.direction, step);
    }
    glPopMatrix();
}

void vfontDrawWireString(const char* text) { vfontDrawStringWith(text, vfontDrawWireSymbol); }
void vfontDrawSolidString(const char* text) { vfontDrawStringWith(text, vfontDrawSolidSymbol); }
void vfontDraw3DWireString(const char* text) { vfontDrawStringWith(text, vfontDraw3DWireSymbol); }
void vfontDraw3DSolidString(const char* text) { vfontDrawStringWith(text, vfontDraw3DSolidSymbol); }

void vfontDrawWireStringInFont(int slot, const char* text) {
    stringInFont(slot, text, vfontDrawWireSymbol);
}
void vfontDrawSolidStringInFont(int slot, const char* text) {
    stringInFont(slot, text, vfontDrawSolidSymbol);
}
void vfontDraw3DWireStringInFont(int slot, const char* text) {
    stringInFont(slot, text, vfontDraw3DWireSymbol);
}
void vfontDraw3DSolidStringInFont(int slot, const char* text) {
    stringInFont(slot, text, vfontDraw3DSolidSymbol);
}

void vfontStringBoundsInFont(int slot, const char* text, float* left, float* bottom, float* right,
                             float* top) {
    const VectorFont* font = vfontFontInSlot(slot);
    if (!font || !text) return;
    const VectorFontState& s = vectorFontState;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    // The first byte's glyph is looked up even for a space (or the terminator of an empty text).
    const VectorSymbol* first = font->symbols[bytes[0]];
    const float l0 = first ? first->minX : 0.0f;
    float length = 0.0f, b = 10.0f, t = -10.0f;
    for (std::size_t i = 0; bytes[i]; ++i) {
        const VectorSymbol* g = font->symbols[bytes[i]];
        if (bytes[i] == ' ' || !g) {
            length = length + s.spaceWidth;
            continue;
        }
        length = length + (g->maxX - g->minX) + s.symbolSpacing;
        if (g->maxY > t) t = g->maxY;
        if (g->minY < b) b = g->minY;
    }
    const float r = length + l0;
    if (right && top) {
        *right = r;
        *top = t;
    }
    if (left && bottom) {
        *left = l0;
        *bottom = b;
    }
}

void vfontStringBounds(const char* text, float* left, float* bottom, float* right, float* top) {
    vfontStringBoundsInFont(vectorFontState.currentFont, text, left, bottom, right, top);
}
