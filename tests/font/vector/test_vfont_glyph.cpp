// Glyph drawers: the exact call sequences of the four styles and their switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_gl.h"
#include "glf_fixture.h"
#include <quillbrook/vfont.h>
#include "vector/vfont_internal.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the drawers by comparing the GL calls they make with the calls expected. The fixture
// writes five small glyphs to a font file, loads it into slot 0 and clears the fake GL log, so a
// test sees its own drawing alone. Tests that draw several times reset the log in between, and
// those about colour or lighting set that state after the reset and then check that it comes back.
// Switches, depth and the current font live in the library's shared state, which the fixture sets
// up before a test and closes after it.
std::string begin(GLenum mode) { return "glBegin(" + std::to_string(mode) + ")"; }

class Glyph : public testing::Test {
  protected:
    void SetUp() override {
        fakegl::reset();
        vfontInit();
        // 'T': a triangle; '2': two square contours (V 8, K 2, ends 3 and 7); '1': eight
        // vertices, one contour ending at 5; 0xC8: a glyph at code 200; 'e': no vertices;
        // 'u': contour ends out of order (3, then 1); 'd': the second contour ends where the
        // first did (3, 3).
        const std::vector<GlyphSpec> glyphs = {
            {'T', {-1, -1, 1, -1, 0, 1}, {0, 1, 2}, {2}},
            {'2', {0, 0, 1, 0, 1, 1, 0, 1, 2, 2, 3, 2, 3, 3, 2, 3}, {0, 1, 2, 4, 5, 6}, {3, 7}},
            {'1', {0, 0, 1, 0, 1, 1, 0, 1, 2, 2, 3, 2, 3, 3, 2, 3}, {}, {5}},
            {200, {-1, -1, 1, 1, -1, 1}, {0, 1, 2}, {2}},
            {'e', {}, {}, {}},
            {'u', {0, 0, 1, 0, 1, 1, 0, 1, 2, 2, 3, 2}, {0, 1, 2}, {3, 1}},
            {'d', {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2}, {3, 3}},
        };
        ASSERT_EQ(vfontLoad(writeTempFile(glfBytes(glyphs), "glyph").c_str()), 0);
        fakegl::reset();
    }
    void TearDown() override { vfontClose(); }
};

// The contour ends 3 and 7 split the eight vertices into 0-3 and 4-7. The second loop has to start
// one past the previous end, at (2,2), and not at vertex 0 again.
TEST_F(Glyph, WireDrawsOneLoopPerContour) {
    vfontDrawWireSymbol('2');
    const Lines expected = {begin(GL_LINE_LOOP), "glVertex2f(0,0)", "glVertex2f(1,0)",
                            "glVertex2f(1,1)",   "glVertex2f(0,1)", "glEnd()",
                            begin(GL_LINE_LOOP), "glVertex2f(2,2)", "glVertex2f(3,2)",
                            "glVertex2f(3,3)",   "glVertex2f(2,3)", "glEnd()"};
    EXPECT_EQ(fakegl::lines(), expected);
}

TEST_F(Glyph, VerticesAfterTheLastContourEndBelongToNoOutline) {
    vfontDrawWireSymbol('1');
    EXPECT_EQ(fakegl::count("glBegin"), 1u);
    EXPECT_EQ(fakegl::count("glEnd"), 1u);
    // The contour ends at index 5, which is inclusive, so 6 of the 8 vertices are drawn.
    EXPECT_EQ(fakegl::count("glVertex2f"), 6u);

    // The 3D wire glyph still joins all eight vertices across the depth.
    fakegl::reset();
    // A depth that a float holds exactly puts the far outline at 1 + 0.5 = 1.5, so the comparisons
    // below can be exact. The 0.2 set after the draw is the depth that the 1.20000005 in the 3D
    // solid test comes from.
    vfontSetDepth(0.5f);
    vfontDraw3DWireSymbol('1');
    vfontSetDepth(0.2f);
    const auto verts = fakegl::callsNamed("glVertex3f");
    // Six vertices for the loop at z = 1, six for the loop at 1.5, then 8 x 2 for the depth edges,
    // which ignore the contour ends.
    ASSERT_EQ(verts.size(), 6u + 6u + 16u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(verts[i].args[2], 1.0);
        EXPECT_EQ(verts[6 + i].args[2], 1.5);
    }
    const Lines all = fakegl::lines();
    // If no GL_LINES block exists, find gives the end and this index equals all.size(), so the
    // assertion below stops the test before the indexing.
    const std::size_t lines = std::find(all.begin(), all.end(), begin(GL_LINES)) - all.begin();
    ASSERT_LT(lines, all.size());
    EXPECT_EQ(all[lines + 1], "glVertex3f(0,0,1)");
    EXPECT_EQ(all[lines + 2], "glVertex3f(0,0,1.5)");
    // Vertex 7 takes entries 2 * 7 + 1 and 2 * 7 + 2 after the glBegin, which are 15 and 16.
    EXPECT_EQ(all[lines + 15], "glVertex3f(2,3,1)");
    EXPECT_EQ(all[lines + 16], "glVertex3f(2,3,1.5)");
    EXPECT_EQ(all.back(), "glEnd()");
}

