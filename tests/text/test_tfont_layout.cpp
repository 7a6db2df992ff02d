// Layout: fonts opened every way, the fallback chain and its missing-character policies, line
// breaking at UAX #14 opportunities, alignment in both directions, line spacing from the font's
// metrics (checked against FreeType's), letter spacing, carets, and bad input.
#include "text_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

using textfix::Context;

struct Layout {
    int result;
    TfontLayout L;
};

TfontStyle styleFor(const int* fonts, int count, float size = 10) {
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = fonts;
    st.fontCount = count;
    st.size = size;
    return st;
}

Layout layout(TfontContext* ctx, const std::string& text, const TfontStyle& st) {
    Layout l;
    l.result = tfontLayoutText(ctx, text.data(), text.size(), &st, &l.L);
    return l;
}

// The source text of each line.
std::vector<std::string> lineTexts(const std::string& text, const TfontLayout& L) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < L.lineCount; ++i)
        out.push_back(text.substr(L.lines[i].byteStart, L.lines[i].byteEnd - L.lines[i].byteStart));
    return out;
}

std::vector<char> fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TextFonts, OpenByFileMemoryNameAndCollectionFace) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    TEXT_NEED_FONT(textfix::kCjk);
    Context t;
    int a = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    std::vector<char> bytes = fileBytes(textfix::kDejaVu);
    int b = tfontAddMemory(t.ctx, bytes.data(), bytes.size(), 0);
    bytes.assign(bytes.size(), 0);  // the context keeps its own copy
    int c = tfontAddName(t.ctx, "DejaVu Sans:bold");
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    ASSERT_EQ(c, 2);
    EXPECT_GE(tfontFaceCountOfFile(textfix::kCjk), 2);  // a collection
    int cjk1 = tfontAddFile(t.ctx, textfix::kCjk, 1);
    EXPECT_GE(cjk1, 0);
    EXPECT_EQ(tfontAddFile(t.ctx, textfix::kCjk, 99), TFONT_NO_FONT);

    // The file and memory fonts lay out the same; the bold face is wider.
    const std::string text = "Quillbrook";
    float width[3];
    for (int f = 0; f < 3; ++f) {
        TfontStyle st = styleFor(&f, 1);
        Layout l = layout(t.ctx, text, st);
        ASSERT_EQ(l.result, TFONT_OK);
        width[f] = l.L.right - l.L.left;
    }
    EXPECT_EQ(width[0], width[1]);
    EXPECT_GT(width[2], width[0] * 1.05f);
}

TEST(TextFonts, MetricsEqualFreeTypes) {
    const char* files[] = {textfix::kDejaVu, textfix::kGaramondOtf, textfix::kDeva};
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const char* file : files) {
        if (!textfix::exists(file)) {
            ADD_FAILURE() << "font not installed (scripts/deps.sh installs it): " << file;
            continue;
        }
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, file, 0, &face), 0);
        Context t;
        int f = tfontAddFile(t.ctx, file, 0);
        TfontMetrics m;
        ASSERT_EQ(tfontGetMetrics(t.ctx, f, &m), TFONT_OK);
        EXPECT_EQ(m.unitsPerEm, face->units_per_EM) << file;
        EXPECT_EQ(m.glyphCount, face->num_glyphs) << file;
        // HarfBuzz and FreeType read the same tables; FreeType's height is the line pitch.
        EXPECT_EQ(m.ascender - m.descender + m.lineGap, face->height) << file;

        // Two lines: the second baseline one line pitch (times the factor) below the first, and
        // each line's ascent and descent the font's, scaled.
        TfontStyle st = styleFor(&f, 1, 32);
        st.lineSpacing = 1.5f;
        Layout l = layout(t.ctx, "Ag\nAg", st);
        ASSERT_EQ(l.result, TFONT_OK);
        ASSERT_EQ(l.L.lineCount, 2u);
        float s = 32.0f / face->units_per_EM;
        EXPECT_NEAR(l.L.lines[0].baseline, 0, 1e-4);
        EXPECT_NEAR(l.L.lines[1].baseline, -1.5f * face->height * s, 1e-3) << file;
        EXPECT_NEAR(l.L.lines[0].ascent, static_cast<float>(m.ascender) * s, 1e-3);
        EXPECT_NEAR(l.L.lines[0].descent, static_cast<float>(-m.descender) * s, 1e-3);
        EXPECT_NEAR(l.L.top, l.L.lines[0].ascent, 1e-3);
        EXPECT_NEAR(l.L.bottom, l.L.lines[1].baseline - l.L.lines[1].descent, 1e-3);
        // The advance of a glyph is FreeType's unhinted advance.
        ASSERT_EQ(FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE), 0);
        EXPECT_NEAR(l.L.glyphs[0].advance, static_cast<float>(face->glyph->advance.x) * s, 1e-3) << file;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

