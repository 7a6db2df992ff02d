// Bitmap text drawn from quads in a core-profile context (the picture handed over by
// bfontPicturePixels as the caller's own texture, one glDrawElements call) against the plain
// bitmap text drawer in a compatibility context of the same size and transform: centring on and
// off, texel-aligned and scaled and turned (so that linear filtering blends texels); the quads as
// whole glyph cells and trimmed to their ink.
//
// Tolerance: a channel may differ by 1 and only edge pixels may differ more, at most
// kEdgeBudget of them: both paths sample the same texture at texture coordinates interpolated
// from the same corners, but the immediate path transforms each list's corner by an accumulated
// matrix while the quads carry the summed advance, so coordinates can differ in the last place.
// Set QB_KEEP_RENDERS=1 to keep both pictures in the test's temporary directory.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <quillbrook/bfont.h>
#include "osmesa_context.h"
#include "osmesa_core_context.h"
#include "pixel_compare.h"

namespace {

constexpr int kWidth = 640, kHeight = 160;
constexpr int kEdgeBudget = 8;
const char* const kText = "Sphinx of black quartz, judge my vow";

struct Case {
    const char* name;
    unsigned char centred;
    float x, y, scale, degrees;
};

// Column-major: translate (x, y), turn about z, scale x by sx and y by sy.
void modelview(const Case& k, float sx, float sy, float m[16]) {
    const float a = k.degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    const float r[16] = {c * sx, s * sx, 0, 0, -s * sy, c * sy, 0, 0, 0, 0, 1, 0, k.x, k.y, 0, 1};
    for (int i = 0; i < 16; ++i) m[i] = r[i];
}

TEST(BitmapQuadsRender, QuadsInACoreContextMatchThePlainDrawer) {
    OffscreenContext compat(kWidth, kHeight);
    ASSERT_TRUE(compat.ok());
    for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot) bfontUnload(slot);
    ASSERT_GE(bfontLoad(QB_SOURCE_DIR "/fonts/dejavusans24.bmf"), 0);
    int pw = 0, ph = 0;
    ASSERT_EQ(bfontPictureSize(&pw, &ph), 0);
    ASSERT_GT(pw, 0);
    std::vector<unsigned char> picture(std::size_t(pw) * std::size_t(ph) * 4);
    ASSERT_EQ(bfontPicturePixels(picture.data(), picture.size()), 0);

    // The whole cells, and the cells trimmed to their ink (drawn over black: the same pixels).
    struct Kind {
        const char* name;
        int (*quads)(const char*, BfontQuads*);
    } const kinds[] = {{"cells", bfontStringQuads}, {"ink", bfontStringInkQuads}};
    unsigned cellVertices = 0;

    CoreContext core(kWidth, kHeight);
    ASSERT_TRUE(core.ok()) << core.error();
    // The drawer's texture drops the picture's alpha (internal format RGB); so does this one.
    const GLuint texture = core.texture(picture.data(), pw, ph, GL_RGB, GL_LINEAR);

    // One texel one pixel at x = 10 and at the centre; then 1.3 times larger and turned.
    const Case cases[] = {{"aligned", 0, 10.0f, 60.0f, 1.0f, 0.0f},
                          {"centred", 1, 320.0f, 60.0f, 1.0f, 0.0f},
                          {"scaled_turned", 1, 320.5f, 80.25f, 1.3f, 7.0f}};
    for (const Kind& kind : kinds)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + k.name);
            bfontSetCentering(k.centred);
            float m[16];
            modelview(k, k.scale * float(pw), k.scale * float(ph), m);

            ASSERT_TRUE(compat.makeCurrent());
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(m);
            glColor3f(1, 1, 1);
            bfontBegin();
            bfontDrawString(kText);
            bfontEnd();
            const std::vector<unsigned char> immediate = compat.readRGB();

            BfontQuads q{};
            ASSERT_EQ(kind.quads(kText, &q), BFONT_QUADS_SHORT);
            std::vector<float> positions(2 * q.vertexCount), texCoords(2 * q.vertexCount);
            std::vector<BfontIndex> indices(q.indexCount);
            q.positions = positions.data();
            q.texCoords = texCoords.data();
            q.indices = indices.data();
            q.vertexCapacity = q.vertexCount;
            q.indexCapacity = q.indexCount;
            ASSERT_EQ(kind.quads(kText, &q), BFONT_QUADS_OK);
            if (kind.quads == bfontStringQuads)
                cellVertices = q.vertexCount;
            else  // the spaces are left out
                EXPECT_EQ(q.vertexCount, cellVertices - 4 * 6);
            ASSERT_TRUE(core.makeCurrent());
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            CoreDraw d;
            d.positions = positions.data();
            d.texCoords = texCoords.data();
            d.vertexCount = q.vertexCount;
            d.indices = indices.data();
            d.indexCount = q.indexCount;
            d.texture = texture;
            // The compatibility context's projection: one unit one pixel, origin bottom left.
            const float p[16] = {
                2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) {
                    float s = 0.0f;
                    for (int i = 0; i < 4; ++i) s += p[i * 4 + r] * m[c * 4 + i];
                    d.mvp[c * 4 + r] = s;
                }
            ASSERT_TRUE(core.draw(d));
            const std::vector<unsigned char> arrays = core.readRGB();

            if (std::getenv("QB_KEEP_RENDERS")) {
                const std::string stem = testing::TempDir() + "quads_" + kind.name + "_" + k.name;
                writeRGBAsPPM(stem + "_immediate.ppm", immediate, kWidth, kHeight);
                writeRGBAsPPM(stem + "_arrays.ppm", arrays, kWidth, kHeight);
            }
            const PixelDiff diff = comparePixels(immediate, arrays, kWidth, kHeight, 1);
            EXPECT_GT(diff.ink, 2000);  // the text is on the picture
            EXPECT_EQ(diff.offEdge, 0);
            EXPECT_LE(diff.differing, kEdgeBudget);
        }
    bfontSetCentering(0);
    ASSERT_TRUE(compat.makeCurrent());
    bfontUnloadCurrent();
}

