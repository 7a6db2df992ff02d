// Each mode's scene rendered by Mesa into a real 800x600 framebuffer, checked at pixels.
// The frames are also written as PNG files (the README's screenshots come from them).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_state.h"
#include "barycentric_query.h"
#include "osmesa_context.h"
#include "scene.h"
#include "spline.h"
#include <quillbrook/vfont.h>

namespace {

using RGB = std::array<unsigned char, 3>;
const RGB GREY{217, 217, 217}, POINT{77, 128, 26}, SELECTED{255, 0, 0}, POLYLINE{26, 128, 77},
    CURVE{128, 26, 77};

bool near(const RGB& a, const RGB& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 1) return false;
    return true;
}

class SceneRender : public ::testing::Test {
  protected:
    OffscreenContext ctx{800, 600};
    std::vector<unsigned char> rgb;

    void SetUp() override {
        ASSERT_TRUE(ctx.ok()) << "no OSMesa context";
        resetAppState();
    }
    void render(const char* name) {
        onReshape(800, 600);
        drawScene();
        rgb = ctx.readRGB();
        ::mkdir(QB_SCREENSHOT_DIR, 0755);
        ctx.writePNG(std::string(QB_SCREENSHOT_DIR) + "/" + name + ".png");
    }
    RGB at(int x, int y) const { return OffscreenContext::pixel(rgb, 800, x, y); }
    // Whether the colour occurs within r pixels of (x, y).
    bool around(int x, int y, int r, const RGB& c) const {
        for (int yy = y - r; yy <= y + r; ++yy)
            for (int xx = x - r; xx <= x + r; ++xx)
                if (near(at(xx, yy), c)) return true;
        return false;
    }
    int countColour(const RGB& c) const {
        int n = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) n += near(at(x, y), c);
        return n;
    }
    // The 10x10 square of a point at (px, py) covers columns px-5 .. px+4 and rows py-5 .. py+4.
    // Lines drawn later may cross it, so: most of it in colour c, none of the ring around it.
    // Returns the number of pixels of colour c inside.
    int expectSquare(int px, int py, const RGB& c) const {
        int inside = 0, ring = 0;
        for (int y = py - 6; y <= py + 5; ++y)
            for (int x = px - 6; x <= px + 5; ++x) {
                const bool in = x >= px - 5 && x <= px + 4 && y >= py - 5 && y <= py + 4;
                if (near(at(x, y), c)) ++(in ? inside : ring);
            }
        EXPECT_GE(inside, 60) << px << "," << py;
        EXPECT_EQ(ring, 0) << px << "," << py;
        return inside;
    }
};

TEST_F(SceneRender, NoModeShowsSquaresAndPolylineOnGrey) {
    appState.hermitePoints[0] = {100, 100};
    appState.hermitePoints[1] = {300, 100};
    appState.hermitePoints[2] = {500, 400};
    appState.hermiteCount = 3;
    render("mode_none");
    EXPECT_TRUE(near(at(5, 5), GREY));
    expectSquare(100, 100, POINT);
    expectSquare(500, 400, POINT);
    EXPECT_TRUE(around(200, 100, 1, POLYLINE));
    EXPECT_EQ(countColour(CURVE), 0);
    EXPECT_EQ(countColour(SELECTED), 0);
}

TEST_F(SceneRender, HermiteShowsSelectionAndCurve) {
    const Point2d pts[] = {{100, 100}, {200, 300}, {300, 100}, {450, 250}, {600, 150}, {700, 400}};
    for (int i = 0; i < 6; ++i) appState.hermitePoints[i] = pts[i];
    appState.hermiteCount = 6;
    appState.selectedHermite = 1;
    appState.mode = MODE_HERMITE;
    render("mode_hermite");
    EXPECT_EQ(expectSquare(200, 300, SELECTED), countColour(SELECTED));  // nothing else is red
    expectSquare(600, 150, POINT);
    EXPECT_TRUE(around(137, 225, 2, CURVE));  // t = 0.5 of the first piece: (137.5, 225)
    EXPECT_TRUE(near(at(162, 225), POLYLINE) || near(at(163, 225), POLYLINE));
}

