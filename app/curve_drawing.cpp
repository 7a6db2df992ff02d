// curve_drawing.cpp - hands appState's points to the curve code and draws the result.
#include "curve_drawing.h"

#include <GL/gl.h>

#include <cassert>
#include <cmath>
#include <iterator>

#include "app_state.h"
#include "hermite.h"
#include "spline.h"

namespace {

void curveColor() { glColor3f(0.5f, 0.1f, 0.3f); }

// Vertex buffers for the sets at capacity; static so a redraw allocates nothing.
Point2d hermiteVertices[HERMITE_SAMPLES_PER_INTERVAL * (APP_MAX_HERMITE_COUNT - 1)];
Point2d splineSamples[SPLINE_MAX_SAMPLES_PER_INTERVAL * APP_MAX_SPLINE_COUNT];

}  // namespace

void drawHermiteCurve() {
    assert(appState.hermiteCount >= 0 && appState.hermiteCount <= APP_MAX_HERMITE_COUNT);
    const int count =
        computeHermiteVertices(appState.hermitePoints, appState.hermiteCount, hermiteVertices);
    curveColor();
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i) glVertex2d(hermiteVertices[i].x, hermiteVertices[i].y);
    glEnd();
}

void drawSplineCurve() {
    const int n = appState.splineCount;
    // The knots run up to slot n, which must lie inside splinePoints.
    assert(n >= 1 && n <= APP_MAX_SPLINE_COUNT);
    int solved = 0;
    if (n > 2) solved = computeSplineSegments(n, appState.splinePoints, appState.splineSegments);
    curveColor();
    glBegin(GL_LINE_STRIP);
    if (solved) {
        const int count = sampleSpline(n, appState.splinePoints, appState.splineSegments,
                                       splineSamples, static_cast<int>(std::size(splineSamples)));
        for (int i = 0; i < count; ++i)
            // Finite coefficients can still overflow far from the knots; such a vertex would
            // throw a line across the window.
            if (std::isfinite(splineSamples[i].y))
                glVertex2d(splineSamples[i].x, splineSamples[i].y);
    }
    glEnd();
}
