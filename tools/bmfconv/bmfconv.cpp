// bmfconv - renders a TrueType/OpenType font with FreeType into a ".bmf" bitmap font.
//
// Character code c (0..255) is the Unicode character U+00c (Latin-1); control codes and
// characters the font lacks get an empty rectangle. Every glyph is painted white (or in the
// chosen colour), antialiased, on black in a cell as tall as the tallest glyph, placed on one
// shared baseline, and as wide as its advance (widened where ink overhangs it, so nothing is
// clipped). The cells are packed in rows into the smallest power-of-two picture that holds them.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bfont.h"
#include "sgi_writer.h"

namespace {

const char kUsage[] =
    "usage: bmfconv [options] FONT OUTPUT.bmf\n"
    "  --size PIXELS    pixel size of the rendered glyphs (4..256, default 24)\n"
    "  --rgb            store the picture with three channels instead of one grey channel\n"
    "  --color RRGGBB   paint the glyphs in this colour (implies --rgb)\n"
    "  --verbatim       store the picture uncompressed instead of run-length encoded\n"
    "  --padding N      black pixels between cells (0..16, default 1)\n"
    "  --name TEXT      the font's name field (default: family, style and size)\n";

constexpr int kCodes = 256;
constexpr int kMaxSide = 8192;

struct Options {
    int size = 24;
    bool rgb = false;
    unsigned char color[3] = {255, 255, 255};
    bool verbatim = false;
    int padding = 1;
    std::string name;
    const char* fontPath = nullptr;
    const char* outputPath = nullptr;
};

struct Glyph {
    bool present = false;
    int advance = 0;        // pixels
    int left = 0, top = 0;  // ink origin relative to the pen position and the baseline
    int inkWidth = 0, inkRows = 0;
    std::vector<unsigned char> coverage;  // inkRows rows of inkWidth, top row first
    int cellLeft = 0, cellWidth = 0;      // cell extent relative to the pen position
    int atlasX = 0, atlasY = 0;           // cell's bottom-left corner in the picture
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

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Places the cells in rows of a picture `width` wide; returns the height used.
int packRows(std::vector<Glyph>& glyphs, int width, int cellHeight, int padding) {
    int x = padding, y = padding;
    for (Glyph& g : glyphs) {
        if (!g.present) continue;
        if (x + g.cellWidth + padding > width) {
            x = padding;
            y += cellHeight + padding;
        }
        g.atlasX = x;
        g.atlasY = y;
        x += g.cellWidth + padding;
    }
    return y + cellHeight + padding;
}

void putFloatLE(std::vector<unsigned char>& b, std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (int status = parseOptions(argc, argv, o)) return status;

    FT_Library library;
    if (FT_Init_FreeType(&library)) return fail("FreeType could not start");
    FT_Face face;
    if (FT_New_Face(library, o.fontPath, 0, &face))
        return fail("%s is not a font FreeType can read", o.fontPath);
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(o.size)))
        return fail("%s has no scalable outlines", o.fontPath);

