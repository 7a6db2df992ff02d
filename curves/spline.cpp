// spline.cpp - spline solve, evaluation and sampling.
#include "spline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Horner form; `u` is measured from the segment's left knot, so u = 0 returns `d`, the knot's y.
double evalSegment(const SplineSegment& s, double u) {
    return ((s.a * u + s.b) * u + s.c) * u + s.d;
}

}  // namespace

// The forward sweep scales each row to an implied diagonal of 1 and removes `sub`; `diag` itself
// is not rewritten. Back substitution then starts from the last unknown. A zero divisor is not
// caught here but shows up as infinities or NaNs in `x`.
void solveTridiagonal(int N, TridiagRow* r, double* x) {
    r[0].super = r[0].super / r[0].diag;
    r[0].rhs = r[0].rhs / r[0].diag;
    for (int i = 1; i < N; ++i) {
        const double m = 1.0 / (r[i].diag - r[i - 1].super * r[i].sub);
        r[i].super = m * r[i].super;
        r[i].rhs = (r[i].rhs - r[i].sub * r[i - 1].rhs) * m;
    }
    x[N - 1] = r[N - 1].rhs;
    for (int i = N - 2; i >= 0; --i) x[i] = r[i].rhs - r[i].super * x[i + 1];
}

int computeSplineSegments(int n, const Point2d* K, SplineSegment* seg) {
    if (n < 3) return 0;
    const std::size_t count = static_cast<std::size_t>(n);
    auto* rows = static_cast<TridiagRow*>(std::calloc(count, sizeof(TridiagRow)));
    auto* s = static_cast<double*>(std::calloc(count, sizeof(double)));
    // One longer than the others, because there are n + 1 knots and M[n] is stored too.
    auto* M = static_cast<double*>(std::calloc(count + 1, sizeof(double)));
    auto* h = static_cast<double*>(std::calloc(count, sizeof(double)));
    int ok = 0;
    if (rows && s && M && h) {
        // Two equal neighbouring x values give a zero width; the divisions by it produce
        // non-finite coefficients, which the check at the end turns into a 0 result.
        for (int i = 0; i < n; ++i) h[i] = K[i + 1].x - K[i].x;
        for (int i = 0; i < n; ++i) s[i] = (K[i + 1].y - K[i].y) / h[i];
        // Fills inner rows only, and none when n is 3; the first and last rows are set separately.
        for (int i = 2; i <= n - 2; ++i) {
            rows[i].sub = h[i - 1];
            rows[i].diag = 2 * (h[i - 1] + h[i]);
            rows[i].super = h[i];
        }
        for (int i = 1; i <= n - 1; ++i) rows[i].rhs = 6 * (s[i] - s[i - 1]);
        M[0] = 0;
        M[n] = 0;
        // M[0] is 0, so its term drops out of the first equation.
        rows[1].sub = 0;
        rows[1].diag = 2 * (h[0] + h[1]);
        rows[1].super = h[1];
        // Last row: continuity of the first derivative at K[n-1] with M[n] replaced by the
        // value that makes the third derivative equal on both sides of K[n-1].
        const double ratio = h[n - 1] * h[n - 1] / h[n - 2];
        // With both widths 1 the ratio is 1, giving `sub` 0 and `diag` 6.
        rows[n - 1].sub = h[n - 2] - ratio;
        rows[n - 1].diag = 2 * h[n - 2] + 3 * h[n - 1] + ratio;
        rows[n - 1].super = 0;
        // The unknowns are M[1] to M[n-1], hence the shift by one; M[0] and M[n] keep their zeros.
        solveTridiagonal(n - 1, rows + 1, M + 1);
        ok = 1;
        // The last interval uses M[n] = 0, not the replaced value.
        for (int i = 0; i < n; ++i) {
            seg[i].a = (M[i + 1] - M[i]) / (6 * h[i]);
            seg[i].b = M[i] / 2;
            seg[i].c = (K[i + 1].y - K[i].y) / h[i] - h[i] * (2 * M[i] + M[i + 1]) / 6;
            seg[i].d = K[i].y;
            if (!std::isfinite(seg[i].a) || !std::isfinite(seg[i].b) || !std::isfinite(seg[i].c) ||
                !std::isfinite(seg[i].d))
                ok = 0;
        }
    }
    // Single exit for all paths: free accepts the null left by a failed allocation.
    std::free(s);
    std::free(h);
    std::free(M);
    std::free(rows);
    return ok;
}

