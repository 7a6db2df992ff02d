// Bitmap text as data: quads against the glyph lists the drawer calls, the string width against
// the drawer's centring, the picture against the reader's, and the two-call contract.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bfont_test_support.h"

namespace {

// Glyph rectangles in texture units; code 200 stands for the high half of the code page.
std::vector<GlyphRect> fixtureGlyphs() {
    // Codes without an entry keep a zero rectangle, so the space in the test strings only advances
    // by the spacing.
    std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
    glyphs['a'] = {0.0f, 0.0f, 0.25f, 0.5f};
    glyphs['b'] = {0.25f, 0.125f, 0.5f, 0.375f};
    glyphs[200] = {0.75f, 0.0f, 0.125f, 0.5f};
    return glyphs;
}

// A 3 x 2 RGB picture, verbatim: three planes of two rows.
Bytes fixturePicture() {
    // Planes are red, green and blue in turn, so the first pixel of row 0 is (0, 1, 0) and the
    // first of row 1 is (30, 31, 9).
    return sgiVerbatim(3, 2,
                       {{0, 10, 20, 30, 40, 50}, {1, 11, 21, 31, 41, 51}, {0, 0, 0, 9, 9, 9}});
}

// Every test starts with the fixture font current in slot 0. The path is kept so a test can reload
// the font after unloading it, or read the file directly.
class BitmapQuadsTest : public BitmapFontTest {
  protected:
    void SetUp() override {
        // Must come first: it empties the table, which is what lets the load below land in slot 0.
        BitmapFontTest::SetUp();
        path_ = writeTempFile(bmfFile(fixtureGlyphs(), fixturePicture()), "quads.bmf");
        ASSERT_EQ(bfontLoad(path_.c_str()), 0);
    }
    std::string path_;
};

// The pointers in q refer to the vectors' own storage. Moving the struct keeps them valid because
// the buffers move along, but a copy's q would still point into the source's vectors.
struct OwnedQuads {
    std::vector<float> positions, texCoords;
    std::vector<BfontIndex> indices;
    BfontQuads q{};
    int result = 0;
};

OwnedQuads quadsOf(const char* s, int (*quads)(const char*, BfontQuads*) = bfontStringQuads) {
    OwnedQuads o;
    // With q all zero, the first call has no room and only reports the counts. The second call
    // then fills buffers of exactly that size.
    o.result = quads(s, &o.q);
    // Empty text succeeds and a bad request fails right here, so in both cases the vectors stay
    // empty.
    if (o.result != BFONT_QUADS_SHORT) return o;
    // Two floats per vertex, while the capacities below count vertices and not floats.
    o.positions.resize(2 * o.q.vertexCount);
    o.texCoords.resize(2 * o.q.vertexCount);
    o.indices.resize(o.q.indexCount);
    o.q.positions = o.positions.data();
    o.q.texCoords = o.texCoords.data();
    o.q.indices = o.indices.data();
    o.q.vertexCapacity = o.q.vertexCount;
    o.q.indexCapacity = o.q.indexCount;
    o.result = quads(s, &o.q);
    return o;
}

// The two entry points share the contract.
struct Entry {
    const char* name;
    int (*quads)(const char*, BfontQuads*);
} const kEntries[] = {{"cells", bfontStringQuads}, {"ink", bfontStringInkQuads}};

// Each quad holds what the glyph's compiled list draws, moved by the translations the drawer
// and the lists before it made (summed in single precision as a matrix with unit scale does).
TEST_F(BitmapQuadsTest, QuadsAreWhatTheListsDraw) {
    // \xC8 is code 200, negative where char is signed, so the lookup below converts through
    // unsigned char. The space after it also ends the hex escape, which would otherwise swallow
    // the 'a'.
    const char* text = "ab\xC8 a";
    for (unsigned char flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        bfontSetCentering(flag);
        // The log already holds earlier calls, so only the entries from this mark on belong to the
        // draw.
        const std::size_t mark = fakegl::calls().size();
        bfontDrawString(text);
        // Stays 0 if the draw logs no translation, and otherwise takes the x of the last one,
        // which is the centring shift.
        float x = 0.0f;
        for (std::size_t i = mark; i < fakegl::calls().size(); ++i)
            if (fakegl::calls()[i].name == "glTranslatef")
                x = static_cast<float>(fakegl::calls()[i].args[0]);
        const OwnedQuads o = quadsOf(text);
        ASSERT_EQ(o.result, BFONT_QUADS_OK);
        ASSERT_EQ(o.q.vertexCount, 4 * std::strlen(text));
        ASSERT_EQ(o.q.indexCount, 6 * std::strlen(text));
        for (std::size_t i = 0; text[i]; ++i) {
            const std::vector<fakegl::Call> list =
                fakegl::listContents(fakegl::listBase() + static_cast<unsigned char>(text[i]));
            // Glyph i owns vertices 4i to 4i + 3, so the list's corners are compared from there
            // on.
            std::size_t corner = 4 * i;
            float advance = 0.0f;
            for (const fakegl::Call& c : list) {
                if (c.name == "glTexCoord2f") {
                    EXPECT_EQ(o.texCoords[2 * corner], float(c.args[0]));
                    EXPECT_EQ(o.texCoords[2 * corner + 1], float(c.args[1]));
                } else if (c.name == "glVertex2f") {
                    EXPECT_EQ(o.positions[2 * corner], float(c.args[0]) + x) << "corner " << corner;
                    EXPECT_EQ(o.positions[2 * corner + 1], float(c.args[1]));
                    ++corner;
                } else if (c.name == "glTranslatef") {
                    // Held back until the list is done, because the advance moves the next glyph
                    // and not the one being checked. Without centring, 'a' starts at 0 and 'b' at
                    // about 0.251.
                    advance = float(c.args[0]);
                }
            }
            // Catches a list with too few or too many vertices, which the comparisons inside the
            // loop would not notice by themselves.
            EXPECT_EQ(corner, 4 * i + 4);
            x = advance + x;
            const BfontIndex v = static_cast<BfontIndex>(4 * i);
            // Two triangles share the diagonal from v to v + 2. Glyph 1 has v = 4 and gives 4, 5,
            // 6, 4, 6, 7.
            const std::vector<BfontIndex> want = {v, v + 1, v + 2, v, v + 2, v + 3};
            EXPECT_EQ(
                std::vector<BfontIndex>(o.indices.begin() + 6 * i, o.indices.begin() + 6 * i + 6),
                want);
        }
    }
}

TEST_F(BitmapQuadsTest, WidthIsTheDrawersAdvance) {
    float width = -1.0f;
    ASSERT_EQ(bfontStringWidth("ab\xC8", &width), 0);
    // The nesting adds the glyphs from left to right, each advance onto the sum so far, which
    // comes to about 0.878. Float addition depends on order, and the comparison is exact, so
    // regrouping the terms could break it.
    EXPECT_EQ(width, (0.001f + 0.125f) + ((0.001f + 0.5f) + ((0.001f + 0.25f) + 0.0f)));
    bfontSetCentering(1);
    const std::size_t mark = fakegl::calls().size();
    bfontDrawString("ab\xC8");
    ASSERT_GT(fakegl::calls().size(), mark);
    // Without this flag a draw that never translated would pass, since the check in the loop would
    // not run.
    bool shifted = false;
    for (std::size_t i = mark; i < fakegl::calls().size(); ++i)
        if (fakegl::calls()[i].name == "glTranslatef") {
            EXPECT_EQ(fakegl::calls()[i].args[0], double(-width / 2.0f));
            shifted = true;
        }
    EXPECT_TRUE(shifted);
    ASSERT_EQ(bfontStringWidth("", &width), 0);
    EXPECT_EQ(width, 0.0f);

    // A marker value: the three failing calls that follow must leave the output as it was.
    width = 3.0f;
    EXPECT_EQ(bfontStringWidth(nullptr, &width), -1);
    EXPECT_EQ(bfontStringWidth("a", nullptr), -1);
    bfontUnloadCurrent();
    EXPECT_EQ(bfontStringWidth("a", &width), -1);
    EXPECT_EQ(width, 3.0f);
}

TEST_F(BitmapQuadsTest, PictureIsTheReadersPicture) {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The reader starts at the file's current position, so the glyph table has to be skipped
    // first.
    ASSERT_EQ(std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET), 0);
    int w = 0, h = 0, channels = 0;
    unsigned char* want = bfontSgiLoad(f, &w, &h, &channels);
    std::fclose(f);
    ASSERT_NE(want, nullptr);

