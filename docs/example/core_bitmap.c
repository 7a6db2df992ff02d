/* core_bitmap.c - draws bitmap text with the Quillbrook font library in an OpenGL 3.3
 * core-profile window, where display lists do not exist: the font is loaded without OpenGL
 * (bfontLoadData), the library hands the string over as textured quads and the picture with its
 * coverage in alpha, and the program draws them over its own background with one call.
 * Usage: core_bitmap FONT.bmf [TEXT]   (for example fonts/dejavusans24.bmf from the Quillbrook
 * sources). It draws what bfontDrawMaskedString draws in a compatibility context: the background
 * kept around the glyphs, the glyphs in the text colour. */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <stdio.h>
#include <stdlib.h>
#include <quillbrook/bfont.h>

static const char* vertexShader =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "layout(location = 1) in vec2 texCoord;\n"
    "uniform mat4 mvp;\n"
    "out vec2 st;\n"
    "void main() { st = texCoord; gl_Position = mvp * vec4(position, 0.0, 1.0); }\n";
/* The picture's colour times the text colour, and its coverage as alpha, for the blend
 * GL_ONE, GL_ONE_MINUS_SRC_ALPHA: the masked drawer's two passes in one. */
static const char* fragmentShader =
    "#version 330 core\n"
    "uniform vec4 color;\n"
    "uniform sampler2D picture;\n"
    "in vec2 st;\n"
    "out vec4 fragment;\n"
    "void main() {\n"
    "    vec4 texel = texture(picture, st);\n"
    "    fragment = vec4(texel.rgb * color.rgb, texel.a);\n"
    "}\n";

static GLuint program, vao, texture;
static GLsizei indexCount;
static int pictureWidth, pictureHeight;

static GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    GLint ok = 0;
    glShaderSource(s, 1, &source, NULL);
    glCompileShader(s);
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) fprintf(stderr, "core_bitmap: a shader did not compile\n");
    return s;
}

/* The picture with its coverage in alpha, as a texture with linear filtering. */
static int uploadPicture(void) {
    unsigned long bytes;
    unsigned char* pixels;
    if (bfontPictureSize(&pictureWidth, &pictureHeight) != 0) return -1;
    bytes = (unsigned long)pictureWidth * (unsigned long)pictureHeight * 4;
    pixels = malloc(bytes ? bytes : 1);
    if (!pixels || bfontPictureMaskedPixels(pixels, bytes) != 0) {
        free(pixels);
        return -1;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pictureWidth, pictureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    free(pixels);
    return 0;
}

/* Asks for the string's quads twice: once for the counts, once with buffers that size. Only the
 * inked parts of the cells: the rest would add nothing over the background. */
static int uploadString(const char* text) {
    BfontQuads q = {0};
    GLuint buffers[3];
    int result = bfontStringInkQuads(text, &q);
    if (result == BFONT_QUADS_SHORT) {
        q.positions = malloc(q.vertexCount * 2 * sizeof(float));
        q.texCoords = malloc(q.vertexCount * 2 * sizeof(float));
        q.indices = malloc(q.indexCount * sizeof(BfontIndex));
        q.vertexCapacity = q.vertexCount;
        q.indexCapacity = q.indexCount;
        result = (q.positions && q.texCoords && q.indices) ? bfontStringInkQuads(text, &q) : -1;
    }
    if (result != BFONT_QUADS_OK) {
        fprintf(stderr, "core_bitmap: no quads for the text (%d)\n", result);
        return -1;
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(3, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, q.vertexCount * 2 * sizeof(float), q.positions, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, NULL);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, q.vertexCount * 2 * sizeof(float), q.texCoords, GL_STATIC_DRAW);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, NULL);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, q.indexCount * sizeof(BfontIndex), q.indices,
                 GL_STATIC_DRAW);
    indexCount = (GLsizei)q.indexCount;
    free(q.positions);
    free(q.texCoords);
    free(q.indices);
    return 0;
}

static void display(void) {
    /* One unit one pixel with the origin bottom left (640 x 200), the string centred on
     * (320, 90); one model unit of the quads is the whole picture, so scaling by the picture's
     * size puts one texel on one pixel. */
    const float sx = 2.0f / 640 * (float)pictureWidth, sy = 2.0f / 200 * (float)pictureHeight;
    const float mvp[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, 0, 2.0f / 200 * 90 - 1, 0, 1};
    glClearColor(0.15f, 0.3f, 0.55f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, mvp);
    glUniform4f(glGetUniformLocation(program, "color"), 1.0f, 0.85f, 0.4f, 1.0f);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, NULL);
    glutSwapBuffers();
}

int main(int argc, char** argv) {
    GLint linked = 0;
    glutInit(&argc, argv);
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: core_bitmap FONT.bmf [TEXT]\n");
        return 2;
    }
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(640, 200);
    glutCreateWindow("core_bitmap");
    if (bfontLoadData(argv[1]) < 0) { /* no display lists: fine in a core profile */
        fprintf(stderr, "core_bitmap: cannot load %s\n", argv[1]);
        return 1;
    }
    bfontSetCentering(1);
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentShader));
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked || uploadPicture() < 0 ||
        uploadString(argc == 3 ? argv[2] : "Bitmap text, any background") < 0)
        return 1;
    printf("core_bitmap: %s\n", (const char*)glGetString(GL_VERSION));
    fflush(stdout);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
