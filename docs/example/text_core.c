/* text_core.c - text in many scripts from TrueType/OpenType fonts found by name, shaped, laid
 * out and drawn from vertex arrays in an OpenGL 3.3 core-profile window: a line in seven
 * scripts from a chain of fallback fonts, and a wrapped, centred paragraph.
 * Usage: text_core [FONT-NAME...]   (fontconfig names; default "DejaVu Sans",
 *        "WenQuanYi Micro Hei", "Lohit Devanagari")
 * It prints its OpenGL version, then each word's box and each line's box in window pixels
 * (x0 y0 x1 y1, y down), so that a test can look for their ink. */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <quillbrook/tfont.h>

#define WIDTH 800
#define HEIGHT 400

static const char* line =
    "Quillbrook, \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
    "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1, "
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7, "
    "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87, \xE4\xBD\xA0\xE5\xA5\xBD";
static const char* paragraph =
    "Text in any language from any TrueType or OpenType font, shaped with kerning and "
    "ligatures (office, AVAWAY), broken into lines at the places Unicode allows, and centred "
    "line by line: every glyph a few triangles for whatever pipeline draws it.";

static const char* vertexShader =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "uniform vec2 origin;\n"
    "void main() {\n"
    "    vec2 p = origin + position;\n" /* window pixels, y up */
    "    gl_Position = vec4(p.x / 400.0 - 1.0, p.y / 200.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
static const char* fragmentShader =
    "#version 330 core\n"
    "uniform vec4 color;\n"
    "out vec4 fragment;\n"
    "void main() { fragment = color; }\n";

typedef struct Block {
    GLuint vao;
    GLsizei indexCount;
    float x, y; /* where the layout's origin (first baseline, left) goes, y up */
} Block;

static GLuint program;
static Block blocks[2];

static GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    GLint ok = 0;
    glShaderSource(s, 1, &source, NULL);
    glCompileShader(s);
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) fprintf(stderr, "text_core: a shader did not compile\n");
    return s;
}

/* The last layout's filled triangles, asked for twice (counts, then buffers), into a VAO. */
static int upload(TfontContext* ctx, Block* b) {
    TfontMesh m;
    GLuint buffers[2];
    int result;
    memset(&m, 0, sizeof m);
    result = tfontLayoutMesh(ctx, TFONT_MESH_FILLED, 0, &m);
    if (result == TFONT_SHORT) {
        m.positions = malloc(m.vertexCount * 2 * sizeof(float));
        m.indices = malloc(m.indexCount * sizeof(TfontIndex));
        m.vertexCapacity = m.vertexCount;
        m.indexCapacity = m.indexCount;
        result = (m.positions && m.indices) ? tfontLayoutMesh(ctx, TFONT_MESH_FILLED, 0, &m) : -1;
    }
    if (result != TFONT_OK) {
        fprintf(stderr, "text_core: no arrays for the text (%d)\n", result);
        return -1;
    }
    glGenVertexArrays(1, &b->vao);
    glBindVertexArray(b->vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, m.vertexCount * 2 * sizeof(float), m.positions, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, NULL);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m.indexCount * sizeof(TfontIndex), m.indices, GL_STATIC_DRAW);
    b->indexCount = (GLsizei)m.indexCount;
    free(m.positions);
    free(m.indices);
    return 0;
}

/* Prints the window-pixel box of each word of the laid-out text (words end at ", " or " "). */
static void printWords(const char* text, const TfontLayout* L, const Block* b) {
    size_t n = strlen(text), start = 0, i;
    for (i = 0; i <= n; ++i) {
        if (i < n && text[i] != ' ' && text[i] != ',') continue;
        if (i > start) {
            float x0 = 1e9f, x1 = -1e9f;
            unsigned int g, lineOf = L->carets[start].line;
            for (g = 0; g < L->glyphCount; ++g) {
                const TfontGlyph* gl = &L->glyphs[g];
                if (gl->cluster < start || gl->cluster >= i) continue;
                if (gl->x < x0) x0 = gl->x;
                if (gl->x + gl->advance > x1) x1 = gl->x + gl->advance;
            }
            if (x1 > x0) {
                const TfontLine* ln = &L->lines[lineOf];
                printf("word %.*s %.0f %.0f %.0f %.0f\n", (int)(i - start), text + start, b->x + x0,
                       HEIGHT - (b->y + ln->baseline + ln->ascent), b->x + x1,
                       HEIGHT - (b->y + ln->baseline - ln->descent));
            }
        }
        start = i + 1;
    }
}

