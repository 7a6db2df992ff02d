/* A program that uses the font library's core alone, as one without any OpenGL would: it loads a
 * vector font, lays a string out as filled triangles and measures it, and reads the picture of a
 * bitmap font and its mask. Exit status 0 when every step gives what the font holds.
 * Usage: core_program FONT.glf FONT.bmf */
#include <quillbrook/bfont.h>
#include <quillbrook/vfont_mesh.h>
#include <stdio.h>
#include <stdlib.h>

static int fail(const char* what) {
    fprintf(stderr, "core_program: %s\n", what);
    return 1;
}

int main(int argc, char** argv) {
    VfontMesh mesh = {0};
    float left = 0, bottom = 0, right = 0, top = 0;
    FILE* bmf;
    int width = 0, height = 0, channels = 0, status;
    unsigned char *picture, *mask;
    if (argc != 3) return fail("usage: core_program FONT.glf FONT.bmf");

    vfontInit();
    if (vfontLoad(argv[1]) < 0) return fail("the vector font did not load");
    if (vfontStringMesh("Core", VFONT_MESH_FILLED, &mesh) != VFONT_MESH_SHORT ||
        mesh.vertexCount == 0 || mesh.indexCount % 3 != 0)
        return fail("no triangles counted for \"Core\"");
    mesh.positions = malloc(mesh.vertexCount * 2 * sizeof(float));
    mesh.indices = malloc(mesh.indexCount * sizeof(VfontIndex));
    if (!mesh.positions || !mesh.indices) return fail("out of memory");
    mesh.vertexCapacity = mesh.vertexCount;
    mesh.indexCapacity = mesh.indexCount;
    if (vfontStringMesh("Core", VFONT_MESH_FILLED, &mesh) != VFONT_MESH_OK)
        return fail("the triangles of \"Core\" were not written");
    vfontStringBounds("Core", &left, &bottom, &right, &top);
    if (!(right > left) || !(top > bottom)) return fail("\"Core\" has empty bounds");
    free(mesh.positions);
    free(mesh.indices);

    bmf = fopen(argv[2], "rb");
    if (!bmf || fseek(bmf, BFONT_SGI_OFFSET, SEEK_SET) != 0) return fail("cannot open the bitmap font");
    picture = bfontSgiLoad(bmf, &width, &height, &channels);
    fclose(bmf);
    if (!picture || width <= 0 || height <= 0) return fail("the bitmap font's picture did not load");
    mask = bfontMakeMask(picture, width, height);
    status = mask ? 0 : fail("no mask for the picture");
    free(mask);
    free(picture);
    vfontClose();
    if (status == 0) printf("core_program: %u vertices, picture %dx%d\n", mesh.vertexCount, width, height);
    return status;
}
