// textmesh - a string in a ".glf" vector font, or text in TrueType/OpenType fonts, as a closed 3D
// mesh for modellers and slicers.
//
//   textmesh [--depth D] [--encoding NAME] [--missing=POLICY] FONT.glf TEXT OUT.stl|OUT.obj
//   textmesh [options] FONT.ttf|--font NAME... TEXT OUT.stl|OUT.obj|OUT.3mf
//
// TrueType and OpenType fonts go through the text engine (ttf_text.h): any script, shaped, in
// lines, and a fallback chain of fonts; everything below is the vector font's path.
// The solid is the one the library's 3D solid string drawer draws (front face at z = 1 + D,
// back face at z = 1, side walls between, the string centred on the origin, a glyph cell 2 units
// high), repaired into a closed, outward-oriented mesh. The output's extension picks the format:
// binary STL or Wavefront OBJ. TEXT is UTF-8 and is encoded into the font's code page
// (--encoding, default ISO-8859-1); a character the font cannot draw is named on standard error
// and left out, replaced by a box frame, or refused (--missing). A summary goes to standard output, errors to standard error;
// the exit status is 0 on success, 1 on any failure, 2 for a bad command line.
#include <quillbrook/vfont.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <unistd.h>

#include "codepage.h"
#include "font_coverage.h"
#include "mesh_repair.h"
#include "mesh_wrap.h"
#include "mesh_write.h"
#include "missing_glyph.h"
#include "text_shape.h"
#include "text_solid.h"
#include "tool_args.h"
#include "tool_cli.h"
#include "tool_output.h"

#ifdef QB_TEXTMESH_TTF
#include "ttf_text.h"
#endif

#ifdef QB_TEXTMESH_3MF
#define OUT_3MF "|OUT.3mf"
#define FORMATS "a binary STL, a Wavefront OBJ or a 3MF"
#define OUT_NAMES ".stl, .obj or .3mf"
#else
#define OUT_3MF ""
#define FORMATS "a binary STL or a Wavefront OBJ"
#define OUT_NAMES ".stl or .obj"
#endif

