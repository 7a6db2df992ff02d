// fake_gl.cpp - the recorder behind fake_gl.h: defines the gl*/glut* entry points the project
// calls. Add an entry point here (in the same style) when code under test starts calling it.
#include "fake_gl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace fakegl {
namespace {

// The display list now being compiled. submit() appends to body while active is set, and glEndList
// copies body into State::lists under name. Ending a list clears only active, so glNewList has to
// empty body before reuse.
struct ListUnderConstruction {
    bool active = false;
    GLuint name = 0;
    GLenum mode = 0;
    std::vector<Call> body;
};

// Everything the recorder tracks sits in one object, so reset() can restore the defaults with a
// single assignment. Both matrix stacks must keep at least one element, because
// currentStack().back() is used without an emptiness check.
struct State {
    std::vector<Call> log;
    // The 1 is an element count, which yields one all-zero matrix. reset() replaces it with the
    // identity, so matrix results are meaningful only after reset().
    std::vector<Mat4> modelview{1};
    std::vector<Mat4> projection{1};
    GLenum matrixMode = GL_MODELVIEW;
    std::array<float, 4> color{1, 1, 1, 1};
    std::map<GLenum, bool> enabled;
    // One glPushAttrib snapshot. It holds colour and enable flags whatever mask was passed; blend
    // function, texture binding and list base are not restored by a pop.
    struct Saved {
        std::array<float, 4> color;
        std::map<GLenum, bool> enabled;
    };
    std::vector<Saved> attribStack;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLuint boundTexture = 0;
    GLuint listBase = 0;
    GLuint nextList = 1000;
    GLuint nextTexture = 1;
    bool withholdTextures = false;
    bool withholdLists = false;
    std::map<GLuint, std::vector<Call>> lists;
    ListUnderConstruction building;
    GlutCallbacks glut;
    // Nesting level of callList(), kept to stop lists that call themselves.
    int replayDepth = 0;
};

// A function-local static is built on first use, so a gl* call made during another file's static
// initialisation still finds a constructed state.
State& S() {
    static State s;
    return s;
}

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Column-major product a * b, with row rr of column c stored at c * 4 + rr. For a = translate by
// 10 in x and b = scale by 2, r[0] is 2 and r[12] is 10, so x = 1 maps to 12: b acts on the point
// first.
Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + rr] * b[c * 4 + k];
            r[c * 4 + rr] = s;
        }
    return r;
}

// Any mode other than GL_PROJECTION selects the modelview stack, so a texture matrix mode would
// change modelview too.
std::vector<Mat4>& currentStack() {
    return S().matrixMode == GL_PROJECTION ? S().projection : S().modelview;
}

// Multiplies on the right, as OpenGL does, so the latest transform is the first to reach a point.
// mul() builds its result in a separate array, which lets top be both operand and target.
void multiply(const Mat4& m) {
    Mat4& top = currentStack().back();
    top = mul(top, m);
}

// An argument that was not recorded reads as 0 instead of indexing past the end.
double arg(const Call& c, std::size_t i) { return i < c.args.size() ? c.args[i] : 0.0; }

// Carries out the state effect of a call (used directly and when a display list is called).
void execute(const Call& c);

// Replays a stored list for its state effects only: the log shows the glCallList itself, not the
// calls inside. An unknown name does nothing. A list that calls itself runs at depths 0 to 64 and
// is then cut off.
void callList(GLuint list) {
    State& s = S();
    auto it = s.lists.find(list);
    if (it == s.lists.end() || s.replayDepth > 64) return;
    ++s.replayDepth;
    // execute() never modifies the lists map, so the iterator stays valid through nested replays.
    for (const Call& inner : it->second) execute(inner);
    --s.replayDepth;
}

