// Fidelity of the engine's glyph shapes: every glyph of a corpus of Debian's fonts (a sample of
// the largest faces) is drawn filled from the engine's triangles through Mesa's offscreen
// renderer, FreeType rasterises the font's own outline (monochrome, unhinted) at the same size
// and position, and the two inks are compared by intersection over union, at 64 and 512 pixels
// an em with the tolerance set for the size. A table per font is printed.
#include "text_fixture.h"

#include "osmesa_context.h"
#include "tfont_internal.h"

#include <GL/gl.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Size {
    int pixels;       // pixels an em
    int canvas;       // the square drawn into
    float tolerance;  // flattening, in pixels
    unsigned int sample;  // at most this many glyphs of a face
    double worstAllowed, medianAllowed;
};

// At 64 pixels an em a small glyph (a dot, an accent, a thin bar) has a few dozen pixels of ink,
// and one pixel whose centre lies exactly on a slanted edge, where the two rasterisers' rules
// for such a sample differ, moves its score by several hundredths; FreeType's own subdivision of
// curves is no finer than a few hundredths of a pixel either. The bounds at that size allow for
// both; at 512 they are the goal itself. Every figure is printed.
const Size kSizes[] = {{64, 288, 0.1f, 4000, 0.90, 0.99}, {512, 1100, 0.2f, 120, 0.98, 0.995}};
constexpr int kMargin = 16;
constexpr double kGoal = 0.98;

// Where a glyph goes: pixel = font unit * scale + d, then, as FreeType takes its outlines,
// rounded to 1/64 pixel, then moved by (sx, sy) 64ths. Both rasterisers then see the same
// straight edges, and the shift keeps every horizontal and vertical edge off the pixel centres,
// where the two rasterisers' rules for a sample exactly on an edge would part.
struct Placement {
    double scale, dx, dy;
    long sx = 0, sy = 0;
    long x(double u) const { return std::lround(64.0 * (u * scale + dx)) + sx; }
    long y(double v) const { return std::lround(64.0 * (v * scale + dy)) + sy; }
};

// The shift for the outline in the glyph slot: the smallest that puts no end of a horizontal or
// vertical straight edge on a pixel centre (32/64 past a whole pixel).
void chooseShift(const FT_Outline& o, Placement* p) {
    bool badX[64] = {}, badY[64] = {};
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        int last = o.contours[c];
        for (int i = first; i <= last; ++i) {
            int j = i == last ? first : i + 1;
            bool on = (o.tags[i] & 1) && (o.tags[j] & 1);
            long xi = p->x(static_cast<double>(o.points[i].x)), yi = p->y(static_cast<double>(o.points[i].y));
            if (on && o.points[i].y == o.points[j].y) badY[((32 - yi) % 64 + 64) % 64] = true;
            if (on && o.points[i].x == o.points[j].x) badX[((32 - xi) % 64 + 64) % 64] = true;
        }
        first = last + 1;
    }
    while (p->sx < 63 && badX[p->sx]) ++p->sx;
    while (p->sy < 63 && badY[p->sy]) ++p->sy;
}

// FreeType's monochrome ink of glyph `gid`, row 0 at the bottom; false when it cannot draw it.
bool freetypeInk(FT_Library lib, FT_Face face, unsigned int gid, const Placement& p, int canvas,
                 std::vector<unsigned char>* ink) {
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const FT_Outline& src = face->glyph->outline;
    FT_Outline placed;
    if (FT_Outline_New(lib, static_cast<FT_UInt>(src.n_points), src.n_contours, &placed) != 0) return false;
    for (int i = 0; i < src.n_points; ++i) {
        placed.points[i].x = p.x(static_cast<double>(src.points[i].x));
        placed.points[i].y = p.y(static_cast<double>(src.points[i].y));
        placed.tags[i] = src.tags[i];
    }
    std::copy(src.contours, src.contours + src.n_contours, placed.contours);
    // Pixel centres alone decide, as in OpenGL: no dropout pixels for features thinner than one.
    placed.flags = (src.flags & ~FT_OUTLINE_OWNER) | FT_OUTLINE_OWNER | FT_OUTLINE_IGNORE_DROPOUTS;
    int pitch = (canvas + 7) / 8;
    std::vector<unsigned char> bits(static_cast<std::size_t>(pitch) * canvas);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned int>(canvas);
    bitmap.width = static_cast<unsigned int>(canvas);
    bitmap.pitch = pitch;
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    bool drawn = FT_Outline_Get_Bitmap(lib, &placed, &bitmap) == 0;
    FT_Outline_Done(lib, &placed);
    if (!drawn) return false;
    ink->assign(static_cast<std::size_t>(canvas) * canvas, 0);
    for (int row = 0; row < canvas; ++row)
        for (int x = 0; x < canvas; ++x)
            if (bits[static_cast<std::size_t>(row * pitch + x / 8)] & (0x80 >> (x % 8)))
                (*ink)[static_cast<std::size_t>((canvas - 1 - row) * canvas + x)] = 1;
    return true;
}

