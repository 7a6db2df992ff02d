// glf_convert.cpp - FreeType outlines to ".glf" glyphs, and the bytes of the ".glf" file.
#include "glf_convert.h"

#include "glf_geometry.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<int> glfCharacterCodes(const CodePage& page) {
    std::vector<int> codes;
    // Code 0 ends every string the library draws, so it never names a glyph.
    for (int c = 1; c < CODEPAGE_BYTES; ++c) {
        const std::int32_t character = page.character[c];
        if (character != CODEPAGE_UNDEFINED && !codepageIsControl(character) &&
            !codepageIsSpace(character))
            codes.push_back(c);
    }
    return codes;
}

namespace {

// Each attempt at a glyph that does not fit the byte limits widens the tolerance by this factor.
constexpr double SIMPLIFY_STEP = 1.25;
constexpr int SIMPLIFY_ATTEMPTS = 40;
// Bisections between the last tolerance that failed and the first that fitted.
constexpr int REFINE_STEPS = 3;

struct FontPoint {
    double x, y;  // font units
};

// A contour point where two segments of the outline meet, with what the flattening saw on either
// side: the bulge of the neighbouring chord (signed, positive to the left of the direction of
// travel; 0 beside a straight segment) and the outline's direction arriving and leaving.
struct Junction {
    size_t index;
    double bulgeIn = 0, bulgeOut = 0;
    FontPoint dirIn{0, 0}, dirOut{0, 0};
    bool curveIn = false, curveOut = false;  // the segment arriving or leaving is a curve
};

// A curve never gets more chords than a glyph record has vertices, and a glyph's flattening stops
// past a few times that many points: such a glyph cannot fit at this tolerance whatever follows,
// and without a bound a tiny tolerance took minutes and hundreds of megabytes per curve.
constexpr size_t CURVE_MAX_CHORDS = GLF_MAX_COUNT;
constexpr size_t FLATTEN_MAX_POINTS = 4 * GLF_MAX_COUNT;

struct Flattener {
    double tolerance;  // font units
    std::vector<std::vector<FontPoint>> contours;
    std::vector<std::vector<Junction>> junctions;  // one list per contour
    FontPoint last{0, 0};
    size_t points = 0;
    bool overflow = false;  // stopped at FLATTEN_MAX_POINTS or CURVE_MAX_CHORDS
};

bool samePoint(const FontPoint& a, const FontPoint& b) { return a.x == b.x && a.y == b.y; }

FontPoint toPoint(const FT_Vector* v) {
    return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

int onMoveTo(const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    if (f->overflow) return 0;
    ++f->points;
    f->last = toPoint(to);
    f->contours.push_back({f->last});
    f->junctions.push_back({Junction{0}});
    return 0;
}

// Records a segment leaving the current point and arriving at `to`, its points already added.
void joinSegment(Flattener* f, const FontPoint& to, bool curve, double bulgeOut, FontPoint dirOut,
                 double bulgeIn, FontPoint dirIn) {
    Junction& from = f->junctions.back().back();
    from.bulgeOut = bulgeOut;
    from.dirOut = dirOut;
    from.curveOut = curve;
    f->contours.back().push_back(to);
    if (++f->points > FLATTEN_MAX_POINTS) f->overflow = true;
    f->junctions.back().push_back(
        Junction{f->contours.back().size() - 1, bulgeIn, 0, dirIn, {0, 0}, curve, false});
    f->last = to;
}

int onLineTo(const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    const FontPoint p = toPoint(to);
    if (f->overflow || samePoint(p, f->last)) return 0;
    const FontPoint dir{p.x - f->last.x, p.y - f->last.y};
    joinSegment(f, p, false, 0, dir, 0, dir);
    return 0;
}

// Distance of p from the segment a-b.
double segmentDistance(const FontPoint& a, const FontPoint& b, const FontPoint& p) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A quadratic (3 points) or cubic (4 points) Bezier curve.
struct Curve {
    FontPoint p[4];
    int order;  // 2 or 3

    FontPoint at(double t) const {
        const double u = 1 - t;
        if (order == 2)
            return {u * u * p[0].x + 2 * u * t * p[1].x + t * t * p[2].x,
                    u * u * p[0].y + 2 * u * t * p[1].y + t * t * p[2].y};
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
                a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
    }
};

// How far the curve between t0 and t1 strays from the chord, sampled finely enough that the
// unsampled peak exceeds the sampled one by well under a thousandth of it.
double chordError(const Curve& curve, double t0, double t1) {
    constexpr int SAMPLES = 32;
    const FontPoint a = curve.at(t0), b = curve.at(t1);
    double worst = 0;
    for (int k = 1; k < SAMPLES; ++k)
        worst = std::max(worst, segmentDistance(a, b, curve.at(t0 + (t1 - t0) * k / SAMPLES)));
    return worst;
}

// Signed distance of the curve's farthest sample from the chord a-b: positive to the left of a->b.
double signedChordDeviation(const Curve& curve, double t0, double t1) {
    constexpr int SAMPLES = 32;
    const FontPoint a = curve.at(t0), b = curve.at(t1);
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return 0;
    double worst = 0;
    for (int k = 1; k < SAMPLES; ++k) {
        const FontPoint p = curve.at(t0 + (t1 - t0) * k / SAMPLES);
        const double d = (dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
        if (std::fabs(d) > std::fabs(worst)) worst = d;
    }
    return worst;
}

// The longest chord from t0 along the curve that stays within `tolerance` of it (bisection on
// the end parameter); a chord too short to bisect further is taken anyway.
double longestChord(const Curve& curve, double t0, double tolerance) {
    constexpr int BISECTIONS = 24;
    if (chordError(curve, t0, 1) <= tolerance) return 1;
    double good = t0, bad = 1;
    for (int i = 0; i < BISECTIONS; ++i) {
        const double mid = (good + bad) / 2;
        (chordError(curve, t0, mid) <= tolerance ? good : bad) = mid;
    }
    return good > t0 ? good : bad;
}

// How much the chords of a bent stretch are moved out towards the curve, as a share of the mean
// bulge of the two chords meeting at a point: a quarter moves each chord out by half its bulge,
// so the curve crosses it and strays to either side by about half the bulge.
constexpr double CHORD_SHIFT = 0.25;
// The chords of a curve are chosen with this many times the tolerance. Moved out, they keep the
// ink of plain chords chosen with the tolerance itself (measured on EB Garamond and DejaVu Sans
// at 256 pixels a cell unit) with about a fifth fewer points.
constexpr double CHORD_SPREAD = 1.8;

// Balanced flattening. A chord lies wholly inside a convex bend, so a polyline of chords always
// loses ink. Here the chords are chosen greedily with a wider tolerance and each point between
// two chords is moved out along the curve's normal, so that the polyline crosses the curve
// instead of cutting inside it: fewer points for the same ink. The curve's end points are moved
// later, and only where the outline is smooth (see shiftSmoothJunctions). A curve that one chord
// already follows within the tolerance is left as that chord.
void flattenCurve(Flattener* f, const Curve& curve) {
    const FontPoint end = curve.p[curve.order];
    FontPoint dirOut{0, 0}, dirIn{0, 0};
    for (int k = 1; k <= curve.order && dirOut.x == 0 && dirOut.y == 0; ++k)
        dirOut = {curve.p[k].x - curve.p[0].x, curve.p[k].y - curve.p[0].y};
    for (int k = curve.order - 1; k >= 0 && dirIn.x == 0 && dirIn.y == 0; --k)
        dirIn = {end.x - curve.p[k].x, end.y - curve.p[k].y};
    if (samePoint(curve.p[0], end) && dirOut.x == 0 && dirOut.y == 0)
        return;  // a curve of no length

    if (chordError(curve, 0, 1) <= f->tolerance) {
        const double bulge = signedChordDeviation(curve, 0, 1);
        joinSegment(f, end, true, bulge, dirOut, bulge, dirIn);
        return;
    }
    std::vector<double> ts{0};
    while (ts.back() < 1) {
        if (ts.size() > CURVE_MAX_CHORDS || f->points + ts.size() > FLATTEN_MAX_POINTS) {
            f->overflow = true;
            return;
        }
        ts.push_back(longestChord(curve, ts.back(), CHORD_SPREAD * f->tolerance));
    }
    f->points += ts.size() - 2;
    std::vector<double> bulge(ts.size() - 1);
    for (size_t i = 0; i + 1 < ts.size(); ++i)
        bulge[i] = signedChordDeviation(curve, ts[i], ts[i + 1]);
    for (size_t i = 1; i + 1 < ts.size(); ++i) {
        const FontPoint p = curve.at(ts[i]);
        const FontPoint before = curve.at(ts[i - 1]), after = curve.at(ts[i + 1]);
        const double tx = after.x - before.x, ty = after.y - before.y, len = std::hypot(tx, ty);
        const double shift = len > 0 ? CHORD_SHIFT * (bulge[i - 1] + bulge[i]) / len : 0;
        f->contours.back().push_back({p.x - ty * shift, p.y + tx * shift});  // left normal
    }
    joinSegment(f, end, true, bulge.front(), dirOut, bulge.back(), dirIn);
}

// Moves each point where two segments meet smoothly (the outline's direction the same on both
// sides, as at nearly every point inside a curve run) out along the normal, like the points
// between chords, so that the chords next to it cross the curve too. Corners stay put.
void shiftSmoothJunctions(std::vector<FontPoint>& contour, std::vector<Junction>& junctions) {
    if (junctions.size() < 2) return;
    // The closing segment ends on the contour's first point: one junction, seen from both ends.
    Junction& first = junctions.front();
    Junction& closing = junctions.back();
    const bool closed = closing.index == contour.size() - 1 && closing.index > 0 &&
                        samePoint(contour[closing.index], contour[first.index]);
    if (closed) {
        first.bulgeIn = closing.bulgeIn;
        first.dirIn = closing.dirIn;
        first.curveIn = closing.curveIn;
    }
    constexpr double SMOOTH_SINE = 0.02;  // about a degree
    for (size_t j = 0; j < junctions.size(); ++j) {
        const Junction& k = junctions[j];
        if (closed && j + 1 == junctions.size()) break;
        const double inLen = std::hypot(k.dirIn.x, k.dirIn.y);
        const double outLen = std::hypot(k.dirOut.x, k.dirOut.y);
        // beside a straight segment the point stays: moving it would tilt the whole segment
        if (inLen == 0 || outLen == 0 || !k.curveIn || !k.curveOut) continue;
        const FontPoint a{k.dirIn.x / inLen, k.dirIn.y / inLen};
        const FontPoint b{k.dirOut.x / outLen, k.dirOut.y / outLen};
        if (std::fabs(a.x * b.y - a.y * b.x) > SMOOTH_SINE || a.x * b.x + a.y * b.y <= 0) continue;
        const double tx = a.x + b.x, ty = a.y + b.y, len = std::hypot(tx, ty);
        const double shift = CHORD_SHIFT * (k.bulgeIn + k.bulgeOut) / len;
        contour[k.index].x -= ty * shift;
        contour[k.index].y += tx * shift;
        if (closed && j == 0) contour[closing.index] = contour[k.index];
    }
}

int onConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    if (f->overflow) return 0;
    flattenCurve(f, Curve{{f->last, toPoint(control), toPoint(to), {0, 0}}, 2});
    return 0;
}

int onCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    if (f->overflow) return 0;
    flattenCurve(f, Curve{{f->last, toPoint(c1), toPoint(c2), toPoint(to)}, 3});
    return 0;
}

long long toGrid(double cell) {
    const long long g = std::llround(cell * static_cast<double>(GLF_GRID));
    return std::clamp(g, -GLF_GRID, GLF_GRID);
}

// "code 192", and where the code page's character is another number, "code 192 (U+0410 'А')".
std::string codeLabel(const CodePage& page, int code) {
    const std::int32_t character = page.character[code];
    std::string label = "code " + std::to_string(code);
    if (character != code) label += " (" + codepageDescribe(character) + ")";
    return label;
}

struct GlyphSource {
    int code;
    FT_UInt index;
    FT_BBox box;  // exact ink box, font units
};

// What one attempt at a glyph gave.
struct Attempt {
    bool fits = false;      // within the byte limits; the glyph is filled in
    bool overflow = false;  // the flattening stopped at its point bound
    size_t vertices = 0;    // after clean-up and crossing insertion (or flattening, on overflow)
    size_t contours = 0;
    double inkToDrop = 0;  // share of the ink the smallest contours would take to make room
    std::string reason;    // why it failed, where no byte count says it
};

// The contours ordered from the smallest enclosed area up, with each one's share of the whole.
struct ContourSizes {
    std::vector<size_t> order;
    std::vector<double> share;  // by contour index
};

ContourSizes sizeContours(const std::vector<GridContour>& contours) {
    ContourSizes sizes;
    sizes.order.resize(contours.size());
    sizes.share.resize(contours.size());
    double total = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        sizes.order[i] = i;
        sizes.share[i] = std::fabs(static_cast<double>(contourArea2(contours[i])));
        total += sizes.share[i];
    }
    for (double& a : sizes.share) a = total > 0 ? a / total : 1.0;
    std::stable_sort(sizes.order.begin(), sizes.order.end(),
                     [&](size_t a, size_t b) { return sizes.share[a] < sizes.share[b]; });
    return sizes;
}

