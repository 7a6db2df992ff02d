// Characters a font cannot draw: which ones count as missing (spaces and control codes never do),
// what code each gets under each policy, which glyph a box takes its size from, the one line per
// character that names them, and the box frame as a closed solid.
#include "missing_glyph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A Latin-1 font with glyphs for the printable ASCII codes and 'é', none for 'Ö' or DEL.
FontCoverage asciiFont() {
    FontCoverage font{};
    for (int c = 33; c < 127; ++c) {
        font.glyph[c] = true;
        font.width[c] = 1.0f;
    }
    font.glyph[0xE9] = true;
    return font;
}

std::string boxMarks(const MissingText& t) {
    std::string marks;
    for (bool b : t.boxed) marks += b ? 'x' : '.';
    return marks;
}

TEST(MissingGlyph, EachCharacterGetsTheCodeItsPolicyWants) {
    const CodePage latin1 = codepageLatin1();
    const struct {
        const char* text;
        MissingPolicy policy;
        std::string codes, boxed;
        std::vector<std::int32_t> missing;
        std::vector<bool> inCodePage;
    } cases[] = {
        {"Abé", MissingPolicy::box, "Ab\xE9", "...", {}, {}},
        // No glyph at its code: the drawers' own gap, or the stand-in '0' under a box.
        {"Österreich", MissingPolicy::gap, "\xD6sterreich", "..........", {0xD6}, {true}},
        {"Österreich", MissingPolicy::fail, "\xD6sterreich", "..........", {0xD6}, {true}},
        {"Österreich", MissingPolicy::box, "0sterreich", "x.........", {0xD6}, {true}},
        // Named once however often it stands in the text, each character in its own order.
        {"ÖaÖЖ", MissingPolicy::box, "0a00", "x.xx", {0xD6, 0x416}, {true, false}},
        // No code in the page: a code without a glyph (DEL here) stands in for it.
        {"AЖB", MissingPolicy::gap, "A\x7F" "B", "...", {0x416}, {false}},
        {"AЖB", MissingPolicy::box, "A0B", ".x.", {0x416}, {false}},
        // Spaces and control codes are the layout's own: never missing; an em space that the
        // page lacks is a space.
        {"a b\u00A0c\u2003d\te", MissingPolicy::fail, "a b\xA0" "c d\te", ".........", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MissingText got;
        std::string error;
        ASSERT_TRUE(missingEncodeText(latin1, c.text, asciiFont(), c.policy, &got, &error));
        EXPECT_EQ(got.codes, c.codes);
        EXPECT_EQ(boxMarks(got), c.boxed);
        EXPECT_EQ(got.missing, c.missing);
        EXPECT_EQ(got.inCodePage, c.inCodePage);
        EXPECT_EQ(got.gapCodes.size(), got.codes.size());
    }
    MissingText got;
    std::string error;
    EXPECT_FALSE(missingEncodeText(latin1, "h\xE9llo", asciiFont(), MissingPolicy::gap, &got,
                                   &error));
    EXPECT_EQ(error, "the text is not valid UTF-8 (byte 2)");
}

TEST(MissingGlyph, TheBoxTakesItsSizeFromADigitACapitalOrTheMedianGlyph) {
    FontCoverage font{};
    EXPECT_EQ(missingStandIn(font), -1);
    const struct {
        unsigned char code;
        float width;
    } glyphs[] = {{'a', 1.0f}, {'b', 3.0f}, {'c', 2.0f}, {0xE9, 9.0f}, {'H', 5.0f}, {'0', 0.5f}};
    const int expected[] = {'a', 'b', 'c', 'b', 'H', '0'};  // after each glyph is added
    for (std::size_t i = 0; i < std::size(glyphs); ++i) {
        font.glyph[glyphs[i].code] = true;
        font.width[glyphs[i].code] = glyphs[i].width;
        EXPECT_EQ(missingStandIn(font), expected[i]) << "with " << i + 1 << " glyphs";
    }
    // A font that draws nothing has nothing to take a box's size from: a gap it is.
    MissingText got;
    std::string error;
    ASSERT_TRUE(missingEncodeText(codepageLatin1(), "aÖ", FontCoverage{}, MissingPolicy::box, &got,
                                  &error));
    EXPECT_EQ(got.codes, "a\xD6");
    EXPECT_EQ(boxMarks(got), "..");
}

TEST(MissingGlyph, EachMissingCharacterIsNamedOnOneLine) {
    CodePage cp1251;
    std::string error;
    ASSERT_TRUE(codepageLoad("CP1251", &cp1251, &error)) << error;
    FontCoverage font{};
    font.glyph[0xC6] = true;  // Ж
    MissingText text;
    ASSERT_TRUE(missingEncodeText(cp1251, "ЖéЮéЮ", font, MissingPolicy::gap, &text, &error));
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    missingReport("tool", cp1251, text, stream);
    std::rewind(stream);
    std::string printed;
    for (int ch; (ch = std::fgetc(stream)) != EOF;) printed += static_cast<char>(ch);
    std::fclose(stream);
    EXPECT_EQ(printed,
              "tool: 'é' (U+00E9) has no glyph in this font: CP1251 has no code for it\n"
              "tool: 'Ю' (U+042E) has no glyph in this font\n");
}

TEST(MissingGlyph, TheBoxFrameIsAClosedOutwardSolidWithAHole) {
    const float z0 = 1.0f, z1 = 1.5f;
    const MissingBox box = missingBoxFrame(-0.4f, -0.2f, 0.6f, 1.0f);
    std::vector<float> soup;
    missingBoxSolid(box, z0, z1, &soup);
    ASSERT_EQ(soup.size(), 32u * 9u);
    // Closed and consistently wound: every directed edge once, and its reverse once.
    using Point = std::tuple<float, float, float>;
    std::map<std::pair<Point, Point>, int> edges;
    double volume = 0.0;
    for (std::size_t t = 0; t < soup.size(); t += 9) {
        const float* p = &soup[t];
        for (int k = 0; k < 3; ++k) {
            const float* a = p + 3 * k;
            const float* b = p + 3 * ((k + 1) % 3);
            ++edges[{Point(a[0], a[1], a[2]), Point(b[0], b[1], b[2])}];
        }
        volume += (p[0] * (p[4] * p[8] - p[5] * p[7]) - p[1] * (p[3] * p[8] - p[5] * p[6]) +
                   p[2] * (p[3] * p[7] - p[4] * p[6])) /
                  6.0;
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
    // Outward: positive volume, the outer rectangle's area less the hole's, times the depth.
    const double outer = 1.0 * 1.2;
    const double stroke = 0.1;  // a tenth of the shorter side
    const double hole = (1.0 - 2 * stroke) * (1.2 - 2 * stroke);
    EXPECT_NEAR(volume, (outer - hole) * (z1 - z0), 1e-5);
}

}  // namespace
