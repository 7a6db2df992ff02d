// vfont_console_draw.cpp - draws the character grid: one filled-glyph string per row, each row
// two units below the one before.
#include <GL/gl.h>

#include "vfont_internal.h"

void vfontConsoleDraw(void) {
    const ConsoleGrid& g = vectorFontState.console;
    if (!g.cells) return;
    // A row, its terminator, and room for the cursor's underscore and its own terminator.
    char line[VFONT_CONSOLE_MAX_COLUMNS + 1];
    for (int r = 0; r < g.rows; ++r) {
        vfontConsoleRowLine(r, line);
        vfontDrawSolidStringInFont(g.fontSlot, line);
        glTranslatef(0.0f, -2.0f, 0.0f);
    }
}