// The contours without the `count` smallest.
std::vector<GridContour> withoutSmallest(const std::vector<GridContour>& contours,
                                         const ContourSizes& sizes, size_t count) {
    std::vector<bool> dropped(contours.size(), false);
    for (size_t i = 0; i < count && i < sizes.order.size(); ++i) dropped[sizes.order[i]] = true;
    std::vector<GridContour> kept;
    for (size_t i = 0; i < contours.size(); ++i)
        if (!dropped[i]) kept.push_back(contours[i]);
    return kept;
}

// Crossing insertion and triangulation of grid contours into `glyph`, within the byte limits.
bool finishGlyph(std::vector<GridContour> contours, bool evenOdd, GlfGlyph* glyph,
                 Attempt* attempt) {
    attempt->contours = contours.size();
    if (contours.size() > static_cast<size_t>(GLF_MAX_COUNT)) {
        attempt->vertices = 0;
        for (const GridContour& k : contours) attempt->vertices += k.size();
        return false;
    }
    const int crossings = insertCrossings(contours);
    size_t vertexCount = 0;
    for (const GridContour& k : contours) vertexCount += k.size();
    attempt->vertices = vertexCount;
    if (vertexCount > static_cast<size_t>(GLF_MAX_COUNT)) return false;

    std::vector<int> triangles;
    int zeroArea = 0;
    if (!triangulate(contours, evenOdd, &triangles, &zeroArea, &attempt->reason)) return false;
    if (triangles.size() > static_cast<size_t>(3 * GLF_MAX_COUNT)) return false;

    glyph->vertices.clear();
    glyph->contourEnds.clear();
    for (const GridContour& k : contours) {
        for (const GridPoint& p : k) {
            glyph->vertices.push_back(static_cast<float>(p.x) / static_cast<float>(GLF_GRID));
            glyph->vertices.push_back(static_cast<float>(p.y) / static_cast<float>(GLF_GRID));
        }
        glyph->contourEnds.push_back(static_cast<unsigned char>(glyph->vertices.size() / 2 - 1));
    }
    glyph->triangles.assign(triangles.begin(), triangles.end());
    glyph->crossingPoints = crossings;
    glyph->zeroAreaTriangles = zeroArea;
    return true;
}

