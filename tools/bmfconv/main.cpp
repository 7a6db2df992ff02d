// bmfconv - renders a TrueType/OpenType font with FreeType into a ".bmf" bitmap font.
//
// Character code c (0..255) is drawn from the character c means in the 8-bit code page named by
// --encoding (any iconv knows; default ISO-8859-1, where that is U+00c); control codes, codes
// the page leaves undefined and characters the font lacks get an empty rectangle. Every glyph is
// painted white (or in the chosen colour), antialiased, on black in a cell as tall as the tallest
// glyph, placed on one shared baseline, and as wide as its advance (widened where ink overhangs it,
// so nothing is clipped). The cells are packed in rows into the smallest power-of-two picture that
// holds them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmf_atlas.h"
#include "bmf_file.h"
#include "bmf_render.h"
#include "font_probe.h"
#include "tool_args.h"
#include "tool_cli.h"
#include "tool_output.h"

namespace {

// The limits and defaults quoted here are also written elsewhere: the defaults in Options, the
// limits in parseOptions and in the problem texts below it. A change to one has to be made in all
// of them, or the help and the checks disagree.
const ToolInfo kTool = {
    "bmfconv",
    "usage: bmfconv [options] FONT OUTPUT.bmf\n"
    "Renders a TrueType/OpenType font into a \".bmf\" bitmap font: code c gets the glyph of the\n"
    "character c means in the code page (default ISO-8859-1).\n"
    "  --size PIXELS    pixel size of the rendered glyphs (4..256, default 24)\n"
    "  --rgb            store the picture with three channels instead of one grey channel\n"
    "  --color RRGGBB   paint the glyphs in this colour (implies --rgb)\n"
    "  --verbatim       store the picture uncompressed instead of run-length encoded\n"
    "  --padding N      black pixels between cells (0..16, default 1)\n"
    "  --name TEXT      the font's name field, at most 96 bytes (default: family, style, size)\n"
    "  --encoding NAME  the 8-bit code page of the codes (any iconv knows, e.g. CP1251,\n"
    "                   KOI8-R, ISO-8859-7; default ISO-8859-1)\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "An option's value may also follow an '=' (--size=32); \"--\" ends the options.\n"
    "Codes without a glyph are named in the summary. When more than a tenth of the wanted\n"
    "characters have glyphs that fail to load, the font is taken as damaged and nothing is\n"
    "written.\n"
    "OUTPUT \"-\" writes to standard output. Exit status: 0 done, 1 an input or output failed,\n"
    "2 bad command line.\n"};

// The initial values are what a command line without options gives. Both paths stay null until
// parseOptions has returned -1, so main reads them only after that.
struct Options {
    int size = 24;
    bool rgb = false;
    // Red, green, blue, in the order parseColor fills them. Painting receives this array even when
    // rgb is false.
    unsigned char color[3] = {255, 255, 255};
    bool verbatim = false;
    int padding = 1;
    std::string name;
    CodePage codePage = codepageLatin1();
    const char* fontPath = nullptr;
    const char* outputPath = nullptr;
};

// Accepts a decimal number in low..high that takes up the whole rest of the text. On failure *out
// keeps its old value. For --size, "32" passes, while "32px" fails on the leftover "px" and "300"
// fails on the upper limit.
bool parseInt(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so a value left by
    // an earlier call would look like a failure here.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // end == text catches a text with no digits, the empty one included, for which *end alone
    // would pass. The range is tested on the long, before the cast to int could change the number.
    if (errno || end == text || *end || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}

// The digits are checked before the conversion because strtoul also accepts leading spaces, a sign
// and a "0x" prefix: "0xffcc" has six characters but is refused for its 'x'. With the length fixed
// at six, the value fits in 24 bits.
bool parseColor(const char* text, unsigned char out[3]) {
    if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6) return false;
    unsigned long v = std::strtoul(text, nullptr, 16);
    // Each cast keeps the low eight bits of the shifted value: "ffcc00" gives 255, then 0xffcc cut
    // to 0xcc = 204, then 0.
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
    return true;
}

// These ids tie a row of kOptions to its case in parseOptions; a new option needs an entry in all
// three places.
enum {
    OPTION_SIZE,
    OPTION_RGB,
    OPTION_COLOR,
    OPTION_VERBATIM,
    OPTION_PADDING,
    OPTION_NAME,
    OPTION_ENCODING,
};

// The three texts are shared between the option table and the range checks in parseOptions, so a
// rejected value is answered with the same words as the table holds.
const char* const kSizeProblem = "--size needs a whole number of pixels from 4 to 256";
const char* const kPaddingProblem = "--padding needs a whole number from 0 to 16";
const char* const kColorProblem = "--color needs six hexadecimal digits, e.g. ffcc00";

// The rows with a null text are the plain switches; those with a text are the options whose value
// parseOptions reads.
const ToolOption kOptions[] = {
    {OPTION_SIZE, "--size", 0, kSizeProblem},
    {OPTION_RGB, "--rgb", 0, nullptr},
    {OPTION_COLOR, "--color", 0, kColorProblem},
    {OPTION_VERBATIM, "--verbatim", 0, nullptr},
    {OPTION_PADDING, "--padding", 0, kPaddingProblem},
    {OPTION_NAME, "--name", 0, "--name needs a text"},
    {OPTION_ENCODING, "--encoding", 0, "--encoding needs the name of a code page"},
};

// Returns -1 when the options are usable, else the exit status after printing the answer.
int parseOptions(int argc, char** argv, Options& o) {
    ToolCommandLine line;
    // An exit status is 0 or more, so 0 must also end the run here; a negative result alone means
    // that there are options to apply.
    if (int status = toolReadCommandLine(kTool, kOptions, argc, argv, &line); status >= 0)
        return status;
    // Options are applied one after the other, so a repeated one overwrites the earlier value.
    // Nothing sets a switch back to false, so --rgb and --color work in either order.
    for (const ToolArgument& given : line.options) {
        switch (given.id) {
            case OPTION_RGB: o.rgb = true; break;
            case OPTION_VERBATIM: o.verbatim = true; break;
            case OPTION_SIZE:
                if (!parseInt(given.value, 4, 256, &o.size))
                    return toolUsageError(kTool, kSizeProblem);
                break;
            case OPTION_PADDING:
                if (!parseInt(given.value, 0, 16, &o.padding))
                    return toolUsageError(kTool, kPaddingProblem);
                break;
            case OPTION_COLOR:
                if (!parseColor(given.value, o.color)) return toolUsageError(kTool, kColorProblem);
                o.rgb = true;
                break;
            case OPTION_NAME:
                o.name = given.value;
                // The length is counted in bytes, not characters: 60 Cyrillic letters in UTF-8
                // take 120 bytes and are refused. An empty name passes and later counts as no name
                // at all.
                if (o.name.size() > static_cast<std::size_t>(BMF_NAME_BYTES))
                    return toolUsageError(kTool, "the font name is longer than " +
                                                     std::to_string(BMF_NAME_BYTES) + " bytes");
                break;
            case OPTION_ENCODING: {
                std::string error;
                // A code page that cannot be used is treated as a bad command line, not as a
                // failed input, and so is found before the font is looked at.
                if (!codepageLoad(given.value, &o.codePage, &error))
                    return toolUsageError(kTool, error);
                break;
            }
        }
    }
    if (line.operands.size() != 2) return toolUsageError(kTool, "needs a FONT and an OUTPUT");
    o.fontPath = line.operands[0];
    o.outputPath = line.operands[1];
    return -1;
}

// "code 192", and where the code page's character is another number, "code 192 (U+0410 'А')".
std::string codeLabel(const CodePage& page, int code) {
    // The Unicode part is added only where it tells something new; under ISO-8859-1 the two
    // numbers are equal and the label stays "code 192".
    const std::int32_t character = page.character[code];
    std::string label = "code " + std::to_string(code);
    if (character != code) label += " (" + codepageDescribe(character) + ")";
    return label;
}

}  // namespace

