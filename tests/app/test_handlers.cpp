// Input handlers, redraw policy, emptying rules, picking box, start-up and reshape, console bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "glut_app.h"
#include "scene.h"
#include "test_support.h"

namespace {

using fakegl::count;

constexpr int LEFT = GLUT_LEFT_BUTTON, MIDDLE = GLUT_MIDDLE_BUTTON, DOWN = GLUT_DOWN, UP = GLUT_UP;

// A left click at stored coordinates (x, y) with the default 600-pixel height.
void click(int x, int y) { onMouse(LEFT, DOWN, x, 600 - y); }
// Like click, this undoes the handlers' y flip with a fixed 600, so it holds only while the window
// height is 600.
void hover(int x, int y) { onPassiveMotion(x, 600 - y); }

// Besides returning the text for comparison, this keeps console output out of the test log when
// the result is dropped. Google Test allows one stdout capture at a time, so f must not call
// captured itself.
std::string captured(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

using HandlerTest = AppTest;

// The whole call log is compared in order, so an extra, missing or moved call fails as surely as a
// wrong argument. The test can go on after runApplication because the fake glutMainLoop returns.
TEST_F(HandlerTest, StartUpOrder) {
    char name[] = "quillbrook";
    char* argv[] = {name, nullptr};
    runApplication(1, argv);
    const std::vector<std::string> want = {
        "glutInit(1)",
        "glutInitDisplayMode(2)",
        "glutInitWindowPosition(300,200)",
        "glutInitWindowSize(800,600)",
        "glutCreateWindow(\"Quillbrook\")",
        "glutReshapeFunc()",
        "glutMotionFunc()",
        "glutPassiveMotionFunc()",
        "glutDisplayFunc()",
        "glutMouseFunc()",
        "glutCreateMenu()",
        "glutAddMenuEntry(1,\"Barycentric Coodinates\")",
        "glutAddMenuEntry(3,\"Piecewise cubic hermite interpolation\")",
        "glutAddMenuEntry(5,\"Cubic Spline\")",
        "glutAddMenuEntry(9,\"Clear\")",
        "glutAttachMenu(2)",
        "glutMainLoop()",
    };
    EXPECT_EQ(fakegl::lines(), want);
    const auto& cb = fakegl::glutCallbacks();
    // The log shows callback registrations with empty parentheses, so the functions themselves are
    // checked here through the recorded pointers.
    EXPECT_EQ(cb.reshape, &onReshape);
    EXPECT_EQ(cb.motion, &onMotion);
    EXPECT_EQ(cb.passiveMotion, &onPassiveMotion);
    EXPECT_EQ(cb.display, &onDisplay);
    EXPECT_EQ(cb.mouse, &onMouse);
    EXPECT_EQ(cb.menu, &onMenu);
}

// Call names are compared first, which fixes the positions that the argument checks below rely on.
// The last part shows that the height given to onReshape is the one later used to convert mouse
// rows.
TEST_F(HandlerTest, ReshapeSetsAPixelProjectionAndTheNewHeightDrivesY) {
    onReshape(1000, 700);
    std::vector<std::string> names;
    for (const auto& c : fakegl::calls()) names.push_back(c.name);
    const std::vector<std::string> want = {"glClearColor",   "glViewport", "glMatrixMode",
                                           "glLoadIdentity", "glOrtho",    "glMatrixMode",
                                           "glLoadIdentity", "glLineWidth"};
    EXPECT_EQ(names, want);
    const auto& calls = fakegl::calls();
    // The f suffixes matter: 0.85f widened to double differs from the double 0.85, and the vectors
    // are compared exactly.
    EXPECT_EQ(calls[0].args, (std::vector<double>{0.85f, 0.85f, 0.85f, 1.0f}));
    EXPECT_EQ(calls[1].args, (std::vector<double>{0, 0, 1000, 700}));
    EXPECT_EQ(calls[2].args[0], GL_PROJECTION);
    // One unit per pixel with y growing upward is why the handlers turn a mouse row into height
    // minus row.
    EXPECT_EQ(calls[4].args, (std::vector<double>{0, 1000, 0, 700, -1, 1}));
    EXPECT_EQ(calls[5].args[0], GL_MODELVIEW);
    EXPECT_EQ(calls[7].args[0], 1.5f);
    EXPECT_EQ(count("glutPostRedisplay"), 0u);
    EXPECT_EQ(appState.windowWidth, 1000);
    EXPECT_EQ(appState.windowHeight, 700);
    // onMouse is called directly because click assumes a height of 600. Row 0 must be stored as
    // 700 - 0 = 700.
    captured([] { onMouse(LEFT, DOWN, 40, 0); });
    EXPECT_EQ(appState.hermitePoints[0].y, 700);  // the top row becomes the height
}

// Which handler redraws at once (the display's buffer swap) and which posts a redisplay.
TEST_F(HandlerTest, RedrawPolicyPerHandler) {
    // One row of the table: setup prepares the state, action is the single handler call under
    // test, and swaps and posts are the exact call counts expected from it.
    struct Case {
        const char* what;
        std::function<void()> setup, action;
        std::size_t swaps, posts;
    };
    auto hermiteWithPoint = [] {
        appState.mode = MODE_HERMITE;
        appState.hermitePoints[0] = {200, 300};
        appState.hermiteCount = 1;
    };
    // Returns a setup function that holds n by value, so it stays valid after this call ends. All
    // three vertices are written whatever n is, so only triangleCount separates the full triangle
    // from the two-vertex case.
    auto triangle = [](int n) {
        return [n] {
            appState.mode = MODE_BARYCENTRIC;
            appState.trianglePoints[0] = {100, 100};
            appState.trianglePoints[1] = {300, 100};
            appState.trianglePoints[2] = {100, 300};
            appState.triangleCount = n;
        };
    };
    auto nothing = [] {};
    const Case cases[] = {
        {"left press", nothing, [] { click(10, 10); }, 1, 0},
        {"left release", nothing, [] { onMouse(LEFT, UP, 10, 10); }, 1, 0},
        {"middle press", nothing, [] { onMouse(MIDDLE, DOWN, 10, 10); }, 1, 0},
        {"passive hit", hermiteWithPoint, [] { hover(200, 300); }, 1, 0},
        {"passive miss", hermiteWithPoint, [] { hover(400, 300); }, 0, 0},
        {"passive, no mode", nothing, [] { hover(10, 10); }, 0, 0},
        {"passive, full triangle", triangle(3), [] { hover(150, 150); }, 0, 1},
        {"passive, two vertices", triangle(2), [] { hover(150, 150); }, 0, 0},
        {"drag", hermiteWithPoint, [] { onMotion(5, 5); }, 0, 1},
        {"menu", nothing, [] { onMenu(MODE_SPLINE); }, 0, 1},
        {"menu, unknown value", nothing, [] { onMenu(7); }, 0, 0},
        {"reshape", nothing, [] { onReshape(640, 480); }, 0, 0},
    };
    for (const Case& c : cases) {
        // Both the call log and the application state are cleared for each row, so no count or
        // selection carries over. The setups only write appState, which leaves every counted call
        // to the action.
        fakegl::reset();
        resetAppState();
        c.setup();
        captured(c.action);
        EXPECT_EQ(count("glutSwapBuffers"), c.swaps) << c.what;
        // An immediate redraw is expected to flush exactly as often as it swaps, so both counts
        // share one column.
        EXPECT_EQ(count("glFlush"), c.swaps) << c.what;
        EXPECT_EQ(count("glutPostRedisplay"), c.posts) << c.what;
    }
}

// What each mode's redraw empties.
TEST_F(HandlerTest, EmptyingRulesPerMode) {
    // Every row starts from 2 Hermite points, a spline count of 3, 3 vertices and a visible
    // result. An emptied spline has count 1, not 0, because slot 0 is the fixed origin. MODE_NONE
    // keeps both curves, while MODE_CLEAR empties everything and falls back to MODE_NONE.
    struct {
        EditMode mode;
        int hermite, spline, triangle, visible;
        EditMode after;
    } cases[] = {
        {MODE_NONE, 2, 3, 0, 0, MODE_NONE},       {MODE_BARYCENTRIC, 0, 1, 3, 1, MODE_BARYCENTRIC},
        {MODE_HERMITE, 2, 1, 0, 0, MODE_HERMITE}, {MODE_SPLINE, 0, 3, 0, 0, MODE_SPLINE},
        {MODE_CLEAR, 0, 1, 0, 0, MODE_NONE},
    };
    for (const auto& c : cases) {
        resetAppState();
        AppState& s = appState;
        s.hermitePoints[0] = {10, 20};
        s.hermitePoints[1] = {30, 40};
        s.hermiteCount = 2;
        s.splinePoints[1] = {50, 60};
        s.splinePoints[2] = {70, 80};
        s.splineCount = 3;
        s.triangleCount = 3;
        s.resultVisible = 1;
        s.selectedSpline = 2;
        s.mode = c.mode;
        // The display is called directly because the emptying happens there, not when the mode is
        // set.
        onDisplay();
        EXPECT_EQ(s.hermiteCount, c.hermite) << c.mode;
        EXPECT_EQ(s.splineCount, c.spline) << c.mode;
        EXPECT_EQ(s.triangleCount, c.triangle) << c.mode;
        EXPECT_EQ(s.resultVisible, c.visible) << c.mode;
        EXPECT_EQ(s.mode, c.after) << c.mode;
        EXPECT_EQ(s.selectedSpline, 2) << c.mode;  // emptying leaves selections alone
        // Emptied slots are zeroed, so the spline's closing knot is the origin again.
        EXPECT_EQ(s.hermitePoints[1].x, c.hermite == 0 ? 0 : 30) << c.mode;
        EXPECT_EQ(s.splinePoints[2].y, c.spline == 1 ? 0 : 80) << c.mode;
    }
}

// Point at (200, 300): 21 columns 190..210 and 20 rows 291..310.
TEST_F(HandlerTest, PickingBoxBounds) {
    // The box reaches 10 pixels left, right and up but only 9 down: y = 310 hits while y = 290
    // misses. The last two rows check opposite corners, where both limits apply together.
    struct {
        int x, y;
        bool hit;
    } cases[] = {{190, 300, true},  {210, 300, true}, {189, 300, false}, {211, 300, false},
                 {200, 290, false}, {200, 291, true}, {200, 310, true},  {200, 311, false},
                 {190, 291, true},  {210, 310, true}};
    for (const auto& c : cases) {
        // The same point is stored for both modes, so one table proves that the two searches use
        // the same box.
        for (EditMode mode : {MODE_HERMITE, MODE_SPLINE}) {
            resetAppState();
            appState.mode = mode;
            appState.hermitePoints[0] = {200, 300};
            appState.hermiteCount = 1;
            appState.splinePoints[1] = {200, 300};
            // The count includes the origin in slot 0, so 2 means one placed point, and a hit must
            // report index 1.
            appState.splineCount = 2;
            hover(c.x, c.y);
            const int selected =
                mode == MODE_HERMITE ? appState.selectedHermite : appState.selectedSpline;
            EXPECT_EQ(selected, c.hit ? (mode == MODE_HERMITE ? 0 : 1) : -1)
                << c.x << "," << c.y << " mode " << mode;
        }
    }
}

// The pointer at x = 102 is 3 pixels from point 0 and 2 from point 1, so a nearest-point search
// would return 1. Expecting 0 pins the rule that index order decides, not distance.
TEST_F(HandlerTest, OverlappingBoxesSelectTheLowerIndex) {
    appState.mode = MODE_HERMITE;
    appState.hermitePoints[0] = {105, 100};
    appState.hermitePoints[1] = {100, 100};
    appState.hermiteCount = 2;
    hover(102, 100);
    EXPECT_EQ(appState.selectedHermite, 0);
}

TEST_F(HandlerTest, PlacementStoresConvertedYAndPrintsCp949) {
    // Rows 100, 0 and 599 become 500, 600 and 1, so a press inside a 600-pixel window stores y
    // from 1 to 600 and never 0. No mode is chosen first, and the presses still add Hermite
    // points.
    const std::string out = captured([] {
        onMouse(LEFT, DOWN, 120, 100);
        onMouse(LEFT, DOWN, 5, 0);
        onMouse(LEFT, DOWN, 6, 599);
    });
    // The comparison is byte for byte, so the expected text goes through cp949() to match the
    // console encoding.
    EXPECT_EQ(out, cp949("1 번째 좌표 입력 x = 120 , y = 500\n"
                         "2 번째 좌표 입력 x = 5 , y = 600\n"
                         "3 번째 좌표 입력 x = 6 , y = 1\n"));
    EXPECT_EQ(appState.hermiteCount, 3);
    EXPECT_EQ(appState.hermitePoints[0].x, 120);
    EXPECT_EQ(appState.hermitePoints[0].y, 500);
    EXPECT_EQ(appState.hermitePoints[1].y, 600);
    EXPECT_EQ(appState.hermitePoints[2].y, 1);
}

// Spline points fill slots from 1, so the printed number equals the slot and ten presses leave a
// count of 11. Triangle vertices fill from slot 0, so their printed number is one above the slot.
TEST_F(HandlerTest, SplineAndTrianglePlacementNumbering) {
    appState.mode = MODE_SPLINE;
    std::string out = captured([] {
        for (int i = 0; i < 10; ++i) click(10 * (i + 1), 50);
    });
    EXPECT_EQ(appState.splineCount, 11);
    EXPECT_EQ(appState.splinePoints[1].x, 10);
    EXPECT_EQ(appState.splinePoints[10].x, 100);
    EXPECT_EQ(appState.splinePoints[0].x, 0);  // slot 0 stays the origin
    // The + 1 keeps the newline, so the line ending is compared as well.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              cp949("Spline 1 번째 좌표 입력 x = 10 , y = 50\n"));
    EXPECT_NE(out.find(cp949("Spline 10 번째 좌표 입력 x = 100 , y = 50\n")), std::string::npos);

    appState.mode = MODE_BARYCENTRIC;
    // Dropping the calls logged by the spline presses lets the swap count below cover just the
    // four triangle presses.
    fakegl::reset();
    out = captured([] {
        for (int i = 0; i < 4; ++i) click(100 + i, 200);
    });
    EXPECT_EQ(out, cp949("barycentric 1 번째 좌표 입력 x = 100 , y = 200\n"
                         "barycentric 2 번째 좌표 입력 x = 101 , y = 200\n"
                         "barycentric 3 번째 좌표 입력 x = 102 , y = 200\n"));
    EXPECT_EQ(appState.triangleCount, 3);
    EXPECT_EQ(count("glutSwapBuffers"), 4u);  // the ignored fourth press still redraws
}

TEST_F(HandlerTest, FullSetsIgnoreFurtherPlacements) {
    // Neighbouring presses fall inside each other's picking boxes, yet all are placed, because a
    // press does not pick a point; that takes a passive movement.
    captured([] {
        for (int i = 0; i < APP_MAX_HERMITE_COUNT; ++i) click(i, 10);
    });
    fakegl::reset();
    EXPECT_EQ(captured([] { click(500, 500); }), "");
    EXPECT_EQ(appState.hermiteCount, 100);
    EXPECT_EQ(appState.hermitePoints[99].x, 99);
    // A press refused because the set is full prints nothing but still redraws once.
    EXPECT_EQ(count("glutSwapBuffers"), 1u);

    appState.mode = MODE_SPLINE;
    captured([] {
        // With i + 1 as x, every filled slot has a nonzero x, so a zero in slot 99 shows it was
        // not written. The 98 presses fill slots 1 .. 98, and with the origin the count stops at
        // 99.
        for (int i = 0; i < 98; ++i) click(i + 1, 10);
    });
    EXPECT_EQ(appState.splineCount, 99);
    EXPECT_EQ(captured([] { click(500, 500); }), "");
    EXPECT_EQ(appState.splineCount, 99);
    EXPECT_EQ(appState.splinePoints[99].x, 0);  // the closing knot slot stays the origin
}

// Selecting is the work of passive movement, and dragging acts only on what is selected. The order
// of calls therefore matters: drag without a selection, hover, press, then drag.
TEST_F(HandlerTest, DragMovesOnlyTheSelectedPointOfTheMode) {
    appState.mode = MODE_HERMITE;
    appState.hermitePoints[0] = {200, 300};
    appState.hermiteCount = 1;
    onMotion(250, 600 - 320);  // no selection yet: nothing moves
    EXPECT_EQ(appState.hermitePoints[0].x, 200);
    hover(200, 300);
    onMouse(LEFT, DOWN, 200, 300);  // a press on a selected point places nothing
    EXPECT_EQ(appState.hermiteCount, 1);
    onMotion(250, 600 - 320);
    // Row 600 - 700 = -100 lies above the window and x = 900 lies past the default width of 800.
    // Both are stored as they come, so the drag does not clamp.
    onMotion(900, 600 - 700);  // the selection holds however far the pointer goes
    EXPECT_EQ(appState.hermitePoints[0].x, 900);
    EXPECT_EQ(appState.hermitePoints[0].y, 700);
    // The log has not been reset since the earlier hover and press, so the check compares against
    // this count instead of zero.
    const std::size_t swaps = count("glutSwapBuffers");
    // The point now sits at (900, 700), so (10, 10) is far outside its box.
    hover(10, 10);  // after the release, moving off every box clears the selection...
    EXPECT_EQ(appState.selectedHermite, -1);
    EXPECT_EQ(count("glutSwapBuffers"), swaps);  // ...without a redraw
}

TEST_F(HandlerTest, MenuChoiceResetsHermiteSelectionOnly) {
    appState.mode = MODE_HERMITE;
    appState.hermitePoints[0] = {200, 300};
    appState.hermiteCount = 1;
    appState.selectedHermite = 0;
    appState.selectedSpline = 4;
    // Choosing the mode that is already active still drops the Hermite selection.
    onMenu(MODE_HERMITE);
    EXPECT_EQ(appState.selectedHermite, -1);
    EXPECT_EQ(appState.selectedSpline, 4);
    EXPECT_EQ(appState.hermiteCount, 1);  // nothing is emptied until the display runs
    // An unknown menu value must leave the mode as it was.
    onMenu(42);
    EXPECT_EQ(appState.mode, MODE_HERMITE);
}

// A spline selection survives "Clear" and a return to the spline mode until the next passive
// movement there.
TEST_F(HandlerTest, StaleSplineSelectionBlocksPlacementUntilPassiveMove) {
    // The spline count goes 1, 2, then 1 after the clear, and stays 1 while the old selection of
    // slot 1 blocks the press. Once a passive movement misses every box, the same press brings it
    // to 2.
    appState.mode = MODE_SPLINE;
    captured([] { click(200, 300); });
    hover(200, 300);
    ASSERT_EQ(appState.selectedSpline, 1);
    onMenu(MODE_CLEAR);
    // The menu handler only posts a redisplay and the fake does not run it, so the test calls the
    // display itself to make the emptying happen.
    onDisplay();
    onMenu(MODE_SPLINE);
    onDisplay();
    captured([] { click(400, 100); });
    EXPECT_EQ(appState.splineCount, 1);
    hover(50, 50);
    EXPECT_EQ(appState.selectedSpline, -1);
    captured([] { click(400, 100); });
    EXPECT_EQ(appState.splineCount, 2);
}

// The console bytes of one query; a triangle whose inverse holds no value on a rounding edge.
TEST_F(HandlerTest, BarycentricQueryPrintsMatrixAndLabelledLine) {
    // For these vertices the weights are 3 - 0.01x - 0.01y, 0.01x - 1 and 0.01y - 1, which at
    // (150, 120) give 0.30, 0.50 and 0.20. The labelled console line shows the query vector (150,
    // 120, 1); the weights appear in resultText.
    appState.mode = MODE_BARYCENTRIC;
    captured([] {
        click(100, 100);
        click(200, 100);
        click(100, 200);
    });
    fakegl::reset();
    const std::string out = captured([] { hover(150, 120); });
    // The signs of the zeros are part of the expected bytes, so a change in pivot choice or in the
    // order of the elimination can fail this test with an equally correct inverse.
    EXPECT_EQ(out, cp949(" 역 행 렬 값 \n"
                         "-0.01 \t-0.01 \t 3.00 \t\n"
                         " 0.01 \t-0.00 \t-1.00 \t\n"  // zeros the elimination leaves negative
                         "-0.00 \t 0.01 \t-1.00 \t\n"
                         "\n알파 : 150.00 , 알파2 : 120.00 , 알파3 : 1.00 \n"));
    EXPECT_STREQ(appState.resultText, "Barycentric Coordinate = ( 0.30 , 0.50 , 0.20 )");
    EXPECT_EQ(appState.resultVisible, 1);
    EXPECT_EQ(count("glutPostRedisplay"), 1u);
}

// The weights here are (x - 100) / 200 for the second vertex, (y - 100) / 200 for the third, and
// the rest of 1 for the first. At (400, 400) that is 1.5, 1.5 and -2, so points outside the
// triangle are reported with a negative weight, not clamped or refused.
TEST_F(HandlerTest, BarycentricCoordinatesInsideAndOutside) {
    appState.mode = MODE_BARYCENTRIC;
    appState.trianglePoints[0] = {100, 100};
    appState.trianglePoints[1] = {300, 100};
    appState.trianglePoints[2] = {100, 300};
    appState.triangleCount = 3;
    struct {
        int x, y;
        const char* text;
    } cases[] = {{150, 150, "Barycentric Coordinate = ( 0.50 , 0.25 , 0.25 )"},
                 {400, 400, "Barycentric Coordinate = ( -2.00 , 1.50 , 1.50 )"}};
    for (const auto& c : cases) {
        const std::string out = captured([&] { hover(c.x, c.y); });
        EXPECT_STREQ(appState.resultText, c.text);
        EXPECT_EQ(appState.queryVector[0], c.x);
        EXPECT_EQ(appState.queryVector[1], c.y);
        EXPECT_EQ(appState.queryVector[2], 1.0);
        EXPECT_NE(out.find(cp949("알파3 : 1.00 \n")), std::string::npos);  // printed every time
    }
}

TEST_F(HandlerTest, DegenerateTriangleStillReports) {
    appState.mode = MODE_BARYCENTRIC;
    // Three equal vertices give rows (100, 100, 100) twice and (1, 1, 1), a singular matrix.
    for (auto& v : appState.trianglePoints) v = {100, 100};
    appState.triangleCount = 3;
    const std::string out = captured([] { hover(150, 150); });
    // This is the part-reduced matrix, not an inverse. The last of the equal 100s, in row 2 and
    // column 3, is the first pivot; after it the remaining elements are zero and the elimination
    // stops. The weights for (150, 150, 1) follow from it: -1, -0.01 and 150 + 150 + 0.01 =
    // 300.01. A different tie rule would change these numbers.
    EXPECT_EQ(out, cp949(" 역 행 렬 값 \n"
                         " 0.00 \t 0.00 \t-1.00 \t\n"
                         " 0.00 \t 0.00 \t-0.01 \t\n"
                         " 1.00 \t 1.00 \t 0.01 \t\n"
                         "\n알파 : 150.00 , 알파2 : 150.00 , 알파3 : 1.00 \n"));
    EXPECT_STREQ(appState.resultText, "Barycentric Coordinate = ( -1.00 , -0.01 , 300.01 )");
}

TEST_F(HandlerTest, ResultTextNeverOverflows) {
    appState.mode = MODE_BARYCENTRIC;
    appState.trianglePoints[0] = {0, 0};
    // The first weight comes to about -2e150, which takes 151 digits before the decimal point, so
    // the full text cannot fit the buffer.
    appState.trianglePoints[1] = {1e150, 0};
    appState.trianglePoints[2] = {0, 1e150};
    appState.triangleCount = 3;
    // The query is written into the state and queryBarycentric called directly, because hover
    // takes int coordinates and cannot carry 1e300.
    appState.queryVector[0] = 1e300;
    appState.queryVector[1] = 1e300;
    appState.queryVector[2] = 1;
    captured([] { queryBarycentric(); });
    // A length of exactly one less than the buffer size shows that the text was cut to fit with
    // its terminating zero in place.
    EXPECT_EQ(std::strlen(appState.resultText), static_cast<std::size_t>(APP_RESULT_TEXT_SIZE - 1));
    // The 31 characters compared are the 27 of the label and the -199 after it, so the start of
    // the text must survive the cut.
    EXPECT_EQ(std::strncmp(appState.resultText, "Barycentric Coordinate = ( -1999", 31), 0);
}

}  // namespace