TEST_F(Glyph, SolidTrianglesWithAndWithoutTextureCoordinates) {
    // Where char is signed, 200 arrives as -56, so the drawer has to turn it back into an unsigned
    // code before looking up the glyph.
    vfontDrawSolidSymbol(static_cast<char>(200));
    EXPECT_EQ(fakegl::lines(), (Lines{begin(GL_TRIANGLES), "glVertex2f(-1,-1)", "glVertex2f(1,1)",
                                      "glVertex2f(-1,1)", "glEnd()"}));
    fakegl::reset();
    vfontEnable(VFONT_TEXTURING);
    vfontDrawSolidSymbol('T');
    // Texture coordinates are the vertex's place within the glyph's extents. Both axes of 'T' run
    // from -1 to 1, so the top vertex (0,1) gives (0 + 1) / 2 = 0.5 and (1 + 1) / 2 = 1.
    EXPECT_EQ(fakegl::lines(), (Lines{begin(GL_TRIANGLES), "glTexCoord2f(0,0)", "glVertex2f(-1,-1)",
                                      "glTexCoord2f(1,0)", "glVertex2f(1,-1)",
                                      "glTexCoord2f(0.5,1)", "glVertex2f(0,1)", "glEnd()"}));
    // The 3D solid glyph never emits texture coordinates.
    fakegl::reset();
    vfontDraw3DSolidSymbol('T');
    EXPECT_EQ(fakegl::count("glTexCoord2f"), 0u);
}

