// font_probe.cpp - a quick look at a font through FreeType before converting it.
#include "font_probe.h"

#include "codepage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Characters that draw nothing in any font, so having them proves nothing about the font.
bool isSpace(unsigned long c) {
    // The range is tested before the cast, which could turn a larger value into some other
    // character.
    return c <= 0x10FFFF && codepageIsSpace(static_cast<std::int32_t>(c));
}

// Failures named in a message before "and N more".
constexpr size_t NAMED_FAILURES = 8;

}  // namespace

// An empty result means that there is nothing to report, and main tests for it. With 10 failures,
// eight are named and "and 2 more" follows.
std::string toolDescribeFailures(const ToolFontCensus& census, const char* charset) {
    if (census.failed.empty()) return "";
    std::string text = std::to_string(census.failed.size()) + " of " +
                       std::to_string(census.wanted) + " wanted " + charset +
                       " characters have glyphs that do not load:";
    for (size_t i = 0; i < census.failed.size() && i < NAMED_FAILURES; ++i)
        text += (i ? ", " : " ") +
                codepageDescribe(static_cast<std::int32_t>(census.failed[i] & 0x1FFFFF));
    if (census.failed.size() > NAMED_FAILURES)
        text += " and " + std::to_string(census.failed.size() - NAMED_FAILURES) + " more";
    return text;
}

// *reason is written only when the result is not None. The counts are useful even then: main
// reports the few failures that were not enough to reject the font.
ToolFontProblem toolProbeFont(const char* path, const std::vector<unsigned long>& characters,
                              const char* charset, std::string* reason, ToolFontCensus* census) {
    ToolFontCensus counts;
    // Cleared at once, so the early returns below leave zero counts instead of old ones; census
    // may be null.
    if (census) *census = counts;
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
        int loaded = 0;
        for (unsigned long c : characters) {
            if (isSpace(c)) continue;
            ++counts.wanted;
            const FT_UInt index = FT_Get_Char_Index(face, c);
            // Index 0 is FreeType's answer for a character the font does not map. It stays in
            // wanted but is no failure.
            if (index == 0) continue;
            ++counts.mapped;
            // Loading in font units without hinting needs no pixel size to be set first, so the
            // probe does not depend on --size.
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
                counts.failed.push_back(c);
                continue;
            }
            // A glyph that loads without any outline points counts as neither loaded nor failed,
            // so mapped can exceed the sum of the two.
            if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0)
                ++loaded;
        }
        // The order matters: with nothing mapped, loaded is 0 too, and the next test would call a
        // font damaged that merely lacks these characters.
        if (counts.mapped == 0) {
            *reason = std::string("the font has no glyph for any ") + charset + " character";
            problem = ToolFontProblem::NoCharacters;
        } else if (loaded == 0) {
            *reason = "none of the font's " + std::to_string(counts.mapped) + " glyphs for " +
                      charset + " characters loads with an outline; the font is damaged";
            problem = ToolFontProblem::NoGlyphLoads;
        } else if (static_cast<double>(counts.failed.size()) >
                   TOOL_MAX_FAILED_SHARE * static_cast<double>(counts.wanted)) {
            *reason = toolDescribeFailures(counts, charset) +
                      "; more than a tenth, so the font is taken as damaged";
            problem = ToolFontProblem::ManyGlyphsFail;
        }
    }
    // The face goes first because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (census) *census = counts;
    return problem;
}