namespace {

const ToolInfo TOOL = {
    "textmesh",
    "usage: textmesh [options] FONT TEXT OUT.stl|OUT.obj" OUT_3MF "\n"
    "       textmesh [options] --font NAME [--font NAME]... TEXT OUT\n"
    "       textmesh [options] --font NAME... --text-file FILE OUT\n"
    "Writes TEXT as a closed 3D mesh: " FORMATS " file, by the\n"
    "output's extension. FONT is a vector font (.glf) or a TrueType, OpenType or collection font\n"
    "(.ttf, .otf, .ttc, variable fonts at their default instance); --font names installed fonts.\n"
    "A vector font (.glf): TEXT is one line; a glyph cell is 2 units high; the solid lies between\n"
    "z = 1 and z = 1 + D, the string centred on the origin.\n"
    "TrueType and OpenType fonts: TEXT is UTF-8 in any script, shaped (kerning, ligatures, marks,\n"
    "joining, right-to-left); \\n in it starts a new line as a line feed does, and \\\\ is a\n"
    "backslash (a shell passes both unchanged inside double quotes: \"Line one\\nLine two\").\n"
    "Sizes are millimetres and mean what OpenSCAD's text() means: --size S gives the outline box\n"
    "of linear_extrude(D) text(TEXT, size=S, spacing=F, halign=H, valign=V). By default the first\n"
    "line's baseline lies on y = 0 and lines start at x = 0 (or are aligned within the widest\n"
    "line or --width); the solid stands on z = 0 and is D high.\n"
    "  --depth D        thickness of the glyphs, from 0.001 to 1000 (default 0.2; for TrueType\n"
    "                   and OpenType fonts, a fifth of the size)\n"
    "  --encoding NAME  the font's 8-bit code page (any iconv knows, e.g. CP1251, KOI8-R;\n"
    "                   default ISO-8859-1); TEXT is UTF-8 (vector fonts only)\n"
    MISSING_OPTION_HELP
    "                   (the box: a closed frame the size of the font's '0'; for TrueType and\n"
    "                   OpenType fonts, the first font's .notdef glyph, which most draw as a box)\n"
    "For TrueType and OpenType fonts only:\n"
    "  --font NAME      an installed font by its fontconfig name or pattern (\"DejaVu Sans\",\n"
    "                   \"DejaVu Serif:bold\", \"serif\") or a font file; repeat it for a fallback\n"
    "                   chain, first choice first (after FONT when both are given): a\n"
    "                   character a font lacks comes from the next that has it\n"
    "  --size S         the text's size in millimetres as OpenSCAD's text(size=) takes it: the\n"
    "                   em is S / 0.72, so capitals stand about S high; from 0.01 to 10000\n"
    "                   (default 10)\n"
    "  --spacing F      a factor on each character's advance, as text(spacing=): from 0.01 to\n"
    "                   100 (default 1; like OpenSCAD, the advances are 1000/1024 of the font's\n"
    "                   own, which --spacing 1.024 restores)\n"
    "  --halign H       where x = 0 lies: left (the default), center or right of the lines'\n"
    "                   advances, as text(halign=)\n"
    "  --valign V       where y = 0 lies: baseline (the first line's; the default), top,\n"
    "                   center or bottom of the text (of the plate with --plate or --engrave),\n"
    "                   as text(valign=)\n"
    "  --width W        wrap lines longer than W millimetres at line-break opportunities\n"
    "  --align A        left, center, right, start or end of each line (start and end follow\n"
    "                   the paragraph's direction; default start)\n"
    "  --line-spacing F the distance of baselines as a factor of the font's line height, from\n"
    "                   0.01 to 100 (default 1)\n"
    "  --letter-spacing L  extra advance after each character in millimetres, from -1000 to\n"
    "                   1000 (default 0)\n"
    "  --direction D    auto (from each paragraph's first strong character; the default), ltr\n"
    "                   or rtl\n"
    "  --language TAG   the text's language as a BCP 47 tag (ar, hi, sr, zh-Hant), for shaping\n"
    "  --tolerance T    the largest distance of the mesh from the true outline, in millimetres,\n"
    "                   from a hundred-thousandth of the size to 1000 (default 0.01)\n"
    "  --text-file FILE read the text from FILE (UTF-8, up to 1 MiB, escapes not read; a line\n"
    "                   feed at its end is dropped) instead of a TEXT argument\n"
    "  --wrap R         bend the text around a cylinder of radius R, at least the depth and at\n"
    "                   most 10000, outward: its axis is the y axis, x runs around it from +z\n"
    "                   towards +x, z away from its surface; chords stay within the tolerance\n"
    "Finishing, for TrueType and OpenType fonts (lengths in millimetres, each from above 0 to\n"
    "1000):\n"
    "  --outset W       grow every stroke by W, corners rounded, before anything else (thin\n"
    "                   strokes thick enough for a nozzle)\n"
    "  --bevel W[:H]    chamfer the top edges W inward and H down (default H = W; H less than D);\n"
    "                   a stroke narrower than the chamfer keeps a flat top at its foot\n"
    "  --round W:N      round the top edges to a quarter circle of radius W (less than D) in N\n"
    "                   steps, 1 to 64\n"
    "  --plate M:T[:R]  the text on a plate T thick reaching M beyond the text's ink, its corners\n"
    "                   rounded to radius R (default 0): one solid, the plate from z = 0 to T,\n"
    "                   the text from T to T + D\n"
    "  --hole DIA       a keychain hole DIA wide through the plate, left of the text, the plate\n"
    "                   grown to hold it with M around it\n"
    "  --engrave E      cut the text E deep into the plate's top instead (raised text only takes\n"
    "                   --bevel and --round); without --plate the plate is D thick and reaches a\n"
    "                   quarter of the size beyond the text\n"
    "Each line of text is an object of its own, named by its text: an \"o\" group in OBJ, a\n"
    "mesh object in 3MF (in millimetres); STL has no objects and holds them all.\n"
    "  --3mf-objects O  line (the default): one 3MF object per line; single: one object of all\n"
    "                   the lines, named by the first\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "An option's value may also follow an '=' (--depth=0.5); \"--\" ends the options, so\n"
    "\"textmesh FONT.glf -- -TEXT OUT.stl\" meshes a TEXT beginning with '-'.\n"
    "TEXT is at most 1000 bytes for a vector font, 1 MiB for TrueType and OpenType fonts (a\n"
    "text longer than a command line takes goes in a --text-file).\n"
    "Exit status: 0 done, 1 an input or output failed, 2 bad command line.\n"};

// Longest TEXT, in bytes: the mesh of a string grows with it, and a longer line is no sign.
constexpr std::size_t MAX_TEXT_BYTES = 1000;
// Longest text in TrueType/OpenType fonts (a page of paragraphs), in bytes: the mesh grows
// linearly with it and stays well within what the mesh repair takes.
constexpr std::size_t MAX_TTF_TEXT_BYTES = 1u << 20;

// OpenSCAD's text(size=S) scales the outlines to an em of S / 0.72 (a size in points at
// 100 dpi) and places them by advances 1000/1024 of that scale; textmesh does the same, so that
// a model keeps its size and spacing when its text moves from one to the other.
constexpr double EM_PER_SIZE = 1.0 / 0.72;
constexpr double LAYOUT_SCALE = 1000.0 / 1024.0;
// The largest distance of the mesh from the true outline by default, in millimetres: below what
// a printer's nozzle and layers resolve.
constexpr double DEFAULT_TOLERANCE = 0.01;

enum {
    OPTION_DEPTH,
    OPTION_ENCODING,
    OPTION_MISSING,
    // TrueType and OpenType fonts only
    OPTION_FONT,
    OPTION_SIZE,
    OPTION_WIDTH,
    OPTION_ALIGN,
    OPTION_LINE_SPACING,
    OPTION_LETTER_SPACING,
    OPTION_DIRECTION,
    OPTION_LANGUAGE,
    OPTION_TOLERANCE,
    OPTION_SPACING,
    OPTION_HALIGN,
    OPTION_VALIGN,
    OPTION_TEXT_FILE,
    // 3MF output
    OPTION_3MF_OBJECTS,
    OPTION_WRAP,
    // finishing
    OPTION_OUTSET,
    OPTION_BEVEL,
    OPTION_ROUND,
    OPTION_PLATE,
    OPTION_HOLE,
    OPTION_ENGRAVE,
};

const ToolOption OPTIONS[] = {
    {OPTION_DEPTH, "--depth", 0, "--depth needs a value"},
    {OPTION_ENCODING, "--encoding", 0, "--encoding needs the name of a code page"},
    {OPTION_MISSING, "--missing", 0, "--missing needs a policy"},
    {OPTION_FONT, "--font", 0, "--font needs a font name or file"},
    {OPTION_SIZE, "--size", 0, "--size needs a value"},
    {OPTION_WIDTH, "--width", 0, "--width needs a value"},
    {OPTION_ALIGN, "--align", 0, "--align needs left, center, right, start or end"},
    {OPTION_LINE_SPACING, "--line-spacing", 0, "--line-spacing needs a value"},
    {OPTION_LETTER_SPACING, "--letter-spacing", 0, "--letter-spacing needs a value"},
    {OPTION_DIRECTION, "--direction", 0, "--direction needs auto, ltr or rtl"},
    {OPTION_LANGUAGE, "--language", 0, "--language needs a language tag"},
    {OPTION_TOLERANCE, "--tolerance", 0, "--tolerance needs a value"},
    {OPTION_SPACING, "--spacing", 0, "--spacing needs a value"},
    {OPTION_HALIGN, "--halign", 0, "--halign needs left, center or right"},
    {OPTION_VALIGN, "--valign", 0, "--valign needs top, center, baseline or bottom"},
    {OPTION_TEXT_FILE, "--text-file", 0, "--text-file needs a file"},
    {OPTION_3MF_OBJECTS, "--3mf-objects", 0, "--3mf-objects needs line or single"},
    {OPTION_WRAP, "--wrap", 0, "--wrap needs a radius"},
    {OPTION_OUTSET, "--outset", 0, "--outset needs a value"},
    {OPTION_BEVEL, "--bevel", 0, "--bevel needs W or W:H"},
    {OPTION_ROUND, "--round", 0, "--round needs W:N"},
    {OPTION_PLATE, "--plate", 0, "--plate needs MARGIN:THICKNESS[:RADIUS]"},
    {OPTION_HOLE, "--hole", 0, "--hole needs a diameter"},
    {OPTION_ENGRAVE, "--engrave", 0, "--engrave needs a depth"},
};

enum class Format { stl, obj, threeMf };

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

bool formatOf(const char* path, Format* format) {
    const std::string p = path;
    if (endsWith(p, ".stl"))
        *format = Format::stl;
    else if (endsWith(p, ".obj"))
        *format = Format::obj;
#ifdef QB_TEXTMESH_3MF
    else if (endsWith(p, ".3mf"))
        *format = Format::threeMf;
#endif
    else
        return false;
    return true;
}

// Depths a printer can use, in glyph cell units (a cell is 2 high): from a thousandth, two
// thousand times the tolerance that welds points at the back face, to a thousand, where the
// front face's float step (6e-5) is still far below the finest detail a slicer keeps.
constexpr double MIN_DEPTH = 0.001, MAX_DEPTH = 1000.0;

bool parseDepth(const char* text, float* depth) {
    double value;
    if (!toolParseReal(text, 0.0, MAX_DEPTH, &value) || value < MIN_DEPTH) return false;
    *depth = static_cast<float>(value);
    return true;
}

// Whether the file begins as a TrueType, OpenType (CFF) or collection font does.
bool isTrueTypeFile(const char* path) {
    unsigned char magic[4] = {};
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    const bool read = std::fread(magic, 1, 4, f) == 4;
    std::fclose(f);
    return read && (std::memcmp(magic, "\0\1\0\0", 4) == 0 || std::memcmp(magic, "OTTO", 4) == 0 ||
                    std::memcmp(magic, "true", 4) == 0 || std::memcmp(magic, "ttcf", 4) == 0);
}

// Why a font did not load, with the way to a vector font when the file is a TrueType or
// OpenType one (by its first four bytes).
std::string loadFailure(const char* path) {
    unsigned char magic[4] = {};
    if (std::FILE* f = std::fopen(path, "rb")) {
        if (std::fread(magic, 1, 4, f) != 4) magic[0] = 0;
        std::fclose(f);
    }
    const bool sfnt = std::memcmp(magic, "\0\1\0\0", 4) == 0 ||
                      std::memcmp(magic, "OTTO", 4) == 0 || std::memcmp(magic, "true", 4) == 0 ||
                      std::memcmp(magic, "ttcf", 4) == 0;
    if (!sfnt)
        return "not a vector font (.glf), or a damaged one; glfconv makes one from a TrueType or "
               "OpenType font";
    std::string name = path;
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.')) + ".glf";
    auto quoted = [](const std::string& s) {
        if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                "+-_./,:@%=") == std::string::npos)
            return s;
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    return "not a vector font (.glf) but a TrueType or OpenType one; make a vector font of it "
           "with: glfconv " +
           quoted(path) + " " + quoted(name);
}