// The line of many scripts from a chain of four fonts: every character from a font that has
// it, nothing missing.
TEST(TextFallback, ManyScriptsFromAChain) {
    const char* files[] = {textfix::kDejaVu, textfix::kCjk, textfix::kArabic, textfix::kDeva};
    for (const char* f : files) TEXT_NEED_FONT(f);
    Context t;
    int fonts[4];
    for (int i = 0; i < 4; ++i) fonts[i] = tfontAddFile(t.ctx, files[i], 0);
    const std::string text =
        "Quillbrook, \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
        "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1, "
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7, "
        "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87, \xE4\xBD\xA0\xE5\xA5\xBD";
    TfontStyle st = styleFor(fonts, 4);
    Layout l = layout(t.ctx, text, st);
    ASSERT_EQ(l.result, TFONT_OK);
    EXPECT_EQ(l.L.missingCount, 0u);
    std::size_t deva = text.find("\xE0\xA4\xA8"), cjk = text.find("\xE4\xBD\xA0");
    bool sawDeva = false, sawCjk = false;
    for (unsigned int i = 0; i < l.L.glyphCount; ++i) {
        const TfontGlyph& g = l.L.glyphs[i];
        EXPECT_NE(g.glyph, 0u) << "a .notdef at byte " << g.cluster;
        if (g.cluster >= deva && g.cluster < deva + 18) {
            EXPECT_EQ(g.font, fonts[3]);
            sawDeva = true;
        }
        if (g.cluster >= cjk) {
            EXPECT_EQ(g.font, fonts[1]);
            sawCjk = true;
        }
        if (g.cluster < 10) {
            EXPECT_EQ(g.font, fonts[0]);
        }
    }
    EXPECT_TRUE(sawDeva && sawCjk);
    // The line is one line, left to right, its Hebrew and Arabic words reversed in place.
    EXPECT_EQ(l.L.lineCount, 1u);
    for (unsigned int i = 1; i < l.L.glyphCount; ++i) EXPECT_GE(l.L.glyphs[i].x + 1e-3f, l.L.glyphs[i - 1].x - 5);
}

TEST(TextFallback, MissingCharacterPolicies) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    // U+10FFFD (private use) and U+1F99C: no DejaVu face has them.
    const std::string text = "a\xF4\x8F\xBF\xBD" "b\xF0\x9F\xA6\x9C\xF4\x8F\xBF\xBD";
    TfontStyle st = styleFor(&f, 1);
    struct Case {
        int policy;
        int result;
        unsigned int glyphs;
        unsigned int missingGlyph;
    } cases[] = {
        {TFONT_MISSING_GAP, TFONT_OK, 5, TFONT_NO_GLYPH},
        {TFONT_MISSING_NOTDEF, TFONT_OK, 5, 0},
        {TFONT_MISSING_FAIL, TFONT_MISSING, 0, 0},
    };
    for (const Case& c : cases) {
        st.missing = c.policy;
        Layout l = layout(t.ctx, text, st);
        EXPECT_EQ(l.result, c.result) << c.policy;
        ASSERT_EQ(l.L.missingCount, 2u) << c.policy;
        EXPECT_EQ(l.L.missing[0], 0x10FFFDu);
        EXPECT_EQ(l.L.missing[1], 0x1F99Cu);
        ASSERT_EQ(l.L.glyphCount, c.glyphs) << c.policy;
        if (c.glyphs) {
            EXPECT_EQ(l.L.glyphs[1].glyph, c.missingGlyph);
            EXPECT_GT(l.L.glyphs[1].advance, 0) << "a gap as wide as .notdef";
            EXPECT_EQ(l.L.glyphs[2].cluster, 5u);
        }
    }
    // A gap draws nothing, a .notdef draws a box.
    st.missing = TFONT_MISSING_GAP;
    layout(t.ctx, "\xF4\x8F\xBF\xBD", st);
    EXPECT_EQ(textfix::meshOf(t.ctx, TFONT_MESH_FILLED, 0).indices.size(), 0u);
    st.missing = TFONT_MISSING_NOTDEF;
    layout(t.ctx, "\xF4\x8F\xBF\xBD", st);
    EXPECT_GT(textfix::meshOf(t.ctx, TFONT_MESH_FILLED, 0).indices.size(), 0u);
}

