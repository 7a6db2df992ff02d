// make_geometry_corpus.cpp - seeds for fuzz_geometry from real fonts: outlines read through
// FreeType, flattened, placed in the cell and put on the grid the way glfconv does, written in
// the target's input format with raw 32-bit coordinates.
//
// usage: make_geometry_corpus OUTDIR FONT...
// Each font gets one file per code of kCodes that it has, named "real-<font file stem>-<code>".
// A glyph whose outline does not fit a record at the default tolerance is flattened again with a
// wider one, as the converter does; one that never fits is left out, so every seed must come
// through the whole stage (the replay driver checks that "real-" inputs do).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "glf_geometry.h"

namespace {

// Letters with overlapping or touching parts, counters, accents over the letter, and symbols
// with many contours: the cases the crossing insertion and the tessellator work hardest on.
const int kCodes[] = {'%',  '&',  '8',  '@',  'A',  'B',  'G',  'K',  'Q',  'R',  'S',  'W',
                      'a',  'g',  'k',  'm',  's',  'w',  '$',  0xA7, 0xA9, 0xAE, 0xB6, 0xBE,
                      0xC5, 0xC6, 0xC7, 0xD0, 0xD8, 0xDF, 0xE5, 0xE6, 0xF8, 0xFE};
constexpr double kTolerance = 0.25 / 200.0;  // glfconv's default, cell units
constexpr double kWiden = 1.25;
constexpr int kAttempts = 40;
constexpr std::size_t kMaxCount = 255;

struct Point {
    double x, y;
};

struct Flattener {
    double tolerance;  // font units
    std::vector<std::vector<Point>> contours;
    Point last{0, 0};
};

Point toPoint(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

int moveTo(const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    f->last = toPoint(to);
    f->contours.push_back({f->last});
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    f->last = toPoint(to);
    f->contours.back().push_back(f->last);
    return 0;
}

// Even chords in the curve parameter, as many as keep the chord within the tolerance (the
// second difference of the control points bounds how far a Bezier curve strays from its chords).
void flatten(Flattener* f, const Point* p, int order) {
    double d = 0;
    for (int k = 0; k + 2 <= order; ++k)
        d = std::max(d, std::hypot(p[k].x - 2 * p[k + 1].x + p[k + 2].x,
                                   p[k].y - 2 * p[k + 1].y + p[k + 2].y));
    const double bound = order == 2 ? d / 4 : 3 * d / 4;
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(bound / f->tolerance))), 1, 64);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        Point q;
        if (order == 2) {
            q = {u * u * p[0].x + 2 * u * t * p[1].x + t * t * p[2].x,
                 u * u * p[0].y + 2 * u * t * p[1].y + t * t * p[2].y};
        } else {
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
            q = {a * p[0].x + b * p[1].x + c * p[2].x + e * p[3].x,
                 a * p[0].y + b * p[1].y + c * p[2].y + e * p[3].y};
        }
        f->contours.back().push_back(q);
    }
    f->last = p[order];
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    const Point p[3] = {f->last, toPoint(control), toPoint(to)};
    flatten(f, p, 2);
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    const Point p[4] = {f->last, toPoint(c1), toPoint(c2), toPoint(to)};
    flatten(f, p, 3);
    return 0;
}

long long toGrid(double cell) {
    const long long g = std::llround(cell * static_cast<double>(GLF_GRID));
    return std::clamp(g, -GLF_GRID, GLF_GRID);
}

// Whether the geometry stage takes these contours into one record, as fuzz_geometry runs it.
bool fits(std::vector<GridContour> contours, bool evenOdd) {
    std::vector<GridContour> clean;
    for (GridContour& k : contours) {
        cleanContour(k);
        if (!k.empty()) clean.push_back(k);
    }
    if (clean.size() > kMaxCount) return false;
    insertCrossings(clean);
    std::size_t vertices = 0;
    for (const GridContour& k : clean) vertices += k.size();
    if (vertices > kMaxCount) return false;
    std::vector<int> triangles;
    int zeroArea = 0;
    std::string error;
    return triangulate(clean, evenOdd, &triangles, &zeroArea, &error) &&
           triangles.size() <= 3 * kMaxCount;
}

