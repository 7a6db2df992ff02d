// matrix.cpp - one-based vectors and matrices, Gauss-Jordan inversion.
#include "matrix.h"

#include <cstdlib>

namespace {

// Elements in nl .. nh, or 0 when the range is empty or its size does not fit an int.
std::size_t elementCount(int nl, int nh) {
    if (nh < nl) return 0;
    // Widening before the subtraction keeps bounds such as -2000000000 .. 2000000000 from
    // overflowing int. Both ends count, so 1 .. 3 gives 3.
    const long long n = static_cast<long long>(nh) - nl + 1;
    return static_cast<std::size_t>(n);
}

// The elements start out unset, so a slot must be written before it is read, as gaussJordanInvert
// does with U.
template <typename T>
T* allocVector(int nl, int nh) {
    const std::size_t n = elementCount(nl, nh);
    if (n == 0) return nullptr;
    auto* block = static_cast<T*>(std::malloc(n * sizeof(T)));
    // The handle is moved back by nl so that v[nl] is the first element of the block.
    return block ? block - nl : nullptr;
}

template <typename T>
void freeVector(T* v, int nl) {
    // The null test has to precede the addition, and nl must be the value used at allocation, or
    // free receives an address malloc never returned.
    if (v) std::free(v + nl);
}

void swapValues(double& a, double& b) {
    const double t = a;
    a = b;
    b = t;
}

double magnitude(double x) { return x < 0.0 ? -x : x; }

}  // namespace

int* allocIntVector(int nl, int nh) { return allocVector<int>(nl, nh); }
void freeIntVector(int* v, int nl, int) { freeVector(v, nl); }
double* allocDoubleVector(int nl, int nh) { return allocVector<double>(nl, nh); }
void freeDoubleVector(double* v, int nl, int) { freeVector(v, nl); }

Matrix allocMatrix(int, int nrh, int, int nch) {
    // At 0x7fffffff the test r <= nrh would hold for every int, so the row loop could not end.
    if (nrh < 1 || nch < 1 || nrh == 0x7fffffff || nch == 0x7fffffff) return nullptr;
    const std::size_t rows = static_cast<std::size_t>(nrh) + 1;
    const std::size_t cols = static_cast<std::size_t>(nch) + 1;
    auto m = static_cast<Matrix>(std::calloc(rows, sizeof(double*)));
    if (!m) return nullptr;
    for (int r = 1; r <= nrh; ++r) {
        m[r] = static_cast<double*>(std::calloc(cols, sizeof(double)));
        if (!m[r]) {
            // When row r fails, only rows 1 .. r - 1 exist; a failure at row 3 frees rows 1 and 2,
            // then the pointer array.
            freeMatrix(m, 1, r - 1, 1, nch);
            return nullptr;
        }
        for (int k = 1; k <= nch; ++k) m[r][k] = 0.0;
    }
    return m;
}

void freeMatrix(Matrix m, int, int nrh, int, int) {
    if (!m) return;
    for (int r = 1; r <= nrh; ++r) std::free(m[r]);
    std::free(m);
}

// Each pass picks the largest element outside the used rows and columns, swaps its row onto the
// diagonal, scales that row and clears the column elsewhere. For rows (4, 2) and (1, 3), pivot 4
// gives (0.25, 0.5) and (-0.25, 2.5); pivot 2.5 then gives the inverse (0.3, -0.2) and (-0.1,
// 0.4).
int gaussJordanInvert(Matrix a, int n, Matrix b, int m) {
    int* C = allocIntVector(1, n);
    int* R = allocIntVector(1, n);
    int* U = allocIntVector(1, n);
    int result = 0;
    if (!C || !R || !U) goto release;
    for (int j = 1; j <= n; ++j) U[j] = 0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        int pr = 0, pc = 0;
        for (int j = 1; j <= n; ++j) {
            // The swap puts each pivot row at index pc, so U marks used rows as well as used
            // columns.
            if (U[j] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (U[k] == 0) {
                    // ">=" lets the last of equal magnitudes win, and finds a candidate even
                    // when every eligible element is zero.
                    if (magnitude(a[j][k]) >= big) {
                        big = magnitude(a[j][k]);
                        pr = j;
                        pc = k;
                    }
                } else if (U[k] > 1) {
                    goto release;
                }
            }
        }
        if (pc == 0) goto release;  // unreachable with finite elements (NaN compares false)
        ++U[pc];
        if (pr != pc) {
            for (int l = 1; l <= n; ++l) swapValues(a[pr][l], a[pc][l]);
            for (int l = 1; l <= m; ++l) swapValues(b[pr][l], b[pc][l]);
        }
        R[i] = pr;
        C[i] = pc;
        if (magnitude(a[pc][pc]) < 1e-20) goto release;
        const double p = 1.0 / a[pc][pc];
        // The pivot's slot is set to 1 before scaling, so it ends up holding p: that is how
        // the inverse builds up inside a.
        a[pc][pc] = 1.0;
        for (int l = 1; l <= n; ++l) a[pc][l] *= p;
        for (int l = 1; l <= m; ++l) b[pc][l] *= p;
        for (int r = 1; r <= n; ++r) {
            if (r == pc) continue;
            const double f = a[r][pc];
            // Clearing the slot first makes the subtraction leave -p * f there, which is the
            // inverse's entry rather than a plain zero.
            a[r][pc] = 0.0;
            for (int l = 1; l <= n; ++l) a[r][l] -= a[pc][l] * f;
            for (int l = 1; l <= m; ++l) b[r][l] -= b[pc][l] * f;
        }
    }
    // Row swaps made on the way in become column swaps of the inverse, undone last to first. For
    // rows (0, 2) and (1, 0), R[1] = 1 and C[1] = 2, so columns 1 and 2 are exchanged here. b
    // needs no such step.
    for (int l = n; l >= 1; --l)
        if (R[l] != C[l])
            for (int k = 1; k <= n; ++k) swapValues(a[k][R[l]], a[k][C[l]]);
    result = 1;
release:
    freeIntVector(U, 1, n);
    freeIntVector(R, 1, n);
    freeIntVector(C, 1, n);
    return result;
}

void printMatrix(std::FILE* f, Matrix mat, int, int nrh, int, int nch) {
    std::FILE* targets[2] = {f, stdout};
    for (std::FILE* out : targets) {
        for (int r = 1; r <= nrh; ++r) {
            for (int k = 1; k <= nch; ++k) std::fprintf(out, "%7.3f ", mat[r][k]);
            std::fprintf(out, "\n");
        }
    }
    std::fflush(stdout);
}

int invert3x3(double p[3][3]) {
    Matrix A = allocMatrix(1, 3, 1, 3);
    Matrix B = allocMatrix(1, 3, 1, 3);
    int ok = 0;
    if (A && B) {
        for (int r = 1; r <= 3; ++r) B[r][r] = 1.0;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) A[r + 1][k + 1] = p[r][k];
        ok = gaussJordanInvert(A, 3, B, 3);
        // Copying back only on success is what keeps p unchanged when the elimination stops
        // halfway through A.
        if (ok)
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) p[r][k] = A[r + 1][k + 1];
    }
    freeMatrix(A, 1, 3, 1, 3);
    freeMatrix(B, 1, 3, 1, 3);
    return ok;
}

double truncateToInt(double x) { return static_cast<double>(static_cast<int>(x)); }

double absoluteValue(double x) { return x < 0.0 ? -x : x; }
