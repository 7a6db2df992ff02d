// text_shape.h - a text's glyph outlines as closed solids ready to print: the glyphs of a line
// united (joined Arabic letters, a Devanagari headline, kerning and negative spacing that push
// glyphs into each other), grown for a nozzle, chamfered or rounded along the top edge, and
// standing alone, on a plate (a nameplate, with a keychain hole) or cut into one.
//
// Every part is an extrusion of 2D polygons, so no 3D boolean is needed: Clipper unites and
// offsets the outlines, GLU's tessellator triangulates the faces, and a chamfer or a rounded edge
// is a height field over the band between an outline and its inset, each vertex lifted to its
// level's height. Faces, bands and walls share their boundary loops' vertices, so each solid is
// closed and welded by construction. Pure geometry: no files, no GL context.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_TEXT_SHAPE_H
#define QUILLBROOK_TOOLS_TEXTMESH_TEXT_SHAPE_H

#include <cstddef>
#include <string>
#include <vector>

#include "mesh_repair.h"

// How the solids are finished; all lengths in output units. The defaults give plain extrusions.
struct TextFinish {
    double outset = 0.0;       // the outline grown by this much (round joins) before anything else
    double bevelWidth = 0.0;   // top edge cut this far inward (0: a sharp edge)...
    double bevelHeight = 0.0;  // ...and this far down, less than the depth
    int roundSteps = 0;        // 0: a straight chamfer; N: a quarter circle in N steps (H = W)
    bool plate = false;        // the text on (or in) one plate, one solid
    double plateMargin = 0.0;  // around the text's ink box, > 0
    double plateThickness = 0.0;  // the plate's top; raised text stands on it
    double plateRadius = 0.0;     // the corners' radius, at most half the smaller side
    double hole = 0.0;            // a keychain hole's diameter at the left (0: none)
    double engrave = 0.0;         // the text cut this deep into the plate's top (0: raised)
};

// One closed loop of an outline: x, y pairs, outer loops counter-clockwise and holes clockwise.
using ShapeLoop = std::vector<double>;

// A glyph's loops, loops[firstLoop] to loops[firstLoop + loopCount - 1], and its line. The loops
// are relative to (x, y), the glyph's pen position: given so, each is put on the grid apart and
// every copy of a glyph has the same loops there, so its body is made once (the glyph then lies
// up to a grid step from where pen + loop would round; loops already placed leave x, y at 0).
// Copies may name the same loops (the same firstLoop and loopCount): those are put on the grid
// once for all of them.
struct ShapeGlyph {
    std::size_t firstLoop = 0, loopCount = 0;
    unsigned int line = 0;
    double x = 0.0, y = 0.0;
};

struct TextOutlines {
    std::vector<ShapeLoop> loops;
    std::vector<ShapeGlyph> glyphs;
    unsigned int lineCount = 0;
};

enum class TextShapeResult {
    ok,
    empty,        // nothing of the text has an area
    erased,       // the bevel or rounding leaves no top face anywhere
    plateRadius,  // the corner radius is more than half the plate's smaller side
    plateCorner,  // a rounded corner cuts into the text
    notClosed,    // a face could not be triangulated cleanly (said in `reason`)
    tooLarge,     // more than MESH_MAX_TRIANGLES triangles
};

struct TextShapeOutcome {
    TextShapeResult result = TextShapeResult::notClosed;
    std::string reason;  // for the one-line message
    // Glyphs (indexes into TextOutlines::glyphs) the bevel or rounding left without a top face:
    // they keep a flat top at the height the slope starts from.
    std::vector<unsigned int> flattened;
    // Each solid's parts (groups of faces joined through shared edges), from its closing check.
    std::vector<std::size_t> parts;
    // The grid's step in output units: every coordinate of the solids in x and y is a whole
    // number of steps, 2^23 of them at most from the origin.
    double gridStep = 0.0;
};

// Makes the solids of `outlines`, `depth` high (the plain text's and the raised text's height),
// curves of offsets, plates and holes flattened to `tolerance`: without a plate one solid per
// line in `solids` (an empty mesh for a line that draws nothing), each closed, welded and
// outward, its back face at z = 0; with a plate one solid, the plate from z = 0 to its
// thickness, the text on it up to thickness + depth or cut into it. The options are expected
// within the ranges the comments above give; a finish the text cannot take gets a result.
TextShapeOutcome textShapeSolids(const TextOutlines& outlines, double depth, double tolerance,
                                 const TextFinish& finish, std::vector<IndexedMesh>* solids);

#endif
