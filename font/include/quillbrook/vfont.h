/* vfont.h - the vector font library's public interface.
 *
 * Vector fonts (".glf" files) hold up to 255 glyphs as small polygon meshes in the cell from
 * -1 to 1 on both axes, each glyph with its origin at the centre of its ink box. The library
 * keeps up to 256 loaded fonts in numbered slots, one of them current, draws glyphs and strings
 * in immediate-mode OpenGL 1.1 at the origin of the current modelview matrix, and keeps a
 * scrolling character grid. vfont_mesh.h gives the same geometry as arrays.
 *
 * Conventions: a slot is an int 0..255; an operation that takes a slot returns 0 (or the slot)
 * on success and -1 for a slot out of range, an empty slot or any other failure. Drawing
 * operations return nothing, draw at the origin of the current modelview matrix, and make no
 * OpenGL call when there is nothing to draw (no current font, no glyph, a null text). Setters
 * with a closed range of values ignore other values silently. vfontInit and vfontClose start and
 * end the whole library, the bitmap half (bfont.h) included. Nothing is thread-safe: call
 * everything from the thread that owns the OpenGL context.
 *
 * Two libraries: quillbrook_font (pkg-config quillbrook-font) holds everything declared here;
 * quillbrook_font_core (quillbrook-font-core) holds everything but the calls marked [GL] below,
 * and needs no OpenGL at all. The [GL] calls need the full library and a current context;
 * everything else needs neither.
 *
 * Usable from C (C89) and from C++.
 */
#ifndef QUILLBROOK_VFONT_H
#define QUILLBROOK_VFONT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Capacity of the slot table. */
#define VFONT_MAX_FONTS 256

/* Switch values, as stored and as returned. */
#define VFONT_ON 1
#define VFONT_OFF 2

/* Switch codes for vfontEnable / vfontDisable. */
#define VFONT_CONSOLE_MESSAGES 10 /* loader error lines on standard output; off by default */
#define VFONT_TEXTURING 11        /* texture coordinates on filled glyphs; off by default */
#define VFONT_CONTOURING 12       /* outline pass over filled and 3D solid glyphs; off */
#define VFONT_CONSOLE_CURSOR 30   /* blinking cursor in the character grid; on after vfontInit */

/* Writing directions for vfontSetDirection: strings run along +x, -x, +y or -y. */
#define VFONT_LEFT_TO_RIGHT 1
#define VFONT_RIGHT_TO_LEFT 2
#define VFONT_BOTTOM_TO_TOP 3
#define VFONT_TOP_TO_BOTTOM 4

/* Per-character glyph drawer used by vfontDrawStringWith: called with the modelview origin at
 * the character's place. */
typedef void (*VectorSymbolDrawer)(char c);

/* ---- Registry and settings ---- */

/* Resets the whole font library; call it once before anything else. Frees every loaded vector
 * font and empties its slot; empties every bitmap slot without deleting its textures and display
 * lists (init needs no OpenGL context); no current font; console messages, texturing and
 * contouring off; contour colour 0,0,0,0; a fresh cleared 40 x 20 grid with its cursor on and
 * blink period 10; centring on, left to right; bitmap centring off. Spacing, space width, depth,
 * rotation and the grid's font slot keep their values (defaults 0.2, 2.0, 0.2, 0, slot 0). */
void vfontInit(void);
/* Frees the grid and unloads every vector slot and every bitmap slot (bfontUnload: a bitmap font
 * loaded with OpenGL has its textures and lists deleted, which needs its context current). */
void vfontClose(void);
/* Unloads the current font: 0, or -1 when there is none. No font is current afterwards. */
int vfontUnloadCurrent(void);
/* Unloads that slot: 0, or -1 for a slot out of range or empty. The current font stays unless it
 * was this one, in which case none is current. */
int vfontUnload(int slot);
int vfontSelect(int slot);    /* makes it the current font: 0, or -1 (current font unchanged) */
int vfontGetCurrent(void);    /* the current slot, -1 when none */

/* The gap added between neighbouring glyphs of a string (default 0.2; any value, negative ones
 * make glyphs overlap). */
