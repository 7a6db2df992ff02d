// gl_checker.cpp - a fast OpenGL stand-in for fuzzing: checks usage, keeps no log.
//
// Every misuse that a real implementation would answer with GL_INVALID_OPERATION or a stack
// error, or that would make it read outside a buffer, aborts, so the fuzzer records the input.
// Pointer arguments are read (or written) over the whole length the call implies, so that
// AddressSanitizer sees a buffer shorter than its declared size.
#include <GL/gl.h>

#include <cstdlib>

#include "fuzz_gl.h"

namespace {

// The smallest stack depths OpenGL 1.1 guarantees.
constexpr int kMaxModelviewDepth = 32;
constexpr int kMaxAttribDepth = 16;

struct Checker {
    std::size_t calls;
    int modelviewDepth;  // 1 when nothing is pushed
    int attribDepth;
    bool inBegin;
    bool compiling;
    bool blend;
    GLuint nextTexture;
    GLuint nextList;
    volatile unsigned sink;  // keeps the reads of pointer arguments
};

Checker g = {0, 1, 0, false, false, false, 1, 1, 0};

void check(bool ok) {
    if (!ok) std::abort();
}

// A call that GL accepts anywhere, between glBegin and glEnd too.
void vertexCall() { ++g.calls; }

// A call that GL refuses between glBegin and glEnd.
void stateCall() {
    ++g.calls;
    check(!g.inBegin);
}

void readBytes(const void* p, std::size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    unsigned s = 0;
    for (std::size_t i = 0; i < n; ++i) s += b[i];
    g.sink = g.sink + s;
}

}  // namespace

void fuzzGlReset() {
    const bool blend = g.blend;
    g = Checker{0, 1, 0, false, false, blend, 1, 1, 0};
}
std::size_t fuzzGlCallCount() { return g.calls; }
void fuzzGlExpectBalanced() {
    check(g.modelviewDepth == 1 && g.attribDepth == 0 && !g.inBegin && !g.compiling);
}
void fuzzGlSetBlend(bool on) { g.blend = on; }

void glBegin(GLenum) {
    stateCall();
    g.inBegin = true;
}
void glEnd() {
    ++g.calls;
    check(g.inBegin);
    g.inBegin = false;
}
void glVertex2f(GLfloat, GLfloat) { vertexCall(); }
void glVertex3f(GLfloat, GLfloat, GLfloat) { vertexCall(); }
void glNormal3f(GLfloat, GLfloat, GLfloat) { vertexCall(); }
void glTexCoord2f(GLfloat, GLfloat) { vertexCall(); }
void glColor3ub(GLubyte, GLubyte, GLubyte) { vertexCall(); }
void glColor4f(GLfloat, GLfloat, GLfloat, GLfloat) { vertexCall(); }
void glColor4fv(const GLfloat* v) {
    vertexCall();
    readBytes(v, 4 * sizeof(GLfloat));
}
void glPushMatrix() {
    stateCall();
    check(g.modelviewDepth < kMaxModelviewDepth);
    ++g.modelviewDepth;
}
void glPopMatrix() {
    stateCall();
    check(g.modelviewDepth > 1);
    --g.modelviewDepth;
}
void glTranslatef(GLfloat, GLfloat, GLfloat) { stateCall(); }
void glRotatef(GLfloat, GLfloat, GLfloat, GLfloat) { stateCall(); }
void glPushAttrib(GLbitfield) {
    stateCall();
    check(g.attribDepth < kMaxAttribDepth);
    ++g.attribDepth;
}
void glPopAttrib() {
    stateCall();
    check(g.attribDepth > 0);
    --g.attribDepth;
}
void glEnable(GLenum cap) {
    stateCall();
    if (cap == GL_BLEND) g.blend = true;
}
void glDisable(GLenum cap) {
    stateCall();
    if (cap == GL_BLEND) g.blend = false;
}
void glBlendFunc(GLenum, GLenum) { stateCall(); }
void glGetBooleanv(GLenum pname, GLboolean* out) {
    stateCall();
    *out = pname == GL_BLEND && g.blend ? GL_TRUE : GL_FALSE;
}
void glGetFloatv(GLenum pname, GLfloat* out) {
    stateCall();
    const int n = pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX ? 16
                  : pname == GL_CURRENT_COLOR                                   ? 4
                                                                                : 1;
    for (int i = 0; i < n; ++i) out[i] = 0.0f;
}
void glBindTexture(GLenum, GLuint) { stateCall(); }
void glGenTextures(GLsizei n, GLuint* names) {
    stateCall();
    check(n >= 0);
    for (GLsizei i = 0; i < n; ++i) names[i] = g.nextTexture++;
}
void glDeleteTextures(GLsizei n, const GLuint* names) {
    stateCall();
    check(n >= 0);
    readBytes(names, std::size_t(n) * sizeof(GLuint));
}
void glPixelStorei(GLenum, GLint) { stateCall(); }
void glTexImage2D(GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum format, GLenum type,
                  const void* pixels) {
    stateCall();
    check(w >= 0 && h >= 0 && format == GL_RGBA && type == GL_UNSIGNED_BYTE);
    // GL reads the whole image: width x height RGBA pixels, rows packed (unpack alignment 1).
    if (w && h) readBytes(pixels, std::size_t(w) * std::size_t(h) * 4);
}
void glTexParameterf(GLenum, GLenum, GLfloat) { stateCall(); }
GLuint glGenLists(GLsizei range) {
    stateCall();
    check(range >= 0);
    const GLuint base = g.nextList;
    g.nextList += GLuint(range);
    return base;
}
void glNewList(GLuint list, GLenum) {
    stateCall();
    check(!g.compiling && list != 0);
    g.compiling = true;
}
void glEndList() {
    stateCall();
    check(g.compiling);
    g.compiling = false;
}
void glDeleteLists(GLuint, GLsizei range) {
    stateCall();
    check(range >= 0);
}
void glCallList(GLuint) { stateCall(); }
void glListBase(GLuint) { stateCall(); }
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    stateCall();
    check(n >= 0 && type == GL_UNSIGNED_BYTE);
    readBytes(lists, std::size_t(n));
}
