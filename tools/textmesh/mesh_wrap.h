// mesh_wrap.h - a closed mesh bent around a cylinder, outward: the text's x runs around the
// circumference, its y along the axis, its z (height above the base) away from the surface.
// Pure geometry: no files, no GL.
//
// The cylinder's axis is the y axis. A vertex (x, y, z) goes to the angle a = x / R from +z
// towards +x at the distance R + z from the axis: (sin a * (R + z), y, cos a * (R + z)). The
// mapping keeps lengths along x on the base (z = 0) and turns nothing inside out, so a closed,
// outward mesh stays closed and outward. Faces stay flat, so the mesh is first refined: every
// edge spanning more x than the chord error allows is split into equal parts, its points shared
// by both faces at it, and each face becomes a strip between its edges' points, so the triangles
// grow with the x the edges span, not with its square.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_MESH_WRAP_H
#define QUILLBROOK_TOOLS_TEXTMESH_MESH_WRAP_H

#include <cstddef>

#include "mesh_repair.h"

enum class MeshWrapResult {
    ok,
    badRadius,     // not positive or not finite
    badTolerance,  // not positive or not finite
    badMesh,       // empty, an index outside the vertices, a coordinate not finite, or flat in z
    tooDeep,       // the radius is smaller than the mesh's depth
    tooWide,       // the mesh's width reaches the circumference: it would overlap itself
    tooLarge,      // refining would make more than the triangle limit
};

struct MeshWrapOutcome {
    MeshWrapResult result = MeshWrapResult::badMesh;
    double width = 0.0;  // the mesh's extent in x
    double depth = 0.0;  // from z = 0 (or the lowest point below it) to the highest point
    std::size_t refinedTriangles = 0;  // triangles after refining (for tooLarge: past the limit)
    double chordError = 0.0;  // the largest a chord may stray: the tolerance or a quarter depth
};

// The longest x an edge may span on the cylinder of `radius` for a mesh whose highest point
// lies `height` above the base: its chord then strays at most `tolerance` from the arc, and at
// most a quarter of the depth (so that no face sinks through the one beneath it), and it turns
// by at most 22.5 degrees. Zero for arguments meshWrap refuses.
double meshWrapStep(double radius, double height, double depth, double tolerance);

// Bends `mesh` (closed and outward, as meshRepair leaves it) around the cylinder of `radius`
// into `out`, its chords within `tolerance` of the cylinder, refined to at most `maxTriangles`
// triangles. Deterministic: the same mesh and arguments give the same vertices and triangles in
// the same order. On failure `out` is empty. `out` may be `&mesh`.
MeshWrapOutcome meshWrap(const IndexedMesh& mesh, double radius, double tolerance, IndexedMesh* out,
                         std::size_t maxTriangles = MESH_MAX_TRIANGLES);

#endif