TEST_F(SceneRender, SplineShowsCurveBetweenPlacedPoints) {
    const Point2d pts[] = {{100, 100}, {300, 200}, {450, 150}, {650, 300}};
    for (int i = 0; i < 4; ++i) appState.splinePoints[i + 1] = pts[i];
    appState.splineCount = 5;
    appState.mode = MODE_SPLINE;
    render("mode_spline");
    expectSquare(100, 100, POINT);
    expectSquare(650, 300, POINT);
    EXPECT_TRUE(near(at(0, 0), GREY));  // slot 0 (the origin) is never drawn
    const double y = evalSpline(5, appState.splinePoints, appState.splineSegments, 380);
    EXPECT_TRUE(around(380, static_cast<int>(y), 2, CURVE)) << y;
    EXPECT_FALSE(around(50, 50, 40, CURVE));  // the piece from the origin is not drawn
}

TEST_F(SceneRender, BarycentricFillsTheCompleteTriangleOverItsVertices) {
    appState.trianglePoints[0] = {100, 100};
    appState.trianglePoints[1] = {300, 100};
    appState.trianglePoints[2] = {100, 300};
    appState.triangleCount = 3;
    appState.mode = MODE_BARYCENTRIC;
    render("mode_barycentric_triangle");
    EXPECT_TRUE(near(at(166, 166), POLYLINE));
    EXPECT_TRUE(near(at(101, 101), POLYLINE));  // the fill covers part of the square
    EXPECT_TRUE(near(at(96, 96), POINT));       // the rest of the square shows
    EXPECT_TRUE(near(at(304, 104), POINT));
    EXPECT_TRUE(near(at(95, 95), POINT));
    EXPECT_TRUE(near(at(94, 95), GREY));  // 10 pixels wide: columns 95 .. 104
    EXPECT_TRUE(near(at(305, 104), GREY));
    EXPECT_TRUE(near(at(250, 250), GREY));  // outside the hypotenuse
}

TEST_F(SceneRender, ClearLeavesOnlyTheBackground) {
    appState.hermitePoints[0] = {100, 100};
    appState.hermiteCount = 1;
    appState.splinePoints[1] = {300, 200};
    appState.splineCount = 2;
    appState.triangleCount = 3;
    appState.mode = MODE_CLEAR;
    render("mode_clear");
    EXPECT_EQ(countColour(GREY), 800 * 600);
    EXPECT_EQ(appState.mode, MODE_NONE);
}

TEST_F(SceneRender, BarycentricResultLineLiesCentredOnTopOfTheTriangle) {
    vfontInit();
    ASSERT_EQ(vfontLoad(QB_SOURCE_DIR "/fonts/garamond1.glf"), 0);
    // A triangle reaching up to the text line, so the line must be drawn over the fill.
    appState.trianglePoints[0] = {100, 100};
    appState.trianglePoints[1] = {700, 100};
    appState.trianglePoints[2] = {400, 595};
    appState.triangleCount = 3;
    appState.mode = MODE_BARYCENTRIC;
    appState.queryVector[0] = 400;
    appState.queryVector[1] = 300;
    appState.queryVector[2] = 1.0;
    testing::internal::CaptureStdout();
    updateBarycentricResult();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(appState.resultVisible, 1);
    render("mode_barycentric");
    vfontClose();

    // Text pixels (the point colour) lie only in a band around y = 570, one font unit (14 px)
    // up and down, and their horizontal extent is centred on x = 400.
    int left = 800, right = -1, onFill = 0, outside = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (!near(at(x, y), POINT)) continue;
            const bool vertexSquare = y < 110 || (y > 585 && std::abs(x - 400) <= 5);
            if (vertexSquare) continue;
            if (y < 570 - 14 || y > 570 + 14) {
                ++outside;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            // Strictly inside the fill near the apex, whose half-width is 300 (595 - y) / 495.
            if (std::abs(x - 400) + 2 < 300.0 * (595 - y) / 495) ++onFill;
        }
    EXPECT_EQ(outside, 0);
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_GT(right - left, 400);  // 47 characters at 14 px a unit
    EXPECT_NEAR((left + right) / 2.0, 400.0, 12.0);
    EXPECT_GT(onFill, 0);  // the line is drawn after the triangle, on top of it
    EXPECT_TRUE(near(at(400, 500), POLYLINE));
}

}  // namespace
