// glf_convert.h - turns the outlines of a TrueType or OpenType font into the polygon glyphs of a
// ".glf" vector font: flattening, crossing removal, triangulation, normalisation into the cell.
#ifndef QUILLBROOK_TOOLS_GLF_CONVERT_H
#define QUILLBROOK_TOOLS_GLF_CONVERT_H

#include "codepage.h"

#include <cstdint>
#include <string>
#include <vector>

// Largest count of vertices, triangles or contours one glyph record can hold (one byte each).
constexpr int GLF_MAX_COUNT = 255;
// Length of the name field of the file header.
constexpr int GLF_NAME_BYTES = 96;
// Default flattening tolerance in cell units: a quarter pixel at 200 pixels per cell unit.
constexpr double GLF_DEFAULT_TOLERANCE = 0.25 / 200.0;

struct GlfOptions {
    // Flattening precision: a curve that one chord follows within it becomes that chord; longer
    // curves get balanced chords that keep as much ink (see flattenCurve in glf_convert.cpp).
    double tolerance = GLF_DEFAULT_TOLERANCE;
    std::string name;  // empty: "<family> <style>" from the font
    // Code c of the font is drawn from the source glyph of the character c means in this page.
    CodePage codePage = codepageLatin1();
};

// One converted glyph with what the conversion measured about it.
struct GlfGlyph {
    int code = 0;                            // character code in the font's code page
    std::int32_t character = 0;              // Unicode character it was drawn from
    std::vector<float> vertices;             // x, y pairs in the cell -1..1
    std::vector<unsigned char> triangles;    // three vertex indexes each, clockwise
    std::vector<unsigned char> contourEnds;  // last vertex of each contour, ascending
    double inkCentreX = 0;                   // font units: x of the ink box centre (the origin)
    double tolerance = 0;                    // flattening tolerance used, cell units
    bool simplified = false;                 // tolerance was raised to fit the byte limits
    int zeroAreaTriangles = 0;               // triangles over collinear points
    int crossingPoints = 0;                  // vertices added where edges cross or touch
};

struct GlfFont {
    std::string name;
    int unitsPerEm = 0;
    double scale = 0;    // cell units per font unit, the same for every glyph
    double centreY = 0;  // font units: the height placed at y = 0 (baseline at -centreY*scale)
    std::vector<GlfGlyph> glyphs;    // ascending codes
    std::vector<std::string> notes;  // codes left out, glyphs retried, and why
};

// The character codes a converted font covers: every code 1..255 that the code page defines as
// a character other than a control or a space (33..126 and 161..255 in ISO-8859-1).
std::vector<int> glfCharacterCodes(const CodePage& page = codepageLatin1());

// Reads the font at `path` and converts every glyph of glfCharacterCodes(options.codePage) it has.
// Returns false with a one-line reason in `error` when the font cannot be read or converted.
bool glfConvertFont(const char* path, const GlfOptions& options, GlfFont* font, std::string* error);

// The bytes of the ".glf" file for `font`.
std::vector<unsigned char> glfEncodeFont(const GlfFont& font);

#endif
