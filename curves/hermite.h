// hermite.h - piecewise cubic Hermite curve through a sequence of points.
#ifndef QUILLBROOK_CURVES_HERMITE_H
#define QUILLBROOK_CURVES_HERMITE_H

#include "point2d.h"

// Samples taken per interval; t = j / HERMITE_SAMPLES_PER_INTERVAL for j = 0 .. 99 (t = 1 never).
constexpr int HERMITE_SAMPLES_PER_INTERVAL = 100;

// Number of vertices computeHermiteVertices produces for n points: 100 (n - 1), or 0 below 2.
int hermiteVertexCount(int n);

// Writes the curve through p[0] .. p[n-1] into out, which must hold hermiteVertexCount(n)
// points; returns that count. Tangents are whole chords of the neighbours (one-sided at the
// ends), so consecutive pieces meet with equal tangents. No division: coincident points only
// make a piece degenerate.
int computeHermiteVertices(const Point2d* p, int n, Point2d* out);

#endif
