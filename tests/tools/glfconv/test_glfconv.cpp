// Tests of the ".glf" converter: polygon clean-up, crossing insertion and triangulation on small
// fixtures, conversion errors, simplification, the structure of every converted glyph, and the
// shipped fonts/garamond1.glf against a fresh conversion of the installed font.
#include "glf_convert.h"
#include "glf_geometry.h"
#include "test_platform.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Both source fonts belong to the system and may be absent. Tests that convert them skip in that
// case, while the check of the shipped file's structure runs without them.
const char* const GARAMOND = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Tests by opening for reading, so a file without read permission counts as absent and its test is
// skipped.
bool fileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A file that cannot be opened gives an empty vector and no error; it is up to the caller's checks
// to notice.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Expects x0 < x1 and y0 < y1. Swapping a pair would reverse the direction, and with it the sign
// of the area.
GridContour square(long long x0, long long y0, long long x1, long long y1) {
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};  // clockwise
}

// Twice the area covered by the triangles, kept as an integer so that tests can compare it
// exactly. square(0, 0, 10, 10) gives two triangles of -100 each and so 200. Overlapping triangles
// would be counted twice, so a match with the union's area also shows that they do not overlap.
long long area2(const std::vector<GridContour>& contours, const std::vector<int>& triangles) {
    std::vector<GridPoint> points;
    // Triangle indices count through all contours joined end to end, so the points are laid out
    // the same way here.
    for (const GridContour& k : contours) points.insert(points.end(), k.begin(), k.end());
    long long sum = 0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const long long a = orient2(points[static_cast<size_t>(triangles[t])],
                                    points[static_cast<size_t>(triangles[t + 1])],
                                    points[static_cast<size_t>(triangles[t + 2])]);
        // Zero is allowed: a triangle with its three corners on one line has no direction.
        EXPECT_LE(a, 0) << "triangle " << t / 3 << " is counter-clockwise";
        sum -= a;
    }
    return sum;
}

// The expected contours are compared point by point, so the start point and the order must survive
// the clean-up. In the second case seven points become four: two repeats go, and so does (0, 4),
// which lies between (0, 0) and (0, 9). Input without three real corners must come out empty.
TEST(GlfGeometry, CleanContourDropsRepeatsAndStraightPoints) {
    struct Case {
        const char* what;
        GridContour in;
        GridContour out;
    } cases[] = {
        {"closing point repeated", {{0, 0}, {0, 9}, {9, 9}, {0, 0}}, {{0, 0}, {0, 9}, {9, 9}}},
        {"repeats and a point on an edge",
         {{0, 0}, {0, 0}, {0, 4}, {0, 9}, {9, 9}, {9, 9}, {9, 0}},
         {{0, 0}, {0, 9}, {9, 9}, {9, 0}}},
        {"spike back along an edge", {{0, 0}, {0, 9}, {0, 12}, {9, 9}}, {{0, 0}, {0, 12}, {9, 9}}},
        {"all on one line", {{0, 0}, {3, 3}, {9, 9}}, {}},
        {"two points", {{0, 0}, {5, 5}, {0, 0}}, {}},
    };
    for (const Case& c : cases) {
        GridContour k = c.in;
        cleanContour(k);
        // Fatal, since the loop below indexes both contours by the same i.
        ASSERT_EQ(k.size(), c.out.size()) << c.what;
        for (size_t i = 0; i < k.size(); ++i)
            EXPECT_TRUE(k[i] == c.out[i]) << c.what << " point " << i;
    }
}

