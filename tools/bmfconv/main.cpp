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

namespace {

const char kUsage[] =
    "usage: bmfconv [options] FONT OUTPUT.bmf\n"
    "  --size PIXELS    pixel size of the rendered glyphs (4..256, default 24)\n"
    "  --rgb            store the picture with three channels instead of one grey channel\n"
    "  --color RRGGBB   paint the glyphs in this colour (implies --rgb)\n"
    "  --verbatim       store the picture uncompressed instead of run-length encoded\n"
    "  --padding N      black pixels between cells (0..16, default 1)\n"
    "  --name TEXT      the font's name field (default: family, style and size)\n"
    "  --encoding NAME  the 8-bit code page of the codes (any iconv knows, default ISO-8859-1)\n";

struct Options {
    int size = 24;
    bool rgb = false;
    unsigned char color[3] = {255, 255, 255};
    bool verbatim = false;
    int padding = 1;
    std::string name;
    CodePage codePage = codepageLatin1();
    const char* fontPath = nullptr;
    const char* outputPath = nullptr;
};

int fail(const char* fmt, const char* arg = "") {
    std::fprintf(stderr, "bmfconv: ");
    std::fprintf(stderr, fmt, arg);
    std::fprintf(stderr, "\n");
    return 1;
}

bool parseInt(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}

bool parseColor(const char* text, unsigned char out[3]) {
    if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6) return false;
    unsigned long v = std::strtoul(text, nullptr, 16);
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
    return true;
}

// Returns 0 when the options are usable, else the exit status after printing why.
int parseOptions(int argc, char** argv, Options& o) {
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--rgb") {
            o.rgb = true;
        } else if (a == "--verbatim") {
            o.verbatim = true;
        } else if (a == "--size") {
            if (!hasValue || !parseInt(argv[++i], 4, 256, &o.size))
                return fail("--size needs a whole number of pixels from 4 to 256"), 2;
        } else if (a == "--padding") {
            if (!hasValue || !parseInt(argv[++i], 0, 16, &o.padding))
                return fail("--padding needs a whole number from 0 to 16"), 2;
        } else if (a == "--color") {
            if (!hasValue || !parseColor(argv[++i], o.color))
                return fail("--color needs six hexadecimal digits, e.g. ffcc00"), 2;
            o.rgb = true;
        } else if (a == "--name") {
            if (!hasValue) return fail("--name needs a text"), 2;
            o.name = argv[++i];
        } else if (a == "--encoding") {
            std::string error;
            if (!hasValue) return fail("--encoding needs the name of a code page"), 2;
            if (!codepageLoad(argv[++i], &o.codePage, &error)) return fail("%s", error.c_str()), 2;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "bmfconv: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    o.fontPath = files[0];
    o.outputPath = files[1];
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (int status = parseOptions(argc, argv, o)) return status;

    BmfRendering font;
    std::string error;
    if (!bmfRenderFont(o.fontPath, o.size, o.codePage, &font, &error))
        return fail("%s", error.c_str());
    const int cellHeight = font.ascent + font.descent;

    int width = 0, height = 0;
    if (!bmfPackCells(font.glyphs, cellHeight, o.padding, &width, &height))
        return fail("the glyphs do not fit a picture of 8192 by 8192 pixels; try a smaller --size");
    SgiPicture picture = bmfPaintPicture(font.glyphs, width, height, font.descent, o.rgb, o.color);

    std::string name = o.name;
    if (name.empty())
        name = (font.family.empty() ? std::string("font") : font.family) + " " + font.style + " " +
               std::to_string(o.size) + "px";
    std::vector<std::uint8_t> file =
        bmfEncodeFile(name, font.glyphs, cellHeight, picture, !o.verbatim);

    // Write beside the target and rename, so a failed write never leaves a damaged font behind.
    std::string temporary = std::string(o.outputPath) + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return fail("cannot write %s", o.outputPath);
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    written = (std::fclose(out) == 0) && written;
    if (!written || std::rename(temporary.c_str(), o.outputPath) != 0) {
        std::remove(temporary.c_str());
        return fail("cannot write %s", o.outputPath);
    }
    std::printf("%s: %d glyphs, %d x %d picture, %s %s\n", o.outputPath, font.present, width,
                height, o.rgb ? "RGB" : "grey", o.verbatim ? "verbatim" : "run-length encoded");
    return 0;
}
