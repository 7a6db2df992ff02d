/* vfont.h - the vector font library's public interface.
 *
 * Vector fonts (".glf" files) hold up to 255 glyphs as small polygon meshes in the cell from
 * -1 to 1 on both axes. The library keeps up to 256 loaded fonts in numbered slots, one of them
 * current, draws glyphs and strings in immediate-mode OpenGL at the origin of the current
 * modelview matrix, and keeps a scrolling character grid.
 *
 * Conventions: operations that take a slot return 0 (or the slot) on success and -1 on failure;
 * a slot outside 0..255, or an empty slot, means "no font". Drawing operations draw nothing and
 * make no OpenGL call when they have nothing to draw. Setters with a closed range of values ignore
 * other values silently. Every drawing operation needs a current OpenGL context; loading does not.
 * Single-threaded: call everything from the thread that owns the OpenGL context.
 *
 * Usable from C and from C++.
 */
#ifndef QUILLBROOK_VFONT_H
#define QUILLBROOK_VFONT_H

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
#define VFONT_TEXTURING 11        /* texture coordinates on filled glyphs */
#define VFONT_CONTOURING 12       /* outline pass over filled and 3D solid glyphs */
#define VFONT_CONSOLE_CURSOR 30   /* blinking cursor in the character grid */

/* Writing directions for vfontSetDirection. */
#define VFONT_LEFT_TO_RIGHT 1
#define VFONT_RIGHT_TO_LEFT 2
#define VFONT_BOTTOM_TO_TOP 3
#define VFONT_TOP_TO_BOTTOM 4

/* Per-character glyph drawer used by vfontDrawStringWith. */
typedef void (*VectorSymbolDrawer)(char c);

/* ---- Registry and settings ---- */

/* Resets the whole font library: frees every loaded vector font and empties its slot; empties
 * every bitmap slot without deleting its textures and display lists (init needs no OpenGL
 * context); no current font, switches off (cursor on), contour colour 0,0,0,0, a fresh cleared
 * 40x20 grid with blink period 10, centring on, left to right; bitmap centring off. Spacing,
 * space width, depth, rotation and the grid's font slot keep their values (defaults 0.2, 2.0,
 * 0.2, 0, slot 0). */
void vfontInit(void);
/* Frees the grid, unloads every vector slot and every bitmap slot. */
void vfontClose(void);
int vfontUnloadCurrent(void); /* 0, or -1 when there is no current font */
int vfontUnload(int slot);    /* 0, or -1 for a slot out of range or empty */
int vfontSelect(int slot);    /* 0, or -1 (current font unchanged) */
int vfontGetCurrent(void);    /* current slot, -1 when none */

void vfontSetSymbolSpacing(float value);
float vfontGetSymbolSpacing(void);
void vfontSetSpaceWidth(float value);
float vfontGetSpaceWidth(void);
void vfontSetDepth(float value);
float vfontGetDepth(void);
void vfontSetContourColor(float red, float green, float blue, float alpha);
void vfontEnable(int code); /* codes other than 10, 11, 12, 30 are ignored */
void vfontDisable(int code);
void vfontSetDirection(int code); /* 1..4; other values are ignored */
int vfontGetDirection(void);
void vfontSetCentering(unsigned char flag); /* 0 = off, any other value = on */
unsigned char vfontGetCentering(void);
void vfontSetRotation(float degrees); /* about the z axis; 0 = none */

/* ---- Loader ---- */

/* Loads a ".glf" file into the lowest empty slot and makes it current. Returns the slot, or -1
 * with the slot table and current font unchanged and nothing of the font left in memory. */
int vfontLoad(const char* path);
/* 1 when the host stores the int 1 with its low byte first, else 0. */
int isLittleEndianHost(void);

/* ---- Glyphs (at the origin of the modelview matrix) ---- */

void vfontDrawWireSymbol(char c);
void vfontDrawSolidSymbol(char c);
void vfontDraw3DWireSymbol(char c);
void vfontDraw3DSolidSymbol(char c);
void vfontDrawWireSymbolInFont(int slot, char c);
void vfontDrawSolidSymbolInFont(int slot, char c);
void vfontDraw3DWireSymbolInFont(int slot, char c);
void vfontDraw3DSolidSymbolInFont(int slot, char c);

/* ---- Strings (the modelview matrix is the same after each call as before) ---- */

void vfontDrawStringWith(const char* text, VectorSymbolDrawer drawer);
void vfontDrawWireString(const char* text);
void vfontDrawSolidString(const char* text);
void vfontDraw3DWireString(const char* text);
void vfontDraw3DSolidString(const char* text);
void vfontDrawWireStringInFont(int slot, const char* text);
void vfontDrawSolidStringInFont(int slot, const char* text);
void vfontDraw3DWireStringInFont(int slot, const char* text);
void vfontDraw3DSolidStringInFont(int slot, const char* text);
/* Bounding box of a left-to-right layout in font units. A pair (left, bottom) or (right, top)
 * with a null pointer is not written; nothing is written for an empty slot or a null text. */
void vfontStringBoundsInFont(int slot, const char* text, float* left, float* bottom, float* right,
                             float* top);
void vfontStringBounds(const char* text, float* left, float* bottom, float* right, float* top);

/* ---- Character grid ---- */

/* A fresh cleared grid of 1..511 columns and at least 1 row; other sizes, or cells that cannot
 * be allocated, leave the grid as it was. */
void vfontConsoleSetSize(int columns, int rows);
int vfontConsoleSetFont(int slot); /* 0, or -1 (unchanged) */
void vfontConsoleClear(void);
void vfontConsoleWrite(const char* text, int length);
void vfontConsolePrint(const char* text);
void vfontConsolePutChar(char c);
/* Draws the grid at the modelview origin, one row every 2 units downward; the matrix is left
 * moved down by 2 x rows units. */
void vfontConsoleDraw(void);
void vfontConsoleSetBlinkPeriod(int period); /* periods of 0 or less are ignored */

#ifdef __cplusplus
}
#endif

#endif /* QUILLBROOK_VFONT_H */
