// glfconv - converts a TrueType or OpenType font into a ".glf" vector font.
//
//   glfconv INPUT.ttf|otf OUTPUT.glf [--name NAME] [--tolerance T] [--encoding NAME] [--quiet]
//
// Code c of the font gets the glyph of the character c means in the 8-bit code page named by
// --encoding (any iconv knows; default ISO-8859-1, where that is U+00c). The codes that stand
// for a character other than a control or a space (33..126 and 161..255 in ISO-8859-1) are
// flattened, triangulated and scaled into the cell -1..1 with one scale and baseline for the whole
// font, each glyph's origin at the centre of its ink box. T is the flattening tolerance in cell
// units (default 0.00125, a quarter pixel at 200 pixels per cell unit). A summary goes to standard
// output, errors to standard error; the exit status is 0 on success, 1 on any failure, 2 for a bad
// command line.
#include "glf_convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage() {
    std::fprintf(
        stderr,
        "usage: glfconv INPUT.ttf|otf OUTPUT.glf [--name NAME] [--tolerance T] [--encoding NAME] "
        "[--quiet]\n");
}

std::string glyphLabel(int code) {
    char text[32];
    if (code < 127)
        std::snprintf(text, sizeof text, "%d '%c'", code, code);
    else
        std::snprintf(text, sizeof text, "%d", code);
    return text;
}

void printSummary(const GlfFont& font, size_t bytes) {
    std::printf(
        "font \"%s\": %zu glyphs, %zu bytes, scale %.9g cell units per font unit "
        "(%d units per em), baseline at y = %.6f\n",
        font.name.c_str(), font.glyphs.size(), bytes, font.scale, font.unitsPerEm,
        -font.centreY * font.scale);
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
        std::printf("largest: V %zu (%s), T %zu (%s), K %zu (%s)\n", mostV->vertices.size() / 2,
                    glyphLabel(mostV->code).c_str(), mostT->triangles.size() / 3,
                    glyphLabel(mostT->code).c_str(), mostK->contourEnds.size(),
                    glyphLabel(mostK->code).c_str());
    std::printf("zero-area triangles: %d\n", zeroArea);
    std::printf("crossing points added: %d%s\n", crossings, crossed.c_str());
    std::printf("simplified: %s\n", simplified.empty() ? "none" : simplified.c_str() + 1);
    for (const std::string& note : font.notes) std::printf("note: %s\n", note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    GlfOptions options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--name" && i + 1 < argc) {
            options.name = argv[++i];
        } else if (arg == "--tolerance" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            options.tolerance = std::strtod(argv[++i], &end);
            if (errno != 0 || end == argv[i] || *end != '\0' || !(options.tolerance > 0.0) ||
                options.tolerance > 0.1) {
                std::fprintf(stderr,
                             "glfconv: the tolerance must be a number above 0 and at "
                             "most 0.1 cell units\n");
                return 2;
            }
        } else if (arg == "--encoding" && i + 1 < argc) {
            std::string error;
            if (!codepageLoad(argv[++i], &options.codePage, &error)) {
                std::fprintf(stderr, "glfconv: %s\n", error.c_str());
                return 2;
            }
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            usage();
            return 2;
        } else if (!input) {
            input = argv[i];
        } else if (!output) {
            output = argv[i];
        } else {
            usage();
            return 2;
        }
    }
    if (!input || !output) {
        usage();
        return 2;
    }
    if (options.name.size() > static_cast<size_t>(GLF_NAME_BYTES)) {
        std::fprintf(stderr, "glfconv: the font name is longer than %d bytes\n", GLF_NAME_BYTES);
        return 2;
    }

    GlfFont font;
    std::string error;
    if (!glfConvertFont(input, options, &font, &error)) {
        std::fprintf(stderr, "glfconv: %s\n", error.c_str());
        return 1;
    }
    const std::vector<unsigned char> bytes = glfEncodeFont(font);
    if (!glfWriteFile(output, bytes, &error)) {
        std::fprintf(stderr, "glfconv: %s\n", error.c_str());
        return 1;
    }
    if (!quiet) printSummary(font, bytes.size());
    return 0;
}
