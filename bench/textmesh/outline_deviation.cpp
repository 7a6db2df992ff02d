// outline_deviation.cpp - the distance between a text mesh's top outline and the font's outline.
#include "outline_deviation.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>
#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/byte_reader.h"

namespace {

// 84 is the 80 bytes skipped at the front plus the 4-byte triangle count; 50 is 12 bytes of
// normal, 36 for nine floats and 2 trailing bytes. A file of two triangles is thus exactly 184
// bytes.
constexpr std::size_t STL_HEADER = 84, STL_RECORD = 50;
constexpr std::size_t MAX_STL_BYTES = std::size_t{1} << 31;
// Intervals per mesh edge, so 65 points are measured on each, both ends included.
constexpr int MESH_EDGE_SAMPLES = 64;

struct Pt {
    double x, y;
};

// ---- the font's outline ----

// Contours in nanometres, for Clipper's integer union.
constexpr double kNanometres = 1e6;

// Carried through FreeType's outline callbacks as their user pointer. Curves are split in font
// units; only addPoint turns the results into millimetres and then nanometres, so `flat` has to be
// in font units too.
struct Flattener {
    ClipperLib::Paths* out;
    double scale;  // millimetres a font unit
    double dx, dy;  // the glyph's origin, millimetres
    double flat;  // font units
    // Where the last segment ended, unrounded, in font units. The callbacks pass only control and
    // end points, so this is the one record of a curve's start.
    Pt at{0, 0};
};

Pt place(const Flattener& f, double x, double y) { return {f.dx + x * f.scale, f.dy + y * f.scale}; }

// Needs a path already opened by ftMove. A point that rounds to the same nanometre as the one
// before it is dropped, so no zero-length edges arise within a path. With a scale of 0.005 and dx
// of 2, x = 100 becomes 2.5 mm and is stored as 2,500,000.
void addPoint(Flattener& f, Pt p) {
    const Pt q = place(f, p.x, p.y);
    const ClipperLib::IntPoint i(static_cast<ClipperLib::cInt>(std::llround(q.x * kNanometres)),
                                 static_cast<ClipperLib::cInt>(std::llround(q.y * kNanometres)));
    if (f.out->back().empty() || !(f.out->back().back() == i)) f.out->back().push_back(i);
}

void lineTo(Flattener& f, Pt to) {
    addPoint(f, to);
    f.at = to;
}

Pt mid(Pt a, Pt b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// A quadratic lies within |p0 - 2 p1 + p2| / 4 of its chord; halves until that is under flat.
void quadTo(Flattener& f, Pt p1, Pt p2, int depth) {
    // Example: (0,0), (50,100), (100,0) has a second difference of 200, so a bound of 50. Each
    // halving divides it by four: 12.5, 3.1, 0.78. With flat = 1 that is three halvings and eight
    // chords.
    const Pt p0 = f.at;
    const double ex = p0.x - 2 * p1.x + p2.x, ey = p0.y - 2 * p1.y + p2.y;
    // The depth limit ends the recursion even when flat is zero or too small to be reached.
    if (depth >= 24 || std::hypot(ex, ey) / 4 <= f.flat) {
        lineTo(f, p2);
        return;
    }
    const Pt a = mid(p0, p1), b = mid(p1, p2), m = mid(a, b);
    // The first half must run first: it leaves f.at on m, which is where the second half reads its
    // start, and it keeps the contour's points in order.
    quadTo(f, a, m, depth + 1);
    quadTo(f, b, p2, depth + 1);
}

// A cubic lies within 3/4 of its larger second difference of its chord.
void cubicTo(Flattener& f, Pt p1, Pt p2, Pt p3, int depth) {
    const Pt p0 = f.at;
    const double e1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    const double e2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
    if (depth >= 24 || 0.75 * std::max(e1, e2) <= f.flat) {
        lineTo(f, p3);
        return;
    }
    // De Casteljau's split at the middle: the halves are p0, a, d, m and m, e, c, p3. As in
    // quadTo, the second call takes its start m from f.at.
    const Pt a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const Pt d = mid(a, b), e = mid(b, c), m = mid(d, e);
    cubicTo(f, a, d, m, depth + 1);
    cubicTo(f, e, c, p3, depth + 1);
}

Pt pt(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

// Opens a new path for the contour; the points that follow go to the last path in the list. The
// callbacks return 0 because any other value makes FT_Outline_Decompose stop.
int ftMove(const FT_Vector* to, void* user) {
    Flattener* f = static_cast<Flattener*>(user);
    f->out->emplace_back();
    f->at = pt(to);
    addPoint(*f, f->at);
    return 0;
}
int ftLine(const FT_Vector* to, void* user) {
    lineTo(*static_cast<Flattener*>(user), pt(to));
    return 0;
}
int ftConic(const FT_Vector* c, const FT_Vector* to, void* user) {
    quadTo(*static_cast<Flattener*>(user), pt(c), pt(to), 0);
    return 0;
}
int ftCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    cubicTo(*static_cast<Flattener*>(user), pt(c1), pt(c2), pt(to), 0);
    return 0;
}

// Owns both FreeType handles. The face goes first, because closing the library also destroys its
// faces and would leave the face handle dangling.
struct FontFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~FontFace() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Whatever was opened before a failure stays in `f`, whose destructor releases it, so callers can
// simply return.
bool openFace(const std::string& path, FontFace* f, std::string* error) {
    if (FT_Init_FreeType(&f->lib) != 0) {
        *error = "FreeType did not start";
        return false;
    }
    if (FT_New_Face(f->lib, path.c_str(), 0, &f->face) != 0 || !FT_IS_SCALABLE(f->face)) {
        *error = path + " is no outline font FreeType reads";
        return false;
    }
    return true;
}

// There is always at least one line: empty text gives one empty line, and a final line feed adds
// an empty line after it.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// ---- nearest distances ----

double pointSegment(double px, double py, const OutlineSegment& s) {
    // Projects the point on the segment's line and clamps to the ends. For (0,0)-(10,0) and the
    // point (13,4), t is 1.3, clamped to 1, and the distance is 5. A segment of no length is
    // treated as its first point.
    const double dx = s.bx - s.ax, dy = s.by - s.ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.ax + t * dx), py - (s.ay + t * dy));
}

