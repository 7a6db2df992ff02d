// hermite.cpp - piecewise cubic Hermite curve sampling.
#include "hermite.h"

int hermiteVertexCount(int n) { return n < 2 ? 0 : HERMITE_SAMPLES_PER_INTERVAL * (n - 1); }

// `out` must not overlap `p`, whose points are still read while samples are written. The last
// point itself is not emitted; the final sample lies at t = 0.99.
int computeHermiteVertices(const Point2d* p, int n, Point2d* out) {
    int count = 0;
    for (int i = 0; i + 1 < n; ++i) {
        // At either end the missing neighbour is replaced by the interval's own endpoint, which
        // makes that tangent a single chord.
        const Point2d& before = i == 0 ? p[i] : p[i - 1];
        const Point2d& after = i + 2 == n ? p[i + 1] : p[i + 2];
        const double t0x = p[i + 1].x - before.x, t0y = p[i + 1].y - before.y;
        const double t1x = after.x - p[i].x, t1y = after.y - p[i].y;
        for (int j = 0; j < HERMITE_SAMPLES_PER_INTERVAL; ++j) {
            // The 100.0 must match HERMITE_SAMPLES_PER_INTERVAL.
            const double t = j / 100.0;
            const double t2 = t * t, t3 = t2 * t;
            const double h00 = 2 * t3 - 3 * t2 + 1;
            const double h10 = t3 - 2 * t2 + t;
            const double h01 = -2 * t3 + 3 * t2;
            const double h11 = t3 - t2;
            out[count].x = h00 * p[i].x + h10 * t0x + h01 * p[i + 1].x + h11 * t1x;
            out[count].y = h00 * p[i].y + h10 * t0y + h01 * p[i + 1].y + h11 * t1y;
            ++count;
        }
    }
    return count;
}
