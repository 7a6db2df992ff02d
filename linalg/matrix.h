// matrix.h - one-based vectors and dense matrices, Gauss-Jordan inversion with full pivoting.
//
// A vector with bounds nl .. nh is a heap block handed out as its address moved back by nl, so
// v[nl] .. v[nh] are usable. A Matrix has rows 1 .. nrh and columns 1 .. nch whatever lower
// bounds are passed; row and column 0 exist but are unused. Every allocator returns nullptr when
// the heap cannot supply the memory (or the bounds are empty), and every release accepts nullptr.
#ifndef QUILLBROOK_LINALG_MATRIX_H
#define QUILLBROOK_LINALG_MATRIX_H

#include <cstdio>

using Matrix = double**;

int* allocIntVector(int nl, int nh);
void freeIntVector(int* v, int nl, int nh);
double* allocDoubleVector(int nl, int nh);
void freeDoubleVector(double* v, int nl, int nh);

// All elements 0.0. nrl and ncl are ignored: rows and columns always start at 1.
Matrix allocMatrix(int nrl, int nrh, int ncl, int nch);
// Releases rows 1 .. nrh, then the row-pointer array.
void freeMatrix(Matrix m, int nrl, int nrh, int ncl, int nch);

// In place: a (n x n) becomes its inverse and b (n x m) becomes a^-1 b. Pivots are chosen over
// the whole remaining submatrix; among equal magnitudes the last scanned wins. Returns 1 on
// success, 0 when a is singular (a pivot below 1e-20; a and b are then left part-reduced) or
// the work vectors could not be allocated (a and b untouched).
int gaussJordanInvert(Matrix a, int n, Matrix b, int m);

// Writes rows 1 .. nrh, columns 1 .. nch with "%7.3f " per element and "\n" per row to f, then
// the same lines to standard output.
void printMatrix(std::FILE* f, Matrix mat, int nrl, int nrh, int ncl, int nch);

// Inverts the row-major 3 x 3 array p in place. Returns 1 on success; 0 when p is singular or
// memory ran out, leaving p unchanged.
int invert3x3(double p[3][3]);

// x truncated toward zero through a 32-bit int (x must lie in the int range).
double truncateToInt(double x);
// |x|: a value below 0.0 is negated, any other returned unchanged.
double absoluteValue(double x);

#endif
