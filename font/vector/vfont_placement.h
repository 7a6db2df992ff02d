// vfont_placement.h - where a string's glyph vertex lands: moved by the glyph origin the layout
// walk sums, then turned by the string's rotation, in single precision as the drawer's matrix
// would. The arrays and the string box place vertices through this one rule, so a box is exactly
// the extent of the arrays. No OpenGL here.
#ifndef QUILLBROOK_FONT_VFONT_PLACEMENT_H
#define QUILLBROOK_FONT_VFONT_PLACEMENT_H

#include <cmath>

struct VfontPlacement {
    float originX = 0.0f, originY = 0.0f;
    bool rotated = false;
    float cosine = 1.0f, sine = 0.0f;

    // Turned by `degrees` about z (0: not turned), as glRotatef turns.
    void setRotation(float degrees) {
        if (degrees == 0.0f) return;
        // The drawer's glRotatef angle, in radians as GL forms it.
        const float radians = static_cast<float>(degrees * 3.14159265358979323846 / 180.0);
        rotated = true;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    // One move of the layout walk.
    void move(float dx, float dy) {
        originX = originX + dx;
        originY = originY + dy;
    }
    // A vertex (x, y) of the glyph at the current origin.
    void place(float x, float y, float* px, float* py) const {
        x = x + originX;
        y = y + originY;
        turn(x, y, px, py);
    }
    // A direction (a normal) turned without moving.
    void turn(float x, float y, float* px, float* py) const {
        if (rotated) {
            *px = cosine * x - sine * y;
            *py = sine * x + cosine * y;
        } else {
            *px = x;
            *py = y;
        }
    }
};

#endif
