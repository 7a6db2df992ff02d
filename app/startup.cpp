// startup.cpp - the start-up sequence: window, callbacks, menu, main loop.
#include <GL/glut.h>

#include "app_state.h"
#include "glut_app.h"
#include "scene.h"

int runApplication(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowPosition(300, 200);
    glutInitWindowSize(appState.windowWidth, appState.windowHeight);
    glutCreateWindow("Quillbrook");

    // The vector font library is initialised and the result line's font loaded here, once the
    // window exists and before any callback can draw.

    glutReshapeFunc(onReshape);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMotion);
    glutDisplayFunc(onDisplay);
    glutMouseFunc(onMouse);

    glutCreateMenu(onMenu);
    glutAddMenuEntry("Barycentric Coodinates", MODE_BARYCENTRIC);
    glutAddMenuEntry("Piecewise cubic hermite interpolation", MODE_HERMITE);
    glutAddMenuEntry("Cubic Spline", MODE_SPLINE);
    glutAddMenuEntry("Clear", MODE_CLEAR);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    glutMainLoop();
    return 0;
}
