// glut_callbacks.cpp - input handling and the display callback.
#include <GL/glut.h>

#include "app_state.h"
#include "barycentric_query.h"
#include "console.h"
#include "glut_app.h"
#include "scene.h"

namespace {

// GLUT's y runs down from the top; stored coordinates run up from the bottom. The top row maps
// to windowHeight and the bottom row to 1.
double storedY(int y) { return static_cast<double>(appState.windowHeight) - y; }

// The 21 x 20 box: both x bounds inclusive, the lower y bound exclusive.
bool insidePickBox(const Point2d& p, double x, double y) {
    return p.x - APP_PICK_RADIUS <= x && x <= p.x + APP_PICK_RADIUS && p.y - APP_PICK_RADIUS < y &&
           y <= p.y + APP_PICK_RADIUS;
}

// First index in [begin, end) whose box holds the pointer, or -1.
int pick(const Point2d* points, int begin, int end, double x, double y) {
    for (int i = begin; i < end; ++i)
        if (insidePickBox(points[i], x, y)) return i;
    return -1;
}

void placePoint(int x, int y) {
    AppState& s = appState;
    const double yy = storedY(y);
    const int iy = static_cast<int>(yy);
    if (s.mode != MODE_BARYCENTRIC && s.mode != MODE_SPLINE) {
        // A full set ignores the press (no message); the caller still redraws.
        if (s.selectedHermite != -1 || s.hermiteCount >= APP_MAX_HERMITE_COUNT) return;
        s.hermitePoints[s.hermiteCount] = Point2d{static_cast<double>(x), yy};
        ++s.hermiteCount;
        printHermitePlacement(s.hermiteCount, x, iy);
    } else if (s.mode == MODE_BARYCENTRIC) {
        if (s.triangleCount >= APP_TRIANGLE_VERTICES) return;
        s.trianglePoints[s.triangleCount] = Point2d{static_cast<double>(x), yy};
        ++s.triangleCount;
        printTrianglePlacement(s.triangleCount, x, iy);
    } else {
        if (s.selectedSpline != -1 || s.splineCount >= APP_MAX_SPLINE_COUNT) return;
        s.splinePoints[s.splineCount] = Point2d{static_cast<double>(x), yy};
        printSplinePlacement(s.splineCount, x, iy);
        ++s.splineCount;
    }
}

}  // namespace

void onDisplay() {
    drawScene();
    glFlush();
    glutSwapBuffers();
}

void onMouse(int button, int state, int x, int y) {
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) placePoint(x, y);
    onDisplay();
}

void onPassiveMotion(int x, int y) {
    AppState& s = appState;
    const double px = x, py = storedY(y);
    if (s.mode == MODE_HERMITE) {
        s.selectedHermite = pick(s.hermitePoints, 0, s.hermiteCount, px, py);
        // Leaving every box clears the selection without a redraw.
        if (s.selectedHermite != -1) onDisplay();
    } else if (s.mode == MODE_SPLINE) {
        s.selectedSpline = pick(s.splinePoints, 1, s.splineCount, px, py);
        if (s.selectedSpline != -1) onDisplay();
    } else if (s.mode == MODE_BARYCENTRIC && s.triangleCount == APP_TRIANGLE_VERTICES) {
        s.queryVector[0] = px;
        s.queryVector[1] = py;
        s.queryVector[2] = 1.0;
        queryBarycentric();
    }
}

void onMotion(int x, int y) {
    AppState& s = appState;
    const Point2d p{static_cast<double>(x), storedY(y)};
    if (s.mode == MODE_HERMITE && s.selectedHermite != -1) s.hermitePoints[s.selectedHermite] = p;
    // A stale selection (kept across a menu choice) may name the slot just after the points;
    // it still lies inside the array, since the selection was once a placed point.
    if (s.mode == MODE_SPLINE && s.selectedSpline != -1) s.splinePoints[s.selectedSpline] = p;
    glutPostRedisplay();
}

void onMenu(int value) {
    if (value != MODE_BARYCENTRIC && value != MODE_HERMITE && value != MODE_SPLINE &&
        value != MODE_CLEAR)
        return;
    appState.mode = value;
    appState.selectedHermite = -1;
    glutPostRedisplay();
}

void queryBarycentric() {
    updateBarycentricResult();
    glutPostRedisplay();
}
