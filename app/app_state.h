// app_state.h - the demonstrator's one process-wide record and the operations that empty its
// point sets.
#ifndef QUILLBROOK_APP_APP_STATE_H
#define QUILLBROOK_APP_APP_STATE_H

#include "point2d.h"
#include "spline.h"

// Edit modes; the values are also those of the menu entries.
using EditMode = int;
constexpr EditMode MODE_NONE = -1;
constexpr EditMode MODE_BARYCENTRIC = 1;
constexpr EditMode MODE_HERMITE = 3;
constexpr EditMode MODE_SPLINE = 5;
constexpr EditMode MODE_CLEAR = 9;

constexpr int APP_MAX_POINTS = 100;         // slots of hermitePoints and splinePoints
constexpr int APP_MAX_HERMITE_COUNT = 100;  // hermiteCount never exceeds this
// splineCount never exceeds this (98 points): the spline also reads the slot at splineCount.
constexpr int APP_MAX_SPLINE_COUNT = APP_MAX_POINTS - 1;
constexpr int APP_TRIANGLE_VERTICES = 3;
constexpr int APP_RESULT_TEXT_SIZE = 256;  // including the terminator
constexpr int APP_PICK_RADIUS = 10;        // half-size of the picking box, pixels

struct AppState {
    EditMode mode = MODE_NONE;
    int windowWidth = 800;
    int windowHeight = 600;
    Point2d hermitePoints[APP_MAX_POINTS] = {};
    int hermiteCount = 0;
    int selectedHermite = -1;
    // Slot 0 is never a point and stays (0, 0): it is the spline's first knot.
    Point2d splinePoints[APP_MAX_POINTS] = {};
    int splineCount = 1;  // next free slot; 1 means empty
    int selectedSpline = -1;
    SplineSegment splineSegments[APP_MAX_POINTS] = {};
    Point2d trianglePoints[APP_TRIANGLE_VERTICES] = {};
    int triangleCount = 0;
    double queryVector[3] = {};
    char resultText[APP_RESULT_TEXT_SIZE] = {};
    int resultVisible = 0;
};

extern AppState appState;

// Puts appState back to its start-up values (for tests; the program itself never resets it).
void resetAppState();

// Empty one set. None of them changes a selection or the mode.
void clearHermiteSet();
void clearSplineSet();    // slot 0 is left alone
void clearTriangleSet();  // also hides the result line; the vertices and text are kept

#endif