    int width = 0, height = 0;
    ASSERT_EQ(bfontPictureSize(&width, &height), 0);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // Four bytes per pixel although the file has three channels, 24 in all.
    const std::size_t bytes = 3 * 2 * 4;
    struct Case {
        const char* label;
        unsigned long capacity;
        int result;
    } cases[] = {{"zero", 0, 1}, {"one short", bytes - 1, 1}, {"exact", bytes, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // The spare byte past the end must keep its filler even when the copy succeeds, which
        // shows that nothing is written beyond the picture.
        std::vector<unsigned char> got(bytes + 1, 0xAB);
        // A null buffer is accepted together with capacity 0 and answers 1, like any other buffer
        // that is too small. Null with a capacity above 0 is an error, checked below.
        EXPECT_EQ(bfontPicturePixels(k.capacity ? got.data() : nullptr, k.capacity), k.result);
        if (k.result == 0)
            EXPECT_EQ(std::memcmp(got.data(), want, bytes), 0);
        else
            EXPECT_EQ(got[0], 0xAB);
        EXPECT_EQ(got[bytes], 0xAB);
    }
    std::free(want);

    EXPECT_EQ(bfontPictureSize(nullptr, &height), -1);
    EXPECT_EQ(bfontPicturePixels(nullptr, 24), -1);
    bfontUnloadCurrent();
    EXPECT_EQ(bfontPictureSize(&width, &height), -1);
    unsigned char one = 0;
    // One byte would be too small for the picture, but with no current font the answer is -1 and
    // not 1.
    EXPECT_EQ(bfontPicturePixels(&one, 1), -1);
}

// "ab": 8 vertices, 12 indices. Short capacities write nothing, not even a first quad.
TEST_F(BitmapQuadsTest, CapacitiesAreNeverPassed) {
    struct Case {
        const char* label;
        unsigned vertexCapacity, indexCapacity;
        int result;
    } cases[] = {{"zero", 0, 0, BFONT_QUADS_SHORT},
                 {"one vertex short", 7, 12, BFONT_QUADS_SHORT},
                 {"one index short", 8, 11, BFONT_QUADS_SHORT},
                 {"exact", 8, 12, BFONT_QUADS_OK}};
    for (const Entry& e : kEntries)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(e.name) + " " + k.label);
            // 8 vertices need 16 floats and 12 indices need 12 entries. Each buffer has one more,
            // holding a filler that must survive.
            std::vector<float> positions(17, -9.0f), texCoords(17, -9.0f);
            std::vector<BfontIndex> indices(13, 77u);
            BfontQuads q{};
            // Null pointers go with zero capacities, the form a caller uses to ask for the counts.
            q.positions = k.vertexCapacity ? positions.data() : nullptr;
            q.texCoords = k.vertexCapacity ? texCoords.data() : nullptr;
            q.indices = k.indexCapacity ? indices.data() : nullptr;
            q.vertexCapacity = k.vertexCapacity;
            q.indexCapacity = k.indexCapacity;
            EXPECT_EQ(e.quads("ab", &q), k.result);
            // The counts are the needed sizes and are reported whether or not the buffers were
            // large enough.
            EXPECT_EQ(q.vertexCount, 8u);
            EXPECT_EQ(q.indexCount, 12u);
            const bool ok = k.result == BFONT_QUADS_OK;
            // Checks both directions at once: the filler is gone after success and still there
            // after a short call. Neither -9 nor index 77 can occur in the output for "ab".
            EXPECT_EQ(positions[0] == -9.0f, !ok);
            EXPECT_EQ(texCoords[0] == -9.0f, !ok);
            EXPECT_EQ(indices[0] == 77u, !ok);
            EXPECT_EQ(positions[16], -9.0f);
            EXPECT_EQ(texCoords[16], -9.0f);
            EXPECT_EQ(indices[12], 77u);
        }
}

