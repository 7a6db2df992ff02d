// The solids of a text's outlines (text_shape.h) over fonts and scripts whose glyphs meet
// (joined Arabic, a Devanagari headline, a variable font's overlapping contours, negative letter
// spacing) times every finish: each solid closed and welded by our edge check, outward, with the
// box and the volume its shape must have, computed here from the outlines' own union; a sample
// written as STL and found clean by Debian's admesh; and the finishing options' bad input through
// the tool, refused in one line with no file left.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>
#include <quillbrook/tfont.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "mesh_repair.h"
#include "mesh_write.h"
#include "stl_read.h"
#include "text_shape.h"
#include "tool_run.h"

namespace {

const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string KACST = "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf";
const std::string LOHIT = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
const std::string INTER = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

bool exists(const std::string& path) { return std::ifstream(path).good(); }

constexpr double kSize = 20.0, kDepth = 2.0, kTolerance = 0.01;

// A text's glyph outlines from the text engine: placed, or each in its glyph's frame with the
// pen beside it, the copies of a glyph naming the first one's loops as the tool gives them (or,
// `ownLoops`, each with loops of its own).
bool outlinesOf(const std::string& font, const char* text, float letterSpacing, TextOutlines* out,
                bool glyphFrame = false, bool ownLoops = false) {
    TfontContext* ctx = tfontCreate(0);
    if (!ctx) return false;
    const int id = tfontAddFile(ctx, font.c_str(), 0);
    TfontStyle style;
    tfontStyleInit(&style);
    style.fonts = &id;
    style.fontCount = 1;
    style.size = static_cast<float>(kSize);
    style.letterSpacing = letterSpacing;
    style.tolerance = static_cast<float>(kTolerance);
    TfontLayout layout;
    TfontMesh mesh = {};
    const int kind = TFONT_MESH_OUTLINE | (glyphFrame ? TFONT_MESH_GLYPH_FRAME : 0);
    bool ok = id >= 0 &&
              tfontLayoutText(ctx, text, std::strlen(text), &style, &layout) == TFONT_OK &&
              tfontLayoutMesh(ctx, kind, 1.0f, &mesh) == TFONT_SHORT;
    std::vector<float> positions(2 * static_cast<std::size_t>(mesh.vertexCount));
    std::vector<TfontIndex> indices(mesh.indexCount);
    std::vector<unsigned int> first(layout.glyphCount + 1);
    if (ok) {
        mesh.positions = positions.data();
        mesh.indices = indices.data();
        mesh.glyphFirstIndex = first.data();
        mesh.vertexCapacity = mesh.vertexCount;
        mesh.indexCapacity = mesh.indexCount;
        mesh.glyphCapacity = layout.glyphCount;
        ok = tfontLayoutMesh(ctx, kind, 1.0f, &mesh) == TFONT_OK;
        first[layout.glyphCount] = mesh.indexCount;
    }
    if (ok) {
        out->lineCount = layout.lineCount;
        for (unsigned int g = 0; g < layout.glyphCount; ++g) {
            ShapeGlyph glyph;
            glyph.firstLoop = out->loops.size();
            glyph.line = layout.glyphs[g].line;
            if (glyphFrame) {
                glyph.x = layout.glyphs[g].x;
                glyph.y = layout.glyphs[g].y;
                unsigned int h = 0;
                while (h < g && layout.glyphs[h].glyph != layout.glyphs[g].glyph) ++h;
                if (h < g && !ownLoops) {
                    glyph.firstLoop = out->glyphs[h].firstLoop;
                    glyph.loopCount = out->glyphs[h].loopCount;
                    out->glyphs.push_back(glyph);
                    continue;
                }
            }
            ShapeLoop loop;
            TfontIndex start = 0;
            for (unsigned int i = first[g]; i + 1 < first[g + 1]; i += 2) {
                if (loop.empty()) start = indices[i];
                loop.push_back(positions[2 * indices[i]]);
                loop.push_back(positions[2 * indices[i] + 1]);
                if (indices[i + 1] == start) {
                    out->loops.push_back(loop);
                    loop.clear();
                }
            }
            glyph.loopCount = out->loops.size() - glyph.firstLoop;
            out->glyphs.push_back(glyph);
        }
    }
    tfontDestroy(ctx);
    return ok;
}

// The outlines' union under the nonzero rule, measured here: its area, perimeter, Euler number
// (outer loops less holes) and box.
struct Footprint {
    double area = 0, perimeter = 0;
    int euler = 0;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
};

Footprint footprintOf(const TextOutlines& outlines) {
    const double scale = 65536.0;
    ClipperLib::Paths paths;
    for (const ShapeLoop& loop : outlines.loops) {
        paths.emplace_back();
        for (std::size_t i = 0; i + 1 < loop.size(); i += 2)
            paths.back().emplace_back(
                static_cast<ClipperLib::cInt>(std::llround(loop[i] * scale)),
                static_cast<ClipperLib::cInt>(std::llround(loop[i + 1] * scale)));
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    Footprint f;
    for (const ClipperLib::Path& p : united) {
        const double a = ClipperLib::Area(p) / (scale * scale);
        f.area += a;
        f.euler += a > 0 ? 1 : -1;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& q = p[i];
            const ClipperLib::IntPoint& r = p[(i + 1) % p.size()];
            const double x = static_cast<double>(q.X) / scale, y = static_cast<double>(q.Y) / scale;
            f.perimeter +=
                std::hypot(static_cast<double>(r.X - q.X), static_cast<double>(r.Y - q.Y)) / scale;
            f.x0 = std::min(f.x0, x);
            f.x1 = std::max(f.x1, x);
            f.y0 = std::min(f.y0, y);
            f.y1 = std::max(f.y1, y);
        }
    }
    return f;
}

double volumeOf(const IndexedMesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const float* a = &m.positions[3 * m.indices[i]];
        const float* b = &m.positions[3 * m.indices[i + 1]];
        const float* c = &m.positions[3 * m.indices[i + 2]];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6.0;
}

struct Box3 {
    double x0 = 1e30, y0 = 1e30, z0 = 1e30, x1 = -1e30, y1 = -1e30, z1 = -1e30;
};

Box3 boxOf(const std::vector<IndexedMesh>& solids) {
    Box3 b;
    for (const IndexedMesh& m : solids)
        for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3) {
            b.x0 = std::min(b.x0, double(m.positions[i]));
            b.x1 = std::max(b.x1, double(m.positions[i]));
            b.y0 = std::min(b.y0, double(m.positions[i + 1]));
            b.y1 = std::max(b.y1, double(m.positions[i + 1]));
            b.z0 = std::min(b.z0, double(m.positions[i + 2]));
            b.z1 = std::max(b.z1, double(m.positions[i + 2]));
        }
    return b;
}

