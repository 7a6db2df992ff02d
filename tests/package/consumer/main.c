/* A separate program that uses the installed font library, as any other program would: it
 * loads a vector and a bitmap font, draws a string of each into an offscreen Mesa context and
 * checks that ink reached the framebuffer. Exit status 0 on success.
 * Usage: consumer FONT.glf FONT.bmf */
#include <GL/osmesa.h>
#include <GL/gl.h>
#include <quillbrook/bfont.h>
#include <quillbrook/vfont.h>
#include <stdio.h>
#include <stdlib.h>

enum { W = 320, H = 120 };

static int countInk(const unsigned char* rgb, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = rgb + 3 * (y * W + x);
            if (p[0] > 128 && p[1] > 128 && p[2] > 128) ++n;
        }
    return n;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: consumer FONT.glf FONT.bmf\n");
        return 2;
    }
    static unsigned char buffer[W * H * 4];
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, NULL);
    if (!ctx || !OSMesaMakeCurrent(ctx, buffer, GL_UNSIGNED_BYTE, W, H) ||
        !glGetString(GL_RENDERER)) {
        fprintf(stderr, "consumer: no offscreen OpenGL context\n");
        return 1;
    }
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    vfontInit();
    if (vfontLoad(argv[1]) < 0) {
        fprintf(stderr, "consumer: cannot load %s\n", argv[1]);
        return 1;
    }
    glColor3f(1, 1, 1);
    glPushMatrix();
    glTranslatef(W / 4.0f, H / 2.0f, 0);
    glScalef(12, 12, 1);
    vfontDrawSolidString("Hi!");
    glPopMatrix();

    if (bfontLoad(argv[2]) < 0) {
        fprintf(stderr, "consumer: cannot load %s\n", argv[2]);
        return 1;
    }
    glPushMatrix();
    glTranslatef(W / 2.0f + 10, H / 2.0f - 20, 0);
    glScalef(200, 200, 1);
    bfontBegin();
    bfontDrawString("Hi!");
    bfontEnd();
    glPopMatrix();
    glFinish();

    static unsigned char rgb[W * H * 3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    int vectorInk = countInk(rgb, 0, W / 2), bitmapInk = countInk(rgb, W / 2, W);
    vfontClose();
    OSMesaDestroyContext(ctx);
    printf("vector ink %d, bitmap ink %d\n", vectorInk, bitmapInk);
    return vectorInk > 50 && bitmapInk > 20 ? 0 : 1;
}
