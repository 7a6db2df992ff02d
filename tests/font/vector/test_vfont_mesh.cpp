// Glyphs and strings as vertex arrays, against what the drawers send to the recorder: the same
// primitives corner for corner, the same layout in every direction, and the two-call contract
// (counts, capacities, bad requests, index overflow).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fake_gl.h"
#include "glf_fixture.h"
#include <quillbrook/vfont.h>
#include <quillbrook/vfont_mesh.h>

namespace {

// One corner of a drawn triangle or segment: position, normal, texture coordinate.
using Corner = std::array<double, 8>;

// The four styles that the glyph, layout, box and glyph-end tests loop over; a style missing from
// this list would go unchecked in them.
const int kStyles[] = {VFONT_MESH_FILLED, VFONT_MESH_OUTLINE, VFONT_MESH_SOLID_3D,
                       VFONT_MESH_WIRE_3D};

// The recorded glBegin/glEnd blocks, expanded to triangles (GL_TRIANGLES, GL_QUAD_STRIP) or
// segments (GL_LINES, GL_LINE_LOOP), corner by corner. A quad strip's quad (a, b, d, c) splits
// as (a, b, d), (a, d, c). Normals and texture coordinates are kept only when asked for.
std::vector<Corner> drawnCorners(bool withNormals, bool withTexCoords) {
    std::vector<Corner> out, block;
    // Declared outside the loop because GL keeps the current normal and texture coordinate from
    // one glBegin block to the next. The starting values are GL's own initial ones.
    double normal[3] = {0, 0, 1}, tex[2] = {0, 0};
    GLenum mode = 0;
    for (const fakegl::Call& c : fakegl::calls()) {
        if (c.name == "glBegin") {
            mode = static_cast<GLenum>(c.args[0]);
            block.clear();
        } else if (c.name == "glNormal3f") {
            for (int i = 0; i < 3; ++i) normal[i] = c.args[i];
        } else if (c.name == "glTexCoord2f") {
            tex[0] = c.args[0], tex[1] = c.args[1];
        } else if (c.name == "glVertex2f" || c.name == "glVertex3f") {
            // A glVertex2f call has two arguments, so z becomes 0, the same value meshCorners
            // gives to a two-float position.
            Corner k{c.args[0], c.args[1], c.args.size() > 2 ? c.args[2] : 0.0, 0, 0, 0, 0, 0};
            // A vertex takes the normal and coordinate current at the moment it is sent, as in GL.
            // Fields not asked for stay 0, as they do in meshCorners, so the two lists can be
            // compared with ==.
            if (withNormals) k[3] = normal[0], k[4] = normal[1], k[5] = normal[2];
            if (withTexCoords) k[6] = tex[0], k[7] = tex[1];
            block.push_back(k);
        } else if (c.name == "glEnd") {
            const std::size_t n = block.size();
            auto put = [&](std::size_t i) { out.push_back(block[i]); };
            if (mode == GL_TRIANGLES || mode == GL_LINES) {
                // Leftover vertices that do not complete a primitive are dropped, as GL drops
                // them: 7 vertices in GL_TRIANGLES give two triangles and the seventh is ignored.
                const std::size_t per = mode == GL_TRIANGLES ? 3 : 2;
                for (std::size_t i = 0; i + per <= n; i += per)
                    for (std::size_t j = 0; j < per; ++j) put(i + j);
            } else if (mode == GL_LINE_LOOP && n >= 2) {
                // The modulo closes the loop: 4 vertices give segments 0-1, 1-2, 2-3 and 3-0. A
                // loop of one vertex gives no segment, and one of two gives the same segment there
                // and back.
                for (std::size_t i = 0; i < n; ++i) put(i), put((i + 1) % n);
            } else if (mode == GL_QUAD_STRIP) {
                // Neighbouring quads share an edge, so the step is 2: 6 vertices give quads at 0
                // and 2, which make 4 triangles or 12 corners.
                for (std::size_t i = 0; i + 4 <= n; i += 2) {
                    put(i), put(i + 1), put(i + 3);
                    put(i), put(i + 3), put(i + 2);
                }
            }
        }
    }
    return out;
}

// A mesh with owned buffers sized by a first call.
struct OwnedMesh {
    std::vector<float> positions, normals, texCoords;
    std::vector<VfontIndex> indices;
    // After fetch this points into the vectors above, so a copied OwnedMesh would still point at
    // the source's buffers. Read the data through the vectors and take only the counts from here.
    VfontMesh m{};
    int result = 0;
};

bool threeD(int style) { return style == VFONT_MESH_SOLID_3D || style == VFONT_MESH_WIRE_3D; }

// Runs the two-call contract: the first call, with null arrays and zero capacities, reports the
// counts, and the second fills buffers of that size. The request is made twice, so ask must give
// the same answer both times and no layout setting may change in between.
template <class Ask>
OwnedMesh fetch(int style, Ask ask) {
    OwnedMesh o;
    o.result = ask(&o.m);
    // Anything but SHORT ends here: OK means there was nothing to write, and an error has no
    // counts to size buffers by. Callers tell the two apart by result.
    if (o.result != VFONT_MESH_SHORT) return o;
    const std::size_t v = o.m.vertexCount, width = threeD(style) ? 3 : 2;
    o.positions.resize(v * width);
    // Normals and texture coordinates get room in every style, though the tests read normals for
    // the 3D solid style and texture coordinates for the filled one.
    o.normals.resize(v * 3);
    o.texCoords.resize(v * 2);
    o.indices.resize(o.m.indexCount);
    o.m.positions = o.positions.data();
    o.m.normals = o.normals.data();
    o.m.texCoords = o.texCoords.data();
    o.m.indices = o.indices.data();
    // Capacities count vertices and indices, not floats: 8 flat vertices mean a capacity of 8 and
    // 16 position floats.
    o.m.vertexCapacity = o.m.vertexCount;
    o.m.indexCapacity = o.m.indexCount;
    o.result = ask(&o.m);
    return o;
}

// The arrays' primitives, corner by corner, in the layout of drawnCorners.
std::vector<Corner> meshCorners(const OwnedMesh& o, int style) {
    std::vector<Corner> out;
    const std::size_t width = threeD(style) ? 3 : 2;
    for (std::size_t i = 0; i < o.m.indexCount; ++i) {
        const std::size_t v = o.indices[i];
        Corner k{o.positions[width * v],
                 o.positions[width * v + 1],
                 width == 3 ? o.positions[3 * v + 2] : 0.0,
                 0,
                 0,
                 0,
                 0,
                 0};
        // The two conditions must stay in step with the flags that the glyph test passes to
        // drawnCorners, or one side would hold zeros where the other holds values.
        if (style == VFONT_MESH_SOLID_3D)
            k[3] = o.normals[3 * v], k[4] = o.normals[3 * v + 1], k[5] = o.normals[3 * v + 2];
        if (style == VFONT_MESH_FILLED) k[6] = o.texCoords[2 * v], k[7] = o.texCoords[2 * v + 1];
        out.push_back(k);
    }
    return out;
}

void drawGlyph(int style, char c) {
    // The default branch stands for the 3D wire style, so any unknown value would draw that too;
    // pass only values from kStyles.
    switch (style) {
        case VFONT_MESH_FILLED: vfontDrawSolidSymbol(c); break;
        case VFONT_MESH_OUTLINE: vfontDrawWireSymbol(c); break;
        case VFONT_MESH_SOLID_3D: vfontDraw3DSolidSymbol(c); break;
        default: vfontDraw3DWireSymbol(c); break;
    }
}

class Mesh : public testing::Test {
  protected:
    void SetUp() override {
        fakegl::reset();
        vfontInit();
        // 'R': a ring, two contours.  'O': contour ends out of order (3, then 1), so the second
        // run is never closed.  'T': two vertices after the last contour end, used by a triangle.
        // 'P': contours of one, two and two vertices.  A..D: boxes for the layout.
        const GlyphSpec ring = {
            'R',
            {-1, -1, 1, -1, 1, 1, -1, 1, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f},
            {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7},
            {3, 7}};
        const GlyphSpec unordered = {
            'O',
            {-1, -1, 0, -1, 0, 0, -1, 0, 0.1f, 0.1f, 0.9f, 0.1f, 0.9f, 0.9f, 0.1f, 0.9f},
            {0, 1, 2, 4, 5, 6},
            {3, 1}};
        const GlyphSpec trailing = {
            'T', {-1, -1, 1, -1, 1, 1, -1, 1, 0.3f, 0.7f, -0.6f, 0.2f}, {0, 1, 2, 4, 5, 3}, {3}};
        // Contour ends are inclusive vertex numbers: {0, 2, 4} makes the contours 0, 1-2 and 3-4.
        // The short ones exercise the degenerate loops that drawnCorners expands to no segment or
        // to a doubled one.
        const GlyphSpec pieces = {
            'P', {0, 0, -1, -1, 1, -1, -0.5f, 0.8f, 0.5f, 0.9f}, {1, 2, 0, 3, 0, 4}, {0, 2, 4}};
        // 'z' is left out on purpose, as the tests use it for a character without a glyph. The
        // space does have a box, so the tests that expect no geometry from spaces also show that
        // this box is not drawn.
        const std::vector<GlyphSpec> glyphs = {ring,
                                               unordered,
                                               trailing,
                                               pieces,
                                               boxGlyph('A', -0.5f, -1, 0.5f, 1),
                                               boxGlyph('B', -0.4f, -0.5f, 0.4f, 0.5f),
                                               boxGlyph('D', -0.1f, -1, 0.7f, 1),
                                               boxGlyph(' ', -0.25f, -0.25f, 0.25f, 0.25f)};
        // The font must land in slot 0, because later tests name that slot as the loaded one and
        // others, such as 3, 5 and 7, as empty.
        ASSERT_EQ(vfontLoad(writeTempFile(glfBytes(glyphs), "mesh").c_str()), 0);
        // Clears the recorder again so that a test does not see calls made while initialising or
        // loading.
        fakegl::reset();
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so a rotation or depth set
    // by one test is put back before the next.
    void TearDown() override {
        vfontSetRotation(0);
        vfontSetDepth(0.2f);
        vfontClose();
    }
};

TEST_F(Mesh, GlyphArraysHoldWhatTheDrawersSend) {
    // The drawer's texture coordinates can be compared only if it sends them, so texturing is on
    // for the whole test.
    vfontEnable(VFONT_TEXTURING);
    // Differs from the 0.2 that TearDown restores, so arrays built with a fixed depth instead of
    // the current setting would not match.
    vfontSetDepth(0.35f);
    for (char c : std::string("ROTPA"))
        for (int style : kStyles) {
            SCOPED_TRACE(std::string("glyph ") + c + " style " + std::to_string(style));
            // Without this, drawnCorners would also return the corners of the glyphs drawn earlier
            // in the loops.
            fakegl::reset();
            drawGlyph(style, c);
            const std::vector<Corner> drawn =
                drawnCorners(style == VFONT_MESH_SOLID_3D, style == VFONT_MESH_FILLED);
            const OwnedMesh o =
                fetch(style, [&](VfontMesh* m) { return vfontSymbolMesh(c, style, m); });
            ASSERT_EQ(o.result, VFONT_MESH_OK);
            // Two empty lists would compare equal, so this makes sure that the comparison below
            // has something to compare.
            EXPECT_FALSE(drawn.empty());
            EXPECT_EQ(meshCorners(o, style), drawn);  // exactly: the same single-precision sums
            for (std::size_t i = 0; i < o.m.indexCount; ++i)
                ASSERT_LT(o.indices[i], o.m.vertexCount);
        }
}

TEST_F(Mesh, SymbolWithoutGlyphOrFontGivesNothingOrFails) {
    // A character without a glyph is a success with zero counts, not an error, so fetch returns
    // after its first call.
    OwnedMesh o = fetch(VFONT_MESH_FILLED,
                        [](VfontMesh* m) { return vfontSymbolMesh('z', VFONT_MESH_FILLED, m); });
    EXPECT_EQ(o.result, VFONT_MESH_OK);
    EXPECT_EQ(o.m.vertexCount, 0u);
    VfontMesh m{};
    // Slot 7 holds no font and -1 is no slot at all; both give the same result. Style 0 is refused
    // as well, so a zeroed style value does not pass for a real one.
    EXPECT_EQ(vfontSymbolMeshInFont(7, 'A', VFONT_MESH_FILLED, &m), VFONT_MESH_INVALID);
    EXPECT_EQ(vfontSymbolMeshInFont(-1, 'A', VFONT_MESH_FILLED, &m), VFONT_MESH_INVALID);
    EXPECT_EQ(vfontSymbolMesh('A', 0, &m), VFONT_MESH_INVALID);
    EXPECT_EQ(vfontSymbolMesh('A', VFONT_MESH_FILLED, nullptr), VFONT_MESH_INVALID);
}

struct Record {
    char c;
    fakegl::Mat4 m;
};
// The string drawer hands its callback nothing but the character, so the matrices are collected in
// this shared list. It must be cleared before each string.
std::vector<Record> records;
void recordGlyph(char c) { records.push_back({c, fakegl::modelview()}); }

// Each glyph's block in the string's arrays is the glyph's own arrays carried by the matrix the
// drawer had when it drew that glyph: layout, centring, first-glyph shift and rotation agree.
TEST_F(Mesh, StringArraysFollowTheDrawersLayout) {
    struct Case {
        int direction;
        unsigned char centred;
        float rotation;
    };
    std::vector<Case> cases;
    // Gives 4 x 2 x 2 = 16 layouts, each then tried in the four styles.
    for (int direction = 1; direction <= 4; ++direction)
        for (unsigned char centred = 0; centred <= 1; ++centred)
            for (float rotation : {0.0f, 30.0f}) cases.push_back({direction, centred, rotation});
    // Spaces, a glyph without shape ('z'), a lopsided box and a doubled space.
    const char* text = "DABz A  RB";
    vfontSetSymbolSpacing(0.15f);
    vfontSetSpaceWidth(1.3f);
    vfontSetDepth(0.5f);
    for (const Case& k : cases)
        for (int style : kStyles) {
            SCOPED_TRACE("direction " + std::to_string(k.direction) + " centred " +
                         std::to_string(k.centred) + " rotation " + std::to_string(k.rotation) +
                         " style " + std::to_string(style));
            vfontSetDirection(k.direction);
            vfontSetCentering(k.centred);
            vfontSetRotation(k.rotation);
            fakegl::reset();
            records.clear();
            // With a callback in place of a glyph drawer, this records where the drawer's own
            // layout puts each glyph. The arrays are then checked against that and not against a
            // second copy of the layout rules.
            vfontDrawStringWith(text, recordGlyph);
            const OwnedMesh whole =
                fetch(style, [&](VfontMesh* m) { return vfontStringMesh(text, style, m); });
            ASSERT_EQ(whole.result, VFONT_MESH_OK);
            // The text has 10 characters, 3 of them spaces. The callback is called for the other
            // 7, including 'z', whose own mesh is empty and so moves neither offset below.
            ASSERT_EQ(records.size(), 7u);
            const std::size_t width = threeD(style) ? 3 : 2;
            // Start of the current glyph's block in the string's vertices and indices. Both
            // advance by the glyph's own counts, so the blocks must follow one another in drawing
            // order without gaps.
            std::size_t v0 = 0, i0 = 0;
            for (const Record& r : records) {
                const OwnedMesh one =
                    fetch(style, [&](VfontMesh* m) { return vfontSymbolMesh(r.c, style, m); });
                ASSERT_LE(v0 + one.m.vertexCount, whole.m.vertexCount);
                ASSERT_LE(i0 + one.m.indexCount, whole.m.indexCount);
                for (std::size_t v = 0; v < one.m.vertexCount; ++v) {
                    const float* local = &one.positions[width * v];
                    const float* got = &whole.positions[width * (v0 + v)];
                    const std::array<double, 3> want =
                        fakegl::apply(r.m, local[0], local[1], width == 3 ? local[2] : 0.0);
                    // Near, not equal: the matrix path and the arrays round their sums in a
                    // different order.
                    for (std::size_t a = 0; a < width; ++a) ASSERT_NEAR(got[a], want[a], 1e-5);
                    if (style == VFONT_MESH_SOLID_3D) {
                        const float* n = &one.normals[3 * v];
                        const float* gn = &whole.normals[3 * (v0 + v)];
                        // The matrix is column-major, so 0, 4 and 1, 5 are its upper left 2x2
                        // part. The translation in 12 to 14 must not touch a normal, and a turn
                        // within the text plane leaves z exactly as it was.
                        ASSERT_NEAR(gn[0], r.m[0] * n[0] + r.m[4] * n[1], 1e-5);
                        ASSERT_NEAR(gn[1], r.m[1] * n[0] + r.m[5] * n[1], 1e-5);
                        ASSERT_EQ(gn[2], n[2]);
                    }
                    if (style == VFONT_MESH_FILLED) {
                        ASSERT_EQ(whole.texCoords[2 * (v0 + v)], one.texCoords[2 * v]);
                        ASSERT_EQ(whole.texCoords[2 * (v0 + v) + 1], one.texCoords[2 * v + 1]);
                    }
                }
                // Indices are rebased to the whole string's vertices: a filled box has 4 vertices,
                // so after one box, index 2 of the next glyph becomes 6.
                for (std::size_t i = 0; i < one.m.indexCount; ++i)
                    ASSERT_EQ(whole.indices[i0 + i], one.indices[i] + v0);
                v0 += one.m.vertexCount;
                i0 += one.m.indexCount;
            }
            // The loop checks only the blocks it knows of; equal totals show that the string holds
            // nothing beyond them, for the spaces or for 'z'.
            EXPECT_EQ(v0, whole.m.vertexCount);
            EXPECT_EQ(i0, whole.m.indexCount);
        }
}

// The least and greatest x and y over every position of the arrays; false for no vertex.
bool extentOf(const OwnedMesh& o, int style, VfontBox* box) {
    const std::size_t width = threeD(style) ? 3 : 2;
    for (std::size_t v = 0; v < o.m.vertexCount; ++v) {
        const float x = o.positions[width * v], y = o.positions[width * v + 1];
        // The first vertex seeds all four sides. Starting from zeros would wrongly pull the origin
        // into the box of a text that lies away from it.
        if (v == 0) *box = VfontBox{x, y, x, y};
        box->left = std::min(box->left, x);
        box->right = std::max(box->right, x);
        box->bottom = std::min(box->bottom, y);
        box->top = std::max(box->top, y);
    }
    return o.m.vertexCount > 0;
}

// The string box is the arrays' extent to the bit, for every case of the layout test above and
// for overlapping glyphs (a negative spacing); the documented bounds stay as they were; texts
// that draw nothing give 1 and leave the box alone.
TEST_F(Mesh, StringBoxIsTheArraysExtent) {
    // The last three texts draw nothing and take the branch where the box must stay untouched; "
    // D" starts with a space before a lopsided glyph.
    const char* const texts[] = {"DABz A  RB", " D", "RPT", "z", "  ", ""};
    vfontSetSpaceWidth(1.3f);
    vfontSetDepth(0.5f);
    for (float spacing : {0.15f, -0.35f})
        for (int direction = 1; direction <= 4; ++direction)
            for (unsigned char centred = 0; centred <= 1; ++centred)
                for (float rotation : {0.0f, 30.0f, -75.0f})
                    for (const char* text : texts)
                        for (int style : kStyles) {
                            SCOPED_TRACE(std::string("'") + text + "' spacing " +
                                         std::to_string(spacing) + " direction " +
                                         std::to_string(direction) + " centred " +
                                         std::to_string(centred) + " rotation " +
                                         std::to_string(rotation) + " style " +
                                         std::to_string(style));
                            vfontSetSymbolSpacing(spacing);
                            vfontSetDirection(direction);
                            vfontSetCentering(centred);
                            vfontSetRotation(rotation);
                            const OwnedMesh o = fetch(style, [&](VfontMesh* m) {
                                return vfontStringMesh(text, style, m);
                            });
                            ASSERT_TRUE(o.result == VFONT_MESH_OK);
                            // The sevens are a marker: if the call returns 1, they must still be
                            // there.
                            VfontBox want{}, got{7, 7, 7, 7};
                            const bool drawn = extentOf(o, style, &want);
                            // The box call takes no style, so one and the same box has to equal
                            // the extent of the arrays in all four styles.
                            ASSERT_EQ(vfontStringBox(text, &got), drawn ? 0 : 1);
                            if (!drawn) {
                                EXPECT_EQ(got.left, 7.0f);
                                continue;
                            }
                            EXPECT_EQ(got.left, want.left);
                            EXPECT_EQ(got.bottom, want.bottom);
                            EXPECT_EQ(got.right, want.right);
                            EXPECT_EQ(got.top, want.top);
                        }
    // The documented bounds of a left-to-right layout, unchanged by the settings above.
    vfontSetSymbolSpacing(0.2f);
    float l = 0, b = 0, r = 0, t = 0;
    // The loops leave direction 4, centring and a rotation of -75 set, and the bounds must ignore
    // them.
    vfontStringBounds("AB", &l, &b, &r, &t);
    EXPECT_EQ(l, -0.5f);
    EXPECT_EQ(b, -1.0f);
    // Written in this order of additions because the comparison is exact in single precision. A is
    // 1.0 wide and B 0.8, so the advance is 1 + 0.2 + 0.8 + 0.2 = 2.2, and from A's left edge at
    // -0.5 the right bound is 1.7. The spacing after the last glyph is included.
    EXPECT_EQ(r, (((0.0f + 1.0f) + 0.2f) + 0.8f + 0.2f) + -0.5f);
    EXPECT_EQ(t, 1.0f);

    VfontBox box{};
    // Bad arguments and an empty slot give -1, distinct from the 1 of a text that draws nothing.
    EXPECT_EQ(vfontStringBox(nullptr, &box), -1);
    EXPECT_EQ(vfontStringBox("A", nullptr), -1);
    EXPECT_EQ(vfontStringBoxInFont(5, "A", &box), -1);
    EXPECT_EQ(vfontStringBoxInFont(0, "A", &box), 0);
}

// Each style's glyph ends mark where each glyph's block of the string's indices ends: the
// glyph's own index count summed over the characters that have a glyph, in drawing order.
TEST_F(Mesh, GlyphEndsDelimitEachGlyphsIndices) {
    const char* text = "DABz A  RB";
    // The text without its spaces and 'z', in drawing order; characters that draw nothing get no
    // end of their own.
    const char shaped[] = {'D', 'A', 'B', 'A', 'R', 'B'};
    vfontSetSymbolSpacing(-0.35f);
    vfontSetDepth(0.5f);
    for (int style : kStyles) {
        SCOPED_TRACE("style " + std::to_string(style));
        unsigned count = 99;
        // A null array with capacity 0 is the sizing call. The 99 set before it must be replaced
        // by the real count.
        ASSERT_EQ(vfontStringGlyphEnds(text, style, nullptr, 0, &count), VFONT_MESH_SHORT);
        ASSERT_EQ(count, 6u);
        // One slot more than the 6 ends needed, so a write past the capacity would change the last
        // marker.
        std::vector<VfontIndex> ends(7, 0xBEEFu);
        // One slot short writes nothing at all, not the first five ends, so a caller never holds a
        // partial list.
        ASSERT_EQ(vfontStringGlyphEnds(text, style, ends.data(), 5, &count), VFONT_MESH_SHORT);
        EXPECT_EQ(ends[0], 0xBEEFu);
        ASSERT_EQ(vfontStringGlyphEnds(text, style, ends.data(), 6, &count), VFONT_MESH_OK);
        EXPECT_EQ(ends[6], 0xBEEFu);
        // Ends are running totals, not lengths. In the filled style a box has 6 indices, so D, A,
        // B and A end at 6, 12, 18 and 24, and a glyph's range starts at the previous end, or at 0
        // for the first.
        VfontIndex sum = 0;
        for (std::size_t k = 0; k < 6; ++k) {
            const OwnedMesh one =
                fetch(style, [&](VfontMesh* m) { return vfontSymbolMesh(shaped[k], style, m); });
            sum += one.m.indexCount;
            EXPECT_EQ(ends[k], sum) << "glyph " << k;
        }
        const OwnedMesh whole =
            fetch(style, [&](VfontMesh* m) { return vfontStringMesh(text, style, m); });
        EXPECT_EQ(ends[5], whole.m.indexCount);
    }
    unsigned count = 5;
    // Nothing is needed here, so even a null array with capacity 0 is enough and the result is OK,
    // not SHORT.
    EXPECT_EQ(vfontStringGlyphEnds("  z", VFONT_MESH_FILLED, nullptr, 0, &count), VFONT_MESH_OK);
    EXPECT_EQ(count, 0u);
    VfontIndex one = 0;
    count = 5;
    EXPECT_EQ(vfontStringGlyphEnds("A", 9, &one, 1, &count), VFONT_MESH_INVALID);
    EXPECT_EQ(count, 0u);
    // Null is accepted only together with capacity 0; with a capacity of 1 it is a bad request.
    EXPECT_EQ(vfontStringGlyphEnds("A", VFONT_MESH_FILLED, nullptr, 1, &count), VFONT_MESH_INVALID);
    EXPECT_EQ(vfontStringGlyphEnds(nullptr, VFONT_MESH_FILLED, &one, 1, &count), VFONT_MESH_INVALID);
    EXPECT_EQ(vfontStringGlyphEnds("A", VFONT_MESH_FILLED, &one, 1, nullptr), VFONT_MESH_INVALID);
    EXPECT_EQ(vfontStringGlyphEndsInFont(3, "A", VFONT_MESH_FILLED, &one, 1, &count),
              VFONT_MESH_INVALID);
}

// Two boxes, filled: 8 vertices, 12 indices. Every capacity short of that writes nothing.
TEST_F(Mesh, CapacitiesAreNeverPassed) {
    struct Case {
        const char* label;
        unsigned vertexCapacity, indexCapacity;
        int result;
    };
    const Case cases[] = {{"zero", 0, 0, VFONT_MESH_SHORT},
                          {"one vertex short", 7, 12, VFONT_MESH_SHORT},
                          {"one index short", 8, 11, VFONT_MESH_SHORT},
                          {"exact", 8, 12, VFONT_MESH_OK},
                          {"roomy", 9, 20, VFONT_MESH_OK}};
    const float kCanary = -12345.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // One extra slot past each capacity, and buffers larger than any case needs.
        std::vector<float> positions(2 * 10, kCanary), texCoords(2 * 10, kCanary);
        std::vector<VfontIndex> indices(21, 0xdeadbeefu);
        VfontMesh m{};
        // A zero capacity goes with a null pointer, as in a sizing call. The normals stay null in
        // every case, and the filled style succeeds without them.
        m.positions = k.vertexCapacity ? positions.data() : nullptr;
        m.texCoords = k.vertexCapacity ? texCoords.data() : nullptr;
        m.indices = k.indexCapacity ? indices.data() : nullptr;
        m.vertexCapacity = k.vertexCapacity;
        m.indexCapacity = k.indexCapacity;
        EXPECT_EQ(vfontStringMesh("AB", VFONT_MESH_FILLED, &m), k.result);
        // The full counts are reported even when the buffers are too small, so the caller can
        // allocate and ask again.
        EXPECT_EQ(m.vertexCount, 8u);
        EXPECT_EQ(m.indexCount, 12u);
        const std::size_t written = k.result == VFONT_MESH_OK ? 8 : 0;
        const std::size_t writtenIndices = k.result == VFONT_MESH_OK ? 12 : 0;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // Compares two truths, so it fails both for a written slot that kept the marker and
            // for an unwritten one that lost it. With room for 9 vertices, floats 0 to 15 change
            // and 16 to 19 do not.
            EXPECT_EQ(positions[i] == kCanary, i >= 2 * written) << "position float " << i;
            EXPECT_EQ(texCoords[i] == kCanary, i >= 2 * written) << "texture float " << i;
        }
        for (std::size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(indices[i] == 0xdeadbeefu, i >= writtenIndices) << "index " << i;
    }
}

TEST_F(Mesh, BadRequestsFailClearly) {
    std::vector<float> positions(16);
    std::vector<VfontIndex> indices(16);
    struct Case {
        const char* label;
        int slot;
        const char* text;
        int style;
        bool nullPositions, nullIndices;
    };
    const Case cases[] = {
        {"null text", 0, nullptr, VFONT_MESH_FILLED, false, false},
        {"empty slot", 3, "AB", VFONT_MESH_FILLED, false, false},
        {"slot out of range", 256, "AB", VFONT_MESH_FILLED, false, false},
        {"unknown style", 0, "AB", 5, false, false},
        {"null positions with a capacity", 0, "AB", VFONT_MESH_OUTLINE, true, false},
        {"null indices with a capacity", 0, "AB", VFONT_MESH_OUTLINE, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        VfontMesh m{};
        m.positions = k.nullPositions ? nullptr : positions.data();
        m.indices = k.nullIndices ? nullptr : indices.data();
        // Large enough for "AB" in both styles used: 8 vertices, with 12 indices filled or 16 as
        // outlines. A refusal can then come only from the flaw named in the label.
        m.vertexCapacity = 8;
        m.indexCapacity = 16;
        // Preset so that the checks below prove that a refused call clears both counts; a caller
        // that ignores the result then draws nothing.
        m.vertexCount = m.indexCount = 99;
        EXPECT_EQ(vfontStringMeshInFont(k.slot, k.text, k.style, &m), VFONT_MESH_INVALID);
        EXPECT_EQ(m.vertexCount, 0u);
        EXPECT_EQ(m.indexCount, 0u);
    }
    EXPECT_EQ(vfontStringMesh("AB", VFONT_MESH_FILLED, nullptr), VFONT_MESH_INVALID);
    // With no current font the current-font form fails too.
    vfontUnloadCurrent();
    VfontMesh m{};
    EXPECT_EQ(vfontStringMesh("AB", VFONT_MESH_FILLED, &m), VFONT_MESH_INVALID);
}

TEST_F(Mesh, EmptyTextAndSpacesGiveNoGeometry) {
    for (const char* text : {"", "   ", "zz z"}) {
        SCOPED_TRACE(text);
        VfontMesh m{};
        // No buffers are given, yet the result is OK: with zero counts there is nothing that could
        // fall short.
        EXPECT_EQ(vfontStringMesh(text, VFONT_MESH_SOLID_3D, &m), VFONT_MESH_OK);
        EXPECT_EQ(m.vertexCount, 0u);
        EXPECT_EQ(m.indexCount, 0u);
    }
}

// A glyph as heavy as the format allows (255 vertices in one contour, 255 triangles) gives 3060
// 3D solid indices, so 701 793 of them pass the limit of 2^31 - 1: the call says so and writes
// nothing; one glyph fewer fits.
TEST(MeshOverflow, CountsPastTheIndexLimitAreRefused) {
    // Outside the Mesh fixture, since it loads a font of its own; it therefore has to initialise
    // and close the library itself.
    fakegl::reset();
    vfontInit();
    GlyphSpec heavy{'H', {}, {}, {254}};
    for (int j = 0; j < 255; ++j) {
        const double a = 2 * 3.141592653589793 * j / 255;
        heavy.xy.push_back(static_cast<float>(std::cos(a)));
        heavy.xy.push_back(static_cast<float>(std::sin(a)));
    }
    // A fan around vertex 0. A polygon of 255 corners has only 253 such triangles, so the modulo
    // keeps the last index at 254 or below, and the final two triangles repeat the first two to
    // reach 255.
    for (int t = 0; t < 255; ++t) {
        heavy.triangles.push_back(0);
        heavy.triangles.push_back(static_cast<unsigned char>(t % 253 + 1));
        heavy.triangles.push_back(static_cast<unsigned char>(t % 253 + 2));
    }
    ASSERT_EQ(vfontLoad(writeTempFile(glfBytes({heavy}), "heavy").c_str()), 0);
    VfontMesh one{};
    ASSERT_EQ(vfontSymbolMesh('H', VFONT_MESH_SOLID_3D, &one), VFONT_MESH_SHORT);
    // Front and back take 2 x 255 x 3 = 1530 indices, and the 255 sides, two triangles each,
    // another 1530.
    ASSERT_EQ(one.indexCount, 3060u);

    // Rounds down to 701 792 glyphs, or 2 147 483 520 indices, 127 below the limit. One more glyph
    // goes past it by 2933.
    const std::size_t fits = 2147483647u / 3060;
    std::string text(fits + 1, 'H');
    float canary[3] = {7, 7, 7};
    VfontIndex index = 5;
    VfontMesh m{};
    // Real buffers with a capacity of 1, so that a write made before the overflow is noticed would
    // show in the markers.
    m.positions = canary;
    m.indices = &index;
    m.vertexCapacity = m.indexCapacity = 1;
    EXPECT_EQ(vfontStringMesh(text.c_str(), VFONT_MESH_SOLID_3D, &m), VFONT_MESH_OVERFLOW);
    EXPECT_EQ(m.vertexCount, 0u);
    EXPECT_EQ(m.indexCount, 0u);
    EXPECT_EQ(canary[0], 7);
    EXPECT_EQ(index, 5u);
    text.pop_back();
    // Just under the limit the answer is an ordinary SHORT with the true count, so this boundary
    // is tested without allocating gigabytes for the arrays.
    EXPECT_EQ(vfontStringMesh(text.c_str(), VFONT_MESH_SOLID_3D, &m), VFONT_MESH_SHORT);
    EXPECT_EQ(m.indexCount, fits * 3060);
    vfontClose();
}

}  // namespace
