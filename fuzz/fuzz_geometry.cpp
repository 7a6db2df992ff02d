// fuzz_geometry.cpp - glfconv's geometry stage on hostile outlines: contour clean-up, crossing
// insertion, triangulation and the byte limits of a glyph record, as the converter runs them.
//
// Input: byte 0 holds the flags, then contours follow, each a point count byte and that many
// points, until the bytes run out (a point cut short is dropped).
//   bit 0      even-odd fill rule (else non-zero)
//   bits 1-2   coordinate width: 0 = int8, 1 = int16 (both shifted left by bits 3-7, at most
//              20), 2 or 3 = int32 grid units as stored; every value is clamped to the grid's
//              -GLF_GRID..GLF_GRID, as the converter clamps
// Narrow coordinates make the mutator meet collinear and coincident points often; the seeds
// from real fonts (fuzz/make_geometry_corpus.cpp) use the raw width.
//
// Every stage's promise is checked, and a broken one aborts: clean contours have no repeated
// or collinear points; crossing insertion only adds points, counts them, and leaves no edges
// that cross or touch outside shared vertices; a triangulation names only existing vertices,
// runs clockwise, counts its zero-area triangles and covers only the filled region, and what
// fits the limits turns into finite floats in the cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "glf_geometry.h"

namespace {

// What one glyph record can hold (one byte per count), as in glf_convert.h.
constexpr std::size_t kMaxCount = 255;
// Twice what a record holds: enough to reach the paths for outlines too large to fit.
constexpr std::size_t kMaxPoints = 512;

void check(bool condition) {
    if (!condition) std::abort();
}

long long clampToGrid(long long v) { return std::clamp(v, -GLF_GRID, GLF_GRID); }

std::vector<GridContour> decode(const std::uint8_t* data, std::size_t size, bool* evenOdd) {
    std::vector<GridContour> contours;
    if (size == 0) return contours;
    const std::uint8_t flags = data[0];
    *evenOdd = flags & 1;
    const int width = (flags >> 1) & 3;
    const int bytes = width == 0 ? 1 : width == 1 ? 2 : 4;
    const int shift = std::min(flags >> 3, 20);
    std::size_t at = 1, total = 0;
    auto read = [&]() {
        std::int32_t v = 0;
        if (bytes == 1) {
            v = static_cast<std::int8_t>(data[at]);
        } else if (bytes == 2) {
            v = static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
        } else {
            std::uint32_t u = 0;
            for (int i = 0; i < 4; ++i)
                u |= std::uint32_t{data[at + static_cast<std::size_t>(i)]} << (8 * i);
            std::memcpy(&v, &u, sizeof v);
        }
        at += static_cast<std::size_t>(bytes);
        const long long value = bytes == 4 ? v : static_cast<long long>(v) * (1LL << shift);
        return clampToGrid(value);
    };
    while (at < size && total < kMaxPoints) {
        const std::size_t count = data[at++];
        GridContour k;
        for (std::size_t i = 0; i < count && total < kMaxPoints; ++i, ++total) {
            if (size - at < 2 * static_cast<std::size_t>(bytes)) break;
            const long long x = read();
            const long long y = read();
            k.push_back({x, y});
        }
        contours.push_back(std::move(k));
    }
    return contours;
}

bool inGrid(const GridPoint& p) {
    return p.x >= -GLF_GRID && p.x <= GLF_GRID && p.y >= -GLF_GRID && p.y <= GLF_GRID;
}

// `part` appears in `whole` in the same order (not necessarily next to each other).
bool isSubsequence(const GridContour& part, const GridContour& whole) {
    std::size_t j = 0;
    for (const GridPoint& p : whole)
        if (j < part.size() && part[j] == p) ++j;
    return j == part.size();
}

void checkClean(const GridContour& before, const GridContour& after) {
    if (after.empty()) return;
    check(after.size() >= 3);
    check(isSubsequence(after, before));
    const std::size_t n = after.size();
    for (std::size_t i = 0; i < n; ++i) {
        const GridPoint& a = after[(i + n - 1) % n];
        const GridPoint& b = after[i];
        const GridPoint& c = after[(i + 1) % n];
        check(a != b);
        check(orient2(a, b, c) != 0);
    }
}

// Whether p lies on segment a-b other than at its ends (exact integer test).
bool strictlyOn(const GridPoint& a, const GridPoint& b, const GridPoint& p) {
    if (orient2(a, b, p) != 0 || p == a || p == b) return false;
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// After crossing insertion no two edges may cross, and no vertex may lie inside an edge.
void checkNoCrossings(const std::vector<GridContour>& contours) {
    struct Edge {
        GridPoint a, b;
    };
    std::vector<Edge> edges;
    for (const GridContour& k : contours)
        for (std::size_t i = 0; i < k.size(); ++i) edges.push_back({k[i], k[(i + 1) % k.size()]});
    auto side = [](long long v) { return (v > 0) - (v < 0); };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge& f = edges[j];
            check(!strictlyOn(e.a, e.b, f.a) && !strictlyOn(e.a, e.b, f.b));
            check(!strictlyOn(f.a, f.b, e.a) && !strictlyOn(f.a, f.b, e.b));
            const bool crosses = side(orient2(e.a, e.b, f.a)) * side(orient2(e.a, e.b, f.b)) < 0 &&
                                 side(orient2(f.a, f.b, e.a)) * side(orient2(f.a, f.b, e.b)) < 0;
            check(!crosses);
        }
    }
}

