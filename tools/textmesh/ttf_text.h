// ttf_text.h - UTF-8 text in TrueType/OpenType fonts (files or fontconfig names, as a fallback
// chain) laid out by the text engine, and its glyph outlines made into one closed solid per line
// (text_shape.h): glyphs that touch or overlap (joined Arabic letters, marks on their bases,
// negative letter spacing) united, finished as asked.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_TTF_TEXT_H
#define QUILLBROOK_TOOLS_TEXTMESH_TTF_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "mesh_repair.h"
#include "mesh_write.h"
#include "text_shape.h"
#include "missing_glyph.h"

// One font of the chain: a file, or a fontconfig name or pattern.
struct TtfFont {
    std::string text;
    bool isFile;
};

struct TtfTextOptions {
    std::vector<TtfFont> fonts;  // first choice first
    float size = 10.0f;          // output units per em
    float depth = 2.0f;          // output units
    float width = 0.0f;          // wrap width; 0: only at line feeds
    int align = 0;               // TFONT_ALIGN_*
    int direction = 0;           // TFONT_DIRECTION_*
    float lineSpacing = 1.0f;
    float letterSpacing = 0.0f;
    float advanceScale = 1.0f;   // factor on each shaped advance, kerning included
    std::string language;        // empty: none
    float tolerance = 0.02f;     // output units
    MissingPolicy missing = MissingPolicy::gap;
    TextFinish finish;           // outset, bevel or rounding, plate, hole, engraving
};

// How the run ended; `what` and `path` then say it in the tools' words.
enum class TtfTextResult {
    ok,
    fontFailed,   // a font of the chain could not be opened or found ("cannot load font")
    missing,      // --missing=fail and characters without a glyph
    noGlyph,      // nothing of the text draws
    notClosed,    // a face could not be triangulated cleanly
    unfinished,   // the finish cannot be made on this text (a bevel wider than every stroke, a
                  // plate's corner radius too large)
    failed,       // the engine refused the text or ran out of memory
};

struct TtfTextOutcome {
    TtfTextResult result = TtfTextResult::failed;
    std::string path;    // the font or name the failure is about
    std::string reason;  // the reason, for the one-line message
    std::vector<std::uint32_t> missing;  // characters no font of the chain has, in text order
    std::size_t lines = 0;
    // Byte offsets of the clusters of glyphs a bevel or rounding left without a top face (they
    // keep a flat top at the slope's foot), in glyph order.
    std::vector<unsigned int> flattened;
    float blockLeft = 0.0f, blockRight = 0.0f;  // the lines' advance box in x, output units
    double gridStep = 0.0;  // the solids' x and y are whole numbers of this step (text_shape.h)
};

// Where the origin lies against the text, as OpenSCAD's text() puts it: x against the lines'
// advance box, y against the text's extent above and below the first baseline.
enum class TtfHalign { left, center, right };
enum class TtfValign { baseline, top, center, bottom };

// Lays out and meshes `text` (UTF-8, line feeds between lines) into `objects`, one closed and
// outward solid per line that draws anything, in line order, named by the line's text: the
// first line's baseline on y = 0, lines from x = 0 as the engine aligns them, the back face at
// z = 0 and the front at z = depth.
TtfTextOutcome ttfTextMesh(const TtfTextOptions& options, const std::string& text,
                           std::vector<MeshObject>* objects);

// Moves the objects of a ttfTextMesh run so that the origin lies where `halign` and `valign`
// say. The extents above and below the baseline are the objects' own, taken at `layoutScale`
// of their size as the advances are (so that top, center and bottom land where a layout made
// at that scale puts them); left, center and right use the outcome's advance box. The move is
// rounded to whole grid steps (half a step at most, a ten-thousandth of a millimetre for a text
// a metre long), so that it is exact in float wherever the text stays within the grid's span.
// Returns true when every coordinate moved exactly: no two points can have merged and every
// face keeps its shape, so the solids' closing checks still hold; false when some point may
// have rounded (the caller checks again).
bool ttfPlaceOrigin(const TtfTextOutcome& outcome, TtfHalign halign, TtfValign valign,
                    double layoutScale, std::vector<MeshObject>* objects);

#endif
