// The exact GL calls of the scene: point sets, triangle, curves, frame structure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curve_drawing.h"
#include "glut_app.h"
#include "hermite.h"
#include "scene.h"
#include "test_support.h"

namespace {

using fakegl::Call;

// Drives the scene through its display, menu and mouse entry points, or calls one drawing function
// directly, then compares the GL calls that fakegl recorded with expected text, vertices or
// colours. The recorder and appState are shared global state, which the fixture resets before each
// test; a test that draws twice resets the recorder in between, so that counts and searches cover
// the latest drawing only. The helpers below cut one primitive's calls out of that record and
// count its vertices. Colours here are float literals widened to double, because a plain 0.1 would
// not equal the recorded 0.100000001.
const std::vector<double> CURVE{0.5f, 0.1f, 0.3f};

// The calls between the first glBegin(mode) after index `from` and its glEnd.
std::vector<Call> primitive(GLenum mode, std::size_t from = 0, std::size_t* end = nullptr) {
    // The scan matches the mode as well as the name, since one frame holds several glBegin calls.
    // If the mode does not occur, i runs past the end and the result is empty, so callers check
    // the size before indexing.
    const auto& c = fakegl::calls();
    std::size_t i = from;
    while (i < c.size() && !(c[i].name == "glBegin" && c[i].args[0] == mode)) ++i;
    std::vector<Call> out;
    for (++i; i < c.size() && c[i].name != "glEnd"; ++i) out.push_back(c[i]);
    // This is the index of the closing glEnd. Passing it back as `from` finds the next primitive
    // of the same mode.
    if (end) *end = i;
    return out;
}

std::size_t vertexCount(const std::vector<Call>& body) {
    std::size_t n = 0;
    // The prefix matches both glVertex2i, used for the squares, and glVertex2d, used for lines and
    // fills; colour calls inside the primitive are not counted.
    for (const auto& c : body) n += c.name.rfind("glVertex", 0) == 0;
    return n;
}

bool curveColourUsed() {
    for (const auto& c : fakegl::callsNamed("glColor3f"))
        if (c.args == CURVE) return true;
    return false;
}

using SceneCalls = AppTest;

TEST_F(SceneCalls, PointSetDrawsSquaresThenPolyline) {
    const Point2d pts[] = {{0, 0}, {10, 20}, {30.0, 40}};
    // The range is half open, 1 up to but not including 3, so pts[0] is left out. Index 2 is the
    // selected point and gets red.
    drawPointSet(pts, 1, 3, 2);
    const std::vector<std::string> want = {"glBegin(0)",
                                           "glColor3f(0.300000012,0.5,0.100000001)",
                                           "glVertex2i(10,20)",
                                           "glColor3f(1,0,0)",
                                           "glVertex2i(30,40)",
                                           "glEnd()",
                                           "glColor3f(0.100000001,0.5,0.300000012)",
                                           "glBegin(3)",
                                           "glVertex2d(10,20)",
                                           "glVertex2d(30,40)",
                                           "glEnd()"};
    EXPECT_EQ(fakegl::lines(), want);
}

TEST_F(SceneCalls, FrameClearsSetsColourAndPointSizeAndPresents) {
    appState.hermitePoints[0] = {5, 6};
    appState.hermiteCount = 1;
    onDisplay();
    const auto lines = fakegl::lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "glClear(16384)");
    EXPECT_EQ(lines[1], "glClearColor(0.850000024,0.850000024,0.850000024,1)");
    EXPECT_EQ(lines[2], "glPointSize(10)");
    EXPECT_EQ(lines[lines.size() - 2], "glFlush()");
    EXPECT_EQ(lines.back(), "glutSwapBuffers()");
    EXPECT_FALSE(curveColourUsed());  // no curve without a mode
    EXPECT_EQ(vertexCount(primitive(GL_POINTS)), 1u);
}

