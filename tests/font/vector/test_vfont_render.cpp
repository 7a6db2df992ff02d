// Real rendering of vector glyphs and strings through Mesa's offscreen renderer: each style puts
// ink where the glyph is, the 3D solid glyph is shaded by a light, and a centred string lands
// centred. Set QB_KEEP_RENDERS=1 to keep the PNGs in the test's temporary directory: they show a
// white square (solid), its outline (wire), a lit box seen from the side (3D solid, with a
// brighter front face and a darker left wall) and a centred line of text.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "glf_fixture.h"
#include "osmesa_context.h"
#include <quillbrook/vfont.h>

namespace {

using RGB = std::array<unsigned char, 3>;

bool ink(const std::vector<unsigned char>& rgb, int width, int x, int y) {
    const RGB p = OffscreenContext::pixel(rgb, width, x, y);
    return p[0] || p[1] || p[2];
}

// Any ink in the 3x3 block around (x, y): line pixels may fall either side of an exact edge.
bool inkNear(const std::vector<unsigned char>& rgb, int width, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (ink(rgb, width, x + dx, y + dy)) return true;
    return false;
}

void keep(const OffscreenContext& ctx, const char* name) {
    if (std::getenv("QB_KEEP_RENDERS")) ctx.writePNG(testing::TempDir() + name);
}

class Render : public testing::Test {
  protected:
    void SetUp() override {
        vfontInit();
        // 'S': the square -0.5..0.5.  'R': a ring, the square -1..1 with the hole -0.5..0.5
        // (two contours, eight triangles between them).
        const GlyphSpec ring = {
            'R',
            {-1, -1, 1, -1, 1, 1, -1, 1, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f},
            {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7},
            {3, 7}};
        ASSERT_EQ(vfontLoad(writeTempFile(glfBytes({boxGlyph('S', -0.5f, -0.5f, 0.5f, 0.5f), ring}),
                                          "render")
                                .c_str()),
                  0);
    }
    void TearDown() override { vfontClose(); }
};

TEST_F(Render, SolidAndWireGlyphs) {
    OffscreenContext ctx(200, 100);
    ASSERT_TRUE(ctx.ok());
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    // Solid ring centred on (50.5, 50.5), 20 pixels a unit: ink from 30.5 to 70.5, hole 40.5..60.5.
    glPushMatrix();
    glTranslatef(50.5f, 50.5f, 0);
    glScalef(20, 20, 1);
    vfontDrawSolidSymbol('R');
    glPopMatrix();
    // Wire ring centred on (150.5, 50.5).
    glPushMatrix();
    glTranslatef(150.5f, 50.5f, 0);
    glScalef(20, 20, 1);
    vfontDrawWireSymbol('R');
    glPopMatrix();
    const std::vector<unsigned char> rgb = ctx.readRGB();
    keep(ctx, "vfont_solid_wire.png");

    // Solid: the band is filled, the hole and the outside are not.
    EXPECT_TRUE(ink(rgb, 200, 35, 50));
    EXPECT_TRUE(ink(rgb, 200, 50, 66));
    EXPECT_FALSE(ink(rgb, 200, 50, 50));
    EXPECT_FALSE(ink(rgb, 200, 25, 50));
    EXPECT_FALSE(ink(rgb, 200, 50, 75));
    // Wire: both outlines, nothing between or inside them.
    EXPECT_TRUE(inkNear(rgb, 200, 130, 50));
    EXPECT_TRUE(inkNear(rgb, 200, 170, 50));
    EXPECT_TRUE(inkNear(rgb, 200, 140, 50));
    EXPECT_TRUE(inkNear(rgb, 200, 150, 60));
    EXPECT_FALSE(ink(rgb, 200, 135, 50));
    EXPECT_FALSE(ink(rgb, 200, 150, 50));
}

TEST_F(Render, TextureCoordinatesSpanTheGlyphCell) {
    OffscreenContext ctx(100, 100);
    ASSERT_TRUE(ctx.ok());
    // A 2x2 texture: red on the left, blue on the right, green top right.
    const unsigned char texels[] = {255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 255, 0};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    vfontEnable(VFONT_TEXTURING);
    glClear(GL_COLOR_BUFFER_BIT);
    // The ring covers the whole cell -1..1: 50 pixels a unit fills the context.
    glTranslatef(50, 50, 0);
    glScalef(50, 50, 1);
    vfontDrawSolidSymbol('R');
    const std::vector<unsigned char> rgb = ctx.readRGB();
    keep(ctx, "vfont_textured.png");
    glDeleteTextures(1, &tex);
    EXPECT_EQ(OffscreenContext::pixel(rgb, 100, 5, 5), (RGB{255, 0, 0}));
    EXPECT_EQ(OffscreenContext::pixel(rgb, 100, 95, 5), (RGB{0, 0, 255}));
    EXPECT_EQ(OffscreenContext::pixel(rgb, 100, 5, 95), (RGB{255, 0, 0}));
    EXPECT_EQ(OffscreenContext::pixel(rgb, 100, 95, 95), (RGB{0, 255, 0}));
}

// The 3D glyphs live between z = 1 and 1 + depth, so these views use their own projection:
// 50 pixels a unit around the centre of a 200x200 buffer, z from -10 to 10, turned 40 degrees
// about y so that the left side wall faces the viewer next to the front face.
void sideView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(40, 0, 1, 0);
}

