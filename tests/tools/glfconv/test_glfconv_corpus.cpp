// Fidelity over a corpus: every face of five Debian font packages, converted in four code pages
// wherever the face has the page's script, and scored glyph by glyph against FreeType's raster of
// the original (fidelity_score.h). Every glyph must reach WORST_ALLOWED and each face's median
// MEDIAN_ALLOWED; a code the face maps to an inked glyph is either converted or named in a note.
// ctest runs the cases in shards (GTEST_TOTAL_SHARDS), side by side.
#include "fidelity_score.h"
#include "glf_convert.h"
#include "test_platform.h"
#include "tool_output.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Intersection over union lies between 0 and 1, and the bound is inclusive: a glyph sharing 960
// pixels with its source out of 1000 covered by either one scores 0.96 and passes.
constexpr double WORST_ALLOWED = 0.96;
// Higher than the per-glyph floor, so a face whose glyphs all score 0.97 still fails. With an even
// count the upper middle decides: 0.97, 0.975, 0.98, 0.99 gives 0.98 and passes.
constexpr double MEDIAN_ALLOWED = 0.98;

struct Face {
    const char* package;
    const char* path;
};

// These folders must keep their trailing slash, because corpus() joins folder and file name
// without adding one.
const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/";
const char* const LIBERATION = "/usr/share/fonts/truetype/liberation/";
const char* const URW = "/usr/share/fonts/opentype/urw-base35/";
const char* const GARAMOND = "/usr/share/fonts/opentype/ebgaramond/";

// Two families may share a folder, as the two DejaVu packages do. The package name serves only to
// tell the reader of a skip message what to install.
struct Family {
    const char* package;
    const char* folder;
    std::vector<const char*> files;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A file added here becomes four more cases, one for each code page.
const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {"fonts-dejavu-core",
         DEJAVU,
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
          "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}},
        {"fonts-dejavu-extra",
         DEJAVU,
         {"DejaVuMathTeXGyre.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-ExtraLight.ttf",
          "DejaVuSans-Oblique.ttf", "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
          "DejaVuSansCondensed-BoldOblique.ttf", "DejaVuSansCondensed-Oblique.ttf",
          "DejaVuSansMono-BoldOblique.ttf", "DejaVuSansMono-Oblique.ttf",
          "DejaVuSerif-BoldItalic.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerifCondensed.ttf",
          "DejaVuSerifCondensed-Bold.ttf", "DejaVuSerifCondensed-BoldItalic.ttf",
          "DejaVuSerifCondensed-Italic.ttf"}},
        {"fonts-liberation",
         LIBERATION,
         {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
          "LiberationMono-BoldItalic.ttf", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
          "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf",
          "LiberationSansNarrow-Regular.ttf", "LiberationSansNarrow-Bold.ttf",
          "LiberationSansNarrow-Italic.ttf", "LiberationSansNarrow-BoldItalic.ttf",
          "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
          "LiberationSerif-BoldItalic.ttf"}},
        {"fonts-ebgaramond",
         GARAMOND,
         {"EBGaramond08-Regular.otf", "EBGaramond08-Italic.otf", "EBGaramond12-Regular.otf",
          "EBGaramond12-Italic.otf", "EBGaramond12-Bold.otf"}},
        {"fonts-urw-base35",
         URW,
         {"C059-Roman.otf",
          "C059-Italic.otf",
          "C059-Bold.otf",
          "C059-BdIta.otf",
          "D050000L.otf",
          "NimbusMonoPS-Regular.otf",
          "NimbusMonoPS-Italic.otf",
          "NimbusMonoPS-Bold.otf",
          "NimbusMonoPS-BoldItalic.otf",
          "NimbusRoman-Regular.otf",
          "NimbusRoman-Italic.otf",
          "NimbusRoman-Bold.otf",
          "NimbusRoman-BoldItalic.otf",
          "NimbusSans-Regular.otf",
          "NimbusSans-Italic.otf",
          "NimbusSans-Bold.otf",
          "NimbusSans-BoldItalic.otf",
          "NimbusSansNarrow-Regular.otf",
          "NimbusSansNarrow-Oblique.otf",
          "NimbusSansNarrow-Bold.otf",
          "NimbusSansNarrow-BoldOblique.otf",
          "P052-Roman.otf",
          "P052-Italic.otf",
          "P052-Bold.otf",
          "P052-BoldItalic.otf",
          "StandardSymbolsPS.otf",
          "URWBookman-Light.otf",
          "URWBookman-LightItalic.otf",
          "URWBookman-Demi.otf",
          "URWBookman-DemiItalic.otf",
          "URWGothic-Book.otf",
          "URWGothic-BookOblique.otf",
          "URWGothic-Demi.otf",
          "URWGothic-DemiOblique.otf",
          "Z003-MediumItalic.otf"}},
    };
    return all;
}

// One face in one code page. `path` opens the font, while `file` is the bare name used in
// messages, in the test name and in the temporary file name.
struct Case {
    std::string package, path, file, page;
};

// The page is the outermost loop, so neighbouring cases are different faces in the same page. The
// 78 files in four pages make 312 cases, listed whether or not the fonts are installed; the test
// itself skips absent ones.
std::vector<Case> corpus() {
    std::vector<Case> cases;
    for (const char* page : {"ISO-8859-1", "CP1251", "KOI8-R", "ISO-8859-7"})
        for (const Family& family : families())
            for (const char* file : family.files)
                cases.push_back({family.package, std::string(family.folder) + file, file, page});
    return cases;
}

