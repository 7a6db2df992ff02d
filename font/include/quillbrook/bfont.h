/* bfont.h - the bitmap font library's public interface.
 *
 * Bitmap fonts (".bmf" files) hold 256 glyph rectangles and one picture, an SGI image embedded
 * at byte 4195. bfontLoad turns the picture into a glyph texture and a mask texture (white where
 * the picture is black), makes one display list per character code and keeps a width table, the
 * glyph table and the picture. One model unit is the whole picture: scale by the picture's size
 * in pixels to draw one texel per pixel. Text is drawn plainly (one pass) or masked (a
 * multiplying mask pass, then an additive glyph pass; needs GL_BLEND on), optionally centred,
 * between bfontBegin and bfontEnd; or taken as quads to draw from vertex arrays. In a
 * core-profile context, or with none, bfontLoadData keeps the glyph table and the picture without
 * OpenGL, and the text is drawn from the quads and pictures of "Measures and arrays".
 *
 * Conventions: a slot is an int 0..255; operations that take a slot return 0 (or the slot) on
 * success and -1 on failure; a slot outside 0..255, or a free slot, means "no font". Drawing
 * operations make no OpenGL call without a current font. vfontInit (vfont.h) empties every slot
 * and sets centring off; vfontClose unloads every slot. Nothing is thread-safe.
 *
 * Two libraries: quillbrook_font (pkg-config quillbrook-font) holds everything declared here;
 * quillbrook_font_core (quillbrook-font-core) holds everything but the calls marked [GL] below,
 * and needs no OpenGL at all. The [GL] calls need the full library and a current OpenGL context,
 * as does unloading a font that bfontLoad made (its textures and lists are deleted).
 *
 * Usable from C (C89) and from C++.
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

/* [GL] Loads a ".bmf" file into the lowest free slot and makes it current. Returns the slot, or
 * -1 with every slot and the current slot unchanged: the file cannot be read or is not a
 * well-formed ".bmf" font, every slot is taken, or OpenGL hands out no texture or display-list
 * names (as without a current context). Leaves GL_UNPACK_ALIGNMENT at 1. */
int bfontLoad(const char* path);
/* [GL] bfontLoad on a whole ".bmf" file's contents held in memory (size bytes at data): the same
 * checks, results and OpenGL calls. The bytes are copied; the caller keeps them. Also -1 for a
 * null data with a non-zero size. */
int bfontLoadMemory(const void* data, size_t size);
/* Loads a ".bmf" file for the measures and arrays only, with no OpenGL at all: in a core-profile
 * context, or with no context. The slot keeps the glyph table, the widths and the picture, and
 * no texture or display list is made. It is selected, measured, unloaded and handed over by the
 * calls below like any slot; the text drawers draw nothing with it (bfontBegin binds no texture
 * for it), and bfontUnload makes no OpenGL call for it. Returns the slot, made current, or -1
 * with every slot and the current slot unchanged: the file cannot be read or is not a
 * well-formed ".bmf" font, or every slot is taken. A file bfontLoad accepts, this accepts. */
int bfontLoadData(const char* path);
/* bfontLoadData on a whole file's contents in memory, copied as by bfontLoadMemory. */
int bfontLoadDataMemory(const void* data, size_t size);
/* Frees the slot with its width table, glyph table and picture, and the textures and display
 * lists bfontLoad made for it: 0, or -1 for a slot out of range or free. No font is current
 * afterwards if it was this one. */
int bfontUnload(int slot);
int bfontUnloadCurrent(void); /* bfontUnload of the current slot: 0, or -1 when none */
int bfontSelect(int slot);    /* makes it current: 0, or -1 (current slot unchanged) */
int bfontGetCurrent(void);    /* the current slot, -1 when none */
/* New width x height x 4 block: (255,255,255,0) where the picture's RGB is black, else 0,0,0,0.
 * The caller frees it with free(); null when it cannot be allocated. */
unsigned char* bfontMakeMask(const unsigned char* picture, int width, int height);

