// missing_glyph.h - the characters of a text that a font cannot draw: found while the text is
// encoded into the font's code page, named on standard error, and left as a gap, stood in for by
// a hollow box, or refused, as the user chose.
#ifndef QUILLBROOK_TOOLS_MISSING_GLYPH_H
#define QUILLBROOK_TOOLS_MISSING_GLYPH_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codepage.h"

enum class MissingPolicy {
    gap,   // draw the text as the library does: no ink where the glyph is missing
    box,   // draw a hollow box in its place
    fail,  // write nothing, exit 1
};

// The option's help lines, a literal to join into the tools' usage texts.
#define MISSING_OPTION_HELP                                                                     \
    "  --missing=POLICY a character the font has no glyph for (or the code page no code for)\n" \
    "                   is named on standard error, then left as a gap (gap, the default),\n"   \
    "                   drawn as a hollow box (box) or refused: exit 1, nothing written (fail)\n"

// "gap", "box" or "fail". Returns false, `policy` untouched, for anything else.
bool missingParsePolicy(const std::string& text, MissingPolicy* policy);

// What a loaded font can draw, filled in by the tool from the font library.
struct FontCoverage {
    bool glyph[CODEPAGE_BYTES];  // the code draws some ink
    float width[CODEPAGE_BYTES];  // the glyph's width in the font's units, for choosing a stand-in
};

// The code whose glyph a box takes the place and the size of: a capital or a digit when the font
// has one, else the glyph of median width. -1 when the font draws nothing at all.
int missingStandIn(const FontCoverage& font);

// A UTF-8 text as the bytes the drawers take, with what it lacks.
struct MissingText {
    std::string codes;  // one byte per character (spaces and control codes as they are)
    // Per byte of `codes`: a box is to be drawn there instead of the glyph. Only under the box
    // policy; the byte is then the stand-in's code, so that the text is laid out as if a glyph
    // of that size stood there.
    std::vector<bool> boxed;
    // The same text as the gap policy gives it, for drawings that cannot take a box.
    std::string gapCodes;
    // Each character without a glyph, once, in the order of first appearance, and whether the
    // code page has a code for it.
    std::vector<std::int32_t> missing;
    std::vector<bool> inCodePage;
};

// Returns false with a reason ("not valid UTF-8 (byte N)") for a text that is not strict UTF-8.
bool missingValidUtf8(const std::string& text, std::string* error);

// Encodes `utf8` into `page` for a font with `font`'s glyphs. A character is missing when the
// code page has no code for it or the font no glyph at that code; spaces and control codes are
// never missing (the layout gives them their own meaning), and a space the code page lacks
// becomes code 32. Under the gap and fail policies a missing character keeps its code, or takes
// one without a glyph (a gap, as the drawers leave for any code without a glyph) when the code
// page has none; under the box policy it takes the stand-in's code and is marked in `boxed`.
// Returns false with a reason in `error` only for a text that is not valid UTF-8.
bool missingEncodeText(const CodePage& page, const std::string& utf8, const FontCoverage& font,
                       MissingPolicy policy, MissingText* out, std::string* error);

// Prints "TOOL: 'Ö' (U+00D6) has no glyph in this font" on `stream` for each missing character
// (with the code page named when it is the code page that lacks it).
void missingReport(const char* tool, const CodePage& page, const MissingText& text,
                   std::FILE* stream);

// A box frame in the glyph cell: the outer rectangle of the stand-in's extents and an inner one
// a stroke's width inside it, each corner (x, y) counter-clockwise from the lower left.
struct MissingBox {
    float outer[8];
    float inner[8];
};
MissingBox missingBoxFrame(float minX, float minY, float maxX, float maxY);

// The frame as a closed solid between z = z0 and z = z1 (z0 < z1): 32 triangles, 9 floats
// each, wound counter-clockwise seen from outside, appended to `soup`.
void missingBoxSolid(const MissingBox& box, float z0, float z1, std::vector<float>* soup);

#endif
