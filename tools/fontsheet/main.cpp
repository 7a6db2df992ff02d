// fontsheet - renders a font through the font library into a PNG font sheet, offscreen.
//
// TEXT is UTF-8; it is drawn in the font's 8-bit code page, named by --encoding (any iconv knows;
// default ISO-8859-1). A text that is not UTF-8 is refused rather than drawn as the wrong glyphs;
// a character that the code page lacks or the font has no glyph for is named on standard error
// and left as a gap, drawn as a hollow box, or refused (--missing).
// The kind of font comes from the file's first three bytes ("GLF" or "BMF"), not its name. A
// vector font gets ten panels: the four glyph styles (wire, solid, 3D wire, 3D solid lit, the 3D
// ones turned so that their depth shows), the four writing directions, the string bounds box
// around the text and the character grid with its cursor. A bitmap font gets three: plain text,
// plain text over a coloured background and masked text over the same colour. Every text is
// scaled to fill its panel. --layout prints where each panel lies; --depth sets the thickness of
// the 3D glyphs (default 0.5: the library's own 0.2, of a glyph cell of 2, hardly shows).
// A summary goes to standard output, errors to standard error.
#include <quillbrook/bfont.h>
#include <quillbrook/vfont.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codepage.h"
#include "font_coverage.h"
#include "missing_glyph.h"
#include "png_file.h"
#include "sheet.h"
#include "tool_args.h"
#include "tool_cli.h"
#include "tool_output.h"

namespace {

constexpr std::size_t kMaxTextBytes = 1000;

const ToolInfo kTool = {
    "fontsheet",
    "usage: fontsheet [options] FONT.glf|FONT.bmf TEXT OUT.png\n"
    "Draws TEXT in a vector or bitmap font through the font library into a PNG font sheet.\n"
    "  --layout         also print where each panel of the sheet lies\n"
    "  --depth D        thickness of the 3D glyphs, above 0 and at most 10 (default 0.5)\n"
    "  --encoding NAME  the font's 8-bit code page (any iconv knows, e.g. CP1251, KOI8-R;\n"
    "                   default ISO-8859-1)\n"
    MISSING_OPTION_HELP
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "An option's value may also follow an '=' (--depth=2); \"--\" ends the options, so\n"
    "\"fontsheet FONT -- -TEXT OUT.png\" draws a TEXT beginning with '-'.\n"
    "TEXT is UTF-8, at most 1000 bytes. The character grid shows a gap for a box.\n"
    "OUT.png \"-\" writes to standard output. Exit status: 0 done, 1 an input or output failed\n"
    "(or a text that is not UTF-8), 2 bad command line.\n"};

void printRect(std::FILE* out, const char* name, const PixelRect& r) {
    std::fprintf(out, " %s %d %d %d %d", name, r.x, r.y, r.w, r.h);
}

void printLayout(std::FILE* out, const SheetLayout& layout) {
    std::fprintf(out, "sheet %d %d backdrop %d %d %d\n", layout.width, layout.height,
                 layout.backdrop[0], layout.backdrop[1], layout.backdrop[2]);
    for (const Panel& p : layout.panels) {
        std::fprintf(out, "panel %s", p.name);
        printRect(out, "area", p.area);
        printRect(out, "caption", p.caption);
        printRect(out, "content", p.content);
        std::fprintf(out, " background %d %d %d\n", p.background[0], p.background[1],
                     p.background[2]);
    }
}

// Reads the first three bytes of the font file to tell its kind. Returns false with a message
// printed when the file cannot be read or is neither kind.
bool fontKindOf(const char* path, FontKind* kind) {
    std::string reason;
    if (!toolCheckInput(path, &reason)) {
        toolFailure(kTool, "cannot read font", path, reason);
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        toolFailure(kTool, "cannot read font", path, toolErrnoReason(errno));
        return false;
    }
    char magic[3] = {0, 0, 0};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file);
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError != 0) {
        toolFailure(kTool, "cannot read font", path, toolErrnoReason(readError));
        return false;
    }
    if (got == 3 && std::memcmp(magic, "GLF", 3) == 0) {
        *kind = FontKind::Vector;
        return true;
    }
    if (got == 3 && std::memcmp(magic, "BMF", 3) == 0) {
        *kind = FontKind::Bitmap;
        return true;
    }
    toolFailure(kTool, "cannot read font", path,
                "not a font: it begins with neither \"GLF\" (vector font) nor \"BMF\" (bitmap "
                "font)");
    return false;
}

enum { OPTION_LAYOUT, OPTION_DEPTH, OPTION_ENCODING, OPTION_MISSING };

const char* const kDepthProblem =
    "the depth must be a number above 0 and at most 10 (glyph cell units)";

const ToolOption kOptions[] = {
    {OPTION_LAYOUT, "--layout", 0, nullptr},
    {OPTION_DEPTH, "--depth", 0, kDepthProblem},
    {OPTION_ENCODING, "--encoding", 0, "--encoding needs the name of a code page"},
    {OPTION_MISSING, "--missing", 0, "--missing needs a policy"},
};