/* ---- Text [GL], between bfontBegin and bfontEnd ----
 * Glyphs and strings are drawn from the modelview origin along +x and move the matrix on by
 * their advance (each glyph's width + BFONT_SPACING); a centred string leaves it where it was and
 * is drawn half its advance to the left. */

/* Remembers whether GL_TEXTURE_2D was on, turns it on, binds the current font's glyph texture. */
void bfontBegin(void);
/* Turns GL_TEXTURE_2D back on or off as the last bfontBegin found it. */
void bfontEnd(void);
/* One glyph with the bound texture and the caller's blending. */
void bfontDrawGlyph(unsigned char c);
/* The string in one call (its lists), centred when centring is on. */
void bfontDrawString(const char* s);
/* The glyph over the scene: a mask pass clears the scene under the painted pixels only, then the
 * glyph is added in the current colour. Needs glEnable(GL_BLEND); leaves the blend function at
 * (GL_ONE, GL_ONE) and the glyph texture bound; the current colour is the caller's. */
void bfontDrawMaskedGlyph(unsigned char c);
/* The same for a string, centred or not like bfontDrawString. */
void bfontDrawMaskedString(const char* s);
/* Strings (drawn and as quads) are centred only when the flag is exactly 1 (vfontInit sets 0).
 * Core, like the getter. */
void bfontSetCentering(unsigned char flag);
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

/* The picture as a one-channel coverage mask, width x height bytes, bottom row first: 255 where
 * the picture's texel has any red, green or blue, 0 where it is black. The masked drawer clears
 * exactly the covered texels (its mask, bfontMakeMask, is white where this is 0). The same
 * results as bfontPicturePixels, with a capacity of width x height bytes. */
int bfontPictureCoverage(unsigned char* pixels, unsigned long capacity);
/* The picture with its coverage in alpha: width x height RGBA pixels, bottom row first, the RGB
 * bytes of bfontPicturePixels and the alpha of bfontPictureCoverage. Masked text over any
 * background from the quads, in one pass: bind this as an RGBA texture with linear filtering,
 * let the fragment be (texel.rgb x colour.rgb, texel.a) and blend with GL_ONE,
 * GL_ONE_MINUS_SRC_ALPHA. Because filtering is linear, that is what bfontDrawMaskedString's two
 * passes give (the background kept where the mask is white, then the picture times the colour
 * added). Results as bfontPicturePixels. */
int bfontPictureMaskedPixels(unsigned char* pixels, unsigned long capacity);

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

/* A box in model units: x from left to right, y from bottom to top. */
typedef struct BfontBox {
    float left, bottom, right, top;
} BfontBox;
/* The box of the quads bfontStringQuads gives for s (the cells bfontDrawString draws, centred or
 * not), and of those bfontStringInkQuads gives (only what can colour a pixel): the least and
 * greatest x and y of their corners, to the bit; a coordinate that is not a number takes no
 * part. Returns 0 with *box written; 1 with nothing written when there is no quad (an empty s;
 * for the ink box also only spaces and empty cells) or no numeric coordinate on an axis; -1 for
 * no current font, a null s or a null box. */
int bfontStringBox(const char* s, BfontBox* box);
int bfontStringInkBox(const char* s, BfontBox* box);

/* ---- SGI picture reader ----
 * Reads the SGI image that starts at byte 4195 of an open ".bmf" file (the file standing at
 * that byte; verbatim or run-length encoded, 1 to 4 channels) into one malloc'd block of
 * width x height RGBA pixels, bottom row first, and stores the size and the stored channel
 * count. Returns null when the image cannot be read; the caller frees the block with free().
 * When the reader cannot allocate its own small buffers it prints "Out of memory!" on standard
 * error and ends the process with status 1. */
unsigned char* bfontSgiLoad(FILE* file, int* width, int* height, int* channels);

#ifdef __cplusplus
}
#endif

#endif /* QUILLBROOK_BFONT_H */
