// The arrays drawn by a modern program (OSMesa 3.3 core profile: vertex array object, buffers,
// a GLSL 330 program, one glDrawElements call) against the immediate-mode drawers in a
// compatibility context of the same size and transform, with the shipped font: every style, all
// four directions, centring on and off, a rotation, texture coordinates.
//
// Tolerance: only edge pixels may differ, and at most kEdgeBudget of them. The two paths put the
// same vertices through differently rounded arithmetic (the drawer's glTranslatef calls
// accumulate in the modelview matrix, the arrays sum the origins in the layout and the shader
// multiplies one combined matrix), so a vertex may move by a few units in the last place; a pixel
// centre lying within that distance of an edge can then fall on the other side. Anything off an
// edge would be a real difference in geometry. Set QB_KEEP_RENDERS=1 to keep both pictures of
// every case in the test's temporary directory.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "osmesa_context.h"
#include "osmesa_core_context.h"
#include "pixel_compare.h"
#include <quillbrook/vfont.h>
#include <quillbrook/vfont_mesh.h>

namespace {

constexpr int kSize = 512;
constexpr int kEdgeBudget = 8;  // seen: at most 1 a case (Mesa 22.3, llvmpipe)
const char* const kText = "Quill 47g";

// Column-major 4x4 matrices in single precision, as GL keeps them.
struct Mat {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Mat operator*(const Mat& a, const Mat& b) {
    Mat r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Mat translate(float x, float y, float z) {
    Mat t;
    t.m[12] = x, t.m[13] = y, t.m[14] = z;
    return t;
}

Mat scale(float s) {
    Mat t;
    t.m[0] = t.m[5] = t.m[10] = s;
    return t;
}

Mat rotateX(float degrees) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    Mat t;
    t.m[5] = c, t.m[6] = s, t.m[9] = -s, t.m[10] = c;
    return t;
}

Mat rotateY(float degrees) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    Mat t;
    t.m[0] = c, t.m[2] = -s, t.m[8] = s, t.m[10] = c;
    return t;
}

// One unit one pixel, origin bottom left; z wide enough for the turned 3D glyphs.
Mat projection() {
    Mat p;
    p.m[0] = 2.0f / kSize, p.m[5] = 2.0f / kSize, p.m[10] = -2.0f / 2000.0f;
    p.m[12] = -1.0f, p.m[13] = -1.0f;
    return p;
}

bool threeD(int style) { return style == VFONT_MESH_SOLID_3D || style == VFONT_MESH_WIRE_3D; }

// The text centred in the picture, 28 pixels a unit; the 3D styles turned so their sides show.
Mat modelview(int style) {
    Mat mv = translate(kSize / 2.0f, kSize / 2.0f, 0.0f) * scale(28.0f);
    if (threeD(style)) mv = mv * rotateX(-35.0f) * rotateY(25.0f);
    return mv;
}

void drawImmediate(int style, const char* text) {
    switch (style) {
        case VFONT_MESH_FILLED: vfontDrawSolidString(text); break;
        case VFONT_MESH_OUTLINE: vfontDrawWireString(text); break;
        case VFONT_MESH_SOLID_3D: vfontDraw3DSolidString(text); break;
        default: vfontDraw3DWireString(text); break;
    }
}

// A 2x2 texture, one colour a texel, nearest filtering: shows where every texture coordinate
// lands.
const unsigned char kTexels[] = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 0, 255};

struct Case {
    int style;
    int direction;
    unsigned char centred;
    float rotation;
    bool textured;
    std::string name() const {
        return "style" + std::to_string(style) + "_dir" + std::to_string(direction) + "_centred" +
               std::to_string(centred) + "_rot" + std::to_string(int(rotation)) +
               (textured ? "_textured" : "");
    }
};

class MeshRender : public testing::Test {
  protected:
    void SetUp() override {
        vfontInit();
        const std::string path = std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf";
        ASSERT_GE(vfontLoad(path.c_str()), 0);
        vfontSetSpaceWidth(1.2f);
        vfontSetDepth(0.5f);
    }
    void TearDown() override {
        vfontSetRotation(0);
        vfontSetSpaceWidth(2.0f);
        vfontSetDepth(0.2f);
        vfontClose();
    }
};

