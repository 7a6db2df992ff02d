// tfont_layout.cpp - UTF-8 text to positioned glyphs in lines.
//
// Per paragraph: bidi levels (FriBiDi), a script per character (HarfBuzz's Unicode data, with
// common and inherited characters taking their neighbours' script), a font per character from
// the fallback chain, runs of equal level, script and font shaped by HarfBuzz with the whole
// paragraph as context, line breaks at the opportunities libunibreak finds (UAX #14), then each
// line's runs put in visual order (FriBiDi's reordering of the line) and aligned.
#include "tfont_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include <fribidi.h>
#include <linebreak.h>

namespace {

struct Run {
    unsigned int start, end;  // code point indices in the paragraph
    int font;
    bool rightToLeft;
    hb_script_t script;
    std::vector<TfontShaped> glyphs;  // HarfBuzz's order: visual within the run
};

struct LineDraft {
    std::size_t firstGlyph, glyphCount;
    float contentLeft, contentWidth, penEnd;
    unsigned int paragraphStart, start, end;  // code point indices: paragraph, line
    unsigned int byteStart, byteEnd;
    bool rightToLeft;
    float ascent, descent;
};

bool isSpace(std::uint32_t c) {
    return c == 0x20 || c == 0x09 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isParagraphEnd(std::uint32_t c) {
    return c == 0x0A || c == 0x0D || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Characters that never need a glyph of their own: they draw nothing, or HarfBuzz hides them.
bool needsNoGlyph(hb_unicode_funcs_t* uf, std::uint32_t c) {
    hb_unicode_general_category_t g = hb_unicode_general_category(uf, c);
    return g == HB_UNICODE_GENERAL_CATEGORY_CONTROL || g == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isMark(hb_unicode_funcs_t* uf, std::uint32_t c) {
    hb_unicode_general_category_t g = hb_unicode_general_category(uf, c);
    return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           g == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool weakScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

bool finite(float v) { return std::isfinite(v); }

struct Layouter {
    TfontContext* ctx;
    const TfontStyle* st;
    const std::vector<std::uint32_t>& cps;
    const std::vector<std::uint32_t>& offs;
    std::size_t textLength;
    Layouter(TfontContext* c, const TfontStyle* s, const std::vector<std::uint32_t>& cp,
             const std::vector<std::uint32_t>& of, std::size_t n)
        : ctx(c), st(s), cps(cp), offs(of), textLength(n) {}
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    hb_buffer_t* buf = nullptr;
    hb_language_t language;
    std::vector<LineDraft> drafts;
    std::vector<TfontShaped> shaped;     // all lines' glyphs in final order
    std::vector<float> penStart;         // pen x before each glyph in `shaped`
    std::vector<unsigned char> missingAt;  // per code point of the text
    bool anyMissing = false;

    float scaleOf(int font) const {
        return st->size / static_cast<float>(ctx->fonts[static_cast<std::size_t>(font)]->unitsPerEm);
    }
    bool hasGlyph(int font, std::uint32_t c) const {
        return FT_Get_Char_Index(ctx->fonts[static_cast<std::size_t>(font)]->face, c) != 0;
    }

    void paragraph(unsigned int ps, unsigned int pe, unsigned int byteEnd);
    void emitLine(unsigned int ps, const std::vector<Run>& runs, unsigned int ls, unsigned int le,
                  const std::vector<FriBidiCharType>& types, const std::vector<FriBidiLevel>& levels,
                  FriBidiParType base, unsigned int byteEnd, bool rtl);
};

void Layouter::paragraph(unsigned int ps, unsigned int pe, unsigned int byteEnd) {
    const unsigned int len = pe - ps;
    const std::uint32_t* p = cps.data() + ps;
    const int first = st->fonts[0];
    std::vector<FriBidiCharType> types(len);
    std::vector<FriBidiBracketType> brackets(len);
    std::vector<FriBidiLevel> levels(len);
    FriBidiParType base = st->direction == TFONT_DIRECTION_RTL   ? FRIBIDI_PAR_RTL
                          : st->direction == TFONT_DIRECTION_LTR ? FRIBIDI_PAR_LTR
                                                                 : FRIBIDI_PAR_ON;
    if (len) {
        fribidi_get_bidi_types(p, static_cast<FriBidiStrIndex>(len), types.data());
        fribidi_get_bracket_types(p, static_cast<FriBidiStrIndex>(len), types.data(), brackets.data());
        if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(),
                                                 static_cast<FriBidiStrIndex>(len), &base, levels.data()))
            std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
    }
    bool rtl = base == FRIBIDI_PAR_RTL || base == FRIBIDI_PAR_WRTL;

    // Scripts: a fixed one, or each character's own with the weak ones taking their
    // neighbours' (the preceding strong script, or the following one at the start).
    std::vector<hb_script_t> script(len);
    std::vector<bool> weak(len);
    for (unsigned int i = 0; i < len; ++i) {
        script[i] = hb_unicode_script(uf, p[i]);
        weak[i] = weakScript(script[i]);
    }
    if (st->script) {
        std::fill(script.begin(), script.end(), hb_script_from_iso15924_tag(st->script));
    } else {
        hb_script_t last = HB_SCRIPT_INVALID;
        for (unsigned int i = 0; i < len; ++i) {
            if (!weak[i]) last = script[i];
            else if (last != HB_SCRIPT_INVALID) script[i] = last;
        }
        unsigned int firstStrong = 0;
        while (firstStrong < len && weak[firstStrong]) ++firstStrong;
        for (unsigned int i = 0; i < firstStrong && firstStrong < len; ++i) script[i] = script[firstStrong];
    }

    // Fonts: the first of the chain that has the character; marks, joiners and selectors stay
    // with their base, and common characters stay with the font before them when it has them.
    std::vector<int> font(len, first);
    for (unsigned int i = 0; i < len; ++i) {
        std::uint32_t c = p[i];
        // A mark stays with its base's font when that font has it; elsewhere it goes down the
        // chain like any character (and is missing when no font has it).
        if (i > 0 && (needsNoGlyph(uf, c) || (isMark(uf, c) && hasGlyph(font[i - 1], c)))) {
            font[i] = font[i - 1];
            continue;
        }
        if (i > 0 && weak[i] && hasGlyph(font[i - 1], c)) {
            font[i] = font[i - 1];
            continue;
        }
        bool found = false;
        for (int k = 0; k < st->fontCount && !found; ++k)
            if (hasGlyph(st->fonts[k], c)) {
                font[i] = st->fonts[k];
                found = true;
            }
        if (!found && !needsNoGlyph(uf, c)) {
            missingAt[ps + i] = 1;
            anyMissing = true;
        }
    }
    if (anyMissing && st->missing == TFONT_MISSING_FAIL) return;

    // Runs, shaped in logical order.
    std::vector<Run> runs;
    for (unsigned int i = 0; i < len;) {
        unsigned int j = i + 1;
        while (j < len && levels[j] == levels[i] && script[j] == script[i] && font[j] == font[i]) ++j;
        Run r;
        r.start = i;
        r.end = j;
        r.font = font[i];
        r.rightToLeft = (levels[i] & 1) != 0;
        r.script = script[i];
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf32(buf, p, static_cast<int>(len), i, static_cast<int>(j - i));
        hb_buffer_set_direction(buf, r.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, r.script);
        hb_buffer_set_language(buf, language);
        hb_shape(ctx->fonts[static_cast<std::size_t>(r.font)]->hbFont, buf, nullptr, 0);
        unsigned int n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
        float s = scaleOf(r.font);
        const float advanceScale = st->advanceScale > 0 ? st->advanceScale : 1.0f;
        r.glyphs.resize(n);
        for (unsigned int k = 0; k < n; ++k) {
            TfontShaped& g = r.glyphs[k];
            g.glyph = info[k].codepoint;
            // A broken font's character map or substitutions may name a glyph past its glyph
            // count, which has no outline or metrics: it becomes .notdef.
            if (g.glyph >= static_cast<unsigned int>(ctx->fonts[static_cast<std::size_t>(r.font)]->face->num_glyphs))
                g.glyph = 0;
            g.font = r.font;
            g.cluster = info[k].cluster;
            g.advance = static_cast<float>(pos[k].x_advance) * s * advanceScale;
            g.xOffset = static_cast<float>(pos[k].x_offset) * s;
            g.yOffset = static_cast<float>(pos[k].y_offset) * s;
            g.rightToLeft = r.rightToLeft;
            g.draw = true;
            if (g.cluster < len && missingAt[ps + g.cluster] && g.glyph == 0) {
                if (st->missing == TFONT_MISSING_GAP) {
                    g.draw = false;
                } else {  // the first font's .notdef
                    g.font = first;
                }
            }
        }
        // Letter spacing after each cluster: after its last glyph in visual order.
        if (st->letterSpacing != 0)
            for (unsigned int k = 0; k < n; ++k)
                if (k + 1 == n || r.glyphs[k + 1].cluster != r.glyphs[k].cluster)
                    r.glyphs[k].advance += st->letterSpacing;
        runs.push_back(std::move(r));
        i = j;
    }

    // Advance per code point (a cluster's whole advance on its first code point), and where
    // clusters start (the only places a line may be cut without a break opportunity).
    std::vector<float> width(len, 0.0f);
    std::vector<bool> clusterStart(len, false);
    for (const Run& r : runs)
        for (const TfontShaped& g : r.glyphs)
            if (g.cluster < len) {
                width[g.cluster] += g.advance;
                clusterStart[g.cluster] = true;
            }

    // Lines.
    std::vector<std::pair<unsigned int, unsigned int>> lineRanges;
    if (st->wrapWidth > 0 && len > 0) {
        std::vector<char> brks(len);
        set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(p), len, st->language, brks.data());
        unsigned int ls = 0;
        long lastBreak = -1;  // a break is allowed after this code point
        float acc = 0, content = 0;
        for (unsigned int i = 0; i < len; ++i) {
            acc += width[i];
            if (!isSpace(p[i])) content = acc;
            if (content > st->wrapWidth && i > ls) {
                unsigned int cut = 0;
                if (lastBreak >= static_cast<long>(ls)) {
                    cut = static_cast<unsigned int>(lastBreak + 1);
                } else {
                    // No opportunity on the line: cut before this character's cluster.
                    unsigned int k = i;
                    while (k > ls && !clusterStart[k]) --k;
                    cut = k > ls ? k : i;
                }
                if (cut > ls && cut <= i) {
                    lineRanges.emplace_back(ls, cut);
                    ls = cut;
                    lastBreak = -1;
                    acc = content = 0;
                    for (unsigned int k = ls; k <= i; ++k) {
                        acc += width[k];
                        if (!isSpace(p[k])) content = acc;
                    }
                }
            }
            if (brks[i] == LINEBREAK_ALLOWBREAK && i + 1 < len) lastBreak = i;
        }
        lineRanges.emplace_back(ls, len);
    } else {
        lineRanges.emplace_back(0, len);
    }
    for (std::size_t l = 0; l < lineRanges.size(); ++l) {
        unsigned int le = lineRanges[l].second;
        unsigned int lineByteEnd = ps + le < pe ? offs[ps + le] : byteEnd;
        emitLine(ps, runs, lineRanges[l].first, le, types, levels, base, lineByteEnd, rtl);
    }
}

void Layouter::emitLine(unsigned int ps, const std::vector<Run>& runs, unsigned int ls,
                        unsigned int le, const std::vector<FriBidiCharType>& types,
                        const std::vector<FriBidiLevel>& levels, FriBidiParType base,
                        unsigned int byteEnd, bool rtl) {
    LineDraft d;
    d.firstGlyph = shaped.size();
    d.paragraphStart = ps;
    d.start = ls;
    d.end = le;
    d.byteStart = ps + ls < offs.size() ? offs[ps + ls] : static_cast<unsigned int>(textLength);
    if (ls == le) d.byteStart = std::min(d.byteStart, byteEnd);
    d.byteEnd = byteEnd;
    d.rightToLeft = rtl;
    d.ascent = d.descent = 0;

    // Visual order of the line's characters, then of its pieces of runs. Everything here is
    // sized by the line, not the paragraph, so a long wrapped paragraph costs linear time.
    const unsigned int count = le - ls;
    std::vector<FriBidiStrIndex> map(count);
    for (unsigned int i = 0; i < count; ++i) map[i] = static_cast<FriBidiStrIndex>(i);
    if (count) {
        std::vector<FriBidiLevel> lineLevels(levels.begin() + ls, levels.begin() + le);
        if (!fribidi_reorder_line(0, types.data() + ls, static_cast<FriBidiStrIndex>(count), 0, base,
                                  lineLevels.data(), nullptr, map.data()))
            for (unsigned int i = 0; i < count; ++i) map[i] = static_cast<FriBidiStrIndex>(i);
    }
    std::vector<unsigned int> visual(count, 0);
    for (unsigned int k = 0; k < count; ++k) visual[static_cast<std::size_t>(map[k])] = k;
    struct Piece {
        const Run* run;
        std::size_t first, last;  // glyphs of the run on this line
        unsigned int key;
    };
    std::vector<Piece> pieces;
    auto firstRun = std::lower_bound(runs.begin(), runs.end(), ls,
                                     [](const Run& r, unsigned int c) { return r.end <= c; });
    for (auto r = firstRun; r != runs.end() && r->start < le; ++r) {
        unsigned int key = 0xFFFFFFFFu;
        for (unsigned int c = std::max(r->start, ls); c < std::min(r->end, le); ++c)
            key = std::min(key, visual[c - ls]);
        // A run's clusters rise along its glyphs (fall, right to left): its glyphs on the line
        // are one stretch.
        const std::vector<TfontShaped>& gl = r->glyphs;
        std::size_t first = 0, last = 0;
        if (!r->rightToLeft) {
            first = static_cast<std::size_t>(std::lower_bound(gl.begin(), gl.end(), ls, [](const TfontShaped& g, unsigned int c) { return g.cluster < c; }) - gl.begin());
            last = static_cast<std::size_t>(std::lower_bound(gl.begin(), gl.end(), le, [](const TfontShaped& g, unsigned int c) { return g.cluster < c; }) - gl.begin());
        } else {
            first = static_cast<std::size_t>(std::lower_bound(gl.begin(), gl.end(), le, [](const TfontShaped& g, unsigned int c) { return g.cluster >= c; }) - gl.begin());
            last = static_cast<std::size_t>(std::lower_bound(gl.begin(), gl.end(), ls, [](const TfontShaped& g, unsigned int c) { return g.cluster >= c; }) - gl.begin());
        }
        pieces.push_back({&*r, first, last, key});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.key < b.key; });

    unsigned int trailing = le;
    while (trailing > ls && isSpace(cps[ps + trailing - 1])) --trailing;
    float pen = 0, trailingAdvance = 0;
    for (const Piece& pc : pieces)
        for (std::size_t k = pc.first; k < pc.last; ++k) {
            const TfontShaped& g = pc.run->glyphs[k];
            shaped.push_back(g);
            penStart.push_back(pen);
            pen += g.advance;
            if (g.cluster >= trailing) trailingAdvance += g.advance;
            const TfontFont* f = ctx->fonts[static_cast<std::size_t>(g.font)];
            d.ascent = std::max(d.ascent, static_cast<float>(f->ascender) * scaleOf(g.font));
            d.descent = std::max(d.descent, -static_cast<float>(f->descender) * scaleOf(g.font));
        }
    if (shaped.size() == d.firstGlyph) {
        const TfontFont* f = ctx->fonts[static_cast<std::size_t>(st->fonts[0])];
        d.ascent = static_cast<float>(f->ascender) * scaleOf(st->fonts[0]);
        d.descent = -static_cast<float>(f->descender) * scaleOf(st->fonts[0]);
    }
    d.glyphCount = shaped.size() - d.firstGlyph;
    d.penEnd = pen;
    d.contentWidth = pen - trailingAdvance;
    // Trailing spaces hang past the line's end: at the right of a left-to-right paragraph's
    // line, at the left of a right-to-left one's.
    d.contentLeft = rtl ? trailingAdvance : 0;
    drafts.push_back(d);
}

int validate(const TfontContext* ctx, const char* text, std::size_t length, const TfontStyle* st) {
    if (!ctx || !st || (!text && length) || length > TFONT_MAX_TEXT) return TFONT_INVALID;
    if (!st->fonts || st->fontCount < 1 || st->fontCount > TFONT_MAX_CHAIN) return TFONT_INVALID;
    for (int i = 0; i < st->fontCount; ++i)
        if (st->fonts[i] < 0 || st->fonts[i] >= static_cast<int>(ctx->fonts.size())) return TFONT_INVALID;
    if (!finite(st->size) || st->size <= 0 || st->size > 1e6f) return TFONT_INVALID;
    if (!finite(st->wrapWidth) || st->wrapWidth < 0) return TFONT_INVALID;
    if (!finite(st->lineSpacing) || st->lineSpacing < 0 || st->lineSpacing > 1e3f) return TFONT_INVALID;
    if (!finite(st->letterSpacing) || std::fabs(st->letterSpacing) > 1e6f) return TFONT_INVALID;
    if (!finite(st->advanceScale) || st->advanceScale < 0 || st->advanceScale > 1e3f) return TFONT_INVALID;
    if (!finite(st->tolerance) || st->tolerance < 0) return TFONT_INVALID;
    if (st->align < TFONT_ALIGN_LEFT || st->align > TFONT_ALIGN_END) return TFONT_INVALID;
    if (st->direction < TFONT_DIRECTION_AUTO || st->direction > TFONT_DIRECTION_RTL) return TFONT_INVALID;
    if (st->missing < TFONT_MISSING_GAP || st->missing > TFONT_MISSING_FAIL) return TFONT_INVALID;
    if (st->toleranceUnits != TFONT_TOLERANCE_OUTPUT && st->toleranceUnits != TFONT_TOLERANCE_FONT)
        return TFONT_INVALID;
    return TFONT_OK;
}

}  // namespace

