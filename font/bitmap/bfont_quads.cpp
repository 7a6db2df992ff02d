// bfont_quads.cpp - bitmap text as data: textured quads placed as the glyph lists place them, and
// the picture the lists' texture was made from.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "bfont_loader.h"

namespace {

// Quad n: four vertices over the rectangle pos (left, bottom, right, top) with the texture
// rectangle tex (s0, t0, s1, t1), and two triangles.
void writeRect(BfontQuads* q, std::uint32_t n, const float pos[4], const float tex[4]) {
    const float positions[8] = {pos[0], pos[1], pos[2], pos[1], pos[2], pos[3], pos[0], pos[3]};
    const float texCoords[8] = {tex[0], tex[1], tex[2], tex[1], tex[2], tex[3], tex[0], tex[3]};
    std::memcpy(q->positions + 8 * std::size_t{n}, positions, sizeof positions);
    std::memcpy(q->texCoords + 8 * std::size_t{n}, texCoords, sizeof texCoords);
    const std::uint32_t v = 4 * n;
    const BfontIndex indices[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
    std::memcpy(q->indices + 6 * std::size_t{n}, indices, sizeof indices);
}

// Glyph g's whole cell with its lower left corner at (x, 0), as the glyph's display list draws
// it: the rectangle pos (left, bottom, right, top) and its texture rectangle tex (s0, t0, s1, t1).
void cellRect(const BitmapGlyph& g, float x, float pos[4], float tex[4]) {
    pos[0] = x, pos[1] = 0.0f, pos[2] = x + g.width, pos[3] = g.height;
    tex[0] = g.x, tex[1] = g.y, tex[2] = g.x + g.width, tex[3] = g.y + g.height;
}

// The trimmed rectangle `r` of glyph g, whose cell starts at x. Positions and texture
// coordinates run alike (one model unit per picture unit).
void inkCellRect(const BitmapGlyph& g, const BitmapGlyph& r, float x, float pos[4], float tex[4]) {
    pos[0] = x + (r.x - g.x), pos[1] = r.y - g.y;
    pos[2] = x + (r.x + r.width - g.x), pos[3] = r.y + r.height - g.y;
    tex[0] = r.x, tex[1] = r.y, tex[2] = r.x + r.width, tex[3] = r.y + r.height;
}

// The texels (along one axis of n) that linear filtering can reach from the span [lo, hi] of
// texture coordinates: a texel weighs in within half a texel beyond its own square. a and b are
// the unclamped ends; first and last are clamped to the picture (last < first when none).
struct Reach {
    double a, b;
    int first, last;
};

Reach filterReach(float lo, float hi, int n) {
    Reach r;
    r.a = std::floor(double(lo) * n - 0.5);
    r.b = std::ceil(double(hi) * n + 0.5);
    r.first = r.a > 0.0 ? (r.a < n ? int(r.a) : n) : 0;
    r.last = r.b < n - 1 ? (r.b >= 0.0 ? int(r.b) : -1) : n - 1;
    return r;
}

// The part [lo, hi] of a cell (along one axis of n texels) whose pixels can take colour from a
// texel that `ink` reports. A side whose reach leaves the picture stays where it is (the wrap
// mode decides what is sampled there). False when nothing within reach is ink.
template <typename Ink>
bool inkSpan(float lo, float hi, int n, Ink ink, float* newLo, float* newHi) {
    *newLo = lo;
    *newHi = hi;
    const Reach r = filterReach(lo, hi, n);
    if (!(r.a <= r.b)) return true;  // not a numeric span: kept whole
    const bool openLo = (r.a < 0.0), openHi = (r.b > n - 1);
    int inkFirst = -1, inkLast = -1;
    for (int i = r.first; i <= r.last; ++i)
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
    // A cell of no area rasterises no pixel, whatever its texture coordinates.
    if (g.width == 0.0f || g.height == 0.0f) return false;
    if (!rgba || w <= 0 || h <= 0) return true;
    if (!(g.width > 0.0f) || !(g.height > 0.0f)) return true;  // not a plain cell: kept whole
    // The texel rows and columns within the filter's reach of the cell.
    const Reach columns = filterReach(g.x, g.x + g.width, w);
    const Reach rows = filterReach(g.y, g.y + g.height, h);
    auto texelInk = [rgba, w](int c, int r) {
        const unsigned char* t = rgba + 4 * (std::size_t(r) * std::size_t(w) + std::size_t(c));
        return (t[0] | t[1] | t[2]) != 0;
    };
    auto column = [&](int c) {
        for (int r = rows.first; r <= rows.last; ++r)
            if (texelInk(c, r)) return true;
        return false;
    };
    auto row = [&](int r) {
        for (int c = columns.first; c <= columns.last; ++c)
            if (texelInk(c, r)) return true;
        return false;
    };
    float s0, s1, t0, t1;
    if (!inkSpan(g.x, g.x + g.width, w, column, &s0, &s1) ||
        !inkSpan(g.y, g.y + g.height, h, row, &t0, &t1))
        return false;
    *out = {s0, t0, s1 - s0, t1 - t0};
    // A span cut to nothing (ink only at the conservative edge of the reach) draws nothing.
    return out->width > 0.0f && out->height > 0.0f;
}

// The ink rectangles of one call, each code's found once: the count and the write need the same
// ones, and a string repeats its characters.
struct InkRects {
    BitmapGlyph rect[256];
    unsigned char state[256];  // 0 not looked at yet, 1 drawn, 2 nothing to draw
};

bool inkOf(InkRects& cache, const BitmapFontState& st, int slot, unsigned char c, BitmapGlyph* r) {
    if (!cache.state[c])
        cache.state[c] = inkRect(st, slot, st.glyphs[slot][c], &cache.rect[c]) ? 1 : 2;
    *r = cache.rect[c];
    return cache.state[c] == 1;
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

// Whether the picture's texel at byte offset i (RGBA) is painted: the mask the masked drawer
// multiplies with is white exactly where this is false (bfontMakeMask).
bool painted(const unsigned char* rgba, std::size_t i) {
    return (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
}

// The shared checks of the picture copies: -1, 1 or 0 as bfontPicturePixels, with the texel
// count and the current slot's picture on 0.
int pictureCopy(unsigned char* pixels, unsigned long capacity, std::size_t bytesPerTexel,
                std::size_t* texels, const unsigned char** picture) {
    int slot = bitmapCurrentFont();
    if (slot < 0 || (!pixels && capacity)) return -1;
    const BitmapFontState& s = bitmapFontState();
    *texels = static_cast<std::size_t>(s.pictureWidth[slot]) *
              static_cast<std::size_t>(s.pictureHeight[slot]);
    *picture = s.picture[slot];
    return capacity < bytesPerTexel * *texels ? 1 : 0;
}

}  // namespace

int bfontPictureCoverage(unsigned char* pixels, unsigned long capacity) {
    std::size_t texels = 0;
    const unsigned char* picture = nullptr;
    const int result = pictureCopy(pixels, capacity, 1, &texels, &picture);
    if (result != 0) return result;
    for (std::size_t i = 0; i < texels; ++i) pixels[i] = painted(picture, 4 * i) ? 255 : 0;
    return 0;
}

int bfontPictureMaskedPixels(unsigned char* pixels, unsigned long capacity) {
    std::size_t texels = 0;
    const unsigned char* picture = nullptr;
    const int result = pictureCopy(pixels, capacity, 4, &texels, &picture);
    if (result != 0) return result;
    for (std::size_t i = 0; i < 4 * texels; i += 4) {
        std::memcpy(pixels + i, picture + i, 3);
        pixels[i + 3] = painted(picture, i) ? 255 : 0;
    }
    return 0;
}

namespace {

// Calls f(pos, tex) for each quad of the string in order, placed as bfontDrawString places its
// glyphs: whole cells, or (ink) the cells trimmed to their ink with the empty ones left out.
template <class F>
void walkRects(const BitmapFontState& st, int slot, const unsigned char* bytes, std::size_t length,
               bool ink, InkRects& inks, F f) {
    float x = 0.0f;
    if (st.centered == 1)
        x = -bitmapStringAdvance(st.widths[slot], reinterpret_cast<const char*>(bytes)) / 2.0f;
    for (std::size_t i = 0; i < length; ++i) {
        const BitmapGlyph& g = st.glyphs[slot][bytes[i]];
        float pos[4], tex[4];
        BitmapGlyph r;
        if (!ink) {
            cellRect(g, x, pos, tex);
            f(pos, tex);
        } else if (inkOf(inks, st, slot, bytes[i], &r)) {
            inkCellRect(g, r, x, pos, tex);
            f(pos, tex);
        }
        // The list's glTranslatef after the quad, summed as the matrix sums it.
        x = (BFONT_SPACING + g.width) + x;
    }
}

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
    InkRects inks;
    if (ink) std::memset(inks.state, 0, sizeof inks.state);
    std::size_t drawn = length;
    if (ink) {
        drawn = 0;
        BitmapGlyph r;
        for (std::size_t i = 0; i < length; ++i)
            if (inkOf(inks, st, slot, bytes[i], &r)) ++drawn;
    }
    q->vertexCount = static_cast<unsigned>(4 * drawn);
    q->indexCount = static_cast<unsigned>(6 * drawn);
    if (q->vertexCount > q->vertexCapacity || q->indexCount > q->indexCapacity)
        return BFONT_QUADS_SHORT;

    std::uint32_t n = 0;
    walkRects(st, slot, bytes, length, ink, inks, [&](const float pos[4], const float tex[4]) {
        writeRect(q, n++, pos, tex);
    });
    return BFONT_QUADS_OK;
}

int stringBox(const char* s, BfontBox* box, bool ink) {
    int slot = bitmapCurrentFont();
    if (slot < 0 || !s || !box) return -1;
    const BitmapFontState& st = bitmapFontState();
    InkRects inks;
    std::memset(inks.state, 0, sizeof inks.state);
    // Coordinates that are not numbers take no part.
    const float huge = std::numeric_limits<float>::infinity();
    BfontBox b = {huge, huge, -huge, -huge};
    walkRects(st, slot, reinterpret_cast<const unsigned char*>(s), std::strlen(s), ink, inks,
              [&](const float pos[4], const float*) {
                  for (int k = 0; k < 4; k += 2) {
                      if (pos[k] < b.left) b.left = pos[k];
                      if (pos[k] > b.right) b.right = pos[k];
                      if (pos[k + 1] < b.bottom) b.bottom = pos[k + 1];
                      if (pos[k + 1] > b.top) b.top = pos[k + 1];
                  }
              });
    if (!(b.left <= b.right && b.bottom <= b.top)) return 1;
    *box = b;
    return 0;
}

}  // namespace

int bfontStringQuads(const char* s, BfontQuads* q) { return stringQuads(s, q, false); }

int bfontStringInkQuads(const char* s, BfontQuads* q) { return stringQuads(s, q, true); }

int bfontStringBox(const char* s, BfontBox* box) { return stringBox(s, box, false); }

int bfontStringInkBox(const char* s, BfontBox* box) { return stringBox(s, box, true); }