// A font loaded in a core-profile context, where display lists do not exist, with no
// compatibility context ever current before: the ink quads and the picture with its coverage in
// alpha, blended ONE, ONE_MINUS_SRC_ALPHA over a coloured background, give the masked drawer's
// pixels (drawn in a compatibility context with a font loaded there).
TEST(BitmapQuadsRender, FontLoadedInACoreContextDrawsTheMaskedLook) {
    for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot) bfontUnload(slot);
    CoreContext core(kWidth, kHeight);
    ASSERT_TRUE(core.ok()) << core.error();
    const int slot = bfontLoadData(QB_SOURCE_DIR "/fonts/dejavusans24.bmf");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    int pw = 0, ph = 0;
    ASSERT_EQ(bfontPictureSize(&pw, &ph), 0);
    std::vector<unsigned char> masked(std::size_t(pw) * std::size_t(ph) * 4);
    ASSERT_EQ(bfontPictureMaskedPixels(masked.data(), masked.size()), 0);
    const GLuint texture = core.texture(masked.data(), pw, ph, GL_RGBA, GL_LINEAR);
    const float background[3] = {0.2f, 0.45f, 0.5f}, colour[3] = {1.0f, 0.85f, 0.35f};

    OffscreenContext compat(kWidth, kHeight);
    ASSERT_TRUE(compat.ok());
    ASSERT_TRUE(compat.makeCurrent());
    const int drawn = bfontLoad(QB_SOURCE_DIR "/fonts/dejavusans24.bmf");
    ASSERT_GE(drawn, 0);

    const Case cases[] = {{"aligned", 0, 10.0f, 60.0f, 1.0f, 0.0f},
                          {"scaled_turned", 1, 320.5f, 80.25f, 1.3f, 7.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float m[16];
        modelview(k, k.scale * float(pw), k.scale * float(ph), m);
        bfontSetCentering(k.centred);

        ASSERT_TRUE(compat.makeCurrent());
        ASSERT_EQ(bfontSelect(drawn), 0);
        glClearColor(background[0], background[1], background[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(m);
        glEnable(GL_BLEND);
        glColor3fv(colour);
        bfontBegin();
        bfontDrawMaskedString(kText);
        bfontEnd();
        glDisable(GL_BLEND);
        const std::vector<unsigned char> immediate = compat.readRGB();

        ASSERT_EQ(bfontSelect(slot), 0);
        BfontQuads q{};
        ASSERT_EQ(bfontStringInkQuads(kText, &q), BFONT_QUADS_SHORT);
        std::vector<float> positions(2 * q.vertexCount), texCoords(2 * q.vertexCount);
        std::vector<BfontIndex> indices(q.indexCount);
        q.positions = positions.data();
        q.texCoords = texCoords.data();
        q.indices = indices.data();
        q.vertexCapacity = q.vertexCount;
        q.indexCapacity = q.indexCount;
        ASSERT_EQ(bfontStringInkQuads(kText, &q), BFONT_QUADS_OK);
        ASSERT_TRUE(core.makeCurrent());
        glClearColor(background[0], background[1], background[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        CoreDraw d;
        d.positions = positions.data();
        d.texCoords = texCoords.data();
        d.vertexCount = q.vertexCount;
        d.indices = indices.data();
        d.indexCount = q.indexCount;
        d.texture = texture;
        for (int i = 0; i < 3; ++i) d.color[i] = colour[i];
        const float p[16] = {
            2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float sum = 0.0f;
                for (int i = 0; i < 4; ++i) sum += p[i * 4 + r] * m[c * 4 + i];
                d.mvp[c * 4 + r] = sum;
            }
        ASSERT_TRUE(core.draw(d));
        glDisable(GL_BLEND);
        const std::vector<unsigned char> arrays = core.readRGB();

        if (std::getenv("QB_KEEP_RENDERS")) {
            const std::string stem = testing::TempDir() + "masked_core_" + k.name;
            writeRGBAsPPM(stem + "_immediate.ppm", immediate, kWidth, kHeight);
            writeRGBAsPPM(stem + "_arrays.ppm", arrays, kWidth, kHeight);
        }
        // Two passes each rounded to 8 bits against one blend: a channel may differ by 2.
        const PixelDiff diff = comparePixels(immediate, arrays, kWidth, kHeight, 2);
        EXPECT_EQ(diff.offEdge, 0);
        EXPECT_LE(diff.differing, kEdgeBudget);
        // The text is there, over the background rather than in black boxes.
        int changed = 0, black = 0;
        for (std::size_t i = 0; i < arrays.size(); i += 3) {
            if (std::abs(int(arrays[i + 2]) - int(immediate[2])) > 8) ++changed;
            if (arrays[i] < 10 && arrays[i + 1] < 10 && arrays[i + 2] < 10) ++black;
        }
        EXPECT_GT(changed, 1000);
        EXPECT_LT(black, 200);
    }
    bfontSetCentering(0);
    ASSERT_TRUE(compat.makeCurrent());
    bfontUnload(drawn);
    bfontUnload(slot);
}

}  // namespace
