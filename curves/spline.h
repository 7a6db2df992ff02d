// spline.h - cubic spline y(x) in second-derivative form through a sequence of knots.
//
// The knots K[0] .. K[n] are taken in the order given (nothing sorts them). Interval i runs
// from K[i] to K[i+1]; on it y = a u^3 + b u^2 + c u + d with u = x - K[i].x.
#ifndef QUILLBROOK_CURVES_SPLINE_H
#define QUILLBROOK_CURVES_SPLINE_H

#include "point2d.h"

// Largest n the fixed-size helpers below accept (n + 1 knots).
constexpr int SPLINE_MAX_INTERVALS = 100;
// Samples per drawn interval: 100 steps of width / 100, and one more when rounding leaves the
// hundredth step just short of the interval's end.
constexpr int SPLINE_MAX_SAMPLES_PER_INTERVAL = 101;

struct SplineSegment {
    double a;  // coefficient of u^3
    double b;  // coefficient of u^2
    double c;  // coefficient of u
    double d;  // constant term
};

// One row of a tridiagonal system: sub * M[i-1] + diag * M[i] + super * M[i+1] = rhs.
struct TridiagRow {
    double sub;
    double diag;
    double super;
    double rhs;
};

// Thomas algorithm over rows[0] .. rows[N-1] (N >= 1), no pivoting; writes x[0] .. x[N-1].
// rows[0].sub is never read; super and rhs are left holding the forward-sweep values.
void solveTridiagonal(int N, TridiagRow* rows, double* x);

// Solves for the second derivatives at K[0] .. K[n] (n >= 3; M[0] = M[n] = 0, the third
// derivative continuous at K[n-1]) and writes seg[0] .. seg[n-1].
// Returns 1 when every coefficient is finite; 0 when a work array could not be allocated or a
// zero width or zero divisor made a coefficient non-finite (seg is then not to be drawn).
int computeSplineSegments(int n, const Point2d* K, SplineSegment* seg);

// The cubic of the first interval i (in index order) with K[i].x <= x < K[i+1].x, evaluated at
// x; 0.0 when no interval holds x (NaN included). A linear scan from interval 0.
double evalSpline(int n, const Point2d* K, const SplineSegment* seg, double x);

// The same answer as evalSpline's scan, found by binary search: the real line is cut at the
// knots' x values into elementary pieces, and each piece records the first interval covering it.
struct SplineIntervalIndex {
    int pieces;                               // number of breakpoints
    double breaks[SPLINE_MAX_INTERVALS + 1];  // distinct knot x values, ascending
    int owner[SPLINE_MAX_INTERVALS + 1];      // interval holding [breaks[k], breaks[k+1]), or -1
};

// Builds the index for n intervals (1 <= n <= SPLINE_MAX_INTERVALS). Returns 0 if n is out of
// range or a knot x is NaN, in which case the index must not be used.
int buildSplineIntervalIndex(int n, const Point2d* K, SplineIntervalIndex* index);
// The interval evalSpline would use for x, or -1 when none holds it.
int findSplineInterval(const SplineIntervalIndex* index, double x);
// Linear-scan interval search, the reference for findSplineInterval.
int findSplineIntervalLinear(int n, const Point2d* K, double x);

// The drawn samples of the spline: for i = 1 .. n-1, x runs from K[i].x by steps of
// (K[i+1].x - K[i].x) / 100 while below K[i+1].x, each paired with the spline's y there.
// Writes at most capacity points into out and returns the count. Needs n >= 3 and the segments
// of a successful computeSplineSegments.
int sampleSpline(int n, const Point2d* K, const SplineSegment* seg, Point2d* out, int capacity);

#endif
