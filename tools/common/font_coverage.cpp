// font_coverage.cpp - a font's glyphs through the library's arrays and measures; no OpenGL.
#include "font_coverage.h"

#include <quillbrook/bfont.h>
#include <quillbrook/vfont_mesh.h>

void coverageVectorExtents(int slot, unsigned char c, float* minX, float* minY, float* maxX,
                           float* maxY) {
    // The bounds of one glyph: left is its minX, right its maxX plus the spacing.
    const char one[2] = {static_cast<char>(c), '\0'};
    vfontStringBoundsInFont(slot, one, minX, minY, maxX, maxY);
    *maxX -= vfontGetSymbolSpacing();
}

FontCoverage coverageOfVectorFont(int slot) {
    FontCoverage font{};
    for (int c = 1; c < CODEPAGE_BYTES; ++c) {
        VfontMesh m{};
        const int got = vfontSymbolMeshInFont(slot, static_cast<char>(c), VFONT_MESH_FILLED, &m);
        font.glyph[c] = (got == VFONT_MESH_OK || got == VFONT_MESH_SHORT) && m.indexCount > 0;
        if (!font.glyph[c]) continue;
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
        coverageVectorExtents(slot, static_cast<unsigned char>(c), &minX, &minY, &maxX, &maxY);
        font.width[c] = maxX - minX;
    }
    return font;
}

FontCoverage coverageOfBitmapFont() {
    FontCoverage font{};
    for (int c = 1; c < CODEPAGE_BYTES; ++c) {
        const char one[2] = {static_cast<char>(c), '\0'};
        float width = 0.0f;
        // The advance is the spacing plus the width, in the drawer's single precision.
        font.glyph[c] = bfontStringWidth(one, &width) == 0 && width > BFONT_SPACING;
        font.width[c] = font.glyph[c] ? width - BFONT_SPACING : 0.0f;
    }
    return font;
}