// A uniform grid over the segments' cells, for the nearest segment to a point.
class SegmentGrid {
public:
    // Keeps a reference to `segs`, so the vector must outlive the grid and stay unchanged.
    SegmentGrid(const std::vector<OutlineSegment>& segs, double lo[2], double hi[2]) : segs_(segs) {
        lo_[0] = lo[0];
        lo_[1] = lo[1];
        // A floor on both sides keeps the cell size above zero when all the segments lie on one
        // horizontal or vertical line.
        const double w = std::max(hi[0] - lo[0], 1e-9), h = std::max(hi[1] - lo[1], 1e-9);
        // About two segments a cell; at most 4096 cells a side.
        cell_ = std::sqrt(w * h / std::max<double>(1.0, static_cast<double>(segs.size()) / 2));
        cell_ = std::max({cell_, w / 4096, h / 4096});
        // The extra cell takes points exactly on the far edge. 200 segments in a 100 x 25 box give
        // cells of 5, hence 21 x 6 of them.
        nx_ = static_cast<long>(w / cell_) + 1;
        ny_ = static_cast<long>(h / cell_) + 1;
        // A counting sort into one flat array. Counts are stored one place up, so the running sum
        // turns them into starts: cells holding 2, 0 and 3 ids give {0, 2, 2, 5}, and cell c owns
        // ids_[start_[c]] up to, not including, ids_[start_[c + 1]].
        std::vector<std::uint32_t> count(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
        forCells([&](std::size_t c, std::uint32_t) { ++count[c + 1]; });
        for (std::size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
        // Copied before the second pass, which uses `count` as write positions and moves each on
        // to the end of its cell.
        start_ = count;
        ids_.resize(count.back());
        forCells([&](std::size_t c, std::uint32_t id) { ids_[count[c]++] = id; });
    }

    // Searches square rings of cells outwards from the point's own and stops once no farther ring
    // can hold anything nearer. A segment filed in several cells may be measured more than once,
    // which does not alter a minimum.
    double nearest(double px, double py) const {
        if (segs_.empty()) return std::numeric_limits<double>::infinity();
        const long cx = clampCell(px, 0, nx_), cy = clampCell(py, 1, ny_);
        double best = std::numeric_limits<double>::infinity();
        // Enough rings to reach every cell from any starting cell.
        const long rings = std::max(nx_, ny_);
        for (long r = 0; r <= rings; ++r) {
            for (long y = cy - r; y <= cy + r; ++y) {
                if (y < 0 || y >= ny_) continue;
                // The top and bottom rows of a ring are walked in full, the rows between only at
                // their two ends, by a step of 2r. Ring 2 is 5 + 5 + 3 x 2 = 16 cells, and no cell
                // of an inner ring is visited again.
                const bool edgeRow = y == cy - r || y == cy + r;
                for (long x = cx - r; x <= cx + r; x += edgeRow ? 1 : 2 * r) {
                    if (x >= 0 && x < nx_) {
                        const std::size_t c = static_cast<std::size_t>(y * nx_ + x);
                        for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k)
                            best = std::min(best, pointSegment(px, py, segs_[ids_[k]]));
                    }
                    if (r == 0) break;
                }
            }
            // Cells of the next ring lie at least r cells from the point's own.
            if (best <= static_cast<double>(r) * cell_) break;
        }
        return best;
    }

private:
    // Positions outside the box go to the border cells. Clamping can only bring two cell numbers
    // closer together, so the stopping rule in nearest() still holds for them.
    long clampCell(double v, int axis, long n) const {
        const long c = static_cast<long>(std::floor((v - lo_[axis]) / cell_));
        return std::clamp(c, 0L, n - 1);
    }
    // Files a segment under every cell of its bounding box, including some a slanting one does not
    // cross; those cost time, not correctness. The constructor runs this twice and relies on both
    // passes visiting the same cells.
    template <class F>
    void forCells(F f) {
        for (std::size_t i = 0; i < segs_.size(); ++i) {
            const OutlineSegment& s = segs_[i];
            const long x0 = clampCell(std::min(s.ax, s.bx), 0, nx_);
            const long x1 = clampCell(std::max(s.ax, s.bx), 0, nx_);
            const long y0 = clampCell(std::min(s.ay, s.by), 1, ny_);
            const long y1 = clampCell(std::max(s.ay, s.by), 1, ny_);
            for (long y = y0; y <= y1; ++y)
                for (long x = x0; x <= x1; ++x)
                    f(static_cast<std::size_t>(y * nx_ + x), static_cast<std::uint32_t>(i));
        }
    }

    const std::vector<OutlineSegment>& segs_;
    double lo_[2];
    double cell_ = 1;
    long nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> start_, ids_;
};

// Only ever widens the box, so the caller starts from an inverted infinite one and may call it for
// several lists.
void growBox(const std::vector<OutlineSegment>& segs, double lo[2], double hi[2]) {
    for (const OutlineSegment& s : segs) {
        lo[0] = std::min({lo[0], s.ax, s.bx});
        lo[1] = std::min({lo[1], s.ay, s.by});
        hi[0] = std::max({hi[0], s.ax, s.bx});
        hi[1] = std::max({hi[1], s.ay, s.by});
    }
}

}  // namespace