void vfontSetSymbolSpacing(float value);
float vfontGetSymbolSpacing(void);
/* The advance of a space and of a character without a glyph (default 2.0). */
void vfontSetSpaceWidth(float value);
float vfontGetSpaceWidth(void);
/* The thickness of 3D glyphs along z (default 0.2). */
void vfontSetDepth(float value);
float vfontGetDepth(void);
/* The colour of the outline pass (see VFONT_CONTOURING). */
void vfontSetContourColor(float red, float green, float blue, float alpha);
/* Turns a switch on or off; codes other than 10, 11, 12 and 30 are ignored. */
void vfontEnable(int code);
void vfontDisable(int code);
/* The writing direction of strings, 1..4 (default left to right); other values are ignored. */
void vfontSetDirection(int code);
int vfontGetDirection(void);
/* 0 = strings start at the origin (see the layout below), any other value = centred (default
 * on); the getter returns the value as set. */
void vfontSetCentering(unsigned char flag);
unsigned char vfontGetCentering(void);
/* Turns every string (drawn or as arrays) about the z axis through the origin, in degrees
 * (default 0 = none). Single glyphs are not turned. There is no getter. */
void vfontSetRotation(float degrees);

/* ---- Loader ---- */

/* Loads a ".glf" file into the lowest empty slot and makes it current. Returns the slot, or -1
 * (slot table and current font unchanged, nothing of the font left in memory) when all slots
 * are taken or the file cannot be opened, does not begin with "GLF", repeats a character code,
 * is cut short or has a glyph whose indexes name no vertex. With VFONT_CONSOLE_MESSAGES on, a
 * wrong magic prints "Error reading font file: incorrect file format" and a repeated code
 * "Error reading font file: encountered symbols in font" on standard output. Needs no OpenGL
 * context. */
int vfontLoad(const char* path);
/* vfontLoad on a whole ".glf" file's contents held in memory (size bytes at data): the same
 * checks, messages and results. The bytes are copied; the caller keeps them. Also -1 for a null
 * data with a non-zero size. */
int vfontLoadMemory(const void* data, size_t size);
/* 1 when the host stores the int 1 with its low byte first, else 0. */
int isLittleEndianHost(void);

/* ---- Glyphs [GL]: one character at the origin of the modelview matrix, in the current font
 * (the InFont forms: in that slot, the current font left as it was) ---- */

/* Its contours as closed line loops in the plane z = 0. */
void vfontDrawWireSymbol(char c);
/* Its triangles, filled, at z = 0. With VFONT_TEXTURING on each vertex gets the texture
 * coordinate ((x+1)/2, (y+1)/2) (the caller enables and binds the texture); with
 * VFONT_CONTOURING on, the outlines follow in the contour colour and the current colour is
 * restored. */
void vfontDrawSolidSymbol(char c);
/* The outlines at z = 1 and z = 1 + depth, and a line joining every vertex across the depth. */
void vfontDraw3DWireSymbol(char c);
/* The glyph extruded between z = 1 and z = 1 + depth, with normals for lighting: (0,0,1) on the
 * front face, (0,0,-1) on the back, and each vertex's own (x, y, 0), not unit length, on the
 * side walls (enable GL_NORMALIZE). With VFONT_CONTOURING on, the 3D outlines follow with
 * lighting off, in the contour colour; lighting and the current colour are restored. */
void vfontDraw3DSolidSymbol(char c);
void vfontDrawWireSymbolInFont(int slot, char c);
void vfontDrawSolidSymbolInFont(int slot, char c);
void vfontDraw3DWireSymbolInFont(int slot, char c);
void vfontDraw3DSolidSymbolInFont(int slot, char c);

/* ---- Strings [GL]: the modelview matrix is the same after each call as before it ----
 *
 * Layout: glyphs follow each other along the writing direction; the step between two glyphs is
 * the distance from the first glyph's origin to its edge facing the second, plus the second's
 * origin to its edge facing the first, plus the symbol spacing; a space or a character without
 * a glyph advances by the space width. Centred (the default), a left-to-right string is centred
 * on the origin; right to left and bottom to top it lies wholly beyond the origin in its writing
 * direction, top to bottom roughly centred. Not centred, the first glyph is moved so that its
 * edge facing against the writing direction lies on the glyph cell's boundary (x = -1 left to
 * right). Then the whole string is turned by the rotation. */

/* Lays text out in the current font and calls drawer for each character that is not a space,
 * with the origin moved to that character's place; nothing for a null or empty text or without
 * a current font. */
void vfontDrawStringWith(const char* text, VectorSymbolDrawer drawer);
/* vfontDrawStringWith with the matching glyph drawer; the InFont forms in that slot, the current
 * font left as it was. */