TEST(TextUtf8, InvalidSequencesBecomeReplacementCharacters) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    TfontStyle st = styleFor(&f, 1);
    struct Case {
        std::string bytes;
        unsigned int replacements;
    } cases[] = {
        {"\xC3\x28", 1},          // a lead byte without its continuation
        {"\xE2\x82", 1},          // truncated at the end
        {"\xF0\x9F\x98", 1},      // truncated four-byte sequence
        {"\xFF\xFE", 2},          // never valid
        {"\xC0\xAF", 2},          // overlong
        {"\xED\xA0\x80", 3},      // a surrogate
        {"\xF4\x90\x80\x80", 4},  // beyond U+10FFFF
        {std::string("a\0b", 3), 0},
    };
    for (const Case& c : cases) {
        Layout l = layout(t.ctx, c.bytes, st);
        ASSERT_EQ(l.result, TFONT_OK);
        unsigned int fffd = 0;
        TfontMetrics m;
        tfontGetMetrics(t.ctx, f, &m);
        for (unsigned int i = 0; i < l.L.glyphCount; ++i)
            if (l.L.glyphs[i].cluster < c.bytes.size() &&
                static_cast<unsigned char>(c.bytes[l.L.glyphs[i].cluster]) >= 0x80)
                ++fffd;
        EXPECT_EQ(fffd, c.replacements) << "case with " << c.bytes.size() << " bytes";
        EXPECT_EQ(l.L.caretCount, c.bytes.size() + 1);
        EXPECT_EQ(l.L.missingCount, 0u);  // DejaVu has U+FFFD
    }
}

