// vfont_string.cpp - draws strings: each move of the layout a glTranslatef, each glyph a call of
// the glyph drawer, the whole string turned by the rotation.
#include <GL/gl.h>

#include "vfont_internal.h"
#include "vfont_layout.h"

namespace {

// The drawers' side of the layout: every move a glTranslatef, every glyph a drawer call.
struct GlMoves {
    VectorSymbolDrawer drawer;
    void move(float dx, float dy) { glTranslatef(dx, dy, 0.0f); }
    void glyph(unsigned char c) {
        if (drawer) drawer(static_cast<char>(c));
    }
};

void stringInFont(int slot, const char* text, VectorSymbolDrawer drawer) {
    const int remembered = vectorFontState.currentFont;
    vectorFontState.currentFont = slot;
    vfontDrawStringWith(text, drawer);
    vectorFontState.currentFont = remembered;
}

}  // namespace

void vfontDrawStringWith(const char* text, VectorSymbolDrawer drawer) {
    const VectorFont* font = vfontFontInSlot(vectorFontState.currentFont);
    if (!text || !text[0] || !font) return;
    const VectorLayout l = vfontCurrentLayout(font);
    GlMoves moves{drawer};
    glPushMatrix();
    if (l.rotation != 0.0f) glRotatef(l.rotation, 0.0f, 0.0f, 1.0f);
    vfontLayoutWalk(l, reinterpret_cast<const unsigned char*>(text), moves);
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
