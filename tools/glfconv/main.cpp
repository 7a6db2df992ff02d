// glfconv - converts a TrueType or OpenType font into a ".glf" vector font.
//
// Code c of the font gets the glyph of the character c means in the 8-bit code page named by
// --encoding (any iconv knows; default ISO-8859-1, where that is U+00c). The codes of
// glfCharacterCodes(), those that stand for a character other than a control or a space
// (33..126 and 161..255 in ISO-8859-1), are flattened, triangulated and scaled into the cell
// -1..1 with one scale and baseline for the whole font, each glyph's origin at the centre of its
// ink box. The tolerance is in cell units of a cell that the font's height fills (default
// 0.00125, a quarter pixel where the height spans 400 pixels), so one wide glyph that shrinks the
// whole font into the cell takes no detail from the others. A glyph that cannot be made to fit a
// record loses its smallest contours or, failing that, its code is left without a glyph; either
// is said in the summary. A summary goes to standard output, errors to standard error.
#include "glf_convert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "font_probe.h"
#include "tool_args.h"
#include "tool_cli.h"
#include "tool_output.h"

namespace {

const ToolInfo kTool = {
    "glfconv",
    "usage: glfconv [options] FONT OUTPUT.glf\n"
    "Converts a TrueType/OpenType font into a \".glf\" vector font: code c gets the glyph of the\n"
    "character c means in the code page (ISO-8859-1: codes 33-126, 161-255).\n"
    "  --name TEXT      the font's name field, at most 96 bytes (default: family and style)\n"
    "  --tolerance T    flattening tolerance from 0.000001 to 0.1, in cell units of a cell\n"
    "                   the font's height fills (default 0.00125: a quarter pixel where the\n"
    "                   height spans 400 pixels)\n"
    "  --codes LIST     convert only these codes, e.g. 33-126,161-255 or 1-174,176-255 to\n"
    "                   leave out 175 (numbers 1-255, decimal or 0x hex; default all)\n"
    "  --encoding NAME  the 8-bit code page of the codes (any iconv knows, e.g. CP1251,\n"
    "                   KOI8-R, ISO-8859-7; default ISO-8859-1)\n"
    "  --quiet          print no summary\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "A glyph too complex for a record (255 vertices and triangles) loses its smallest contours\n"
    "while they hold at most 2% of its ink; otherwise its code gets no glyph. Both are noted.\n"
    "When more than a tenth of the requested codes have glyphs that fail to load, the font is\n"
    "taken as damaged and nothing is written.\n"
    "An option's value may also follow an '=' (--tolerance=0.002); \"--\" ends the options.\n"
    "OUTPUT \"-\" writes to standard output. Exit status: 0 done, 1 an input or output failed,\n"
    "2 bad command line.\n"};

enum { OPTION_NAME, OPTION_TOLERANCE, OPTION_CODES, OPTION_ENCODING, OPTION_QUIET };

const char* const kToleranceProblem =
    "the tolerance must be a number from 0.000001 to 0.1 cell units";

const ToolOption kOptions[] = {
    {OPTION_NAME, "--name", 0, "--name needs a text"},
    {OPTION_TOLERANCE, "--tolerance", 0, kToleranceProblem},
    {OPTION_CODES, "--codes", 0, "--codes needs a list such as 33-126,161-255"},
    {OPTION_ENCODING, "--encoding", 0, "--encoding needs the name of a code page"},
    {OPTION_QUIET, "--quiet", 0, nullptr},
};

// Code 65 gives "65 'A'", code 233 just "233": from 127 up the number stands alone, since the
// character depends on the code page and a lone high byte is not valid UTF-8 on a terminal.
std::string glyphLabel(int code) {
    char text[32];
    if (code < 127)
        std::snprintf(text, sizeof text, "%d '%c'", code, code);
    else
        std::snprintf(text, sizeof text, "%d", code);
    return text;
}

// "code 175 (U+2015 '―')", or "code 65 'A'" where the code is its own character.
std::string codeWithCharacter(const CodePage& page, int code) {
    const std::int32_t character = page.character[code];
    if (character == code && code < 127) return "code " + glyphLabel(code);
    return "code " + std::to_string(code) + " (" + codepageDescribe(character) + ")";
}

void printSummary(std::FILE* out, const GlfFont& font, const CodePage& page, size_t bytes,
                  const std::string& failures) {
    std::fprintf(out,
                 "font \"%s\": %zu glyphs, %zu bytes, scale %.9g cell units per font unit "
                 "(%d units per em), baseline at y = %.6f\n",
                 font.name.c_str(), font.glyphs.size(), bytes, font.scale, font.unitsPerEm,
                 -font.centreY * font.scale);
    if (font.scaleByWidth)
        std::fprintf(out,
                     "scale set by: the width of %s, the widest glyph (--codes can leave it out "
                     "for larger glyphs)\n",
                     codeWithCharacter(page, font.widestCode).c_str());
    else
        std::fprintf(out, "scale set by: the height from the bottom of %s to the top of %s\n",
                     codeWithCharacter(page, font.bottomCode).c_str(),
                     codeWithCharacter(page, font.topCode).c_str());
    const GlfGlyph *mostV = nullptr, *mostT = nullptr, *mostK = nullptr;
    int zeroArea = 0, crossings = 0;
    std::string crossed, simplified;
    for (const GlfGlyph& g : font.glyphs) {
        if (!mostV || g.vertices.size() > mostV->vertices.size()) mostV = &g;
        if (!mostT || g.triangles.size() > mostT->triangles.size()) mostT = &g;
        if (!mostK || g.contourEnds.size() > mostK->contourEnds.size()) mostK = &g;
        zeroArea += g.zeroAreaTriangles;
        crossings += g.crossingPoints;
        if (g.crossingPoints > 0)
            crossed += " " + glyphLabel(g.code) + " (+" + std::to_string(g.crossingPoints) + ")";
        if (g.simplified) {
            char text[96];
            std::snprintf(text, sizeof text, " %s (tolerance %.6g)", glyphLabel(g.code).c_str(),
                          g.tolerance);
            simplified += text;
        }
    }
    if (mostV)
        std::fprintf(out, "largest: V %zu (%s), T %zu (%s), K %zu (%s)\n",
                     mostV->vertices.size() / 2, glyphLabel(mostV->code).c_str(),
                     mostT->triangles.size() / 3, glyphLabel(mostT->code).c_str(),
                     mostK->contourEnds.size(), glyphLabel(mostK->code).c_str());
    std::fprintf(out, "zero-area triangles: %d\n", zeroArea);
    std::fprintf(out, "crossing points added: %d%s\n", crossings, crossed.c_str());
    std::fprintf(out, "simplified: %s\n", simplified.empty() ? "none" : simplified.c_str() + 1);
    std::string leftOut;
    for (int code : font.leftOut) leftOut += " " + glyphLabel(code);
    std::fprintf(out, "left out: %s\n", leftOut.empty() ? "none" : leftOut.c_str() + 1);
    if (!failures.empty()) std::fprintf(out, "%s\n", failures.c_str());
    if (2 * font.missingAbove127 > font.above127)
        std::fprintf(out, "%d of %d codes of %s above 127 have no glyph in this face\n",
                     font.missingAbove127, font.above127, page.name.c_str());
    for (const std::string& note : font.notes) std::fprintf(out, "note: %s\n", note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ToolCommandLine line;
    if (int status = toolReadCommandLine(kTool, kOptions, argc, argv, &line); status >= 0)
        return status;
    GlfOptions options;
    bool quiet = false;
    for (const ToolArgument& given : line.options) {
        switch (given.id) {
            case OPTION_NAME:
                options.name = given.value;
                if (options.name.size() > static_cast<size_t>(GLF_NAME_BYTES))
                    return toolUsageError(kTool, "the font name is longer than " +
                                                     std::to_string(GLF_NAME_BYTES) + " bytes");
                break;
            case OPTION_TOLERANCE:
                if (!toolParseReal(given.value, 0.0, GLF_MAX_TOLERANCE, &options.tolerance) ||
                    options.tolerance < GLF_MIN_TOLERANCE)
                    return toolUsageError(kTool, kToleranceProblem);
                break;
            case OPTION_CODES: {
                std::string error;
                if (!glfParseCodes(given.value, &options.chosen, &error))
                    return toolUsageError(kTool, error);
                break;
            }
            case OPTION_ENCODING: {
                std::string error;
                if (!codepageLoad(given.value, &options.codePage, &error))
                    return toolUsageError(kTool, error);
                break;
            }
            case OPTION_QUIET: quiet = true; break;
        }
    }
    if (line.operands.size() > 2) return toolUsageError(kTool, "too many arguments");
    if (line.operands.size() < 2) return toolUsageError(kTool, "needs a FONT and an OUTPUT");
    const char* input = line.operands[0];
    const char* output = line.operands[1];

    std::string reason;
    if (!toolCheckInput(input, &reason))
        return toolFailure(kTool, "cannot read font", input, reason);
    if (toolOutputIsInput(output, input))
        return toolFailure(kTool, "cannot write font", output, "is the input file");
    std::vector<unsigned long> characters;
    for (int code : glfRequestedCodes(options))
        characters.push_back(static_cast<unsigned long>(options.codePage.character[code]));
    ToolFontCensus census;
    switch (toolProbeFont(input, characters, options.codePage.name.c_str(), &reason, &census)) {
        case ToolFontProblem::None: break;
        case ToolFontProblem::NotAFont:
        case ToolFontProblem::NoOutlines:
            return toolFailure(kTool, "cannot read font", input, reason);
        case ToolFontProblem::NoCharacters:
        case ToolFontProblem::NoGlyphLoads:
        case ToolFontProblem::ManyGlyphsFail:
            return toolFailure(kTool, "cannot convert font", input, reason);
    }

    GlfFont font;
    if (!glfConvertFont(input, options, &font, &reason))
        return toolFailure(kTool, "cannot convert font", input, reason);
    const std::vector<unsigned char> bytes = glfEncodeFont(font);
    if (!toolWriteOutput(output, bytes.data(), bytes.size(), &reason))
        return toolFailure(kTool, "cannot write font", output, reason);
    if (!quiet)
        printSummary(toolSummaryStream(output), font, options.codePage, bytes.size(),
                     toolDescribeFailures(census, options.codePage.name.c_str()));
    return TOOL_EXIT_OK;
}