// Overlapping contours (a cedilla crossing its letter) must meet at shared vertices before the
// tessellator sees them; otherwise it invents vertices that belong to no outline.
TEST(GlfGeometry, CrossingContoursAreSplitAndFillTheirUnion) {
    // A crossing adds a point to both edges that meet there. The two squares cross at (5, 10) and
    // (10, 5), so 4 points, and cover 100 + 100 - 25 = 175. A corner lying on another edge adds
    // one point to that edge only. The bow tie crosses itself at (5, 5), which enters its single
    // contour twice, and leaves two triangles of 25.
    struct Case {
        const char* what;
        std::vector<GridContour> contours;
        int added;         // points insertCrossings adds
        bool rawInvents;   // the unsplit contours make the tessellator invent vertices
        // 0 means that the area is not checked.
        long long union2;  // twice the area of the union
    } cases[] = {
        {"two squares crossing", {square(0, 0, 10, 10), square(5, 5, 15, 15)}, 4, true, 2 * 175},
        {"a corner touching an edge",
         {square(0, 0, 10, 10), {{10, 5}, {15, 10}, {15, 0}}},
         1,
         false,
         2 * 100 + 50},
        {"edges overlapping along a line",
         {square(0, 0, 10, 10), square(10, 2, 20, 8)},
         2,
         false,
         2 * 160},
        {"apart", {square(0, 0, 10, 10), square(20, 0, 30, 10)}, 0, false, 2 * 200},
        {"a bow tie crossing itself", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 2, true, 2 * 50},
        // Crossings rounded to the grid at (3, 0) and (4, 10); (5, 0) exact; the square's corner
        // (10, 10) lies on the triangle's edge. The rounded area is not checked.
        {"crossing off the grid", {square(0, 0, 10, 10), {{3, -4}, {4, 13}, {11, 12}}}, 7, true, 0},
    };
    for (const Case& c : cases) {
        // insertCrossings changes the contours in place, so it works on a copy; the unsplit ones
        // are still needed for the check that they fail.
        std::vector<GridContour> k = c.contours;
        std::vector<int> triangles;
        int zero = 0;
        std::string error;
        if (c.rawInvents) {
            EXPECT_FALSE(triangulate(c.contours, false, &triangles, &zero, &error)) << c.what;
            EXPECT_NE(error.find("outside the outlines"), std::string::npos)
                << c.what << ": " << error;
        }
        EXPECT_EQ(insertCrossings(k), c.added) << c.what;
        // Rounding a crossing to the grid bends the edges slightly, which can make them meet
        // others. Nothing left to add shows that the first call went on until no such meeting
        // remained.
        EXPECT_EQ(insertCrossings(k), 0) << c.what << ": a second pass finds more";
        ASSERT_TRUE(triangulate(k, false, &triangles, &zero, &error)) << c.what << ": " << error;
        const long long filled = area2(k, triangles);
        if (c.union2 > 0) {
            EXPECT_EQ(filled, c.union2) << c.what;
        }
        // Counted after the insertion, because the triangles may refer to the added points as
        // well.
        size_t vertexCount = 0;
        for (const GridContour& contour : k) vertexCount += contour.size();
        for (int index : triangles) EXPECT_LT(static_cast<size_t>(index), vertexCount) << c.what;
    }
}

// Edges that cross one another multiply the points from one sweep to the next: a hostile outline
// of a few hundred points kept the sweeps busy for hours. Past a count no record can hold the
// sweeps stop, which changes nothing for a glyph that fits.
TEST(GlfGeometry, CrossingInsertionStopsPastItsPointLimit) {
    static_assert(GLF_CROSSING_MAX_POINTS >= GLF_MAX_COUNT, "a glyph that fits is never cut short");
    const std::vector<GridContour> squares = {square(0, 0, 10, 10), square(5, 5, 15, 15)};
    struct Case {
        // The two squares have 8 points. A limit of 7 is passed from the start, so nothing is
        // added. At 8 all four crossings still go in, which makes 12 points: the limit decides
        // whether a sweep begins and does not cut one short.
        std::size_t maxPoints;
        int added;
    } cases[] = {{7, 0}, {8, 4}, {12, 4}};
    for (const Case& c : cases) {
        std::vector<GridContour> k = squares;
        EXPECT_EQ(insertCrossings(k, c.maxPoints), c.added) << c.maxPoints;
        if (c.added == 0) {
            // Stopping at once must leave the contours exactly as they came.
            EXPECT_TRUE(k == squares) << c.maxPoints;
        }
    }
}