extern "C" int tfontLayoutText(TfontContext* ctx, const char* text, size_t length,
                               const TfontStyle* style, TfontLayout* out) {
    if (!out) return TFONT_INVALID;
    std::memset(out, 0, sizeof *out);
    int v = validate(ctx, text, length, style);
    if (v != TFONT_OK) return v;
    ctx->hasLayout = false;
    ctx->glyphs.clear();
    ctx->glyphDrawn.clear();
    ctx->lines.clear();
    ctx->carets.clear();
    ctx->missing.clear();

    std::vector<std::uint32_t> cps, offs;
    tfontDecodeUtf8(text, length, &cps, &offs);
    Layouter L(ctx, style, cps, offs, length);
    L.language = style->language && *style->language ? hb_language_from_string(style->language, -1)
                                                      : hb_language_get_default();
    L.missingAt.assign(cps.size(), 0);
    L.buf = hb_buffer_create();
    if (!hb_buffer_allocation_successful(L.buf)) {
        hb_buffer_destroy(L.buf);
        return TFONT_NO_MEMORY;
    }
    // Paragraphs end at a line feed, CR, CR LF, NEL, U+2028 or U+2029 (and vertical tab or
    // form feed): each separator ends its line and takes no glyph.
    unsigned int n = static_cast<unsigned int>(cps.size());
    for (unsigned int ps = 0;;) {
        unsigned int j = ps;
        while (j < n && !isParagraphEnd(cps[j])) ++j;
        L.paragraph(ps, j, j < n ? offs[j] : static_cast<unsigned int>(length));
        if ((L.anyMissing && style->missing == TFONT_MISSING_FAIL) || j == n) break;
        // A text ending in a separator ends in an empty line.
        ps = j + ((j + 1 < n && cps[j] == 0x0D && cps[j + 1] == 0x0A) ? 2 : 1);
    }
    hb_buffer_destroy(L.buf);

    // Missing characters, each once, in text order.
    std::unordered_set<std::uint32_t> seen;
    for (unsigned int i = 0; i < n; ++i)
        if (L.missingAt[i] && seen.insert(cps[i]).second) ctx->missing.push_back(cps[i]);
    if (!ctx->missing.empty() && style->missing == TFONT_MISSING_FAIL) {
        out->missing = ctx->missing.data();
        out->missingCount = static_cast<unsigned int>(ctx->missing.size());
        return TFONT_MISSING;
    }

    // Alignment against the wrap width, or the widest line.
    const TfontFont* f0 = ctx->fonts[static_cast<std::size_t>(style->fonts[0])];
    float s0 = L.scaleOf(style->fonts[0]);
    float lineHeight = static_cast<float>(f0->ascender - f0->descender + f0->lineGap) * s0 *
                       (style->lineSpacing > 0 ? style->lineSpacing : 1.0f);
    float widest = 0;
    for (const LineDraft& d : L.drafts) widest = std::max(widest, d.contentWidth);
    float W = style->wrapWidth > 0 ? style->wrapWidth : widest;

    ctx->carets.assign(length + 1, TfontCaret{0, 0});
    ctx->glyphs.reserve(L.shaped.size());
    for (std::size_t li = 0; li < L.drafts.size(); ++li) {
        const LineDraft& d = L.drafts[li];
        int align = style->align;
        if (align == TFONT_ALIGN_START) align = d.rightToLeft ? TFONT_ALIGN_RIGHT : TFONT_ALIGN_LEFT;
        if (align == TFONT_ALIGN_END) align = d.rightToLeft ? TFONT_ALIGN_LEFT : TFONT_ALIGN_RIGHT;
        float left = align == TFONT_ALIGN_RIGHT    ? W - d.contentWidth
                     : align == TFONT_ALIGN_CENTER ? (W - d.contentWidth) / 2
                                                   : 0;
        float shift = left - d.contentLeft;
        float baseline = -static_cast<float>(li) * lineHeight;
        TfontLine line;
        line.left = left;
        line.right = left + d.contentWidth;
        line.baseline = baseline;
        line.ascent = d.ascent;
        line.descent = d.descent;
        line.top = baseline + d.ascent;
        line.bottom = baseline - d.descent;
        line.advance = d.contentWidth;
        line.firstGlyph = static_cast<unsigned int>(d.firstGlyph);
        line.glyphCount = static_cast<unsigned int>(d.glyphCount);
        line.byteStart = d.byteStart;
        line.byteEnd = d.byteEnd;
        line.rightToLeft = d.rightToLeft;
        ctx->lines.push_back(line);

        // Carets: each cluster's leading edge, for every byte of its code points.
        unsigned int lineCount = d.end - d.start;
        std::vector<float> lead(lineCount, 0.0f);
        std::vector<bool> has(lineCount, false);
        for (std::size_t k = d.firstGlyph; k < d.firstGlyph + d.glyphCount; ++k) {
            const TfontShaped& g = L.shaped[k];
            TfontGlyph out1;
            out1.x = L.penStart[k] + shift + g.xOffset;
            out1.y = baseline + g.yOffset;
            out1.advance = g.advance;
            out1.font = g.font;
            out1.glyph = g.draw ? g.glyph : TFONT_NO_GLYPH;
            unsigned int cp = d.paragraphStart + g.cluster;
            out1.cluster = cp < offs.size() ? offs[cp] : static_cast<unsigned int>(length);
            out1.line = static_cast<unsigned int>(li);
            ctx->glyphs.push_back(out1);
            unsigned int c = g.cluster - d.start;
            if (c >= lineCount) continue;
            float edge = g.rightToLeft ? L.penStart[k] + g.advance + shift : L.penStart[k] + shift;
            if (!has[c]) lead[c] = edge;
            else lead[c] = g.rightToLeft ? std::max(lead[c], edge) : std::min(lead[c], edge);
            has[c] = true;
        }
        float endEdge = d.rightToLeft ? shift : d.penEnd + shift;
        float last = d.rightToLeft ? d.penEnd + shift : shift;
        for (unsigned int c = 0; c < lineCount; ++c) {
            if (has[c]) last = lead[c];
            unsigned int cp = d.paragraphStart + d.start + c;
            unsigned int b0 = offs[cp];
            unsigned int b1 = cp + 1 < offs.size() ? offs[cp + 1] : static_cast<unsigned int>(length);
            for (unsigned int b = b0; b < b1 && b < length; ++b) ctx->carets[b] = TfontCaret{last, static_cast<unsigned int>(li)};
        }
        // The line's end, and the separator bytes after it, if any.
        std::size_t next = li + 1 < L.drafts.size() ? L.drafts[li + 1].byteStart : length + 1;
        for (std::size_t b = d.byteEnd; b < next && b <= length; ++b)
            ctx->carets[b] = TfontCaret{endEdge, static_cast<unsigned int>(li)};
    }

    out->glyphs = ctx->glyphs.data();
    out->glyphCount = static_cast<unsigned int>(ctx->glyphs.size());
    out->lines = ctx->lines.data();
    out->lineCount = static_cast<unsigned int>(ctx->lines.size());
    out->carets = ctx->carets.data();
    out->caretCount = static_cast<unsigned int>(ctx->carets.size());
    out->missing = ctx->missing.data();
    out->missingCount = static_cast<unsigned int>(ctx->missing.size());
    if (!ctx->lines.empty()) {
        out->left = ctx->lines[0].left;
        out->right = ctx->lines[0].right;
        out->top = ctx->lines[0].top;
        out->bottom = ctx->lines.back().bottom;
        for (const TfontLine& l : ctx->lines) {
            out->left = std::min(out->left, l.left);
            out->right = std::max(out->right, l.right);
        }
    }
    ctx->layoutStyle = *style;
    ctx->layoutFonts.assign(style->fonts, style->fonts + style->fontCount);
    ctx->layoutStyle.fonts = ctx->layoutFonts.data();
    ctx->layoutStyle.language = nullptr;
    ctx->hasLayout = true;
    return TFONT_OK;
}