void vfontDrawWireString(const char* text);
void vfontDrawSolidString(const char* text);
void vfontDraw3DWireString(const char* text);
void vfontDraw3DSolidString(const char* text);
void vfontDrawWireStringInFont(int slot, const char* text);
void vfontDrawSolidStringInFont(int slot, const char* text);
void vfontDraw3DWireStringInFont(int slot, const char* text);
void vfontDraw3DSolidStringInFont(int slot, const char* text);
/* ---- Bounds (core) ----
 * The bounding box of text in that slot's font (vfontStringBounds: the current font), in font
 * units, for a left-to-right layout with the first glyph's origin at 0: left is the first
 * glyph's left edge, right adds each glyph's width plus the spacing (after the last glyph too)
 * and each space width, bottom and top are the lowest and highest glyph extents. A pair (left,
 * bottom) or (right, top) with a null pointer is not written; nothing is written for an empty
 * slot or a null text. To draw a string inside this box, draw it not centred, left to right,
 * after glTranslatef(1 - fabsf(l), 0, 0), where l is the left bound of its first character
 * alone. */
void vfontStringBoundsInFont(int slot, const char* text, float* left, float* bottom, float* right,
                             float* top);
void vfontStringBounds(const char* text, float* left, float* bottom, float* right, float* top);

/* A box in the plane of the modelview origin: x from left to right, y from bottom to top. */
typedef struct VfontBox {
    float left, bottom, right, top;
} VfontBox;
/* The box of exactly what a string drawer draws for text with the current settings: the least
 * and greatest x and y of every glyph vertex, placed by the drawers' own layout (writing
 * direction, symbol spacing, space width, centring or the first-glyph shift) and turned by the
 * rotation, in the coordinates of the modelview matrix before the call. It is the extent of the
 * positions vfont_mesh.h's vfontStringMeshInFont gives, bit for bit, in every style; the 3D
 * styles add z from 1 to 1 + depth. A coordinate that is not a number takes no part. Returns 0
 * with *box written; 1 with nothing written when the text draws nothing (empty, only spaces, or
 * characters without a glyph or vertices, or no numeric coordinate on an axis); -1 for no font
 * in the slot, a null text or a null box. */
int vfontStringBoxInFont(int slot, const char* text, VfontBox* box);
int vfontStringBox(const char* text, VfontBox* box);

/* ---- Character grid: a page of text drawn with a vector font, like a terminal screen ----
 * Without a grid (before vfontInit, after vfontClose) writing goes nowhere and drawing draws
 * nothing. */

/* Replaces the grid with a fresh cleared one of 1..511 columns and at least 1 row; other sizes,
 * or cells that cannot be allocated, leave the grid as it was. */
void vfontConsoleSetSize(int columns, int rows);
/* The font the grid is drawn with (default slot 0): 0, or -1 for an empty slot (unchanged). */
int vfontConsoleSetFont(int slot);
/* Empties every cell and puts the cursor at column 0, row 0. */
void vfontConsoleClear(void);
/* Writes length bytes at the cursor: 32..127 are stored, a newline (10) moves to the start of
 * the next row, every other byte is ignored. Rows wrap at the right edge; past the last row the
 * grid scrolls up by one row. */
void vfontConsoleWrite(const char* text, int length);
void vfontConsolePrint(const char* text); /* vfontConsoleWrite of the whole string; null: none */
void vfontConsolePutChar(char c);         /* vfontConsoleWrite of one byte */
/* [GL] Draws each row as a filled string (vfontDrawSolidStringInFont) with the current layout
 * settings, one row every 2 units downward from the origin, with an underscore cursor after the
 * text of the cursor's row while VFONT_CONSOLE_CURSOR is on (blinking, one tick per draw).
 * Leaves the modelview origin moved down by 2 x rows: bracket it with glPushMatrix and
 * glPopMatrix. */
void vfontConsoleDraw(void);
/* The box of exactly what the next vfontConsoleDraw draws with the current settings, in the
 * coordinates of the modelview matrix before that call: each row's text as that draw gives it
 * (with the cursor's underscore when that draw shows it) boxed as vfontStringBoxInFont boxes it
 * in the grid's font, moved down by 2 units a row, all the rows together. The blink is looked
 * ahead, not advanced: calling this changes nothing the draws show. Returns 0 with *box written;
 * 1 with nothing written when the next draw draws nothing (no grid, or no row with a glyph that
 * has vertices); -1 with nothing written for a null box or no font in the grid's slot. */
int vfontConsoleBox(VfontBox* box);
/* The cursor is shown for the next period draws, then toggles every period + 1 draws; periods
 * of 0 or less are ignored. */
void vfontConsoleSetBlinkPeriod(int period);

#ifdef __cplusplus
}
#endif

#endif /* QUILLBROOK_VFONT_H */
