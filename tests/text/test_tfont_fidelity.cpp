// Fidelity of the engine's glyph shapes: every glyph of a corpus of Debian's fonts (a sample of
// the largest faces) is drawn filled from the engine's triangles through Mesa's offscreen
// renderer and compared with FreeType's rasterisation of the font's own outline at the same size
// and position, at 64 and 512 pixels an em with the tolerance set for the size. A table per font
// is printed.
//
// The yardstick is coverage, each pixel's inked fraction, and the score of a glyph is the sum
// over its pixels of the smaller coverage divided by the sum of the larger (intersection over
// union of two grey images). Comparing binary inks instead, one sample a pixel, is right at 512
// pixels an em but not at 64: a dot, an accent or a hairline has a few dozen pixels there, and an
// edge a hair's breadth across a pixel centre, or on it where the two rasterisers' rules for such
// a sample part, moves a whole row of them.
//   - FreeType's side is its exact-area (anti-aliased) rasteriser on the unhinted outline. It
//     cuts curves into chords as fine as a sixteenth of a pixel for conics and an eighth for
//     cubics, as much as the engine's tolerance at 64 pixels below, so the outline is rasterised
//     on the sample grid below (16 times finer at 64 pixels) and each pixel's areas summed.
//   - The engine's side is its triangles drawn on that grid (16 x 16 samples a pixel at 64, 4 x
//     4 at 512), each pixel's lit samples counted.
//   - Both see the same outline, placed in 64ths of a sample and turned by the angle whose
//     tangent is one sample a pixel, so that no straight edge runs along a row or a column of
//     samples, where counting samples would be off by up to half a sample along its length.
// Glyphs are packed many to a frame so that the corpus is drawn in a few hundred draws.
//
// QB_FIDELITY_PICTURES=DIR writes each face's worst glyph at each size as DIR/FONT-PX-GLYPH.png:
// the engine's coverage in green, FreeType's in magenta, where they agree grey to white.
#define GL_GLEXT_PROTOTYPES 1
#include "text_fixture.h"

#include "osmesa_context.h"
#include "tfont_internal.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include FT_OUTLINE_H
#include <png.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Size {
    int pixels;           // pixels an em
    int samples;          // samples along a pixel's side
    float tolerance;      // flattening, in pixels
    unsigned int sample;  // at most this many glyphs of a face
};

// A sixteenth of a pixel at 64: FreeType's own chords for conics. A dot or a ring there is a few
// pixels across, and at a tenth of a pixel (which the engine now delivers as 84 to 100 % of it)
// the coverage of the smallest fell to 0.973.
const Size kSizes[] = {{64, 16, 0.0625f, 4000}, {512, 4, 0.2f, 120}};
constexpr double kGoal = 0.98, kMedianGoal = 0.995;
constexpr int kFrame = 4096;  // side of the frame the glyphs are drawn into, in samples
constexpr int kMargin = 2;    // empty pixels around a glyph

// One glyph placed in the frame: its box in pixels, FreeType's coverage and the engine's vertices.
struct Placed {
    unsigned int gid;
    int x, y, w, h;            // pixels, in the frame
    std::vector<float> want;   // FreeType's coverage, w x h, row 0 at the bottom
};

// Font units to 64ths of a sample in a glyph's cell: turned, scaled, moved to the cell.
struct Placement {
    double c, s, scale;  // rotation and pixels a font unit times samples a pixel
    double dx = 0, dy = 0;
    long x(double u, double v) const { return std::lround(64.0 * ((c * u - s * v) * scale + dx)); }
    long y(double u, double v) const { return std::lround(64.0 * ((s * u + c * v) * scale + dy)); }
};

struct Coverage {
    std::vector<float>* cov;
    int w, h, samples;
};

// FreeType's spans on the sample grid, summed into pixels.
void addSpans(int y, int count, const FT_Span* spans, void* user) {
    Coverage* a = static_cast<Coverage*>(user);
    int py = y / a->samples;
    if (y < 0 || py >= a->h) return;
    float* row = a->cov->data() + static_cast<std::size_t>(py) * a->w;
    const float unit = 1.0f / (255.0f * static_cast<float>(a->samples * a->samples));
    for (int i = 0; i < count; ++i) {
        int x0 = spans[i].x, x1 = spans[i].x + spans[i].len;
        float c = spans[i].coverage * unit;
        while (x0 < x1) {
            int px = x0 / a->samples, end = std::min(x1, (px + 1) * a->samples);
            if (px < a->w) row[px] += c * static_cast<float>(end - x0);
            x0 = end;
        }
    }
}

