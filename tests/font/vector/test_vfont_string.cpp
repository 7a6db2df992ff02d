// String layout: where each glyph's origin lands in every direction, with and without centring,
// and the bounds of a string.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fake_gl.h"
#include "glf_fixture.h"
#include <quillbrook/vfont.h>
#include "vector/vfont_internal.h"

namespace {

// One character as the drawer received it, with the glyph origin in modelview coordinates.
struct Placed {
    char c;
    double x, y;
};
// Shared by the drawer and the tests, since a drawer is passed nothing but the character.
// recordOrigin only appends, so clear this before each string to be checked.
std::vector<Placed> placed;

// A drawer that records where the layout put each character it was handed.
void recordOrigin(char c) {
    // OpenGL matrices are column-major, so elements 12 and 13 are the x and y translation: the
    // point where a glyph drawn now would have its origin.
    const fakegl::Mat4 m = fakegl::modelview();
    placed.push_back({c, m[12], m[13]});
}

// Loads five boxes of different sizes, so that a layout using the wrong edge or the wrong
// neighbour lands somewhere measurably different.
class Layout : public testing::Test {
  protected:
    void SetUp() override {
        fakegl::reset();
        vfontInit();
        // A: x -0.5..0.5, y -1..1.  B: x -0.4..0.4, y -0.5..0.5.  C: x -0.3..0.3, y -0.8..0.8.
        // D: x -0.1..0.7 (lopsided).  ' ' has a glyph, which the layout must ignore.
        const std::vector<GlyphSpec> glyphs = {
            boxGlyph('A', -0.5f, -1, 0.5f, 1), boxGlyph('B', -0.4f, -0.5f, 0.4f, 0.5f),
            boxGlyph('C', -0.3f, -0.8f, 0.3f, 0.8f), boxGlyph('D', -0.1f, -1, 0.7f, 1),
            boxGlyph(' ', -0.25f, -0.25f, 0.25f, 0.25f)};
        ASSERT_EQ(vfontLoad(writeTempFile(glfBytes(glyphs), "layout").c_str()), 0);
        // Drop anything recorded during init and loading; the tests below count calls from zero.
        fakegl::reset();
        placed.clear();
    }
    void TearDown() override {
        // vfontInit keeps these three settings, so a value left behind would shift the origins in
        // the next test. Direction and centring need no such care, because init resets them.
        vfontSetRotation(0);
        vfontSetSymbolSpacing(0.2f);
        vfontSetSpaceWidth(2.0f);
        vfontClose();
    }
};

// Direction and centring are raw numbers handed straight to the setters, which lets a case pass a
// centring flag of 2. The expected list has one entry for each character handed to the drawer, so
// spaces are missing from it.
struct LayoutCase {
    const char* label;
    const char* text;
    int direction;
    unsigned char centred;
    float rotation;
    std::vector<Placed> expected;
};

// Worked example, "CB" uncentred: C reaches 0.3 to the left, so it shifts by -(1 - 0.3) = -0.7;
// the advance is 0.3 + 0.4 + 0.2 = 0.9, which puts B at 0.2. Measuring and advancing can use
// different edges. For "AD" right to left, the length is 0.5 + 0.1 + 0.2 = 0.8, so A starts at
// -0.4, but the advance is 0.5 + 0.7 + 0.2 = 1.4, giving D at -1.8.
TEST_F(Layout, GlyphOriginsInEveryDirection) {
    const LayoutCase cases[] = {
        {"ltr centred: L = 0.5 + 0.4 + 0.2", "AB", 1, 1, 0, {{'A', -0.55, 0}, {'B', 0.55, 0}}},
        {"ltr first-glyph shift puts C's left edge on -1",
         "CB",
         1,
         0,
         0,
         {{'C', -0.7, 0}, {'B', 0.2, 0}}},
        {"rtl centred lies wholly left of the origin",
         "AB",
         2,
         1,
         0,
         {{'A', -0.55, 0}, {'B', -1.65, 0}}},
        {"rtl measures c's right and n's left edge",
         "AD",
         2,
         1,
         0,
         {{'A', -0.4, 0}, {'D', -1.8, 0}}},
        {"rtl first-glyph shift by 1 - |maxX|", "AB", 2, 0, 0, {{'A', 0.5, 0}, {'B', -0.6, 0}}},
        {"btt centred measures c's own height", "AB", 3, 1, 0, {{'A', 0, 1.1}, {'B', 0, 2.8}}},
        {"btt first-glyph shift upward by 1 - |minY|",
         "CB",
         3,
         0,
         0,
         {{'C', 0, 0.2}, {'B', 0, 1.7}}},
        {"ttb centred", "AB", 4, 1, 0, {{'A', 0, 1.1}, {'B', 0, -0.6}}},
        {"ttb first-glyph shift downward by 1 - |maxY|",
         "BA",
         4,
         0,
         0,
         {{'B', 0, -0.5}, {'A', 0, -2.2}}},
        {"space between glyphs adds s + w", "A A", 1, 0, 0, {{'A', -0.5, 0}, {'A', 1.7, 0}}},
        {"missing glyph is handed over and advances w only",
         "AZA",
         1,
         0,
         0,
         {{'A', -0.5, 0}, {'Z', -0.5, 0}, {'A', 1.5, 0}}},
        {"leading space: no shift, advance w", " A", 1, 0, 0, {{'A', 2.0, 0}}},
        {"rtl centred with a space", "A B", 2, 1, 0, {{'A', -1.1, 0}, {'B', -3.3, 0}}},
        {"rotated 90: along +y, centred", "AB", 1, 1, 90, {{'A', 0, -0.55}, {'B', 0, 0.55}}},
        {"centring flag 2 counts as on", "AB", 1, 2, 0, {{'A', -0.55, 0}, {'B', 0.55, 0}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.label);
        vfontSetDirection(c.direction);
        vfontSetCentering(c.centred);
        vfontSetRotation(c.rotation);
        placed.clear();
        fakegl::reset();
        vfontDrawStringWith(c.text, recordOrigin);
        // Must be fatal: the loop indexes the expected list by the recorded count.
        ASSERT_EQ(placed.size(), c.expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].c, c.expected[i].c) << i;
            EXPECT_NEAR(placed[i].x, c.expected[i].x, 1e-5) << i;
            EXPECT_NEAR(placed[i].y, c.expected[i].y, 1e-5) << i;
        }
        // The matrix is back where it was.
        EXPECT_EQ(fakegl::modelviewDepth(), 1);
        const fakegl::Mat4 m = fakegl::modelview();
        // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this compares with the
        // identity.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(m[k], k % 5 == 0 ? 1.0 : 0.0) << k;
    }
}