// Breaks at UAX #14 opportunities, measured with the engine's own advances.
TEST(TextLines, WrapsAtLineBreakOpportunities) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    TEXT_NEED_FONT(textfix::kCjk);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    int cjk = tfontAddFile(t.ctx, textfix::kCjk, 0);
    int chain[2] = {f, cjk};
    auto width = [&](const std::string& s) {
        TfontStyle st = styleFor(chain, 2);
        Layout l = layout(t.ctx, s, st);
        return l.L.lines[0].advance;
    };
    struct Case {
        std::string text;
        std::string firstLine;  // the widest first line that must fit
        std::vector<std::string> lines;
    } cases[] = {
        {"The quick brown fox jumps over the lazy dog", "The quick brown",
         {"The quick brown ", "fox jumps over ", "the lazy dog"}},
        {"state-of-the-art design", "state-of-the-", {"state-of-the-", "art design"}},
        {"price 100\xC2\xA0km now", "price 100", {"price ", "100\xC2\xA0km ", "now"}},  // none at NBSP
        {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C", "\xE4\xBD\xA0\xE5\xA5\xBD",
         {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xB8\x96\xE7\x95\x8C"}},  // between ideographs
        {"Hello (world) again", "Hello (world)", {"Hello (world) ", "again"}},
        {"Supercalifragilistic", "Supercali", {"Supercali", "fragilisti", "c"}},  // no opportunity: cut
    };
    for (const Case& c : cases) {
        TfontStyle st = styleFor(chain, 2);
        st.wrapWidth = width(c.firstLine) + 0.01f;
        Layout l = layout(t.ctx, c.text, st);
        ASSERT_EQ(l.result, TFONT_OK);
        if (c.text == "Supercalifragilistic") {
            // Cut where the width runs out: every line but the last fits, and no text is lost.
            std::vector<std::string> got = lineTexts(c.text, l.L);
            std::string joined;
            for (const std::string& s : got) joined += s;
            EXPECT_EQ(joined, c.text);
            for (unsigned int i = 0; i < l.L.lineCount; ++i) EXPECT_LE(l.L.lines[i].advance, st.wrapWidth);
            EXPECT_GE(l.L.lineCount, 2u);
            continue;
        }
        EXPECT_EQ(lineTexts(c.text, l.L), c.lines) << c.text;
        for (unsigned int i = 0; i < l.L.lineCount; ++i) EXPECT_LE(l.L.lines[i].advance, st.wrapWidth);
    }
    // Explicit line feeds, CR LF and a final line feed.
    TfontStyle st = styleFor(chain, 2);
    const std::string text = "one\r\ntwo\n\nthree\n";
    Layout l = layout(t.ctx, text, st);
    EXPECT_EQ(lineTexts(text, l.L), (std::vector<std::string>{"one", "two", "", "three", ""}));
}

TEST(TextLines, AlignmentInBothDirections) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    const std::string ltr = "left to right words here", rtl = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    struct Case {
        const std::string* text;
        int align;
        char side;  // 'l' left edge at 0, 'r' right edge at the width, 'c' centred
    } cases[] = {
        {&ltr, TFONT_ALIGN_LEFT, 'l'},  {&ltr, TFONT_ALIGN_RIGHT, 'r'}, {&ltr, TFONT_ALIGN_CENTER, 'c'},
        {&ltr, TFONT_ALIGN_START, 'l'}, {&ltr, TFONT_ALIGN_END, 'r'},   {&rtl, TFONT_ALIGN_START, 'r'},
        {&rtl, TFONT_ALIGN_END, 'l'},   {&rtl, TFONT_ALIGN_LEFT, 'l'},  {&rtl, TFONT_ALIGN_CENTER, 'c'},
    };
    const float W = 300;
    for (const Case& c : cases) {
        TfontStyle st = styleFor(&f, 1, 24);
        st.wrapWidth = W;
        st.align = c.align;
        Layout l = layout(t.ctx, *c.text, st);
        ASSERT_EQ(l.result, TFONT_OK);
        ASSERT_EQ(l.L.lineCount, 1u);
        const TfontLine& line = l.L.lines[0];
        EXPECT_EQ(line.rightToLeft, c.text == &rtl);
        if (c.side == 'l') {
            EXPECT_NEAR(line.left, 0, 1e-3) << c.align;
        }
        if (c.side == 'r') {
            EXPECT_NEAR(line.right, W, 1e-3) << c.align;
        }
        if (c.side == 'c') {
            EXPECT_NEAR((line.left + line.right) / 2, W / 2, 1e-3) << c.align;
        }
        // The glyphs lie on the line's box.
        EXPECT_NEAR(l.L.glyphs[0].x, line.left, 1.5f);
    }
    // A wrapped right-to-left paragraph: each line ends at the right, trailing spaces hanging.
    TfontStyle st = styleFor(&f, 1, 24);
    st.wrapWidth = 90;
    st.align = TFONT_ALIGN_START;
    Layout l = layout(t.ctx, rtl + " " + rtl, st);
    ASSERT_GE(l.L.lineCount, 2u);
    for (unsigned int i = 0; i < l.L.lineCount; ++i) EXPECT_NEAR(l.L.lines[i].right, 90, 1e-3);
}