// FreeType's coverage of the outline in the glyph slot, placed by p into a w x h pixel cell
// rasterised `samples` times finer; false when it cannot draw it.
bool freetypeCoverage(FT_Library lib, const FT_Outline& src, const Placement& p, int w, int h,
                      int samples, std::vector<float>* cov) {
    FT_Outline placed;
    if (FT_Outline_New(lib, static_cast<FT_UInt>(src.n_points), src.n_contours, &placed) != 0) return false;
    for (int i = 0; i < src.n_points; ++i) {
        double u = static_cast<double>(src.points[i].x), v = static_cast<double>(src.points[i].y);
        placed.points[i].x = p.x(u, v);
        placed.points[i].y = p.y(u, v);
        placed.tags[i] = src.tags[i];
    }
    std::copy(src.contours, src.contours + src.n_contours, placed.contours);
    placed.flags = (src.flags & ~FT_OUTLINE_OWNER) | FT_OUTLINE_OWNER;
    cov->assign(static_cast<std::size_t>(w) * h, 0.0f);
    Coverage a{cov, w, h, samples};
    FT_Raster_Params params{};
    params.source = &placed;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = addSpans;
    params.user = &a;
    params.clip_box.xMax = w * samples;
    params.clip_box.yMax = h * samples;
    bool drawn = FT_Outline_Render(lib, &placed, &params) == 0;
    FT_Outline_Done(lib, &placed);
    return drawn;
}

double score(const std::vector<float>& a, const std::vector<float>& b) {
    double both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += std::min(a[i], b[i]);
        either += std::max(a[i], b[i]);
    }
    return either == 0 ? 1.0 : both / either;
}

bool writePicture(const std::string& path, const std::vector<float>& got, const std::vector<float>& want,
                  int w, int h) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * w + x;
            auto byte = [](float v) { return static_cast<unsigned char>(std::lround(255.0 * std::min(1.0f, std::max(0.0f, v)))); };
            row[3 * x] = row[3 * x + 2] = byte(want[i]);
            row[3 * x + 1] = byte(got[i]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// A frame of R8 samples the glyphs are drawn into, white on black.
class Frame {
  public:
    Frame() {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_R8, kFrame, kFrame);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glViewport(0, 0, kFrame, kFrame);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kFrame, 0, kFrame, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    ~Frame() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteFramebuffers(1, &fbo_);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    bool ok() const { return ok_; }

    // Draws the triangles (vertices in samples) and reads back the lowest `rows` rows.
    const std::vector<unsigned char>& draw(const std::vector<float>& xy, const std::vector<unsigned int>& triangles,
                                           int rows) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, xy.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), GL_UNSIGNED_INT, triangles.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        pixels_.resize(static_cast<std::size_t>(kFrame) * rows);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kFrame, rows, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
        return pixels_;
    }

  private:
    GLuint fbo_ = 0, colour_ = 0;
    bool ok_ = false;
    std::vector<unsigned char> pixels_;
};

struct FaceResult {
    std::vector<double> scores;
    double worst = 1;
    unsigned int worstGlyph = 0, tooLarge = 0;
};

