// The character grid's box against the grid drawer itself, measured in feedback mode (which
// returns the window position of every vertex the drawer sends, rasterising nothing), with the
// shipped font, for grids of text, wrapped and scrolled rows, the cursor shown, hidden and about
// to toggle, other layout settings, and nothing to draw.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "osmesa_context.h"
#include <quillbrook/vfont.h>

namespace {

// One model unit one pixel, the origin at the picture's centre: window x = model x + kHalf.
constexpr int kHalf = 128;
// The feedback path scales and shifts in single precision; anything wrong in the box is off by
// a glyph part or a row, orders of magnitude more.
constexpr float kTolerance = 1e-3f;

struct Extent {
    float left = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::max();
    float right = -std::numeric_limits<float>::max(), top = -std::numeric_limits<float>::max();
    int vertices = 0;
    void add(float x, float y) {
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
        ++vertices;
    }
};

// Every vertex of one vfontConsoleDraw, in model units.
Extent drawnExtent() {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glPushMatrix();
    vfontConsoleDraw();
    glPopMatrix();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer too small";
    Extent e;
    const auto vertex = [&](GLint i) { e.add(buffer[i] - kHalf, buffer[i + 1] - kHalf); };
    for (GLint i = 0; i < used;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = static_cast<int>(buffer[i++]);
            for (int k = 0; k < n; ++k, i += 2) vertex(i);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            vertex(i), vertex(i + 2), i += 4;
        } else if (token == GL_POINT_TOKEN) {
            vertex(i), i += 2;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return e;
}

class ConsoleBox : public testing::Test {
  protected:
    void SetUp() override {
        vfontInit();
        const std::string path = std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf";
        ASSERT_EQ(vfontLoad(path.c_str()), 0);
    }
    void TearDown() override {
        vfontSetRotation(0);
        vfontSetDirection(VFONT_LEFT_TO_RIGHT);
        vfontSetCentering(1);
        vfontClose();
    }
};

TEST_F(ConsoleBox, IsWhatTheNextDrawDraws) {
    OffscreenContext ctx(2 * kHalf, 2 * kHalf);
    ASSERT_TRUE(ctx.ok());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const auto draws = [](int n) {
        for (int i = 0; i < n; ++i) {
            glPushMatrix();
            vfontConsoleDraw();
            glPopMatrix();
        }
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool draws;
    };
    const Case cases[] = {
        {"text and a shown cursor", [] { vfontConsolePrint("Quill 47g\nis"); }, true},
        {"cursor hidden",
         [&] {
             vfontConsolePrint("Quill\nis quick");
             draws(11);
         },
         true},
        // The shown cursor toggles off in the very draw that follows: the box must look ahead.
        {"cursor about to hide",
         [&] {
             vfontConsolePrint("ab\nwide row");
             vfontConsoleSetBlinkPeriod(2);
             draws(2);
         },
         true},
        {"cursor about to show",
         [&] {
             vfontConsolePrint("ab\nwide row");
             vfontConsoleSetBlinkPeriod(2);
             draws(5);
         },
         true},
        {"rows wrapped and scrolled",
         [] {
             vfontConsoleSetSize(8, 3);
             vfontConsolePrint("abcdefghijklmnop\nWW\n  x  \nQ");
         },
         true},
        {"cursor off",
         [] {
             vfontDisable(VFONT_CONSOLE_CURSOR);
             vfontConsolePrint("M\n\n\nm");
         },
         true},
        {"only the cursor", [] {}, true},
        {"spaces and characters without a glyph only",
         [] {
             vfontDisable(VFONT_CONSOLE_CURSOR);
             vfontConsolePrint("   \x7f\n ");
         },
         false},
        {"empty", [] { vfontDisable(VFONT_CONSOLE_CURSOR); }, false},
        {"right to left, not centred, turned",
         [] {
             vfontSetDirection(VFONT_RIGHT_TO_LEFT);
             vfontSetCentering(0);
             vfontSetRotation(30.0f);
             vfontConsolePrint("Quill\nrows\nturn");
         },
         true},
        {"top to bottom",
         [] {
             vfontSetDirection(VFONT_TOP_TO_BOTTOM);
             vfontConsolePrint("ab\ncd");
         },
         true},
    };
    std::vector<VfontBox> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vfontSetRotation(0);
        vfontSetDirection(VFONT_LEFT_TO_RIGHT);
        vfontSetCentering(1);
        vfontEnable(VFONT_CONSOLE_CURSOR);
        vfontConsoleSetSize(24, 4);
        vfontConsoleSetBlinkPeriod(10);
        c.setUp();
        VfontBox box{};
        const int got = vfontConsoleBox(&box);
        // Asking again must not move the blink on.
        for (int i = 0; i < 3; ++i) {
            VfontBox again{};
            EXPECT_EQ(vfontConsoleBox(&again), got);
            EXPECT_EQ(again.right, box.right);
        }
        const Extent drawn = drawnExtent();
        if (!c.draws) {
            EXPECT_EQ(got, 1);
            EXPECT_EQ(drawn.vertices, 0);
            continue;
        }
        ASSERT_EQ(got, 0);
        ASSERT_GT(drawn.vertices, 0);
        EXPECT_NEAR(box.left, drawn.left, kTolerance);
        EXPECT_NEAR(box.right, drawn.right, kTolerance);
        EXPECT_NEAR(box.bottom, drawn.bottom, kTolerance);
        EXPECT_NEAR(box.top, drawn.top, kTolerance);
        seen.push_back(box);
    }
    // The two cursor cases of the same grid differ only by the cursor: the comparison above saw
    // the look-ahead, not two equal boxes.
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_NE(seen[2].left, seen[3].left);
}

TEST_F(ConsoleBox, NothingToMeasureWith) {
    VfontBox box{1, 2, 3, 4};
    EXPECT_EQ(vfontConsoleBox(nullptr), -1);
    EXPECT_EQ(vfontConsoleSetFont(0), 0);
    vfontClose();  // no font and no grid
    EXPECT_EQ(vfontConsoleBox(&box), -1);
    vfontInit();  // a grid, and no font in its slot
    vfontConsolePrint("A");
    EXPECT_EQ(vfontConsoleBox(&box), -1);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 4);
}

}  // namespace
