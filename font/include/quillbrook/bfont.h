/* bfont.h - the bitmap font library's public interface.
 *
 * Bitmap fonts (".bmf" files) hold 256 glyph rectangles and one picture, an SGI image embedded
 * at byte 4195. A load turns the picture into a glyph texture and a mask texture, makes one
 * display list per character code and keeps a width table. Text is drawn plainly (one pass) or
 * masked (a multiplying mask pass, then an additive glyph pass; needs GL_BLEND on), optionally
 * centred, between bfontBegin and bfontEnd.
 *
 * Conventions: operations that take a slot return 0 (or the slot) on success and -1 on failure;
 * a slot outside 0..255, or a free slot, means "no font". Every operation that creates, deletes
 * or draws textures or display lists needs a current OpenGL context. Single-threaded.
 *
 * Usable from C and from C++.
 */
#ifndef QUILLBROOK_BFONT_H
#define QUILLBROOK_BFONT_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BFONT_MAX_FONTS 256
#define BFONT_SPACING 0.001f       /* gap compiled behind every glyph */
#define BFONT_SGI_OFFSET 4195      /* where the SGI picture starts in a ".bmf" file */
#define BFONT_SGI_DATA_OFFSET 4707 /* BFONT_SGI_OFFSET + the SGI format's 512-byte header */

/* ---- Slots ---- */

/* Loads a ".bmf" file into the lowest free slot and makes it current. Returns the slot, or -1
 * with every slot and the current slot unchanged: the file cannot be read or is not a well-formed
 * ".bmf" font, every slot is taken, or OpenGL hands out no texture or display-list names (as
 * without a current context). */
int bfontLoad(const char* path);
int bfontUnload(int slot);    /* 0, or -1 for a slot out of range or free */
int bfontUnloadCurrent(void); /* bfontUnload(current slot) */
int bfontSelect(int slot);    /* 0, or -1 (current slot unchanged) */
int bfontGetCurrent(void);    /* current slot, -1 when none */
/* New width x height x 4 block: (255,255,255,0) where the picture's RGB is black, else 0,0,0,0.
 * The caller frees it with free(); null when it cannot be allocated. */
unsigned char* bfontMakeMask(const unsigned char* picture, int width, int height);

/* ---- Text ---- */

/* Glyphs and strings are drawn from the modelview origin along +x and move the matrix on by
 * their advance (each glyph's width + BFONT_SPACING); a centred string leaves it where it was.
 * Masked drawing needs GL_BLEND on and leaves the blend function at GL_ONE, GL_ONE with the glyph
 * texture bound. */
void bfontBegin(void); /* saves and enables GL_TEXTURE_2D, binds the current font's glyph texture */
void bfontEnd(void);   /* restores GL_TEXTURE_2D as the last bfontBegin found it */
void bfontDrawGlyph(unsigned char c);
void bfontDrawString(const char* s);
void bfontDrawMaskedGlyph(unsigned char c);
void bfontDrawMaskedString(const char* s);
void bfontSetCentering(unsigned char flag); /* strings are centred only when it is exactly 1 */
unsigned char bfontGetCentering(void);

/* ---- Measures and arrays ----
 * For laying out bitmap text and drawing it from vertex arrays with your own texture, in any
 * pipeline. Each works on the current font and needs no OpenGL context. */

/* Sets *width to how far bfontDrawString moves along x for s: the sum of BFONT_SPACING plus the
 * glyph width over every byte, in model units (the drawer's own single-precision sum). Centring
 * shifts a string by half of it. Returns 0, or -1 (nothing written) for no current font, a null
 * s or a null width. */
int bfontStringWidth(const char* s, float* width);
/* The current font's picture size in pixels. Returns 0, or -1 (nothing written) for no current
 * font or a null pointer. */
int bfontPictureSize(int* width, int* height);
/* Copies the current font's picture, width x height RGBA pixels, bottom row first (so that
 * texture coordinate (0, 0) is its first byte), into pixels. The drawer's glyph texture uses only
 * its RGB bytes. Returns 0; 1 with nothing written when capacity (bytes) is below
 * width x height x 4; -1 for no current font or a null pixels with a non-zero capacity. */
int bfontPicturePixels(unsigned char* pixels, unsigned long capacity);

/* Index type of BfontQuads: 32 bits wherever OpenGL runs (GLuint); draw with GL_UNSIGNED_INT. */
typedef unsigned int BfontIndex;
/* No vertex or index count passes this (it fits GLsizei). */
#define BFONT_QUADS_MAX_COUNT 2147483647u

/* A string as textured quads: for every byte, 4 vertices (lower left, lower right, upper right,
 * upper left; positions x, y in model units, texture coordinates s, t over the picture) and 6
 * indices (triangles 0,1,2 and 0,2,3 of the four), placed as bfontDrawString places them:
 * advances from the width table, starting at x = 0 or, with centring on, at minus half the
 * string width. Bind the picture as a texture with linear filtering and draw the triangles. */
typedef struct BfontQuads {
    /* Set by the caller; capacities count vertices and indices. */
    float* positions;    /* vertexCapacity x 2 floats */
    float* texCoords;    /* vertexCapacity x 2 floats */
    BfontIndex* indices; /* indexCapacity entries */
    unsigned int vertexCapacity;
    unsigned int indexCapacity;
    /* Set by the call: 4 and 6 per byte of the string. */
    unsigned int vertexCount;
    unsigned int indexCount;
} BfontQuads;

/* Results of bfontStringQuads. On BFONT_QUADS_SHORT the counts tell what is needed and no
 * buffer was touched; on a negative result both counts are 0 and nothing was touched.
 * BFONT_QUADS_INVALID: no current font, a null s or quads, or a null buffer with a non-zero
 * capacity. BFONT_QUADS_OVERFLOW: the string is too long for BFONT_QUADS_MAX_COUNT. */
#define BFONT_QUADS_OK 0
#define BFONT_QUADS_SHORT 1
#define BFONT_QUADS_INVALID (-1)
#define BFONT_QUADS_OVERFLOW (-2)

/* The two-call pattern: call with zero capacities to learn the counts, then with buffers. */
int bfontStringQuads(const char* s, BfontQuads* quads);
/* The same quads trimmed to what can colour a pixel: each cell cut down to its non-black texels
 * and the half texel around them that linear filtering reaches, and cells with nothing to draw
 * (spaces, cells of no width or no height) left out, so far fewer pixels are rasterised. Drawn
 * over black, or added (blend ONE, ONE), they give bfontStringQuads' pixels with linear or
 * nearest filtering without mipmaps; the cells' black surroundings are not painted. Up to 4
 * vertices and 6 indices per byte; the same results and two-call pattern as bfontStringQuads. */
int bfontStringInkQuads(const char* s, BfontQuads* quads);

/* ---- SGI picture reader ----
 * Reads the SGI image that starts at byte 4195 of an open ".bmf" file (the file standing at
 * that byte) into one malloc'd block of width x height RGBA pixels, bottom row first. Returns
 * null when the image cannot be read; the caller frees the block with free(). */
unsigned char* bfontSgiLoad(FILE* file, int* width, int* height, int* channels);

#ifdef __cplusplus
}
#endif

#endif /* QUILLBROOK_BFONT_H */
