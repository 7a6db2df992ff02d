// mesh_write.h - an indexed mesh as the bytes of a binary STL, a Wavefront OBJ or (built with
// lib3mf, QB_TEXTMESH_3MF) a 3MF file.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_MESH_WRITE_H
#define QUILLBROOK_TOOLS_TEXTMESH_MESH_WRITE_H

#include <string>
#include <vector>

#include "mesh_repair.h"

// Binary STL: an 80-byte header that does not begin with "solid" (readers take that for the
// text form), the facet count, then per facet its unit normal, its three corners and a zero
// attribute word; all numbers little-endian. Returns false, `bytes` empty, when the mesh has
// more facets than the format counts or an index outside its vertices.
bool meshWriteStl(const IndexedMesh& mesh, std::vector<unsigned char>* bytes);

// Wavefront OBJ: one "v x y z" line per vertex (9 significant digits, which read back as the same
// float) and one "f a b c" line per triangle (1-based). Returns false, `text` empty, for an index
// outside the vertices.
bool meshWriteObj(const IndexedMesh& mesh, std::string* text);

#ifdef QB_TEXTMESH_3MF
// 3MF through lib3mf: the mesh as one object named `name` (UTF-8) in millimetres, built once.
// Returns false with a short reason, `bytes` empty, for an index outside the vertices, more
// vertices or triangles than the format counts, or a failure of the library.
bool meshWrite3mf(const IndexedMesh& mesh, const char* name, std::vector<unsigned char>* bytes,
                  std::string* reason);
#endif

#endif
