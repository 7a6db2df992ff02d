// bfont_loader.cpp - ".bmf" files into slots with OpenGL: glyph table, picture, mask, textures,
// display lists.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bfont_loader.h"

static_assert(sizeof(GLuint) == sizeof(unsigned int), "slots keep OpenGL names as unsigned int");
static_assert(sizeof(GLboolean) == sizeof(unsigned char), "slots keep a GLboolean in a byte");

namespace {

constexpr int kCodes = 256;

// Uploads one RGBA image as an RGB texture (internal format 3 drops the alpha bytes).
void uploadTexture(GLuint name, int width, int height, const unsigned char* pixels) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// A textured quad as large in model units as its rectangle is in texture units, then the
// advance. Every sum is formed in single precision here, so the list holds only constants.
void compileGlyph(GLuint list, const BitmapGlyph& g) {
    const float right = g.x + g.width;
    const float top = g.y + g.height;
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(g.x, g.y);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(right, g.y);
    glVertex2f(g.width, 0.0f);
    glTexCoord2f(right, top);
    glVertex2f(g.width, g.height);
    glTexCoord2f(g.x, top);
    glVertex2f(0.0f, g.height);
    glEnd();
    glTranslatef(BFONT_SPACING + g.width, 0.0f, 0.0f);
    glEndList();
}

// What bfontUnload calls for a slot this loader filled.
void releaseSlot(int slot) {
    BitmapFontState& s = bitmapFontState();
    glDeleteTextures(1, &s.glyphTexture[slot]);
    glDeleteTextures(1, &s.maskTexture[slot]);
    glDeleteLists(s.listBase[slot], kCodes);
}

}  // namespace

namespace {

// Decodes the font's bytes (taking them), makes its textures and lists and fills the lowest free
// slot. The decoding is the one the OpenGL-free loads use.
int loadWithGl(unsigned char* bytes, std::size_t size) {
    BitmapFontData font;
    if (!bitmapDecodeFont(bytes, size, &font)) return -1;
    unsigned char* mask = bfontMakeMask(font.picture, font.width, font.height);
    int slot = mask ? bitmapFreeSlot() : -1;
    if (slot < 0) {
        std::free(mask);
        bitmapFreeFontData(&font);
        return -1;
    }

    // Without a current context OpenGL hands out no names (the arrays stay untouched, a list
    // base is 0); such a load would draw nothing, so it fails before the slot is taken.
    GLuint glyphTexture = 0, maskTexture = 0;
    glGenTextures(1, &glyphTexture);
    glGenTextures(1, &maskTexture);
    GLuint listBase = 0;
    if (glyphTexture && maskTexture) {
        // Rows of the picture are packed: no padding to 4 bytes between them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uploadTexture(glyphTexture, font.width, font.height, font.picture);
        uploadTexture(maskTexture, font.width, font.height, mask);
        listBase = glGenLists(kCodes);
    }
    std::free(mask);
    if (!listBase) {
        if (glyphTexture) glDeleteTextures(1, &glyphTexture);
        if (maskTexture) glDeleteTextures(1, &maskTexture);
        bitmapFreeFontData(&font);
        return -1;
    }

    BitmapGlyph glyphs[kCodes];
    std::memcpy(glyphs, font.glyphs, sizeof glyphs);
    bitmapFontState().releaseGl = releaseSlot;
    bitmapFillSlot(slot, &font, glyphTexture, maskTexture, listBase);
    for (int code = 0; code < kCodes; ++code)
        compileGlyph(listBase + static_cast<GLuint>(code), glyphs[code]);
    return slot;
}

}  // namespace

int bfontLoad(const char* path) {
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (!bitmapReadFile(path, &bytes, &size)) return -1;
    return loadWithGl(bytes, size);
}

int bfontLoadMemory(const void* data, size_t size) {
    if (!data && size) return -1;
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!bytes) return -1;
    if (size) std::memcpy(bytes, data, size);
    return loadWithGl(bytes, size);
}
