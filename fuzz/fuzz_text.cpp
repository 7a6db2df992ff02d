// fuzz_text.cpp - hostile font bytes and hostile text through the text engine: open from memory,
// shape, lay out, and mesh in all four styles with the caller's buffers sized exactly.
//
// Input: 8 style bytes, then the text (its length in bytes 6 and 7, little-endian, cut to what
// is left), then the font file (everything after the text):
//   0  size (low 4 bits: a table that holds zero, negative and NaN sizes) and face (bits 4-5)
//   1  wrap width in sixteenths of an em (0: none)
//   2  alignment (mod 5), direction (bits 3-4, mod 3), missing policy (bits 5-6, mod 3);
//      bit 7: the tolerance is in font units
//   3  tolerance: 0 the default, 255 NaN, else 2^((b - 128) / 8) in its units
//   4  letter spacing, signed, in sixteenths of an em
//   5  depth (low 3 bits: a table that holds invalid depths); bit 3: the font twice in the
//      chain; bit 4: a cache budget of 4 KiB (evictions between the two calls); bits 5-6: a
//      language; bit 7: a fixed script
// A style the header calls invalid must be refused with TFONT_INVALID; a valid one must lay out
// (or fail with TFONT_MISSING under that policy) into consistent records, and every mesh must
// come out of the two-call pattern with the counts it announced, every index naming a vertex,
// finite coordinates and glyph ranges that rise. The buffers are exactly the announced size, so
// AddressSanitizer sees any write past them.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <quillbrook/tfont.h>
#include "fuzz_support.h"