    // Render every glyph and find the extent of the cells: the font's ascender and descender,
    // widened by any glyph that reaches beyond them.
    std::vector<Glyph> glyphs(kCodes);
    int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    int descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    int present = 0;
    for (int code = 32; code < kCodes; ++code) {
        if (code >= 127 && code < 160) continue;  // control codes
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.rows) continue;
        Glyph& g = glyphs[static_cast<std::size_t>(code)];
        g.present = true;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.inkWidth = static_cast<int>(slot->bitmap.width);
        g.inkRows = static_cast<int>(slot->bitmap.rows);
        g.coverage.resize(static_cast<std::size_t>(g.inkWidth) *
                          static_cast<std::size_t>(g.inkRows));
        for (int r = 0; r < g.inkRows; ++r)
            std::memcpy(&g.coverage[static_cast<std::size_t>(r * g.inkWidth)],
                        slot->bitmap.buffer + static_cast<std::ptrdiff_t>(r) * slot->bitmap.pitch,
                        static_cast<std::size_t>(g.inkWidth));
        if (g.inkWidth && g.inkRows) {
            g.cellLeft = std::min(0, g.left);
            ascent = std::max(ascent, g.top);
            descent = std::max(descent, g.inkRows - g.top);
        }
        g.cellWidth = std::max(g.advance, g.left + g.inkWidth) - g.cellLeft;
        if (g.cellWidth <= 0) g.cellWidth = 1;
        ++present;
    }
    if (present == 0) return fail("%s has no glyph for any Latin-1 character", o.fontPath);
    const int cellHeight = ascent + descent;

    // The smallest power-of-two picture, squarest on a tie.
    int bestW = 0, bestH = 0;
    for (int w = 16; w <= kMaxSide; w *= 2) {
        int widest = 0;
        for (const Glyph& g : glyphs) widest = std::max(widest, g.cellWidth);
        if (widest + 2 * o.padding > w) continue;
        int h = nextPowerOfTwo(packRows(glyphs, w, cellHeight, o.padding));
        if (h > kMaxSide) continue;
        long area = long(w) * h, bestArea = long(bestW) * bestH;
        if (!bestW || area < bestArea ||
            (area == bestArea && std::max(w, h) < std::max(bestW, bestH))) {
            bestW = w;
            bestH = h;
        }
    }
    if (!bestW)
        return fail("the glyphs do not fit a picture of 8192 by 8192 pixels; try a smaller --size");
    packRows(glyphs, bestW, cellHeight, o.padding);

    // Paint the picture: black background, glyph coverage in the glyph colour.
    SgiPicture picture;
    picture.width = bestW;
    picture.height = bestH;
    picture.channels = o.rgb ? 3 : 1;
    const std::size_t plane = static_cast<std::size_t>(bestW) * static_cast<std::size_t>(bestH);
    picture.planes.assign(plane * static_cast<std::size_t>(picture.channels), 0);
    for (const Glyph& g : glyphs) {
        if (!g.present) continue;
        for (int r = 0; r < g.inkRows; ++r) {
            // Row r of the ink counts from its top; picture rows count from the bottom.
            int py = g.atlasY + descent + g.top - 1 - r;
            for (int c = 0; c < g.inkWidth; ++c) {
                int px = g.atlasX + (g.left - g.cellLeft) + c;
                unsigned cover = g.coverage[static_cast<std::size_t>(r * g.inkWidth + c)];
                std::size_t at = static_cast<std::size_t>(py) * static_cast<std::size_t>(bestW) +
                                 static_cast<std::size_t>(px);
                for (int z = 0; z < picture.channels; ++z) {
                    unsigned tint = o.rgb ? o.color[z] : 255;
                    picture.planes[static_cast<std::size_t>(z) * plane + at] =
                        static_cast<unsigned char>((cover * tint + 127) / 255);
                }
            }
        }
    }

    std::string name = o.name;
    if (name.empty()) {
        name = std::string(face->family_name ? face->family_name : "font") + " " +
               (face->style_name ? face->style_name : "") + " " + std::to_string(o.size) + "px";
    }

    // Magic, name field, glyph table, then the picture at BFONT_SGI_OFFSET.
    std::vector<unsigned char> file(BFONT_SGI_OFFSET, 0);
    std::memcpy(file.data(), "BMF", 3);
    std::memcpy(&file[3], name.data(), std::min<std::size_t>(name.size(), 95));
    for (int code = 0; code < kCodes; ++code) {
        const Glyph& g = glyphs[static_cast<std::size_t>(code)];
        if (!g.present) continue;
        std::size_t at = 99 + static_cast<std::size_t>(code) * 16;
        putFloatLE(file, at, static_cast<float>(g.atlasX) / static_cast<float>(bestW));
        putFloatLE(file, at + 4, static_cast<float>(g.atlasY) / static_cast<float>(bestH));
        putFloatLE(file, at + 8, static_cast<float>(g.cellWidth) / static_cast<float>(bestW));
        putFloatLE(file, at + 12, static_cast<float>(cellHeight) / static_cast<float>(bestH));
    }
    std::vector<std::uint8_t> sgi = writeSgi(picture, !o.verbatim, name);
    file.insert(file.end(), sgi.begin(), sgi.end());
    FT_Done_Face(face);
    FT_Done_FreeType(library);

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
    std::printf("%s: %d glyphs, %d x %d picture, %s %s\n", o.outputPath, present, bestW, bestH,
                o.rgb ? "RGB" : "grey", o.verbatim ? "verbatim" : "run-length encoded");
    return 0;
}
