// bfont_quads.cpp - bitmap text as data: textured quads placed as the glyph lists place them, and
// the picture the lists' texture was made from.
#include <cstdint>
#include <cstring>

#include "bfont_loader.h"

namespace {

// Four vertices and two triangles for glyph g with its lower left corner at (x, 0), as the
// glyph's display list draws it.
void writeQuad(BfontQuads* q, std::uint32_t n, const BitmapGlyph& g, float x) {
    const float right = g.x + g.width, top = g.y + g.height;
    const float positions[8] = {x, 0.0f, x + g.width, 0.0f, x + g.width, g.height, x, g.height};
    const float texCoords[8] = {g.x, g.y, right, g.y, right, top, g.x, top};
    std::memcpy(q->positions + 8 * std::size_t{n}, positions, sizeof positions);
    std::memcpy(q->texCoords + 8 * std::size_t{n}, texCoords, sizeof texCoords);
    const std::uint32_t v = 4 * n;
    const BfontIndex indices[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
    std::memcpy(q->indices + 6 * std::size_t{n}, indices, sizeof indices);
}

}  // namespace

int bfontPictureSize(int* width, int* height) {
    int slot = bitmapCurrentFont();
    if (slot < 0 || !width || !height) return -1;
    *width = bitmapFontState().pictureWidth[slot];
    *height = bitmapFontState().pictureHeight[slot];
    return 0;
}

int bfontPicturePixels(unsigned char* pixels, unsigned long capacity) {
    int slot = bitmapCurrentFont();
    if (slot < 0 || (!pixels && capacity)) return -1;
    const BitmapFontState& s = bitmapFontState();
    // The loader made the picture, so its size is known to fit in memory.
    const std::size_t bytes = std::size_t{4} * static_cast<std::size_t>(s.pictureWidth[slot]) *
                              static_cast<std::size_t>(s.pictureHeight[slot]);
    if (capacity < bytes) return 1;
    if (bytes) std::memcpy(pixels, s.picture[slot], bytes);
    return 0;
}

int bfontStringQuads(const char* s, BfontQuads* q) {
    if (!q) return BFONT_QUADS_INVALID;
    q->vertexCount = 0;
    q->indexCount = 0;
    int slot = bitmapCurrentFont();
    if (slot < 0 || !s) return BFONT_QUADS_INVALID;
    if (((!q->positions || !q->texCoords) && q->vertexCapacity) ||
        (!q->indices && q->indexCapacity))
        return BFONT_QUADS_INVALID;
    const std::size_t length = std::strlen(s);
    if (length > BFONT_QUADS_MAX_COUNT / 6) return BFONT_QUADS_OVERFLOW;
    q->vertexCount = static_cast<unsigned>(4 * length);
    q->indexCount = static_cast<unsigned>(6 * length);
    if (q->vertexCount > q->vertexCapacity || q->indexCount > q->indexCapacity)
        return BFONT_QUADS_SHORT;

    const BitmapFontState& st = bitmapFontState();
    float x = 0.0f;
    if (st.centered == 1) {
        float total = 0.0f;
        bfontStringWidth(s, &total);
        x = -total / 2.0f;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
    for (std::size_t i = 0; i < length; ++i) {
        const BitmapGlyph& g = st.glyphs[slot][bytes[i]];
        writeQuad(q, static_cast<std::uint32_t>(i), g, x);
        // The list's glTranslatef after the quad, summed as the matrix sums it.
        x = (BFONT_SPACING + g.width) + x;
    }
    return BFONT_QUADS_OK;
}