bool fileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The codes of the page whose characters the face maps to a glyph with an outline, by FreeType
// alone; and how many of those are above 127, where the page's own script lives.
std::vector<int> inkedCodes(const std::string& path, const CodePage& page, int* above127,
                            int* pageAbove127) {
    std::vector<int> codes;
    *above127 = *pageAbove127 = 0;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return codes;
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            for (int code : glfCharacterCodes(page)) {
                // Counted before the glyph lookup, so this is the total the face is measured
                // against, including the codes it cannot draw.
                if (code > 127) ++*pageAbove127;
                const FT_UInt index =
                    FT_Get_Char_Index(face, static_cast<FT_ULong>(page.character[code]));
                // Index 0 is FreeType's missing glyph. FT_LOAD_NO_SCALE loads the outline in font
                // units, which works without setting a size first. An outline with no points, such
                // as a space, has no ink to convert and is not counted.
                if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 ||
                    face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
                    face->glyph->outline.n_points == 0)
                    continue;
                codes.push_back(code);
                if (code > 127) ++*above127;
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return codes;
}

class GlfConvertCorpus : public ::testing::TestWithParam<Case> {};

TEST_P(GlfConvertCorpus, EveryGlyphDrawsItsSource) {
    const Case& c = GetParam();
    if (!fileExists(c.path)) GTEST_SKIP() << c.path << " is not installed (" << c.package << ")";
    GlfOptions options;
    std::string error;
    ASSERT_TRUE(codepageLoad(c.page.c_str(), &options.codePage, &error)) << error;
    int above127 = 0, pageAbove127 = 0;
    // With 96 page codes above 127, a face drawing 47 is skipped (94 < 96) and one drawing 48 is
    // tested. If FreeType could not read the face, both counts are 0 and 0 < 0 does not skip, so
    // the conversion below still has to succeed.
    const std::vector<int> inked = inkedCodes(c.path, options.codePage, &above127, &pageAbove127);
    // A face has a page's script when it draws at least half of the page's codes above 127;
    // Latin-1 is asked of every face.
    if (c.page != "ISO-8859-1" && 2 * above127 < pageAbove127)
        GTEST_SKIP() << c.file << " draws " << above127 << " of the " << pageAbove127
                     << " codes of " << c.page << " above 127: not its script";

    GlfFont font;
    ASSERT_TRUE(glfConvertFont(c.path.c_str(), options, &font, &error)) << c.file << ": " << error;
    // Face and page are both in the name, so cases running side by side do not overwrite each
    // other's file.
    const std::string glf = qbtest::privateTempDir() + "/glfconv_corpus_" + c.file + "_" + c.page;
    const std::vector<unsigned char> bytes = glfEncodeFont(font);
    ASSERT_TRUE(toolWriteOutput(glf.c_str(), bytes.data(), bytes.size(), &error)) << error;
    // The scores come from the file just written, so encoding and loading are tested along with
    // the conversion. The file must stay until scoring is done.
    std::vector<GlyphScore> scores;
    ASSERT_TRUE(fidelityScoreFont(c.path.c_str(), font, glf, &scores, &error)) << error;
    std::remove(glf.c_str());

    // Every inked code is either a glyph of the font or named in a note as left out.
    std::string leftOut;
    for (int code : inked) {
        bool converted = false;
        for (const GlfGlyph& g : font.glyphs) converted = converted || g.code == code;
        if (converted) continue;
        bool noted = false;
        // The label must be followed by the end of the note, a space or a colon; otherwise "code
        // 17" would also match a note about "code 178".
        const std::string label = "code " + std::to_string(code);
        for (const std::string& note : font.notes)
            noted = noted || (note.compare(0, label.size(), label) == 0 &&
                              (note.size() == label.size() || note[label.size()] == ' ' ||
                               note[label.size()] == ':'));
        // A lost code does not stop the loop, so one run names them all, and `leftOut` lists noted
        // and lost codes alike.
        EXPECT_TRUE(noted) << c.file << " " << c.page << ": " << label << " lost in silence";
        leftOut += " " + std::to_string(code);
    }
    // An empty list would pass the per-glyph loop without checking anything, and it has no median.
    ASSERT_FALSE(scores.empty()) << c.file << " " << c.page;
    const double median = fidelityMedian(scores);
    // Printed before the thresholds are checked, so a failing face shows its figures too.
    std::printf("fidelity: %-36s %-10s %3zu glyphs  median %.4f  worst %s%s%s\n", c.file.c_str(),
                c.page.c_str(), scores.size(), median, fidelityWorst(scores, 1).c_str(),
                leftOut.empty() ? "" : "  left out:", leftOut.c_str());
    for (const GlyphScore& s : scores)
        EXPECT_GE(s.iou, WORST_ALLOWED) << c.file << " " << c.page << " code " << s.code;
    EXPECT_GE(median, MEDIAN_ALLOWED) << c.file << " " << c.page;
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique.
// "DejaVuSans-Bold.ttf" in ISO-8859-1 becomes "DejaVuSans_Bold_ISO_8859_1". The extension is
// dropped, so two files differing only in extension would clash.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_" + info.param.page;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Debian, GlfConvertCorpus, ::testing::ValuesIn(corpus()), caseName);

}  // namespace
