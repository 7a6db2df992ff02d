// outline_deviation.h - how far an extruded text mesh's top outline lies from the font's own
// outline. The mesh's outline is the top edges of its walls (edges at the highest z of triangles
// that are not flat), so a top face triangulated with or without extra points gives the same
// outline. The font's outline comes straight from FreeType (curves split until each piece lies
// within a hundred-thousandth of a millimetre of its chord), placed by HarfBuzz's shaping in font
// units, one line under the other, each starting at x = 0 with its baseline at y = -i * pitch,
// and all glyphs united (Clipper, nonzero), since a mesh of the text has no walls where glyphs
// overlap.
#ifndef QUILLBROOK_BENCH_OUTLINE_DEVIATION_H
#define QUILLBROOK_BENCH_OUTLINE_DEVIATION_H

#include <cstddef>
#include <string>
#include <vector>

struct OutlineSegment {
    double ax, ay, bx, by;
};

struct OutlineLayout {
    std::string fontPath;
    std::string text;       // UTF-8; a line feed starts the next line
    double em = 10.0;       // millimetres an em
    double linePitch = -1;  // millimetres between baselines; negative: the font's line height
    // Pen advances and offsets are multiplied by this (OpenSCAD's text() sets its glyphs at
    // 1000/1024 of the font's advances while the outlines keep their size).
    double advanceScale = 1.0;
    double flatness = 1e-5;  // millimetres: the largest distance of a curve from its pieces
};

// The top outline of a binary STL: the wall edges at its highest z. `facets` gets the
// triangle count. False with a one-line reason in *error for a file that is no binary STL.
bool stlTopOutline(const std::string& path, std::vector<OutlineSegment>* edges,
                   std::size_t* facets, std::string* error);

// The font's outline of the laid-out text, united, in millimetres. False with *error when the
// font cannot be read.
bool fontOutline(const OutlineLayout& layout, std::vector<OutlineSegment>* segments,
                 std::string* error);

// The font's line height at this em, in millimetres (ascender - descender + line gap).
bool fontLineHeight(const std::string& fontPath, double em, double* height, std::string* error);

struct OutlineDeviation {
    double meshToFont = 0;  // the largest distance of a point of the mesh's outline from the font's
    double fontToMesh = 0;  // the largest distance of a point of the font's outline from the mesh's
    double largest() const { return meshToFont > fontToMesh ? meshToFont : fontToMesh; }
};

// Both one-sided distances between two sets of segments (their Hausdorff distance is the larger).
// The mesh's edges are sampled at 64 points each, the font's pieces at their ends and middles.
OutlineDeviation outlineDeviation(const std::vector<OutlineSegment>& mesh,
                                  const std::vector<OutlineSegment>& font);

#endif
