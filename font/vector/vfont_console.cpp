// vfont_console.cpp - the character grid: a page of text that wraps and scrolls, with a blinking
// underscore cursor, and the box of its next draw. Drawing it is vfont_console_draw.cpp's part.
#include <cstdlib>
#include <cstring>

#include "common/byte_reader.h"
#include "vfont_internal.h"

namespace {

ConsoleGrid& grid() { return vectorFontState.console; }

// Byte offset of (row, column); sizes are bounded by vfontConsoleSetSize.
std::size_t cellIndex(const ConsoleGrid& g, int row, int column) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(g.columns) +
           static_cast<std::size_t>(column);
}

void writeByte(ConsoleGrid& g, unsigned char b) {
    if (b >= 32 && b <= 127) {
        g.cells[cellIndex(g, g.cursorRow, g.cursorColumn)] = b;
        ++g.cursorColumn;
    } else if (b == '\n') {
        g.cursorColumn = g.columns;
    }
    if (g.cursorColumn < g.columns) return;
    g.cursorColumn = 0;
    ++g.cursorRow;
    if (g.cursorRow < g.rows) return;
    // Scroll up one row: rows 1.. move to the top, the last row is emptied.
    const std::size_t rowBytes = static_cast<std::size_t>(g.columns);
    std::memmove(g.cells, g.cells + rowBytes, cellIndex(g, g.rows - 1, 0));
    std::memset(g.cells + cellIndex(g, g.rows - 1, 0), 0, rowBytes);
    g.cursorRow = g.rows - 1;
}

// The blink as one more draw leaves it; the draw that toggles already shows the new phase.
void blinkAfterDraw(const ConsoleGrid& g, int* countdown, unsigned char* phase) {
    int c = g.blinkCountdown - 1;
    unsigned char p = g.cursorPhase;
    if (c < 0) {
        c = g.blinkPeriod;
        p = p == 1 ? 2 : 1;
    }
    *countdown = c;
    *phase = p;
}

// Row `row` as a draw shows it: its bytes up to the first empty cell, and the underscore after
// them when `cursor` (a full row has no room for it and shows none).
void rowText(const ConsoleGrid& g, int row, bool cursor, char* line) {
    const std::size_t columns = static_cast<std::size_t>(g.columns);
    std::memcpy(line, g.cells + cellIndex(g, row, 0), columns);
    line[columns] = '\0';
    if (!cursor) return;
    void* end = std::memchr(line, 0, columns);
    if (end) {
        char* at = static_cast<char*>(end);
        at[0] = '_';
        at[1] = '\0';
    }
}

}  // namespace

void vfontConsoleRelease() {
    ConsoleGrid& g = grid();
    std::free(g.cells);
    g.cells = nullptr;
    g.columns = 0;
    g.rows = 0;
    g.cursorColumn = 0;
    g.cursorRow = 0;
}

// Sizes of 0 or less, more columns than a row's line buffer holds, or cells that cannot be
// allocated leave the existing grid as it was.
void vfontConsoleSetSize(int columns, int rows) {
    if (columns <= 0 || rows <= 0 || columns > VFONT_CONSOLE_MAX_COLUMNS) return;
    std::size_t bytes;
    if (!checkedMul(static_cast<std::size_t>(columns), static_cast<std::size_t>(rows), &bytes))
        return;
    unsigned char* cells = static_cast<unsigned char*>(std::malloc(bytes));
    if (!cells) return;
    ConsoleGrid& g = grid();
    std::free(g.cells);
    g.cells = cells;
    g.columns = columns;
    g.rows = rows;
    vfontConsoleClear();
}

int vfontConsoleSetFont(int slot) {
    if (!vfontFontInSlot(slot)) return -1;
    grid().fontSlot = slot;
    return 0;
}

void vfontConsoleClear(void) {
    ConsoleGrid& g = grid();
    if (g.cells) std::memset(g.cells, 0, cellIndex(g, g.rows, 0));
    g.cursorColumn = 0;
    g.cursorRow = 0;
}

// Without a grid (before vfontInit, after vfontClose) the text goes nowhere.
void vfontConsoleWrite(const char* text, int length) {
    ConsoleGrid& g = grid();
    if (!g.cells || !text) return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < length; ++i) writeByte(g, bytes[i]);
}

void vfontConsolePrint(const char* text) {
    if (text) vfontConsoleWrite(text, static_cast<int>(std::strlen(text)));
}

void vfontConsolePutChar(char c) { vfontConsoleWrite(&c, 1); }

void vfontConsoleRowLine(int row, char* line) {
    ConsoleGrid& g = grid();
    const bool cursorRow = vectorFontState.consoleCursor == VFONT_ON && row == g.cursorRow;
    if (cursorRow) blinkAfterDraw(g, &g.blinkCountdown, &g.cursorPhase);
    rowText(g, row, cursorRow && g.cursorPhase == 1, line);
}

// The rows the next draw gives, each boxed by the string box in the grid's font and moved down by
// the drawer's 2 units a row; the blink is looked ahead, not advanced.
int vfontConsoleBox(VfontBox* box) {
    const ConsoleGrid& g = grid();
    if (!box || !vfontFontInSlot(g.fontSlot)) return -1;
    if (!g.cells) return 1;
    int countdown;
    unsigned char phase;
    blinkAfterDraw(g, &countdown, &phase);
    const bool cursorShown = vectorFontState.consoleCursor == VFONT_ON && phase == 1;
    char line[VFONT_CONSOLE_MAX_COLUMNS + 1];
    bool any = false;
    VfontBox all{};
    for (int r = 0; r < g.rows; ++r) {
        rowText(g, r, cursorShown && r == g.cursorRow, line);
        VfontBox b;
        if (vfontStringBoxInFont(g.fontSlot, line, &b) != 0) continue;
        // The drawer's origin after r rows: r steps of -2, exact in single precision.
        const float down = -2.0f * static_cast<float>(r);
        b.bottom = b.bottom + down;
        b.top = b.top + down;
        if (!any) {
            all = b;
            any = true;
            continue;
        }
        if (b.left < all.left) all.left = b.left;
        if (b.right > all.right) all.right = b.right;
        if (b.bottom < all.bottom) all.bottom = b.bottom;
        if (b.top > all.top) all.top = b.top;
    }
    if (!any) return 1;
    *box = all;
    return 0;
}

void vfontConsoleSetBlinkPeriod(int period) {
    if (period <= 0) return;
    ConsoleGrid& g = grid();
    g.blinkPeriod = period;
    g.blinkCountdown = period;
    g.cursorPhase = 1;
}
