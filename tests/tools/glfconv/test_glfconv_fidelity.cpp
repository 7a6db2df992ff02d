// Fidelity of converted glyphs against FreeType's raster of the originals (fidelity_score.h): the
// shipped fonts and fresh conversions of the installed fonts they come from.
#include "fidelity_score.h"
#include "glf_convert.h"
#include "test_platform.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double WORST_ALLOWED = 0.96;
constexpr double MEDIAN_ALLOWED = 0.98;

bool fileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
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
        path = qbtest::privateTempDir() + "/glfconv_fidelity.glf";
        const std::vector<unsigned char> bytes = glfEncodeFont(font);
        ASSERT_TRUE(toolWriteOutput(path.c_str(), bytes.data(), bytes.size(), &error)) << error;
    }
    std::vector<GlyphScore> scores;
    ASSERT_TRUE(fidelityScoreFont(fontPath, font, path, &scores, &error)) << error;
    ASSERT_EQ(scores.size(), glfCharacterCodes(options.codePage).size());
    const double median = fidelityMedian(scores);
    std::printf("%s: %zu glyphs at %d px per cell unit, median IoU %.4f, worst: %s\n", label,
                scores.size(), FIDELITY_PIXELS_PER_UNIT, median, fidelityWorst(scores, 5).c_str());
    for (const GlyphScore& s : scores)
        EXPECT_GE(s.iou, WORST_ALLOWED) << label << " code " << s.code;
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