// The whole output is built in memory and handed to toolWriteOutput as the last fallible step, so
// a font that cannot be read, rendered or packed ends the run before the write.
int main(int argc, char** argv) {
    Options o;
    if (int status = parseOptions(argc, argv, o); status >= 0) return status;

    std::string reason;
    if (!toolCheckInput(o.fontPath, &reason))
        return toolFailure(kTool, "cannot read font", o.fontPath, reason);
    // This has to come before the write, which would otherwise replace the very font being
    // converted.
    if (toolOutputIsInput(o.outputPath, o.fontPath))
        return toolFailure(kTool, "cannot write font", o.outputPath, "is the input file");
    std::vector<unsigned long> characters;
    // A source character of 0 means that the code has nothing to draw, so it is left out and does
    // not count among the characters the probe wants.
    for (int code = 0; code < BMF_CODES; ++code)
        if (std::int32_t c = bmfSourceCharacter(o.codePage, code))
            characters.push_back(static_cast<unsigned long>(c));
    ToolFontCensus census;
    // Probing first turns away unsuitable fonts before the rendering work. Two groups of results
    // differ only in their wording: the file is no usable font, or it is one but cannot serve this
    // code page.
    switch (toolProbeFont(o.fontPath, characters, o.codePage.name.c_str(), &reason, &census)) {
        case ToolFontProblem::None: break;
        case ToolFontProblem::NotAFont:
        case ToolFontProblem::NoOutlines:
            return toolFailure(kTool, "cannot read font", o.fontPath, reason);
        case ToolFontProblem::NoCharacters:
        case ToolFontProblem::NoGlyphLoads:
        case ToolFontProblem::ManyGlyphsFail:
            return toolFailure(kTool, "cannot convert font", o.fontPath, reason);
    }

    BmfRendering font;
    if (!bmfRenderFont(o.fontPath, o.size, o.codePage, &font, &reason))
        return toolFailure(kTool, "cannot convert font", o.fontPath, reason);
    // One height serves all cells; packing and encoding must get the same value, as the file's
    // rectangles describe the packed cells.
    const int cellHeight = font.ascent + font.descent;

    int width = 0, height = 0;
    // Packing comes before painting because it finds the picture size that painting needs.
    if (!bmfPackCells(font.glyphs, cellHeight, o.padding, &width, &height))
        return toolFailure(kTool, "cannot convert font", o.fontPath,
                           "the glyphs do not fit a picture of 8192 by 8192 pixels; try a "
                           "smaller --size");
    SgiPicture picture = bmfPaintPicture(font.glyphs, width, height, font.descent, o.rgb, o.color);

    std::string name = o.name;
    // With family "Sample", style "Bold" and size 24 the name becomes "Sample Bold 24px"; without
    // a family it starts with "font".
    if (name.empty())
        name = (font.family.empty() ? std::string("font") : font.family) + " " + font.style + " " +
               std::to_string(o.size) + "px";
    std::vector<std::uint8_t> file =
        bmfEncodeFile(name, font.glyphs, cellHeight, picture, !o.verbatim);

    if (!toolWriteOutput(o.outputPath, file.data(), file.size(), &reason))
        return toolFailure(kTool, "cannot write font", o.outputPath, reason);
    // With "-" the font itself goes to standard output, where summary text would corrupt it, so
    // the stream is chosen from the output path.
    std::FILE* summary = toolSummaryStream(o.outputPath);
    std::fprintf(summary, "%s: %d glyphs, %d x %d picture, %s %s\n", o.outputPath, font.present,
                 width, height, o.rgb ? "RGB" : "grey",
                 o.verbatim ? "verbatim" : "run-length encoded");
    // No code loses its glyph in silence: the damaged ones, then the ones the face lacks.
    const std::string failures = toolDescribeFailures(census, o.codePage.name.c_str());
    if (!failures.empty()) std::fprintf(summary, "%s\n", failures.c_str());
    // Whole-number form of "more than half": of 128 codes, 64 missing gives 128 > 128 and prints
    // nothing, 65 gives 130 and prints the line. With no codes above 127 it is 0 > 0, also silent.
    if (2 * font.missingAbove127 > font.above127)
        std::fprintf(summary, "%d of %d codes of %s above 127 have no glyph in this face\n",
                     font.missingAbove127, font.above127, o.codePage.name.c_str());
    for (int code : font.failed)
        std::fprintf(summary, "note: %s: its glyph does not load\n",
                     codeLabel(o.codePage, code).c_str());
    for (int code : font.missing)
        std::fprintf(summary, "note: %s: not in the font\n", codeLabel(o.codePage, code).c_str());
    // Missing and damaged glyphs that got this far are only notes; the font has been written, so
    // the status is success.
    return TOOL_EXIT_OK;
}
