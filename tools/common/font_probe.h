// font_probe.h - tells, before a converter starts, whether a font file can give it anything:
// a file FreeType cannot read, a font without outlines, a font with none of the wanted
// characters, a font whose glyphs all fail to load and a font where too many of them fail each
// get their own reason.
#ifndef QUILLBROOK_TOOLS_FONT_PROBE_H
#define QUILLBROOK_TOOLS_FONT_PROBE_H

#include <string>
#include <vector>

enum class ToolFontProblem {
    None,
    NotAFont,        // FreeType cannot open it
    NoOutlines,      // no scalable outlines (a bitmap-only font)
    NoCharacters,    // none of the wanted characters (spaces aside) maps to a glyph
    NoGlyphLoads,    // characters map to glyphs, but not one loads with an outline
    ManyGlyphsFail,  // more than TOOL_MAX_FAILED_SHARE of the wanted characters fail to load
};

// A healthy font loads every glyph its character map names. A few that fail are noted and the
// conversion goes on; more than this share of the wanted characters (spaces aside) means the
// font is damaged, and the converters write nothing. The converters' help says "a tenth".
constexpr double TOOL_MAX_FAILED_SHARE = 0.1;

struct ToolFontCensus {
    int wanted = 0;                     // characters looked up, spaces aside
    int mapped = 0;                     // of them, those the character map gives a glyph
    std::vector<unsigned long> failed;  // mapped, but FreeType reports an error loading the glyph
};

// Opens the font at `path` and looks up each of `characters` (Unicode). `charset` names the set
// in the reason, e.g. "ISO-8859-1". Returns ToolFontProblem::None when at least one glyph loads
// with ink and no more than TOOL_MAX_FAILED_SHARE fail; otherwise the problem, with a one-line
// reason in `reason`. `census`, when given, receives the counts either way.
ToolFontProblem toolProbeFont(const char* path, const std::vector<unsigned long>& characters,
                              const char* charset, std::string* reason,
                              ToolFontCensus* census = nullptr);

// "3 of 189 wanted ISO-8859-1 characters have glyphs that do not load: U+0041 'A', ...": the
// census's failures, the first few named. Empty when none failed.
std::string toolDescribeFailures(const ToolFontCensus& census, const char* charset);

#endif
