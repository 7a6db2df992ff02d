/* vfont_mesh.h - vector font glyphs and strings as vertex arrays, for any drawing pipeline
 * (core-profile OpenGL, OpenGL ES, WebGL, Vulkan, a mesh file).
 *
 * The arrays hold exactly the geometry the immediate-mode drawers of vfont.h send, in the same
 * coordinates: a glyph in its cell from -1 to 1, a string laid out by the same code that lays out
 * the drawn strings (writing direction, symbol spacing, space width, centring or the first-glyph
 * shift, rotation about z; glyphs without a shape and spaces advance without adding geometry).
 * Apply the transform you would have set as the modelview matrix before calling the drawer, and
 * the arrays land on the same pixels. The settings are read when the call is made.
 *
 * Styles, and what each vertex carries:
 *   VFONT_MESH_FILLED    2D position (x, y); optional texture coordinates (s, t) as the drawer
 *                        gives them with VFONT_TEXTURING on: the glyph cell mapped onto 0..1.
 *                        Indices: triangles, 3 per triangle, in the drawer's winding.
 *   VFONT_MESH_OUTLINE   2D position. Indices: line segments, 2 per segment; each contour is a
 *                        closed loop, as the drawer's GL_LINE_LOOP.
 *   VFONT_MESH_SOLID_3D  3D position (x, y, z) and normal (nx, ny, nz). Indices: triangles. Per
 *                        glyph: the front face at z = 1 + depth (normal 0,0,1, each triangle's
 *                        vertices in reverse file order), the back face at z = 1 (normal
 *                        0,0,-1, file order), and the side walls, one band of quads per
 *                        contour between z = 1 and z = 1 + depth, closed back to the contour's
 *                        first vertex. A side vertex's normal is (x, y, 0) of the glyph vertex
 *                        it stands on, not normalised, exactly as the drawer sends it; the two
 *                        vertices that close a band repeat the first vertex's position with the
 *                        last vertex's normal, as the drawer's quad strip does. Each quad
 *                        (a, b at the lower and upper end of one edge, c, d of the next) gives
 *                        the triangles (a, b, d) and (a, d, c). Depth is vfontGetDepth().
 *   VFONT_MESH_WIRE_3D   3D position. Indices: line segments: each contour's loop at z = 1 and
 *                        at z = 1 + depth, and one segment per glyph vertex joining the two.
 * Positions and normals of a string are rotated by the rotation setting; a glyph's are not (the
 * glyph drawers do not rotate either). Contouring (VFONT_CONTOURING) is the outline style drawn
 * over the filled one: ask for both, and draw them glyph by glyph (vfontStringGlyphEnds) where
 * glyphs may overlap.
 *
 * The two-call pattern, with no allocation in the library: the caller passes buffers and their
 * capacities in a VfontMesh; the call sets vertexCount and indexCount to what the geometry needs
 * and writes it only when every capacity is large enough. Ask once with zero capacities, size
 * the buffers, ask again:
 *
 *     VfontMesh m = {0};
 *     if (vfontStringMesh("Hello", VFONT_MESH_FILLED, &m) == VFONT_MESH_SHORT) {
 *         m.positions = malloc(m.vertexCount * 2 * sizeof(float));
 *         m.indices = malloc(m.indexCount * sizeof(VfontIndex));
 *         m.vertexCapacity = m.vertexCount;
 *         m.indexCapacity = m.indexCount;
 *         vfontStringMesh("Hello", VFONT_MESH_FILLED, &m);   (now VFONT_MESH_OK)
 *     }
 *
 * Nothing is ever written past a capacity. The normals and texture coordinates buffers are
 * optional (null: not wanted) and, when given, hold vertexCapacity entries like the positions.
 *
 * Usable from C (C89) and from C++. Needs no OpenGL context and no OpenGL library: every call
 * here is in the core library (quillbrook_font_core) as well as in the full one. Includes
 * vfont.h, whose loading and settings the arrays follow. Single-threaded, like vfont.h.
 */
#ifndef QUILLBROOK_VFONT_MESH_H
#define QUILLBROOK_VFONT_MESH_H

/* The arrays come from loaded fonts: vfontInit, vfontLoad, the slots and the layout settings. */
#include "vfont.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Styles. */
#define VFONT_MESH_FILLED 1
#define VFONT_MESH_OUTLINE 2
#define VFONT_MESH_SOLID_3D 3
#define VFONT_MESH_WIRE_3D 4