std::vector<std::uint8_t> encode(const std::vector<GridContour>& contours, bool evenOdd) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>((evenOdd ? 1 : 0) | 2 << 1)};
    for (const GridContour& k : contours) {
        if (k.size() > 255) return {};
        out.push_back(static_cast<std::uint8_t>(k.size()));
        for (const GridPoint& p : k)
            for (long long v : {p.x, p.y}) {
                const std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
                for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
            }
    }
    return out;
}

int makeSeeds(FT_Library library, const std::string& path, const std::string& outDir) {
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "make_geometry_corpus: not a font: '%s'\n", path.c_str());
        return -1;
    }
    const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    // The converter's one scale for the font: the taller of the ink span and the widest glyph
    // fills the cell, centred vertically.
    FT_Pos bottom = 0, top = 0, widest = 0;
    bool any = false;
    for (int code = 33; code <= 255; ++code) {
        if (code > 126 && code < 161) continue;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (!index || FT_Load_Glyph(face, index, flags) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
            continue;
        FT_BBox box;
        FT_Outline_Get_BBox(&face->glyph->outline, &box);
        bottom = any ? std::min(bottom, box.yMin) : box.yMin;
        top = any ? std::max(top, box.yMax) : box.yMax;
        widest = std::max(widest, box.xMax - box.xMin);
        any = true;
    }
    const FT_Pos span = std::max(top - bottom, widest);
    if (!any || span <= 0) {
        FT_Done_Face(face);
        return 0;
    }
    const double scale = 2.0 / static_cast<double>(span);
    const double centreY = (static_cast<double>(bottom) + static_cast<double>(top)) / 2.0;
    std::string stem = path.substr(path.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));

    int written = 0;
    for (int code : kCodes) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (!index || FT_Load_Glyph(face, index, flags) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        FT_Outline* outline = &face->glyph->outline;
        FT_BBox box;
        FT_Outline_Get_BBox(outline, &box);
        const double centreX = (static_cast<double>(box.xMin) + static_cast<double>(box.xMax)) / 2;
        const bool reverse = (outline->flags & FT_OUTLINE_REVERSE_FILL) != 0;
        const bool evenOdd = (outline->flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
        double tolerance = kTolerance;
        for (int attempt = 0; attempt < kAttempts; ++attempt, tolerance *= kWiden) {
            Flattener flat{tolerance / scale, {}, {0, 0}};
            FT_Outline_Funcs funcs{};
            funcs.move_to = moveTo;
            funcs.line_to = lineTo;
            funcs.conic_to = conicTo;
            funcs.cubic_to = cubicTo;
            if (FT_Outline_Decompose(outline, &funcs, &flat) != 0) break;
            std::vector<GridContour> contours;
            for (const std::vector<Point>& src : flat.contours) {
                GridContour k;
                for (const Point& p : src)
                    k.push_back({toGrid((p.x - centreX) * scale), toGrid((p.y - centreY) * scale)});
                if (reverse) std::reverse(k.begin(), k.end());
                contours.push_back(std::move(k));
            }
            if (!fits(contours, evenOdd)) continue;
            const std::vector<std::uint8_t> bytes = encode(contours, evenOdd);
            if (bytes.empty()) continue;
            const std::string out = outDir + "/real-" + stem + "-" + std::to_string(code);
            std::FILE* f = std::fopen(out.c_str(), "wb");
            bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            if (f && std::fclose(f) != 0) ok = false;
            if (!ok) {
                std::fprintf(stderr, "make_geometry_corpus: cannot write '%s'\n", out.c_str());
                FT_Done_Face(face);
                return -1;
            }
            ++written;
            break;
        }
    }
    FT_Done_Face(face);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_geometry_corpus OUTDIR FONT...\n");
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const int n = makeSeeds(library, argv[i], argv[1]);
        if (n < 0)
            status = 1;
        else
            std::printf("%s: %d seeds\n", argv[i], n);
    }
    FT_Done_FreeType(library);
    return status;
}
