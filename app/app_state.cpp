// app_state.cpp - the process-wide editing state.
#include "app_state.h"

AppState appState;

void resetAppState() { appState = AppState{}; }

void clearHermiteSet() {
    for (int i = 0; i < appState.hermiteCount; ++i) appState.hermitePoints[i] = Point2d{0, 0};
    appState.hermiteCount = 0;
}

void clearSplineSet() {
    // Lowering the count alone would not do: the spline also reads the slot at splineCount, where
    // an erased point would otherwise remain as its last knot.
    for (int i = 1; i < appState.splineCount; ++i) appState.splinePoints[i] = Point2d{0, 0};
    appState.splineCount = 1;
}

void clearTriangleSet() {
    appState.triangleCount = 0;
    appState.resultVisible = 0;
}
