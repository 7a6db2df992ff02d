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

int bfontLoad(const char* path) {
    if (!path) return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return -1;

    // Magic, name field and glyph table; a file that ends inside them is not a font.
    unsigned char head[BFONT_SGI_OFFSET];
    std::size_t got = std::fread(head, 1, sizeof head, file);
    BitmapGlyph glyphs[kCodes];
    if (!bitmapParseHeader(head, got, glyphs)) {
        std::fclose(file);
        return -1;
    }

    float* widths = static_cast<float*>(std::malloc(kCodes * sizeof(float)));
    BitmapGlyph* kept = static_cast<BitmapGlyph*>(std::malloc(sizeof glyphs));
    int width = 0, height = 0, channels = 0;
    unsigned char* picture =
        widths && kept ? bfontSgiLoad(file, &width, &height, &channels) : nullptr;
    unsigned char* mask = picture ? bfontMakeMask(picture, width, height) : nullptr;
    std::fclose(file);
    int slot = mask ? bitmapFreeSlot() : -1;
    if (slot < 0) {
        std::free(mask);
        std::free(picture);
        std::free(kept);
        std::free(widths);
        return -1;
    }
    for (int code = 0; code < kCodes; ++code) widths[code] = glyphs[code].width;
    std::memcpy(kept, glyphs, sizeof glyphs);

    // Without a current context OpenGL hands out no names (the arrays stay untouched, a list
    // base is 0); such a load would draw nothing, so it fails before the slot is taken.
    GLuint glyphTexture = 0, maskTexture = 0;
    glGenTextures(1, &glyphTexture);
    glGenTextures(1, &maskTexture);
    GLuint listBase = 0;
    if (glyphTexture && maskTexture) {
        // Rows of the picture are packed: no padding to 4 bytes between them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uploadTexture(glyphTexture, width, height, picture);
        uploadTexture(maskTexture, width, height, mask);
        listBase = glGenLists(kCodes);
    }
    std::free(mask);
    if (!listBase) {
        if (glyphTexture) glDeleteTextures(1, &glyphTexture);
        if (maskTexture) glDeleteTextures(1, &maskTexture);
        std::free(picture);
        std::free(kept);
        std::free(widths);
        return -1;
    }

    BitmapFontState& s = bitmapFontState();
    s.occupied[slot] = 1;
    s.currentSlot = slot;
    s.releaseGl = releaseSlot;
    std::free(s.widths[slot]);
    s.widths[slot] = widths;
    s.glyphTexture[slot] = glyphTexture;
    s.maskTexture[slot] = maskTexture;
    s.listBase[slot] = listBase;
    std::free(s.glyphs[slot]);
    s.glyphs[slot] = kept;
    std::free(s.picture[slot]);
    s.picture[slot] = picture;
    s.pictureWidth[slot] = width;
    s.pictureHeight[slot] = height;
    for (int code = 0; code < kCodes; ++code)
        compileGlyph(listBase + static_cast<GLuint>(code), glyphs[code]);
    return slot;
}