// The objects in the output's format, written by the tools' writer, and the summary line.
int writeMesh(const std::vector<MeshObject>& objects, Format format, bool singleObject,
              const char* outPath) {
    // The parts are those the objects' closing checks counted.
    std::size_t faces = 0, vertices = 0, parts = 0;
    for (const MeshObject& object : objects) {
        faces += object.mesh.indices.size() / 3;
        vertices += object.mesh.positions.size() / 3;
        parts += object.parts;
    }
    std::vector<unsigned char> bytes;
    std::string obj, reason;
    bool encoded = false;
    const char* kind = "binary STL";
    // A binary STL is made piece by piece as it is written, never whole in memory.
    MeshStlCursor stl;
    switch (format) {
        case Format::stl:
            encoded = meshStlBegin(objects, &stl);
            reason = "too large for the format";
            break;
        case Format::obj:
            encoded = meshWriteObj(objects, &obj);
            reason = "too large for the format";
            kind = "Wavefront OBJ";
            break;
        case Format::threeMf:
#ifdef QB_TEXTMESH_3MF
            encoded = meshWrite3mf(objects, singleObject, &bytes, &reason);
#endif
            kind = "3MF";
            break;
    }
    (void)singleObject;
    if (!encoded) return toolFailure(TOOL, "cannot write output", outPath, reason);
    auto fillStl = [](void* cursor, unsigned char* buffer, std::size_t capacity) {
        return meshStlNext(static_cast<MeshStlCursor*>(cursor), buffer, capacity);
    };
    const bool written = format == Format::obj
                             ? toolWriteOutput(outPath, obj.data(), obj.size(), &reason)
                         : format == Format::stl
                             ? toolWriteOutputBy(outPath, fillStl, &stl, &reason)
                             : toolWriteOutput(outPath, bytes.data(), bytes.size(), &reason);
    if (!written) return toolFailure(TOOL, "cannot write output", outPath, reason);
    std::fprintf(toolSummaryStream(outPath), "%s: %s, %zu triangles, %zu vertices, %zu parts\n",
                 outPath, kind, faces, vertices, parts);
    return TOOL_EXIT_OK;
}

