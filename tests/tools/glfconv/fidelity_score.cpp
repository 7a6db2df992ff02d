// fidelity_score.cpp - the library's ink against FreeType's for every glyph of a converted font.
#include "fidelity_score.h"

#include "osmesa_context.h"
#include <quillbrook/vfont.h>

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int PIXELS_PER_UNIT = FIDELITY_PIXELS_PER_UNIT;
constexpr int CANVAS = 2 * PIXELS_PER_UNIT + 16;  // the cell plus a margin
constexpr int ORIGIN = CANVAS / 2;

// The ink of one glyph as the library draws it: white on black, row 0 at the bottom.
std::vector<bool> libraryInk(const OffscreenContext& context, int slot, int code) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(ORIGIN, ORIGIN, 0);
    glScalef(PIXELS_PER_UNIT, PIXELS_PER_UNIT, 1);
    vfontDrawSolidSymbolInFont(slot, static_cast<char>(code));
    const std::vector<unsigned char> rgb = context.readRGB();
    std::vector<bool> ink(static_cast<size_t>(CANVAS) * CANVAS);
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = rgb[3 * i] > 127;
    return ink;
}

// A position in pixels as FreeType's 26.6 fixed point. Pixel centres lie on that grid, so an edge
// within 1/128 pixel of one would round onto it and leave the centre's side to the rasteriser's
// tie rule; such a point moves one step more, to the side the exact outline has it on (Mesa,
// drawing the converted glyph at a far finer step, sees that side). Without it a thin stem that
// happens to end on pixel centres lost a whole column of the reference.
FT_Pos toFixed(double pixels) {
    const double exact = 64.0 * pixels;
    long v = std::lround(exact);
    if (((v % 64) + 64) % 64 == 32 && exact != static_cast<double>(v))
        v += exact > static_cast<double>(v) ? 1 : -1;
    return static_cast<FT_Pos>(v);
}

// The ink of the same glyph as FreeType's monochrome rasteriser draws the original outline, placed
// by the converter's scale, baseline and ink-box centre; row 0 at the bottom.
std::vector<bool> freetypeInk(FT_Library library, FT_Face face, const GlfFont& font,
                              const GlfGlyph& glyph) {
    std::vector<bool> ink(static_cast<size_t>(CANVAS) * CANVAS);
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(glyph.character));
    if (index == 0) return ink;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return ink;
    const FT_Outline& src = face->glyph->outline;
    FT_Outline placed;
    if (FT_Outline_New(library, static_cast<FT_UInt>(src.n_points), src.n_contours, &placed) != 0)
        return ink;
    const double pixels = font.scale * PIXELS_PER_UNIT;
    for (int i = 0; i < src.n_points; ++i) {
        placed.points[i].x =
            toFixed(ORIGIN + (static_cast<double>(src.points[i].x) - glyph.inkCentreX) * pixels);
        placed.points[i].y =
            toFixed(ORIGIN + (static_cast<double>(src.points[i].y) - font.centreY) * pixels);
        placed.tags[i] = src.tags[i];
    }
    std::copy(src.contours, src.contours + src.n_contours, placed.contours);
    // The fill rule comes from the original; the owner bit keeps FT_Outline_Done freeing the copy.
    placed.flags = (src.flags & ~FT_OUTLINE_OWNER) | FT_OUTLINE_OWNER;

    std::vector<unsigned char> bits(static_cast<size_t>((CANVAS + 7) / 8) * CANVAS);
    FT_Bitmap bitmap{};
    bitmap.rows = CANVAS;
    bitmap.width = CANVAS;
    bitmap.pitch = (CANVAS + 7) / 8;
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    const bool drawn = FT_Outline_Get_Bitmap(library, &placed, &bitmap) == 0;
    FT_Outline_Done(library, &placed);
    if (!drawn) return ink;
    for (int row = 0; row < CANVAS; ++row)
        for (int x = 0; x < CANVAS; ++x)
            if (bits[static_cast<size_t>(row * bitmap.pitch + x / 8)] & (0x80 >> (x % 8)))
                ink[static_cast<size_t>((CANVAS - 1 - row) * CANVAS + x)] = true;
    return ink;
}

double intersectionOverUnion(const std::vector<bool>& a, const std::vector<bool>& b) {
    long both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 0.0 : static_cast<double>(both) / static_cast<double>(either);
}

}  // namespace

bool fidelityScoreFont(const char* fontPath, const GlfFont& font, const std::string& glfPath,
                       std::vector<GlyphScore>* scores, std::string* error) {
    OffscreenContext context(CANVAS, CANVAS);
    if (!context.ok()) {
        *error = "no OSMesa context";
        return false;
    }
    vfontInit();
    const int slot = vfontLoad(glfPath.c_str());
    if (slot < 0) {
        *error = "the library could not load " + glfPath;
        return false;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType could not start";
        vfontClose();
        return false;
    }
    FT_Face face;
    bool ok = FT_New_Face(library, fontPath, 0, &face) == 0;
    if (!ok) {
        *error = std::string("FreeType cannot open ") + fontPath;
    } else {
        ok = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
        if (!ok) *error = std::string(fontPath) + " has no Unicode map";
        scores->clear();
        for (const GlfGlyph& glyph : font.glyphs)
            if (ok)
                scores->push_back({glyph.code, glyph.character,
                                   intersectionOverUnion(libraryInk(context, slot, glyph.code),
                                                         freetypeInk(library, face, font, glyph))});
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    vfontClose();
    std::sort(scores->begin(), scores->end(), [](const GlyphScore& a, const GlyphScore& b) {
        return a.iou < b.iou || (a.iou == b.iou && a.code < b.code);
    });
    return ok;
}

double fidelityMedian(const std::vector<GlyphScore>& scores) {
    return scores.empty() ? 0.0 : scores[scores.size() / 2].iou;
}

std::string fidelityWorst(const std::vector<GlyphScore>& scores, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < scores.size(); ++i) {
        char text[96];
        const GlyphScore& s = scores[i];
        if (s.character == s.code && s.code > 32 && s.code < 127)
            std::snprintf(text, sizeof text, "%scode %d '%c' %.4f", i ? ", " : "", s.code, s.code,
                          s.iou);
        else
            std::snprintf(text, sizeof text, "%scode %d (U+%04X) %.4f", i ? ", " : "", s.code,
                          static_cast<unsigned>(s.character), s.iou);
        out += text;
    }
    return out;
}
