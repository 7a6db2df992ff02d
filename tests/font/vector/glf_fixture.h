// glf_fixture.h - builds small ".glf" files for the vector font tests from glyph descriptions.
#ifndef QUILLBROOK_TESTS_GLF_FIXTURE_H
#define QUILLBROOK_TESTS_GLF_FIXTURE_H

#include <string>
#include <vector>

struct GlyphSpec {
    unsigned char code;
    std::vector<float> xy;                   // x0, y0, x1, y1, ...
    std::vector<unsigned char> triangles;    // 3 indexes per triangle
    std::vector<unsigned char> contourEnds;  // last vertex of each contour
};

// A whole file: "GLF", the name padded with zeros to 96 bytes, N = glyphs.size() (or `declared`
// when it is 0..255), 28 reserved bytes, then one record per glyph.
std::vector<unsigned char> glfBytes(const std::vector<GlyphSpec>& glyphs,
                                    const std::string& name = "fixture", int declared = -1);

// A rectangle glyph from (x0, y0) to (x1, y1): 4 vertices, 2 triangles, 1 contour.
GlyphSpec boxGlyph(unsigned char code, float x0, float y0, float x1, float y1);

// Writes bytes to a fresh file in the test's temporary directory; returns its path.
std::string writeTempFile(const std::vector<unsigned char>& bytes, const std::string& stem);

#endif