// Dispatches on the recorded name. Names without a branch, such as glVertex2f or glClear, have no
// state effect. Replay passes through here as well, so a branch may depend only on what the Call
// stores, not on pointers the original caller held.
void execute(const Call& c) {
    State& s = S();
    const std::string& n = c.name;
    if (n == "glMatrixMode") {
        s.matrixMode = static_cast<GLenum>(arg(c, 0));
    } else if (n == "glLoadIdentity") {
        currentStack().back() = identity();
    } else if (n == "glPushMatrix") {
        // push_back must cope with a reference into its own vector, so the duplicated top survives
        // a reallocation.
        currentStack().push_back(currentStack().back());
    } else if (n == "glPopMatrix") {
        // The bottom matrix is never removed; an extra pop is ignored.
        if (currentStack().size() > 1) currentStack().pop_back();
    } else if (n == "glTranslatef" || n == "glTranslated") {
        Mat4 m = identity();
        m[12] = arg(c, 0);
        m[13] = arg(c, 1);
        m[14] = arg(c, 2);
        multiply(m);
    } else if (n == "glScalef" || n == "glScaled") {
        Mat4 m = identity();
        m[0] = arg(c, 0);
        m[5] = arg(c, 1);
        m[10] = arg(c, 2);
        multiply(m);
    } else if (n == "glRotatef" || n == "glRotated") {
        double a = arg(c, 0) * 3.14159265358979323846 / 180.0;
        double x = arg(c, 1), y = arg(c, 2), z = arg(c, 3);
        double len = std::sqrt(x * x + y * y + z * z);
        // A zero axis has no direction to normalise, so the matrix is left alone and no division
        // by zero occurs.
        if (len == 0) return;
        x /= len, y /= len, z /= len;
        double co = std::cos(a), si = std::sin(a), t = 1 - co;
        // Each group of four entries is a column, not a row. For 90 degrees about z, co is about
        // 0, si is 1 and t about 1, giving m[1] = 1 and m[4] = -1, so (1, 0) turns to (0, 1).
        Mat4 m = {t * x * x + co,
                  t * x * y + si * z,
                  t * x * z - si * y,
                  0,
                  t * x * y - si * z,
                  t * y * y + co,
                  t * y * z + si * x,
                  0,
                  t * x * z + si * y,
                  t * y * z - si * x,
                  t * z * z + co,
                  0,
                  0,
                  0,
                  0,
                  1};
        multiply(m);
    } else if (n == "glOrtho") {
        // Near is called ne because n already names the call. With l = 0 and r = 320, m[0] is
        // 0.00625 and m[12] is -1, so x = 160 lands on 0 and x = 320 on 1.
        double l = arg(c, 0), r = arg(c, 1), b = arg(c, 2), t = arg(c, 3), ne = arg(c, 4),
               f = arg(c, 5);
        Mat4 m = identity();
        m[0] = 2 / (r - l);
        m[5] = 2 / (t - b);
        m[10] = -2 / (f - ne);
        m[12] = -(r + l) / (r - l);
        m[13] = -(t + b) / (t - b);
        m[14] = -(f + ne) / (f - ne);
        multiply(m);
    } else if (n == "glColor3f" || n == "glColor3d" || n == "glColor3ub" || n == "glColor4f" ||
               n == "glColor4fv" || n == "glColor3fv" || n == "glColor4ub") {
        bool ub = n == "glColor3ub" || n == "glColor4ub";
        for (std::size_t i = 0; i < 4; ++i) {
            // Three-component forms leave alpha out, and it becomes opaque: 255 for byte colours,
            // which the next line scales to 1, or 1 for floats. A byte value of 51 is stored as
            // 0.2.
            double v = i < c.args.size() ? c.args[i] : (ub ? 255.0 : 1.0);
            s.color[i] = static_cast<float>(ub ? v / 255.0 : v);
        }
    } else if (n == "glEnable") {
        s.enabled[static_cast<GLenum>(arg(c, 0))] = true;
    } else if (n == "glDisable") {
        s.enabled[static_cast<GLenum>(arg(c, 0))] = false;
    } else if (n == "glPushAttrib") {
        s.attribStack.push_back({s.color, s.enabled});
    } else if (n == "glPopAttrib") {
        // A pop without a matching push is ignored.
        if (!s.attribStack.empty()) {
            s.color = s.attribStack.back().color;
            s.enabled = s.attribStack.back().enabled;
            s.attribStack.pop_back();
        }
    } else if (n == "glBlendFunc") {
        s.blendSrc = static_cast<GLenum>(arg(c, 0));
        s.blendDst = static_cast<GLenum>(arg(c, 1));
    } else if (n == "glBindTexture") {
        // Argument 0, the target, is not consulted, so all targets share this one slot.
        s.boundTexture = static_cast<GLuint>(arg(c, 1));
    } else if (n == "glListBase") {
        s.listBase = static_cast<GLuint>(arg(c, 0));
    } else if (n == "glCallList") {
        callList(static_cast<GLuint>(arg(c, 0)));
    } else if (n == "glCallLists") {
        // Reading the bytes as unsigned keeps codes above 127 from becoming negative offsets. With
        // a list base of 1000, 'A' (65) calls list 1065.
        for (unsigned char b : c.text) callList(s.listBase + b);
    }
}

