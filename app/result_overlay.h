// result_overlay.h - the barycentric result line at the top of the window.
#ifndef QUILLBROOK_APP_RESULT_OVERLAY_H
#define QUILLBROOK_APP_RESULT_OVERLAY_H

// Draws appState.resultText; called by the scene only while the result is visible.
void drawResultOverlay();

#endif
