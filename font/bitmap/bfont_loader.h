// bfont_loader.h - the bitmap font slots, shared by the slot table, the loader, the text drawer
// and the arrays. No OpenGL here: the OpenGL names a slot holds are plain unsigned ints (what
// GLuint is everywhere), so the slot table and the arrays build without any OpenGL header.
#ifndef QUILLBROOK_FONT_BITMAP_BFONT_LOADER_H
#define QUILLBROOK_FONT_BITMAP_BFONT_LOADER_H

#include <cstddef>

#include <quillbrook/bfont.h>

// One record of the glyph table: the glyph's rectangle in the picture, in texture coordinates
// (0..1 over the picture, y from its bottom row). The width is also the drawn width and, with
// BFONT_SPACING, the advance.
struct BitmapGlyph {
    float x, y, width, height;
};

// Parses the 256 glyph records of a ".bmf" file from its first `size` bytes. False when the bytes
// do not start with "BMF" or end before the glyph table does.
bool bitmapParseHeader(const unsigned char* bytes, std::size_t size, BitmapGlyph glyphs[256]);

// What a ".bmf" file holds, decoded and ready for a slot: malloc'd blocks that the slot takes.
struct BitmapFontData {
    float* widths;          // 256 entries
    BitmapGlyph* glyphs;    // 256 records
    unsigned char* picture; // RGBA, bottom row first
    int width, height;
};

// Reads the whole file at `path` into a new malloc'd block. False (nothing allocated) when it
// cannot be opened or read.
bool bitmapReadFile(const char* path, unsigned char** bytes, std::size_t* size);
// Decodes a whole ".bmf" file held in `bytes` (a malloc'd block of `size` bytes), which it takes
// and frees in every case. False, with nothing left allocated, when the bytes are not a
// well-formed font or its blocks cannot be allocated.
bool bitmapDecodeFont(unsigned char* bytes, std::size_t size, BitmapFontData* font);
void bitmapFreeFontData(BitmapFontData* font);
// Puts a decoded font into `slot` (free) with the OpenGL names made for it (0 for none) and makes
// it current; the slot takes the font's blocks.
void bitmapFillSlot(int slot, BitmapFontData* font, unsigned int glyphTexture,
                    unsigned int maskTexture, unsigned int listBase);

// The bitmap library's one process-wide record. Slots are parallel tables indexed by slot.
struct BitmapFontState {
    unsigned char occupied[BFONT_MAX_FONTS];  // 0 = free
    float* widths[BFONT_MAX_FONTS];           // 256 entries each, owned by the slot
    // Kept for the arrays (bfontStringQuads, bfontPicturePixels); owned by the slot like widths.
    BitmapGlyph* glyphs[BFONT_MAX_FONTS];     // 256 records each
    unsigned char* picture[BFONT_MAX_FONTS];  // RGBA, bottom row first
    int pictureWidth[BFONT_MAX_FONTS];
    int pictureHeight[BFONT_MAX_FONTS];
    unsigned int glyphTexture[BFONT_MAX_FONTS];
    unsigned int maskTexture[BFONT_MAX_FONTS];
    unsigned int listBase[BFONT_MAX_FONTS];  // list listBase + c draws code c; 0 = no lists
    int currentSlot;                         // -1 when none
    unsigned char centered;                  // strings centred only when exactly 1
    unsigned char savedTexture2D;            // GL_TEXTURE_2D as the last bfontBegin found it
    // Deletes a slot's textures and lists; set by the OpenGL loader, so that unloading, which
    // needs no OpenGL of its own, releases what that loader made. Null until it first loads.
    void (*releaseGl)(int slot);
};

BitmapFontState& bitmapFontState();

// The current slot when it holds a font, else -1.
int bitmapCurrentFont();
// The first free slot, or -1 when all are taken.
int bitmapFreeSlot();

// The distance the string's glyphs advance, each by BFONT_SPACING plus its width, summed in
// single precision in the order the glyph lists' own advances add up.
float bitmapStringAdvance(const float* widths, const char* s);

#endif