// Logs a call, or stores it in the display list being compiled.
void submit(Call c) {
    State& s = S();
    // The two list delimiters are exempt, so they reach the log even if a list is already open.
    if (s.building.active && c.name != "glNewList" && c.name != "glEndList") {
        s.building.body.push_back(c);
        // GL_COMPILE only stores the call: it is neither executed nor logged.
        // GL_COMPILE_AND_EXECUTE goes on to do both.
        if (s.building.mode == GL_COMPILE) return;
    }
    // Must come before the push, which moves c and leaves it without its contents.
    execute(c);
    s.log.push_back(std::move(c));
}

void rec(const char* name, std::initializer_list<double> args) {
    submit(Call{name, std::vector<double>(args), {}});
}

void recText(const char* name, std::initializer_list<double> args, std::string text) {
    submit(Call{name, std::vector<double>(args), std::move(text)});
}

}  // namespace

// Also drops stored lists, an unfinished list, GLUT callbacks and the withholding flags.
// References to individual log entries obtained earlier become invalid.
void reset() {
    State& s = S();
    s = State{};
    // The default State holds zero matrices, so the identities have to be put in afterwards.
    s.modelview = {identity()};
    s.projection = {identity()};
}

// This is the live log. Another gl* call can reallocate it, so don't issue calls while iterating
// over it.
const std::vector<Call>& calls() { return S().log; }

std::string line(const Call& c) {
    std::string out = c.name + "(";
    char buf[64];
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        // Nine significant digits tell any two floats apart, so 0.1f prints as 0.100000001 and not
        // 0.1. The comma is written before every argument but the first.
        std::snprintf(buf, sizeof buf, "%s%.9g", i ? "," : "", c.args[i]);
        out += buf;
    }
    // Text follows the numbers in quotes, with a comma only if there were numbers. Quotes inside
    // the text are not escaped.
    if (!c.text.empty()) out += (c.args.empty() ? "\"" : ",\"") + c.text + "\"";
    return out + ")";
}

std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const Call& c : S().log) out.push_back(line(c));
    return out;
}

// Matches the full name, so glVertex2f does not find glVertex2d. The result is a copy and outlives
// later calls or a reset().
std::vector<Call> callsNamed(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : S().log)
        if (c.name == name) out.push_back(c);
    return out;
}

std::size_t count(const std::string& name) { return callsNamed(name).size(); }

Mat4 modelview() { return S().modelview.back(); }
Mat4 projection() { return S().projection.back(); }
int modelviewDepth() { return static_cast<int>(S().modelview.size()); }
std::array<float, 4> currentColor() { return S().color; }
// Uses find() so that a query does not insert an entry; a capability never touched counts as
// disabled.
bool isEnabled(GLenum cap) {
    auto it = S().enabled.find(cap);
    return it != S().enabled.end() && it->second;
}
// Writes the flag directly, leaving no entry in the log.
void setEnabled(GLenum cap, bool on) { S().enabled[cap] = on; }
GLenum blendSrc() { return S().blendSrc; }
GLenum blendDst() { return S().blendDst; }
GLuint boundTexture2D() { return S().boundTexture; }
GLuint listBase() { return S().listBase; }

// Skips the bottom row and the division by w. That suffices because translate, scale, rotate and
// ortho all keep the bottom row at 0, 0, 0, 1.
std::array<double, 3> apply(const Mat4& m, double x, double y, double z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// An unknown name and an empty list both give an empty vector.
std::vector<Call> listContents(GLuint list) {
    auto it = S().lists.find(list);
    return it == S().lists.end() ? std::vector<Call>{} : it->second;
}

void setNextListBase(GLuint base) { S().nextList = base; }
void setNextTextureName(GLuint name) { S().nextTexture = name; }
// Both flags are set on each call, so withholdNames(true, false) also switches list names back on.
void withholdNames(bool textures, bool lists) {
    S().withholdTextures = textures;
    S().withholdLists = lists;
}
const GlutCallbacks& glutCallbacks() { return S().glut; }

}  // namespace fakegl

using fakegl::rec;
using fakegl::recText;

// ---- OpenGL ----

