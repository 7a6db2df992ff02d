// Recorder tests of plain and masked bitmap text: call sequences, centring and the state left.
#include <GL/gl.h>

#include "bfont_test_support.h"

namespace {

// Each test runs against a recording GL with one loaded font whose advances are known, and looks
// only at the calls made since the last restart(). The log gives the exact call order, while the
// recorder's matrix, blend and texture state shows what a drawing call leaves behind for its
// caller.
class BitmapTextTest : public BitmapFontTest {
  protected:
    void SetUp() override {
        BitmapFontTest::SetUp();
        // Glyphs not set here have zero width. The third field sets the advance, to which drawing
        // adds 0.001: 'a' moves by 0.251, 'b' by 0.501 and 200 by 0.126.
        std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
        glyphs['a'] = {0.0f, 0.0f, 0.25f, 0.5f};
        glyphs['b'] = {0.25f, 0.0f, 0.5f, 0.5f};
        glyphs[200] = {0.75f, 0.0f, 0.125f, 0.5f};
        // Must come before the load, because the expected bind calls below hard-code names 1 and
        // 2.
        fakegl::setNextTextureName(1);  // glyph texture 1, mask texture 2
        ASSERT_EQ(bfontLoad(fontFile(glyphs, "text.bmf").c_str()), 0);
        restart();
    }
    // Starts a new stretch of the log with an identity model-view matrix. (The recorder's reset
    // would also drop the font's compiled lists.)
    void restart() {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Taken after the matrix reset, so those two calls stay out of what recent() returns.
        mark_ = fakegl::calls().size();
    }
    // The calls since restart(), as lines without string arguments.
    std::vector<std::string> recent() const {
        std::vector<std::string> out;
        for (std::size_t i = mark_; i < fakegl::calls().size(); ++i) {
            fakegl::Call c = fakegl::calls()[i];
            // The text is dropped from a copy, so the log keeps it and recentNamed() can still
            // check which bytes were drawn.
            c.text.clear();
            out.push_back(fakegl::line(c));
        }
        return out;
    }
    std::vector<fakegl::Call> recentNamed(const std::string& name) const {
        std::vector<fakegl::Call> out;
        for (std::size_t i = mark_; i < fakegl::calls().size(); ++i)
            if (fakegl::calls()[i].name == name) out.push_back(fakegl::calls()[i]);
        return out;
    }
    std::size_t recentCount(const std::string& name) const { return recentNamed(name).size(); }
    // Element 12 of the column-major matrix is the x translation, so from an identity start it is
    // the distance drawing has moved the origin.
    static double movedX() { return fakegl::modelview()[12]; }
    std::size_t mark_ = 0;
};

// Nine significant digits tell any two floats apart, so comparing formatted lines is as strict as
// comparing the single-precision values.
std::string n(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", v);
    return s;
}

// The mask pass multiplies the scene by the mask: white texels keep it, black ones clear it. The
// glyph pass then adds its colours with GL_ONE, GL_ONE.
const std::string kBlendMask = "glBlendFunc(" + n(GL_DST_COLOR) + "," + n(GL_ZERO) + ")";
const std::string kBlendAdd = "glBlendFunc(1,1)";
const std::string kBindGlyph = "glBindTexture(" + n(GL_TEXTURE_2D) + ",1)";
const std::string kBindMask = "glBindTexture(" + n(GL_TEXTURE_2D) + ",2)";
const std::string kCallAb = "glCallLists(2," + n(GL_UNSIGNED_BYTE) + ")";

// (0.001 + 0.25) + (0.001 + 0.5) in single precision.
const float kTotalAb = (0.001f + 0.5f) + (0.001f + 0.25f + 0.0f);

// Only the value 1 centres; 2 and 255 are stored and read back unchanged but draw like 0. Centring
// shifts by half the advance, -0.376, inside a push and pop, so the origin ends at 0 instead of
// 0.752.
TEST_F(BitmapTextTest, StringCentredOnlyWhenFlagIsOne) {
    ASSERT_FLOAT_EQ(kTotalAb, 0.752f);
    const std::string shift = "glTranslatef(" + n(-kTotalAb / 2.0f) + ",0,0)";
    struct Case {
        unsigned char flag;
        std::vector<std::string> calls;
        double endX;
    } cases[] = {
        {0, {"glListBase(1000)", kCallAb}, kTotalAb},
        {2, {"glListBase(1000)", kCallAb}, kTotalAb},
        {255, {"glListBase(1000)", kCallAb}, kTotalAb},
        {1, {"glListBase(1000)", "glPushMatrix()", shift, kCallAb, "glPopMatrix()"}, 0.0},
    };
    for (const Case& c : cases) {
        restart();
        bfontSetCentering(c.flag);
        EXPECT_EQ(bfontGetCentering(), c.flag);
        bfontDrawString("ab");
        EXPECT_EQ(recent(), c.calls) << int(c.flag);
        EXPECT_EQ(recentNamed("glCallLists").at(0).text, "ab");
        EXPECT_NEAR(movedX(), c.endX, 1e-7) << int(c.flag);
        EXPECT_EQ(fakegl::modelviewDepth(), 1);
    }
    EXPECT_EQ(n(-kTotalAb / 2.0f), n(-0.376f));
}

// An empty string still sets the list base and issues one glCallLists, whether centred or not.
TEST_F(BitmapTextTest, EmptyStringSetsListBaseAndMovesNothing) {
    for (unsigned char flag : {0, 1}) {
        restart();
        bfontSetCentering(flag);
        bfontDrawString("");
        EXPECT_EQ(fakegl::listBase(), 1000u);
        EXPECT_EQ(recentCount("glCallLists"), 1u);
        EXPECT_EQ(movedX(), 0.0);
    }
}

// Byte 0xC8 is 200 and must not be read as a negative char: two of them advance 0.252, one is
// centred by -0.063, and its list is 1000 + 200.
TEST_F(BitmapTextTest, HighBytesUseTheirOwnWidthsAndLists) {
    bfontDrawString("\xC8\xC8");
    EXPECT_EQ(recentNamed("glCallLists").at(0).text, "\xC8\xC8");
    EXPECT_NEAR(movedX(), 2 * double(0.001f + 0.125f), 1e-7);
    restart();
    bfontSetCentering(1);
    bfontDrawString("\xC8");
    EXPECT_EQ(recentNamed("glTranslatef").at(0).args.at(0), double(-(0.001f + 0.125f) / 2.0f));
    restart();
    bfontDrawGlyph(200);
    EXPECT_EQ(recent(), (std::vector<std::string>{"glCallList(1200)"}));
}

TEST_F(BitmapTextTest, MaskedGlyphTwoPassesAndTheStateLeft) {
    restart();
    glColor3f(0.25f, 0.5f, 0.75f);
    bfontDrawMaskedGlyph('a');
    // The mask pass sits inside its own matrix and attribute push, so the glyph pass starts at the
    // same origin with the caller's colour back. List 1097 is base 1000 plus 'a' (97).
    std::vector<std::string> expected = {
        "glColor3f(0.25,0.5,0.75)",
        "glPushMatrix()",
        "glPushAttrib(" + n(GL_CURRENT_BIT) + ")",
        "glColor3ub(255,255,255)",
        kBlendMask,
        kBindMask,
        "glCallList(1097)",
        "glPopAttrib()",
        "glPopMatrix()",
        kBindGlyph,
        kBlendAdd,
        "glCallList(1097)",
    };
    EXPECT_EQ(recent(), expected);
    EXPECT_EQ(fakegl::blendSrc(), GLenum(GL_ONE));
    EXPECT_EQ(fakegl::blendDst(), GLenum(GL_ONE));
    EXPECT_EQ(fakegl::boundTexture2D(), 1u);
    EXPECT_EQ(fakegl::currentColor(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    // Two list calls but one advance, 0.251, since the pop discards the movement of the mask pass.
    EXPECT_NEAR(movedX(), double(0.001f + 0.25f), 1e-7);
    EXPECT_EQ(fakegl::modelviewDepth(), 1);
}

// Each pass needs its own shift: the first is undone by the pops, and without the second the
// glyphs would land 0.376 to the right of their mask.
TEST_F(BitmapTextTest, MaskedStringCentredRepeatsTheShiftInBothPasses) {
    bfontSetCentering(1);
    bfontDrawMaskedString("ab");
    const std::string shift = "glTranslatef(" + n(-kTotalAb / 2.0f) + ",0,0)";
    std::vector<std::string> expected = {
        "glPushMatrix()",
        "glPushAttrib(" + n(GL_CURRENT_BIT) + ")",
        "glColor3ub(255,255,255)",
        kBlendMask,
        kBindMask,
        "glListBase(1000)",
        "glPushMatrix()",
        shift,
        kCallAb,
        "glPopMatrix()",
        "glPopAttrib()",
        "glPopMatrix()",
        kBindGlyph,
        kBlendAdd,
        "glListBase(1000)",
        "glPushMatrix()",
        shift,
        kCallAb,
        "glPopMatrix()",
    };
    EXPECT_EQ(recent(), expected);
    EXPECT_EQ(movedX(), 0.0);
    EXPECT_EQ(fakegl::modelviewDepth(), 1);
}

// Flag 2 means no shift at all. The string is drawn twice, yet the origin ends at 0.752 rather
// than 1.504.
TEST_F(BitmapTextTest, MaskedStringNotCentredEndsOneAdvanceAlong) {
    bfontSetCentering(2);
    bfontDrawMaskedString("ab");
    EXPECT_EQ(recentCount("glTranslatef"), 0u);
    EXPECT_EQ(recentCount("glCallLists"), 2u);
    EXPECT_NEAR(movedX(), kTotalAb, 1e-7);
    EXPECT_EQ(fakegl::blendSrc(), GLenum(GL_ONE));
    EXPECT_EQ(fakegl::boundTexture2D(), 1u);
    EXPECT_EQ(fakegl::listBase(), 1000u);
}

TEST_F(BitmapTextTest, NoCurrentFontIssuesNoCalls) {
    ASSERT_EQ(bfontUnloadCurrent(), 0);
    // Restarting after the unload keeps the calls made by the unload itself out of the emptiness
    // check.
    restart();
    bfontSetCentering(1);
    bfontDrawGlyph('a');
    bfontDrawString("ab");
    bfontDrawMaskedGlyph('a');
    bfontDrawMaskedString("ab");
    EXPECT_TRUE(recent().empty());
}

// Not even the list base, blend mode or texture binding may be touched for a null string, so the
// log must stay empty.
TEST_F(BitmapTextTest, NullStringDrawsNothing) {
    bfontDrawString(nullptr);
    bfontDrawMaskedString(nullptr);
    EXPECT_TRUE(recent().empty());
}

TEST_F(BitmapTextTest, EndRestoresTexturingAsBeginFoundIt) {
    const std::string tex = n(GL_TEXTURE_2D);
    for (bool wasOn : {true, false}) {
        restart();
        // Sets the recorder's state without logging a call, which is why the expected sequence
        // starts with Begin's own query.
        fakegl::setEnabled(GL_TEXTURE_2D, wasOn);
        bfontBegin();
        EXPECT_EQ(recent(), (std::vector<std::string>{"glGetBooleanv(" + tex + ")",
                                                      "glEnable(" + tex + ")", kBindGlyph}));
        bfontEnd();
        EXPECT_EQ(fakegl::isEnabled(GL_TEXTURE_2D), wasOn);
        // End issues an explicit call in both cases, enabling again even when texturing was
        // already on.
        EXPECT_EQ(recent().back(), (wasOn ? "glEnable(" : "glDisable(") + tex + ")");
    }
    // Without a current font, Begin still saves and enables, but binds nothing.
    ASSERT_EQ(bfontUnloadCurrent(), 0);
    restart();
    fakegl::setEnabled(GL_TEXTURE_2D, true);
    bfontBegin();
    EXPECT_EQ(recentCount("glBindTexture"), 0u);
    EXPECT_EQ(recentCount("glEnable"), 1u);
}

}  // namespace