TEST_F(BitmapQuadsTest, BadRequestsFailClearly) {
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        // Each round ends with the font unloaded, so the second entry point needs it loaded again.
        bfontUnloadCurrent();
        ASSERT_GE(bfontLoad(path_.c_str()), 0);
        std::vector<float> floats(8);
        std::vector<BfontIndex> indices(6);
        BfontQuads q{};
        q.positions = floats.data();
        q.texCoords = nullptr;  // a capacity without its buffer
        q.indices = indices.data();
        q.vertexCapacity = 4;
        q.indexCapacity = 6;
        // A stale count, so that the zero expected below proves the failing call cleared it.
        q.vertexCount = 5;
        EXPECT_EQ(e.quads("a", &q), BFONT_QUADS_INVALID);
        EXPECT_EQ(q.vertexCount, 0u);
        // Sharing one buffer for both arrays is enough here, as none of the remaining calls has a
        // quad to write.
        q.texCoords = floats.data();
        EXPECT_EQ(e.quads(nullptr, &q), BFONT_QUADS_INVALID);
        EXPECT_EQ(e.quads("a", nullptr), BFONT_QUADS_INVALID);
        // Empty text is a success with no quads, unlike null text.
        EXPECT_EQ(e.quads("", &q), BFONT_QUADS_OK);
        EXPECT_EQ(q.vertexCount, 0u);
        bfontUnloadCurrent();
        EXPECT_EQ(e.quads("a", &q), BFONT_QUADS_INVALID);
        EXPECT_EQ(q.indexCount, 0u);
    }
}

