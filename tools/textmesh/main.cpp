// textmesh - a string in a ".glf" vector font as a closed 3D mesh for modellers and slicers.
//
//   textmesh [--depth D] [--encoding NAME] [--missing=POLICY] FONT.glf TEXT OUT.stl|OUT.obj
//
// The solid is the one the library's 3D solid string drawer draws (front face at z = 1 + D,
// back face at z = 1, side walls between, the string centred on the origin, a glyph cell 2 units
// high), repaired into a closed, outward-oriented mesh. The output's extension picks the format:
// binary STL or Wavefront OBJ. TEXT is UTF-8 and is encoded into the font's code page
// (--encoding, default ISO-8859-1); a character the font cannot draw is named on standard error
// and left out, replaced by a box frame, or refused (--missing). A summary goes to standard output, errors to standard error;
// the exit status is 0 on success, 1 on any failure, 2 for a bad command line.
#include <quillbrook/vfont.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codepage.h"
#include "font_coverage.h"
#include "mesh_repair.h"
#include "mesh_write.h"
#include "missing_glyph.h"
#include "text_solid.h"
#include "tool_args.h"
#include "tool_cli.h"
#include "tool_output.h"

namespace {

const ToolInfo TOOL = {
    "textmesh",
    "usage: textmesh [options] FONT.glf TEXT OUT.stl|OUT.obj\n"
    "Writes TEXT in the vector font FONT.glf as a closed 3D mesh: a binary STL or a Wavefront\n"
    "OBJ file, by the output's extension. A glyph cell is 2 units high; the solid lies between\n"
    "z = 1 and z = 1 + D, the string centred on the origin.\n"
    "  --depth D        thickness of the glyphs, from 0.001 to 1000 (default 0.2)\n"
    "  --encoding NAME  the font's 8-bit code page (any iconv knows, e.g. CP1251, KOI8-R;\n"
    "                   default ISO-8859-1); TEXT is UTF-8\n"
    MISSING_OPTION_HELP
    "                   (the box: a closed frame the size of the font's '0')\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "An option's value may also follow an '=' (--depth=0.5); \"--\" ends the options, so\n"
    "\"textmesh FONT.glf -- -TEXT OUT.stl\" meshes a TEXT beginning with '-'.\n"
    "TEXT is at most 1000 bytes. Exit status: 0 done, 1 an input or output failed, 2 bad\n"
    "command line.\n"};

// Longest TEXT, in bytes: the mesh of a string grows with it, and a longer line is no sign.
constexpr std::size_t MAX_TEXT_BYTES = 1000;

enum { OPTION_DEPTH, OPTION_ENCODING, OPTION_MISSING };

const ToolOption OPTIONS[] = {
    {OPTION_DEPTH, "--depth", 0, "--depth needs a value"},
    {OPTION_ENCODING, "--encoding", 0, "--encoding needs the name of a code page"},
    {OPTION_MISSING, "--missing", 0, "--missing needs a policy"},
};

enum class Format { stl, obj };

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

}  // namespace

int main(int argc, char** argv) {
    ToolCommandLine line;
    if (int status = toolReadCommandLine(TOOL, OPTIONS, argc, argv, &line); status >= 0)
        return status;
    CodePage codePage = codepageLatin1();
    float depth = 0.2f;
    MissingPolicy missing = MissingPolicy::gap;
    for (const ToolArgument& given : line.options) {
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
                break;
            case OPTION_ENCODING: {
                std::string error;
                if (!codepageLoad(given.value, &codePage, &error))
                    return toolUsageError(TOOL, error);
                break;
            }
        }
    }
    if (line.operands.size() > 3) return toolUsageError(TOOL, "too many arguments");
    const char* fontPath = line.operands.size() > 0 ? line.operands[0] : nullptr;
    const char* text = line.operands.size() > 1 ? line.operands[1] : nullptr;
    const char* outPath = line.operands.size() > 2 ? line.operands[2] : nullptr;
    if (!fontPath || !text || !outPath)
        return toolUsageError(TOOL, "needs a FONT, a TEXT and an OUT.stl or OUT.obj");
    Format format;
    if (!formatOf(outPath, &format))
        return toolUsageError(
            TOOL, std::string("'") + outPath + "': the output's name must end in .stl or .obj");
    if (text[0] == '\0') return toolUsageError(TOOL, "TEXT is empty");
    if (std::strlen(text) > MAX_TEXT_BYTES)
        return toolUsageError(TOOL,
                              "TEXT is longer than " + std::to_string(MAX_TEXT_BYTES) + " bytes");
    std::string error;
    if (!missingValidUtf8(text, &error)) {
        std::fprintf(stderr, "textmesh: %s\n", error.c_str());
        return TOOL_EXIT_FAILURE;
    }

    std::string reason;
    if (!toolCheckInput(fontPath, &reason))
        return toolFailure(TOOL, "cannot read font", fontPath, reason);
    if (toolOutputIsInput(outPath, fontPath))
        return toolFailure(TOOL, "cannot write output", outPath, "is the input file");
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

    std::vector<unsigned char> stl;
    std::string obj;
    const bool encoded =
        format == Format::stl ? meshWriteStl(mesh, &stl) : meshWriteObj(mesh, &obj);
    if (!encoded)
        return toolFailure(TOOL, "cannot write output", outPath, "too large for the format");
    const bool written = format == Format::stl
                             ? toolWriteOutput(outPath, stl.data(), stl.size(), &reason)
                             : toolWriteOutput(outPath, obj.data(), obj.size(), &reason);
    if (!written) return toolFailure(TOOL, "cannot write output", outPath, reason);
    std::fprintf(toolSummaryStream(outPath), "%s: %s, %zu triangles, %zu vertices, %zu parts\n",
                 outPath, format == Format::stl ? "binary STL" : "Wavefront OBJ", check.faces,
                 mesh.positions.size() / 3, check.parts);
    return TOOL_EXIT_OK;
}