TEST(GlfGeometry, FillRuleDecidesNestedContours) {
    // Two nested squares running the same way: a hole only under the even-odd rule.
    const std::vector<GridContour> nested{square(0, 0, 30, 30), square(10, 10, 20, 20)};
    std::vector<int> triangles;
    int zero = 0;
    std::string error;
    ASSERT_TRUE(triangulate(nested, false, &triangles, &zero, &error)) << error;
    EXPECT_EQ(area2(nested, triangles), 2 * 900);
    ASSERT_TRUE(triangulate(nested, true, &triangles, &zero, &error)) << error;
    EXPECT_EQ(area2(nested, triangles), 2 * 800);
}

TEST(GlfConvert, ReportsUnreadableInputAndUnwritableOutput) {
    const std::string dir = qbtest::privateTempDir() + "/";
    const std::string notFont = dir + "glfconv_not_a_font.ttf";
    {
        std::ofstream out(notFont, std::ios::binary);
        out << "this is not a font";
    }
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {dir + "glfconv_missing.ttf", "cannot open"},
        {notFont, "is not a font"},
        {dir, "not a font"},  // a directory
    };
    for (const Case& c : cases) {
        GlfFont font;
        std::string error;
        EXPECT_FALSE(glfConvertFont(c.path.c_str(), GlfOptions{}, &font, &error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    }

    GlfOptions longName;
    longName.name = std::string(97, 'n');
    GlfFont font;
    std::string error;
    EXPECT_FALSE(glfConvertFont(notFont.c_str(), longName, &font, &error));
    EXPECT_NE(error.find("96 bytes"), std::string::npos) << error;

    const std::string unwritable = dir + "glfconv_no_such_dir/out.glf";
    EXPECT_FALSE(toolWriteOutput(unwritable.c_str(), "GLF", 3, &error));
    EXPECT_EQ(error, "no such folder");
    EXPECT_FALSE(fileExists(unwritable.c_str()));
}

// ---- whole fonts ----

struct GlfRecord {
    // Four single bytes in the file, so each is at most 255. There are v points, t triangles and k
    // contours.
    int code, v, t, k;
    // Two floats per point, x then y.
    std::vector<float> xy;
    // Three point indices per triangle, and for each contour the index of its last point.
    std::vector<unsigned char> triangles, ends;
};

// An independent reader of the file format, strict about every length.
bool parseGlf(const std::vector<unsigned char>& bytes, std::vector<GlfRecord>* records,
              std::string* why) {
    // The header takes 128 bytes, starts with "GLF" and holds the number of records in byte 99.
    // The size is tested first so that both reads stay inside the buffer.
    if (bytes.size() < 128 || std::memcmp(bytes.data(), "GLF", 3) != 0) {
        *why = "bad header";
        return false;
    }
    const int n = bytes[99];
    size_t at = 128;
    for (int r = 0; r < n; ++r) {
        // Each length is checked before the bytes are read: first the record's four-byte head,
        // then the body whose size the head gives.
        if (at + 4 > bytes.size()) {
            *why = "record " + std::to_string(r) + " truncated";
            return false;
        }
        GlfRecord g{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3], {}, {}, {}};
        at += 4;
        // 8 bytes per point, 3 per triangle and 1 per contour. A square with v = 4, t = 2 and k =
        // 1 needs 32 + 6 + 1 = 39.
        const size_t need =
            8 * static_cast<size_t>(g.v) + 3 * static_cast<size_t>(g.t) + static_cast<size_t>(g.k);
        if (at + need > bytes.size()) {
            *why = "record " + std::to_string(r) + " truncated";
            return false;
        }
        for (int i = 0; i < 2 * g.v; ++i, at += 4) {
            // Puts the little-endian bytes together by shifting, so the result does not depend on
            // the machine's own byte order; memcpy then reinterprets the bits as a float.
            const std::uint32_t bits = static_cast<std::uint32_t>(bytes[at]) |
                                       static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                                       static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                                       static_cast<std::uint32_t>(bytes[at + 3]) << 24;
            float f;
            std::memcpy(&f, &bits, 4);
            g.xy.push_back(f);
        }
        g.triangles.assign(bytes.begin() + static_cast<long>(at),
                           bytes.begin() + static_cast<long>(at) + 3 * g.t);
        // The parts follow one another without padding, points, triangles, contour ends, so `at`
        // must move past each before the next is taken.
        at += 3 * static_cast<size_t>(g.t);
        g.ends.assign(bytes.begin() + static_cast<long>(at),
                      bytes.begin() + static_cast<long>(at) + g.k);
        at += static_cast<size_t>(g.k);
        records->push_back(std::move(g));
    }
    // The records must end exactly where the file does; a wrong count in the header shows up here
    // as leftover bytes.
    if (at != bytes.size()) {
        *why = std::to_string(bytes.size() - at) + " bytes after the last record";
        return false;
    }
    return true;
}

