// barycentric_query.cpp - the state-and-console half of the barycentric query.
#include "barycentric_query.h"

#include <cstdio>

#include "app_state.h"
#include "barycentric.h"
#include "console.h"

void updateBarycentricResult() {
    double vx[3], vy[3];
    for (int k = 0; k < 3; ++k) {
        vx[k] = appState.trianglePoints[k].x;
        vy[k] = appState.trianglePoints[k].y;
    }
    BarycentricResult r;
    if (!computeBarycentric(vx, vy, appState.queryVector, &r)) return;
    printBarycentricReport(r.inverse, appState.queryVector);
    // Near-collinear vertices give huge magnitudes; snprintf truncates rather than overflows.
    std::snprintf(appState.resultText, sizeof appState.resultText,
                  "Barycentric Coordinate = ( %.2lf , %.2lf , %.2lf )", r.lambda[0], r.lambda[1],
                  r.lambda[2]);
    appState.resultVisible = 1;
}