TEST(TextLines, LetterSpacingAndCarets) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    TfontStyle st = styleFor(&f, 1, 20);
    Layout plain = layout(t.ctx, "abc", st);
    float w0 = plain.L.lines[0].advance;
    st.letterSpacing = 2;
    Layout spaced = layout(t.ctx, "abc", st);
    EXPECT_NEAR(spaced.L.lines[0].advance, w0 + 6, 1e-3);
    EXPECT_NEAR(spaced.L.glyphs[2].x - spaced.L.glyphs[1].x, spaced.L.glyphs[1].advance, 1e-3);

    // Left to right: each byte's caret at its glyph's left edge, the last after the line.
    st.letterSpacing = 0;
    const std::string text = "a\xC3\xA9z";  // a, é (two bytes), z
    Layout l = layout(t.ctx, text, st);
    ASSERT_EQ(l.L.caretCount, 5u);
    EXPECT_NEAR(l.L.carets[0].x, 0, 1e-4);
    EXPECT_NEAR(l.L.carets[1].x, l.L.glyphs[1].x, 1e-3);
    EXPECT_EQ(l.L.carets[2].x, l.L.carets[1].x);  // the second byte of é
    EXPECT_NEAR(l.L.carets[3].x, l.L.glyphs[2].x, 1e-3);
    EXPECT_NEAR(l.L.carets[4].x, l.L.lines[0].right, 1e-3);
    // Right to left: the first byte's caret at the right edge, the end at the left.
    const std::string heb = "\xD7\x90\xD7\x91";
    l = layout(t.ctx, heb, st);
    EXPECT_NEAR(l.L.carets[0].x, l.L.lines[0].right, 1e-3);
    EXPECT_GT(l.L.carets[0].x, l.L.carets[2].x);
    EXPECT_NEAR(l.L.carets[4].x, l.L.lines[0].left, 1e-3);
    // Carets of a second line name it.
    l = layout(t.ctx, "ab\ncd", st);
    EXPECT_EQ(l.L.carets[3].line, 1u);
    EXPECT_EQ(l.L.carets[2].line, 0u);  // the line feed ends the first line
}

// A factor on the shaped advances, kerning included (AV, AW, AY pairs), before letter spacing;
// zero (a style zeroed without tfontStyleInit) means 1.
TEST(TextLines, AdvanceScaleMultipliesTheKernedAdvances) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    TfontStyle st = styleFor(&f, 1, 20);
    EXPECT_EQ(st.advanceScale, 1.0f);
    const std::string text = "AVAWAY";
    Layout plain = layout(t.ctx, text, st);
    ASSERT_EQ(plain.result, TFONT_OK);
    std::vector<float> x0, a0;
    for (unsigned int k = 0; k < plain.L.glyphCount; ++k) {
        x0.push_back(plain.L.glyphs[k].x);
        a0.push_back(plain.L.glyphs[k].advance);
    }
    st.advanceScale = 1.5f;
    st.letterSpacing = 2;
    Layout wide = layout(t.ctx, text, st);
    ASSERT_EQ(wide.L.glyphCount, x0.size());
    for (unsigned int k = 0; k < wide.L.glyphCount; ++k) {
        EXPECT_NEAR(wide.L.glyphs[k].advance, 1.5f * a0[k] + 2, 1e-3) << k;
        EXPECT_NEAR(wide.L.glyphs[k].x, 1.5f * x0[k] + 2.0f * static_cast<float>(k), 1e-3) << k;
    }
    st.advanceScale = 0;
    st.letterSpacing = 0;
    Layout zero = layout(t.ctx, text, st);
    EXPECT_NEAR(zero.L.lines[0].advance, plain.L.lines[0].advance, 1e-4);
}

