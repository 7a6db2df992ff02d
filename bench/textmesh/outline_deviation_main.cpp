// outline_deviation - measures how far an extruded text mesh's top outline lies from the font's
// true outline: the largest distance each way, in millimetres (see outline_deviation.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outline_deviation.h"

namespace {

// Goes to standard output with status 0 when help is asked for, but to standard error with status
// 2 when the count of positional arguments is wrong.
const char kUsage[] =
    "usage: outline_deviation [options] MESH.stl FONT TEXT\n"
    "Prints the largest distance between the top outline of MESH.stl (a binary STL of TEXT\n"
    "extruded upwards) and FONT's outline of TEXT, each line starting at x = 0 with its\n"
    "baseline at y = 0, -P, -2P, ...; a line feed in TEXT starts a line.\n"
    "  --em MM             millimetres an em (default 10)\n"
    "  --line-pitch P      millimetres between baselines (default the font's line height)\n"
    "  --advance-scale F   the layout's advances as a multiple of the font's (default 1)\n"
    "  --flatness MM       the font's curves are cut into pieces this close (default 1e-5)\n";

// Succeeds only if strtod consumed something and stopped at the terminator: "0.5" passes, while
// "10mm" and "" fail. *out is overwritten even on failure, so callers must check the result.
bool number(const char* s, double* out) {
    char* end = nullptr;
    *out = std::strtod(s, &end);
    return end != s && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    OutlineLayout layout;
    const char* positional[3] = {nullptr, nullptr, nullptr};
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Points at the layout field the option sets, or is null for any other argument. Fields
        // left alone keep their defaults, so linePitch stays -1 and selects the font's line
        // height.
        double* target = !std::strcmp(a, "--em")              ? &layout.em
                         : !std::strcmp(a, "--line-pitch")    ? &layout.linePitch
                         : !std::strcmp(a, "--advance-scale") ? &layout.advanceScale
                         : !std::strcmp(a, "--flatness")      ? &layout.flatness
                                                              : nullptr;
        if (target) {
            // The bounds test must come first, before argv[i + 1] is parsed. Writing !(x > 0)
            // instead of x <= 0 also rejects NaN, which strtod accepts.
            if (i + 1 >= argc || !number(argv[i + 1], target) || !(*target > 0)) {
                std::fprintf(stderr, "outline_deviation: %s needs a positive number\n", a);
                return 2;
            }
            // Steps over the value, which would otherwise be taken as a positional argument.
            ++i;
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "outline_deviation: unknown option %s\n", a);
            return 2;
        } else if (given < 3) {
            // Options may stand between the positionals; only their own order counts: mesh, font,
            // text.
            positional[given++] = a;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (given != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    layout.fontPath = positional[1];
    layout.text = positional[2];
    std::vector<OutlineSegment> mesh, font;
    std::size_t facets = 0;
    std::string error;
    // A failed mesh read skips the font, so error holds the reason of whichever step failed first.
    if (!stlTopOutline(positional[0], &mesh, &facets, &error) ||
        !fontOutline(layout, &font, &error)) {
        std::fprintf(stderr, "outline_deviation: %s\n", error.c_str());
        return 1;
    }
    // Argument order matters: swapping the sets would exchange the two printed distances and how
    // each set is sampled.
    const OutlineDeviation d = outlineDeviation(mesh, font);
    std::printf("facets %zu  outline edges %zu  mesh to font %.6f mm  font to mesh %.6f mm\n",
                facets, mesh.size(), d.meshToFont, d.fontToMesh);
    return 0;
}
