// fuzz_textmesh.cpp - hostile font bytes, hostile text and a finishing recipe through textmesh's
// pipeline for TrueType/OpenType text, by the functions the tool calls: ttfTextMesh (layout,
// union, offsets, tessellation, plates), ttfPlaceOrigin and meshWrap, then the STL writer.
//
// Input: 18 recipe bytes, the text's length (2 bytes, little-endian, cut to what is left and to
// kMaxText), the text, then the font file (everything after the text):
//   0  size, 0.01 to 10000 mm on a log scale (the em is size / 0.72, as the tool makes it)
//   1  depth: 0 the tool's default (a fifth of the size), else 0.001 to 1000 mm
//   2  tolerance: 0 the default (0.01 mm), else from a hundred-thousandth of the size to 1000
//   3  outset (0: none)                      lengths: 1e-6 to 1000 mm on a log scale
//   4  bevel or rounding width W (0: none)
//   5  bevel height (0: W) or rounding steps (1 + b % 64)
//   6  bits 0-1: none, bevel, rounding, bevel with H = W; bit 2 plate; bit 3 hole; bit 4
//      engraving; bit 5 wrap; bits 6-7 missing-glyph policy (gap, box, fail)
//   7-11  plate margin, thickness, corner radius (0: square), hole diameter, engraving depth
//   12 wrap radius, 1e-6 to 10000 mm
//   13 alignment (mod 5), direction (/ 5 mod 3), halign (/ 15 mod 3), valign (/ 45 mod 4)
//   14 wrap width (0: none), 0.01 to 1e6 mm
//   15 spacing (low 4 bits) and line spacing (high 4 bits), each from a table 0.01 to 100
//   16 letter spacing: signed, 0 none, else +-1e-6 to 1000 mm
//   17 bits 0-1 language (none, ar, hi, zh-Hans); bit 2 the font twice in the chain
// The recipe is held to what the tool's command line accepts (its ranges and its checks of the
// options against each other), so every run is one a user could ask for.
//
// Oracle: no crash, sanitizer report, leak or allocation past the limits; a failure comes with
// a one-line reason and no objects; every object of an 'ok' run is closed (meshCheckEdges,
// meshIsClosed), finite and on z >= 0, and the STL writer takes it. Moving the origin and
// bending may leave faces that single precision flattens (the tool refuses those with a
// message), but never an edge that is open, overused or misoriented.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mesh_repair.h"
#include "mesh_wrap.h"
#include "mesh_write.h"
#include "ttf_text.h"