/* Results. On VFONT_MESH_SHORT the counts tell what is needed and no buffer was touched; on a
 * negative result both counts are 0 and no buffer was touched. VFONT_MESH_INVALID: no font in
 * the slot, a null text or mesh, an unknown style, or a null positions or indices buffer with a
 * non-zero capacity. VFONT_MESH_OVERFLOW: a count would pass VFONT_MESH_MAX_COUNT. */
#define VFONT_MESH_OK 0
#define VFONT_MESH_SHORT 1
#define VFONT_MESH_INVALID (-1)
#define VFONT_MESH_OVERFLOW (-2)

/* Index type: 32 bits wherever OpenGL runs (it is GLuint); draw with GL_UNSIGNED_INT. */
typedef unsigned int VfontIndex;
/* No vertex or index count passes this, so every index fits VfontIndex and every count fits
 * GLsizei (a signed 32-bit int, the type glDrawElements takes). */
#define VFONT_MESH_MAX_COUNT 2147483647u

typedef struct VfontMesh {
    /* Set by the caller. Capacities count vertices and indices, not floats or bytes. */
    float* positions;    /* vertexCapacity x 2 floats (FILLED, OUTLINE) or x 3 floats (3D) */
    float* normals;      /* SOLID_3D only, optional: vertexCapacity x 3 floats */
    float* texCoords;    /* FILLED only, optional: vertexCapacity x 2 floats */
    VfontIndex* indices; /* indexCapacity entries */
    unsigned int vertexCapacity;
    unsigned int indexCapacity;
    /* Set by the call. */
    unsigned int vertexCount;
    unsigned int indexCount;
} VfontMesh;

/* A string in the font in `slot` (or the current font), laid out and rotated as the string
 * drawers lay it out. An empty text gives VFONT_MESH_OK with no vertices. */
int vfontStringMeshInFont(int slot, const char* text, int style, VfontMesh* mesh);
int vfontStringMesh(const char* text, int style, VfontMesh* mesh);

/* Where each glyph's part of a string's index array ends, for drawing the arrays glyph by glyph
 * as the drawers do. ends[k] is one past the last index of the k-th glyph that has a shape (a
 * character with a glyph in the font, in drawing order; spaces and characters without a glyph
 * have no part), in the indices vfontStringMeshInFont gives for the same text, style and
 * settings; glyph k's indices run from ends[k - 1] (0 for the first) to ends[k]. Every style
 * counts the same glyphs, so the ends of two styles pair up glyph by glyph. *count is set to the
 * number of glyphs; the ends are written only when capacity (entries) holds them all. Returns
 * VFONT_MESH_OK; VFONT_MESH_SHORT (nothing written); VFONT_MESH_INVALID (*count 0, nothing
 * written): no font in the slot, a null text or count, an unknown style, or a null ends with a
 * non-zero capacity; VFONT_MESH_OVERFLOW where the arrays would overflow.
 *
 * Contoured text exactly as the drawer draws it (VFONT_CONTOURING on). The drawer fills and
 * outlines each glyph before the next, so where glyphs overlap (a negative symbol spacing) a
 * later glyph's fill covers an earlier glyph's outline. Drawing all the fill and then all the
 * outlines puts every outline on top instead. To match the drawer, get the VFONT_MESH_FILLED and
 * VFONT_MESH_OUTLINE arrays and the glyph ends of both, then for each glyph k draw the fill's
 * triangles from its index range in the text colour and then the outline's segments from its
 * index range in the contour colour:
 *
 *     for (k = 0; k < count; ++k) {
 *         draw fill triangles   [k ? fillEnds[k - 1] : 0, fillEnds[k])
 *         draw outline segments [k ? lineEnds[k - 1] : 0, lineEnds[k])
 *     }
 *
 * (with glDrawElements, the count is the range's length and the offset its start times
 * sizeof(VfontIndex)). Contoured 3D text pairs VFONT_MESH_SOLID_3D with VFONT_MESH_WIRE_3D the
 * same way, the wire drawn unlit. */
int vfontStringGlyphEndsInFont(int slot, const char* text, int style, VfontIndex* ends,
                               unsigned int capacity, unsigned int* count);
int vfontStringGlyphEnds(const char* text, int style, VfontIndex* ends, unsigned int capacity,
                         unsigned int* count);

/* One glyph at the origin, as the glyph drawers draw it. A character without a glyph gives
 * VFONT_MESH_OK with no vertices. */
int vfontSymbolMeshInFont(int slot, char c, int style, VfontMesh* mesh);
int vfontSymbolMesh(char c, int style, VfontMesh* mesh);

#ifdef __cplusplus
}
#endif

#endif /* QUILLBROOK_VFONT_MESH_H */
