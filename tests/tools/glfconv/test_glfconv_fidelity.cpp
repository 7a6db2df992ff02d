// Fidelity of converted glyphs: each glyph is drawn filled through the vector font library into a
// Mesa offscreen buffer at 256 pixels per cell unit, FreeType rasterises the original outline of
// the character its code means in the font's code page (monochrome, no hinting) at the same scale
// and position, and the two inks are compared by intersection over union.
#include "glf_convert.h"
#include "osmesa_context.h"
#include "tool_output.h"
#include <quillbrook/vfont.h>

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int PIXELS_PER_UNIT = 256;
constexpr int CANVAS = 2 * PIXELS_PER_UNIT + 16;  // the cell plus a margin
constexpr int ORIGIN = CANVAS / 2;
constexpr double WORST_ALLOWED = 0.95;
constexpr double MEDIAN_ALLOWED = 0.98;

struct Score {
    int code;
    double iou;
};

bool fileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The ink of one glyph as the library draws it: white on black, row 0 at the bottom.
std::vector<bool> libraryInk(const OffscreenContext& context, int slot, int code) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(ORIGIN, ORIGIN, 0);
    glScalef(PIXELS_PER_UNIT, PIXELS_PER_UNIT, 1);
    vfontDrawSolidSymbolInFont(slot, static_cast<char>(code));
    const std::vector<unsigned char> rgb = context.readRGB();
    std::vector<bool> ink(static_cast<size_t>(CANVAS) * CANVAS);
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = rgb[3 * i] > 127;
    return ink;
}

// The ink of the same glyph as FreeType's monochrome rasteriser draws the original outline, placed
// by the converter's scale, baseline and ink-box centre; row 0 at the bottom.
std::vector<bool> freetypeInk(FT_Library library, FT_Face face, const GlfFont& font,
                              const GlfGlyph& glyph) {
    std::vector<bool> ink(static_cast<size_t>(CANVAS) * CANVAS);
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(glyph.character));
    if (index == 0) return ink;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return ink;
    const FT_Outline& src = face->glyph->outline;
    FT_Outline placed;
    if (FT_Outline_New(library, static_cast<FT_UInt>(src.n_points), src.n_contours, &placed) != 0)
        return ink;
    const double pixels = font.scale * PIXELS_PER_UNIT;
    for (int i = 0; i < src.n_points; ++i) {
        // 26.6 fixed point pixels from the bitmap's bottom-left corner
        placed.points[i].x = std::lround(
            64.0 * (ORIGIN + (static_cast<double>(src.points[i].x) - glyph.inkCentreX) * pixels));
        placed.points[i].y = std::lround(
            64.0 * (ORIGIN + (static_cast<double>(src.points[i].y) - font.centreY) * pixels));
        placed.tags[i] = src.tags[i];
    }
    std::copy(src.contours, src.contours + src.n_contours, placed.contours);
    // The fill rule comes from the original; the owner bit keeps FT_Outline_Done freeing the copy.
    placed.flags = (src.flags & ~FT_OUTLINE_OWNER) | FT_OUTLINE_OWNER;

    std::vector<unsigned char> bits(static_cast<size_t>((CANVAS + 7) / 8) * CANVAS);
    FT_Bitmap bitmap{};
    bitmap.rows = CANVAS;
    bitmap.width = CANVAS;
    bitmap.pitch = (CANVAS + 7) / 8;
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    const bool drawn = FT_Outline_Get_Bitmap(library, &placed, &bitmap) == 0;
    FT_Outline_Done(library, &placed);
    if (!drawn) return ink;
    for (int row = 0; row < CANVAS; ++row)
        for (int x = 0; x < CANVAS; ++x)
            if (bits[static_cast<size_t>(row * bitmap.pitch + x / 8)] & (0x80 >> (x % 8)))
                ink[static_cast<size_t>((CANVAS - 1 - row) * CANVAS + x)] = true;
    return ink;
}

