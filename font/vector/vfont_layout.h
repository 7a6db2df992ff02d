// vfont_layout.h - the one layout of a string: the moves of the glyph origin and the glyphs placed
// between them. The string drawers turn each move into a glTranslatef call; the array builders sum
// the moves into glyph origins. Both walk the same code, so the two cannot drift apart.
#ifndef QUILLBROOK_FONT_VFONT_LAYOUT_H
#define QUILLBROOK_FONT_VFONT_LAYOUT_H

#include <cstddef>

#include "vfont_internal.h"

// The settings a layout reads, taken once per string.
struct VectorLayout {
    const VectorFont* font;
    float spacing;  // s
    float space;    // w
    int direction;
    bool centred;
    float rotation;  // degrees about z, applied to the whole string; 0 = none
};

// The current settings over `font`.
VectorLayout vfontCurrentLayout(const VectorFont* font);

// The move before the first glyph: the centring shift, or else the first glyph's shift. False
// when there is none.
bool vfontLayoutStart(const VectorLayout& l, const unsigned char* text, float* dx, float* dy);
// The move after character i (text[i] is not the terminator). False when there is none.
bool vfontLayoutStep(const VectorLayout& l, const unsigned char* text, std::size_t i, float* dx,
                     float* dy);

// Walks a non-empty text in drawing order: visit.move(dx, dy) for every move of the origin and
// visit.glyph(c) for every character but a space (whether or not the font has its glyph).
template <class Visitor>
void vfontLayoutWalk(const VectorLayout& l, const unsigned char* text, Visitor& visit) {
    float dx, dy;
    if (vfontLayoutStart(l, text, &dx, &dy)) visit.move(dx, dy);
    for (std::size_t i = 0; text[i]; ++i) {
        if (text[i] != ' ') visit.glyph(text[i]);
        if (vfontLayoutStep(l, text, i, &dx, &dy)) visit.move(dx, dy);
    }
}

#endif
