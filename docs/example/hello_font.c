/* hello_font.c - draws a string with the Quillbrook font library in a GLUT window.
 * Usage: hello_font FONT.glf   (for example fonts/garamond1.glf from the Quillbrook sources) */
#include <GL/glut.h>
#include <stdio.h>
#include <quillbrook/vfont.h>

static void display(void) {
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 200, -1, 1); /* one unit = one pixel, origin bottom-left */
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(320, 100, 0); /* strings are centred on the origin by default */
    glScalef(30, 30, 1);       /* a glyph cell is 2 units high: 60 pixels */
    glColor3f(1.0f, 0.85f, 0.4f);
    vfontDrawSolidString("Hello, fonts!");
    glutSwapBuffers();
}

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: hello_font FONT.glf\n");
        return 2;
    }
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(640, 200);
    glutCreateWindow("hello_font");
    vfontInit();                         /* once, before any other font call */
    vfontEnable(VFONT_CONSOLE_MESSAGES); /* say why a load fails */
    vfontSetSpaceWidth(1.2f);            /* the default space is a whole cell (2 units) wide */
    if (vfontLoad(argv[1]) < 0) {        /* the loaded font becomes the current one */
        fprintf(stderr, "hello_font: cannot load %s\n", argv[1]);
        return 1;
    }
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
