// bfont_text.cpp - plain and masked bitmap text with the current font's lists and textures.
#include <GL/gl.h>

#include <cstring>

#include "bfont_loader.h"

namespace {

// The current font when it has display lists to draw with, else -1: a font loaded without
// OpenGL (bfontLoadData) has none, and the drawers draw nothing with it.
int drawableFont() {
    const int slot = bitmapCurrentFont();
    return slot >= 0 && bitmapFontState().listBase[slot] ? slot : -1;
}

// One pass over the string's lists from the current position, centred when asked.
void callStringLists(GLuint listBase, const char* s, float total, bool centred) {
    glListBase(listBase);
    if (centred) {
        glPushMatrix();
        glTranslatef(-total / 2.0f, 0.0f, 0.0f);
    }
    glCallLists(static_cast<GLsizei>(std::strlen(s)), GL_UNSIGNED_BYTE, s);
    if (centred) glPopMatrix();
}

// Multiplies the framebuffer under the glyphs by the mask in white (blend DST_COLOR, ZERO),
// leaving the matrix and the caller's colour as they were.
void beginMaskPass(int slot) {
    const BitmapFontState& s = bitmapFontState();
    glPushMatrix();
    glPushAttrib(GL_CURRENT_BIT);
    glColor3ub(255, 255, 255);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, s.maskTexture[slot]);
}

void endMaskPass() {
    glPopAttrib();
    glPopMatrix();
}

// Adds the glyph texture times the current colour onto the cleared glyph pixels.
void beginGlyphPass(int slot) {
    glBindTexture(GL_TEXTURE_2D, bitmapFontState().glyphTexture[slot]);
    glBlendFunc(GL_ONE, GL_ONE);
}

}  // namespace

void bfontBegin() {
    BitmapFontState& s = bitmapFontState();
    glGetBooleanv(GL_TEXTURE_2D, &s.savedTexture2D);
    glEnable(GL_TEXTURE_2D);
    int slot = drawableFont();
    if (slot >= 0) glBindTexture(GL_TEXTURE_2D, s.glyphTexture[slot]);
}

void bfontEnd() {
    if (bitmapFontState().savedTexture2D)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void bfontDrawGlyph(unsigned char c) {
    int slot = drawableFont();
    if (slot >= 0) glCallList(bitmapFontState().listBase[slot] + c);
}

void bfontDrawString(const char* s) {
    int slot = drawableFont();
    if (slot < 0 || !s) return;
    const BitmapFontState& st = bitmapFontState();
    float total = bitmapStringAdvance(st.widths[slot], s);
    callStringLists(st.listBase[slot], s, total, st.centered == 1);
}

void bfontDrawMaskedGlyph(unsigned char c) {
    int slot = drawableFont();
    if (slot < 0) return;
    GLuint list = bitmapFontState().listBase[slot] + c;
    beginMaskPass(slot);
    glCallList(list);
    endMaskPass();
    beginGlyphPass(slot);
    glCallList(list);
}

void bfontDrawMaskedString(const char* s) {
    int slot = drawableFont();
    if (slot < 0 || !s) return;
    const BitmapFontState& st = bitmapFontState();
    float total = bitmapStringAdvance(st.widths[slot], s);
    bool centred = st.centered == 1;
    beginMaskPass(slot);
    callStringLists(st.listBase[slot], s, total, centred);
    endMaskPass();
    beginGlyphPass(slot);
    callStringLists(st.listBase[slot], s, total, centred);
}
