// mesh_repair.h - turns a triangle soup into a closed, consistently oriented indexed mesh, and
// checks the edges of an indexed mesh. Pure geometry: no files, no GL.
//
// The repair expects the soup to bound one or more solids with its triangles wound
// counter-clockwise seen from outside, as extruded glyphs are, and mends what such soups carry
// where their parts meet: coincident vertices, zero-area triangles, vertices lying inside other
// triangles' edges (T-junctions), coplanar edges crossing each other, pairs of coincident faces
// facing each other (two parts sharing a wall) and walls left inside the solid where two parts
// overlap. Parts that touch along an edge or at a point get their own copies of the vertices
// there. It does not fill holes.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_MESH_REPAIR_H
#define QUILLBROOK_TOOLS_TEXTMESH_MESH_REPAIR_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Vertices and triangles; triangle corners run counter-clockwise seen from outside.
struct IndexedMesh {
    std::vector<float> positions;        // x, y, z per vertex
    std::vector<std::uint32_t> indices;  // three vertex indexes per triangle
};

// What a repair changed, for messages and tests.
struct MeshRepairReport {
    std::size_t inputTriangles;
    std::size_t droppedDegenerate;  // zero-area triangles and those whose corners merged
    std::size_t insertedPoints;     // edge splits at T-junctions and crossings
    std::size_t cancelledFaces;     // coincident faces removed in facing pairs or as duplicates
    std::size_t removedInternal;    // faces found inside the solid
    std::size_t separatedVertices;  // copies made where parts touch at an edge or a point
    std::size_t flippedFaces;       // faces turned to agree with their neighbours and face out
    std::size_t settledFaces;       // face pairs re-cut where rounding to float flattened a face
};

// Largest soup meshRepair takes (triangles); the output's indexes then fit 32 bits easily.
constexpr std::size_t MESH_MAX_TRIANGLES = 1u << 24;

// Repairs `triangleCount` triangles given as 9 floats each (x, y, z of three corners) into `out`.
// Returns false, with `out` empty, for an empty soup, a null pointer with a count, more than
// MESH_MAX_TRIANGLES triangles, a coordinate that is not finite, or faces cutting through each
// other so much that splitting them would more than quadruple the soup. A true result says only
// that the repair ran: check the result with meshCheckEdges. `report` may be null.
bool meshRepair(const float* xyz, std::size_t triangleCount, IndexedMesh* out,
                MeshRepairReport* report);

// Part of a soup in a frame of its own: `triangleCount` triangles of 9 floats each in the
// piece's coordinates, placed at (offsetX, offsetY, 0). A glyph given in its own frame keeps
// its full float precision wherever along a line it stands.
struct MeshPiece {
    const float* xyz;
    std::size_t triangleCount;
    double offsetX, offsetY;
};

// Repairs the pieces together, as one soup, into `out`. Tolerances follow each coordinate's
// magnitude within its piece, so the result does not depend on where a piece is placed. Returns
// false as meshRepair does, and for a null pieces pointer with a count, a null triangle pointer
// with a count or an offset that is not finite.
bool meshRepairPieces(const MeshPiece* pieces, std::size_t pieceCount, IndexedMesh* out,
                      MeshRepairReport* report);

// The edge check of an indexed mesh. An edge is an unordered pair of vertex indexes.
struct MeshEdgeCheck {
    std::size_t faces;
    std::size_t degenerateFaces;   // a repeated index, or corners whose cross product is zero
    std::size_t badIndexes;        // faces naming a vertex that does not exist
    std::size_t openEdges;         // used by one face
    std::size_t overusedEdges;     // used by more than two faces
    std::size_t misorientedEdges;  // used by two faces that run it the same way
    std::size_t parts;             // groups of faces connected through shared edges
    std::size_t inwardParts;       // parts whose signed volume is not positive
};

// Checks every face and edge of `mesh`; an incomplete last triangle counts as a bad index.
MeshEdgeCheck meshCheckEdges(const IndexedMesh& mesh);

// True when the check found a closed, consistently and outward oriented mesh with no degenerate
// face: every edge shared by exactly two faces running it in opposite directions.
bool meshIsClosed(const MeshEdgeCheck& check);

#endif