TEST_F(Render, ThreeDSolidGlyphIsShadedByTheLight) {
    OffscreenContext ctx(200, 200, 24);
    ASSERT_TRUE(ctx.ok());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);  // the side normals are vertex positions, not unit vectors
    const GLfloat towardsViewer[] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);  // set in eye space, before the turn
    sideView();
    vfontSetDepth(0.6f);
    vfontDraw3DSolidSymbol('S');
    vfontSetDepth(0.2f);
    const std::vector<unsigned char> rgb = ctx.readRGB();
    keep(ctx, "vfont_3d_solid_lit.png");

    // Front face (z = 1.6) spans x 132..170 on screen, the left wall x 113..132; rows 75..125.
    const RGB face = OffscreenContext::pixel(rgb, 200, 151, 100);
    const RGB wall = OffscreenContext::pixel(rgb, 200, 122, 100);
    const RGB outside = OffscreenContext::pixel(rgb, 200, 100, 150);
    EXPECT_EQ(outside, (RGB{0, 0, 0}));
    // Both lit, and differently: the face looks at the light at 40 degrees, the wall at 50.
    EXPECT_GT(face[0], 100);
    EXPECT_GT(wall[0], 60);
    EXPECT_GT(face[0], wall[0] + 20);
    // The front face is evenly lit (a flat face under a directional light).
    EXPECT_EQ(OffscreenContext::pixel(rgb, 200, 140, 85), face);
    EXPECT_EQ(OffscreenContext::pixel(rgb, 200, 165, 115), face);
}

TEST_F(Render, ThreeDWireAndOutlinePass) {
    OffscreenContext ctx(200, 200, 24);
    ASSERT_TRUE(ctx.ok());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sideView();
    vfontSetDepth(0.6f);
    glColor3f(1, 1, 1);
    vfontDraw3DWireSymbol('S');
    const std::vector<unsigned char> wire = ctx.readRGB();
    keep(ctx, "vfont_3d_wire.png");
    // The front outline's right edge (x' = 0.5 cos 40 + 1.6 sin 40 -> pixel 170) and the back
    // outline's left edge (pixel 113) are drawn; the inside of the front face is not.
    EXPECT_TRUE(inkNear(wire, 200, 170, 100));
    EXPECT_TRUE(inkNear(wire, 200, 113, 100));
    EXPECT_FALSE(ink(wire, 200, 160, 100));

    // Solid with the outline pass in red: the face stays white, the front outline's left edge
    // (pixel 132, where face and wall meet) is red.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    vfontEnable(VFONT_CONTOURING);
    vfontSetContourColor(1, 0, 0, 1);
    vfontDraw3DSolidSymbol('S');
    vfontSetDepth(0.2f);
    const std::vector<unsigned char> solid = ctx.readRGB();
    keep(ctx, "vfont_3d_solid_outlined.png");
    EXPECT_EQ(OffscreenContext::pixel(solid, 200, 160, 100), (RGB{255, 255, 255}));
    bool redEdge = false;
    for (int x = 130; x <= 134; ++x)
        redEdge = redEdge || OffscreenContext::pixel(solid, 200, x, 100) == RGB{255, 0, 0};
    EXPECT_TRUE(redEdge);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 1.0f) << "the outline pass did not restore the colour";
}

// Ink columns of a rendered picture: the first and last column with any ink.
std::pair<int, int> inkColumns(const std::vector<unsigned char>& rgb, int width, int height) {
    int first = width, last = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink(rgb, width, x, y)) {
                if (x < first) first = x;
                if (x > last) last = x;
            }
    return {first, last};
}

TEST_F(Render, CentredStringLandsCentred) {
    OffscreenContext ctx(800, 600);
    ASSERT_TRUE(ctx.ok());
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    // Symmetric glyphs: the ink is centred on the origin exactly.
    glTranslatef(400, 300, 0);
    glScalef(14, 14, 1);
    vfontDrawSolidString("SS S");
    const std::vector<unsigned char> rgb = ctx.readRGB();
    keep(ctx, "vfont_centred.png");
    // "SS S" measures L = 1.2 + 0.2 + 2 = 3.4 font units: the first and last origins lie at
    // -1.7 and 1.7, so the ink spans 400 -/+ 2.2 x 14 = 369.2 .. 430.8, pixels 369 to 430.
    const auto [first, last] = inkColumns(rgb, 800, 600);
    EXPECT_EQ(first, 369);
    EXPECT_EQ(last, 430);
}

TEST(RenderRealFont, ResultLineIsCentredOnTheOrigin) {
    const std::string path = std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf";
    vfontInit();
    if (vfontLoad(path.c_str()) < 0) {
        vfontClose();
        GTEST_SKIP() << "no " << path;
    }
    OffscreenContext ctx(800, 600);
    ASSERT_TRUE(ctx.ok());
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.3f, 0.5f, 0.1f);
    glTranslatef(400, 570, 0);
    glScalef(14, 14, 1);
    vfontDrawSolidString("Barycentric Coordinate = ( 0.50 , 0.25 , 0.25 )");
    const std::vector<unsigned char> rgb = ctx.readRGB();
    keep(ctx, "vfont_result_line.png");
    vfontClose();
    // The centring measures origin to origin, so the ink is centred up to the half widths of
    // the first and last glyphs ("B" and ")"): within a glyph cell of x = 400.
    const auto [first, last] = inkColumns(rgb, 800, 600);
    ASSERT_LT(first, last);
    EXPECT_NEAR((first + last) / 2.0, 400.0, 14.0);
    EXPECT_GT(last - first, 500);
    // Nothing above the window's top edge is lost: the line sits 30 pixels below it.
    int top = -1;
    for (int y = 599; y >= 0 && top < 0; --y)
        for (int x = first; x <= last; ++x)
            if (ink(rgb, 800, x, y)) {
                top = y;
                break;
            }
    EXPECT_GT(top, 570);
    EXPECT_LT(top, 590);
}

}  // namespace
