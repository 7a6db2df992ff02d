// tfont_internal.h - the context record shared by the text engine's modules.
#ifndef QUILLBROOK_TFONT_INTERNAL_H
#define QUILLBROOK_TFONT_INTERNAL_H

#include <quillbrook/tfont.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

struct _FcConfig;

// One opened face. The bytes are the context's own copy; FreeType and HarfBuzz read from them.
struct TfontFont {
    std::vector<unsigned char> bytes;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;  // scaled to units per em: HarfBuzz positions in font units
    int unitsPerEm = 0;
    int ascender = 0, descender = 0, lineGap = 0;
};

// A glyph's geometry in font units, after its contours were united: the contour points come
// first, loop after loop (outer loops counter-clockwise, holes clockwise, y up); points the
// triangulator added follow them. Triangles are counter-clockwise.
struct TfontGlyphGeometry {
    std::vector<double> points;             // x, y pairs
    std::vector<unsigned int> loopStarts;   // first point of each loop, then the contour point count
    std::vector<unsigned int> triangles;    // 3 point indices each
    std::size_t bytes = 0;
};

struct TfontCacheEntry {
    TfontGlyphGeometry geometry;
    std::list<std::uint64_t>::iterator lru;
};

// Shaped glyph in the context's working arrays (output units, before line placement).
struct TfontShaped {
    unsigned int glyph;
    int font;
    unsigned int cluster;   // code point index in the text
    float advance, xOffset, yOffset;
    bool draw;              // false: a gap left for a missing character
    bool rightToLeft;
};

struct TfontContext {
    FT_Library library = nullptr;
    std::vector<TfontFont*> fonts;
    _FcConfig* fontconfig = nullptr;  // made on first use of a font name

    // Glyph cache, least recently used first in `lru`.
    std::unordered_map<std::uint64_t, TfontCacheEntry> cache;
    std::list<std::uint64_t> lru;
    std::size_t cacheBytes = 0;
    std::size_t cacheBudget = 0;
    unsigned long builds = 0, hits = 0;
    unsigned long drops = 0;     // entries dropped or the scratch glyph replaced: held pointers may be stale
    TfontGlyphGeometry scratch;  // a glyph too large to keep
    std::vector<const TfontGlyphGeometry*> meshGeometry;  // the layout's glyphs, as a mesh call found them

    // The last layout.
    bool hasLayout = false;
    TfontStyle layoutStyle{};
    std::vector<int> layoutFonts;
    std::vector<TfontGlyph> glyphs;
    std::vector<bool> glyphDrawn;
    std::vector<TfontLine> lines;
    std::vector<TfontCaret> carets;
    std::vector<unsigned int> missing;
};

// Glyphs are built at tolerances of quarter octaves, 2^(step / 4) font units, so that copies of a
// glyph at nearby sizes share one cache entry: the tolerance used for `toleranceFontUnits` (> 0)
// is the largest step not above it, between 2^(-1/4) (84 %) and all of it. Steps outside these
// bounds are clamped: 2^-30 of a unit is far under the union's grid, 2^30 flattens every curve
// to one chord.
constexpr int kMinToleranceStep = -120, kMaxToleranceStep = 120;
double tfontToleranceUsed(double toleranceFontUnits, int* step);

// The geometry of `glyph` in `font` with chords within `toleranceFontUnits` of the curves, from
// the cache or built now. Null when the glyph has no outline or cannot be built. The pointer
// stays valid until the next call.
const TfontGlyphGeometry* tfontGlyphGeometry(TfontContext* ctx, int font, unsigned int glyph,
                                             double toleranceFontUnits);

// Frees every cached glyph.
void tfontCacheClear(TfontContext* ctx);

// UTF-8 to code points: invalid sequences become U+FFFD, one for each maximal invalid part.
// offsets[i] is the byte offset of code point i.
void tfontDecodeUtf8(const char* text, std::size_t length, std::vector<std::uint32_t>* codePoints,
                     std::vector<std::uint32_t>* offsets);

// The tolerance of a style in font units of `font`.
double tfontToleranceInFontUnits(const TfontContext* ctx, const TfontStyle* style, int font);

#endif
