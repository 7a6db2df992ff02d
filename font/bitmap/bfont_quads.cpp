// bfont_quads.cpp - bitmap text as data: textured quads placed as the glyph lists place them, and
// the picture the lists' texture was made from.
#include <algorithm>
#include <cmath>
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

// The part [lo, hi] of a cell (along one axis of n texels) whose pixels can take colour from a
// texel that `ink` reports: a texel weighs in, under linear filtering, within half a texel
// beyond its own square. A side whose reach leaves the picture stays where it is (the wrap mode
// decides what is sampled there). False when nothing within reach is ink.
template <typename Ink>
bool inkSpan(float lo, float hi, int n, Ink ink, float* newLo, float* newHi) {
    *newLo = lo;
    *newHi = hi;
    const double a = std::floor(double(lo) * n - 0.5), b = std::ceil(double(hi) * n + 0.5);
    if (!(a <= b)) return true;  // not a numeric span: kept whole
    const bool openLo = (a < 0.0), openHi = (b > n - 1);
    const int first = openLo ? 0 : int(std::min(a, double(n)));
    const int last = openHi ? n - 1 : int(std::max(b, -1.0));
    int inkFirst = -1, inkLast = -1;
    for (int i = first; i <= last; ++i)
        if (ink(i)) {
            if (inkFirst < 0) inkFirst = i;
            inkLast = i;
        }
    if (inkFirst < 0) return openLo || openHi;
    if (!openLo) *newLo = std::max(lo, float((inkFirst - 0.5) / n));
    if (!openHi) *newHi = std::min(hi, float((inkLast + 1.5) / n));
    return *newLo < *newHi;
}

// Glyph g trimmed to its ink (see bfontStringInkQuads) as a rectangle in texture coordinates;
// false when it has nothing to draw.
bool inkRect(const BitmapFontState& st, int slot, const BitmapGlyph& g, BitmapGlyph* out) {
    *out = g;
    const int w = st.pictureWidth[slot], h = st.pictureHeight[slot];
    const unsigned char* rgba = st.picture[slot];
    if (!rgba || w <= 0 || h <= 0) return true;
    if (!(g.width > 0.0f) || !(g.height > 0.0f)) return true;  // not a plain cell: kept whole
    // The texel rows and columns within the filter's reach of the cell, clamped to the picture.
    auto range = [](float lo, float hi, int n, int* first, int* last) {
        const double a = std::floor(double(lo) * n - 0.5), b = std::ceil(double(hi) * n + 0.5);
        *first = a > 0.0 ? (a < n ? int(a) : n) : 0;
        *last = b < n - 1 ? (b >= 0.0 ? int(b) : -1) : n - 1;
    };
    int c0, c1, r0, r1;
    range(g.x, g.x + g.width, w, &c0, &c1);
    range(g.y, g.y + g.height, h, &r0, &r1);
    auto texelInk = [rgba, w](int c, int r) {
        const unsigned char* t = rgba + 4 * (std::size_t(r) * std::size_t(w) + std::size_t(c));
        return (t[0] | t[1] | t[2]) != 0;
    };
    auto column = [&](int c) {
        for (int r = r0; r <= r1; ++r)
            if (texelInk(c, r)) return true;
        return false;
    };
    auto row = [&](int r) {
        for (int c = c0; c <= c1; ++c)
            if (texelInk(c, r)) return true;
        return false;
    };
    float s0, s1, t0, t1;
    if (!inkSpan(g.x, g.x + g.width, w, column, &s0, &s1) ||
        !inkSpan(g.y, g.y + g.height, h, row, &t0, &t1))
        return false;
    *out = {s0, t0, s1 - s0, t1 - t0};
    return true;
}

// Writes the trimmed quad `r` of glyph g, whose cell starts at x, as quad n.
void writeInkQuad(BfontQuads* q, std::uint32_t n, const BitmapGlyph& g, const BitmapGlyph& r,
                  float x) {
    // Positions and texture coordinates run alike (one model unit per picture unit).
    const float left = x + (r.x - g.x), right = x + (r.x + r.width - g.x);
    const float bottom = r.y - g.y, top = r.y + r.height - g.y;
    const float positions[8] = {left, bottom, right, bottom, right, top, left, top};
    const float s1 = r.x + r.width, t1 = r.y + r.height;
    const float texCoords[8] = {r.x, r.y, s1, r.y, s1, t1, r.x, t1};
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

namespace {

int stringQuads(const char* s, BfontQuads* q, bool ink) {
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
    const BitmapFontState& st = bitmapFontState();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
    std::size_t drawn = length;
    if (ink) {
        drawn = 0;
        BitmapGlyph r;
        for (std::size_t i = 0; i < length; ++i)
            if (inkRect(st, slot, st.glyphs[slot][bytes[i]], &r)) ++drawn;
    }
    q->vertexCount = static_cast<unsigned>(4 * drawn);
    q->indexCount = static_cast<unsigned>(6 * drawn);
    if (q->vertexCount > q->vertexCapacity || q->indexCount > q->indexCapacity)
        return BFONT_QUADS_SHORT;

    float x = 0.0f;
    if (st.centered == 1) {
        float total = 0.0f;
        bfontStringWidth(s, &total);
        x = -total / 2.0f;
    }
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const BitmapGlyph& g = st.glyphs[slot][bytes[i]];
        BitmapGlyph r;
        if (!ink)
            writeQuad(q, n++, g, x);
        else if (inkRect(st, slot, g, &r))
            writeInkQuad(q, n++, g, r, x);
        // The list's glTranslatef after the quad, summed as the matrix sums it.
        x = (BFONT_SPACING + g.width) + x;
    }
    return BFONT_QUADS_OK;
}

}  // namespace

int bfontStringQuads(const char* s, BfontQuads* q) { return stringQuads(s, q, false); }

int bfontStringInkQuads(const char* s, BfontQuads* q) { return stringQuads(s, q, true); }