// What the options for TrueType and OpenType fonts asked for.
struct TextSettings {
    std::vector<const char*> fonts;  // --font, in order
    const char* firstGiven = nullptr;  // the first of these options given, for messages
    double size = 10.0;
    bool depthGiven = false;
    double tolerance = 0.0;  // 0: the default, from the size
    double width = 0.0, lineSpacing = 1.0, letterSpacing = 0.0;
    int align = 3, direction = 0;  // start, auto
    std::string language;
    double spacing = 1.0;
    int halign = 0;  // left, center, right
    int valign = 0;  // baseline, top, center, bottom
    const char* textFile = nullptr;
    bool singleObject = false;  // --3mf-objects single
    bool objectsGiven = false;
    double wrap = 0.0;  // --wrap's radius; 0: flat
    TextFinish finish;  // --outset, --bevel, --round, --plate, --hole, --engrave
    bool bevelGiven = false, roundGiven = false;
};

bool parseChoice(const char* text, const char* const* names, int count, int* out) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(text, names[i]) == 0) {
            *out = i;
            return true;
        }
    return false;
}

// A BCP 47 tag's shape: letters, digits and hyphens, a letter first, at most 35 characters.
bool isLanguageTag(const char* text) {
    const std::size_t n = std::strlen(text);
    if (n == 0 || n > 35 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '-') return false;
    return true;
}

// One option for TrueType and OpenType fonts; returns -1 when it was read, else the exit status.
int readTextOption(const ToolArgument& given, TextSettings* t) {
    const std::string value = given.value;
    auto bad = [&](const char* option, const char* what) {
        return toolUsageError(TOOL, std::string(option) + " '" + value + "': " + what);
    };
    double number = 0.0;
    switch (given.id) {
        case OPTION_FONT:
            if (value.empty()) return toolUsageError(TOOL, "--font needs a font name or file");
            t->fonts.push_back(given.value);
            if (!t->firstGiven) t->firstGiven = "--font";
            return -1;
        case OPTION_SIZE:
            if (!toolParseReal(given.value, 0.0, 10000.0, &number) || number < 0.01)
                return bad("--size", "not a number from 0.01 to 10000");
            t->size = number;
            if (!t->firstGiven) t->firstGiven = "--size";
            return -1;
        case OPTION_WIDTH:
            if (!toolParseReal(given.value, 0.0, 1e6, &number))
                return bad("--width", "not a number above 0 and at most 1000000");
            t->width = number;
            if (!t->firstGiven) t->firstGiven = "--width";
            return -1;
        case OPTION_ALIGN: {
            static const char* const names[] = {"left", "center", "right", "start", "end"};
            if (!parseChoice(given.value, names, 5, &t->align))
                return bad("--align", "not left, center, right, start or end");
            if (!t->firstGiven) t->firstGiven = "--align";
            return -1;
        }
        case OPTION_LINE_SPACING:
            if (!toolParseReal(given.value, 0.0, 100.0, &number) || number < 0.01)
                return bad("--line-spacing", "not a number from 0.01 to 100");
            t->lineSpacing = number;
            if (!t->firstGiven) t->firstGiven = "--line-spacing";
            return -1;
        case OPTION_LETTER_SPACING:
            if (!toolParseReal(given.value, -1001.0, 1000.0, &number) || number < -1000.0)
                return bad("--letter-spacing", "not a number from -1000 to 1000");
            t->letterSpacing = number;
            if (!t->firstGiven) t->firstGiven = "--letter-spacing";
            return -1;
        case OPTION_DIRECTION: {
            static const char* const names[] = {"auto", "ltr", "rtl"};
            if (!parseChoice(given.value, names, 3, &t->direction))
                return bad("--direction", "not auto, ltr or rtl");
            if (!t->firstGiven) t->firstGiven = "--direction";
            return -1;
        }
        case OPTION_LANGUAGE:
            if (!isLanguageTag(given.value)) return bad("--language", "not a language tag");
            t->language = value;
            if (!t->firstGiven) t->firstGiven = "--language";
            return -1;
        case OPTION_TOLERANCE:
            if (!toolParseReal(given.value, 0.0, 1000.0, &number))
                return bad("--tolerance", "not a number above 0 and at most 1000");
            t->tolerance = number;
            if (!t->firstGiven) t->firstGiven = "--tolerance";
            return -1;
        case OPTION_SPACING:
            if (!toolParseReal(given.value, 0.0, 100.0, &number) || number < 0.01)
                return bad("--spacing", "not a number from 0.01 to 100");
            t->spacing = number;
            if (!t->firstGiven) t->firstGiven = "--spacing";
            return -1;
        case OPTION_HALIGN: {
            static const char* const names[] = {"left", "center", "right"};
            int choice = 0;
            if (!parseChoice(given.value, names, 3, &choice))
                return bad("--halign", "not left, center or right");
            t->halign = choice;
            if (!t->firstGiven) t->firstGiven = "--halign";
            return -1;
        }
        case OPTION_VALIGN: {
            static const char* const names[] = {"baseline", "top", "center", "bottom"};
            int choice = 0;
            if (!parseChoice(given.value, names, 4, &choice))
                return bad("--valign", "not top, center, baseline or bottom");
            t->valign = choice;
            if (!t->firstGiven) t->firstGiven = "--valign";
            return -1;
        }
        case OPTION_TEXT_FILE:
            if (value.empty()) return toolUsageError(TOOL, "--text-file needs a file");
            t->textFile = given.value;
            if (!t->firstGiven) t->firstGiven = "--text-file";
            return -1;
        case OPTION_3MF_OBJECTS: {
            static const char* const names[] = {"line", "single"};
            int choice = 0;
            if (!parseChoice(given.value, names, 2, &choice))
                return bad("--3mf-objects", "not line or single");
            t->singleObject = choice == 1;
            t->objectsGiven = true;
            return -1;
        }
    }
    return -1;
}