std::vector<unsigned char> renderImmediate(OffscreenContext& ctx, const Case& k) {
    EXPECT_TRUE(ctx.makeCurrent());
    const Mat p = projection(), mv = modelview(k.style);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(p.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mv.m);
    glColor3f(1, 1, 1);
    GLuint tex = 0;
    if (k.textured) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glEnable(GL_TEXTURE_2D);
        vfontEnable(VFONT_TEXTURING);
    }
    drawImmediate(k.style, kText);
    if (k.textured) {
        vfontDisable(VFONT_TEXTURING);
        glDisable(GL_TEXTURE_2D);
        glDeleteTextures(1, &tex);
    }
    return ctx.readRGB();
}

std::vector<unsigned char> renderArrays(CoreContext& ctx, const Case& k) {
    EXPECT_TRUE(ctx.makeCurrent());
    VfontMesh m{};
    EXPECT_EQ(vfontStringMesh(kText, k.style, &m), VFONT_MESH_SHORT);
    std::vector<float> positions(m.vertexCount * (threeD(k.style) ? 3u : 2u));
    std::vector<float> texCoords(m.vertexCount * 2u);
    std::vector<VfontIndex> indices(m.indexCount);
    m.positions = positions.data();
    m.texCoords = k.textured ? texCoords.data() : nullptr;
    m.indices = indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    EXPECT_EQ(vfontStringMesh(kText, k.style, &m), VFONT_MESH_OK);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    CoreDraw d;
    d.mode =
        (k.style == VFONT_MESH_FILLED || k.style == VFONT_MESH_SOLID_3D) ? GL_TRIANGLES : GL_LINES;
    d.positions = positions.data();
    d.components = threeD(k.style) ? 3 : 2;
    d.vertexCount = m.vertexCount;
    d.indices = indices.data();
    d.indexCount = m.indexCount;
    const Mat mvp = projection() * modelview(k.style);
    for (int i = 0; i < 16; ++i) d.mvp[i] = mvp.m[i];
    GLuint tex = 0;
    if (k.textured) {
        tex = ctx.texture(kTexels, 2, 2, GL_RGBA, GL_NEAREST);
        d.texCoords = texCoords.data();
        d.texture = tex;
    }
    EXPECT_TRUE(ctx.draw(d));
    if (tex) glDeleteTextures(1, &tex);
    return ctx.readRGB();
}

void keepPair(const Case& k, const std::vector<unsigned char>& immediate,
              const std::vector<unsigned char>& arrays) {
    if (!std::getenv("QB_KEEP_RENDERS")) return;
    for (int which = 0; which < 2; ++which) {
        const std::vector<unsigned char>& rgb = which ? arrays : immediate;
        const std::string path =
            testing::TempDir() + k.name() + (which ? "_arrays.ppm" : "_immediate.ppm");
        writeRGBAsPPM(path, rgb, kSize, kSize);
    }
}

TEST_F(MeshRender, ArraysInACoreContextMatchTheImmediateDrawers) {
    OffscreenContext compat(kSize, kSize);
    ASSERT_TRUE(compat.ok());
    CoreContext core(kSize, kSize);
    ASSERT_TRUE(core.ok()) << core.error();

    std::vector<Case> cases;
    for (int style = VFONT_MESH_FILLED; style <= VFONT_MESH_WIRE_3D; ++style) {
        for (int direction = 1; direction <= 4; ++direction)
            for (unsigned char centred = 0; centred <= 1; ++centred)
                cases.push_back({style, direction, centred, 0.0f, false});
        cases.push_back({style, VFONT_LEFT_TO_RIGHT, 1, 30.0f, false});
        cases.push_back({style, VFONT_TOP_TO_BOTTOM, 0, -75.0f, false});
    }
    cases.push_back({VFONT_MESH_FILLED, VFONT_LEFT_TO_RIGHT, 1, 0.0f, true});
    cases.push_back({VFONT_MESH_FILLED, VFONT_RIGHT_TO_LEFT, 0, 20.0f, true});

    for (const Case& k : cases) {
        SCOPED_TRACE(k.name());
        vfontSetDirection(k.direction);
        vfontSetCentering(k.centred);
        vfontSetRotation(k.rotation);
        const std::vector<unsigned char> immediate = renderImmediate(compat, k);
        const std::vector<unsigned char> arrays = renderArrays(core, k);
        keepPair(k, immediate, arrays);
        const PixelDiff d = comparePixels(immediate, arrays, kSize, kSize);
        EXPECT_GT(d.ink, 400);  // the text is on the picture
        EXPECT_EQ(d.offEdge, 0);
        EXPECT_LE(d.differing, kEdgeBudget);
    }
}