// Intervals are half-open, so a shared knot belongs to the one starting there and the last knot of
// an ascending sequence to none. An interval running leftwards never matches.
int findSplineIntervalLinear(int n, const Point2d* K, double x) {
    for (int i = 0; i < n; ++i)
        if (K[i].x <= x && x < K[i + 1].x) return i;
    return -1;
}

double evalSpline(int n, const Point2d* K, const SplineSegment* seg, double x) {
    const int i = findSplineIntervalLinear(n, K, x);
    return i < 0 ? 0.0 : evalSegment(seg[i], x - K[i].x);
}

int buildSplineIntervalIndex(int n, const Point2d* K, SplineIntervalIndex* index) {
    if (n < 1 || n > SPLINE_MAX_INTERVALS) return 0;
    int m = 0;
    for (int i = 0; i <= n; ++i) {
        // NaN has no place in an ordering, so std::sort could not be used on it.
        if (std::isnan(K[i].x)) return 0;
        index->breaks[m++] = K[i].x;
    }
    std::sort(index->breaks, index->breaks + m);
    m = static_cast<int>(std::unique(index->breaks, index->breaks + m) - index->breaks);
    index->pieces = m;
    // Every interval's ends are breakpoints, so an interval either contains a whole elementary
    // piece [breaks[k], breaks[k+1]) or none of it; the lowest index covering it wins.
    for (int k = 0; k < m; ++k) {
        index->owner[k] = -1;
        if (k + 1 == m) break;  // [last break, +inf) lies in no half-open interval
        const double lo = index->breaks[k];
        // Knots at 0, 2, 1, 3 give breaks 0, 1, 2, 3 and owners 0, 0, 2, -1: interval 1 runs
        // leftwards and owns nothing, and interval 0 wins over interval 2 on [1, 2).
        for (int i = 0; i < n; ++i)
            if (K[i].x <= lo && lo < K[i + 1].x) {
                index->owner[k] = i;
                break;
            }
    }
    return 1;
}

int findSplineInterval(const SplineIntervalIndex* index, double x) {
    if (std::isnan(x)) return -1;
    const double* end = index->breaks + index->pieces;
    // Finds the first break above x; the piece holding x is the one before it. An x equal to a
    // break therefore falls in the piece starting there, and an x beyond the last break reaches
    // the final owner, -1.
    const double* it = std::upper_bound(index->breaks, end, x);
    if (it == index->breaks) return -1;  // left of every knot
    return index->owner[it - index->breaks - 1];
}

int sampleSpline(int n, const Point2d* K, const SplineSegment* seg, Point2d* out, int capacity) {
    SplineIntervalIndex index;
    // When the index cannot be built, for example with more than 100 intervals, the linear scan
    // gives the same answers more slowly.
    const bool indexed = buildSplineIntervalIndex(n, K, &index) != 0;
    int count = 0;
    // Starts at 1, so interval 0 is not sampled, though its segment can still supply y values
    // where knots double back.
    for (int i = 1; i <= n - 1; ++i) {
        const double end = K[i + 1].x;
        const double step = (end - K[i].x) / 100.0;
        double x = K[i].x;
        // Repeated addition, not multiplication: that decides whether a 101st sample appears.
        for (int taken = 0; x < end && taken < SPLINE_MAX_SAMPLES_PER_INTERVAL; ++taken) {
            if (count == capacity) return count;
            // The interval found can differ from i when knots are out of order, since the lowest
            // index covering x wins.
            const int j =
                indexed ? findSplineInterval(&index, x) : findSplineIntervalLinear(n, K, x);
            out[count].x = x;
            out[count].y = j < 0 ? 0.0 : evalSegment(seg[j], x - K[j].x);
            ++count;
            x = x + step;
        }
    }
    return count;
}