/* Prints each line's box in window pixels. */
static void printLines(const char* what, const TfontLayout* L, const Block* b) {
    unsigned int i;
    for (i = 0; i < L->lineCount; ++i)
        printf("%s %.0f %.0f %.0f %.0f\n", what, b->x + L->lines[i].left,
               HEIGHT - (b->y + L->lines[i].top), b->x + L->lines[i].right,
               HEIGHT - (b->y + L->lines[i].bottom));
}

static void display(void) {
    int k;
    glClearColor(0.97f, 0.96f, 0.92f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    for (k = 0; k < 2; ++k) {
        glUniform2f(glGetUniformLocation(program, "origin"), blocks[k].x, blocks[k].y);
        if (k == 0) glUniform4f(glGetUniformLocation(program, "color"), 0.12f, 0.16f, 0.35f, 1.0f);
        else glUniform4f(glGetUniformLocation(program, "color"), 0.15f, 0.15f, 0.15f, 1.0f);
        glBindVertexArray(blocks[k].vao);
        glDrawElements(GL_TRIANGLES, blocks[k].indexCount, GL_UNSIGNED_INT, NULL);
    }
    glutSwapBuffers();
}

int main(int argc, char** argv) {
    static const char* defaults[] = {"DejaVu Sans", "WenQuanYi Micro Hei", "Lohit Devanagari"};
    const char** names = defaults;
    int nameCount = 3, fonts[TFONT_MAX_CHAIN], fontCount = 0, i;
    GLint linked = 0;
    TfontContext* ctx;
    TfontStyle style;
    TfontLayout L;

    glutInit(&argc, argv);
    if (argc > 1) {
        names = (const char**)(argv + 1);
        nameCount = argc - 1 < TFONT_MAX_CHAIN ? argc - 1 : TFONT_MAX_CHAIN;
    }
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(WIDTH, HEIGHT);
    glutCreateWindow("text_core");

    ctx = tfontCreate(0);
    if (!ctx) return 1;
    for (i = 0; i < nameCount; ++i) {
        int id = tfontAddName(ctx, names[i]);
        if (id < 0) fprintf(stderr, "text_core: no font for '%s' (%d)\n", names[i], id);
        else fonts[fontCount++] = id;
    }
    if (fontCount == 0) return 1;

    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentShader));
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return 1;
    printf("text_core: %s\n", (const char*)glGetString(GL_VERSION));

    /* The line: 26 pixels an em, tolerance a quarter of a pixel, centred across the window. */
    tfontStyleInit(&style);
    style.fonts = fonts;
    style.fontCount = fontCount;
    style.size = 26;
    style.tolerance = 0.25f;
    style.wrapWidth = WIDTH - 40;
    style.align = TFONT_ALIGN_CENTER;
    if (tfontLayoutText(ctx, line, strlen(line), &style, &L) != TFONT_OK) return 1;
    if (L.missingCount) fprintf(stderr, "text_core: %u characters have no font\n", L.missingCount);
    blocks[0].x = 20;
    blocks[0].y = HEIGHT - 70;
    printWords(line, &L, &blocks[0]);
    printLines("line", &L, &blocks[0]);
    if (upload(ctx, &blocks[0]) < 0) return 1;

    /* The paragraph: 20 pixels an em, wrapped to 560 pixels, each line centred. */
    style.size = 20;
    style.wrapWidth = 560;
    style.lineSpacing = 1.2f;
    if (tfontLayoutText(ctx, paragraph, strlen(paragraph), &style, &L) != TFONT_OK) return 1;
    blocks[1].x = (WIDTH - 560) / 2.0f;
    blocks[1].y = HEIGHT - 160;
    printLines("paragraph", &L, &blocks[1]);
    if (upload(ctx, &blocks[1]) < 0) return 1;
    fflush(stdout);
    tfontDestroy(ctx); /* the arrays are in the GL buffers now */

    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