void glBegin(GLenum mode) { rec("glBegin", {double(mode)}); }
void glEnd() { rec("glEnd", {}); }
void glVertex2i(GLint x, GLint y) { rec("glVertex2i", {double(x), double(y)}); }
void glVertex2d(GLdouble x, GLdouble y) { rec("glVertex2d", {x, y}); }
void glVertex2f(GLfloat x, GLfloat y) { rec("glVertex2f", {x, y}); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { rec("glVertex3f", {x, y, z}); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { rec("glNormal3f", {x, y, z}); }
void glTexCoord2f(GLfloat s, GLfloat t) { rec("glTexCoord2f", {s, t}); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { rec("glColor3f", {r, g, b}); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { rec("glColor4f", {r, g, b, a}); }
void glColor4fv(const GLfloat* v) { rec("glColor4fv", {v[0], v[1], v[2], v[3]}); }
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) {
    rec("glColor3ub", {double(r), double(g), double(b)});
}
void glClear(GLbitfield mask) { rec("glClear", {double(mask)}); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    rec("glClearColor", {r, g, b, a});
}
void glPointSize(GLfloat size) { rec("glPointSize", {size}); }
void glLineWidth(GLfloat width) { rec("glLineWidth", {width}); }
void glFlush() { rec("glFlush", {}); }
void glFinish() { rec("glFinish", {}); }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    rec("glViewport", {double(x), double(y), double(w), double(h)});
}
void glMatrixMode(GLenum mode) { rec("glMatrixMode", {double(mode)}); }
void glLoadIdentity() { rec("glLoadIdentity", {}); }
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    rec("glOrtho", {l, r, b, t, n, f});
}
void glPushMatrix() { rec("glPushMatrix", {}); }
void glPopMatrix() { rec("glPopMatrix", {}); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { rec("glTranslatef", {x, y, z}); }
void glScalef(GLfloat x, GLfloat y, GLfloat z) { rec("glScalef", {x, y, z}); }
void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) { rec("glRotatef", {a, x, y, z}); }
void glEnable(GLenum cap) { rec("glEnable", {double(cap)}); }
void glDisable(GLenum cap) { rec("glDisable", {double(cap)}); }
GLboolean glIsEnabled(GLenum cap) {
    rec("glIsEnabled", {double(cap)});
    return fakegl::isEnabled(cap) ? GL_TRUE : GL_FALSE;
}
// Treats pname as a capability and writes a single value.
void glGetBooleanv(GLenum pname, GLboolean* out) {
    rec("glGetBooleanv", {double(pname)});
    *out = fakegl::isEnabled(pname) ? GL_TRUE : GL_FALSE;
}
// The caller's array must fit the query: four floats for the colour, sixteen for a matrix, one for
// anything else, which reads as 0.
void glGetFloatv(GLenum pname, GLfloat* out) {
    rec("glGetFloatv", {double(pname)});
    if (pname == GL_CURRENT_COLOR) {
        auto c = fakegl::currentColor();
        for (int i = 0; i < 4; ++i) out[i] = c[i];
    } else if (pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX) {
        auto m = pname == GL_MODELVIEW_MATRIX ? fakegl::modelview() : fakegl::projection();
        for (int i = 0; i < 16; ++i) out[i] = static_cast<GLfloat>(m[i]);
    } else {
        out[0] = 0;
    }
}
// Only the 2D texture binding has a real answer; other queries give a single 0.
void glGetIntegerv(GLenum pname, GLint* out) {
    rec("glGetIntegerv", {double(pname)});
    out[0] = pname == GL_TEXTURE_BINDING_2D ? GLint(fakegl::boundTexture2D()) : 0;
}
void glPushAttrib(GLbitfield mask) { rec("glPushAttrib", {double(mask)}); }
void glPopAttrib() { rec("glPopAttrib", {}); }
void glBlendFunc(GLenum src, GLenum dst) { rec("glBlendFunc", {double(src), double(dst)}); }
void glBindTexture(GLenum target, GLuint name) {
    rec("glBindTexture", {double(target), double(name)});
}
void glGenTextures(GLsizei n, GLuint* names) {
    rec("glGenTextures", {double(n)});
    if (fakegl::S().withholdTextures) return;
    for (GLsizei i = 0; i < n; ++i) names[i] = fakegl::S().nextTexture++;
}
// Built by hand because the number of names is known only at run time: args holds n first, then
// each name. The bound texture is left as it was.
void glDeleteTextures(GLsizei n, const GLuint* names) {
    fakegl::Call c{"glDeleteTextures", {double(n)}, {}};
    for (GLsizei i = 0; i < n; ++i) c.args.push_back(names[i]);
    fakegl::submit(c);
}
// The pixel pointer is not recorded, so tests can check size and format but not texel contents.
void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                  GLenum format, GLenum type, const void*) {
    rec("glTexImage2D", {double(target), double(level), double(internal), double(w), double(h),
                         double(border), double(format), double(type)});
}
void glTexParameterf(GLenum target, GLenum pname, GLfloat v) {
    rec("glTexParameterf", {double(target), double(pname), v});
}
void glTexParameteri(GLenum target, GLenum pname, GLint v) {
    rec("glTexParameteri", {double(target), double(pname), double(v)});
}
void glPixelStorei(GLenum pname, GLint v) { rec("glPixelStorei", {double(pname), double(v)}); }
GLuint glGenLists(GLsizei range) {
    rec("glGenLists", {double(range)});
    if (fakegl::S().withholdLists) return 0;
    // Advancing by range keeps blocks apart: asking for 96 lists at 1000 returns 1000, and the
    // next request starts at 1096.
    GLuint base = fakegl::S().nextList;
    fakegl::S().nextList += static_cast<GLuint>(range);
    return base;
}
void glNewList(GLuint list, GLenum mode) {
    // Logged before active is set, so the opening call does not end up inside its own list.
    rec("glNewList", {double(list), double(mode)});
    auto& b = fakegl::S().building;
    b.active = true;
    b.name = list;
    b.mode = mode;
    b.body.clear();
}
void glEndList() {
    auto& s = fakegl::S();
    // Replaces any earlier list of the same name. Without a matching glNewList nothing is stored,
    // though the call is still logged.
    if (s.building.active) s.lists[s.building.name] = s.building.body;
    s.building.active = false;
    rec("glEndList", {});
}
// Only logged: the stored body remains readable through listContents().
void glDeleteLists(GLuint list, GLsizei range) {
    rec("glDeleteLists", {double(list), double(range)});
}
void glCallList(GLuint list) { rec("glCallList", {double(list)}); }
void glListBase(GLuint base) { rec("glListBase", {double(base)}); }
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    std::string bytes;
    // Copies by length, since the bytes belong to the caller and may include zeros. For other
    // types text stays empty, so no list is replayed, but the count and type are still recorded.
    if (type == GL_UNSIGNED_BYTE && n > 0) bytes.assign(static_cast<const char*>(lists), size_t(n));
    recText("glCallLists", {double(n), double(type)}, bytes);
}

