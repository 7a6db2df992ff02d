// vfont_internal.h - the vector font library's records and the calls its modules share.
// Not part of the public interface; tests include it to inspect loaded glyphs and the grid.
#ifndef QUILLBROOK_FONT_VFONT_INTERNAL_H
#define QUILLBROOK_FONT_VFONT_INTERNAL_H

#include <cstddef>

#include <quillbrook/vfont.h>

// One glyph: a small polygon mesh in the cell from -1 to 1. The record and its three arrays live
// in its font's glyph data block. A loaded glyph is checked: every triangle index and contour end
// is below vertexCount, and a glyph with vertices has at least one contour.
struct VectorSymbol {
    unsigned char vertexCount;    // V
    unsigned char triangleCount;  // T
    unsigned char contourCount;   // K
    float* vertices;              // 2V floats: x0, y0, x1, y1, ...
    unsigned char* triangles;     // 3T vertex indexes
    unsigned char* contourEnds;   // K indexes of each contour's last vertex
    // Extents start at 10, -10, 10, -10 and shrink/grow over the vertices (strict comparisons).
    float minX, maxX, minY, maxY;
};

// One loaded font, owned by its slot.
struct VectorFont {
    char name[97];               // the file's 96 name bytes, always terminated
    unsigned char symbolCount;   // records the file declared
    VectorSymbol* symbols[256];  // by character code read as an unsigned byte; null = no glyph
    unsigned char* glyphData;    // one block with every glyph record and array; null = none
};

// The character grid: columns x rows bytes, row-major, 0 = empty cell.
struct ConsoleGrid {
    unsigned char* cells;  // null while there is no grid
    int columns;
    int rows;
    int cursorColumn;
    int cursorRow;
    int fontSlot;
    int blinkPeriod;
    int blinkCountdown;
    unsigned char cursorPhase;  // 1 = shown, 2 = hidden
};

// Widest grid a row's line buffer (512 bytes: text, underscore, terminator) can draw.
constexpr int VFONT_CONSOLE_MAX_COLUMNS = 511;

// The library's one process-wide state.
struct VectorFontState {
    VectorFont* fonts[VFONT_MAX_FONTS];
    int currentFont;
    float symbolSpacing;
    float spaceWidth;
    float depth;
    unsigned char consoleMessages;  // VFONT_ON / VFONT_OFF
    unsigned char texturing;
    unsigned char contouring;
    unsigned char consoleCursor;
    float contourColor[4];
    int direction;
    unsigned char centered;  // 0 = off, anything else = on
    float rotation;          // degrees about z
    ConsoleGrid console;
};

extern VectorFontState vectorFontState;

// The font in `slot`, or null when the slot is out of range or empty.
VectorFont* vfontFontInSlot(int slot);
// The glyph of character c in `slot`, or null (no font or no glyph).
const VectorSymbol* vfontGlyphInSlot(int slot, char c);

// Frees every glyph attached to a font (its glyph data block) and leaves its glyph table all null.
void vfontFreeGlyphs(VectorFont* font);
// Frees a font record with every glyph attached to it; null is allowed.
void vfontFreeFont(VectorFont* font);

// Fills `font` (fresh, all glyph pointers null) from a ".glf" image in memory. Returns 0, or -1
// with every glyph it attached freed again and the glyph table back to all null. Prints the
// loader's error lines while console messages are on.
int vfontReadMemory(const unsigned char* data, std::size_t size, VectorFont* font);
// Reads the file at `path` and parses it as vfontReadMemory does; 0 or -1 likewise.
int vfontReadFile(const char* path, VectorFont* font);

// Frees the grid's cells and leaves the library with no grid.
void vfontConsoleRelease();
// Row `row` of the grid (there is one) as its drawing shows it, into `line` (room for
// VFONT_CONSOLE_MAX_COLUMNS + 1 bytes): the row's bytes, ending at its first empty cell; on the
// cursor's row with the cursor switched on, the blink advanced by this draw and, while shown, an
// underscore after the text.
void vfontConsoleRowLine(int row, char* line);

#endif
