// result_overlay.cpp - the barycentric result line, drawn with filled glyphs of the current
// vector font near the top of the window.
#include "result_overlay.h"

#include <GL/gl.h>

#include "app_state.h"
#include <quillbrook/vfont.h>

void drawResultOverlay() {
    glColor3f(0.3f, 0.5f, 0.1f);  // the point colour
    glPushMatrix();
    // 400 pixels from the left edge whatever the width, 30 below the top edge; with the library's
    // default layout (centred, left to right) the line is centred on x = 400.
    glTranslatef(400.0f, static_cast<float>(appState.windowHeight - 30.0), 0.0f);
    glScalef(14.0f, 14.0f, 1.0f);  // one font unit becomes 14 pixels
    // Without a current font (the start-up load failed) this draws nothing.
    vfontDrawSolidString(appState.resultText);
    glPopMatrix();
}