// The rotation has to precede the centring shift, so that the shift runs along the turned line of
// text and not along the x axis.
TEST_F(Layout, CallSequenceOfACentredRotatedString) {
    vfontSetRotation(45);
    vfontSetSymbolSpacing(0.5f);
    vfontDrawWireString("AB");
    const std::vector<std::string> all = fakegl::lines();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0], "glPushMatrix()");
    EXPECT_EQ(all[1], "glRotatef(45,0,0,1)");
    EXPECT_EQ(all[2], "glTranslatef(-0.699999988,0,0)");  // -(0.5 + 0.4 + 0.5) / 2 in float
    EXPECT_EQ(all.back(), "glPopMatrix()");
    const auto moves = fakegl::callsNamed("glTranslatef");
    ASSERT_EQ(moves.size(), 2u);  // the centring shift and one advance; none after the last glyph
    // The advance is the full 0.5 + 0.4 + 0.5, twice the centring shift, so the two origins lie
    // symmetrically about the starting point.
    EXPECT_NEAR(moves[1].args[0], 1.4, 1e-6);
    EXPECT_EQ(fakegl::count("glBegin"), 2u);
}

TEST_F(Layout, NothingToDrawMakesNoCall) {
    vfontDrawSolidString(nullptr);
    vfontDrawSolidString("");
    // Only slot 0 is loaded, so these three slots have no font to draw with, and trying them must
    // leave slot 0 current.
    vfontDrawSolidStringInFont(5, "AB");
    vfontDrawSolidStringInFont(-1, "AB");
    vfontDraw3DSolidStringInFont(256, "AB");
    EXPECT_EQ(vfontGetCurrent(), 0);
    // From here on there is no current font, so the plain string calls have nothing to draw
    // either.
    vfontUnloadCurrent();
    vfontDrawWireString("AB");
    vfontDraw3DWireString("AB");
    vfontDrawStringWith("AB", recordOrigin);
    EXPECT_TRUE(fakegl::calls().empty());
    EXPECT_TRUE(placed.empty());
}

