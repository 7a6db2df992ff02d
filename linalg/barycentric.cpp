// barycentric.cpp - barycentric coordinates through a 3 x 3 Gauss-Jordan inverse.
#include "barycentric.h"

#include "matrix.h"

int computeBarycentric(const double vx[3], const double vy[3], const double q[3],
                       BarycentricResult* out) {
    Matrix A = allocMatrix(1, 3, 1, 3);
    // B is the right-hand side the inversion requires; it stays zero.
    Matrix B = allocMatrix(1, 3, 1, 3);
    int ok = 0;
    if (A && B) {
        for (int k = 1; k <= 3; ++k) {
            A[1][k] = vx[k - 1];
            A[2][k] = vy[k - 1];
            A[3][k] = 1.0;
        }
        // A singular matrix is not an error here: the weights come from whatever the
        // elimination left in A.
        out->inverted = gaussJordanInvert(A, 3, B, 3);
        for (int r = 1; r <= 3; ++r) {
            for (int k = 1; k <= 3; ++k) out->inverse[r - 1][k - 1] = A[r][k];
            out->lambda[r - 1] = q[0] * A[r][1] + q[1] * A[r][2] + q[2] * A[r][3];
        }
        ok = 1;
    }
    freeMatrix(A, 1, 3, 1, 3);
    freeMatrix(B, 1, 3, 1, 3);
    return ok;
}
