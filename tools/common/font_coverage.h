// font_coverage.h - which codes a loaded font draws, read through the font library's own
// measures, for finding the characters of a text it has no glyph for.
#ifndef QUILLBROOK_TOOLS_FONT_COVERAGE_H
#define QUILLBROOK_TOOLS_FONT_COVERAGE_H

#include "missing_glyph.h"

// The vector font in `slot`: a code has a glyph when its filled glyph has triangles; the width
// is maxX - minX.
FontCoverage coverageOfVectorFont(int slot);

// The current bitmap font: a code has a glyph when its rectangle has a width (the converter
// gives every code it has no glyph for an empty one).
FontCoverage coverageOfBitmapFont();

// A vector glyph's extents (the glyph's minX, minY, maxX, maxY), from the string bounds of the
// character alone.
void coverageVectorExtents(int slot, unsigned char c, float* minX, float* minY, float* maxX,
                           float* maxY);

#endif
