// mesh_write.h - indexed meshes, as a list of named objects, as the bytes of a binary STL, a
// Wavefront OBJ or (built with lib3mf, QB_TEXTMESH_3MF) a 3MF file.
#ifndef QUILLBROOK_TOOLS_TEXTMESH_MESH_WRITE_H
#define QUILLBROOK_TOOLS_TEXTMESH_MESH_WRITE_H

#include <cstddef>
#include <string>
#include <vector>

#include "mesh_repair.h"

// One closed solid of the output (a line of text), with the name a modeller or slicer shows.
struct MeshObject {
    std::string name;  // UTF-8, one line
    IndexedMesh mesh;
    // Groups of faces joined through shared edges, for the summary line: what the last edge
    // check of `mesh` counted, so that nothing builds an edge table only to count them.
    std::size_t parts = 0;
};

// Binary STL: an 80-byte header that does not begin with "solid" (readers take that for the
// text form), the facet count, then per facet its unit normal, its three corners and a zero
// attribute word; all numbers little-endian. The format has no objects: every object's facets
// follow one another. Returns false, `bytes` empty, when the meshes have more facets than the
// format counts or an index outside their vertices.
bool meshWriteStl(const std::vector<MeshObject>& objects, std::vector<unsigned char>* bytes);
bool meshWriteStl(const IndexedMesh& mesh, std::vector<unsigned char>* bytes);

// The same bytes piece by piece, for writing without the whole file in memory: meshStlBegin
// checks the objects as meshWriteStl does (false for the same reasons) and sets the cursor at the
// start; each meshStlNext then writes the next bytes into `out`, whole facets after the header,
// at most `capacity` (at least 84), and returns how many, 0 after the last. The objects must
// stay as they are meanwhile.
struct MeshStlCursor {
    const std::vector<MeshObject>* objects = nullptr;
    std::size_t object = 0, face = 0;
    bool header = true;
    std::size_t faces = 0;
};
bool meshStlBegin(const std::vector<MeshObject>& objects, MeshStlCursor* cursor);
std::size_t meshStlNext(MeshStlCursor* cursor, unsigned char* out, std::size_t capacity);

// Wavefront OBJ: per object an "o NAME" line, its "v x y z" lines (9 significant digits, which
// read back as the same float) and its "f a b c" lines (1-based and counted over the whole file,
// as the format wants). A single mesh is written without an "o" line. Returns false, `text`
// empty, for an index outside an object's vertices.
bool meshWriteObj(const std::vector<MeshObject>& objects, std::string* text);
bool meshWriteObj(const IndexedMesh& mesh, std::string* text);

#ifdef QB_TEXTMESH_3MF
// The 3MF writer's libraries (lib3mf, and libzip with it) are opened when they are first needed,
// so that nothing else pays for loading them. meshLoad3mf opens them now, to refuse a 3MF before
// any work; false with a one-line reason (the library, and the Debian package that provides it)
// when they cannot be loaded. meshWrite3mf opens them itself when that was not done.
bool meshLoad3mf(std::string* reason);
// Opens the shared library `soname` for the writer: its handle, or null with `reason` naming it
// and `package` ("" for none), the Debian package that provides it.
void* meshOpenLibrary(const char* soname, const char* package, std::string* reason);

// 3MF through lib3mf, in millimetres: each object a mesh object of its name and a build item;
// with `single`, one object of all the meshes named by the first. Returns false with a short
// reason, `bytes` empty, for no objects, an index outside the vertices, more vertices or
// triangles than the format counts, a library that cannot be loaded, or a failure of the library.
bool meshWrite3mf(const std::vector<MeshObject>& objects, bool single,
                  std::vector<unsigned char>* bytes, std::string* reason);
#endif

#endif
