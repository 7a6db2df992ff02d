// The result line and the font start-up: exact calls against the recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "glut_app.h"
#include "result_overlay.h"
#include "scene.h"
#include "test_support.h"
#include <quillbrook/vfont.h>

namespace {

// Runs f with the working directory set to dir, as a user starting the program there would.
template <typename F>
void inDirectory(const char* dir, F f) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir), 0) << dir;
    f();
    ASSERT_EQ(chdir(old), 0);
}

class OverlayTest : public AppTest {
  protected:
    void TearDown() override { vfontClose(); }
};

// The overlay's own calls, before and after the string drawer's.
std::vector<std::string> frame(int height) {
    return {"glColor3f(0.300000012,0.5,0.100000001)", "glPushMatrix()",
            "glTranslatef(400," + std::to_string(height - 30) + ",0)", "glScalef(14,14,1)"};
}

TEST_F(OverlayTest, StartUpInitialisesTheLibraryAndLoadsTheFontAfterTheWindow) {
    char name[] = "quillbrook";
    char* argv[] = {name, nullptr};
    // From the project root the font resolves; from elsewhere the same start-up goes on without it.
    inDirectory(QB_SOURCE_DIR, [&] { runApplication(1, argv); });
    EXPECT_EQ(vfontGetCurrent(), 0);
    const std::vector<std::string> withFont = fakegl::lines();
    vfontClose();
    fakegl::reset();
    inDirectory("/", [&] { runApplication(1, argv); });
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(fakegl::lines(), withFont);  // the library makes no GL or GLUT call at start-up
    EXPECT_EQ(vfontGetCentering(), 1);     // initialised: strings are centred
}

TEST_F(OverlayTest, DrawsTheLineCentredOnX400ThirtyPixelsBelowTheTop) {
    vfontInit();
    ASSERT_EQ(vfontLoad(QB_SOURCE_DIR "/fonts/garamond1.glf"), 0);
    std::snprintf(appState.resultText, sizeof appState.resultText, "%s",
                  "Barycentric Coordinate = ( 0.50 , 0.25 , 0.25 )");
    for (int height : {600, 700}) {
        fakegl::reset();
        onReshape(500, height);  // narrower than 800: x stays at 400
        fakegl::reset();
        drawResultOverlay();
        const auto lines = fakegl::lines();
        ASSERT_GT(lines.size(), 8u);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), frame(height));
        EXPECT_EQ(lines.back(), "glPopMatrix()");
        // Filled glyphs only, one triangle list per non-space character (38 of 47).
        EXPECT_EQ(fakegl::count("glBegin"), 38u);
        for (const auto& c : fakegl::callsNamed("glBegin")) EXPECT_EQ(c.args[0], GL_TRIANGLES);
        EXPECT_EQ(fakegl::modelviewDepth(), 1);
        EXPECT_EQ(fakegl::modelview(),
                  fakegl::Mat4({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }
}

TEST_F(OverlayTest, WithoutAFontOnlyTheColourAndABalancedMatrixRemain) {
    vfontInit();  // no font loaded
    std::snprintf(appState.resultText, sizeof appState.resultText, "%s", "Barycentric");
    drawResultOverlay();
    std::vector<std::string> want = frame(600);
    want.push_back("glPopMatrix()");
    EXPECT_EQ(fakegl::lines(), want);
}

}  // namespace
