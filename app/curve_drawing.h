// curve_drawing.h - the Hermite curve and the spline of appState as OpenGL line strips.
#ifndef QUILLBROOK_APP_CURVE_DRAWING_H
#define QUILLBROOK_APP_CURVE_DRAWING_H

// Colour (0.5, 0.1, 0.3), left current; one strip of 100 vertices per interval between the
// Hermite points; an empty strip below two points.
void drawHermiteCurve();

// Solves the spline through the origin, the placed spline points and the slot after them, then
// draws it between the placed points. An empty strip below two points, or when a zero width or
// zero divisor leaves no finite solution.
void drawSplineCurve();

#endif
