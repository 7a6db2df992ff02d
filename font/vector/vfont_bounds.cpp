// vfont_bounds.cpp - the documented string bounds: the first glyph's left edge, the sum of the
// glyphs' widths and spacing, and the highest and lowest glyph extents. Needs no OpenGL.
#include <cstddef>

#include "vfont_internal.h"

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