// The engine's triangles of the same glyph, placed the same way, drawn white on black.
std::vector<unsigned char> engineInk(const OffscreenContext& gl, const TfontGlyphGeometry& g,
                                     const Placement& p, int canvas) {
    std::vector<float> xy(g.points.size());
    for (std::size_t i = 0; i + 1 < g.points.size(); i += 2) {
        xy[i] = static_cast<float>(p.x(g.points[i])) / 64.0f;
        xy[i + 1] = static_cast<float>(p.y(g.points[i + 1])) / 64.0f;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.triangles.size()), GL_UNSIGNED_INT, g.triangles.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    std::vector<unsigned char> rgb = gl.readRGB(), ink(static_cast<std::size_t>(canvas) * canvas);
    for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = rgb[3 * i] > 127;
    return ink;
}

double iou(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

TEST(TextFidelity, EveryGlyphMatchesFreeTypesRaster) {
    const char* corpus[] = {
        textfix::kDejaVu,
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf",
        textfix::kGaramondOtf,
        textfix::kCjk,
        textfix::kArabic,
        textfix::kDeva,
        textfix::kInter,
    };
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::printf("%-34s %5s %7s %7s %8s %7s  %s\n", "font", "px", "glyphs", "median", "worst", "<0.98", "worst glyph");
    for (const Size& size : kSizes) {
        OffscreenContext gl(size.canvas, size.canvas);
        ASSERT_TRUE(gl.ok()) << "no OSMesa context";
        for (const char* file : corpus) {
            if (!textfix::exists(file)) {
                ADD_FAILURE() << "font not installed (scripts/deps.sh installs it): " << file;
                continue;
            }
            textfix::Context t;
            int font = tfontAddFile(t.ctx, file, 0);
            ASSERT_GE(font, 0) << file;
            FT_Face face;
            ASSERT_EQ(FT_New_Face(lib, file, 0, &face), 0);
            const double scale = static_cast<double>(size.pixels) / face->units_per_EM;
            const double tolerance = size.tolerance / scale;
            unsigned int glyphs = static_cast<unsigned int>(face->num_glyphs);
            unsigned int step = std::max(1u, glyphs / size.sample);
            std::vector<double> scores;
            double worst = 1;
            unsigned int worstGlyph = 0, tooLarge = 0;
            for (unsigned int gid = 1; gid < glyphs; gid += step) {
                if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                    face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
                    continue;
                FT_BBox box;
                FT_Outline_Get_CBox(&face->glyph->outline, &box);
                Placement p{scale, kMargin - static_cast<double>(box.xMin) * scale,
                            kMargin - static_cast<double>(box.yMin) * scale};
                chooseShift(face->glyph->outline, &p);
                if (static_cast<double>(box.xMax - box.xMin) * scale > size.canvas - 2 * kMargin ||
                    static_cast<double>(box.yMax - box.yMin) * scale > size.canvas - 2 * kMargin) {
                    ++tooLarge;  // wider than the canvas: left out, counted
                    continue;
                }
                std::vector<unsigned char> want;
                if (!freetypeInk(lib, face, gid, p, size.canvas, &want)) continue;
                const TfontGlyphGeometry* g = tfontGlyphGeometry(t.ctx, font, gid, tolerance);
                ASSERT_TRUE(g != nullptr) << file << " glyph " << gid;
                std::vector<unsigned char> got = engineInk(gl, *g, p, size.canvas);
                double s = iou(got, want);
                scores.push_back(s);
                if (s < worst) {
                    worst = s;
                    worstGlyph = gid;
                }
            }
            FT_Done_Face(face);
            ASSERT_FALSE(scores.empty()) << file;
            std::sort(scores.begin(), scores.end());
            double median = scores[scores.size() / 2];
            const char* name = std::strrchr(file, '/') + 1;
            long below = std::count_if(scores.begin(), scores.end(), [](double v) { return v < kGoal; });
            std::printf("%-34s %5d %7zu %7.4f %8.4f %7ld  %u%s\n", name, size.pixels, scores.size(), median, worst,
                        below, worstGlyph, tooLarge ? " (some wider than the canvas left out)" : "");
            EXPECT_GE(worst, size.worstAllowed) << name << " at " << size.pixels << " px, glyph " << worstGlyph;
            EXPECT_GE(median, size.medianAllowed) << name << " at " << size.pixels << " px";
        }
    }
    FT_Done_FreeType(lib);
}

}  // namespace
