// font_probe.h - tells, before a converter starts, whether a font file can give it anything:
// a file FreeType cannot read, a font without outlines, a font with none of the wanted
// characters and a font whose glyphs all fail to load each get their own reason.
#ifndef QUILLBROOK_TOOLS_FONT_PROBE_H
#define QUILLBROOK_TOOLS_FONT_PROBE_H

#include <string>
#include <vector>

enum class ToolFontProblem {
    None,
    NotAFont,      // FreeType cannot open it
    NoOutlines,    // no scalable outlines (a bitmap-only font)
    NoCharacters,  // none of the wanted characters (spaces aside) maps to a glyph
    NoGlyphLoads,  // characters map to glyphs, but not one loads with an outline
};

// Opens the font at `path` and looks up each of `characters` (Unicode). `charset` names the set
// in the reason, e.g. "ISO-8859-1". Returns ToolFontProblem::None when at least one glyph loads
// with ink; otherwise the problem, with a one-line reason in `reason`.
ToolFontProblem toolProbeFont(const char* path, const std::vector<unsigned long>& characters,
                              const char* charset, std::string* reason);

#endif
