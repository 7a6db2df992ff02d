// glfconv - converts a TrueType or OpenType font into a ".glf" vector font.
//
// Code c of the font gets the glyph of the character c means in the 8-bit code page named by
// --encoding (any iconv knows; default ISO-8859-1, where that is U+00c). The codes of
// glfCharacterCodes(), those that stand for a character other than a control or a space
// (33..126 and 161..255 in ISO-8859-1), are flattened, triangulated and scaled into the cell
// -1..1 with one scale and baseline for the whole font, each glyph's origin at the centre of its
// ink box. The tolerance is in cell units (default 0.00125, a quarter pixel at 200 pixels per
// cell unit). A summary goes to standard output, errors to standard error.
#include "glf_convert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "font_probe.h"
#include "tool_cli.h"
#include "tool_output.h"

namespace {

// Turns the command line into a GlfOptions, probes the font, converts it and writes the encoded
// bytes, stopping at the first step that fails. Options are parsed first because the code page
// chosen there decides which characters the probe asks for. The conversion fills a GlfFont, which
// is encoded completely in memory before the output is written, so a failed conversion never
// reaches the output. The summary comes last, after a successful write, and takes its figures from
// that same GlfFont.
const ToolInfo kTool = {
    "glfconv",
    "usage: glfconv [options] FONT OUTPUT.glf\n"
    "Converts a TrueType/OpenType font into a \".glf\" vector font: code c gets the glyph of the\n"
    "character c means in the code page (ISO-8859-1: codes 33-126, 161-255).\n"
    "  --name TEXT      the font's name field, at most 96 bytes (default: family and style)\n"
    "  --tolerance T    flattening tolerance in cell units, above 0 and at most 0.1\n"
    "                   (default 0.00125: a quarter pixel at 200 pixels per cell unit)\n"
    "  --encoding NAME  the 8-bit code page of the codes (any iconv knows, e.g. CP1251,\n"
    "                   KOI8-R, ISO-8859-7; default ISO-8859-1)\n"
    "  --quiet          print no summary\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "OUTPUT \"-\" writes to standard output. Exit status: 0 done, 1 an input or output failed,\n"
    "2 bad command line.\n"};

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

// The printed baseline is height 0 after the shift by centreY and the scaling: centreY 700 at
// scale 0.001 prints -0.700000.
void printSummary(std::FILE* out, const GlfFont& font, size_t bytes) {
    std::fprintf(out,
                 "font \"%s\": %zu glyphs, %zu bytes, scale %.9g cell units per font unit "
                 "(%d units per em), baseline at y = %.6f\n",
                 font.name.c_str(), font.glyphs.size(), bytes, font.scale, font.unitsPerEm,
                 -font.centreY * font.scale);
    // These point into font.glyphs. The first glyph sets all three, so testing mostV alone covers
    // them later, and the strict comparisons keep the earliest glyph on a tie.
    const GlfGlyph *mostV = nullptr, *mostT = nullptr, *mostK = nullptr;
    int zeroArea = 0, crossings = 0;
    std::string crossed, simplified;
    for (const GlfGlyph& g : font.glyphs) {
        if (!mostV || g.vertices.size() > mostV->vertices.size()) mostV = &g;
        if (!mostT || g.triangles.size() > mostT->triangles.size()) mostT = &g;
        if (!mostK || g.contourEnds.size() > mostK->contourEnds.size()) mostK = &g;
        zeroArea += g.zeroAreaTriangles;
        crossings += g.crossingPoints;
        // Each entry brings its own leading space, so the list can follow the total directly: two
        // points added to code 65 print as "2 65 'A' (+2)".
        if (g.crossingPoints > 0)
            crossed += " " + glyphLabel(g.code) + " (+" + std::to_string(g.crossingPoints) + ")";
        if (g.simplified) {
            char text[96];
            std::snprintf(text, sizeof text, " %s (tolerance %.6g)", glyphLabel(g.code).c_str(),
                          g.tolerance);
            simplified += text;
        }
    }
    // Skipped for a font without glyphs. Vertices are stored as two numbers each and triangles as
    // three indices, hence the divisions: 12 stored coordinates are 6 vertices.
    if (mostV)
        std::fprintf(out, "largest: V %zu (%s), T %zu (%s), K %zu (%s)\n",
                     mostV->vertices.size() / 2, glyphLabel(mostV->code).c_str(),
                     mostT->triangles.size() / 3, glyphLabel(mostT->code).c_str(),
                     mostK->contourEnds.size(), glyphLabel(mostK->code).c_str());
    std::fprintf(out, "zero-area triangles: %d\n", zeroArea);
    std::fprintf(out, "crossing points added: %d%s\n", crossings, crossed.c_str());
    // Here the format already has a space before the list, so + 1 steps over the first entry's
    // own.
    std::fprintf(out, "simplified: %s\n", simplified.empty() ? "none" : simplified.c_str() + 1);
    for (const std::string& note : font.notes) std::fprintf(out, "note: %s\n", note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (toolAnswerInfoRequest(kTool, argc, argv)) return TOOL_EXIT_OK;
    const char* input = nullptr;
    const char* output = nullptr;
    GlfOptions options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only tells that another argument follows; that one is taken as the value even if it
        // looks like an option, so "--name --quiet" names the font "--quiet".
        const bool hasValue = i + 1 < argc;
        if (arg == "--name") {
            if (!hasValue) return toolUsageError(kTool, "--name needs a text");
            options.name = argv[++i];
            // The limit counts bytes, not characters, so an accented letter in UTF-8 uses two; a
            // name of exactly the limit passes.
            if (options.name.size() > static_cast<size_t>(GLF_NAME_BYTES))
                return toolUsageError(kTool, "the font name is longer than " +
                                                 std::to_string(GLF_NAME_BYTES) + " bytes");
        } else if (arg == "--tolerance") {
            // The order matters: argv[++i] is evaluated only once a value is known to exist.
            if (!hasValue || !toolParseReal(argv[++i], 0.0, 0.1, &options.tolerance))
                return toolUsageError(
                    kTool, "the tolerance must be a number above 0 and at most 0.1 cell units");
        } else if (arg == "--encoding") {
            std::string error;
            if (!hasValue) return toolUsageError(kTool, "--encoding needs the name of a code page");
            if (!codepageLoad(argv[++i], &options.codePage, &error))
                return toolUsageError(kTool, error);
        } else if (arg == "--quiet") {
            // A lone "-" is let through to the positional arguments because it is a valid OUTPUT.
            quiet = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return toolUsageError(kTool, "unknown option " + arg);
        } else if (!input) {
            input = argv[i];
        } else if (!output) {
            output = argv[i];
        } else {
            return toolUsageError(kTool, "too many arguments");
        }
    }
    if (!input || !output) return toolUsageError(kTool, "needs a FONT and an OUTPUT");

    std::string reason;
    if (!toolCheckInput(input, &reason))
        return toolFailure(kTool, "cannot read font", input, reason);
    // The probe is asked for Unicode characters, not codes: under CP1251, code 192 is looked up as
    // U+0410.
    std::vector<unsigned long> characters;
    for (int code : glfCharacterCodes(options.codePage))
        characters.push_back(static_cast<unsigned long>(options.codePage.character[code]));
    // Both groups end the run with the probe's reason; they differ only in whether the message
    // blames reading the font or converting it.
    switch (toolProbeFont(input, characters, options.codePage.name.c_str(), &reason)) {
        case ToolFontProblem::None: break;
        case ToolFontProblem::NotAFont:
        case ToolFontProblem::NoOutlines:
            return toolFailure(kTool, "cannot read font", input, reason);
        case ToolFontProblem::NoCharacters:
        case ToolFontProblem::NoGlyphLoads:
            return toolFailure(kTool, "cannot convert font", input, reason);
    }

    GlfFont font;
    if (!glfConvertFont(input, options, &font, &reason))
        return toolFailure(kTool, "cannot convert font", input, reason);
    const std::vector<unsigned char> bytes = glfEncodeFont(font);
    if (!toolWriteOutput(output, bytes.data(), bytes.size(), &reason))
        return toolFailure(kTool, "cannot write font", output, reason);
    // The stream depends on the output: with "-" the font itself goes to standard output, where
    // summary text would corrupt it.
    if (!quiet) printSummary(toolSummaryStream(output), font, bytes.size());
    return TOOL_EXIT_OK;
}
