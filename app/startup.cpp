// startup.cpp - the start-up sequence: window, callbacks, menu, main loop.
#include <GL/glut.h>

#include "app_state.h"
#include "font_search.h"
#include "glut_app.h"
#include "scene.h"
#include <quillbrook/vfont.h>

int runApplication(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowPosition(300, 200);
    glutInitWindowSize(appState.windowWidth, appState.windowHeight);
    glutCreateWindow("Quillbrook");

    // The font library needs no context to load, but the window comes first so that everything
    // after it runs with the window current. Without a usable font the program still runs, but
    // the barycentric coordinates then show nowhere (the console gets only the inverse matrix and
    // the pointer), which is why loadDemoFont says so on standard error.
    vfontInit();
    loadDemoFont(argc > 0 ? argv[0] : nullptr);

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