// Finds the outline through the side walls: a triangle with exactly two corners at the greatest z
// contributes the edge between them. `edges` and `facets` are left alone when the file is refused.
bool stlTopOutline(const std::string& path, std::vector<OutlineSegment>* edges,
                   std::size_t* facets, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    unsigned char* data = nullptr;
    std::size_t size = 0;
    const bool read = readRestOfFile(file, MAX_STL_BYTES, &data, &size);
    std::fclose(file);
    if (!read) {
        *error = "cannot read " + path;
        return false;
    }
    ByteCursor c = cursorOver(data, size);
    cursorSkip(c, 80);
    std::uint32_t count = 0;
    // Assembled byte by byte as little-endian, whatever the host's order. The top byte is widened
    // first, since shifting it as an int could overflow. Bytes 2C 01 00 00 give 300, which calls
    // for a file of 15,084 bytes.
    unsigned char n[4] = {0, 0, 0, 0};
    cursorBytes(c, n, 4);
    count = n[0] | (n[1] << 8) | (n[2] << 16) | (std::uint32_t{n[3]} << 24);
    std::size_t body = 0, expected = 0;
    // Checked before the count is used to size the vertex array. The match must be exact, so
    // trailing bytes are refused as well as a short file.
    if (c.failed || !checkedMul(count, STL_RECORD, &body) ||
        !checkedAdd(body, STL_HEADER, &expected) || expected != size) {
        std::free(data);
        *error = path + " is not a binary STL (size does not match its triangle count)";
        return false;
    }
    std::vector<float> v(9 * std::size_t{count});
    for (std::uint32_t t = 0; t < count; ++t) {
        cursorSkip(c, 12);  // the normal: orientation is not what is measured
        cursorF32LEArray(c, &v[9 * std::size_t{t}], 9);
        cursorSkip(c, 2);
    }
    std::free(data);
    if (c.failed) {
        *error = path + " ends inside a triangle";
        return false;
    }
    float top = -std::numeric_limits<float>::infinity();
    // Every third float from index 2 is a z. A file of no triangles leaves `top` at minus
    // infinity, but then the loop below has nothing to do and the result is an empty outline.
    for (std::size_t i = 2; i < v.size(); i += 3) top = std::max(top, v[i]);
    // Absolute up to a height of 1 and relative above it: 0.00001 for a top at 0.2, 0.01 for one
    // at 1000, where floats are coarser.
    const double eps = 1e-5 * std::max(1.0, std::fabs(static_cast<double>(top)));
    auto atTop = [&](std::size_t i) { return std::fabs(v[i + 2] - top) <= eps; };
    edges->clear();
    for (std::size_t t = 0; t < count; ++t) {
        const std::size_t base = 9 * t;
        const bool up[3] = {atTop(base), atTop(base + 3), atTop(base + 6)};
        if (up[0] && up[1] && up[2]) continue;  // the top face itself
        // With two corners up, exactly one of the three pairs passes; with one or none, no pair
        // does.
        for (int k = 0; k < 3; ++k) {
            const int l = (k + 1) % 3;
            if (!up[k] || !up[l]) continue;
            const std::size_t a = base + 3 * static_cast<std::size_t>(k);
            const std::size_t b = base + 3 * static_cast<std::size_t>(l);
            edges->push_back({v[a], v[a + 1], v[b], v[b + 1]});
        }
    }
    *facets = count;
    return true;
}

