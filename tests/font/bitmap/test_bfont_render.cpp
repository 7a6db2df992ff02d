// Rendering tests through Mesa (OSMesa, llvmpipe): a loaded font's textures and display lists
// really draw, masked text keeps the scene where the picture is black, and bfontEnd restores
// 2D texturing. Pictures are drawn one texel to one pixel so every expected colour is exact.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include <quillbrook/bfont.h>
#include "bmf_fixture.h"
#include "osmesa_context.h"

namespace {

using RGB = std::array<unsigned char, 3>;

class BitmapRenderTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ctx_.ok());
        glClearColor(0.0f, 0.0f, 200.0f / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot) bfontUnload(slot);
        bfontSetCentering(0);
    }
    RGB at(int x, int y) { return OffscreenContext::pixel(rgb_, ctx_.width(), x, y); }
    void read() { rgb_ = ctx_.readRGB(); }

    OffscreenContext ctx_{96, 32};
    std::vector<unsigned char> rgb_;
};

const RGB kBackground = {0, 0, 200};

// Two glyphs side by side in a 4 x 2 RGB picture: 'A' red, 'B' green.
std::string twoGlyphFont() {
    Bytes r = {255, 255, 0, 0, 255, 255, 0, 0};
    Bytes g = {0, 0, 255, 255, 0, 0, 255, 255};
    Bytes b(8, 0);
    std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
    glyphs['A'] = {0.0f, 0.0f, 0.5f, 1.0f};
    glyphs['B'] = {0.5f, 0.0f, 0.5f, 1.0f};
    return writeTempFile(bmfFile(glyphs, sgiVerbatim(4, 2, {r, g, b})), "two-glyphs.bmf");
}

bool near(const RGB& a, const RGB& b, int tolerance = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

TEST_F(BitmapRenderTest, LoadedFontDrawsStringPlainAndCentred) {
    ASSERT_EQ(bfontLoad(twoGlyphFont().c_str()), 0);
    glColor3f(1, 1, 1);
    bfontBegin();
    glPushMatrix();
    glTranslatef(10, 10, 0);
    glScalef(4, 2, 1);  // one texel, one pixel
    bfontDrawString("AB");
    glPopMatrix();
    bfontSetCentering(1);
    glTranslatef(50, 20, 0);
    glScalef(4, 2, 1);
    bfontDrawString("AB");  // total advance 1.002: starts 2.004 pixels to the left
    bfontEnd();
    read();
    const RGB red = {255, 0, 0}, green = {0, 255, 0};
    struct Probe {
        int x, y;
        RGB expected;
    } probes[] = {
        {9, 10, kBackground},  {10, 10, red},         {11, 11, red},         {12, 10, green},
        {13, 11, green},       {14, 10, kBackground}, {10, 12, kBackground}, {10, 9, kBackground},
        {47, 20, kBackground}, {48, 20, red},         {49, 21, red},         {50, 20, green},
        {51, 21, green},       {52, 20, kBackground},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(p.x, p.y), p.expected))
            << "pixel (" << p.x << ", " << p.y << ") is " << int(at(p.x, p.y)[0]) << ","
            << int(at(p.x, p.y)[1]) << "," << int(at(p.x, p.y)[2]);
}

TEST_F(BitmapRenderTest, MaskedTextKeepsTheSceneWhereThePictureIsBlack) {
    // Black, orange, black, white; one glyph over the whole picture.
    Bytes r = {0, 200, 0, 255}, g = {0, 100, 0, 255}, b = {0, 0, 0, 255};
    std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
    glyphs['M'] = {0.0f, 0.0f, 1.0f, 1.0f};
    ASSERT_EQ(
        bfontLoad(writeTempFile(bmfFile(glyphs, sgiVerbatim(4, 1, {r, g, b})), "mask.bmf").c_str()),
        0);

    glEnable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 0.0f);  // glyph colour: yellow
    bfontBegin();
    glPushMatrix();
    glTranslatef(20, 5, 0);
    glScalef(4, 1, 1);
    bfontDrawMaskedString("M");
    glPopMatrix();
    glTranslatef(40, 5, 0);
    glScalef(4, 1, 1);
    bfontDrawMaskedGlyph('M');
    bfontEnd();
    read();
    for (int x0 : {20, 40}) {
        EXPECT_TRUE(near(at(x0 + 0, 5), kBackground)) << x0;
        EXPECT_TRUE(near(at(x0 + 1, 5), RGB{200, 100, 0})) << x0;  // colour x texel; scene cleared
        EXPECT_TRUE(near(at(x0 + 2, 5), kBackground)) << x0;
        EXPECT_TRUE(near(at(x0 + 3, 5), RGB{255, 255, 0})) << x0;
        EXPECT_TRUE(near(at(x0 + 4, 5), kBackground)) << x0;
    }
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[2], 0.0f);  // the caller's colour survives the mask pass
}

TEST_F(BitmapRenderTest, EndRestoresTexture2DAsBeginFoundIt) {
    ASSERT_EQ(bfontLoad(twoGlyphFont().c_str()), 0);
    for (bool wasOn : {true, false, true}) {
        if (wasOn)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        bfontBegin();
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        bfontDrawString("AB");
        bfontEnd();
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, wasOn);
    }
}

// The shipped sample font, masked in yellow over the scene: ink appears inside the string's
// box and nowhere else.
TEST_F(BitmapRenderTest, SampleFontDrawsMaskedText) {
    ASSERT_EQ(bfontLoad(QB_SOURCE_DIR "/fonts/dejavusans24.bmf"), 0);
    bfontBegin();
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ASSERT_GT(w, 0);
    glEnable(GL_BLEND);
    glColor3f(1, 1, 0);
    glPushMatrix();
    glTranslatef(2, 2, 0);
    glScalef(float(w), float(h), 1);
    bfontDrawMaskedString("Quill");
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    bfontEnd();
    glDisable(GL_BLEND);
    read();
    int right = int(m[12]) + 1;  // where the string's advance ended
    ASSERT_GT(right, 30);
    ASSERT_LT(right, ctx_.width());
    int ink = 0;
    for (int y = 0; y < ctx_.height(); ++y)
        for (int x = 0; x < ctx_.width(); ++x) {
            RGB p = at(x, y);
            if (p == kBackground) continue;
            EXPECT_TRUE(x >= 2 && x <= right) << x << "," << y;
            EXPECT_EQ(p[0], p[1]) << "glyph pixels are shades of yellow";
            if (p[0] > 200 && p[2] < 30) ++ink;
        }
    EXPECT_GT(ink, 50);
}

// Without a current context Mesa hands out no texture or list names: the load fails and takes
// no slot, and the same file loads once a context is current.
TEST(BitmapNoContext, LoadFailsAndTakesNoSlot) {
    ASSERT_TRUE(OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0));
    ASSERT_EQ(OSMesaGetCurrentContext(), nullptr);
    std::string path = twoGlyphFont();
    EXPECT_EQ(bfontLoad(path.c_str()), -1);
    EXPECT_EQ(bfontGetCurrent(), -1);
    EXPECT_EQ(bfontSelect(0), -1);

    OffscreenContext ctx(8, 8);
    ASSERT_TRUE(ctx.ok());
    EXPECT_EQ(bfontLoad(path.c_str()), 0);
    EXPECT_EQ(bfontUnload(0), 0);
}

}  // namespace