TEST_F(Glyph, SolidOutlinePassRestoresTheColour) {
    vfontEnable(VFONT_CONTOURING);
    vfontSetContourColor(1, 0, 0, 0.5f);
    fakegl::reset();
    // Set after the reset, so this is the colour the outline pass must read and put back. The four
    // values differ, which would expose swapped components.
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    vfontDrawSolidSymbol('T');
    const Lines all = fakegl::lines();
    // The log also holds the glColor4f above and the filled triangle, so the outline pass is taken
    // as the last eight entries: query, colour, a loop of five calls, restore.
    const Lines tail(all.end() - 8, all.end());
    EXPECT_EQ(tail, (Lines{"glGetFloatv(2816)", "glColor4f(1,0,0,0.5)", begin(GL_LINE_LOOP),
                           "glVertex2f(-1,-1)", "glVertex2f(1,-1)", "glVertex2f(0,1)", "glEnd()",
                           "glColor4fv(0.25,0.5,0.75,1)"}));
    EXPECT_EQ(fakegl::currentColor(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(Glyph, ThreeDSolidFacesAndWalls) {
    vfontDraw3DSolidSymbol('T');
    // 1.20000005 is 1 + 0.2 in single precision, printed with nine digits. The reversed order on
    // the front face and the file order on the back give the two faces opposite windings, in step
    // with their opposite normals. A wall normal is the vertex's own x and y with z = 0, not
    // scaled to unit length.
    const Lines expected = {
        // front face at 1 + d, triangles reversed
        begin(GL_TRIANGLES), "glNormal3f(0,0,1)", "glVertex3f(0,1,1.20000005)",
        "glVertex3f(1,-1,1.20000005)", "glVertex3f(-1,-1,1.20000005)", "glEnd()",
        // back face at 1, file order
        begin(GL_TRIANGLES), "glNormal3f(0,0,-1)", "glVertex3f(-1,-1,1)", "glVertex3f(1,-1,1)",
        "glVertex3f(0,1,1)", "glEnd()",
        // one wall strip, closed back to the first vertex without a new normal
        begin(GL_QUAD_STRIP), "glNormal3f(-1,-1,0)", "glVertex3f(-1,-1,1)",
        "glVertex3f(-1,-1,1.20000005)", "glNormal3f(1,-1,0)", "glVertex3f(1,-1,1)",
        "glVertex3f(1,-1,1.20000005)", "glNormal3f(0,1,0)", "glVertex3f(0,1,1)",
        "glVertex3f(0,1,1.20000005)", "glVertex3f(-1,-1,1)", "glVertex3f(-1,-1,1.20000005)",
        "glEnd()"};
    EXPECT_EQ(fakegl::lines(), expected);

    // Two contours give two strips, each closed to its own first vertex.
    fakegl::reset();
    vfontDraw3DSolidSymbol('2');
    int strips = 0;
    const Lines all = fakegl::lines();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == begin(GL_QUAD_STRIP)) {
            ++strips;
            // The first normal of a strip comes from its contour's first vertex: vertex 0 at
            // (0,0), then vertex 4 at (2,2).
            EXPECT_EQ(all[i + 1], strips == 1 ? "glNormal3f(0,0,0)" : "glNormal3f(2,2,0)");
        }
    EXPECT_EQ(strips, 2);
    // The log ends with the closing pair and glEnd, so the third entry from the end is the z = 1
    // half of that pair. It must be the second contour's start and not (0,0,1).
    EXPECT_EQ(all[all.size() - 3], "glVertex3f(2,2,1)");
}

TEST_F(Glyph, ThreeDSolidOutlinePassTurnsLightingOffOnlyForItself) {
    vfontEnable(VFONT_CONTOURING);
    vfontSetContourColor(0, 1, 0, 1);
    for (bool lit : {true, false}) {
        SCOPED_TRACE(lit ? "lighting on" : "lighting off");
        fakegl::reset();
        // Sets the fake's state without logging a glEnable, so the count below covers the drawer's
        // own calls.
        fakegl::setEnabled(GL_LIGHTING, lit);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        vfontDraw3DSolidSymbol('T');
        const Lines all = fakegl::lines();
        const auto at = [&](const std::string& s) {
            return std::find(all.begin(), all.end(), s) - all.begin();
        };
        const auto query = at("glGetBooleanv(2896)");
        ASSERT_LT(query, static_cast<long>(all.size()));
        // The disable follows the query even when lighting was already off; the saved answer
        // decides whether a glEnable comes afterwards.
        EXPECT_EQ(all[query + 1], "glDisable(2896)");
        EXPECT_EQ(all[query + 2], "glGetFloatv(2816)");
        EXPECT_EQ(all[query + 3], "glColor4f(0,1,0,1)");
        // The outline is the 3D wire glyph: two loops and the depth edges.
        EXPECT_EQ(all[query + 4], begin(GL_LINE_LOOP));
        EXPECT_EQ(fakegl::count("glEnable"), lit ? 1u : 0u);
        EXPECT_EQ(fakegl::isEnabled(GL_LIGHTING), lit);
        EXPECT_EQ(fakegl::currentColor(), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    }
}

TEST_F(Glyph, NothingToDrawMakesNoCall) {
    vfontDrawSolidSymbol('Z');  // no glyph
    vfontDrawWireSymbol('Z');
    vfontDraw3DWireSymbol('Z');
    vfontDraw3DSolidSymbol('Z');
    // One slot below the table, one that is empty because the fixture loads slot 0 alone, and one
    // too large. A refused slot must leave the current font at 0.
    for (int slot : {-1, 1, 256}) {
        vfontDrawSolidSymbolInFont(slot, 'T');
        vfontDrawWireSymbolInFont(slot, 'T');
        vfontDraw3DWireSymbolInFont(slot, 'T');
        vfontDraw3DSolidSymbolInFont(slot, 'T');
        EXPECT_EQ(vfontGetCurrent(), 0);
    }
    vfontSelect(0);
    vfontUnloadCurrent();
    vfontDrawSolidSymbol('T');  // no current font
    EXPECT_TRUE(fakegl::calls().empty());
}

// A glyph without vertices is still a loaded glyph, unlike 'Z' above, so the drawers may open
// primitives for it. What matters is that each glBegin has its glEnd, with contouring on so that
// the outline passes run too.
TEST_F(Glyph, EmptyGlyphLeavesNoPrimitiveOpen) {
    vfontEnable(VFONT_CONTOURING);
    vfontDrawWireSymbol('e');
    vfontDrawSolidSymbol('e');
    vfontDraw3DWireSymbol('e');
    vfontDraw3DSolidSymbol('e');
    EXPECT_EQ(fakegl::count("glVertex2f") + fakegl::count("glVertex3f"), 0u);
    EXPECT_EQ(fakegl::count("glBegin"), fakegl::count("glEnd"));
}

// Each primitive of the last calls as "mode:vertices", in order.
Lines primitives() {
    Lines out;
    std::string mode;
    int vertices = 0;
    for (const fakegl::Call& c : fakegl::calls()) {
        if (c.name == "glBegin") {
            mode = std::to_string(static_cast<int>(c.args[0]));
            vertices = 0;
        } else if (c.name.rfind("glVertex", 0) == 0) {
            ++vertices;
        } else if (c.name == "glEnd") {
            out.push_back(mode + ":" + std::to_string(vertices));
        }
    }
    return out;
}

std::string prim(GLenum mode, int vertices) {
    return std::to_string(mode) + ":" + std::to_string(vertices);
}

// The outline loops and the side-wall strips follow the same runs: a run ends at its contour end
// (the strip brought back to its first vertex), and when the vertices run out first the run
// under way is ended there, even with no vertex in it.
TEST_F(Glyph, RunsEndAtContourEndsOrWhereTheVerticesRunOut) {
    struct Case {
        char c;
        Lines wire, solid3D;
    };
    const GLenum L = GL_LINE_LOOP, T = GL_TRIANGLES, Q = GL_QUAD_STRIP;
    const Case cases[] = {
        {'u', {prim(L, 4), prim(L, 2)}, {prim(T, 3), prim(T, 3), prim(Q, 10), prim(Q, 4)}},
        {'d', {prim(L, 4), prim(L, 0)}, {prim(T, 3), prim(T, 3), prim(Q, 10), prim(Q, 0)}},
        {'e', {prim(L, 0)}, {prim(T, 0), prim(T, 0), prim(Q, 0)}},
        {'1', {prim(L, 6)}, {prim(T, 0), prim(T, 0), prim(Q, 14)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("glyph ") + k.c);
        fakegl::reset();
        vfontDrawWireSymbol(k.c);
        EXPECT_EQ(primitives(), k.wire);
        fakegl::reset();
        vfontDraw3DSolidSymbol(k.c);
        EXPECT_EQ(primitives(), k.solid3D);
    }
}

TEST_F(Glyph, InFontFormsDrawThatSlotAndKeepTheCurrentFont) {
    const std::string other = writeTempFile(glfBytes({boxGlyph('T', 0, 0, 0.5f, 0.5f)}), "other");
    ASSERT_EQ(vfontLoad(other.c_str()), 1);
    // Makes slot 1 current explicitly, so drawing from slot 0 has to switch fonts for the call and
    // then leave 1 current again.
    ASSERT_EQ(vfontSelect(1), 0);
    fakegl::reset();
    vfontDrawSolidSymbolInFont(0, 'T');
    EXPECT_EQ(fakegl::count("glVertex2f"), 3u);  // slot 0's triangle, not slot 1's box
    EXPECT_EQ(vfontGetCurrent(), 1);
    fakegl::reset();
    vfontDrawWireSymbolInFont(0, 'T');
    vfontDraw3DWireSymbolInFont(0, 'T');
    vfontDraw3DSolidSymbolInFont(0, 'T');
    EXPECT_EQ(fakegl::count("glVertex2f"), 3u);
    // Slot 0's triangle starts at x = -1 and slot 1's box at x = 0, so the first vertex tells
    // which font was drawn.
    EXPECT_EQ(fakegl::callsNamed("glVertex3f")[0].args[0], -1.0);
    EXPECT_EQ(vfontGetCurrent(), 1);
}

}  // namespace
