// vfont_console.cpp - the character grid: a page of text that wraps and scrolls, with a blinking
// underscore cursor. Drawing it is vfont_console_draw.cpp's part.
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

// Advances the blink countdown by one draw; the draw that toggles already shows the new phase.
void tickBlink(ConsoleGrid& g) {
    if (--g.blinkCountdown < 0) {
        g.blinkCountdown = g.blinkPeriod;
        g.cursorPhase = g.cursorPhase == 1 ? 2 : 1;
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
    const std::size_t columns = static_cast<std::size_t>(g.columns);
    std::memcpy(line, g.cells + cellIndex(g, row, 0), columns);
    line[columns] = '\0';
    if (vectorFontState.consoleCursor != VFONT_ON || row != g.cursorRow) return;
    tickBlink(g);
    if (g.cursorPhase != 1) return;
    void* end = std::memchr(line, 0, columns);
    if (end) {
        char* at = static_cast<char*>(end);
        at[0] = '_';
        at[1] = '\0';
    }
}

void vfontConsoleSetBlinkPeriod(int period) {
    if (period <= 0) return;
    ConsoleGrid& g = grid();
    g.blinkPeriod = period;
    g.blinkCountdown = period;
    g.cursorPhase = 1;
}