// Every glyph well formed for the loader and drawers, in the cell, centred on its ink box, with
// clockwise outer contours and triangles; one code per record, ascending, all codes present.
// Returns the number of zero-area triangles.
int expectWellFormedFont(const std::vector<unsigned char>& bytes, const char* label,
                         const CodePage& page = codepageLatin1()) {
    int zeroArea = 0;
    std::vector<GlfRecord> records;
    std::string why;
    EXPECT_TRUE(parseGlf(bytes, &records, &why)) << label << ": " << why;
    // The expected codes come from the code page, so a glyph that is missing, extra or out of
    // order is found by comparing position by position.
    const std::vector<int> codes = glfCharacterCodes(page);
    EXPECT_EQ(records.size(), codes.size()) << label;
    // The loop indexes both lists by r. No count of triangles can be -1, so a caller comparing the
    // result with the converter's total fails as well.
    if (records.size() != codes.size()) return -1;
    // The start values lie outside the cell, which runs from -1 to 1, so the first glyph replaces
    // them.
    float bottom = 10, top = -10, widest = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        const GlfRecord& g = records[r];
        SCOPED_TRACE(std::string(label) + " code " + std::to_string(g.code));
        EXPECT_EQ(g.code, codes[r]);
        EXPECT_GT(g.t, 0);
        EXPECT_GT(g.k, 0);
        // An empty glyph has no last contour end and no extremes, so the checks below cannot be
        // made on it.
        if (g.v == 0 || g.k == 0) continue;
        for (unsigned char index : g.triangles) EXPECT_LT(index, g.v);
        // Strictly rising ends mean that no contour is empty and none overlaps the next.
        for (int i = 1; i < g.k; ++i)
            EXPECT_LT(g.ends[static_cast<size_t>(i) - 1], g.ends[static_cast<size_t>(i)]);
        // The last contour must end at the last point; otherwise some points would belong to no
        // contour.
        EXPECT_EQ(g.ends.back(), g.v - 1);
        float minX = 10, maxX = -10, minY = 10, maxY = -10;
        for (int i = 0; i < g.v; ++i) {
            const float x = g.xy[2 * static_cast<size_t>(i)],
                        y = g.xy[2 * static_cast<size_t>(i) + 1];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        EXPECT_GE(minX, -1.0f);
        EXPECT_LE(maxX, 1.0f);
        EXPECT_GE(minY, -1.0f);
        EXPECT_LE(maxY, 1.0f);
        // The origin is the centre of the exact ink box; flattening may cut a curve's extreme
        // by up to the tolerance on either side.
        EXPECT_NEAR(minX + maxX, 0.0f, 2 * GLF_DEFAULT_TOLERANCE + 1e-6);
        // Collected over the whole font, because the scale is checked once at the end and not for
        // each glyph.
        bottom = std::min(bottom, minY);
        top = std::max(top, maxY);
        widest = std::max(widest, maxX - minX);

        // Both sums are twice the area, so they can be compared without halving. The contour sum
        // is signed: clockwise outlines count as negative and holes, running the other way, take
        // some of that back.
        double contourArea = 0, triangleArea = 0;
        int first = 0;
        for (unsigned char end : g.ends) {
            for (int i = first; i <= end; ++i) {
                // The last point of a contour joins back to its first.
                const int j = i == end ? first : i + 1;
                contourArea += static_cast<double>(g.xy[2 * static_cast<size_t>(i)]) *
                                   g.xy[2 * static_cast<size_t>(j) + 1] -
                               static_cast<double>(g.xy[2 * static_cast<size_t>(j)]) *
                                   g.xy[2 * static_cast<size_t>(i) + 1];
            }
            // The next contour starts right after this one's last point.
            first = end + 1;
        }
        for (size_t t = 0; t < g.triangles.size(); t += 3) {
            const float* a = &g.xy[2 * static_cast<size_t>(g.triangles[t])];
            const float* b = &g.xy[2 * static_cast<size_t>(g.triangles[t + 1])];
            const float* c = &g.xy[2 * static_cast<size_t>(g.triangles[t + 2])];
            // Twice the triangle's signed area, negative for clockwise. The differences are taken
            // in double so that float rounding cannot turn a flat triangle into a thin one.
            const double cross =
                (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[1]) - a[1]) -
                (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(c[0]) - a[0]);
            EXPECT_LE(cross, 0.0) << "triangle " << t / 3;
            if (cross == 0.0) ++zeroArea;  // exact: grid coordinates have at most 21 bits
            triangleArea -= cross;
        }
        EXPECT_LT(contourArea, 0.0) << "outer contours must run clockwise";
        // Without overlapping contours the triangles cover exactly what the contours enclose.
        EXPECT_LE(triangleArea, -contourArea * (1 + 1e-6));
        // Where contours overlap, the contour sum counts the shared part twice and the triangles
        // only once. Two 10 by 10 squares sharing 25 give 175 against 200, a ratio of 0.875; up to
        // a fifth may be lost this way.
        EXPECT_GT(triangleArea, -contourArea * 0.8);
    }
    // One scale for the whole font: the tallest span or the widest glyph fills the cell.
    EXPECT_NEAR(std::max(top - bottom, widest), 2.0f, 4 * GLF_DEFAULT_TOLERANCE) << label;
    return zeroArea;
}