double intersectionOverUnion(const std::vector<bool>& a, const std::vector<bool>& b) {
    long both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 0.0 : static_cast<double>(both) / static_cast<double>(either);
}

// Converts `fontPath` in the code page (ISO-8859-1 when none is named), loads the result (or
// `glfPath` when given) through the library, and scores every glyph. Prints the worst glyphs and
// the median.
void checkFidelity(const char* fontPath, const std::string& glfPath, const char* label,
                   const char* encoding = nullptr) {
    GlfOptions options;
    std::string error;
    if (encoding) {
        ASSERT_TRUE(codepageLoad(encoding, &options.codePage, &error)) << error;
    }
    GlfFont font;
    ASSERT_TRUE(glfConvertFont(fontPath, options, &font, &error)) << error;
    std::string path = glfPath;
    if (path.empty()) {
        path = ::testing::TempDir() + "glfconv_fidelity.glf";
        const std::vector<unsigned char> bytes = glfEncodeFont(font);
        ASSERT_TRUE(toolWriteOutput(path.c_str(), bytes.data(), bytes.size(), &error)) << error;
    }

    OffscreenContext context(CANVAS, CANVAS);
    ASSERT_TRUE(context.ok()) << "no OSMesa context";
    vfontInit();
    const int slot = vfontLoad(path.c_str());
    ASSERT_GE(slot, 0) << "the library could not load " << path;

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, fontPath, 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);

    std::vector<Score> scores;
    for (const GlfGlyph& glyph : font.glyphs)
        scores.push_back(
            {glyph.code, intersectionOverUnion(libraryInk(context, slot, glyph.code),
                                               freetypeInk(library, face, font, glyph))});
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    vfontClose();

    ASSERT_EQ(scores.size(), glfCharacterCodes(options.codePage).size());
    std::sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) {
        return a.iou < b.iou || (a.iou == b.iou && a.code < b.code);
    });
    const double median = scores[scores.size() / 2].iou;
    std::printf("%s: %zu glyphs at %d px per cell unit, median IoU %.4f, worst:", label,
                scores.size(), PIXELS_PER_UNIT, median);
    for (size_t i = 0; i < 5; ++i)
        std::printf(" %d%s%c%s %.4f", scores[i].code, scores[i].code < 127 ? " '" : "",
                    scores[i].code < 127 ? static_cast<char>(scores[i].code) : ' ',
                    scores[i].code < 127 ? "'" : "", scores[i].iou);
    std::printf("\n");
    for (const Score& s : scores) EXPECT_GE(s.iou, WORST_ALLOWED) << label << " code " << s.code;
    EXPECT_GE(median, MEDIAN_ALLOWED) << label;
}

TEST(GlfConvertFidelity, EBGaramond) {
    const char* path = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
    if (!fileExists(path)) GTEST_SKIP() << path << " is not installed (fonts-ebgaramond)";
    // The shipped file is what the demonstrator loads; it equals a fresh conversion (test_glfconv).
    checkFidelity(path, QB_SOURCE_DIR "/fonts/garamond1.glf", "EB Garamond 12 Regular");
}

TEST(GlfConvertFidelity, DejaVuSans) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fileExists(path)) GTEST_SKIP() << path << " is not installed (fonts-dejavu-core)";
    checkFidelity(path, "", "DejaVu Sans");
}

// Cyrillic glyphs meet the Latin bar: the CP1251 font is checked as it ships, and it equals a
// fresh conversion (test_glfconv).
TEST(GlfConvertFidelity, DejaVuSansCp1251) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fileExists(path)) GTEST_SKIP() << path << " is not installed (fonts-dejavu-core)";
    checkFidelity(path, QB_SOURCE_DIR "/fonts/dejavusans-cp1251.glf", "DejaVu Sans CP1251",
                  "CP1251");
}

}  // namespace