// Arrays with their glyph ends, for drawing glyph by glyph.
struct GlyphArrays {
    std::vector<float> positions;
    std::vector<VfontIndex> indices, ends;
    unsigned vertexCount = 0;
};

GlyphArrays glyphArrays(const char* text, int style) {
    GlyphArrays a;
    VfontMesh m{};
    EXPECT_EQ(vfontStringMesh(text, style, &m), VFONT_MESH_SHORT);
    a.positions.resize(m.vertexCount * (threeD(style) ? 3u : 2u));
    a.indices.resize(m.indexCount);
    m.positions = a.positions.data();
    m.indices = a.indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    EXPECT_EQ(vfontStringMesh(text, style, &m), VFONT_MESH_OK);
    a.vertexCount = m.vertexCount;
    unsigned count = 0;
    EXPECT_EQ(vfontStringGlyphEnds(text, style, nullptr, 0, &count), VFONT_MESH_SHORT);
    a.ends.resize(count);
    EXPECT_EQ(vfontStringGlyphEnds(text, style, a.ends.data(), count, &count), VFONT_MESH_OK);
    return a;
}

// Draws indices [from, to) of the arrays in one colour.
void drawRange(CoreContext& ctx, const GlyphArrays& a, int style, bool lines, VfontIndex from,
               VfontIndex to, const float color[4]) {
    if (from == to) return;
    CoreDraw d;
    d.mode = lines ? GL_LINES : GL_TRIANGLES;
    d.positions = a.positions.data();
    d.components = threeD(style) ? 3 : 2;
    d.vertexCount = a.vertexCount;
    d.indices = a.indices.data() + from;
    d.indexCount = to - from;
    const Mat mvp = projection() * modelview(style);
    for (int i = 0; i < 16; ++i) d.mvp[i] = mvp.m[i];
    for (int i = 0; i < 4; ++i) d.color[i] = color[i];
    EXPECT_TRUE(ctx.draw(d));
}

