// fontsheet - renders a font through the font library into a PNG font sheet, offscreen.
//
//   fontsheet FONT.glf|FONT.bmf TEXT OUT.png [--layout] [--depth D] [--encoding NAME]
//
// TEXT is UTF-8; it is drawn in the font's 8-bit code page, named by --encoding (any iconv knows;
// default ISO-8859-1). A character that code page lacks, or a text that is not UTF-8, is refused
// rather than drawn as the wrong glyphs.
// The kind of font comes from the file's first three bytes ("GLF" or "BMF"), not its name. A
// vector font gets ten panels: the four glyph styles (wire, solid, 3D wire, 3D solid lit, the 3D
// ones turned so that their depth shows), the four writing directions, the string bounds box
// around the text and the character grid with its cursor. A bitmap font gets three: plain text,
// plain text over a coloured background and masked text over the same colour. Every text is
// scaled to fill its panel. --layout prints where each panel lies; --depth sets the thickness of
// the 3D glyphs (default 0.5: the library's own 0.2, of a glyph cell of 2, hardly shows).
// A summary goes to standard output, errors to standard error; the exit status is 0 on success,
// 1 on any failure, 2 for a bad command line.
#include <bfont.h>
#include <vfont.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codepage.h"
#include "png_file.h"
#include "sheet.h"

namespace {

constexpr std::size_t kMaxTextBytes = 1000;

void usage() {
    std::fprintf(stderr,
                 "usage: fontsheet FONT.glf|FONT.bmf TEXT OUT.png [--layout] [--depth D] "
                 "[--encoding NAME]\n");
}

void printRect(const char* name, const PixelRect& r) {
    std::printf(" %s %d %d %d %d", name, r.x, r.y, r.w, r.h);
}

void printLayout(const SheetLayout& layout) {
    std::printf("sheet %d %d backdrop %d %d %d\n", layout.width, layout.height, layout.backdrop[0],
                layout.backdrop[1], layout.backdrop[2]);
    for (const Panel& p : layout.panels) {
        std::printf("panel %s", p.name);
        printRect("area", p.area);
        printRect("caption", p.caption);
        printRect("content", p.content);
        std::printf(" background %d %d %d\n", p.background[0], p.background[1], p.background[2]);
    }
}

// Reads the first three bytes of the font file to tell its kind. Returns false with a message
// printed when the file cannot be read or is neither kind.
bool fontKindOf(const char* path, FontKind* kind) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "fontsheet: cannot read '%s': %s\n", path, std::strerror(errno));
        return false;
    }
    char magic[3] = {0, 0, 0};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file);
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError != 0) {
        std::fprintf(stderr, "fontsheet: cannot read '%s': %s\n", path, std::strerror(readError));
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
    std::fprintf(stderr,
                 "fontsheet: '%s' is not a font: it begins with neither \"GLF\" (vector font) "
                 "nor \"BMF\" (bitmap font)\n",
                 path);
    return false;
}

bool parseDepth(const char* text, float* depth) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(value > 0.0) || value > 10.0) return false;
    *depth = static_cast<float>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* fontPath = nullptr;
    const char* text = nullptr;
    const char* outPath = nullptr;
    bool layoutWanted = false;
    float depth = 0.5f;
    CodePage codePage = codepageLatin1();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--layout") {
            layoutWanted = true;
        } else if (arg == "--depth" && i + 1 < argc) {
            if (!parseDepth(argv[++i], &depth)) {
                std::fprintf(stderr,
                             "fontsheet: the depth must be a number above 0 and at most "
                             "10 (glyph cell units)\n");
                return 2;
            }
        } else if (arg == "--encoding" && i + 1 < argc) {
            std::string error;
            if (!codepageLoad(argv[++i], &codePage, &error)) {
                std::fprintf(stderr, "fontsheet: %s\n", error.c_str());
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            usage();
            return 2;
        } else if (!fontPath) {
            fontPath = argv[i];
        } else if (!text) {
            text = argv[i];
        } else if (!outPath) {
            outPath = argv[i];
        } else {
            usage();
            return 2;
        }
    }
    if (!fontPath || !text || !outPath) {
        usage();
        return 2;
    }
    // Texts are measured unscaled inside a bounded range; a longer one would be clipped there
    // and then drawn past its panel.
    if (std::strlen(text) > kMaxTextBytes) {
        std::fprintf(stderr, "fontsheet: the text is longer than %zu bytes\n", kMaxTextBytes);
        return 2;
    }

    std::string codes, error;
    if (!codepageEncodeUtf8(codePage, text, &codes, &error)) {
        std::fprintf(stderr, "fontsheet: %s\n", error.c_str());
        return 1;
    }

    FontKind kind;
    if (!fontKindOf(fontPath, &kind)) return 1;

    const SheetLayout layout = sheetLayout(kind);
    Canvas canvas(layout.width, layout.height);
    if (!canvas.ok()) {
        std::fprintf(stderr, "fontsheet: no offscreen OpenGL context (Mesa's OSMesa)\n");
        return 1;
    }

    vfontInit();
    const bool loaded =
        kind == FontKind::Vector ? vfontLoad(fontPath) >= 0 : bfontLoad(fontPath) >= 0;
    if (!loaded) {
        std::fprintf(stderr,
                     "fontsheet: the %s font library cannot load '%s': the file is damaged "
                     "or truncated\n",
                     kind == FontKind::Vector ? "vector" : "bitmap", fontPath);
        vfontClose();
        return 1;
    }

    const bool drawn = kind == FontKind::Vector ? drawVectorSheet(layout, codes, depth, &error)
                                                : drawBitmapSheet(layout, codes, &error);
    const std::vector<unsigned char> rgb = canvas.readRGB();
    vfontClose();
    if (!drawn) {
        std::fprintf(stderr, "fontsheet: nothing to show for \"%s\": %s\n", text, error.c_str());
        return 1;
    }
    if (!writeRgbPng(outPath, rgb, layout.width, layout.height)) {
        std::fprintf(stderr, "fontsheet: cannot write '%s'%s%s\n", outPath, errno ? ": " : "",
                     errno ? std::strerror(errno) : "");
        return 1;
    }
    std::printf("%s: %dx%d, %zu panels of %s font %s\n", outPath, layout.width, layout.height,
                layout.panels.size(), kind == FontKind::Vector ? "vector" : "bitmap", fontPath);
    if (layoutWanted) printLayout(layout);
    return 0;
}
