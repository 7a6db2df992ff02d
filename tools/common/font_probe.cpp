// font_probe.cpp - a quick look at a font through FreeType before converting it.
#include "font_probe.h"

#include "codepage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Characters that draw nothing in any font, so having them proves nothing about the font.
bool isSpace(unsigned long c) {
    return c <= 0x10FFFF && codepageIsSpace(static_cast<std::int32_t>(c));
}

}  // namespace

ToolFontProblem toolProbeFont(const char* path, const std::vector<unsigned long>& characters,
                              const char* charset, std::string* reason) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        *reason = "FreeType could not start";
        return ToolFontProblem::NotAFont;
    }
    FT_Face face;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        FT_Done_FreeType(library);
        *reason = "not a font FreeType can read";
        return ToolFontProblem::NotAFont;
    }
    ToolFontProblem problem = ToolFontProblem::None;
    if (!FT_IS_SCALABLE(face)) {
        *reason = "the font has no scalable outlines";
        problem = ToolFontProblem::NoOutlines;
    } else {
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);  // else FreeType's own pick stays
        int mapped = 0, loaded = 0;
        for (unsigned long c : characters) {
            if (isSpace(c)) continue;
            const FT_UInt index = FT_Get_Char_Index(face, c);
            if (index == 0) continue;
            ++mapped;
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                face->glyph->outline.n_points > 0) {
                ++loaded;
                break;  // one good glyph is enough to go on
            }
        }
        if (mapped == 0) {
            *reason = std::string("the font has no glyph for any ") + charset + " character";
            problem = ToolFontProblem::NoCharacters;
        } else if (loaded == 0) {
            *reason = "none of the font's " + std::to_string(mapped) + " glyphs for " + charset +
                      " characters loads with an outline; the font is damaged";
            problem = ToolFontProblem::NoGlyphLoads;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return problem;
}