// The area a finished top edge cuts from the solid's profile (inset across, height up): a
// chamfer's triangle, or what lies outside the rounding's chords in the W by W corner.
double profileCut(const TextFinish& f) {
    if (f.bevelWidth <= 0) return 0;
    if (f.roundSteps <= 0) return f.bevelWidth * f.bevelHeight / 2;
    const double w = f.bevelWidth, quarter = std::acos(0.0);
    std::vector<double> d = {0.0}, z = {0.0};  // the sharp edge the rounding takes away
    for (int i = 0; i <= f.roundSteps; ++i) {
        const double a = quarter * i / f.roundSteps;
        d.push_back(w * (1 - std::cos(a)));
        z.push_back(-w + w * std::sin(a));
    }
    double twice = 0;  // the corner and the chords' points, one way round
    for (std::size_t i = 0; i < d.size(); ++i) {
        const std::size_t j = (i + 1) % d.size();
        twice += d[i] * z[j] - d[j] * z[i];
    }
    return std::fabs(twice) / 2;
}

struct Sample {
    const char* name;
    const std::string* font;
    const char* text;
    float letterSpacing;
};

struct Finish {
    const char* name;
    TextFinish finish;
};

TextFinish finishOf(double outset, double bevelW, double bevelH, int steps, double margin,
                    double thickness, double radius, double hole, double engrave) {
    TextFinish f;
    f.outset = outset;
    f.bevelWidth = bevelW;
    f.bevelHeight = bevelH;
    f.roundSteps = steps;
    f.plate = margin > 0;
    f.plateMargin = margin;
    f.plateThickness = thickness;
    f.plateRadius = radius;
    f.hole = hole;
    f.engrave = engrave;
    return f;
}

const Finish FINISHES[] = {
    {"plain", finishOf(0, 0, 0, 0, 0, 0, 0, 0, 0)},
    {"outset", finishOf(0.15, 0, 0, 0, 0, 0, 0, 0, 0)},
    {"bevel", finishOf(0, 0.25, 0.5, 0, 0, 0, 0, 0, 0)},
    {"round", finishOf(0, 0.3, 0.3, 5, 0, 0, 0, 0, 0)},
    {"plate", finishOf(0, 0, 0, 0, 2, 1.5, 0, 0, 0)},
    {"plate+hole", finishOf(0, 0, 0, 0, 2, 1.5, 2.5, 4, 0)},
    {"engrave", finishOf(0, 0, 0, 0, 2, 1.5, 1, 0, 0.6)},
    {"bevel+plate", finishOf(0, 0.25, 0.25, 0, 2, 1.5, 1, 3, 0)},
    {"outset+bevel", finishOf(0.1, 0.25, 0.25, 0, 0, 0, 0, 0, 0)},
};

