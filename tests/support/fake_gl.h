// fake_gl.h - a link-time recorder of OpenGL and GLUT calls for unit tests.
//
// The test executable defines the gl*/glut* entry points itself (fake_gl.cpp) and links no GL
// library, so every call the code under test makes is recorded here, in order, with its
// arguments. A missing entry point is a link error, not a silent call into a real library.
//
// Besides the log the fake keeps the little GL state that the code under test reads back or
// that tests want to inspect: the current colour, normal and texture coordinate; enable flags;
// the modelview and projection matrix stacks (translate, rotate, scale, ortho, push, pop);
// texture and display-list names handed out; the blend function; the bound texture; the list base.
#ifndef QUILLBROOK_TESTS_FAKE_GL_H
#define QUILLBROOK_TESTS_FAKE_GL_H

// A target without GLUT (the Windows cross-build of the font library) records GL calls only.
#if __has_include(<GL/glut.h>)
#include <GL/glut.h>
#define QB_FAKE_GLUT 1
#else
#include <GL/gl.h>
#define QB_FAKE_GLUT 0
#endif

#include <array>
#include <string>
#include <vector>

namespace fakegl {

struct Call {
    std::string name;          // "glVertex2d"
    std::vector<double> args;  // every numeric argument, converted exactly to double
    std::string text;  // string arguments (glutCreateWindow title, menu labels, glCallLists bytes)
};

using Mat4 = std::array<double, 16>;  // column-major, as OpenGL stores it

// Clears the log and resets the tracked state (identity matrices, colour 1,1,1,1, nothing
// enabled, no names handed out). Call at the start of every test.
void reset();

const std::vector<Call>& calls();
// The log as short lines, e.g. "glVertex2d(100,100)" (arguments printed with %.9g);
// handy for whole-sequence comparisons.
std::vector<std::string> lines();
// Only the calls with one of the given names.
std::vector<Call> callsNamed(const std::string& name);
std::size_t count(const std::string& name);
// Formats a call the way lines() does, for building expected sequences.
std::string line(const Call& c);

// Tracked state.
Mat4 modelview();
Mat4 projection();
int modelviewDepth();  // 1 when nothing is pushed
std::array<float, 4> currentColor();
bool isEnabled(GLenum cap);
void setEnabled(GLenum cap, bool on);  // preset state that the code under test queries
GLenum blendSrc();
GLenum blendDst();
GLuint boundTexture2D();
GLuint listBase();
// Where the modelview matrix sends the point (x, y, z).
std::array<double, 3> apply(const Mat4& m, double x, double y, double z = 0.0);

// A display list compiled with glNewList/glEndList: the calls recorded between them.
std::vector<Call> listContents(GLuint list);

// glGenLists returns this first (default 1000) so tests can tell list names from other numbers.
void setNextListBase(GLuint base);
// glGenTextures hands out names counting from this (default 1).
void setNextTextureName(GLuint name);
// Hands out no names, as OpenGL does without a current context: glGenTextures leaves the array
// untouched, glGenLists returns 0. The calls are still recorded; reset() hands names out again.
void withholdNames(bool textures, bool lists);
// Callbacks registered through GLUT, so tests can drive them like GLUT would.
struct GlutCallbacks {
    void (*reshape)(int, int) = nullptr;
    void (*display)() = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    void (*motion)(int, int) = nullptr;
    void (*passiveMotion)(int, int) = nullptr;
    void (*menu)(int) = nullptr;
};
const GlutCallbacks& glutCallbacks();

}  // namespace fakegl

#endif