// The product starts with the double `em`, so nothing is lost to integer division: an em of 10
// with a height of 2384 in 2048 units gives about 11.64.
bool fontLineHeight(const std::string& fontPath, double em, double* height, std::string* error) {
    FontFace f;
    if (!openFace(fontPath, &f, error)) return false;
    *height = em * f.face->height / f.face->units_per_EM;
    return true;
}

// HarfBuzz chooses and places the glyphs of each line, FreeType supplies their curves, Flattener
// turns these into polygons, and Clipper merges them. The first baseline is y = 0 and later lines
// go down from it.
bool fontOutline(const OutlineLayout& layout, std::vector<OutlineSegment>* segments,
                 std::string* error) {
    FontFace f;
    if (!openFace(layout.fontPath, &f, error)) return false;
    const double upem = f.face->units_per_EM;
    const double scale = layout.em / upem;
    // A negative pitch asks for the font's own line height; zero is taken as given and puts all
    // lines on one baseline.
    const double pitch =
        layout.linePitch >= 0 ? layout.linePitch : layout.em * f.face->height / upem;
    // Shaped in font units: HarfBuzz's own font functions at the font's em, no hinting.
    hb_blob_t* blob = hb_blob_create_from_file(layout.fontPath.c_str());
    // Face 0, the same as openFace takes, so that the glyph numbers from shaping mean the same
    // glyphs to FreeType.
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(hbFace);
    hb_buffer_t* buf = hb_buffer_create();
    segments->clear();
    ClipperLib::Paths contours;
    const std::vector<std::string> lines = splitLines(layout.text);
    bool ok = true;
    for (std::size_t li = 0; li < lines.size() && ok; ++li) {
        // The reset also clears direction and script, so the guess below is made afresh for each
        // line.
        hb_buffer_reset(buf);
        hb_buffer_add_utf8(buf, lines[li].data(), static_cast<int>(lines[li].size()), 0, -1);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(hbFont, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        // Kept in font units and scaled only when a glyph is placed.
        double pen = 0;
        const double baseline = -static_cast<double>(li) * pitch;
        for (unsigned g = 0; g < n; ++g) {
            // After shaping, `codepoint` holds a glyph index, not a character. FT_LOAD_NO_SCALE
            // gives outlines in font units, to match the shaped positions, and needs no size set
            // on the face.
            if (FT_Load_Glyph(f.face, info[g].codepoint, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) !=
                0) {
                *error = "FreeType cannot load glyph " + std::to_string(info[g].codepoint);
                ok = false;
                break;
            }
            // New for every glyph, while `contours` gathers the whole text. Dividing by the scale
            // takes the flatness to font units: 0.001 mm at 0.005 mm a unit is 0.2 units.
            Flattener fl{&contours, scale,
                         (pen + pos[g].x_offset * layout.advanceScale) * scale,
                         baseline + pos[g].y_offset * layout.advanceScale * scale,
                         layout.flatness / scale};
            // A glyph in another format adds no contour, but the pen still moves past it.
            if (f.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                // The two zeros are FreeType's shift and delta: coordinates arrive unaltered.
                const FT_Outline_Funcs funcs = {ftMove, ftLine, ftConic, ftCubic, 0, 0};
                FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &fl);
            }
            pen += pos[g].x_advance * layout.advanceScale;
        }
    }
    // Reached after a failed glyph too, since the loops are left through `ok` and not by
    // returning; the HarfBuzz objects have no owner to release them.
    hb_buffer_destroy(buf);
    hb_font_destroy(hbFont);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    if (!ok) return false;
    // The union of all glyphs under the nonzero rule, as a mesh of the text has it: where two
    // glyphs (or two contours of one) overlap, neither outline runs inside the other.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(contours, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    for (const ClipperLib::Path& path : united)
        for (std::size_t i = 0; i < path.size(); ++i) {
            const ClipperLib::IntPoint& a = path[i];
            // The remainder joins the last point to the first, because Clipper's closed paths do
            // not repeat their start.
            const ClipperLib::IntPoint& b = path[(i + 1) % path.size()];
            segments->push_back({static_cast<double>(a.X) / kNanometres,
                                 static_cast<double>(a.Y) / kNanometres,
                                 static_cast<double>(b.X) / kNanometres,
                                 static_cast<double>(b.Y) / kNanometres});
        }
    return true;
}