TEST(TextShape, EveryScriptAndFinishGivesClosedSolidsOfTheRightShape) {
    std::string missing;
    for (const std::string* f : {&DEJAVU, &KACST, &LOHIT, &INTER})
        if (!exists(*f)) missing += " " + *f;
    if (!missing.empty()) GTEST_SKIP() << "SKIP: these fonts are not installed:" << missing;
    const Sample samples[] = {
        {"Latin", &DEJAVU, "Quillbrook", 0.0f},
        {"Arabic joined", &KACST, "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", 0.0f},
        {"Devanagari headline", &LOHIT,
         "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87", 0.0f},
        // A ring over A, a slash through O: contours that overlap in the variable font.
        {"overlapping contours", &INTER, "\xc3\x85\xc3\x98", 0.0f},
        // Pushed into each other: every glyph of the line meets the next.
        {"negative spacing", &DEJAVU, "Quill\nbrook", -2.5f},
        // Long enough for a plate's top to be cut between the lines and between the words, the
        // lines' cuts meeting the row between them at different places.
        {"long lines", &DEJAVU,
         "Quillbrook Quillbrook Quillbrook Quillbrook\nbrook Quill brook Quill brook Quill brook "
         "Quill",
         0.0f},
    };
    for (const Sample& s : samples) {
        TextOutlines outlines;
        ASSERT_TRUE(outlinesOf(*s.font, s.text, s.letterSpacing, &outlines)) << s.name;
        const Footprint ink = footprintOf(outlines);
        for (const Finish& f : FINISHES) {
            SCOPED_TRACE(std::string(s.name) + ", " + f.name);
            const TextFinish& t = f.finish;
            std::vector<IndexedMesh> solids;
            const TextShapeOutcome got = textShapeSolids(outlines, kDepth, kTolerance, t, &solids);
            ASSERT_EQ(got.result, TextShapeResult::ok) << got.reason;
            EXPECT_TRUE(got.flattened.empty());
            // One solid per line, or one plate.
            ASSERT_EQ(solids.size(), t.plate ? 1u : outlines.lineCount);
            double volume = 0;
            for (const IndexedMesh& m : solids) {
                // Closed as given, through shared indexes: welded, no face without area.
                const MeshEdgeCheck check = meshCheckEdges(m);
                EXPECT_TRUE(meshIsClosed(check))
                    << check.openEdges << " open, " << check.overusedEdges << " overused, "
                    << check.misorientedEdges << " misoriented, " << check.degenerateFaces
                    << " degenerate, " << check.inwardParts << " inward";
                volume += volumeOf(m);
            }
            // The footprint grown by the outset (a round offset: Steiner's formula, exact while
            // the grown strokes do not meet), and the top edge's cut along its perimeter.
            const double w = t.outset;
            const double area = ink.area + ink.perimeter * w + M_PI * ink.euler * w * w;
            const double perimeter = ink.perimeter + 2 * M_PI * ink.euler * w;
            const double cut = perimeter * profileCut(t);
            const double textVolume = area * kDepth - cut;
            double expected = textVolume,
                   slack = 0.002 * textVolume + 0.05 * cut + 0.02 * ink.perimeter * w * kDepth;
            Box3 want{ink.x0 - w, ink.y0 - w, 0, ink.x1 + w, ink.y1 + w, kDepth};
            if (t.plate) {
                const double m = t.plateMargin, r = t.plateRadius, hole = t.hole;
                want.x0 -= m + (hole > 0 ? hole + m : 0);
                want.x1 += m;
                const double cy = (want.y0 + want.y1) / 2;
                want.y0 = std::min(want.y0 - m, cy - hole / 2 - m);
                want.y1 = std::max(want.y1 + m, cy + hole / 2 + m);
                const double plate = ((want.x1 - want.x0) * (want.y1 - want.y0) -
                                      (4 - M_PI) * r * r - M_PI * hole * hole / 4) *
                                     t.plateThickness;
                expected = t.engrave > 0 ? plate - area * t.engrave : plate + textVolume;
                slack += 0.002 * plate;
                want.z1 = t.engrave > 0 ? t.plateThickness : t.plateThickness + kDepth;
            }
            EXPECT_NEAR(volume, expected, slack);
            const Box3 b = boxOf(solids);
            // The grid; and the round joins' chords, within the tolerance inside their arcs.
            const double e = 1e-3 + (w > 0 ? kTolerance : 0.0);
            EXPECT_NEAR(b.x0, want.x0, e);
            EXPECT_NEAR(b.x1, want.x1, e);
            EXPECT_NEAR(b.y0, want.y0, e);
            EXPECT_NEAR(b.y1, want.y1, e);
            EXPECT_EQ(b.z0, 0.0);
            EXPECT_NEAR(b.z1, want.z1, 1e-6);
        }
    }
}

// A stroke narrower than the chamfer keeps a flat top at the slope's foot, closed, and is
// named; a chamfer wider than every stroke is refused.
TEST(TextShape, AChamferWiderThanAStrokeLeavesItFlat) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    TextOutlines outlines;
    // At size 20 DejaVu's l is a stem 1.8 wide and its period a square of 2.4: a chamfer 1 wide
    // meets itself across the stem but leaves the dot a top.
    ASSERT_TRUE(outlinesOf(DEJAVU, "l.", 0.0f, &outlines));
    const Footprint ink = footprintOf(outlines);
    std::vector<IndexedMesh> solids;
    TextFinish f = finishOf(0, 1.0, 1.0, 0, 0, 0, 0, 0, 0);
    TextShapeOutcome got = textShapeSolids(outlines, kDepth, kTolerance, f, &solids);
    ASSERT_EQ(got.result, TextShapeResult::ok) << got.reason;
    EXPECT_EQ(got.flattened, std::vector<unsigned int>{0});
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_TRUE(meshIsClosed(meshCheckEdges(solids[0])));
    EXPECT_NEAR(boxOf(solids).z1, kDepth, 1e-6);
    EXPECT_LT(volumeOf(solids[0]), ink.area * kDepth);
    f.bevelWidth = 3.0;
    got = textShapeSolids(outlines, kDepth, kTolerance, f, &solids);
    EXPECT_EQ(got.result, TextShapeResult::erased);
    EXPECT_NE(got.reason.find("bevel is wider than every stroke"), std::string::npos);
}

