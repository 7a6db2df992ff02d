// ttf_union.h - the union of overlapping glyph outlines extruded into one solid: for glyphs that
// reach into each other (joined Arabic letters, a Devanagari headline, a mark on its base,
// negative letter spacing), whose solids one by one would cut through each other.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_TTF_UNION_H
#define QUILLBROOK_TOOLS_TEXTMESH_TTF_UNION_H

#include <vector>

// One closed loop of an outline: x, y pairs, outer loops counter-clockwise and holes clockwise.
using OutlineLoop = std::vector<double>;

// Unites `loops` under the nonzero rule (GLU's tessellator, which needs no GL context) and
// appends the extruded solid to `soup`: the back face at z = 0, the front at z = depth and the
// walls, 9 floats per triangle, counter-clockwise seen from outside; the walls stand on the
// triangles' own boundary edges, so faces and walls meet corner for corner (the soup still
// wants welding into an indexed mesh). Returns false when the tessellator fails.
bool ttfUnionSolid(const std::vector<OutlineLoop>& loops, double depth, std::vector<float>* soup);

#endif
