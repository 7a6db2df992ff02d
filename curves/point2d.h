// point2d.h - a point in window pixels, origin at the bottom-left corner.
#ifndef QUILLBROOK_CURVES_POINT2D_H
#define QUILLBROOK_CURVES_POINT2D_H

struct Point2d {
    double x;
    double y;
};

#endif
