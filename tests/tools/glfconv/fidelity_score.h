// fidelity_score.h - how closely a converted font draws its source: each glyph drawn filled
// through the vector font library into a Mesa offscreen buffer at PIXELS_PER_UNIT pixels per cell
// unit, against FreeType's monochrome raster (no hinting) of the original outline at the same
// scale and position, compared by intersection over union.
#ifndef QUILLBROOK_TESTS_GLFCONV_FIDELITY_SCORE_H
#define QUILLBROOK_TESTS_GLFCONV_FIDELITY_SCORE_H

#include "glf_convert.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int FIDELITY_PIXELS_PER_UNIT = 256;

struct GlyphScore {
    int code;
    std::int32_t character;
    double iou;
};

// Loads `glfPath` (the file of `font`, converted from `fontPath`) through the library and scores
// every glyph of `font`. Returns the scores worst first, or false with a reason in `error`.
bool fidelityScoreFont(const char* fontPath, const GlfFont& font, const std::string& glfPath,
                       std::vector<GlyphScore>* scores, std::string* error);

// The middle score of a list sorted worst first (the upper middle for an even count).
double fidelityMedian(const std::vector<GlyphScore>& scores);

// "code 73 'I' 0.9524" or "code 178 (U+0406 'І') 0.9524" for the first `count` scores.
std::string fidelityWorst(const std::vector<GlyphScore>& scores, size_t count);

#endif
