/* example_core_bitmap_reference.c - what docs/example/core_bitmap.c must draw, drawn by the
 * masked bitmap text drawer in a compatibility context: the same window, background, colour,
 * font and text, one texel one pixel with the string centred on (320, 90).
 * Usage: example_core_bitmap_reference FONT.bmf [TEXT] */
#include <GL/glut.h>
#include <stdio.h>
#include <quillbrook/bfont.h>

static const char* text = "Bitmap text, any background";
static int pictureWidth, pictureHeight;

static void display(void) {
    glClearColor(0.15f, 0.3f, 0.55f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 200, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(320, 90, 0);
    glScalef((float)pictureWidth, (float)pictureHeight, 1);
    glEnable(GL_BLEND); /* the masked drawer blends */
    glColor3f(1.0f, 0.85f, 0.4f);
    bfontBegin();
    bfontDrawMaskedString(text);
    bfontEnd();
    glutSwapBuffers();
}

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: example_core_bitmap_reference FONT.bmf [TEXT]\n");
        return 2;
    }
    if (argc == 3) text = argv[2];
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(640, 200);
    glutCreateWindow("core_bitmap_reference");
    if (bfontLoad(argv[1]) < 0 || bfontPictureSize(&pictureWidth, &pictureHeight) != 0) {
        fprintf(stderr, "example_core_bitmap_reference: cannot load %s\n", argv[1]);
        return 1;
    }
    bfontSetCentering(1);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