// Two unit squares as glyphs 0.2 apart: an outset of 0.15 grows them into one body (apart, each
// grown body would cut into the other), on a plate too. The plate's hole is centred half a grid
// step off the grid below the axis here, where a circle's last point once rounded one step away
// from its first and left a sliver.
TEST(TextShape, GlyphsAnOutsetJoinsBecomeOneBody) {
    TextOutlines outlines;
    outlines.lineCount = 1;
    const double tiny = std::ldexp(1.0, -20);  // the grid step for this text
    for (double x : {0.0, 1.2}) {
        outlines.glyphs.push_back({outlines.loops.size(), 1, 0});
        outlines.loops.push_back({x, -1 - tiny, x + 1, -1 - tiny, x + 1, 0, x, 0});
    }
    const double w = 0.15;
    // Both squares grown, less where they overlap: a strip 2 w - 0.2 wide, a little taller
    // than the squares where their rounded corners still meet.
    const double area = 2 * (1 + 4 * w + M_PI * w * w) - (2 * w - 0.2) * (1 + 2 * 0.07);
    for (const double margin : {0.0, 1.0}) {
        SCOPED_TRACE(margin > 0 ? "plate" : "alone");
        TextFinish f = finishOf(w, 0, 0, 0, margin, 1.0, 0.5, margin > 0 ? 1.0 : 0, 0);
        std::vector<IndexedMesh> solids;
        const TextShapeOutcome got = textShapeSolids(outlines, kDepth, kTolerance, f, &solids);
        ASSERT_EQ(got.result, TextShapeResult::ok) << got.reason;
        ASSERT_EQ(solids.size(), 1u);
        const MeshEdgeCheck check = meshCheckEdges(solids[0]);
        EXPECT_TRUE(meshIsClosed(check));
        EXPECT_EQ(check.parts, 1u);
        if (margin == 0) {
            EXPECT_NEAR(volumeOf(solids[0]), area * kDepth, 0.003 * area * kDepth);
        }
        // No edge anywhere near the grid step: the squares' and the arcs' edges are all long.
        double shortest = 1e30;
        const IndexedMesh& m = solids[0];
        for (std::size_t i = 0; i < m.indices.size(); ++i) {
            const float* a = &m.positions[3 * m.indices[i]];
            const float* b = &m.positions[3 * m.indices[i % 3 == 2 ? i - 2 : i + 1]];
            shortest = std::min(shortest, std::hypot(double(a[0] - b[0]), double(a[1] - b[1]),
                                                     double(a[2] - b[2])));
        }
        EXPECT_GT(shortest, 1e-3);
    }
}

// Each connected piece of a mesh (triangles joined through shared vertices) as its vertices in
// the order its triangles first use them, less the first one's position.
std::vector<std::vector<double>> piecesOf(const IndexedMesh& m) {
    std::vector<std::uint32_t> parent(m.positions.size() / 3);
    for (std::uint32_t v = 0; v < parent.size(); ++v) parent[v] = v;
    auto root = [&](std::uint32_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int k = 1; k < 3; ++k) parent[root(m.indices[i + k])] = root(m.indices[i]);
    std::vector<std::vector<double>> pieces;
    std::vector<std::size_t> pieceOf(parent.size(), SIZE_MAX), origin;
    std::vector<bool> seen(parent.size(), false);
    for (std::uint32_t v : m.indices) {
        if (seen[v]) continue;
        seen[v] = true;
        const std::uint32_t r = root(v);
        if (pieceOf[r] == SIZE_MAX) {
            pieceOf[r] = pieces.size();
            pieces.emplace_back();
            origin.push_back(v);
        }
        const float* p = &m.positions[3 * v];
        const float* o = &m.positions[3 * origin[pieceOf[r]]];
        for (int c = 0; c < 3; ++c)
            pieces[pieceOf[r]].push_back(static_cast<double>(p[c]) - static_cast<double>(o[c]));
    }
    return pieces;
}

