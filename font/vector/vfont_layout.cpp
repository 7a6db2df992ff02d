// vfont_layout.cpp - the one layout of a string along the writing direction: the centring or
// first-glyph shift, and the step after each character. The drawers, the arrays and the
// measurements all walk it (vfont_layout.h); it needs no OpenGL.
//
// All sums are single precision, formed in the order the layout rules give them, so that the
// origins of the glyphs are reproducible to the bit.
#include <cmath>

#include "vfont_layout.h"

namespace {

const VectorSymbol* glyphOf(const VectorLayout& l, unsigned char c) { return l.font->symbols[c]; }

bool isBlank(const VectorLayout& l, unsigned char c) { return c == ' ' || !glyphOf(l, c); }

// The move by a along the writing direction.
void along(int direction, float a, float* dx, float* dy) {
    switch (direction) {
        case VFONT_LEFT_TO_RIGHT: *dx = a, *dy = 0.0f; break;
        case VFONT_RIGHT_TO_LEFT: *dx = -a, *dy = 0.0f; break;
        case VFONT_BOTTOM_TO_TOP: *dx = 0.0f, *dy = a; break;
        default: *dx = 0.0f, *dy = -a; break;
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
bool stepAfter(const VectorLayout& l, const unsigned char* text, std::size_t i, bool measuring,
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

// The shift by half the measured length. Left to right and top to bottom this centres the
// string on the origin; right to left and bottom to top the signs put the whole string beyond
// the origin in its writing direction.
void centringShift(const VectorLayout& l, const unsigned char* text, float* dx, float* dy) {
    const bool positive = l.direction == VFONT_LEFT_TO_RIGHT || l.direction == VFONT_BOTTOM_TO_TOP;
    float length = 0.0f;
    for (std::size_t i = 0; text[i]; ++i) {
        float step;
        if (!stepAfter(l, text, i, true, &step)) continue;
        length = positive ? length + step : length - step;
    }
    switch (l.direction) {
        case VFONT_LEFT_TO_RIGHT: *dx = -length / 2.0f, *dy = 0.0f; break;
        case VFONT_RIGHT_TO_LEFT: *dx = length / 2.0f, *dy = 0.0f; break;
        case VFONT_BOTTOM_TO_TOP: *dx = 0.0f, *dy = length / 2.0f; break;
        default: *dx = 0.0f, *dy = -length / 2.0f; break;
    }
}

// Without centring, the shift by the first glyph's extent against the writing direction; false
// for a first space or a character without a glyph.
bool firstGlyphShift(const VectorLayout& l, unsigned char first, float* dx, float* dy) {
    if (first == ' ') return false;
    const VectorSymbol* f = glyphOf(l, first);
    if (!f) return false;
    switch (l.direction) {
        case VFONT_LEFT_TO_RIGHT: *dx = -(1.0f - std::fabs(f->minX)), *dy = 0.0f; break;
        case VFONT_RIGHT_TO_LEFT: *dx = 1.0f - std::fabs(f->maxX), *dy = 0.0f; break;
        case VFONT_BOTTOM_TO_TOP: *dx = 0.0f, *dy = 1.0f - std::fabs(f->minY); break;
        default: *dx = 0.0f, *dy = -(1.0f - std::fabs(f->maxY)); break;
    }
    return true;
}

}  // namespace

VectorLayout vfontCurrentLayout(const VectorFont* font) {
    const VectorFontState& s = vectorFontState;
    return VectorLayout{font,        s.symbolSpacing, s.spaceWidth,
                        s.direction, s.centered != 0, s.rotation};
}

bool vfontLayoutStart(const VectorLayout& l, const unsigned char* text, float* dx, float* dy) {
    if (l.centred) {
        centringShift(l, text, dx, dy);
        return true;
    }
    return firstGlyphShift(l, text[0], dx, dy);
}

bool vfontLayoutStep(const VectorLayout& l, const unsigned char* text, std::size_t i, float* dx,
                     float* dy) {
    float step;
    if (!stepAfter(l, text, i, false, &step)) return false;
    along(l.direction, step, dx, dy);
    return true;
}
