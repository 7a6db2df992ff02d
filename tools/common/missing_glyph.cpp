// missing_glyph.cpp - characters without a glyph: found, named, and given a gap or a box.
#include "missing_glyph.h"

#include <algorithm>

namespace {

// Codes a box prefers to take its size from: a digit's and a capital's cells are what a reader
// expects a character to fill.
constexpr unsigned char STAND_IN_PREFERRED[] = {'0', 'H', 'N', 'n', 'o'};

// A code that draws nothing and that the character grid keeps as a blank cell where it can
// (33..127), else one it skips, else a space: the gap for a character the code page lacks.
unsigned char blankCode(const FontCoverage& font) {
    for (int c = 33; c < CODEPAGE_BYTES; ++c)
        if (!font.glyph[c]) return static_cast<unsigned char>(c);
    for (int c = 1; c < 32; ++c)
        if (c != '\n' && !font.glyph[c]) return static_cast<unsigned char>(c);
    return ' ';
}

void remember(std::int32_t character, bool inCodePage, MissingText* out) {
    for (std::int32_t seen : out->missing)
        if (seen == character) return;
    out->missing.push_back(character);
    out->inCodePage.push_back(inCodePage);
}

}  // namespace

bool missingParsePolicy(const std::string& text, MissingPolicy* policy) {
    if (text == "gap")
        *policy = MissingPolicy::gap;
    else if (text == "box")
        *policy = MissingPolicy::box;
    else if (text == "fail")
        *policy = MissingPolicy::fail;
    else
        return false;
    return true;
}

int missingStandIn(const FontCoverage& font) {
    for (unsigned char c : STAND_IN_PREFERRED)
        if (font.glyph[c]) return c;
    std::vector<std::pair<float, int>> widths;
    for (int c = 0; c < CODEPAGE_BYTES; ++c)
        if (font.glyph[c]) widths.emplace_back(font.width[c], c);
    if (widths.empty()) return -1;
    std::sort(widths.begin(), widths.end());
    return widths[widths.size() / 2].second;
}

bool missingValidUtf8(const std::string& text, std::string* error) {
    std::size_t at = 0;
    while (at < text.size())
        if (codepageNextUtf8(text, &at) < 0) {
            *error = "the text is not valid UTF-8 (byte " + std::to_string(at + 1) + ")";
            return false;
        }
    return true;
}

bool missingEncodeText(const CodePage& page, const std::string& utf8, const FontCoverage& font,
                       MissingPolicy policy, MissingText* out, std::string* error) {
    if (!missingValidUtf8(utf8, error)) return false;
    MissingText result;
    const int standIn = missingStandIn(font);
    const unsigned char blank = blankCode(font);
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::int32_t c = codepageNextUtf8(utf8, &at);
        const int code = codepageByteOf(page, c);
        const bool layoutsOwn = codepageIsSpace(c) || codepageIsControl(c);
        if (code < 0 && layoutsOwn) {
            // A space the code page lacks is still a space; a control code it lacks means nothing.
            if (codepageIsSpace(c)) {
                result.codes.push_back(' ');
                result.gapCodes.push_back(' ');
                result.boxed.push_back(false);
            }
            continue;
        }
        if (layoutsOwn || (code >= 0 && font.glyph[code])) {
            result.codes.push_back(static_cast<char>(code));
            result.gapCodes.push_back(static_cast<char>(code));
            result.boxed.push_back(false);
            continue;
        }
        remember(c, code >= 0, &result);
        const bool boxed = policy == MissingPolicy::box && standIn >= 0;
        const char gap = static_cast<char>(code >= 0 ? code : blank);
        result.codes.push_back(boxed ? static_cast<char>(standIn) : gap);
        result.gapCodes.push_back(gap);
        result.boxed.push_back(boxed);
    }
    *out = result;
    return true;
}

void missingReport(const char* tool, const CodePage& page, const MissingText& text,
                   std::FILE* stream) {
    for (std::size_t i = 0; i < text.missing.size(); ++i) {
        std::string quoted = "'";
        codepageAppendUtf8(&quoted, text.missing[i]);
        quoted += "'";
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(text.missing[i]));
        if (text.inCodePage[i])
            std::fprintf(stream, "%s: %s (%s) has no glyph in this font\n", tool, quoted.c_str(),
                         code);
        else
            std::fprintf(stream, "%s: %s (%s) has no glyph in this font: %s has no code for it\n",
                         tool, quoted.c_str(), code, page.name.c_str());
    }
}

MissingBox missingBoxFrame(float minX, float minY, float maxX, float maxY) {
    // A stroke of a tenth of the shorter side reads as a box at any size and leaves a clear hole.
    const float stroke = 0.1f * std::min(maxX - minX, maxY - minY);
    MissingBox box;
    const float outer[8] = {minX, minY, maxX, minY, maxX, maxY, minX, maxY};
    const float inner[8] = {minX + stroke, minY + stroke, maxX - stroke, minY + stroke,
                            maxX - stroke, maxY - stroke, minX + stroke, maxY - stroke};
    std::copy(outer, outer + 8, box.outer);
    std::copy(inner, inner + 8, box.inner);
    return box;
}

void missingBoxSolid(const MissingBox& box, float z0, float z1, std::vector<float>* soup) {
    const auto triangle = [soup](const float* a, float za, const float* b, float zb,
                                 const float* c, float zc) {
        soup->insert(soup->end(), {a[0], a[1], za, b[0], b[1], zb, c[0], c[1], zc});
    };
    for (int k = 0; k < 4; ++k) {
        const float* o0 = box.outer + 2 * k;
        const float* o1 = box.outer + 2 * ((k + 1) % 4);
        const float* i0 = box.inner + 2 * k;
        const float* i1 = box.inner + 2 * ((k + 1) % 4);
        // Front (z1) counter-clockwise from +z, back (z0) the other way round.
        triangle(o0, z1, o1, z1, i1, z1);
        triangle(o0, z1, i1, z1, i0, z1);
        triangle(o0, z0, i1, z0, o1, z0);
        triangle(o0, z0, i0, z0, i1, z0);
        // The outer wall faces away from the box, the inner wall into its hole.
        triangle(o0, z0, o1, z0, o1, z1);
        triangle(o0, z0, o1, z1, o0, z1);
        triangle(i1, z0, i0, z0, i0, z1);
        triangle(i1, z0, i0, z1, i1, z1);
    }
}