// Every sampled glyph of one face at one size: packed into frames in rows, drawn a frame at a time.
void measureFace(FT_Library lib, Frame* frame, const char* file, const Size& size, const char* pictures,
                 FaceResult* out) {
    textfix::Context t;
    int font = tfontAddFile(t.ctx, file, 0);
    ASSERT_GE(font, 0) << file;
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, file, 0, &face), 0) << file;
    const int ss = size.samples, side = kFrame / ss;
    const double scale = static_cast<double>(size.pixels) / face->units_per_EM;
    const double tolerance = size.tolerance / scale;
    const double angle = std::atan(1.0 / ss);
    std::vector<Placed> placed;
    std::vector<float> xy;
    std::vector<unsigned int> triangles;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    std::vector<float> worstGot, worstWant;
    int worstW = 0, worstH = 0;

    auto flush = [&] {
        if (placed.empty()) return;
        const std::vector<unsigned char>& px = frame->draw(xy, triangles, (shelfY + shelfH) * ss);
        for (Placed& g : placed) {
            std::vector<float> got(static_cast<std::size_t>(g.w) * g.h, 0.0f);
            const float unit = 1.0f / static_cast<float>(ss * ss);
            for (int y = 0; y < g.h * ss; ++y) {
                const unsigned char* row = &px[static_cast<std::size_t>(g.y * ss + y) * kFrame + static_cast<std::size_t>(g.x) * ss];
                float* dst = &got[static_cast<std::size_t>(y / ss) * g.w];
                for (int x = 0; x < g.w; ++x) {
                    int lit = 0;
                    for (int k = 0; k < ss; ++k) lit += row[x * ss + k] > 127;
                    dst[x] += static_cast<float>(lit) * unit;
                }
            }
            double s = score(got, g.want);
            out->scores.push_back(s);
            if (s < out->worst) {
                out->worst = s;
                out->worstGlyph = g.gid;
                if (pictures) {
                    worstGot = got;
                    worstWant = g.want;
                    worstW = g.w;
                    worstH = g.h;
                }
            }
        }
        placed.clear();
        xy.clear();
        triangles.clear();
        shelfX = shelfY = shelfH = 0;
    };

    unsigned int glyphs = static_cast<unsigned int>(face->num_glyphs);
    unsigned int step = std::max(1u, glyphs / size.sample);
    for (unsigned int gid = 1; gid < glyphs; gid += step) {
        if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
            continue;
        const FT_Outline& outline = face->glyph->outline;
        // The turned outline's box, in samples, from its points (the control points' box holds
        // the curves).
        Placement p{std::cos(angle), std::sin(angle), scale * ss};
        long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int i = 0; i < outline.n_points; ++i) {
            double u = static_cast<double>(outline.points[i].x), v = static_cast<double>(outline.points[i].y);
            long x = p.x(u, v), y = p.y(u, v);
            x0 = i ? std::min(x0, x) : x;
            y0 = i ? std::min(y0, y) : y;
            x1 = i ? std::max(x1, x) : x;
            y1 = i ? std::max(y1, y) : y;
        }
        int w = static_cast<int>((x1 - x0) / (64 * ss)) + 2 * kMargin + 1;
        int h = static_cast<int>((y1 - y0) / (64 * ss)) + 2 * kMargin + 1;
        if (w > side || h > side) {
            ++out->tooLarge;  // larger than the frame: left out, counted
            continue;
        }
        if (shelfX + w > side) {
            shelfY += shelfH;
            shelfX = shelfH = 0;
        }
        if (shelfY + h > side) flush();
        Placed g;
        g.gid = gid;
        g.x = shelfX;
        g.y = shelfY;
        g.w = w;
        g.h = h;
        // The box's corner kMargin pixels inside the cell, in the cell's own coordinates.
        p.dx = kMargin * ss - static_cast<double>(x0) / 64.0;
        p.dy = kMargin * ss - static_cast<double>(y0) / 64.0;
        if (!freetypeCoverage(lib, outline, p, w, h, ss, &g.want)) continue;
        const TfontGlyphGeometry* geometry = tfontGlyphGeometry(t.ctx, font, gid, tolerance);
        ASSERT_TRUE(geometry != nullptr) << file << " glyph " << gid;
        unsigned int base = static_cast<unsigned int>(xy.size() / 2);
        const double* q = geometry->points.data();
        for (std::size_t i = 0; i + 1 < geometry->points.size(); i += 2) {
            xy.push_back(static_cast<float>(p.x(q[i], q[i + 1])) / 64.0f + static_cast<float>(g.x * ss));
            xy.push_back(static_cast<float>(p.y(q[i], q[i + 1])) / 64.0f + static_cast<float>(g.y * ss));
        }
        for (unsigned int k : geometry->triangles) triangles.push_back(base + k);
        placed.push_back(std::move(g));
        shelfX += w;
        shelfH = std::max(shelfH, h);
    }
    flush();
    FT_Done_Face(face);
    if (pictures && !worstGot.empty()) {
        std::string name = std::strrchr(file, '/') + 1;
        std::string path = std::string(pictures) + "/" + name.substr(0, name.rfind('.')) + "-" +
                           std::to_string(size.pixels) + "-" + std::to_string(out->worstGlyph) + ".png";
        if (!writePicture(path, worstGot, worstWant, worstW, worstH))
            ADD_FAILURE() << "cannot write " << path;
    }
}

