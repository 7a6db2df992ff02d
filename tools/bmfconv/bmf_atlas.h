// bmf_atlas.h - packs glyph cells into a power-of-two picture and paints the glyphs into it.
#ifndef QUILLBROOK_TOOLS_BMF_ATLAS_H
#define QUILLBROOK_TOOLS_BMF_ATLAS_H

#include <vector>

#include "bmf_render.h"
#include "sgi_writer.h"

// Largest side of the picture, pixels.
constexpr int BMF_MAX_SIDE = 8192;

// Chooses the smallest power-of-two picture (squarest on a tie) that holds every present cell,
// cellHeight tall, in rows with `padding` pixels around each, and sets each glyph's atlasX and
// atlasY. Returns false when no picture up to BMF_MAX_SIDE square holds them.
bool bmfPackCells(std::vector<BmfGlyph>& glyphs, int cellHeight, int padding, int* width,
                  int* height);

// The picture: black, with each glyph's coverage painted in its cell on the baseline `descent`
// pixels above the cell's bottom. One grey channel, or three tinted with `color` when rgb.
SgiPicture bmfPaintPicture(const std::vector<BmfGlyph>& glyphs, int width, int height, int descent,
                           bool rgb, const unsigned char color[3]);

#endif