bool parseDepth(const char* text, float* depth) {
    double value;
    if (!toolParseReal(text, 0.0, 10.0, &value)) return false;
    *depth = static_cast<float>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ToolCommandLine line;
    if (int status = toolReadCommandLine(kTool, kOptions, argc, argv, &line); status >= 0)
        return status;
    bool layoutWanted = false;
    float depth = 0.5f;
    CodePage codePage = codepageLatin1();
    MissingPolicy missing = MissingPolicy::gap;
    for (const ToolArgument& given : line.options) {
        switch (given.id) {
            case OPTION_MISSING:
                if (!missingParsePolicy(given.value, &missing))
                    return toolUsageError(kTool, std::string("--missing '") + given.value +
                                                     "': not gap, box or fail");
                break;
            case OPTION_LAYOUT: layoutWanted = true; break;
            case OPTION_DEPTH:
                if (!parseDepth(given.value, &depth)) return toolUsageError(kTool, kDepthProblem);
                break;
            case OPTION_ENCODING: {
                std::string error;
                if (!codepageLoad(given.value, &codePage, &error))
                    return toolUsageError(kTool, error);
                break;
            }
        }
    }
    if (line.operands.size() > 3) return toolUsageError(kTool, "too many arguments");
    const char* fontPath = line.operands.size() > 0 ? line.operands[0] : nullptr;
    const char* text = line.operands.size() > 1 ? line.operands[1] : nullptr;
    const char* outPath = line.operands.size() > 2 ? line.operands[2] : nullptr;
    if (!fontPath || !text || !outPath)
        return toolUsageError(kTool, "needs a FONT, a TEXT and an OUT.png");
    // Texts are measured unscaled inside a bounded range; a longer one would be clipped there
    // and then drawn past its panel.
    if (std::strlen(text) > kMaxTextBytes)
        return toolUsageError(
            kTool, "the text is longer than " + std::to_string(kMaxTextBytes) + " bytes");

    std::string error;
    if (!missingValidUtf8(text, &error)) {
        std::fprintf(stderr, "fontsheet: %s\n", error.c_str());
        return TOOL_EXIT_FAILURE;
    }

    FontKind kind;
    if (!fontKindOf(fontPath, &kind)) return TOOL_EXIT_FAILURE;
    if (toolOutputIsInput(outPath, fontPath))
        return toolFailure(kTool, "cannot write sheet", outPath, "is the input file");

    const SheetLayout layout = sheetLayout(kind);
    Canvas canvas(layout.width, layout.height);
    if (!canvas.ok()) {
        std::fprintf(stderr, "fontsheet: no offscreen OpenGL context (Mesa's OSMesa)\n");
        return TOOL_EXIT_FAILURE;
    }

    vfontInit();
    const bool loaded =
        kind == FontKind::Vector ? vfontLoad(fontPath) >= 0 : bfontLoad(fontPath) >= 0;
    if (!loaded) {
        vfontClose();
        return toolFailure(kTool, "cannot load font", fontPath,
                           kind == FontKind::Vector
                               ? "the vector font library cannot load it: damaged or truncated"
                               : "the bitmap font library cannot load it: damaged or truncated");
    }

    MissingText codes;
    missingEncodeText(codePage, text,
                      kind == FontKind::Vector ? coverageOfVectorFont(vfontGetCurrent())
                                               : coverageOfBitmapFont(),
                      missing, &codes, &error);
    missingReport("fontsheet", codePage, codes, stderr);
    if (missing == MissingPolicy::fail && !codes.missing.empty()) {
        vfontClose();
        return toolFailure(kTool, "nothing written", outPath,
                           "TEXT has characters without a glyph (--missing=fail)");
    }
    const bool drawn =
        kind == FontKind::Vector
            ? drawVectorSheet(layout, codes.codes, depth, &error, &codes)
            : drawBitmapSheet(layout, codes.codes, &error, &codes);
    const std::vector<unsigned char> rgb = canvas.readRGB();
    vfontClose();
    if (!drawn) {
        std::fprintf(stderr, "fontsheet: nothing to show for \"%s\": %s\n", text, error.c_str());
        return TOOL_EXIT_FAILURE;
    }
    std::vector<unsigned char> png;
    if (!encodeRgbPng(rgb, layout.width, layout.height, &png)) {
        std::fprintf(stderr, "fontsheet: cannot encode the sheet as PNG\n");
        return TOOL_EXIT_FAILURE;
    }
    if (!toolWriteOutput(outPath, png.data(), png.size(), &error))
        return toolFailure(kTool, "cannot write sheet", outPath, error);
    std::FILE* summary = toolSummaryStream(outPath);
    std::fprintf(summary, "%s: %dx%d, %zu panels of %s font %s\n", outPath, layout.width,
                 layout.height, layout.panels.size(),
                 kind == FontKind::Vector ? "vector" : "bitmap", fontPath);
    if (layoutWanted) printLayout(summary, layout);
    return TOOL_EXIT_OK;
}
