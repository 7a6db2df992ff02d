// bfont_data.cpp - ".bmf" fonts decoded without OpenGL: from a file or from memory, into a slot
// that keeps the glyph table and the picture for the measures and arrays. The OpenGL loader
// (bfont_loader.cpp) decodes through the same code, so both loads accept and refuse alike.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "bfont_loader.h"
#include "common/byte_reader.h"
#include "sgi_reader.h"

namespace {

constexpr int kCodes = 256;

// A malloc'd copy of the caller's bytes, for the decoder to take.
unsigned char* copyOf(const void* data, std::size_t size) {
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (bytes && size) std::memcpy(bytes, data, size);
    return bytes;
}

int loadData(unsigned char* bytes, std::size_t size) {
    BitmapFontData font;
    if (!bitmapDecodeFont(bytes, size, &font)) return -1;
    const int slot = bitmapFreeSlot();
    if (slot < 0) {
        bitmapFreeFontData(&font);
        return -1;
    }
    bitmapFillSlot(slot, &font, 0, 0, 0);
    return slot;
}

}  // namespace

bool bitmapReadFile(const char* path, unsigned char** bytes, std::size_t* size) {
    if (!path) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    // The head first: what is not a font (a folder, whose measured length can be anything) is
    // refused before its length decides an allocation.
    unsigned char head[BFONT_SGI_OFFSET];
    BitmapGlyph glyphs[kCodes];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    const bool read = bitmapParseHeader(head, got, glyphs) && std::fseek(file, 0, SEEK_SET) == 0 &&
                      readRestOfFile(file, std::numeric_limits<std::size_t>::max(), bytes, size);
    std::fclose(file);
    return read;
}

bool bitmapDecodeFont(unsigned char* bytes, std::size_t size, BitmapFontData* font) {
    // Magic, name field and glyph table; bytes that end inside them are not a font.
    BitmapGlyph glyphs[kCodes];
    if (!bytes || !bitmapParseHeader(bytes, size < BFONT_SGI_OFFSET ? size : BFONT_SGI_OFFSET,
                                     glyphs)) {
        std::free(bytes);
        return false;
    }
    font->widths = static_cast<float*>(std::malloc(kCodes * sizeof(float)));
    font->glyphs = static_cast<BitmapGlyph*>(std::malloc(sizeof glyphs));
    font->width = font->height = 0;
    int channels = 0;
    font->picture = nullptr;
    if (font->widths && font->glyphs)
        font->picture = bfontSgiLoadBytes(bytes, size, BFONT_SGI_OFFSET, &font->width,
                                          &font->height, &channels);
    else
        std::free(bytes);
    if (!font->picture) {
        bitmapFreeFontData(font);
        return false;
    }
    for (int code = 0; code < kCodes; ++code) font->widths[code] = glyphs[code].width;
    std::memcpy(font->glyphs, glyphs, sizeof glyphs);
    return true;
}

void bitmapFreeFontData(BitmapFontData* font) {
    std::free(font->widths);
    std::free(font->glyphs);
    std::free(font->picture);
    font->widths = nullptr;
    font->glyphs = nullptr;
    font->picture = nullptr;
}

void bitmapFillSlot(int slot, BitmapFontData* font, unsigned int glyphTexture,
                    unsigned int maskTexture, unsigned int listBase) {
    BitmapFontState& s = bitmapFontState();
    s.occupied[slot] = 1;
    s.currentSlot = slot;
    // Blocks a forgotten font left in the slot (see bfontResetSlots) go now.
    std::free(s.widths[slot]);
    s.widths[slot] = font->widths;
    std::free(s.glyphs[slot]);
    s.glyphs[slot] = font->glyphs;
    std::free(s.picture[slot]);
    s.picture[slot] = font->picture;
    s.pictureWidth[slot] = font->width;
    s.pictureHeight[slot] = font->height;
    s.glyphTexture[slot] = glyphTexture;
    s.maskTexture[slot] = maskTexture;
    s.listBase[slot] = listBase;
    font->widths = nullptr;
    font->glyphs = nullptr;
    font->picture = nullptr;
}

int bfontLoadData(const char* path) {
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (!bitmapReadFile(path, &bytes, &size)) return -1;
    return loadData(bytes, size);
}

int bfontLoadDataMemory(const void* data, size_t size) {
    if (!data && size) return -1;
    unsigned char* bytes = copyOf(data, size);
    if (!bytes) return -1;
    return loadData(bytes, size);
}
