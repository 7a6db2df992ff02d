// gl_shims.cpp - OpenGL 1.1 entry points that emscripten's GL emulation does not provide.
#include <GL/gl.h>

// Coordinates here are window pixels, which single precision holds exactly.
extern "C" void glVertex2d(GLdouble x, GLdouble y) {
    glVertex2f(static_cast<GLfloat>(x), static_cast<GLfloat>(y));
}