// The largest nearest distance, taken both ways. One way is not enough: a glyph absent from the
// mesh leaves meshToFont small, and only fontToMesh shows it.
OutlineDeviation outlineDeviation(const std::vector<OutlineSegment>& mesh,
                                  const std::vector<OutlineSegment>& font) {
    OutlineDeviation d;
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    growBox(mesh, lo, hi);
    growBox(font, lo, hi);
    // A missing outline counts as infinitely far, not as a perfect match. Returning here also
    // keeps the grids from being built on an empty list.
    if (mesh.empty() || font.empty()) {
        d.meshToFont = d.fontToMesh = std::numeric_limits<double>::infinity();
        return d;
    }
    const SegmentGrid fontGrid(font, lo, hi);
    for (const OutlineSegment& s : mesh)
        for (int k = 0; k <= MESH_EDGE_SAMPLES; ++k) {
            const double t = static_cast<double>(k) / MESH_EDGE_SAMPLES;
            d.meshToFont = std::max(
                d.meshToFont, fontGrid.nearest(s.ax + t * (s.bx - s.ax), s.ay + t * (s.by - s.ay)));
        }
    const SegmentGrid meshGrid(mesh, lo, hi);
    for (const OutlineSegment& s : font) {
        // Long straight pieces are sampled every 0.05 mm, so a gap along one is seen.
        const int steps = std::max(2, static_cast<int>(std::hypot(s.bx - s.ax, s.by - s.ay) / 0.05));
        // The end point is left out, as the next segment of the closed path starts there.
        for (int k = 0; k < steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            d.fontToMesh = std::max(
                d.fontToMesh, meshGrid.nearest(s.ax + t * (s.bx - s.ax), s.ay + t * (s.by - s.ay)));
        }
    }
    return d;
}
