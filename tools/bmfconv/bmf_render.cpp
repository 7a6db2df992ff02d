// bmf_render.cpp - glyph rendering through FreeType.
#include "bmf_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <cstring>

// Turns a font file into one coverage bitmap per character code, plus the extents for a shared
// cell height. bmfRenderFont maps each code through bmfSourceCharacter, where 0 means no glyph,
// loads the glyph into the face's single slot, and has takeGlyph copy it before the next load
// overwrites it. Ascent and descent start from the font's metrics and only grow.
std::int32_t bmfSourceCharacter(const CodePage& page, int code) {
    if (code < 0 || code >= BMF_CODES || code >= CODEPAGE_BYTES) return 0;
    const std::int32_t character = page.character[code];
    if (character == CODEPAGE_UNDEFINED || codepageIsControl(character)) return 0;
    return character;
}

namespace {

// Copies the rendered glyph in `slot` into `g` and widens the cell extents for it.
void takeGlyph(FT_GlyphSlot slot, BmfGlyph& g, BmfRendering* out) {
    g.present = true;
    // Advances come in 1/64 pixel, so adding 32 before the shift rounds to nearest: 800 (12.5
    // pixels) becomes 13.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.inkWidth = static_cast<int>(slot->bitmap.width);
    g.inkRows = static_cast<int>(slot->bitmap.rows);
    g.coverage.resize(static_cast<std::size_t>(g.inkWidth) * static_cast<std::size_t>(g.inkRows));
    // Rows are copied singly because pitch, the byte step between source rows, can differ from the
    // ink width.
    for (int r = 0; r < g.inkRows; ++r)
        std::memcpy(&g.coverage[static_cast<std::size_t>(r * g.inkWidth)],
                    slot->bitmap.buffer + static_cast<std::ptrdiff_t>(r) * slot->bitmap.pitch,
                    static_cast<std::size_t>(g.inkWidth));
    if (g.inkWidth && g.inkRows) {
        g.cellLeft = std::min(0, g.left);
        out->ascent = std::max(out->ascent, g.top);
        out->descent = std::max(out->descent, g.inkRows - g.top);
    }
    // The right edge is the farther of advance and ink: left -2, inkWidth 12 and advance 9 give 10
    // - (-2) = 12.
    g.cellWidth = std::max(g.advance, g.left + g.inkWidth) - g.cellLeft;
    if (g.cellWidth <= 0) g.cellWidth = 1;
}

}  // namespace

bool bmfRenderFont(const char* path, int pixelSize, const CodePage& page, BmfRendering* out,
                   std::string* error) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        *error = "FreeType could not start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, path, 0, &face)) {
        *error = "not a font FreeType can read";
        FT_Done_FreeType(library);
        return false;
    }
    bool ok = false;
    // Runs once; a break reaches the shared cleanup below with ok still false.
    do {
        if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) {
            *error = "the font has no scalable outlines";
            break;
        }
        // The cells span the font's ascender and descender, widened by any glyph that reaches
        // beyond them.
        out->glyphs.assign(BMF_CODES, BmfGlyph{});
        // Both extents round away from the baseline: ascender 1000 gives 16, and descender -250
        // shifts to -4, giving 4.
        out->ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        out->descent = static_cast<int>(-(face->size->metrics.descender >> 6));
        out->present = 0;
        for (int code = 0; code < BMF_CODES; ++code) {
            const std::int32_t character = bmfSourceCharacter(page, code);
            if (character == 0) continue;
            if (code > 127) ++out->above127;
            FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
            if (index == 0) {
                out->missing.push_back(code);
                if (code > 127) ++out->missingAbove127;
                continue;
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) {
                out->failed.push_back(code);
                continue;
            }
            FT_GlyphSlot slot = face->glyph;
            // takeGlyph reads one byte per pixel, so other pixel modes are skipped; an empty
            // bitmap passes, letting a space keep its advance.
            if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.rows) continue;
            takeGlyph(slot, out->glyphs[static_cast<std::size_t>(code)], out);
            ++out->present;
        }
        if (out->present == 0) {
            *error = "the font has no glyph for any " + page.name + " character";
            break;
        }
        // The names belong to the face, so they are copied before FT_Done_Face frees it.
        out->family = face->family_name ? face->family_name : "";
        out->style = face->style_name ? face->style_name : "";
        ok = true;
    } while (false);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