// The converter's own count of flat triangles. Tests compare it with the count
// expectWellFormedFont makes from the encoded bytes, so the two check each other.
int reportedZeroArea(const GlfFont& font) {
    int sum = 0;
    for (const GlfGlyph& g : font.glyphs) sum += g.zeroAreaTriangles;
    return sum;
}

TEST(GlfConvert, ShippedGaramondMatchesAFreshConversion) {
    if (!fileExists(GARAMOND)) GTEST_SKIP() << GARAMOND << " is not installed (fonts-ebgaramond)";
    GlfFont font;
    std::string error;
    ASSERT_TRUE(glfConvertFont(GARAMOND, GlfOptions{}, &font, &error)) << error;
    const std::vector<unsigned char> fresh = glfEncodeFont(font);
    EXPECT_EQ(expectWellFormedFont(fresh, "Garamond"), reportedZeroArea(font));
    const std::vector<unsigned char> shipped = readFile(QB_SOURCE_DIR "/fonts/garamond1.glf");
    ASSERT_FALSE(shipped.empty()) << "fonts/garamond1.glf is missing";
    // With both ends given, mismatch stops at the end of the shorter sequence. A file that is a
    // mere prefix of the other would therefore show no difference, which is why the sizes are
    // compared too.
    const auto diff = std::mismatch(fresh.begin(), fresh.end(), shipped.begin(), shipped.end());
    EXPECT_TRUE(fresh.size() == shipped.size() && diff.first == fresh.end())
        << "sizes " << fresh.size() << " and " << shipped.size() << ", first difference at byte "
        << (diff.first - fresh.begin());
}

TEST(GlfConvert, ShippedGaramondIsWellFormed) {
    const std::vector<unsigned char> shipped = readFile(QB_SOURCE_DIR "/fonts/garamond1.glf");
    ASSERT_FALSE(shipped.empty()) << "fonts/garamond1.glf is missing";
    expectWellFormedFont(shipped, "garamond1.glf");
    // The font's name follows the three letters of the signature and is read up to its zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&shipped[3])), "EB Garamond 12 Regular");
}

