/* core_text.c - draws a string with the Quillbrook font library in an OpenGL 3.3 core-profile
 * window, where glBegin does not exist: the library hands the string over as vertex arrays, and
 * the program draws them from buffers with its own shader in one call.
 * Usage: core_text FONT.glf [TEXT]   (for example fonts/garamond1.glf from the Quillbrook sources)
 * It draws the same picture as hello_font.c, which uses the immediate-mode drawer. */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <stdio.h>
#include <stdlib.h>
#include <quillbrook/vfont.h>
#include <quillbrook/vfont_mesh.h>

static const char* vertexShader =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "uniform mat4 mvp;\n"
    "void main() { gl_Position = mvp * vec4(position, 0.0, 1.0); }\n";
static const char* fragmentShader =
    "#version 330 core\n"
    "uniform vec4 color;\n"
    "out vec4 fragment;\n"
    "void main() { fragment = color; }\n";

static GLuint program, vao;
static GLsizei indexCount;

static GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    GLint ok = 0;
    glShaderSource(s, 1, &source, NULL);
    glCompileShader(s);
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) fprintf(stderr, "core_text: a shader did not compile\n");
    return s;
}

/* Asks for the filled string twice: once for the counts, once with buffers that size. */
static int uploadString(const char* text) {
    VfontMesh m = {0};
    GLuint buffers[2];
    int result = vfontStringMesh(text, VFONT_MESH_FILLED, &m);
    if (result == VFONT_MESH_SHORT) {
        m.positions = malloc(m.vertexCount * 2 * sizeof(float));
        m.indices = malloc(m.indexCount * sizeof(VfontIndex));
        m.vertexCapacity = m.vertexCount;
        m.indexCapacity = m.indexCount;
        result = (m.positions && m.indices) ? vfontStringMesh(text, VFONT_MESH_FILLED, &m) : -1;
    }
    if (result != VFONT_MESH_OK) {
        fprintf(stderr, "core_text: no arrays for the text (%d)\n", result);
        return -1;
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, m.vertexCount * 2 * sizeof(float), m.positions, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, NULL);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m.indexCount * sizeof(VfontIndex), m.indices,
                 GL_STATIC_DRAW);
    indexCount = (GLsizei)m.indexCount;
    free(m.positions);
    free(m.indices);
    return 0;
}

static void display(void) {
    /* One unit one pixel with the origin bottom left (640 x 200), then the string centred on
     * (320, 100) at 30 pixels a unit: the glyph cell is 2 units high, 60 pixels. */
    const float s = 30.0f,
                mvp[16] = {
                    2.0f / 640 * s, 0, 0, 0, 0, 2.0f / 200 * s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, mvp);
    glUniform4f(glGetUniformLocation(program, "color"), 1.0f, 0.85f, 0.4f, 1.0f);
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, NULL);
    glutSwapBuffers();
}

int main(int argc, char** argv) {
    GLint linked = 0;
    glutInit(&argc, argv);
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: core_text FONT.glf [TEXT]\n");
        return 2;
    }
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(640, 200);
    glutCreateWindow("core_text");
    vfontInit();
    vfontEnable(VFONT_CONSOLE_MESSAGES);
    vfontSetSpaceWidth(1.2f);
    if (vfontLoad(argv[1]) < 0) {
        fprintf(stderr, "core_text: cannot load %s\n", argv[1]);
        return 1;
    }
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentShader));
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked || uploadString(argc == 3 ? argv[2] : "Hello, fonts!") < 0) return 1;
    printf("core_text: %s\n", (const char*)glGetString(GL_VERSION));
    fflush(stdout);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
