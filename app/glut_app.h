// glut_app.h - the demonstrator's GLUT callbacks and its start-up.
#ifndef QUILLBROOK_APP_GLUT_APP_H
#define QUILLBROOK_APP_GLUT_APP_H

// The display callback: the scene, then glFlush and the buffer swap.
void onDisplay();
// A left press places a point in the set the mode edits; every mouse event redraws at once.
void onMouse(int button, int state, int x, int y);
// Selects the point under the pointer (redrawing at once on a hit), or in the barycentric mode
// with a complete triangle runs the query.
void onPassiveMotion(int x, int y);
// Drags the selected point of the current mode; always requests a redisplay.
void onMotion(int x, int y);
// Menu values 1, 3, 5 and 9 set the mode; any other value is ignored.
void onMenu(int value);
// Runs the barycentric computation over appState and requests a redisplay.
void queryBarycentric();

// Initialises GLUT with the command line, opens the window, registers the callbacks, builds the
// right-button menu and enters the GLUT main loop. Returns only if the main loop does.
int runApplication(int argc, char** argv);

#endif