// Copies of a glyph whose pens fall between grid steps, each outline in its glyph's frame as the
// tool gives them: every lone copy is the very same body moved by whole grid steps (made once),
// plain or chamfered; copies pushed into each other still unite, one closed body a cluster. Both
// keep the volume of the placed outlines' union, and its box within a grid step.
TEST(TextShape, CopiesOfAGlyphAreOneBodyMovedAndMeetingCopiesUnite) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    struct Case {
        const char* name;
        const char* text;
        float letterSpacing;  // odd, so that the pens fall between grid steps
        TextFinish finish;
        std::size_t bodies;
        bool sameBodies;
        bool ownLoops;  // each copy with loops of its own rather than the first one's
    };
    const Case cases[] = {
        {"apart", "oooooooo", 1.0371f, finishOf(0, 0, 0, 0, 0, 0, 0, 0, 0), 8, true, false},
        {"apart, own loops", "oooooooo", 1.0371f, finishOf(0, 0, 0, 0, 0, 0, 0, 0, 0), 8, true,
         true},
        {"apart, chamfered", "oooooooo", 1.0371f, finishOf(0, 0.25, 0.5, 0, 0, 0, 0, 0, 0), 8,
         true, false},
        {"meeting in pairs", "oo oo oo", -2.5371f, finishOf(0, 0, 0, 0, 0, 0, 0, 0, 0), 3, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextOutlines placed, framed;
        ASSERT_TRUE(outlinesOf(DEJAVU, c.text, c.letterSpacing, &placed));
        ASSERT_TRUE(outlinesOf(DEJAVU, c.text, c.letterSpacing, &framed, true, c.ownLoops));
        bool offGrid = false;
        for (const ShapeGlyph& g : framed.glyphs)
            offGrid = offGrid || std::ldexp(g.x, 16) != std::floor(std::ldexp(g.x, 16));
        EXPECT_TRUE(offGrid) << "the pens should fall between grid steps";
        std::vector<IndexedMesh> fromPlaced, solids;
        ASSERT_EQ(textShapeSolids(placed, kDepth, kTolerance, c.finish, &fromPlaced).result,
                  TextShapeResult::ok);
        const TextShapeOutcome got = textShapeSolids(framed, kDepth, kTolerance, c.finish, &solids);
        ASSERT_EQ(got.result, TextShapeResult::ok) << got.reason;
        ASSERT_EQ(solids.size(), 1u);
        const MeshEdgeCheck check = meshCheckEdges(solids[0]);
        EXPECT_TRUE(meshIsClosed(check));
        EXPECT_EQ(check.parts, c.bodies);
        const std::vector<std::vector<double>> pieces = piecesOf(solids[0]);
        ASSERT_EQ(pieces.size(), c.bodies);
        if (c.sameBodies) {
            for (std::size_t k = 1; k < pieces.size(); ++k)
                EXPECT_TRUE(pieces[k] == pieces[0]) << "body " << k << " is not body 0 moved";
        }
        EXPECT_NEAR(volumeOf(solids[0]), volumeOf(fromPlaced[0]),
                    1e-4 * volumeOf(fromPlaced[0]));
        if (c.finish.bevelWidth == 0) {
            const double area = footprintOf(placed).area;
            EXPECT_NEAR(volumeOf(solids[0]), area * kDepth, 2e-3 * area * kDepth);
        }
        const Box3 a = boxOf(solids), b = boxOf(fromPlaced);
        for (const auto& [p, q] : {std::make_pair(a.x0, b.x0), std::make_pair(a.x1, b.x1),
                                   std::make_pair(a.y0, b.y0), std::make_pair(a.y1, b.y1)})
            EXPECT_NEAR(p, q, std::ldexp(1.0, -16)) << "more than a grid step (2^-16 here) away";
    }
}

// A circle of radius r about the origin as one glyph of `corners` points; with `notch`, every
// other point pulled in by that much: a saw blade.
TextOutlines circleGlyph(double r, int corners, double notch) {
    TextOutlines outlines;
    outlines.lineCount = 1;
    outlines.glyphs.push_back({0, 1, 0});
    outlines.loops.emplace_back();
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * i / corners, at = i % 2 ? r - notch : r;
        outlines.loops.back().push_back(at * std::cos(a));
        outlines.loops.back().push_back(at * std::sin(a));
    }
    return outlines;
}

// How near to and far from the origin the loops of a solid at height z come: the ends and
// middles of the edges there that a sloped or upright triangle stands on (a face's own inner
// edges are left out).
struct Reach {
    double lo = 1e30, hi = -1e30;
    std::size_t edges = 0;
};

Reach reachAt(const IndexedMesh& m, double z) {
    Reach r;
    auto at = [&](std::size_t i) { return std::fabs(m.positions[3 * i + 2] - z) < 1e-5; };
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t* v = &m.indices[t];
        if (at(v[0]) && at(v[1]) && at(v[2])) continue;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = v[k], b = v[(k + 1) % 3];
            if (!at(a) || !at(b)) continue;
            const float* p = &m.positions[3 * a];
            const float* q = &m.positions[3 * b];
            for (double f : {0.0, 0.5}) {
                const double d = std::hypot(p[0] + f * (q[0] - p[0]), p[1] + f * (q[1] - p[1]));
                r.lo = std::min(r.lo, d);
                r.hi = std::max(r.hi, d);
            }
            ++r.edges;
        }
    }
    return r;
}