TEST_F(SceneCalls, TriangleIsFilledOnlyWhenComplete) {
    appState.mode = MODE_BARYCENTRIC;
    appState.trianglePoints[0] = {100, 100};
    appState.trianglePoints[1] = {300, 100};
    appState.trianglePoints[2] = {100, 300};
    appState.triangleCount = 2;
    onDisplay();
    EXPECT_EQ(vertexCount(primitive(GL_POINTS)), 2u);
    // The single glBegin is the one for the squares.
    EXPECT_EQ(fakegl::count("glBegin"), 1u);  // no triangle, no polyline

    fakegl::reset();
    appState.triangleCount = 3;
    onDisplay();
    std::size_t pointsEnd = 0;
    auto points = primitive(GL_POINTS, 0, &pointsEnd);
    EXPECT_EQ(fakegl::line(points[0]), "glColor3f(0.300000012,0.5,0.100000001)");
    // Searching from the end of the squares also proves the order: the fill comes after them and
    // so lies on top.
    auto tri = primitive(GL_TRIANGLES, pointsEnd);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_EQ(fakegl::line(tri[0]), "glVertex2d(100,100)");
    EXPECT_EQ(fakegl::line(tri[1]), "glVertex2d(300,100)");
    EXPECT_EQ(fakegl::line(tri[2]), "glVertex2d(100,300)");
    EXPECT_EQ(fakegl::currentColor()[1], 0.5f);  // the polyline colour fills it
}

TEST_F(SceneCalls, SplineModeNeverDrawsTheOriginSlot) {
    onMenu(MODE_CLEAR);
    // The clear takes effect while drawing, so a frame has to run before the next mode is chosen.
    onDisplay();
    onMenu(MODE_SPLINE);
    testing::internal::CaptureStdout();
    onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 250, 200);
    testing::internal::GetCapturedStdout();
    fakegl::reset();
    onDisplay();
    auto points = primitive(GL_POINTS);
    ASSERT_EQ(vertexCount(points), 1u);
    // Mouse y runs down from the top and scene y up from the bottom: 600 - 200 = 400.
    EXPECT_EQ(fakegl::line(points.back()), "glVertex2i(250,400)");
}

TEST_F(SceneCalls, HermiteCurveFollowsThePoints) {
    for (int n : {0, 1}) {
        fakegl::reset();
        appState.hermiteCount = n;
        drawHermiteCurve();
        EXPECT_EQ(fakegl::lines(),
                  (std::vector<std::string>{"glColor3f(0.5,0.100000001,0.300000012)", "glBegin(3)",
                                            "glEnd()"}));
    }
    const Point2d pts[] = {{100, 100}, {200, 300}, {300, 100}};
    for (int i = 0; i < 3; ++i) appState.hermitePoints[i] = pts[i];
    appState.hermiteCount = 3;
    appState.mode = MODE_HERMITE;
    fakegl::reset();
    onDisplay();
    std::size_t polyEnd = 0;
    primitive(GL_LINE_STRIP, 0, &polyEnd);  // the polyline comes first
    auto strip = primitive(GL_LINE_STRIP, polyEnd);
    // Three points make two pieces of 100 vertices each.
    ASSERT_EQ(strip.size(), 200u);
    Point2d want[200];
    computeHermiteVertices(pts, 3, want);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(strip[i].args[0], want[i].x);
        ASSERT_EQ(strip[i].args[1], want[i].y);
    }
    // Red 0.5 belongs to the curve alone; the polyline has 0.1 and the squares 0.3 or 1.
    EXPECT_EQ(fakegl::currentColor()[0], 0.5f);  // the curve colour stays current
}

TEST_F(SceneCalls, SplineCurveAndItsDegenerateCases) {
    // Slot 0 stays the origin and is included in splineCount, so a count of 3 means two placed
    // points.
    appState.splinePoints[1] = {100, 100};
    appState.splinePoints[2] = {300, 200};
    appState.splineCount = 3;
    drawSplineCurve();
    auto strip = primitive(GL_LINE_STRIP);
    ASSERT_EQ(strip.size(), 100u);
    EXPECT_EQ(fakegl::line(strip[0]), "glVertex2d(100,100)");
    // Samples are (300 - 100) / 100 = 2 apart, so index 25 lies at x = 150, where the cubic gives
    // 142.1875.
    EXPECT_NEAR(strip[25].args[1], 142.1875, 1e-9);
    EXPECT_TRUE(curveColourUsed());

    // One placed point, or a point on the origin's x (zero width): colour and an empty strip.
    struct {
        int count;
        Point2d first;
    } cases[] = {{2, {100, 100}}, {3, {0, 100}}};
    for (const auto& c : cases) {
        resetAppState();
        appState.splinePoints[1] = c.first;
        // Slot 2 is filled in both cases; with a count of 2 it lies beyond the used points and
        // must not be drawn.
        appState.splinePoints[2] = {300, 200};
        appState.splineCount = c.count;
        fakegl::reset();
        drawSplineCurve();
        EXPECT_EQ(fakegl::lines(),
                  (std::vector<std::string>{"glColor3f(0.5,0.100000001,0.300000012)", "glBegin(3)",
                                            "glEnd()"}))
            << c.count;
    }
}

}  // namespace