TEST(GlfConvert, DejaVuSansConvertsWellFormedAndRepeatably) {
    if (!fileExists(DEJAVU)) GTEST_SKIP() << DEJAVU << " is not installed (fonts-dejavu-core)";
    GlfFont first, second;
    std::string error;
    ASSERT_TRUE(glfConvertFont(DEJAVU, GlfOptions{}, &first, &error)) << error;
    ASSERT_TRUE(glfConvertFont(DEJAVU, GlfOptions{}, &second, &error)) << error;
    const std::vector<unsigned char> bytes = glfEncodeFont(first);
    // Two separate conversions must encode to the same bytes; the comparisons of shipped fonts
    // with fresh ones rest on this.
    EXPECT_TRUE(bytes == glfEncodeFont(second));
    // DejaVu's straight stems carry collinear points, so there are flat triangles to count.
    const int zeroArea = expectWellFormedFont(bytes, "DejaVuSans");
    // Makes sure that the comparison of the two counts below is not just 0 against 0.
    EXPECT_GT(zeroArea, 0);
    EXPECT_EQ(zeroArea, reportedZeroArea(first));
}

// Each code gets the glyph of the character it means in the code page: in CP1251, 0xC0 is the
// Cyrillic А, which DejaVu Sans draws exactly like the Latin A (and unlike À, U+00C0), and 0xE6
// is ж. Undefined codes (0x98) and the no-break space (0xA0) get none.
TEST(GlfConvert, CodesAreDrawnFromTheirCodePagesCharacters) {
    if (!fileExists(DEJAVU)) GTEST_SKIP() << DEJAVU << " is not installed (fonts-dejavu-core)";
    GlfOptions options;
    std::string error;
    ASSERT_TRUE(codepageLoad("CP1251", &options.codePage, &error)) << error;
    GlfFont cyrillic, latin;
    ASSERT_TRUE(glfConvertFont(DEJAVU, options, &cyrillic, &error)) << error;
    ASSERT_TRUE(glfConvertFont(DEJAVU, GlfOptions{}, &latin, &error)) << error;
    // The return type is spelled out because the two returns, a pointer and nullptr, would not
    // deduce to one type.
    auto find = [](const GlfFont& font, int code) -> const GlfGlyph* {
        for (const GlfGlyph& g : font.glyphs)
            if (g.code == code) return &g;
        return nullptr;
    };
    for (const GlfGlyph& g : cyrillic.glyphs)
        EXPECT_EQ(g.character, options.codePage.character[g.code]) << "code " << g.code;
    EXPECT_EQ(find(cyrillic, 0x98), nullptr);
    EXPECT_EQ(find(cyrillic, 0xA0), nullptr);
    const GlfGlyph* a = find(cyrillic, 0x41);
    const GlfGlyph* cyrillicA = find(cyrillic, 0xC0);
    const GlfGlyph* zhe = find(cyrillic, 0xE6);
    // The three pointers are used right below, so a missing glyph has to end the test here.
    ASSERT_TRUE(a && cyrillicA && zhe);
    EXPECT_EQ(cyrillicA->character, 0x0410);
    EXPECT_EQ(zhe->character, 0x0436);
    EXPECT_EQ(cyrillicA->vertices, a->vertices);
    EXPECT_EQ(cyrillicA->triangles, a->triangles);
    // A different number of points is enough to show that code 0xE6 did not get the Latin A's
    // outline.
    EXPECT_NE(zhe->vertices.size(), a->vertices.size());
    const GlfGlyph* latinAGrave = find(latin, 0xC0);
    ASSERT_NE(latinAGrave, nullptr);
    EXPECT_EQ(latinAGrave->character, 0x00C0);
    // Under the default page the same code 0xC0 has to give À, whose accent is a contour of its
    // own, so it has more contours than the plain A.
    EXPECT_GT(latinAGrave->contourEnds.size(), a->contourEnds.size()) << "À carries its accent";
}

