// bmf_atlas.cpp - cell packing and painting of the bitmap font's picture.
#include "bmf_atlas.h"

#include <algorithm>
#include <cstddef>

namespace {

// Glyph cells are laid out in left-to-right rows by a trial run at each power-of-two width, and
// the cheapest width is then packed again for good. Painting reads the positions this leaves in
// the glyphs, so packing must come first, and both must be given matching sizes.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Places the cells in rows of a picture `width` wide; returns the height used.
int packRows(std::vector<BmfGlyph>& glyphs, int width, int cellHeight, int padding) {
    int x = padding, y = padding;
    for (BmfGlyph& g : glyphs) {
        if (!g.present) continue;
        // With width 16, padding 1 and cells 7 wide, the first takes x = 1 and the next would end
        // at 9 + 7 + 1 = 17, so it wraps.
        if (x + g.cellWidth + padding > width) {
            x = padding;
            y += cellHeight + padding;
        }
        g.atlasX = x;
        g.atlasY = y;
        x += g.cellWidth + padding;
    }
    return y + cellHeight + padding;
}

}  // namespace

bool bmfPackCells(std::vector<BmfGlyph>& glyphs, int cellHeight, int padding, int* width,
                  int* height) {
    int widest = 0;
    for (const BmfGlyph& g : glyphs) widest = std::max(widest, g.cellWidth);
    int bestW = 0, bestH = 0;
    for (int w = 16; w <= BMF_MAX_SIDE; w *= 2) {
        // A fresh row must hold the widest cell, because packRows places a cell after wrapping
        // without testing it again.
        if (widest + 2 * padding > w) continue;
        int h = nextPowerOfTwo(packRows(glyphs, w, cellHeight, padding));
        if (h > BMF_MAX_SIDE) continue;
        long area = long(w) * h, bestArea = long(bestW) * bestH;
        // Both 32 x 128 and 64 x 64 cover 4096 pixels; the second wins because its longer side is
        // shorter. A full tie keeps the narrower, earlier width.
        if (!bestW || area < bestArea ||
            (area == bestArea && std::max(w, h) < std::max(bestW, bestH))) {
            bestW = w;
            bestH = h;
        }
    }
    if (!bestW) return false;
    // Later trials overwrote the positions, so the winning width is packed once more.
    packRows(glyphs, bestW, cellHeight, padding);
    *width = bestW;
    *height = bestH;
    return true;
}

SgiPicture bmfPaintPicture(const std::vector<BmfGlyph>& glyphs, int width, int height, int descent,
                           bool rgb, const unsigned char color[3]) {
    SgiPicture picture;
    picture.width = width;
    picture.height = height;
    picture.channels = rgb ? 3 : 1;
    const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.planes.assign(plane * static_cast<std::size_t>(picture.channels), 0);
    for (const BmfGlyph& g : glyphs) {
        if (!g.present) continue;
        for (int r = 0; r < g.inkRows; ++r) {
            // Row r of the ink counts from its top; picture rows count from the bottom.
            int py = g.atlasY + descent + g.top - 1 - r;
            for (int c = 0; c < g.inkWidth; ++c) {
                // Ink starting left of the pen has left equal to cellLeft and begins at the cell
                // edge; left = 3 begins 3 pixels in.
                int px = g.atlasX + (g.left - g.cellLeft) + c;
                unsigned cover = g.coverage[static_cast<std::size_t>(r * g.inkWidth + c)];
                std::size_t at = static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(px);
                // Channels are whole planes stored one after another. Adding 127 rounds to
                // nearest: cover 150 with tint 100 gives 59, not 58.
                for (int z = 0; z < picture.channels; ++z) {
                    unsigned tint = rgb ? color[z] : 255;
                    picture.planes[static_cast<std::size_t>(z) * plane + at] =
                        static_cast<unsigned char>((cover * tint + 127) / 255);
                }
            }
        }
    }
    return picture;
}