// Up to `most` lengths from 0 (when `zeroFrom` is reached: that one and later may be 0) to
// 1000, separated by ':', at least `least` of them.
bool parseLengths(const char* text, int least, int most, int zeroFrom, double* out) {
    std::string rest = text;
    int count = 0;
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string part = rest.substr(0, colon);
        if (count == most) return false;
        if (count >= zeroFrom && part == "0")
            out[count] = 0.0;
        else if (!toolParseReal(part.c_str(), 0.0, 1000.0, &out[count]))
            return false;
        ++count;
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return count >= least;
}

// One finishing option; returns -1 when it was read, else the exit status.
int readFinishOption(const ToolArgument& given, TextSettings* t) {
    const std::string value = given.value;
    auto bad = [&](const char* option, const char* what) {
        return toolUsageError(TOOL, std::string(option) + " '" + value + "': " + what);
    };
    TextFinish& f = t->finish;
    double v[3] = {0.0, 0.0, 0.0};
    switch (given.id) {
        case OPTION_OUTSET:
            if (!parseLengths(given.value, 1, 1, 1, v))
                return bad("--outset", "not a number above 0 and at most 1000");
            f.outset = v[0];
            break;
        case OPTION_BEVEL:
            if (!parseLengths(given.value, 1, 2, 2, v))
                return bad("--bevel", "not W or W:H, numbers above 0 and at most 1000");
            f.bevelWidth = v[0];
            f.bevelHeight = v[1] > 0.0 ? v[1] : v[0];
            f.roundSteps = 0;
            t->bevelGiven = true;
            break;
        case OPTION_ROUND:
            if (!parseLengths(given.value, 2, 2, 2, v) || v[1] > 64 || v[1] != std::floor(v[1]))
                return bad("--round", "not W:N, W a number above 0 and at most 1000 and N a whole "
                                      "number from 1 to 64");
            f.bevelWidth = f.bevelHeight = v[0];
            f.roundSteps = static_cast<int>(v[1]);
            t->roundGiven = true;
            break;
        case OPTION_PLATE:
            if (!parseLengths(given.value, 2, 3, 2, v))
                return bad("--plate", "not MARGIN:THICKNESS[:RADIUS], numbers above 0 (the radius "
                                      "from 0) and at most 1000");
            f.plate = true;
            f.plateMargin = v[0];
            f.plateThickness = v[1];
            f.plateRadius = v[2];
            break;
        case OPTION_HOLE:
            if (!parseLengths(given.value, 1, 1, 1, v))
                return bad("--hole", "not a number above 0 and at most 1000");
            f.hole = v[0];
            break;
        case OPTION_ENGRAVE:
            if (!parseLengths(given.value, 1, 1, 1, v))
                return bad("--engrave", "not a number above 0 and at most 1000");
            f.engrave = v[0];
            break;
        default:
            return -1;
    }
    for (const ToolOption& o : OPTIONS)
        if (o.id == given.id && !t->firstGiven) t->firstGiven = o.name;
    return -1;
}

// The finishing options against each other and the depth; returns -1 when they fit, else the
// exit status. An engraving without --plate gets its plate here.
int checkFinish(TextSettings* t, double depth) {
    TextFinish& f = t->finish;
    char what[200];
    if (t->bevelGiven && t->roundGiven)
        return toolUsageError(TOOL, "--bevel and --round finish the same edge: give one of them");
    if (f.bevelWidth > 0.0 && f.engrave > 0.0)
        return toolUsageError(TOOL, std::string(f.roundSteps > 0 ? "--round" : "--bevel") +
                                        " is for raised text, not with --engrave");
    if (f.bevelHeight >= depth) {
        std::snprintf(what, sizeof what, "%s: %s %g is not less than the depth, %g",
                      f.roundSteps > 0 ? "--round" : "--bevel", f.roundSteps > 0 ? "W" : "H",
                      f.bevelHeight, depth);
        return toolUsageError(TOOL, what);
    }
    if (f.engrave > 0.0 && !f.plate) {
        f.plate = true;
        f.plateMargin = t->size / 4.0;
        f.plateThickness = depth;
    }
    if (f.hole > 0.0 && !f.plate)
        return toolUsageError(TOOL, "--hole goes through a plate: it needs --plate or --engrave");
    if (f.engrave >= f.plateThickness && f.engrave > 0.0) {
        std::snprintf(what, sizeof what, "--engrave: %g is not less than the plate's thickness, %g",
                      f.engrave, f.plateThickness);
        return toolUsageError(TOOL, what);
    }
    return -1;
}