TEST(GlfConvert, ShippedCp1251FontMatchesAFreshConversion) {
    if (!fileExists(DEJAVU)) GTEST_SKIP() << DEJAVU << " is not installed (fonts-dejavu-core)";
    GlfOptions options;
    std::string error;
    ASSERT_TRUE(codepageLoad("CP1251", &options.codePage, &error)) << error;
    GlfFont font;
    ASSERT_TRUE(glfConvertFont(DEJAVU, options, &font, &error)) << error;
    const std::vector<unsigned char> fresh = glfEncodeFont(font);
    EXPECT_EQ(expectWellFormedFont(fresh, "DejaVuSans CP1251", options.codePage),
              reportedZeroArea(font));
    // A missing shipped file reads as empty and so fails this comparison too.
    EXPECT_TRUE(fresh == readFile(QB_SOURCE_DIR "/fonts/dejavusans-cp1251.glf"))
        << "fonts/dejavusans-cp1251.glf differs from glfconv --encoding CP1251 of " << DEJAVU;
}

// A tolerance too fine for the byte limits widens only for the glyphs that need it.
TEST(GlfConvert, SimplifiesOnlyTheGlyphsOverTheLimits) {
    if (!fileExists(GARAMOND)) GTEST_SKIP() << GARAMOND << " is not installed (fonts-ebgaramond)";
    GlfOptions fine;
    // A smaller tolerance means more points along each curve, enough to push the most intricate
    // glyphs past what a one-byte count can hold.
    fine.tolerance = GLF_DEFAULT_TOLERANCE / 6.25;
    GlfFont font;
    std::string error;
    ASSERT_TRUE(glfConvertFont(GARAMOND, fine, &font, &error)) << error;
    int simplified = 0;
    for (const GlfGlyph& g : font.glyphs) {
        SCOPED_TRACE("code " + std::to_string(g.code));
        // The coordinates lie flat in one vector, two per point, and the triangle indices three
        // per triangle; hence the divisors.
        EXPECT_LE(g.vertices.size() / 2, 255u);
        EXPECT_LE(g.triangles.size() / 3, 255u);
        if (g.simplified) {
            ++simplified;
            EXPECT_GT(g.tolerance, fine.tolerance);
        } else {
            // Exact equality is meant: a glyph that fits keeps the requested tolerance untouched.
            EXPECT_EQ(g.tolerance, fine.tolerance);
        }
    }
    const auto at = [&](int code) {
        // The result is dereferenced without a test, so `at` may be asked only for codes the font
        // contains.
        return std::find_if(font.glyphs.begin(), font.glyphs.end(),
                            [code](const GlfGlyph& g) { return g.code == code; });
    };
    EXPECT_TRUE(at('@')->simplified);
    EXPECT_TRUE(at('&')->simplified);
    EXPECT_FALSE(at('l')->simplified);
    EXPECT_GT(simplified, 0);
    // Fewer than half shows that the widening is decided glyph by glyph and not applied to the
    // whole font.
    EXPECT_LT(simplified, static_cast<int>(font.glyphs.size()) / 2);
    // The glyphs now differ in tolerance but must still share one scale and meet every rule of the
    // format.
    EXPECT_EQ(expectWellFormedFont(glfEncodeFont(font), "Garamond, fine tolerance"),
              reportedZeroArea(font));
}

}  // namespace