// Outlines of many points closer together than the offset, a saw blade of 8,000 points (its
// teeth 0.005 apart, 0.3 deep) and a circle of as many, and a saw of 2,048 points grown and
// chamfered by far more than its teeth's spacing: every level of each finish lies within
// the tolerance of where the outline without them puts it (the circle through the teeth's tips
// for an outset, which fills the notches, the one through the notches for an inset, which
// erases the teeth), as that outline's own solid does. Offsets of such outlines once folded
// into a few chords 0.04 inside the curve, and took Clipper tens of seconds.
TEST(TextShape, ManyClosePointsOffsetAsTheOutlineWithoutThem) {
    const double r = 3.0, depth = 2.0;
    const struct Case {
        const char* what;
        int corners;
        double notch;   // 0: a circle of many points
        double outer;   // the radius of the outline without them
        TextFinish finish;
    } cases[] = {
        {"an outset fills a saw's notches", 8000, 0.3, r, finishOf(0.3, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"an outset of a circle of many points", 8000, 0.0, r,
         finishOf(0.3, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"a chamfer erases a saw's teeth", 8000, 0.3, r - 0.3,
         finishOf(0, 0.5, 0.5, 0, 0, 0, 0, 0, 0)},
        {"a rounding erases them in steps", 8000, 0.3, r - 0.3,
         finishOf(0, 0.5, 0.5, 4, 0, 0, 0, 0, 0)},
        {"an outset, then a chamfer", 8000, 0.3, r, finishOf(0.3, 0.5, 0.5, 0, 0, 0, 0, 0, 0)},
        // Teeth 0.018 apart, wider than the tolerance lets the notches go, grown and cut far.
        {"a large outset of a saw of fewer points", 2048, 0.3, r,
         finishOf(10, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"a wide chamfer of a saw of fewer points", 2048, 0.3, r - 0.3,
         finishOf(0, 2, 1, 0, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each level of the profile: its height and the radius the exact offset gives it.
        const TextFinish& f = c.finish;
        std::vector<std::pair<double, double>> levels;
        const double foot = c.outer + f.outset;
        if (f.bevelWidth == 0) levels = {{0.0, foot}, {depth, foot}};
        for (int i = 1; f.bevelWidth > 0 && i <= std::max(1, f.roundSteps); ++i) {
            const double a = M_PI / 2 * i / std::max(1, f.roundSteps);
            levels.push_back(f.roundSteps > 0
                                 ? std::make_pair(depth - f.bevelWidth + f.bevelWidth * std::sin(a),
                                                  foot - f.bevelWidth * (1 - std::cos(a)))
                                 : std::make_pair(depth, foot - f.bevelWidth));
        }
        const TextOutlines many = circleGlyph(r, c.corners, c.notch);
        const TextOutlines few = circleGlyph(c.outer, 256, 0.0);
        for (const TextOutlines* outlines : {&many, &few}) {
            SCOPED_TRACE(outlines == &many ? "many points" : "without them");
            std::vector<IndexedMesh> solids;
            const TextShapeOutcome got = textShapeSolids(*outlines, depth, kTolerance, f, &solids);
            ASSERT_EQ(got.result, TextShapeResult::ok) << got.reason;
            ASSERT_EQ(solids.size(), 1u);
            EXPECT_TRUE(meshIsClosed(meshCheckEdges(solids[0])));
            for (const auto& level : levels) {
                SCOPED_TRACE("z = " + std::to_string(level.first));
                const Reach reach = reachAt(solids[0], level.first);
                EXPECT_GT(reach.edges, 50u);
                EXPECT_GT(reach.lo, level.second - kTolerance);
                EXPECT_LT(reach.hi, level.second + kTolerance);
            }
        }
    }
}

// The same through the tool, as it writes them: the copies of a glyph on three lines, pens between
// grid steps, are one body moved; copies pushed into each other, one closed body a pair.
TEST(TextShapeTool, CopiesOfAGlyphInTheFileAreOneBodyMoved) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    char pattern[] = "/tmp/qb_text_shape_copies_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, out = dir + "/out.stl";
    const struct {
        const char* text;
        const char* letterSpacing;
        std::size_t bodies;
        bool same;
    } cases[] = {{"ooooo ooooo\nooooo\n  ooo", "0.37", 18, true},
                 {"oo oo oo\noo", "-2.1371", 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ToolRun r = runTool(
            QB_TEXTMESH, {"--font", DEJAVU, "--letter-spacing", c.letterSpacing, c.text, out}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        IndexedMesh mesh;
        ASSERT_TRUE(stlReadIndexed(out, &mesh));
        const MeshEdgeCheck check = meshCheckEdges(mesh);
        EXPECT_TRUE(meshIsClosed(check));
        EXPECT_EQ(check.parts, c.bodies);
        const std::vector<std::vector<double>> pieces = piecesOf(mesh);
        ASSERT_EQ(pieces.size(), c.bodies);
        for (std::size_t k = 1; k < pieces.size() && c.same; ++k)
            EXPECT_TRUE(pieces[k] == pieces[0]) << "body " << k << " is not body 0 moved";
    }
    std::remove(out.c_str());
    rmdir(dir.c_str());
}

// --halign and --valign move the solids by one translation, whole grid steps, exact in every
// coordinate: the file is the unmoved one's facets, each corner moved by the same amount, so
// nothing the closing checks saw has changed (no point merged, no face flattened).
TEST(TextShapeTool, TheOriginMovesTheSolidsExactly) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    char pattern[] = "/tmp/qb_text_shape_origin_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, still = dir + "/still.stl", moved = dir + "/moved.stl";
    const std::vector<std::vector<std::string>> finishes = {{},
                                                            {"--plate", "2:1:1", "--hole", "3"}};
    for (const std::vector<std::string>& finish : finishes) {
        SCOPED_TRACE(finish.empty() ? "plain" : "plate");
        // A line as long as the bench's (the move rounded in float before it was whole steps).
        std::vector<std::string> args = {
            "--font", DEJAVU, "--size", "7.3",
            "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed\\n"
            "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, 3D"};
        args.insert(args.end(), finish.begin(), finish.end());
        std::vector<std::string> a = args, b = args;
        a.push_back(still);
        b.insert(b.end(), {"--halign", "center", "--valign", "center", moved});
        ASSERT_EQ(runTool(QB_TEXTMESH, a, dir).status, 0);
        ASSERT_EQ(runTool(QB_TEXTMESH, b, dir).status, 0);
        std::vector<StlFacet> p, q;
        ASSERT_TRUE(stlReadFacets(still, &p));
        ASSERT_TRUE(stlReadFacets(moved, &q));
        ASSERT_EQ(p.size(), q.size());
        ASSERT_FALSE(p.empty());
        const double dx = double(q[0].corners[0]) - p[0].corners[0];
        const double dy = double(q[0].corners[1]) - p[0].corners[1];
        EXPECT_GT(std::fabs(dx) + std::fabs(dy), 1.0) << "the origin should have moved";
        for (std::size_t f = 0; f < p.size(); ++f) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(double(q[f].corners[3 * k]) - p[f].corners[3 * k], dx) << "facet " << f;
                ASSERT_EQ(double(q[f].corners[3 * k + 1]) - p[f].corners[3 * k + 1], dy);
                ASSERT_EQ(q[f].corners[3 * k + 2], p[f].corners[3 * k + 2]);
            }
            for (int c = 0; c < 3; ++c) ASSERT_EQ(q[f].normal[c], p[f].normal[c]) << "facet " << f;
        }
    }
    std::remove(still.c_str());
    std::remove(moved.c_str());
    rmdir(dir.c_str());
}

// A sample of the finishes written as STL: admesh finds nothing to repair.
TEST(TextShape, AdmeshFindsNothingToRepair) {
    if (!exists(KACST) || !exists(DEJAVU))
        GTEST_SKIP() << "SKIP: KacstOne or DejaVu is not installed";
    if (std::system("command -v admesh >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "SKIP: admesh is not installed";
    char pattern[] = "/tmp/qb_text_shape_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    TextOutlines arabic, latin;
    ASSERT_TRUE(outlinesOf(KACST, "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", 0.0f, &arabic));
    ASSERT_TRUE(outlinesOf(DEJAVU, "Qb", -1.0f, &latin));
    const struct {
        const TextOutlines* text;
        const Finish* finish;
    } cases[] = {{&arabic, &FINISHES[3]},
                 {&latin, &FINISHES[5]},
                 {&latin, &FINISHES[6]},
                 {&arabic, &FINISHES[7]}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finish->name);
        std::vector<IndexedMesh> solids;
        ASSERT_EQ(textShapeSolids(*c.text, kDepth, kTolerance, c.finish->finish, &solids).result,
                  TextShapeResult::ok);
        std::vector<MeshObject> objects;
        for (IndexedMesh& m : solids) objects.push_back({"line", m});
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(meshWriteStl(objects, &bytes));
        const std::string stl = dir + "/s.stl";
        std::ofstream(stl, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        const ToolRun a = runTool("admesh", {stl}, dir);
        ASSERT_EQ(a.status, 0) << a.err;
        for (const char* label :
             {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
              "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"}) {
            const std::size_t at = a.out.find(label);
            ASSERT_NE(at, std::string::npos) << label;
            const std::size_t colon = a.out.find(':', at);
            EXPECT_EQ(std::strtol(a.out.c_str() + colon + 1, nullptr, 10), 0) << label << "\n"
                                                                              << a.out;
        }
    }
    std::system(("rm -rf " + shellQuoted(dir)).c_str());
}

// The finishing options through the tool: bad input refused in one line (then the usage for a
// bad command line) with the tools' exit status and no file; an engraving's own plate; the
// characters a chamfer flattens named.
TEST(TextShapeTool, FinishingOptionsThroughTheTool) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    char pattern[] = "/tmp/qb_text_shape_tool_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, out = dir + "/out.stl";
    std::ofstream(dir + "/vector.glf") << "x";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* pattern;
    } cases[] = {
        {{"--bevel", "0"},
         2,
         "^textmesh: --bevel '0': not W or W:H, numbers above 0 and at most 1000\nusage: "},
        {{"--bevel", "0.5:-1"}, 2, "^textmesh: --bevel '0.5:-1': not W or W:H"},
        {{"--bevel", "0.5:1:2"}, 2, "^textmesh: --bevel '0.5:1:2': not W or W:H"},
        {{"--bevel", "0.5:2"}, 2, "^textmesh: --bevel: H 2 is not less than the depth, 2\n"},
        {{"--round", "0.5"}, 2, "^textmesh: --round '0.5': not W:N"},
        {{"--round", "0.5:0"}, 2, "^textmesh: --round '0.5:0': not W:N"},
        {{"--round", "0.5:65"}, 2, "^textmesh: --round '0.5:65': not W:N"},
        {{"--round", "0.5:2.5"}, 2, "^textmesh: --round '0.5:2.5': not W:N"},
        {{"--round", "3:4", "--depth", "3"},
         2,
         "^textmesh: --round: W 3 is not less than the depth, 3\n"},
        {{"--bevel", "0.2", "--round", "0.2:3"},
         2,
         "^textmesh: --bevel and --round finish the same edge"},
        {{"--outset", "nan"},
         2,
         "^textmesh: --outset 'nan': not a number above 0 and at most 1000\n"},
        {{"--outset", "1001"}, 2, "^textmesh: --outset '1001': not a number"},
        {{"--plate", "2"}, 2, "^textmesh: --plate '2': not MARGIN:THICKNESS\\[:RADIUS\\]"},
        {{"--plate", "0:1"}, 2, "^textmesh: --plate '0:1': not MARGIN:THICKNESS"},
        {{"--plate", "1:1:-1"}, 2, "^textmesh: --plate '1:1:-1': not MARGIN:THICKNESS"},
        {{"--hole", "3"},
         2,
         "^textmesh: --hole goes through a plate: it needs --plate or --engrave\n"},
        {{"--hole", "0", "--plate", "1:1"}, 2, "^textmesh: --hole '0': not a number above 0"},
        {{"--engrave", "2", "--plate", "1:2"},
         2,
         "^textmesh: --engrave: 2 is not less than the plate's thickness, 2\n"},
        {{"--engrave", "2", "--depth", "2"},
         2,
         "^textmesh: --engrave: 2 is not less than the plate's thickness, 2\n"},
        {{"--engrave", "0.5", "--bevel", "0.2"},
         2,
         "^textmesh: --bevel is for raised text, not with --engrave\n"},
        // The text's own limits: exit 1, one line.
        {{"--bevel", "3:1"},
         1,
         "^textmesh: cannot finish the text: '.*DejaVuSans.ttf': the bevel is wider than every "
         "stroke of the text: no top face is left \\(a smaller W\\)\n$"},
        {{"--plate", "1:1:20"},
         1,
         "^textmesh: cannot finish the text: '.*': the corner radius 20 is more than half the "
         "plate's smaller side \\(the plate is [0-9.]+ by [0-9.]+\\)\n$"},
        {{"--plate", "0.1:1:4"},
         1,
         "^textmesh: cannot finish the text: '.*': the plate's rounded corners cut into the text "
         "\\(a larger margin or a smaller radius\\)\n$"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {DEJAVU, "Quillbrook", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ToolRun r = runTool(QB_TEXTMESH, args, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.pattern))) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(exists(out));
    }
    // An engraving without --plate: a plate as thick as the depth, reaching a quarter of the
    // size beyond the text's ink, the text cut into its top.
    auto boxOfStl = [](const std::string& path) {
        IndexedMesh m;
        EXPECT_TRUE(stlReadIndexed(path, &m));
        return boxOf({m});
    };
    const std::string plain = dir + "/plain.stl";
    ASSERT_EQ(
        runTool(QB_TEXTMESH, {DEJAVU, "Hi", plain, "--size", "8", "--depth", "1.2"}, dir).status,
        0);
    const ToolRun cut = runTool(
        QB_TEXTMESH, {DEJAVU, "Hi", out, "--size", "8", "--depth", "1.2", "--engrave", "0.4"}, dir);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.out.find(", 1 parts"), std::string::npos) << cut.out;
    const Box3 ink = boxOfStl(plain), plate = boxOfStl(out);
    EXPECT_NEAR(plate.x0, ink.x0 - 2.0, 1e-3);
    EXPECT_NEAR(plate.x1, ink.x1 + 2.0, 1e-3);
    EXPECT_NEAR(plate.y0, ink.y0 - 2.0, 1e-3);
    EXPECT_NEAR(plate.y1, ink.y1 + 2.0, 1e-3);
    EXPECT_EQ(plate.z0, 0.0);
    EXPECT_NEAR(plate.z1, 1.2, 1e-6);
    std::remove(out.c_str());
    // A chamfer wider than some strokes names their characters, once each, and writes the solid.
    const ToolRun flat =
        runTool(QB_TEXTMESH, {DEJAVU, "Hill., ok", out, "--size", "20", "--bevel", "1.3"}, dir);
    EXPECT_EQ(flat.status, 0) << flat.err;
    EXPECT_EQ(flat.err,
              "textmesh: the bevel is wider than the strokes of 'i', 'l': they keep a flat top\n");
    EXPECT_TRUE(exists(out));
    std::remove(out.c_str());
    // Finishes are for TrueType and OpenType text, not vector fonts.
    const ToolRun glf =
        runTool(QB_TEXTMESH, {dir + "/vector.glf", "abc", out, "--bevel", "0.1"}, dir);
    EXPECT_EQ(glf.status, 2);
    EXPECT_NE(glf.err.find("--bevel is for TrueType and OpenType fonts"), std::string::npos)
        << glf.err;
    EXPECT_FALSE(exists(out));
    std::system(("rm -rf " + shellQuoted(dir)).c_str());
}

}  // namespace
