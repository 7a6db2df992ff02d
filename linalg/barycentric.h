// barycentric.h - barycentric coordinates of a point with respect to a triangle.
#ifndef QUILLBROOK_LINALG_BARYCENTRIC_H
#define QUILLBROOK_LINALG_BARYCENTRIC_H

struct BarycentricResult {
    // The matrix with the vertices (x, y, 1) as columns after gaussJordanInvert: its inverse
    // when inverted is 1, the part-reduced matrix the elimination stopped at otherwise.
    double inverse[3][3];
    double lambda[3];  // lambda[r] = sum over k of q[k] * inverse[r][k]
    int inverted;      // gaussJordanInvert's result
};

// Computes the weights of vertex (vx[k], vy[k]) for the homogeneous point q = (x, y, 1).
// Returns 1 with *out filled, or 0 when the matrices could not be allocated (*out untouched).
int computeBarycentric(const double vx[3], const double vy[3], const double q[3],
                       BarycentricResult* out);

#endif