namespace {

[[noreturn]] void failed(int line, const char* what) {
    std::fprintf(stderr, "fuzz_textmesh.cpp:%d: %s\n", line, what);
    std::abort();
}
#define REQUIRE(c) ((c) ? (void)0 : failed(__LINE__, #c))

constexpr std::size_t kHeader = 18;
// Longer texts are the tool test's (a 100 KB text file); here each input stays cheap.
constexpr std::size_t kMaxText = 256;

double logScale(double lo, double hi, unsigned b, unsigned from, unsigned to) {
    return lo * std::pow(hi / lo, static_cast<double>(b - from) / (to - from));
}
// 1 to 255 onto 1e-6 to 1000; 0 is "none".
double length(unsigned b) { return b == 0 ? 0.0 : logScale(1e-6, 1000.0, b, 1, 255); }
const double kFactors[16] = {1, 0.01, 0.05, 0.1, 0.3, 0.5, 0.8, 0.9, 1.1, 1.5, 2, 3, 10, 30, 60, 100};
const char* const kLanguages[4] = {"", "ar", "hi", "zh-Hans"};

// The font bytes as a file the text engine opens by name, as the tool's fonts are: a memory
// file, rewritten for each input.
std::string fontFile(const std::uint8_t* bytes, std::size_t size) {
    static int fd = memfd_create("fuzz_textmesh_font", 0);
    REQUIRE(fd >= 0);
    REQUIRE(ftruncate(fd, 0) == 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        REQUIRE(n > 0);
        done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// FUZZ_TEXTMESH_SAY=1 names each input's outcome on standard error (for a saved input).
void say(const char* what, const std::string& reason = std::string()) {
    static const bool on = std::getenv("FUZZ_TEXTMESH_SAY") != nullptr;
    if (on) std::fprintf(stderr, "fuzz_textmesh: %s%s%s\n", what, reason.empty() ? "" : ": ",
                         reason.c_str());
}

bool oneLine(const std::string& s) {
    return !s.empty() && s.find('\n') == std::string::npos;
}

// Topology whole: what single precision can still flatten is a degenerate face, nothing else.
bool edgesWhole(const MeshEdgeCheck& c) {
    return c.badIndexes == 0 && c.openEdges == 0 && c.overusedEdges == 0 &&
           c.misorientedEdges == 0 && c.inwardParts == 0;
}

void checkSolid(const IndexedMesh& mesh, bool standsOnZero) {
    REQUIRE(!mesh.indices.empty() && mesh.indices.size() % 3 == 0);
    REQUIRE(mesh.positions.size() % 3 == 0);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        REQUIRE(std::isfinite(mesh.positions[i]));
        if (standsOnZero && i % 3 == 2) REQUIRE(mesh.positions[i] >= 0.0f);
    }
    REQUIRE(meshIsClosed(meshCheckEdges(mesh)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzLastInputLoaded = 0;
    if (size < kHeader + 2) return 0;
    const std::uint8_t* b = data;
    std::size_t textLength = static_cast<std::size_t>(b[kHeader]) |
                             static_cast<std::size_t>(b[kHeader + 1]) << 8;
    if (textLength > size - kHeader - 2) textLength = size - kHeader - 2;
    const std::uint8_t* font = data + kHeader + 2 + textLength;
    const std::size_t fontLength = size - kHeader - 2 - textLength;
    const std::string text(reinterpret_cast<const char*>(data + kHeader + 2),
                           std::min(textLength, kMaxText));

    // The command line's ranges and checks (main.cpp), in the same order.
    const double sizeMm = logScale(0.01, 10000.0, b[0], 0, 255);
    const double depth =
        b[1] == 0 ? std::min(1000.0, std::max(0.001, sizeMm / 5.0))
                  : static_cast<float>(logScale(0.001, 1000.0, b[1], 1, 255));
    const double tolerance =
        b[2] == 0 ? 0.01 : logScale(sizeMm * 1e-5, 1000.0, b[2], 1, 255);
    TextFinish f;
    f.outset = length(b[3]);
    const unsigned edge = b[6] & 3;
    if (edge != 0 && b[4] != 0) {
        f.bevelWidth = length(b[4]);
        if (edge == 2) {
            f.bevelHeight = f.bevelWidth;
            f.roundSteps = 1 + b[5] % 64;
        } else {
            f.bevelHeight = edge == 1 && b[5] != 0 ? length(b[5]) : f.bevelWidth;
        }
    }
    if (b[6] & 4) {
        f.plate = true;
        f.plateMargin = std::max(length(b[7]), 1e-6);
        f.plateThickness = std::max(length(b[8]), 1e-6);
        f.plateRadius = length(b[9]);
    }
    if (b[6] & 8) f.hole = std::max(length(b[10]), 1e-6);
    if (b[6] & 16) f.engrave = std::max(length(b[11]), 1e-6);
    const double wrap = (b[6] & 32) ? logScale(1e-6, 10000.0, b[12], 0, 255) : 0.0;
    if ((f.bevelWidth > 0.0 && f.engrave > 0.0) || f.bevelHeight >= depth) {
        say("refused: a bevel with an engraving, or not less than the depth");
        return 0;
    }
    if (f.engrave > 0.0 && !f.plate) {
        f.plate = true;
        f.plateMargin = sizeMm / 4.0;
        f.plateThickness = depth;
    }
    if ((f.hole > 0.0 && !f.plate) || (f.engrave > 0.0 && f.engrave >= f.plateThickness)) {
        say("refused: a hole without a plate, or an engraving through it");
        return 0;
    }

    TtfTextOptions o;
    const std::string path = fontFile(font, fontLength);
    o.fonts.push_back({path, true});
    if (b[17] & 4) o.fonts.push_back({path, true});
    o.size = static_cast<float>(sizeMm / 0.72);
    o.depth = static_cast<float>(depth);
    o.width = static_cast<float>(b[14] == 0 ? 0.0 : logScale(0.01, 1e6, b[14], 1, 255));
    o.align = b[13] % 5;
    o.direction = (b[13] / 5) % 3;
    o.lineSpacing = static_cast<float>(kFactors[b[15] >> 4]);
    o.advanceScale = static_cast<float>(kFactors[b[15] & 15] * 1000.0 / 1024.0);
    const double letter = length(b[16] & 0x7F ? 2 * (b[16] & 0x7F) + 1 : 0);
    o.letterSpacing = static_cast<float>((b[16] & 0x80) ? -letter : letter);
    o.language = kLanguages[b[17] & 3];
    o.tolerance = static_cast<float>(tolerance);
    const unsigned policy = (b[6] >> 6) % 3;
    o.missing = policy == 1 ? MissingPolicy::box : policy == 2 ? MissingPolicy::fail
                                                               : MissingPolicy::gap;
    o.finish = f;

    std::vector<MeshObject> objects;
    const TtfTextOutcome got = ttfTextMesh(o, text, &objects);
    fuzzLastInputLoaded = got.result != TtfTextResult::fontFailed;
    if (got.result != TtfTextResult::ok) {
        static const char* const kResults[] = {"ok", "font failed", "missing", "no glyph",
                                               "not closed", "unfinished", "failed"};
        say(kResults[static_cast<int>(got.result)], got.reason);
        REQUIRE(objects.empty());
        if (got.result != TtfTextResult::missing) REQUIRE(oneLine(got.reason));
        if (got.result == TtfTextResult::missing) REQUIRE(!got.missing.empty());
        return 0;
    }
    REQUIRE(!objects.empty() && got.lines >= 1);
    for (const MeshObject& object : objects) {
        REQUIRE(oneLine(object.name));
        checkSolid(object.mesh, true);
    }

    // As the tool goes on: the origin where --halign and --valign put it, then the cylinder.
    const unsigned halign = (b[13] / 15) % 3, valign = (b[13] / 45) % 4;
    if (halign != 0 || valign != 0) {
        ttfPlaceOrigin(got, static_cast<TtfHalign>(halign), static_cast<TtfValign>(valign),
                       1000.0 / 1024.0, &objects);
        for (const MeshObject& object : objects) {
            const MeshEdgeCheck check = meshCheckEdges(object.mesh);
            REQUIRE(edgesWhole(check));
            if (!meshIsClosed(check)) {
                say("refused: moving the origin merged points");
                return 0;
            }
        }
    }
    if (wrap > 0.0) {
        for (MeshObject& object : objects) {
            const IndexedMesh flat = object.mesh;
            const MeshWrapOutcome bent = meshWrap(flat, wrap, o.tolerance, &object.mesh);
            if (bent.result != MeshWrapResult::ok) {
                REQUIRE(object.mesh.positions.empty() && object.mesh.indices.empty());
                REQUIRE(bent.result == MeshWrapResult::tooDeep ||
                        bent.result == MeshWrapResult::tooWide ||
                        bent.result == MeshWrapResult::tooLarge);
                say("wrap refused: too deep, too wide or too large");
                return 0;
            }
            REQUIRE(bent.refinedTriangles == object.mesh.indices.size() / 3);
            const MeshEdgeCheck check = meshCheckEdges(object.mesh);
            REQUIRE(edgesWhole(check));
            if (!meshIsClosed(check)) {
                say("wrap refused: faces too thin for single precision");
                return 0;
            }
            checkSolid(object.mesh, false);
        }
    }
    std::vector<unsigned char> stl;
    REQUIRE(meshWriteStl(objects, &stl));
    std::size_t faces = 0;
    for (const MeshObject& object : objects) faces += object.mesh.indices.size() / 3;
    REQUIRE(stl.size() == 84 + 50 * faces);
    say("ok", std::to_string(objects.size()) + " objects, " + std::to_string(faces) + " triangles");
    return 0;
}
