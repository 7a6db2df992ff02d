// glf_convert.h - turns the outlines of a TrueType or OpenType font into the polygon glyphs of a
// ".glf" vector font: flattening, crossing removal, triangulation, normalisation into the cell.
#ifndef QUILLBROOK_TOOLS_GLF_CONVERT_H
#define QUILLBROOK_TOOLS_GLF_CONVERT_H

#include "codepage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Largest count of vertices, triangles or contours one glyph record can hold (one byte each).
constexpr int GLF_MAX_COUNT = 255;
// Length of the name field of the file header.
constexpr int GLF_NAME_BYTES = 96;
// Default flattening tolerance: a quarter pixel where the font's height spans 400 pixels.
constexpr double GLF_DEFAULT_TOLERANCE = 0.25 / 200.0;
// The tolerances accepted. Below the smallest, every curve would need more chords than a glyph
// record holds long before the file's coordinates could show the difference; above the largest
// a curve is hardly a curve any more.
constexpr double GLF_MIN_TOLERANCE = 1e-6;
constexpr double GLF_MAX_TOLERANCE = 0.1;
// A glyph that fits the byte limits only without some of its contours loses its smallest ones,
// as long as they hold at most this share of its ink; otherwise its code is left without a glyph.
constexpr double GLF_MAX_DROPPED_INK = 0.02;

struct GlfOptions {
    // Flattening precision, in cell units of a cell that the font's height fills: a curve that
    // one chord follows within it becomes that chord; longer curves get balanced chords that keep
    // as much ink (see flattenCurve in glf_convert.cpp). Measured against the font's height, not
    // the cell, so that detail stays the same when one wide glyph shrinks the whole font.
    double tolerance = GLF_DEFAULT_TOLERANCE;
    std::string name;  // empty: "<family> <style>" from the font
    // Code c of the font is drawn from the source glyph of the character c means in this page.
    CodePage codePage = codepageLatin1();
    // The codes the caller wants converted; a code left false gets no glyph.
    std::array<bool, CODEPAGE_BYTES> chosen = allCodes();

    static std::array<bool, CODEPAGE_BYTES> allCodes() {
        std::array<bool, CODEPAGE_BYTES> all;
        all.fill(true);
        return all;
    }
};

// One converted glyph with what the conversion measured about it.
struct GlfGlyph {
    int code = 0;                            // character code in the font's code page
    std::int32_t character = 0;              // Unicode character it was drawn from
    std::vector<float> vertices;             // x, y pairs in the cell -1..1
    std::vector<unsigned char> triangles;    // three vertex indexes each, clockwise
    std::vector<unsigned char> contourEnds;  // last vertex of each contour, ascending
    double inkCentreX = 0;                   // font units: x of the ink box centre (the origin)
    double tolerance = 0;                    // flattening tolerance used (as GlfOptions')
    bool simplified = false;                 // tolerance was raised to fit the byte limits
    int droppedContours = 0;                 // smallest contours left out to fit them
    double droppedInk = 0;                   // share of the glyph's ink those contours held
    int zeroAreaTriangles = 0;               // triangles over collinear points
    int crossingPoints = 0;                  // vertices added where edges cross or touch
};

struct GlfFont {
    std::string name;
    int unitsPerEm = 0;
    double scale = 0;    // cell units per font unit, the same for every glyph
    double centreY = 0;  // font units: the height placed at y = 0 (baseline at -centreY*scale)
    // What set the scale: the widest glyph's width (widestCode) or the height from the lowest
    // ink (bottomCode) to the highest (topCode).
    bool scaleByWidth = false;
    int widestCode = 0, topCode = 0, bottomCode = 0;
    std::vector<GlfGlyph> glyphs;    // ascending codes
    std::vector<std::string> notes;  // codes left out, glyphs retried, and why
    std::vector<int> leftOut;        // codes with an inked source glyph that got no glyph
    std::vector<int> failedLoads;    // codes whose source glyph FreeType could not load
    int above127 = 0;                // requested codes above 127 ...
    int missingAbove127 = 0;         // ... and those of them the face has no glyph for
};

// The character codes a converted font covers: every code 1..255 that the code page defines as
// a character other than a control or a space (33..126 and 161..255 in ISO-8859-1).
std::vector<int> glfCharacterCodes(const CodePage& page = codepageLatin1());

// The codes of glfCharacterCodes(options.codePage) that options.chosen keeps.
std::vector<int> glfRequestedCodes(const GlfOptions& options);

// Reads a list of codes such as "33-126,161-255" (decimal or 0x hexadecimal numbers 1..255,
// ranges low-high, separated by commas) into `chosen`: the listed codes true, all others false.
// Returns false with a one-line reason in `error` for anything else.
bool glfParseCodes(const char* text, std::array<bool, CODEPAGE_BYTES>* chosen, std::string* error);

// Reads the font at `path` and converts every glyph of glfRequestedCodes(options) it has. A glyph
// that cannot be made to fit the byte limits, or whose outline FreeType cannot read, leaves its
// code without a glyph, with a note. Returns false with a one-line reason in `error` when the font
// cannot be read or yields no glyph at all.
bool glfConvertFont(const char* path, const GlfOptions& options, GlfFont* font, std::string* error);

// The bytes of the ".glf" file for `font`.
std::vector<unsigned char> glfEncodeFont(const GlfFont& font);

#endif
