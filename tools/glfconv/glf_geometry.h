// glf_geometry.h - planar polygon work for the converter on an integer grid: contour clean-up,
// insertion of the points where edges cross or touch, and triangulation by the GLU tessellator.
//
// Coordinates are integers in units of 1/GLF_GRID cell units. Every grid value in -1..1 is exact
// as a float, and the orientation of three grid points is exact in 64-bit integers, so crossing
// tests never disagree with the coordinates that end up in the file.
#ifndef QUILLBROOK_TOOLS_GLF_GEOMETRY_H
#define QUILLBROOK_TOOLS_GLF_GEOMETRY_H

#include <cstddef>
#include <string>
#include <vector>

constexpr long long GLF_GRID = 1LL << 20;

struct GridPoint {
    long long x, y;
};
inline bool operator==(const GridPoint& a, const GridPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const GridPoint& a, const GridPoint& b) { return !(a == b); }

using GridContour = std::vector<GridPoint>;

// Twice the signed area of triangle a, b, c: positive when counter-clockwise.
long long orient2(const GridPoint& a, const GridPoint& b, const GridPoint& c);
// Twice the signed area of a closed contour: positive when counter-clockwise.
long long contourArea2(const GridContour& contour);

// Drops repeated points (the closing point included) and points that lie exactly on the segment
// between their neighbours. A contour left with fewer than three points becomes empty.
void cleanContour(GridContour& contour);

// Points past which insertCrossings stops: a glyph record holds at most 255 vertices, so a larger
// result is refused whatever further sweeps would add; each sweep costs the square of the points,
// and crossing edges can multiply them from one sweep to the next.
constexpr std::size_t GLF_CROSSING_MAX_POINTS = 255;

// Splits edges until no two edges cross or touch except at shared vertices: a proper crossing
// adds the crossing point (rounded to the grid) to both edges, a vertex lying inside another edge
// is added to that edge. Returns the number of points added. Contours that hold more than
// `maxPoints` points, before a sweep or after one, are left as they are then, crossings and all.
int insertCrossings(std::vector<GridContour>& contours,
                    std::size_t maxPoints = GLF_CROSSING_MAX_POINTS);

// Triangulates the region the contours enclose under the non-zero or even-odd rule. Vertex j of
// the result is the j-th point of the contours taken in order. Triangles are clockwise; those over
// collinear points are kept and counted in `zeroArea`. Returns false with a reason when the
// tessellator reports an error or needs a vertex that is not one of the contour points.
bool triangulate(const std::vector<GridContour>& contours, bool evenOdd,
                 std::vector<int>* triangles, int* zeroArea, std::string* error);

#endif