// An 8 x 8 picture with one lit texel, column 3 of row 2: a cell well inside the picture is cut
// down to that texel and the half texel around it that linear filtering reaches; a black cell
// inside the picture is left out; a black cell at the picture's edge, where the wrap mode decides
// what the filter reaches, is kept whole.
TEST_F(BitmapQuadsTest, InkQuadsKeepOnlyWhatCanColourAPixel) {
    std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
    // The cell of 'a' spans texels 1 to 5 both ways, the space texels 4 and 5, and 'e' columns 0
    // and 1 of rows 6 and 7, which touch two picture edges.
    glyphs['a'] = {1.0f / 8, 1.0f / 8, 5.0f / 8, 5.0f / 8};
    glyphs[' '] = {4.0f / 8, 4.0f / 8, 2.0f / 8, 2.0f / 8};
    glyphs['e'] = {0.0f, 6.0f / 8, 2.0f / 8, 2.0f / 8};
    Bytes red(64, 0), black(64, 0);
    // Row times width plus column puts the lit texel at byte 19 of the red plane.
    red[2 * 8 + 3] = 200;
    const std::string path =
        writeTempFile(bmfFile(glyphs, sgiVerbatim(8, 8, {red, black, black})), "ink.bmf");
    bfontUnloadCurrent();
    ASSERT_EQ(bfontLoad(path.c_str()), 0);
    // Three characters give two quads, since the space's cell is black and lies inside the
    // picture.
    const OwnedQuads o = quadsOf("a e", bfontStringInkQuads);
    ASSERT_EQ(o.result, BFONT_QUADS_OK);
    ASSERT_EQ(o.q.vertexCount, 8u);
    ASSERT_EQ(o.q.indexCount, 12u);
    // 'a': texture s 2.5..4.5 and t 1.5..3.5 eighths; its cell starts at s 1 and t 1 eighth.
    const std::vector<float> aTex = {2.5f / 8, 1.5f / 8, 4.5f / 8, 1.5f / 8,
                                     4.5f / 8, 3.5f / 8, 2.5f / 8, 3.5f / 8};
    const std::vector<float> aPos = {1.5f / 8, 0.5f / 8, 3.5f / 8, 0.5f / 8,
                                     3.5f / 8, 2.5f / 8, 1.5f / 8, 2.5f / 8};
    // Positions are the trimmed texture coordinates less the cell's start: s 2.5 - 1 = 1.5 eighths
    // and t 1.5 - 1 = 0.5 eighths. So the trimmed quad stays where that part of the whole cell
    // would be drawn.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(o.texCoords[i], aTex[i]) << i;
        EXPECT_FLOAT_EQ(o.positions[i], aPos[i]) << i;
    }
    // 'e' whole, after the advances of 'a' and the space.
    const float x = (BFONT_SPACING + 2.0f / 8) + ((BFONT_SPACING + 5.0f / 8) + 0.0f);
    const std::vector<float> eTex = {0.0f,     6.0f / 8, 2.0f / 8, 6.0f / 8,
                                     2.0f / 8, 1.0f,     0.0f,     1.0f};
    const std::vector<float> ePos = {x,        0.0f, x + 2.0f / 8, 0.0f, x + 2.0f / 8,
                                     2.0f / 8, x,    2.0f / 8};
    // The second quad's floats begin at 8. Its x still counts the space, so leaving out a quad
    // must not leave out its advance.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(o.texCoords[8 + i], eTex[i]) << i;
        EXPECT_FLOAT_EQ(o.positions[8 + i], ePos[i]) << i;
    }
    // Vertices are numbered by the quads kept and not by character, so 'e', the third character,
    // starts at 4.
    const std::vector<BfontIndex> want = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(o.indices, want);
}