// Flattens, normalises and triangulates one loaded outline at the given tolerance (font units).
// With `dropSmallest`, a glyph over the byte limits loses its smallest contours while they hold
// at most GLF_MAX_DROPPED_INK of its ink. Returns false when FreeType cannot walk the outline.
bool buildGlyph(FT_Outline* outline, const GlfFont& font, double tolerance, bool dropSmallest,
                GlfGlyph* glyph, Attempt* attempt) {
    *attempt = Attempt{};
    Flattener flat{tolerance, {}, {}, {0, 0}};
    FT_Outline_Funcs funcs{};
    funcs.move_to = onMoveTo;
    funcs.line_to = onLineTo;
    funcs.conic_to = onConicTo;
    funcs.cubic_to = onCubicTo;
    if (FT_Outline_Decompose(outline, &funcs, &flat) != 0) {
        attempt->reason = "FreeType could not walk its outline";
        return false;
    }
    if (flat.overflow) {
        attempt->overflow = true;
        attempt->vertices = flat.points;
        attempt->contours = flat.contours.size();
        return true;
    }

    // Outer contours run clockwise in the file (filled on the right); FreeType flags outlines
    // whose outer contours run the other way (PostScript and CFF outlines).
    const bool reverse = (outline->flags & FT_OUTLINE_REVERSE_FILL) != 0;
    for (size_t c = 0; c < flat.contours.size(); ++c)
        shiftSmoothJunctions(flat.contours[c], flat.junctions[c]);
    std::vector<GridContour> contours;
    for (const std::vector<FontPoint>& src : flat.contours) {
        GridContour k;
        for (const FontPoint& p : src)
            k.push_back({toGrid((p.x - glyph->inkCentreX) * font.scale),
                         toGrid((p.y - font.centreY) * font.scale)});
        if (reverse) std::reverse(k.begin(), k.end());
        cleanContour(k);
        if (!k.empty()) contours.push_back(std::move(k));
    }
    const bool evenOdd = (outline->flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    glyph->droppedContours = 0;
    glyph->droppedInk = 0;
    if (finishGlyph(contours, evenOdd, glyph, attempt)) {
        attempt->fits = true;
        return true;
    }
    const size_t allVertices = attempt->vertices;
    const std::string reason = attempt->reason;

    // The smallest contours go first, one more each time, until the rest fits; the first count
    // that brings the points within the limit also says what making room would cost.
    attempt->inkToDrop = 1.0;
    const ContourSizes sizes = sizeContours(contours);
    size_t keptPoints = 0;
    for (const GridContour& k : contours) keptPoints += k.size();
    double share = 0;
    for (size_t count = 1; count < contours.size(); ++count) {
        const size_t gone = sizes.order[count - 1];
        keptPoints -= contours[gone].size();
        share += sizes.share[gone];
        if (keptPoints > static_cast<size_t>(GLF_MAX_COUNT) ||
            contours.size() - count > static_cast<size_t>(GLF_MAX_COUNT))
            continue;  // cannot fit yet: no need to triangulate
        if (attempt->inkToDrop == 1.0) attempt->inkToDrop = share;
        if (!dropSmallest || share > GLF_MAX_DROPPED_INK) break;
        Attempt trial;
        if (finishGlyph(withoutSmallest(contours, sizes, count), evenOdd, glyph, &trial)) {
            attempt->fits = true;
            glyph->droppedContours = static_cast<int>(count);
            glyph->droppedInk = share;
            return true;
        }
    }
    attempt->vertices = allVertices;
    attempt->contours = contours.size();
    attempt->reason = reason;
    return true;
}

void putU8(std::vector<unsigned char>& out, int v) { out.push_back(static_cast<unsigned char>(v)); }

void putF32LE(std::vector<unsigned char>& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

}  // namespace

std::vector<int> glfRequestedCodes(const GlfOptions& options) {
    std::vector<int> codes;
    for (int code : glfCharacterCodes(options.codePage))
        if (options.chosen[static_cast<size_t>(code)]) codes.push_back(code);
    return codes;
}

bool glfParseCodes(const char* text, std::array<bool, CODEPAGE_BYTES>* chosen, std::string* error) {
    std::array<bool, CODEPAGE_BYTES> out;
    out.fill(false);
    const char* at = text;
    auto number = [&](long* value) {
        if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
        errno = 0;
        char* end = nullptr;
        *value = std::strtol(at, &end, 0);  // decimal, or 0x hexadecimal
        if (errno != 0 || end == at) return false;
        at = end;
        return true;
    };
    for (;;) {
        long low = 0, high = 0;
        if (!number(&low)) break;
        high = low;
        if (*at == '-') {
            ++at;
            if (!number(&high)) break;
        }
        if (low < 1 || high > CODEPAGE_BYTES - 1 || low > high) {
            *error = "the codes must be ranges within 1-255, low before high";
            return false;
        }
        for (long c = low; c <= high; ++c) out[static_cast<size_t>(c)] = true;
        if (*at == '\0') {
            *chosen = out;
            return true;
        }
        if (*at != ',') break;
        ++at;
    }
    *error = "the codes must be numbers 1-255 and ranges such as 33-126,161-255";
    return false;
}

bool glfConvertFont(const char* path, const GlfOptions& options, GlfFont* font,
                    std::string* error) {
    if (!(options.tolerance >= GLF_MIN_TOLERANCE && options.tolerance <= GLF_MAX_TOLERANCE)) {
        *error = "the tolerance must be a number from 0.000001 to 0.1";
        return false;
    }
    if (options.name.size() > static_cast<size_t>(GLF_NAME_BYTES)) {
        *error = "the font name is longer than 96 bytes";
        return false;
    }
    FILE* probe = std::fopen(path, "rb");
    if (!probe) {
        *error = std::string("cannot open '") + path + "': " + std::strerror(errno);
        return false;
    }
    std::fclose(probe);

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "cannot start FreeType";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        *error = std::string("'") + path + "' is not a font FreeType can read";
        FT_Done_FreeType(library);
        return false;
    }
    bool ok = false;
    *font = GlfFont{};
    do {
        if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
            *error = std::string("'") + path + "' has no scalable outlines with a Unicode map";
            break;
        }
        const FT_Int32 loadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

        // First pass: the ink boxes, which fix the one scale and baseline of the whole font.
        const CodePage& page = options.codePage;
        std::vector<GlyphSource> sources;
        for (int code : glfRequestedCodes(options)) {
            if (code > 127) ++font->above127;
            const FT_UInt index =
                FT_Get_Char_Index(face, static_cast<FT_ULong>(page.character[code]));
            if (index == 0) {
                font->notes.push_back(codeLabel(page, code) + ": not in the font");
                if (code > 127) ++font->missingAbove127;
                continue;
            }
            const FT_Error failed = FT_Load_Glyph(face, index, loadFlags);
            if (failed != 0) {
                font->notes.push_back(codeLabel(page, code) + ": its glyph " +
                                      std::to_string(index) + " does not load (FreeType error " +
                                      std::to_string(failed) + "); the font may be damaged");
                font->failedLoads.push_back(code);
                continue;
            }
            if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                font->notes.push_back(codeLabel(page, code) + ": no outline");
                continue;
            }
            if (face->glyph->outline.n_points == 0) {
                font->notes.push_back(codeLabel(page, code) + ": no ink");
                continue;
            }
            FT_BBox box;
            FT_Outline_Get_BBox(&face->glyph->outline, &box);
            sources.push_back({code, index, box});
        }
        if (sources.empty()) {
            *error = std::string("'") + path + "' has none of the characters of " + page.name;
            break;
        }
        const GlyphSource* low = &sources[0];
        const GlyphSource* high = &sources[0];
        const GlyphSource* wide = &sources[0];
        for (const GlyphSource& s : sources) {
            if (s.box.yMin < low->box.yMin) low = &s;
            if (s.box.yMax > high->box.yMax) high = &s;
            if (s.box.xMax - s.box.xMin > wide->box.xMax - wide->box.xMin) wide = &s;
        }
        const FT_Pos bottom = low->box.yMin, top = high->box.yMax;
        const FT_Pos widest = wide->box.xMax - wide->box.xMin;
        const FT_Pos span = std::max(top - bottom, widest);
        if (span <= 0) {
            *error = std::string("'") + path + "' has no ink in the character codes";
            break;
        }
        font->unitsPerEm = face->units_per_EM;
        font->scale = 2.0 / static_cast<double>(span);
        font->centreY = (static_cast<double>(bottom) + static_cast<double>(top)) / 2.0;
        font->scaleByWidth = widest > top - bottom;
        font->widestCode = wide->code;
        font->topCode = high->code;
        font->bottomCode = low->code;
        // The tolerance is a share of the font's height, whatever the width made of the scale.
        const double height = static_cast<double>(top > bottom ? top - bottom : span);
        const double toFontUnits = height / 2.0;
        font->name = options.name;
        if (font->name.empty()) {
            font->name = std::string(face->family_name ? face->family_name : "") +
                         (face->style_name ? std::string(" ") + face->style_name : "");
            if (font->name.size() > static_cast<size_t>(GLF_NAME_BYTES))
                font->name.resize(static_cast<size_t>(GLF_NAME_BYTES));
        }

        // Second pass: each glyph at the given tolerance, widened only for glyphs that need it,
        // then, where no tolerance makes it fit, without its smallest contours.
        for (const GlyphSource& s : sources) {
            const std::string label = codeLabel(page, s.code);
            if (FT_Load_Glyph(face, s.index, loadFlags) != 0) {
                font->notes.push_back(label + ": FreeType could not reload it; left out");
                font->leftOut.push_back(s.code);
                font->failedLoads.push_back(s.code);
                continue;
            }
            FT_Outline* outline = &face->glyph->outline;
            GlfGlyph glyph;
            glyph.code = s.code;
            glyph.character = page.character[s.code];
            glyph.inkCentreX =
                (static_cast<double>(s.box.xMin) + static_cast<double>(s.box.xMax)) / 2.0;
            bool fits = false, broken = false;
            Attempt first;
            for (int pass = 0; pass < 2 && !fits && !broken; ++pass) {
                double tolerance = options.tolerance, failedAt = 0;
                for (int attempt = 0; attempt < SIMPLIFY_ATTEMPTS && !fits; ++attempt) {
                    Attempt result;
                    if (!buildGlyph(outline, *font, tolerance * toFontUnits, pass == 1, &glyph,
                                    &result)) {
                        font->notes.push_back(label + ": " + result.reason + "; left out");
                        broken = true;
                        break;
                    }
                    if (pass == 0 && attempt == 0) first = result;
                    fits = result.fits;
                    if (fits) break;
                    if (pass == 0 && !result.reason.empty())
                        font->notes.push_back(label + ": " + result.reason + " at tolerance " +
                                              std::to_string(tolerance) + "; widened");
                    failedAt = tolerance;
                    // Past the point bound the count is unknown but far over: four times the
                    // tolerance about halves the chords of every curve.
                    tolerance *= result.overflow ? 4.0 : SIMPLIFY_STEP;
                    if (tolerance > GLF_MAX_TOLERANCE * 100) break;
                }
                if (!fits) continue;
                glyph.tolerance = tolerance;
                glyph.simplified = tolerance > options.tolerance;
                // A finer tolerance between the last that failed and the first that fitted
                // keeps more of the glyph's shape.
                for (int step = 0; pass == 0 && glyph.simplified && step < REFINE_STEPS; ++step) {
                    const double middle = std::sqrt(failedAt * glyph.tolerance);
                    GlfGlyph finer = glyph;
                    Attempt result;
                    if (buildGlyph(outline, *font, middle * toFontUnits, false, &finer, &result) &&
                        result.fits) {
                        finer.tolerance = middle;
                        glyph = std::move(finer);
                    } else {
                        failedAt = middle;
                    }
                }
            }
            if (broken) {
                font->leftOut.push_back(s.code);
                font->failedLoads.push_back(s.code);
                continue;
            }
            if (!fits) {
                char text[200];
                if (first.overflow)
                    std::snprintf(text, sizeof text,
                                  ": left out: cannot be simplified into %d vertices and "
                                  "triangles (more than %zu points at the tolerance given)",
                                  GLF_MAX_COUNT, first.vertices);
                else
                    std::snprintf(text, sizeof text,
                                  ": left out: cannot be simplified into %d vertices and "
                                  "triangles (%zu contours, %zu vertices; making room would "
                                  "drop %.0f%% of its ink)",
                                  GLF_MAX_COUNT, first.contours, first.vertices,
                                  100.0 * first.inkToDrop);
                font->notes.push_back(label + text);
                font->leftOut.push_back(s.code);
                continue;
            }
            if (glyph.droppedContours > 0) {
                char text[160];
                std::snprintf(text, sizeof text,
                              ": its %d smallest contours left out to fit %d vertices and "
                              "triangles (%.2f%% of its ink)",
                              glyph.droppedContours, GLF_MAX_COUNT, 100.0 * glyph.droppedInk);
                font->notes.push_back(label + text);
            }
            if (glyph.vertices.empty()) {
                font->notes.push_back(label + ": no ink after flattening");
                continue;
            }
            font->glyphs.push_back(std::move(glyph));
        }
        if (font->glyphs.empty()) {
            *error = std::string("'") + path + "' gives no glyph of " + page.name +
                     " that can be converted";
            break;
        }
        ok = true;
    } while (false);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

std::vector<unsigned char> glfEncodeFont(const GlfFont& font) {
    std::vector<unsigned char> out{'G', 'L', 'F'};
    for (int i = 0; i < GLF_NAME_BYTES; ++i)
        putU8(out, i < static_cast<int>(font.name.size())
                       ? static_cast<unsigned char>(font.name[static_cast<size_t>(i)])
                       : 0);
    putU8(out, static_cast<int>(font.glyphs.size()));
    out.resize(128, 0);  // reserved
    for (const GlfGlyph& g : font.glyphs) {
        putU8(out, g.code);
        putU8(out, static_cast<int>(g.vertices.size() / 2));
        putU8(out, static_cast<int>(g.triangles.size() / 3));
        putU8(out, static_cast<int>(g.contourEnds.size()));
        for (float v : g.vertices) putF32LE(out, v);
        out.insert(out.end(), g.triangles.begin(), g.triangles.end());
        out.insert(out.end(), g.contourEnds.begin(), g.contourEnds.end());
    }
    return out;
}