// Winding number of the contours around p (Sunday's crossing rule, exact in integers); p lies
// on no edge.
int windingNumber(const std::vector<GridContour>& contours, const GridPoint& p) {
    int wn = 0;
    for (const GridContour& k : contours)
        for (std::size_t i = 0; i < k.size(); ++i) {
            const GridPoint& a = k[i];
            const GridPoint& b = k[(i + 1) % k.size()];
            if (a.y <= p.y) {
                if (b.y > p.y && orient2(a, b, p) > 0) ++wn;
            } else if (b.y <= p.y && orient2(a, b, p) < 0) {
                --wn;
            }
        }
    return wn;
}

bool onSomeEdge(const std::vector<GridContour>& contours, const GridPoint& p) {
    for (const GridContour& k : contours)
        for (std::size_t i = 0; i < k.size(); ++i)
            if (strictlyOn(k[i], k[(i + 1) % k.size()], p) || k[i] == p) return true;
    return false;
}

// Every triangle of positive area lies in the filled region: its centroid (exact, with every
// coordinate tripled) has a winding number the fill rule counts as inside.
void checkTrianglesInside(const std::vector<GridContour>& contours,
                          const std::vector<GridPoint>& points, const std::vector<int>& triangles,
                          bool evenOdd) {
    std::vector<GridContour> tripled = contours;
    for (GridContour& k : tripled)
        for (GridPoint& p : k) p = {3 * p.x, 3 * p.y};
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const GridPoint& a = points[static_cast<std::size_t>(triangles[t])];
        const GridPoint& b = points[static_cast<std::size_t>(triangles[t + 1])];
        const GridPoint& c = points[static_cast<std::size_t>(triangles[t + 2])];
        if (orient2(a, b, c) == 0) continue;
        const GridPoint centroid{a.x + b.x + c.x, a.y + b.y + c.y};
        if (onSomeEdge(tripled, centroid)) continue;
        const int wn = windingNumber(tripled, centroid);
        check(evenOdd ? wn % 2 != 0 : wn != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzLastInputLoaded = 0;
    bool evenOdd = false;
    const std::vector<GridContour> decoded = decode(data, size, &evenOdd);

    std::vector<GridContour> contours;
    for (const GridContour& source : decoded) {
        GridContour k = source;
        cleanContour(k);
        checkClean(source, k);
        if (!k.empty()) contours.push_back(std::move(k));
    }
    if (contours.size() > kMaxCount) return 0;  // the converter refuses such a glyph

    const std::vector<GridContour> clean = contours;
    std::size_t before = 0;
    for (const GridContour& k : clean) before += k.size();
    const int added = insertCrossings(contours);
    check(added >= 0 && contours.size() == clean.size());
    std::size_t vertexCount = 0;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        check(isSubsequence(clean[c], contours[c]));
        for (const GridPoint& p : contours[c]) check(inGrid(p));
        vertexCount += contours[c].size();
    }
    check(vertexCount == before + static_cast<std::size_t>(added));
    // The converter widens its tolerance and retries; the sweeps may have stopped early.
    if (vertexCount > kMaxCount) return 0;
    checkNoCrossings(contours);

    std::vector<int> triangles;
    int zeroArea = -1;
    std::string error;
    if (!triangulate(contours, evenOdd, &triangles, &zeroArea, &error)) {
        check(!error.empty());
        return 0;
    }
    check(triangles.size() % 3 == 0);
    std::vector<GridPoint> points;
    for (const GridContour& k : contours) points.insert(points.end(), k.begin(), k.end());
    int flat = 0;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        for (std::size_t i = t; i < t + 3; ++i)
            check(triangles[i] >= 0 && static_cast<std::size_t>(triangles[i]) < points.size());
        const long long area = orient2(points[static_cast<std::size_t>(triangles[t])],
                                       points[static_cast<std::size_t>(triangles[t + 1])],
                                       points[static_cast<std::size_t>(triangles[t + 2])]);
        check(area <= 0);  // clockwise, like the outer contours in the file
        flat += area == 0;
    }
    check(zeroArea == flat);
    checkTrianglesInside(contours, points, triangles, evenOdd);
    if (triangles.size() > 3 * kMaxCount) return 0;  // widened and retried, like too many vertices

    // What the file would hold: grid values over GLF_GRID, exact floats in the cell.
    for (const GridPoint& p : points) {
        const float x = static_cast<float>(p.x) / static_cast<float>(GLF_GRID);
        const float y = static_cast<float>(p.y) / static_cast<float>(GLF_GRID);
        check(std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f);
        check(static_cast<long long>(x * static_cast<float>(GLF_GRID)) == p.x);
    }
    fuzzLastInputLoaded = 1;
    return 0;
}