// No code of the current font has a flat ink quad, and codes 1, 9 and 127 (cells of no width in
// the shipped faces) have none at all.
void expectNoFlatInkQuads() {
    EXPECT_EQ(quadsOf("\x01\t\x7f", bfontStringInkQuads).q.vertexCount, 0u);
    char all[256];
    for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
    all[255] = '\0';
    const OwnedQuads o = quadsOf(all, bfontStringInkQuads);
    ASSERT_EQ(o.result, BFONT_QUADS_OK);
    ASSERT_GT(o.q.vertexCount, 0u);
    for (unsigned v = 0; v < o.q.vertexCount; v += 4) {
        const float* p = &o.positions[2 * v];
        const float* t = &o.texCoords[2 * v];
        EXPECT_GT(p[2] - p[0], 0.0f) << "quad " << v / 4;
        EXPECT_GT(p[5] - p[1], 0.0f) << "quad " << v / 4;
        EXPECT_GT(t[2] - t[0], 0.0f) << "quad " << v / 4;
        EXPECT_GT(t[5] - t[1], 0.0f) << "quad " << v / 4;
    }
}

// A cell of no area colours no pixel, so the ink quads leave it out wherever it stands: at the
// picture's corner with texture coordinates 0 (where the reach leaves the picture), beside ink,
// and flat in either direction. The shipped font has such cells (codes 1, 9 and 127); no ink
// quad of any of its codes may be flat.
TEST_F(BitmapQuadsTest, InkQuadsLeaveOutCellsOfNoArea) {
    std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
    glyphs['c'] = {3.0f / 8, 2.0f / 8, 0.0f, 2.0f / 8};  // on the lit texel, no width
    glyphs['d'] = {2.0f / 8, 2.5f / 8, 3.0f / 8, 0.0f};  // across it, no height
    glyphs['i'] = {3.0f / 8, 2.0f / 8, 1.0f / 8, 1.0f / 8};
    Bytes red(64, 0), black(64, 0);
    red[2 * 8 + 3] = 200;
    const std::string path =
        writeTempFile(bmfFile(glyphs, sgiVerbatim(8, 8, {red, black, black})), "flat.bmf");
    bfontUnloadCurrent();
    ASSERT_EQ(bfontLoad(path.c_str()), 0);
    struct Case {
        const char* text;
        unsigned quads;
    } const cases[] = {{"\x01", 0}, {"c", 0}, {"d", 0}, {"\x01" "cdi", 1}, {"i\x01i", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const OwnedQuads o = quadsOf(k.text, bfontStringInkQuads);
        ASSERT_EQ(o.result, BFONT_QUADS_OK);
        EXPECT_EQ(o.q.vertexCount, 4 * k.quads);
        EXPECT_EQ(o.q.indexCount, 6 * k.quads);
    }

    bfontUnloadCurrent();
    ASSERT_EQ(bfontLoad(QB_SOURCE_DIR "/fonts/dejavusans24.bmf"), 0);
    expectNoFlatInkQuads();
}

// The same face at 13 px, made by the converter from the system's DejaVu Sans.
TEST_F(BitmapQuadsTest, InkQuadsOfASmallFaceHaveArea) {
#ifndef QB_BMFCONV
    GTEST_SKIP() << "SKIP: bmfconv is not built here";
#else
    const char* face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::FILE* f = std::fopen(face, "rb"))
        std::fclose(f);
    else
        GTEST_SKIP() << "SKIP: no " << face << " (Debian's fonts-dejavu-core)";
    const std::string out = tempDir() + "/dejavu13.bmf";
    const std::string command = std::string("'") + QB_BMFCONV + "' --size 13 '" + face + "' '" +
                                out + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    bfontUnloadCurrent();
    ASSERT_GE(bfontLoadData(out.c_str()), 0);
    expectNoFlatInkQuads();
#endif
}
// The boxes are the quads' extents to the bit, centred and not, cells and ink, over the fixture
// (with a cell of negative width) and every code of the shipped font; strings without a quad
// give 1 and leave the box alone.
TEST_F(BitmapQuadsTest, BoxesAreTheQuadsExtents) {
    struct Kind {
        const char* name;
        int (*quads)(const char*, BfontQuads*);
        int (*box)(const char*, BfontBox*);
    } const kinds[] = {{"cells", bfontStringQuads, bfontStringBox},
                       {"ink", bfontStringInkQuads, bfontStringInkBox}};
    std::vector<GlyphRect> glyphs = fixtureGlyphs();
    glyphs['n'] = {0.5f, 0.5f, -0.25f, 0.25f};
    const std::string fixture =
        writeTempFile(bmfFile(glyphs, fixturePicture()), "boxes.bmf");
    char all[256];
    for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
    all[255] = '\0';
    struct Font {
        std::string path;
        std::vector<const char*> texts;
    } const fonts[] = {{fixture, {"ab\xC8 a", "n", "an b", " ", ""}},
                       {QB_SOURCE_DIR "/fonts/dejavusans24.bmf", {all, "Hello, world", " \t"}}};
    for (const Font& f : fonts) {
        bfontUnloadCurrent();
        ASSERT_GE(bfontLoadData(f.path.c_str()), 0);
        for (const char* text : f.texts)
            for (unsigned char centred : {0, 1})
                for (const Kind& k : kinds) {
                    SCOPED_TRACE(std::string(k.name) + " '" + text + "' centred " +
                                 std::to_string(centred));
                    bfontSetCentering(centred);
                    const OwnedQuads o = quadsOf(text, k.quads);
                    ASSERT_TRUE(o.result == BFONT_QUADS_OK);
                    BfontBox box = {9, 9, 9, 9};
                    const int result = k.box(text, &box);
                    if (o.q.vertexCount == 0) {
                        EXPECT_EQ(result, 1);
                        EXPECT_EQ(box.left, 9.0f);
                        continue;
                    }
                    ASSERT_EQ(result, 0);
                    float l = o.positions[0], r = l, b = o.positions[1], t = b;
                    for (unsigned v = 0; v < o.q.vertexCount; ++v) {
                        l = std::min(l, o.positions[2 * v]);
                        r = std::max(r, o.positions[2 * v]);
                        b = std::min(b, o.positions[2 * v + 1]);
                        t = std::max(t, o.positions[2 * v + 1]);
                    }
                    EXPECT_EQ(box.left, l);
                    EXPECT_EQ(box.right, r);
                    EXPECT_EQ(box.bottom, b);
                    EXPECT_EQ(box.top, t);
                }
    }
    BfontBox box;
    EXPECT_EQ(bfontStringBox(nullptr, &box), -1);
    EXPECT_EQ(bfontStringInkBox("a", nullptr), -1);
    bfontUnloadCurrent();
    EXPECT_EQ(bfontStringBox("a", &box), -1);
}

}  // namespace