// ---- GLUT ----
#if QB_FAKE_GLUT

void glutInit(int* argc, char** argv) {
    (void)argv;
    rec("glutInit", {double(argc ? *argc : 0)});
}
void glutInitDisplayMode(unsigned int mode) { rec("glutInitDisplayMode", {double(mode)}); }
void glutInitWindowPosition(int x, int y) { rec("glutInitWindowPosition", {double(x), double(y)}); }
void glutInitWindowSize(int w, int h) { rec("glutInitWindowSize", {double(w), double(h)}); }
int glutCreateWindow(const char* title) {
    recText("glutCreateWindow", {}, title ? title : "");
    return 1;
}
// Stores the callback for tests to invoke through glutCallbacks(). The log entry has no arguments,
// as a function pointer has no numeric form; the other registrations work the same way.
void glutReshapeFunc(void (*f)(int, int)) {
    fakegl::S().glut.reshape = f;
    rec("glutReshapeFunc", {});
}
void glutDisplayFunc(void (*f)()) {
    fakegl::S().glut.display = f;
    rec("glutDisplayFunc", {});
}
void glutMouseFunc(void (*f)(int, int, int, int)) {
    fakegl::S().glut.mouse = f;
    rec("glutMouseFunc", {});
}
void glutMotionFunc(void (*f)(int, int)) {
    fakegl::S().glut.motion = f;
    rec("glutMotionFunc", {});
}
void glutPassiveMotionFunc(void (*f)(int, int)) {
    fakegl::S().glut.passiveMotion = f;
    rec("glutPassiveMotionFunc", {});
}
// One menu callback is kept, so a second menu replaces the first, and both get identifier 1.
int glutCreateMenu(void (*f)(int)) {
    fakegl::S().glut.menu = f;
    rec("glutCreateMenu", {});
    return 1;
}
void glutAddMenuEntry(const char* label, int value) {
    recText("glutAddMenuEntry", {double(value)}, label ? label : "");
}
void glutAttachMenu(int button) { rec("glutAttachMenu", {double(button)}); }
// Returns at once, unlike the real loop, so code placed after it does run under test.
void glutMainLoop() { rec("glutMainLoop", {}); }
void glutPostRedisplay() { rec("glutPostRedisplay", {}); }
void glutSwapBuffers() { rec("glutSwapBuffers", {}); }
#endif
