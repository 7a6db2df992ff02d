// bfont_loader.cpp - ".bmf" files into slots: glyph table, picture, mask, textures, lists.
#include "bfont_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitmap_slots.h"
#include "common/byte_reader.h"

namespace {

constexpr std::size_t kNameOffset = 3;
constexpr std::size_t kNameBytes = 96;
constexpr int kCodes = 256;

BitmapFontState makeInitialState() {
    BitmapFontState s;
    std::memset(&s, 0, sizeof s);
    s.currentSlot = -1;
    return s;
}

int findFreeSlot() {
    BitmapFontState& s = bitmapFontState();
    for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot)
        if (!s.occupied[slot]) return slot;
    return -1;
}

bool slotHoldsFont(int slot) {
    return slot >= 0 && slot < BFONT_MAX_FONTS && bitmapFontState().occupied[slot];
}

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

}  // namespace

BitmapFontState& bitmapFontState() {
    static BitmapFontState state = makeInitialState();
    return state;
}

int bitmapCurrentFont() {
    int slot = bitmapFontState().currentSlot;
    return slotHoldsFont(slot) ? slot : -1;
}

bool bitmapParseHeader(const unsigned char* bytes, std::size_t size, BitmapGlyph glyphs[256]) {
    if (!bytes || size < 3 || std::memcmp(bytes, "BMF", 3) != 0) return false;
    ByteCursor c = cursorOver(bytes, size);
    cursorSeek(c, kNameOffset + kNameBytes);  // the name field is not used
    for (int code = 0; code < kCodes; ++code) {
        glyphs[code].x = cursorF32LE(c);
        glyphs[code].y = cursorF32LE(c);
        glyphs[code].width = cursorF32LE(c);
        glyphs[code].height = cursorF32LE(c);
    }
    return !c.failed;
}

void bfontResetSlots() {
    BitmapFontState& s = bitmapFontState();
    // Forgets the fonts without releasing their textures or lists, as the library's init
    // promises. A forgotten width table, glyph table and picture stay recorded so that the next
    // load into the slot can release them: nothing else ever points to them.
    for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot) s.occupied[slot] = 0;
    s.currentSlot = -1;
}

unsigned char* bfontMakeMask(const unsigned char* picture, int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    std::size_t pixels, bytes;
    if (!checkedMul(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &pixels) ||
        !checkedMul(pixels, 4, &bytes))
        return nullptr;
    if (!picture && pixels) return nullptr;
    unsigned char* mask = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    if (!mask) return nullptr;
    for (std::size_t i = 0; i < bytes; i += 4) {
        // White over the picture's black background, black wherever a glyph is painted; the
        // picture's alpha takes no part.
        unsigned char v = (picture[i] | picture[i + 1] | picture[i + 2]) == 0 ? 255 : 0;
        mask[i] = mask[i + 1] = mask[i + 2] = v;
        mask[i + 3] = 0;
    }
    return mask;
}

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
    int slot = mask ? findFreeSlot() : -1;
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

int bfontUnload(int slot) {
    if (!slotHoldsFont(slot)) return -1;
    BitmapFontState& s = bitmapFontState();
    s.occupied[slot] = 0;
    glDeleteTextures(1, &s.glyphTexture[slot]);
    glDeleteTextures(1, &s.maskTexture[slot]);
    // Nothing reads a free slot's lists or widths; release them rather than leak them.
    glDeleteLists(s.listBase[slot], kCodes);
    std::free(s.widths[slot]);
    s.widths[slot] = nullptr;
    std::free(s.glyphs[slot]);
    s.glyphs[slot] = nullptr;
    std::free(s.picture[slot]);
    s.picture[slot] = nullptr;
    if (s.currentSlot == slot) s.currentSlot = -1;
    return 0;
}

int bfontUnloadCurrent() { return bfontUnload(bitmapFontState().currentSlot); }

int bfontSelect(int slot) {
    if (!slotHoldsFont(slot)) return -1;
    bitmapFontState().currentSlot = slot;
    return 0;
}

int bfontGetCurrent() { return bitmapFontState().currentSlot; }