namespace {

// A broken promise names itself, then aborts (libFuzzer keeps the input).
[[noreturn]] void failed(int line, const char* what) {
    std::fprintf(stderr, "fuzz_text.cpp:%d: %s\n", line, what);
    std::abort();
}
#define REQUIRE(c) ((c) ? (void)0 : failed(__LINE__, #c))

bool finite(float v) { return std::isfinite(v); }

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kSizes[16] = {12, 1, 8, 16, 24, 48, 64, 100, 0.25f, 1000, 1e5f, 0.01f, 0, -4, kNaN, 1e7f};
const float kDepths[8] = {1, 0.5f, 100, 1e-3f, 2, 0, -1, kNaN};
const char* const kLanguages[4] = {nullptr, "ar", "hi", "zh-Hans"};

void checkLayout(const TfontLayout& L, std::size_t textLength, const int* chain, int chainLength,
                 unsigned int glyphsInFont) {
    REQUIRE(L.caretCount == textLength + 1 && L.carets && L.lineCount >= 1 && L.lines);
    unsigned int next = 0;
    for (unsigned int i = 0; i < L.lineCount; ++i) {
        const TfontLine& l = L.lines[i];
        REQUIRE(l.firstGlyph == next);
        next += l.glyphCount;
        REQUIRE(l.byteStart <= l.byteEnd && l.byteEnd <= textLength);
        REQUIRE(i == 0 || l.byteStart >= L.lines[i - 1].byteEnd);
        for (float v : {l.left, l.right, l.top, l.bottom, l.baseline, l.ascent, l.descent, l.advance})
            REQUIRE(finite(v));
    }
    REQUIRE(next == L.glyphCount && (L.glyphs || !L.glyphCount));
    for (unsigned int i = 0; i < L.glyphCount; ++i) {
        const TfontGlyph& g = L.glyphs[i];
        REQUIRE(g.line < L.lineCount && g.cluster < textLength);
        const TfontLine& l = L.lines[g.line];
        REQUIRE(i >= l.firstGlyph && i - l.firstGlyph < l.glyphCount);
        bool inChain = false;
        for (int k = 0; k < chainLength; ++k) inChain = inChain || g.font == chain[k];
        REQUIRE(inChain);
        REQUIRE(g.glyph == TFONT_NO_GLYPH || g.glyph == 0 || g.glyph < glyphsInFont);
        REQUIRE(finite(g.x) && finite(g.y) && finite(g.advance));
    }
    for (unsigned int i = 0; i < L.caretCount; ++i)
        REQUIRE(L.carets[i].line < L.lineCount && finite(L.carets[i].x));
    for (unsigned int i = 0; i < L.missingCount; ++i)
        REQUIRE(L.missing[i] <= 0x10FFFF);
    for (float v : {L.left, L.right, L.top, L.bottom}) REQUIRE(finite(v));
}

// The two-call pattern with buffers of exactly the announced size.
void checkMesh(TfontContext* ctx, int style, float depth, bool depthValid, unsigned int glyphCount) {
    const bool threeD = style == TFONT_MESH_SOLID_3D || style == TFONT_MESH_WIRE_3D;
    TfontMesh m;
    std::memset(&m, 0, sizeof m);
    int r = tfontLayoutMesh(ctx, style, depth, &m);
    if (threeD && !depthValid) {
        REQUIRE(r == TFONT_INVALID);
        return;
    }
    if (r == TFONT_OVERFLOW) return;
    REQUIRE(r == TFONT_SHORT || (r == TFONT_OK && !m.vertexCount && !m.indexCount));
    const unsigned int nv = m.vertexCount, ni = m.indexCount;
    const std::size_t dims = threeD ? 3 : 2;
    std::vector<float> positions(nv * dims), normals(style == TFONT_MESH_SOLID_3D ? nv * 3u : 0u);
    std::vector<TfontIndex> indices(ni);
    std::vector<unsigned int> first(glyphCount);
    m.positions = positions.empty() ? nullptr : positions.data();
    m.normals = normals.empty() ? nullptr : normals.data();
    m.indices = indices.empty() ? nullptr : indices.data();
    m.glyphFirstIndex = first.empty() ? nullptr : first.data();
    m.vertexCapacity = nv;
    m.indexCapacity = ni;
    m.glyphCapacity = glyphCount;
    REQUIRE(tfontLayoutMesh(ctx, style, depth, &m) == TFONT_OK);
    REQUIRE(m.vertexCount == nv && m.indexCount == ni);
    REQUIRE(ni % (style == TFONT_MESH_FILLED || style == TFONT_MESH_SOLID_3D ? 3 : 2) == 0);
    for (TfontIndex i : indices) REQUIRE(i < nv);
    for (float v : positions) REQUIRE(finite(v));
    for (float v : normals) REQUIRE(finite(v) && std::fabs(v) <= 1.0001f);
    for (unsigned int g = 0; g < glyphCount; ++g)
        REQUIRE(first[g] <= ni && (g == 0 || first[g] >= first[g - 1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzLastInputLoaded = 0;
    if (size < 8) return 0;
    const std::uint8_t* s = data;
    std::size_t textLength = static_cast<std::size_t>(s[6]) | static_cast<std::size_t>(s[7]) << 8;
    if (textLength > size - 8) textLength = size - 8;
    const char* text = reinterpret_cast<const char*>(data + 8);
    const std::uint8_t* font = data + 8 + textLength;
    const std::size_t fontLength = size - 8 - textLength;

    TfontContext* ctx = tfontCreate((s[5] & 0x10) ? 4096 : 0);
    REQUIRE(ctx);
    const int id = tfontAddMemory(ctx, fontLength ? font : nullptr, fontLength, (s[0] >> 4) & 3);
    fuzzLastInputLoaded = id >= 0;
    if (id < 0) {
        REQUIRE(id == TFONT_NO_FONT);
        tfontDestroy(ctx);
        return 0;
    }
    TfontMetrics metrics;
    REQUIRE(tfontGetMetrics(ctx, id, &metrics) == TFONT_OK && metrics.unitsPerEm > 0 &&
            metrics.glyphCount >= 0);

    const int chain[2] = {id, id};
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = chain;
    st.fontCount = (s[5] & 0x08) ? 2 : 1;
    st.size = kSizes[s[0] & 15];
    const bool sizeValid = std::isfinite(st.size) && st.size > 0 && st.size <= 1e6f;
    const float em = sizeValid ? st.size : 1;
    st.wrapWidth = static_cast<float>(s[1]) * em / 16;
    st.align = (s[2] & 7) % 5;
    st.direction = ((s[2] >> 3) & 3) % 3;
    st.missing = ((s[2] >> 5) & 3) % 3;
    st.toleranceUnits = (s[2] & 0x80) ? TFONT_TOLERANCE_FONT : TFONT_TOLERANCE_OUTPUT;
    st.tolerance = s[3] == 0 ? 0 : s[3] == 255 ? kNaN : std::exp2((s[3] - 128) / 8.0f);
    st.letterSpacing = static_cast<float>(static_cast<std::int8_t>(s[4])) * em / 16;
    st.language = kLanguages[(s[5] >> 5) & 3];
    st.script = (s[5] & 0x80) ? ('L' << 24 | 'a' << 16 | 't' << 8 | 'n') : 0;
    const bool styleValid = sizeValid && s[3] != 255;
    const float depth = kDepths[s[5] & 7];
    const bool depthValid = std::isfinite(depth) && depth > 0;

    TfontLayout L;
    const int r = tfontLayoutText(ctx, text, textLength, &st, &L);
    if (!styleValid) {
        REQUIRE(r == TFONT_INVALID);
    } else if (r == TFONT_MISSING) {
        REQUIRE(st.missing == TFONT_MISSING_FAIL && L.missingCount > 0 && L.glyphCount == 0);
    } else {
        REQUIRE(r == TFONT_OK);
        checkLayout(L, textLength, chain, st.fontCount, static_cast<unsigned int>(metrics.glyphCount));
        for (int style = TFONT_MESH_FILLED; style <= TFONT_MESH_WIRE_3D; ++style)
            checkMesh(ctx, style, depth, depthValid, L.glyphCount);
    }
    tfontDestroy(ctx);
    return 0;
}
