// scene.cpp - the frame of each mode, and the reshape projection.
#include "scene.h"

#include <GL/gl.h>

#include "app_state.h"
#include "curve_drawing.h"
#include "result_overlay.h"

namespace {

void pointColor() { glColor3f(0.3f, 0.5f, 0.1f); }
void selectionColor() { glColor3f(1.0f, 0.0f, 0.0f); }
void polylineColor() { glColor3f(0.1f, 0.5f, 0.3f); }
void backgroundClearColor() { glClearColor(0.85f, 0.85f, 0.85f, 1.0f); }

void drawTriangle() {
    const AppState& s = appState;
    glBegin(GL_POINTS);
    for (int i = 0; i < s.triangleCount; ++i) {
        pointColor();
        glVertex2i(static_cast<int>(s.trianglePoints[i].x),
                   static_cast<int>(s.trianglePoints[i].y));
    }
    glEnd();
    // One or two vertices show as squares only.
    if (s.triangleCount == APP_TRIANGLE_VERTICES) {
        // Filled over the vertex squares.
        polylineColor();
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < APP_TRIANGLE_VERTICES; ++i)
            glVertex2d(s.trianglePoints[i].x, s.trianglePoints[i].y);
        glEnd();
    }
}

}  // namespace

void drawPointSet(const Point2d* points, int begin, int end, int selected) {
    glBegin(GL_POINTS);
    for (int i = begin; i < end; ++i) {
        // A selected of -1 matches no index, so each square then takes the point colour.
        if (i == selected)
            selectionColor();
        else
            pointColor();
        // Squares at whole pixels (truncated toward zero); stored values are whole anyway.
        glVertex2i(static_cast<int>(points[i].x), static_cast<int>(points[i].y));
    }
    glEnd();
    polylineColor();
    glBegin(GL_LINE_STRIP);
    for (int i = begin; i < end; ++i) glVertex2d(points[i].x, points[i].y);
    glEnd();
}

void drawScene() {
    AppState& s = appState;
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear has already used the colour set earlier, at first by onReshape; this one serves the
    // next frame's clear.
    backgroundClearColor();
    glPointSize(10);
    switch (s.mode) {
        case MODE_NONE:
            // Presses with no mode chosen fill the Hermite set, so it is shown here without a
            // curve and carries over if MODE_HERMITE follows.
            clearTriangleSet();
            drawPointSet(s.hermitePoints, 0, s.hermiteCount, s.selectedHermite);
            break;
        case MODE_BARYCENTRIC:
            clearHermiteSet();
            clearSplineSet();
            drawTriangle();
            break;
        case MODE_HERMITE:
            clearTriangleSet();
            clearSplineSet();
            drawPointSet(s.hermitePoints, 0, s.hermiteCount, s.selectedHermite);
            drawHermiteCurve();
            break;
        case MODE_SPLINE:
            clearTriangleSet();
            clearHermiteSet();
            drawPointSet(s.splinePoints, 1, s.splineCount, s.selectedSpline);
            drawSplineCurve();
            break;
        case MODE_CLEAR:
            // This mode lasts one frame: if it stayed, placePoint would keep adding presses to the
            // Hermite set and the next frame would erase them.
            clearHermiteSet();
            s.mode = MODE_NONE;
            clearTriangleSet();
            clearSplineSet();
            break;
        default: break;
    }
    // Tested after the switch because clearTriangleSet lowers the flag there, so a result left
    // from the barycentric mode vanishes in the first frame of another mode.
    if (s.resultVisible == 1) drawResultOverlay();
}

void onReshape(int width, int height) {
    backgroundClearColor();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel with y upwards matches storedY: in a window 600 high, a pointer at y = 30
    // is stored and drawn at 570.
    glOrtho(0, static_cast<double>(width), 0, static_cast<double>(height), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLineWidth(1.5f);
    appState.windowWidth = width;
    // storedY and the result line depend on this height; points placed earlier keep their
    // coordinates, measured from the bottom-left corner.
    appState.windowHeight = height;
}
