// scene.h - drawing the window's contents from appState (OpenGL only, no GLUT).
#ifndef QUILLBROOK_APP_SCENE_H
#define QUILLBROOK_APP_SCENE_H

#include "point2d.h"

// Squares (10 px, set by the caller) at the truncated positions of points[begin .. end-1], the
// one at index selected in red, then the polyline through the exact coordinates.
void drawPointSet(const Point2d* points, int begin, int end, int selected);

// One whole frame but the presentation: clears, empties the sets the mode does not show (and
// turns MODE_CLEAR into MODE_NONE), draws the mode and, when visible, the result line.
void drawScene();

// Reshape: grey clear colour, viewport and pixel-exact projection (origin bottom-left), 1.5 px
// lines; records the size in appState. Requests no redisplay.
void onReshape(int width, int height);

#endif