TEST(TextInput, BadArgumentsAndFonts) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    TfontLayout L;
    struct Case {
        const char* what;
        void (*change)(TfontStyle*);
    } cases[] = {
        {"zero size", [](TfontStyle* s) { s->size = 0; }},
        {"negative size", [](TfontStyle* s) { s->size = -3; }},
        {"NaN size", [](TfontStyle* s) { s->size = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite size", [](TfontStyle* s) { s->size = std::numeric_limits<float>::infinity(); }},
        {"NaN tolerance", [](TfontStyle* s) { s->tolerance = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative tolerance", [](TfontStyle* s) { s->tolerance = -1; }},
        {"negative width", [](TfontStyle* s) { s->wrapWidth = -1; }},
        {"NaN letter spacing", [](TfontStyle* s) { s->letterSpacing = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative advance scale", [](TfontStyle* s) { s->advanceScale = -1; }},
        {"NaN advance scale", [](TfontStyle* s) { s->advanceScale = std::numeric_limits<float>::quiet_NaN(); }},
        {"no fonts", [](TfontStyle* s) { s->fontCount = 0; }},
        {"too many fonts", [](TfontStyle* s) { s->fontCount = TFONT_MAX_CHAIN + 1; }},
        {"unknown alignment", [](TfontStyle* s) { s->align = 9; }},
        {"unknown policy", [](TfontStyle* s) { s->missing = -1; }},
    };
    for (const Case& c : cases) {
        TfontStyle st = styleFor(&f, 1);
        c.change(&st);
        EXPECT_EQ(tfontLayoutText(t.ctx, "abc", 3, &st, &L), TFONT_INVALID) << c.what;
    }
    (void)nan;
    (void)inf;
    TfontStyle st = styleFor(&f, 1);
    int unknown = 7;
    TfontStyle bad = styleFor(&unknown, 1);
    EXPECT_EQ(tfontLayoutText(t.ctx, "abc", 3, &bad, &L), TFONT_INVALID);
    EXPECT_EQ(tfontLayoutText(t.ctx, nullptr, 3, &st, &L), TFONT_INVALID);
    EXPECT_EQ(tfontLayoutText(t.ctx, "abc", TFONT_MAX_TEXT + 1u, &st, &L), TFONT_INVALID);
    EXPECT_EQ(tfontLayoutText(nullptr, "abc", 3, &st, &L), TFONT_INVALID);
    // No layout: no mesh.
    Context fresh;
    EXPECT_EQ(textfix::meshOf(fresh.ctx, TFONT_MESH_FILLED, 0).result, TFONT_INVALID);
    // An empty text: one empty line.
    ASSERT_EQ(tfontLayoutText(t.ctx, "", 0, &st, &L), TFONT_OK);
    EXPECT_EQ(L.lineCount, 1u);
    EXPECT_EQ(L.glyphCount, 0u);
    EXPECT_EQ(L.caretCount, 1u);

    // Files that are not fonts, truncated fonts, a missing file, names that match nothing.
    std::vector<char> bytes = fileBytes(textfix::kDejaVu);
    const std::size_t cuts[] = {0, 12, 100, 1000, bytes.size() / 2};
    for (std::size_t cut : cuts) {
        int id = tfontAddMemory(t.ctx, bytes.data(), cut, 0);
        if (id < 0) {
            EXPECT_EQ(id, TFONT_NO_FONT) << cut;
            continue;
        }
        // FreeType may accept a font cut after its tables' headers: it must still lay out.
        TfontStyle cs = styleFor(&id, 1);
        EXPECT_GE(tfontLayoutText(t.ctx, "Hello", 5, &cs, &L), TFONT_MISSING) << cut;
        textfix::meshOf(t.ctx, TFONT_MESH_SOLID_3D, 1);
    }
    const char junk[] = "this is not a font at all, just some text of a reasonable length.....";
    EXPECT_EQ(tfontAddMemory(t.ctx, junk, sizeof junk, 0), TFONT_NO_FONT);
    EXPECT_EQ(tfontAddFile(t.ctx, "/nonexistent/font.ttf", 0), TFONT_NO_FONT);
    EXPECT_EQ(tfontAddFile(t.ctx, "/", 0), TFONT_NO_FONT);
    EXPECT_EQ(tfontAddName(t.ctx, ""), TFONT_NOT_FOUND);
    EXPECT_EQ(tfontAddFile(t.ctx, textfix::kDejaVu, -1), TFONT_NO_FONT);
}

// A megabyte of text: laid out and meshed in linear time, with the counts it needs.
TEST(TextInput, MegabyteString) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    std::string text;
    while (text.size() < (1u << 20)) text += "word\xD7\x90\xD7\x91 12, ";
    TfontStyle st = styleFor(&f, 1, 12);
    st.wrapWidth = 400;
    Layout l = layout(t.ctx, text, st);
    ASSERT_EQ(l.result, TFONT_OK);
    EXPECT_GT(l.L.lineCount, 1000u);
    EXPECT_EQ(l.L.caretCount, text.size() + 1);
    textfix::Mesh m = textfix::meshOf(t.ctx, TFONT_MESH_FILLED, 0);
    EXPECT_EQ(m.result, TFONT_OK);
    EXPECT_GT(m.indices.size(), 1000000u);
}

}  // namespace