// The 3MF object's name: the text's first line, cut at a character's start to 100 bytes at most.
std::string objectName(const char* text) {
    std::string name(text, std::strcspn(text, "\n"));
    if (name.size() > 100) {
        std::size_t cut = 100;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

// Largest --wrap radius: a float's step there, a thousandth of a millimetre, is still a tenth of
// the default tolerance.
constexpr double MAX_WRAP_RADIUS = 10000.0;

// TEXT's escapes for TrueType/OpenType fonts, since a shell passes "\n" inside double quotes
// as a backslash and an n: "\n" a line feed, "\\" a backslash; any other backslash stays.
std::string unescapeText(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && (p[1] == 'n' || p[1] == '\\')) {
            out += p[1] == 'n' ? '\n' : '\\';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The text of --text-file: at most `limit` bytes, one line feed at its end dropped (as text
// files end). Returns false with the reason.
bool readTextFile(const char* path, std::size_t limit, std::string* text, std::string* reason) {
    if (!toolCheckInput(path, reason)) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        *reason = toolErrnoReason(errno);
        return false;
    }
    text->clear();
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        text->append(chunk, got);
        if (text->size() > limit) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *reason = "could not be read";
        return false;
    }
    if (text->size() > limit) {
        *reason = "longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    if (!text->empty() && text->back() == '\n') text->pop_back();
    if (!text->empty() && text->back() == '\r') text->pop_back();
    return true;
}

#ifdef QB_TEXTMESH_TTF

// One object bent around the --wrap cylinder and checked closed (its parts counted); -1 when
// done, else the exit status after the message, which names the object's text when too wide.
int wrapMesh(MeshObject* object, double radius, double tolerance, const char* outPath) {
    IndexedMesh* mesh = &object->mesh;
    const std::string& name = object->name;
    const MeshWrapOutcome got = meshWrap(*mesh, radius, tolerance, mesh);
    char what[300];
    switch (got.result) {
        case MeshWrapResult::ok:
            if (const MeshEdgeCheck check = meshCheckEdges(*mesh); meshIsClosed(check)) {
                object->parts = check.parts;
                return -1;
            }
            // Refining splits a long wall's corner ever thinner; far out on a wide cylinder a
            // float cannot keep such a sliver apart from its neighbours.
            return toolFailure(TOOL, "cannot make a closed mesh", outPath,
                               "bent around the --wrap cylinder, faces grow too thin for single "
                               "precision; a larger --depth keeps them apart");
        case MeshWrapResult::tooDeep:
            std::snprintf(what, sizeof what, "--wrap %g is smaller than the text's depth, %g",
                          radius, got.depth);
            break;
        case MeshWrapResult::tooWide:
            std::snprintf(what, sizeof what,
                          "'%s' is %.4g wide, more than the circumference of the --wrap "
                          "cylinder, %.4g: it would overlap itself",
                          name.c_str(), got.width, 2.0 * 3.14159265358979 * radius);
            break;
        case MeshWrapResult::tooLarge:
            std::snprintf(what, sizeof what,
                          "bending the text around the --wrap cylinder with chords within %g "
                          "needs more than %zu triangles",
                          got.chordError, MESH_MAX_TRIANGLES);
            break;
        default:
            std::snprintf(what, sizeof what, "the mesh cannot be bent around the --wrap cylinder");
            break;
    }
    return toolFailure(TOOL, "nothing written", outPath, what);
}

// The text in TrueType/OpenType fonts: `fontPath` (or null) first, then the --font chain.
int meshTrueTypeText(const TextSettings& t, const char* fontPath, const std::string& text,
                     const char* outPath, Format format, double depth, MissingPolicy missing) {
    TtfTextOptions options;
    if (fontPath) options.fonts.push_back({fontPath, true});
    std::string reason;
    for (const char* name : t.fonts) {
        // A path to a font file is a font file; anything else is a name for fontconfig.
        const bool isFile = std::strchr(name, '/') != nullptr || isTrueTypeFile(name);
        if (isFile) {
            if (!toolCheckInput(name, &reason))
                return toolFailure(TOOL, "cannot read font", name, reason);
            if (toolOutputIsInput(outPath, name))
                return toolFailure(TOOL, "cannot write output", outPath, "is the input file");
        }
        options.fonts.push_back({name, isFile});
    }
    options.size = static_cast<float>(t.size * EM_PER_SIZE);
    options.depth = static_cast<float>(depth);
    options.width = static_cast<float>(t.width);
    options.align = t.align;
    options.direction = t.direction;
    options.lineSpacing = static_cast<float>(t.lineSpacing);
    options.letterSpacing = static_cast<float>(t.letterSpacing);
    options.advanceScale = static_cast<float>(t.spacing * LAYOUT_SCALE);
    options.language = t.language;
    options.tolerance = static_cast<float>(t.tolerance > 0.0 ? t.tolerance : DEFAULT_TOLERANCE);
    options.missing = missing;
    options.finish = t.finish;

    std::vector<MeshObject> objects;
    const TtfTextOutcome got = ttfTextMesh(options, text, &objects);
    // Text of which nothing draws fails in one line that names what is missing.
    if (got.result == TtfTextResult::noGlyph && !got.missing.empty()) {
        std::string which;
        for (std::size_t i = 0; i < got.missing.size() && i < 5; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "' U+%04X", got.missing[i]);
            which += (i ? ", '" : "'");
            codepageAppendUtf8(&which, static_cast<std::int32_t>(got.missing[i]));
            which += code;
        }
        if (got.missing.size() > 5) which += ", ...";
        return toolFailure(TOOL, "nothing to export", options.fonts[0].text.c_str(),
                           std::string("no character of TEXT has a glyph in ") +
                               (options.fonts.size() > 1 ? "any of these fonts" : "this font") +
                               " (" + which + ")");
    }
    for (std::uint32_t c : got.missing) {
        std::string quoted = "'";
        codepageAppendUtf8(&quoted, static_cast<std::int32_t>(c));
        std::fprintf(stderr, "textmesh: %s' (U+%04X) has no glyph in %s\n", quoted.c_str(), c,
                     options.fonts.size() > 1 ? "any of these fonts" : "this font");
    }
    switch (got.result) {
        case TtfTextResult::ok:
            break;
        case TtfTextResult::fontFailed:
            return toolFailure(TOOL, "cannot load font", got.path.c_str(), got.reason);
        case TtfTextResult::missing:
            return toolFailure(TOOL, "nothing written", outPath,
                               "TEXT has characters without a glyph (--missing=fail)");
        case TtfTextResult::noGlyph:
            return toolFailure(TOOL, "nothing to export", options.fonts[0].text.c_str(),
                               got.reason);
        case TtfTextResult::notClosed:
            return toolFailure(TOOL, "cannot make a closed mesh", options.fonts[0].text.c_str(),
                               got.reason);
        case TtfTextResult::unfinished:
            return toolFailure(TOOL, "cannot finish the text", options.fonts[0].text.c_str(),
                               got.reason);
        case TtfTextResult::failed:
            return toolFailure(TOOL, "no mesh from the text engine",
                               options.fonts[0].text.c_str(), got.reason);
    }
    if (!got.flattened.empty()) {
        // The characters whose strokes the bevel or rounding met across, each once.
        std::string which;
        std::vector<std::string> seen;
        for (unsigned int at : got.flattened) {
            std::size_t end = at + 1;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
            const std::string c = text.substr(at, end - at);
            if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
            seen.push_back(c);
            if (seen.size() <= 12) which += (which.empty() ? "'" : ", '") + c + "'";
        }
        if (seen.size() > 12) which += " and " + std::to_string(seen.size() - 12) + " more";
        std::fprintf(stderr,
                     "textmesh: the %s is wider than the strokes of %s: they keep a flat top\n",
                     t.finish.roundSteps > 0 ? "rounding" : "bevel", which.c_str());
    }
    if (t.halign != 0 || t.valign != 0) {
        // Moved exactly, the solids are the ones their checks passed, moved.
        const bool exact = ttfPlaceOrigin(got, static_cast<TtfHalign>(t.halign),
                                          static_cast<TtfValign>(t.valign), LAYOUT_SCALE,
                                          &objects);
        for (MeshObject& object : objects) {
            if (exact) break;
            const MeshEdgeCheck check = meshCheckEdges(object.mesh);
            if (!meshIsClosed(check))
                return toolFailure(TOOL, "cannot make a closed mesh",
                                   options.fonts[0].text.c_str(),
                                   "moving the text to its origin merged some of its points");
            object.parts = check.parts;
        }
    }
    if (t.wrap > 0.0)
        for (MeshObject& object : objects)
            if (const int status = wrapMesh(&object, t.wrap, options.tolerance, outPath);
                status >= 0)
                return status;
    // Said once the mesh is made: a text that reaches very far from its origin (a line tens of
    // metres long) is held on a coarser grid, so that single precision keeps it exact; its
    // points then stand up to about two grid steps from the outline, more than the tolerance.
    if (2.0 * got.gridStep > options.tolerance)
        std::fprintf(stderr,
                     "textmesh: the text reaches so far that single precision holds its points "
                     "only to %.2g mm, coarser than the tolerance %.2g mm\n",
                     2.0 * got.gridStep, static_cast<double>(options.tolerance));
    return writeMesh(objects, format, t.singleObject, outPath);
}
#endif

// Memory running out anywhere (a long text on a plate at a fine tolerance) ends the run in one
// line, before the output is written, rather than in an abort.
void outOfMemory() {
    static const char message[] =
        "textmesh: out of memory: the mesh needs more than this machine gives (a coarser "
        "--tolerance or a shorter TEXT needs less)\n";
    if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
    }
    _exit(TOOL_EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(outOfMemory);
    ToolCommandLine line;
    if (int status = toolReadCommandLine(TOOL, OPTIONS, argc, argv, &line); status >= 0)
        return status;
    CodePage codePage = codepageLatin1();
    float depth = 0.2f;
    MissingPolicy missing = MissingPolicy::gap;
    TextSettings settings;
    bool encodingGiven = false;
    for (const ToolArgument& given : line.options) {
        if (const int status = readTextOption(given, &settings); status >= 0) return status;
        if (const int status = readFinishOption(given, &settings); status >= 0) return status;
        switch (given.id) {
            case OPTION_MISSING:
                if (!missingParsePolicy(given.value, &missing))
                    return toolUsageError(TOOL, std::string("--missing '") + given.value +
                                                    "': not gap, box or fail");
                break;
            case OPTION_DEPTH:
                if (!parseDepth(given.value, &depth))
                    return toolUsageError(TOOL, std::string("--depth '") + given.value +
                                                    "': not a number from 0.001 to 1000");
                settings.depthGiven = true;
                break;
            case OPTION_WRAP:
                if (!toolParseReal(given.value, 0.0, MAX_WRAP_RADIUS, &settings.wrap))
                    return toolUsageError(TOOL, std::string("--wrap '") + given.value +
                                                    "': not a number above 0 and at most 10000");
                if (!settings.firstGiven) settings.firstGiven = "--wrap";
                break;
            case OPTION_ENCODING: {
                std::string error;
                if (!codepageLoad(given.value, &codePage, &error))
                    return toolUsageError(TOOL, error);
                encodingGiven = true;
                break;
            }
        }
    }
    // FONT TEXT OUT, or FONT OUT with --text-file; with --font, FONT may be left out.
    const std::size_t wanted = settings.textFile ? 2 : 3;
    if (line.operands.size() > wanted) return toolUsageError(TOOL, "too many arguments");
    const std::size_t skip =
        !settings.fonts.empty() && line.operands.size() == wanted - 1 ? 1 : 0;
    const std::size_t given = line.operands.size();
    const char* fontPath = !skip && given > 0 ? line.operands[0] : nullptr;
    const char* text = settings.textFile ? settings.textFile
                       : given > 1 - skip ? line.operands[1 - skip]
                                          : nullptr;
    const char* outPath = given > wanted - 1 - skip ? line.operands[wanted - 1 - skip] : nullptr;
    if ((!fontPath && settings.fonts.empty()) || !text || !outPath)
        return toolUsageError(TOOL, settings.textFile
                                        ? "needs a FONT and an OUT file (" OUT_NAMES ")"
                                        : "needs a FONT, a TEXT and an OUT file (" OUT_NAMES ")");
    Format format;
    if (!formatOf(outPath, &format))
        return toolUsageError(
            TOOL, std::string("'") + outPath + "': the output's name must end in " OUT_NAMES);
    if (settings.objectsGiven && format != Format::threeMf)
        return toolUsageError(TOOL, "--3mf-objects is for 3MF output (OUT.3mf)");
#ifdef QB_TEXTMESH_3MF
    // The 3MF writer's libraries are opened only now, and before any work.
    std::string loadError;
    if (format == Format::threeMf && !meshLoad3mf(&loadError))
        return toolFailure(TOOL, "cannot write output", outPath, loadError);
#endif
    if (!settings.textFile) {
        if (text[0] == '\0') return toolUsageError(TOOL, "TEXT is empty");
        if (std::strlen(text) > MAX_TTF_TEXT_BYTES)
            return toolUsageError(TOOL, "TEXT is longer than " +
                                            std::to_string(MAX_TTF_TEXT_BYTES) + " bytes");
    }
    std::string error;
    if (!settings.textFile && !missingValidUtf8(text, &error)) {
        std::fprintf(stderr, "textmesh: %s\n", error.c_str());
        return TOOL_EXIT_FAILURE;
    }

    std::string reason;
    if (fontPath && !toolCheckInput(fontPath, &reason))
        return toolFailure(TOOL, "cannot read font", fontPath, reason);
    if (fontPath && toolOutputIsInput(outPath, fontPath))
        return toolFailure(TOOL, "cannot write output", outPath, "is the input file");
    const bool trueType = !settings.fonts.empty() || isTrueTypeFile(fontPath);
    (void)encodingGiven;
#ifdef QB_TEXTMESH_TTF
    if (trueType) {
        if (fontPath && !isTrueTypeFile(fontPath))
            return toolUsageError(TOOL, std::string("'") + fontPath +
                                            "': a font before --font fonts must be a TrueType or "
                                            "OpenType one");
        if (encodingGiven)
            return toolUsageError(TOOL, "--encoding is for vector fonts (.glf); TrueType and "
                                        "OpenType fonts take TEXT as UTF-8");
        double textDepth = depth;
        if (!settings.depthGiven)
            textDepth = std::min(MAX_DEPTH, std::max(MIN_DEPTH, settings.size / 5.0));
        if (settings.tolerance > 0.0 && settings.tolerance < settings.size * 1e-5)
            return toolUsageError(TOOL, "--tolerance: finer than a hundred-thousandth of the "
                                        "size; no printer keeps such detail");
        if (const int status = checkFinish(&settings, textDepth); status >= 0) return status;
        std::string utf8;
        if (settings.textFile) {
            if (toolOutputIsInput(outPath, settings.textFile))
                return toolFailure(TOOL, "cannot write output", outPath, "is the input file");
            if (!readTextFile(settings.textFile, MAX_TTF_TEXT_BYTES, &utf8, &reason))
                return toolFailure(TOOL, "cannot read text", settings.textFile, reason);
            if (utf8.empty())
                return toolFailure(TOOL, "cannot read text", settings.textFile, "is empty");
            if (!missingValidUtf8(utf8, &error))
                return toolFailure(TOOL, "cannot read text", settings.textFile, error);
        } else {
            utf8 = unescapeText(text);
        }
        return meshTrueTypeText(settings, fontPath, utf8, outPath, format, textDepth, missing);
    }
#else
    (void)trueType;
    if (settings.firstGiven)
        return toolUsageError(TOOL, std::string(settings.firstGiven) +
                                        ": this textmesh was built without the text engine for "
                                        "TrueType and OpenType fonts");
#endif
    // A vector font: the options for TrueType and OpenType text do not apply.
    if (settings.firstGiven)
        return toolUsageError(TOOL, std::string(settings.firstGiven) +
                                        " is for TrueType and OpenType fonts, not vector fonts "
                                        "(.glf)");
    if (std::strlen(text) > MAX_TEXT_BYTES)
        return toolUsageError(TOOL,
                              "TEXT is longer than " + std::to_string(MAX_TEXT_BYTES) + " bytes");
    vfontInit();
    const int slot = vfontLoad(fontPath);
    if (slot < 0) {
        vfontClose();
        return toolFailure(TOOL, "cannot load font", fontPath, loadFailure(fontPath));
    }
    MissingText codes;
    missingEncodeText(codePage, text, coverageOfVectorFont(slot), missing, &codes, &error);
    missingReport("textmesh", codePage, codes, stderr);
    if (missing == MissingPolicy::fail && !codes.missing.empty()) {
        vfontClose();
        return toolFailure(TOOL, "nothing written", outPath,
                           "TEXT has characters without a glyph (--missing=fail)");
    }
    vfontSetDepth(depth);
    TextSolid solid;
    const TextSolidResult got = textSolidPieces(slot, codes.codes.c_str(), &solid, &codes.boxed);
    vfontClose();
    if (got == TextSolidResult::farVertex) {
        char what[200];
        std::snprintf(what, sizeof what,
                      "damaged: the glyph of code %u has a vertex at %c = %.3g, where no drawer "
                      "can use it (a glyph's vertices lie within -%g to %g)",
                      solid.farCode, solid.farAxis, solid.farValue, TEXT_SOLID_REACH,
                      TEXT_SOLID_REACH);
        return toolFailure(TOOL, "cannot load font", fontPath, what);
    }
    if (got == TextSolidResult::noGlyph)
        return toolFailure(TOOL, "nothing to export", fontPath,
                           "no character of TEXT has a glyph in this font");
    if (got != TextSolidResult::ok)
        return toolFailure(TOOL, "no mesh from the font library", fontPath,
                           got == TextSolidResult::tooLarge ? "too many triangles"
                                                            : "the library refused the text");

    IndexedMesh mesh;
    const bool repaired =
        meshRepairPieces(solid.pieces.data(), solid.pieces.size(), &mesh, nullptr);
    const MeshEdgeCheck check = meshCheckEdges(mesh);
    if (!repaired || !meshIsClosed(check)) {
        char what[160];
        std::snprintf(what, sizeof what,
                      "%zu open, %zu overused and %zu misoriented edges, %zu degenerate faces "
                      "left",
                      check.openEdges, check.overusedEdges, check.misorientedEdges,
                      check.degenerateFaces);
        return toolFailure(TOOL, "cannot make a closed mesh", fontPath,
                           repaired ? what : "the glyphs' triangles cut through each other");
    }

    std::vector<MeshObject> objects(1);
    objects[0].name = objectName(text);
    objects[0].mesh = std::move(mesh);
    objects[0].parts = check.parts;
    return writeMesh(objects, format, false, outPath);
}