// The outline itself, each curve cut into 512 chords (a few millionths of a unit off it), one
// polyline a contour.
int denseMove(const FT_Vector* to, void* user) {
    auto* loops = static_cast<std::vector<std::vector<double>>*>(user);
    loops->push_back({static_cast<double>(to->x), static_cast<double>(to->y)});
    return 0;
}
int denseLine(const FT_Vector* to, void* user) {
    auto* loops = static_cast<std::vector<std::vector<double>>*>(user);
    loops->back().push_back(static_cast<double>(to->x));
    loops->back().push_back(static_cast<double>(to->y));
    return 0;
}
int denseConic(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* loops = static_cast<std::vector<std::vector<double>>*>(user);
    std::vector<double>& l = loops->back();
    double x0 = l[l.size() - 2], y0 = l.back();
    for (int i = 1; i <= 512; ++i) {
        double t = i / 512.0, u = 1 - t;
        l.push_back(u * u * x0 + 2 * u * t * static_cast<double>(c->x) + t * t * static_cast<double>(to->x));
        l.push_back(u * u * y0 + 2 * u * t * static_cast<double>(c->y) + t * t * static_cast<double>(to->y));
    }
    return 0;
}
int denseCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* loops = static_cast<std::vector<std::vector<double>>*>(user);
    std::vector<double>& l = loops->back();
    double x0 = l[l.size() - 2], y0 = l.back();
    for (int i = 1; i <= 512; ++i) {
        double t = i / 512.0, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
        l.push_back(a * x0 + b * static_cast<double>(c1->x) + cc * static_cast<double>(c2->x) + d * static_cast<double>(to->x));
        l.push_back(a * y0 + b * static_cast<double>(c1->y) + cc * static_cast<double>(c2->y) + d * static_cast<double>(to->y));
    }
    return 0;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    double t = len > 0 ? std::max(0.0, std::min(1.0, ((px - ax) * dx + (py - ay) * dy) / len)) : 0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Distance from (x, y) to the nearest edge of closed polylines (x, y pairs each).
double distanceTo(const std::vector<std::vector<double>>& loops, double x, double y) {
    double best = 1e300;
    for (const std::vector<double>& l : loops)
        for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
            std::size_t j = i + 2 < l.size() ? i + 2 : 0;
            best = std::min(best, segmentDistance(x, y, l[i], l[i + 1], l[j], l[j + 1]));
        }
    return best;
}

// The area between two sets of closed polylines (the area of their symmetric difference).
double areaBetween(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    auto paths = [](const std::vector<std::vector<double>>& loops) {
        ClipperLib::Paths out;
        for (const std::vector<double>& l : loops) {
            out.emplace_back();
            for (std::size_t i = 0; i + 1 < l.size(); i += 2)
                out.back().emplace_back(std::llround(l[i] * 1024), std::llround(l[i + 1] * 1024));
        }
        return out;
    };
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths(a), ClipperLib::ptSubject, true);
    clipper.AddPaths(paths(b), ClipperLib::ptClip, true);
    ClipperLib::Paths between;
    clipper.Execute(ClipperLib::ctXor, between, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const ClipperLib::Path& p : between) area += ClipperLib::Area(p);
    return area / (1024.0 * 1024.0);
}