// In ISO-8859-7 the horizontal bar U+2015 is EB Garamond's widest glyph and shrinks the whole
// font into the cell. The tolerance follows the font's height, so every Latin glyph keeps the
// chords it has in ISO-8859-1, only scaled; leaving the bar out gives back the Latin-1 scale.
TEST(GlfConvert, OneWideGlyphTakesNoDetailFromTheOthers) {
    if (!fileExists(GARAMOND)) GTEST_SKIP() << GARAMOND << " is not installed (fonts-ebgaramond)";
    GlfOptions greek;
    std::string error;
    ASSERT_TRUE(codepageLoad("ISO-8859-7", &greek.codePage, &error)) << error;
    GlfFont wide, latin;
    ASSERT_TRUE(glfConvertFont(GARAMOND, greek, &wide, &error)) << error;
    ASSERT_TRUE(glfConvertFont(GARAMOND, GlfOptions{}, &latin, &error)) << error;
    ASSERT_TRUE(wide.scaleByWidth);
    EXPECT_EQ(wide.widestCode, 0xAF);  // U+2015 in ISO-8859-7
    EXPECT_FALSE(latin.scaleByWidth);
    EXPECT_LT(wide.scale, 0.7 * latin.scale);
    // The heights differ a little between the two pages, so the counts may too; a tolerance in
    // cell units would cost the shrunk glyphs about an eighth of their points.
    int compared = 0;
    size_t wideVertices = 0, latinVertices = 0;
    for (const GlfGlyph& g : wide.glyphs) {
        if (g.code > 126) continue;
        const auto same = std::find_if(latin.glyphs.begin(), latin.glyphs.end(),
                                       [&](const GlfGlyph& l) { return l.code == g.code; });
        ASSERT_NE(same, latin.glyphs.end());
        wideVertices += g.vertices.size() / 2;
        latinVertices += same->vertices.size() / 2;
        ++compared;
    }
    EXPECT_NEAR(static_cast<double>(wideVertices) / static_cast<double>(latinVertices), 1.0, 0.03);
    EXPECT_EQ(compared, 94);

    ASSERT_TRUE(glfParseCodes("1-174,176-255", &greek.chosen, &error)) << error;
    GlfFont narrow;
    ASSERT_TRUE(glfConvertFont(GARAMOND, greek, &narrow, &error)) << error;
    EXPECT_FALSE(narrow.scaleByWidth);
    EXPECT_EQ(narrow.glyphs.size(), wide.glyphs.size() - 1);
    EXPECT_NEAR(narrow.scale, latin.scale, 0.05 * latin.scale);
}

TEST(GlfConvert, CodeListsChooseCodes) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> chosen;  // when ok
    } cases[] = {
        {"65", true, {65}},
        {"65-67,0x61", true, {65, 66, 67, 97}},
        {"250-255,1", true, {1, 250, 251, 252, 253, 254, 255}},
        {"", false, {}},
        {"0", false, {}},
        {"256", false, {}},
        {"70-65", false, {}},
        {"65-", false, {}},
        {"65,,66", false, {}},
        {"65 ", false, {}},
        {"-5", false, {}},
        {"a-z", false, {}},
        {"99999999999999999999", false, {}},
    };
    for (const Case& c : cases) {
        std::array<bool, CODEPAGE_BYTES> chosen = GlfOptions::allCodes();
        std::string error;
        EXPECT_EQ(glfParseCodes(c.text, &chosen, &error), c.ok) << "'" << c.text << "'";
        if (!c.ok) {
            EXPECT_NE(error.find("the codes must be"), std::string::npos) << error;
            EXPECT_TRUE(chosen == GlfOptions::allCodes()) << "'" << c.text << "' changed the set";
            continue;
        }
        std::vector<int> got;
        for (int code = 0; code < CODEPAGE_BYTES; ++code)
            if (chosen[static_cast<size_t>(code)]) got.push_back(code);
        EXPECT_EQ(got, c.chosen) << c.text;
    }
}

// Below the smallest tolerance every curve needs more chords than a record holds (one of 1e-15
// ran for minutes, growing by megabytes a second); the converter refuses what the tool does.
TEST(GlfConvert, RefusesToleranceOutsideItsRange) {
    const double refused[] = {0.0, -1.0, 1e-15, 0.9e-6, 0.1001, std::nan(""), HUGE_VAL};
    for (double tolerance : refused) {
        GlfOptions options;
        options.tolerance = tolerance;
        GlfFont font;
        std::string error;
        EXPECT_FALSE(glfConvertFont(DEJAVU, options, &font, &error)) << tolerance;
        EXPECT_NE(error.find("from 0.000001 to 0.1"), std::string::npos) << error;
    }
}
