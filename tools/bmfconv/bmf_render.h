// bmf_render.h - renders the glyphs of a TrueType/OpenType font with FreeType into coverage
// bitmaps, one per character code, and measures the cells they need.
#ifndef QUILLBROOK_TOOLS_BMF_RENDER_H
#define QUILLBROOK_TOOLS_BMF_RENDER_H

#include "codepage.h"

#include <cstdint>
#include <string>
#include <vector>

// Character codes of a bitmap font.
constexpr int BMF_CODES = 256;

struct BmfGlyph {
    bool present = false;
    int advance = 0;        // pixels
    int left = 0, top = 0;  // ink origin relative to the pen position and the baseline
    int inkWidth = 0, inkRows = 0;
    std::vector<unsigned char> coverage;  // inkRows rows of inkWidth, top row first
    int cellLeft = 0, cellWidth = 0;      // cell extent relative to the pen position
    int atlasX = 0, atlasY = 0;           // cell's bottom-left corner in the picture
};

struct BmfRendering {
    std::vector<BmfGlyph> glyphs;  // BMF_CODES entries, indexed by code
    int ascent = 0, descent = 0;   // pixels above and below the shared baseline
    int present = 0;               // glyphs rendered
    std::vector<int> missing;      // codes whose character the font has no glyph for
    std::vector<int> failed;       // codes whose glyph FreeType could not load or render
    int above127 = 0;              // codes above 127 that stand for a character ...
    int missingAbove127 = 0;       // ... and those of them the font has no glyph for
    std::string family, style;     // from the font, may be empty
};

// The Unicode character drawn for code `code`: the character the code means in the code page,
// or 0 when the code gets no glyph (control characters, codes the page leaves undefined).
std::int32_t bmfSourceCharacter(const CodePage& page, int code);

// Renders the glyph of every code of the code page at `pixelSize` from the font file at `path`.
// Returns false with a one-line reason (without the path) when the font cannot be opened or
// yields no glyph.
bool bmfRenderFont(const char* path, int pixelSize, const CodePage& page, BmfRendering* out,
                   std::string* error);

#endif