// Contoured text whose glyphs overlap (a negative symbol spacing): the fill and the outline
// arrays drawn glyph by glyph, as their glyph ends delimit them, give the drawer's pixels, where
// every later fill covers the outlines before it; all fills first and all outlines after (what
// the arrays alone used to allow) do not. The text's ink also fills the string box exactly,
// within a pixel on every side.
TEST_F(MeshRender, ContouredTextDrawnGlyphByGlyphMatchesTheDrawer) {
    OffscreenContext compat(kSize, kSize);
    ASSERT_TRUE(compat.ok());
    CoreContext core(kSize, kSize);
    ASSERT_TRUE(core.ok()) << core.error();
    const float white[4] = {1, 1, 1, 1}, red[4] = {1, 0, 0, 1};
    vfontSetSymbolSpacing(-0.35f);
    vfontEnable(VFONT_CONTOURING);
    vfontSetContourColor(1, 0, 0, 1);
    struct Pass {
        int fill, outline;
    } const passes[] = {{VFONT_MESH_FILLED, VFONT_MESH_OUTLINE},
                        {VFONT_MESH_SOLID_3D, VFONT_MESH_WIRE_3D}};
    std::vector<Case> cases;
    for (const Pass& p : passes) {
        cases.push_back({p.fill, VFONT_LEFT_TO_RIGHT, 1, 0.0f, false});
        cases.push_back({p.fill, VFONT_RIGHT_TO_LEFT, 0, 0.0f, false});
        cases.push_back({p.fill, VFONT_LEFT_TO_RIGHT, 0, 30.0f, false});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name());
        const int outline = k.style == VFONT_MESH_FILLED ? VFONT_MESH_OUTLINE : VFONT_MESH_WIRE_3D;
        vfontSetDirection(k.direction);
        vfontSetCentering(k.centred);
        vfontSetRotation(k.rotation);
        const std::vector<unsigned char> immediate = renderImmediate(compat, k);

        const GlyphArrays fill = glyphArrays(kText, k.style);
        const GlyphArrays line = glyphArrays(kText, outline);
        ASSERT_EQ(fill.ends.size(), line.ends.size());
        ASSERT_GT(fill.ends.size(), 1u);
        std::vector<unsigned char> byGlyph, naive;
        for (int order = 0; order < 2; ++order) {
            ASSERT_TRUE(core.makeCurrent());
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (order == 0) {
                for (std::size_t g = 0; g < fill.ends.size(); ++g) {
                    drawRange(core, fill, k.style, false, g ? fill.ends[g - 1] : 0, fill.ends[g],
                              white);
                    drawRange(core, line, outline, true, g ? line.ends[g - 1] : 0, line.ends[g],
                              red);
                }
                byGlyph = core.readRGB();
            } else {
                drawRange(core, fill, k.style, false, 0, fill.ends.back(), white);
                drawRange(core, line, outline, true, 0, line.ends.back(), red);
                naive = core.readRGB();
            }
        }
        keepPair(k, immediate, byGlyph);
        const PixelDiff d = comparePixels(immediate, byGlyph, kSize, kSize);
        EXPECT_GT(d.ink, 400);
        EXPECT_EQ(d.offEdge, 0);
        EXPECT_LE(d.differing, kEdgeBudget);
        EXPECT_GT(comparePixels(immediate, naive, kSize, kSize).differing, 4 * kEdgeBudget)
            << "the glyphs do not overlap: the case shows nothing";

        if (threeD(k.style)) continue;
        // The ink's extent in pixels against the box carried by the same transform.
        int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char* c = &immediate[(std::size_t(y) * kSize + x) * 3];
                if (!(c[0] | c[1] | c[2])) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        VfontBox box{};
        ASSERT_EQ(vfontStringBox(kText, &box), 0);
        const Mat mv = modelview(k.style);
        const float left = mv.m[0] * box.left + mv.m[12], right = mv.m[0] * box.right + mv.m[12];
        const float bottom = mv.m[5] * box.bottom + mv.m[13], top = mv.m[5] * box.top + mv.m[13];
        EXPECT_NEAR(x0, left, 1.5);
        EXPECT_NEAR(x1 + 1, right, 1.5);
        EXPECT_NEAR(y0, bottom, 1.5);
        EXPECT_NEAR(y1 + 1, top, 1.5);
    }
    vfontDisable(VFONT_CONTOURING);
    vfontSetSymbolSpacing(0.2f);
}

// Every case of the comparison above, with the shipped font and at a negative spacing too: the
// string box is the extent of the arrays' positions to the bit.
TEST_F(MeshRender, StringBoxIsTheArraysExtentInEveryCase) {
    for (float spacing : {0.2f, -0.35f})
        for (int style = VFONT_MESH_FILLED; style <= VFONT_MESH_WIRE_3D; ++style) {
            std::vector<Case> cases;
            for (int direction = 1; direction <= 4; ++direction)
                for (unsigned char centred = 0; centred <= 1; ++centred)
                    cases.push_back({style, direction, centred, 0.0f, false});
            cases.push_back({style, VFONT_LEFT_TO_RIGHT, 1, 30.0f, false});
            cases.push_back({style, VFONT_TOP_TO_BOTTOM, 0, -75.0f, false});
            for (const Case& k : cases) {
                SCOPED_TRACE(k.name() + " spacing " + std::to_string(spacing));
                vfontSetSymbolSpacing(spacing);
                vfontSetDirection(k.direction);
                vfontSetCentering(k.centred);
                vfontSetRotation(k.rotation);
                const GlyphArrays a = glyphArrays(kText, style);
                const std::size_t width = threeD(style) ? 3 : 2;
                ASSERT_GT(a.vertexCount, 0u);
                VfontBox want{a.positions[0], a.positions[1], a.positions[0], a.positions[1]};
                for (std::size_t v = 0; v < a.vertexCount; ++v) {
                    const float x = a.positions[width * v], y = a.positions[width * v + 1];
                    want.left = std::min(want.left, x);
                    want.right = std::max(want.right, x);
                    want.bottom = std::min(want.bottom, y);
                    want.top = std::max(want.top, y);
                }
                VfontBox got{};
                ASSERT_EQ(vfontStringBox(kText, &got), 0);
                EXPECT_EQ(got.left, want.left);
                EXPECT_EQ(got.bottom, want.bottom);
                EXPECT_EQ(got.right, want.right);
                EXPECT_EQ(got.top, want.top);
            }
        }
    vfontSetSymbolSpacing(0.2f);
}

}  // namespace
