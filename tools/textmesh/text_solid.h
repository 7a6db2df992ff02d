// text_solid.h - a string in a loaded vector font as the triangles of its 3D solid, taken from
// the font library's vertex arrays (the geometry the 3D solid string drawer sends), each glyph
// in its own frame and placed by its origin in double, so that the glyphs far along a long line
// keep the precision of those near its middle.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_TEXT_SOLID_H
#define QUILLBROOK_TOOLS_TEXTMESH_TEXT_SOLID_H

#include <string>
#include <vector>

#include "mesh_repair.h"

enum class TextSolidResult {
    ok,
    noGlyph,    // no character of the text has a glyph with triangles
    tooLarge,   // more triangles than the mesh repair takes
    farVertex,  // a glyph of the text has a vertex no drawer could use (see TEXT_SOLID_REACH)
    failed,     // the library refused (no font in the slot) or gave inconsistent arrays
};

// How far from its cell's centre a glyph vertex may lie, in either axis. The cell spans -1..1
// and the converter keeps every vertex in it; within 8 a float still resolves the converter's
// grid of 1e-6, beyond it the shape would come apart, and a damaged file's stray exponent
// (1e36) would put the glyph on no screen and in no printer.
constexpr double TEXT_SOLID_REACH = 8.0;

// The solid: one piece per glyph drawn, pointing into `glyphs` (one triangle soup per distinct
// character and kind, glyph or box, 9 floats per triangle in the glyph's frame).
struct TextSolid {
    std::vector<std::vector<float>> glyphs;
    std::vector<MeshPiece> pieces;
    // For farVertex: the character, the axis ('x' or 'y') and the coordinate.
    unsigned char farCode = 0;
    char farAxis = 0;
    double farValue = 0.0;
};

// Fills `solid` with `text` laid out in the font in `slot` with the library's current settings
// (depth, spacing, centring, direction; no rotation, which the tool never sets). Where `boxed`
// (one entry per byte of `text`, or null) is set, the glyph there is replaced by a closed box
// frame of its extents.
TextSolidResult textSolidPieces(int slot, const char* text, TextSolid* solid,
                                const std::vector<bool>* boxed = nullptr);

#endif
