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

/* ---- SGI picture reader ----
 * Reads the SGI image that starts at byte 4195 of an open ".bmf" file (the file standing at
 * that byte) into one malloc'd block of width x height RGBA pixels, bottom row first. Returns
 * null when the image cannot be read; the caller frees the block with free(). */
unsigned char* bfontSgiLoad(FILE* file, int* width, int* height, int* channels);

#ifdef __cplusplus
}
#endif

#endif /* QUILLBROOK_BFONT_H */