TEST_F(Layout, InFontStringsUseTheSlotAndRestoreTheCurrentFont) {
    // A font without glyphs becomes current. Any glyph drawn below must therefore come from slot
    // 0, not from the current font.
    const std::string other = writeTempFile(glfBytes({}), "blank");
    ASSERT_EQ(vfontLoad(other.c_str()), 1);
    vfontDrawSolidStringInFont(0, "AB");
    EXPECT_EQ(fakegl::count("glBegin"), 2u);
    EXPECT_EQ(vfontGetCurrent(), 1);
    fakegl::reset();
    vfontDrawWireStringInFont(0, "A");
    vfontDraw3DWireStringInFont(0, "A");
    vfontDraw3DSolidStringInFont(0, "A");
    // Four corners from the flat wire box alone; the 3D calls send their vertices through
    // glVertex3f.
    EXPECT_EQ(fakegl::count("glVertex2f"), 4u);
    EXPECT_GT(fakegl::count("glVertex3f"), 0u);
    EXPECT_EQ(vfontGetCurrent(), 1);
}

struct BoundsCase {
    const char* label;
    const char* text;
    float left, bottom, right, top;
};

// Right edge = left edge + the sum of width + 0.2 for each glyph: "AB" gives -0.5 + 1.2 + 1.0 =
// 1.7. Bottom 10 and top -10 are what remains when no glyph has narrowed them, so a caller can
// recognise that result by bottom being above top.
TEST_F(Layout, Bounds) {
    const BoundsCase cases[] = {
        {"one glyph counts the spacing after it", "A", -0.5f, -1, 0.7f, 1},
        {"two glyphs use widths, not pair gaps", "AB", -0.5f, -1, 1.7f, 1},
        {"empty text: no glyph for code 0", "", 0, 10, 0, -10},
        // The first byte's glyph gives the left edge even for a space, which then counts as w.
        {"leading space", " B", -0.25f, -0.5f, 2.75f, 0.5f},
        {"missing glyph counts as w", "Z", 0, 10, 2, -10},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.label);
        // 99 matches no expected bound, so an output that was never written shows up as a failure.
        float l = 99, b = 99, r = 99, t = 99;
        vfontStringBounds(c.text, &l, &b, &r, &t);
        EXPECT_NEAR(l, c.left, 1e-6);
        EXPECT_NEAR(b, c.bottom, 1e-6);
        EXPECT_NEAR(r, c.right, 1e-6);
        EXPECT_NEAR(t, c.top, 1e-6);
    }
    EXPECT_TRUE(fakegl::calls().empty());
}

// Left and bottom form one pair, right and top the other. A null in one pair leaves its partner
// untouched, while the other pair is still written.
TEST_F(Layout, BoundsWriteOnlyWholePairs) {
    float l = 99, b = 99, r = 99, t = 99;
    vfontStringBoundsInFont(0, "A", &l, nullptr, &r, &t);
    EXPECT_EQ(l, 99);
    EXPECT_NEAR(r, 0.7f, 1e-6);
    EXPECT_EQ(t, 1);
    // The first call stored 0.7 here; restore the marker so that the next check can tell whether r
    // was written.
    r = 99;
    vfontStringBoundsInFont(0, "A", &l, &b, nullptr, &t);
    EXPECT_EQ(l, -0.5f);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(r, 99);
    l = b = r = t = 99;
    // Null text, an empty slot and a negative slot all leave the caller's variables as they were,
    // so callers should initialise them first.
    vfontStringBoundsInFont(0, nullptr, &l, &b, &r, &t);
    vfontStringBoundsInFont(3, "A", &l, &b, &r, &t);
    vfontStringBoundsInFont(-1, "A", &l, &b, &r, &t);
    EXPECT_EQ(l, 99);
    EXPECT_EQ(b, 99);
    EXPECT_EQ(r, 99);
    EXPECT_EQ(t, 99);
}

}  // namespace
