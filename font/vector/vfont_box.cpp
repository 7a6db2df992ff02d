// vfont_box.cpp - the box of exactly what a string draws: every glyph vertex placed by the layout
// walk the drawers and the arrays take, turned by the rotation through the arrays' own placement,
// so the box is the arrays' extent to the bit. Needs no OpenGL.
#include <cstddef>
#include <limits>

#include "vfont_internal.h"
#include "vfont_layout.h"
#include "vfont_placement.h"

namespace {

constexpr float kHuge = std::numeric_limits<float>::infinity();

// Coordinates that are not numbers take no part: they put nothing at any place.
struct BoxWalk {
    const VectorLayout& layout;
    VfontPlacement at;
    VfontBox box;

    void move(float dx, float dy) { at.move(dx, dy); }
    void glyph(unsigned char c) {
        const VectorSymbol* g = layout.font->symbols[c];
        if (!g) return;
        for (unsigned j = 0; j < g->vertexCount; ++j) {
            float x, y;
            at.place(g->vertices[2 * j], g->vertices[2 * j + 1], &x, &y);
            if (x < box.left) box.left = x;
            if (x > box.right) box.right = x;
            if (y < box.bottom) box.bottom = y;
            if (y > box.top) box.top = y;
        }
    }
};

}  // namespace

int vfontStringBoxInFont(int slot, const char* text, VfontBox* box) {
    const VectorFont* font = vfontFontInSlot(slot);
    if (!font || !text || !box) return -1;
    if (!text[0]) return 1;
    const VectorLayout layout = vfontCurrentLayout(font);
    BoxWalk walk{layout, {}, {kHuge, kHuge, -kHuge, -kHuge}};
    walk.at.setRotation(layout.rotation);
    vfontLayoutWalk(layout, reinterpret_cast<const unsigned char*>(text), walk);
    if (!(walk.box.left <= walk.box.right && walk.box.bottom <= walk.box.top)) return 1;
    *box = walk.box;
    return 0;
}

int vfontStringBox(const char* text, VfontBox* box) {
    return vfontStringBoxInFont(vectorFontState.currentFont, text, box);
}