// The flattening's two promises, on glyphs of conics and of cubics whose contours do not overlap
// (so that the union's boundary is the outline itself), at a coarse tolerance where a slip shows:
// every point of the loops, chords included, lies within the tolerance of the outline and every
// point of the outline within it of the loops; and the chords cross the curves rather than cut
// inside them, which halves the area between loops and outline (chords through points of the
// curves leave 0.31 to 0.37 tolerances per unit of length here, crossing chords 0.17 to 0.20).
TEST(TextFidelity, ChordsStayWithinTheToleranceAndCrossTheCurves) {
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {{textfix::kDejaVu, "OSeg@&3"}, {textfix::kGaramondOtf, "OSeg@&3"}};
    const double tolerance = 4;  // font units; one of the steps (2^(8/4)), so used as it is
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const Case& c : cases) {
        TEXT_NEED_FONT(c.file);
        textfix::Context t;
        int font = tfontAddFile(t.ctx, c.file, 0);
        FT_Face face;
        ASSERT_GE(font, 0);
        ASSERT_EQ(FT_New_Face(lib, c.file, 0, &face), 0);
        double between = 0, outline = 0;
        for (const char* ch = c.text; *ch; ++ch) {
            unsigned int gid = FT_Get_Char_Index(face, static_cast<FT_ULong>(*ch));
            ASSERT_EQ(FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            std::vector<std::vector<double>> truth, ours;
            FT_Outline_Funcs funcs = {denseMove, denseLine, denseConic, denseCubic, 0, 0};
            ASSERT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &truth), 0);
            const TfontGlyphGeometry* g = tfontGlyphGeometry(t.ctx, font, gid, tolerance);
            ASSERT_TRUE(g != nullptr);
            for (std::size_t l = 0; l + 1 < g->loopStarts.size(); ++l)
                ours.emplace_back(g->points.begin() + 2 * g->loopStarts[l], g->points.begin() + 2 * g->loopStarts[l + 1]);
            // Clipper's clean-up may drop a point within a tenth of the tolerance of its chord.
            const double allowed = 1.1 * tolerance;
            double farthest = 0, length = 0;
            for (const std::vector<double>& l : ours)
                for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
                    std::size_t j = i + 2 < l.size() ? i + 2 : 0;
                    for (int k = 0; k < 8; ++k) {
                        double f = k / 8.0;
                        farthest = std::max(farthest, distanceTo(truth, l[i] + f * (l[j] - l[i]), l[i + 1] + f * (l[j + 1] - l[i + 1])));
                    }
                }
            for (const std::vector<double>& l : truth)
                for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
                    std::size_t j = i + 2 < l.size() ? i + 2 : 0;
                    length += std::hypot(l[j] - l[i], l[j + 1] - l[i + 1]);
                    farthest = std::max(farthest, distanceTo(ours, l[i], l[i + 1]));
                }
            EXPECT_LE(farthest, allowed) << c.file << " '" << *ch << "'";
            between += areaBetween(truth, ours);
            outline += length;
        }
        FT_Done_Face(face);
        // The area between the loops and the outline, per unit of its length, in tolerances.
        double apart = between / (outline * tolerance);
        std::printf("%s: %.3f tolerances between loops and outline\n", std::strrchr(c.file, '/') + 1, apart);
        EXPECT_LT(apart, 0.25) << c.file;
    }
    FT_Done_FreeType(lib);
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
    const char* pictures = std::getenv("QB_FIDELITY_PICTURES");
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    OffscreenContext gl(16, 16);
    ASSERT_TRUE(gl.ok()) << "no OSMesa context";
    Frame frame;
    ASSERT_TRUE(frame.ok()) << "no framebuffer object of " << kFrame << " x " << kFrame << " samples";
    std::printf("Coverage IoU against FreeType's exact-area raster of the unhinted outline, rasterised on the\n"
                "sample grid (16 x 16 a pixel at 64 px, 4 x 4 at 512) and summed per pixel; goal: every glyph\n"
                ">= %.2f, median >= %.3f.\n", kGoal, kMedianGoal);
    std::printf("%-34s %5s %6s %7s %7s %8s %7s  %s\n", "font", "px", "tol", "glyphs", "median", "worst", "<0.98",
                "worst glyph");
    for (const Size& size : kSizes) {
        for (const char* file : corpus) {
            if (!textfix::exists(file)) {
                ADD_FAILURE() << "font not installed (scripts/deps.sh installs it): " << file;
                continue;
            }
            FaceResult r;
            measureFace(lib, &frame, file, size, pictures, &r);
            if (HasFatalFailure()) break;
            ASSERT_FALSE(r.scores.empty()) << file;
            std::sort(r.scores.begin(), r.scores.end());
            double median = r.scores[r.scores.size() / 2];
            const char* name = std::strrchr(file, '/') + 1;
            long below = std::count_if(r.scores.begin(), r.scores.end(), [](double v) { return v < kGoal; });
            std::printf("%-34s %5d %6.4f %7zu %7.4f %8.4f %7ld  %u%s\n", name, size.pixels, size.tolerance,
                        r.scores.size(), median, r.worst, below, r.worstGlyph,
                        r.tooLarge ? " (some larger than the frame left out)" : "");
            EXPECT_GE(r.worst, kGoal) << name << " at " << size.pixels << " px, glyph " << r.worstGlyph;
            EXPECT_GE(median, kMedianGoal) << name << " at " << size.pixels << " px";
        }
    }
    FT_Done_FreeType(lib);
}

}  // namespace
