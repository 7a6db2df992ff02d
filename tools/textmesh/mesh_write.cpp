// mesh_write.cpp - binary STL and Wavefront OBJ from a list of indexed meshes.
#include "mesh_write.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Serialises an indexed mesh into memory, as STL bytes or OBJ text, leaving file output to the
// caller. Both writers clear their output first and then run this check before reading any vertex,
// so a rejected mesh leaves the output empty and later lookups need no bounds tests. The STL path
// builds its numbers from the byte helpers, while the OBJ path formats line by line.
bool indexesInRange(const IndexedMesh& mesh) {
    const std::size_t vertexCount = mesh.positions.size() / 3;
    if (mesh.indices.size() % 3 != 0) return false;
    for (std::uint32_t i : mesh.indices)
        if (i >= vertexCount) return false;
    return true;
}

// Little-endian whatever the host's order (on a little-endian host, as one store).
unsigned char* putU32(unsigned char* out, std::uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, &v, 4);
#else
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
#endif
    return out + 4;
}

unsigned char* putF32(unsigned char* out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return putU32(out, bits);
}

}  // namespace

bool meshStlBegin(const std::vector<MeshObject>& objects, MeshStlCursor* cursor) {
    *cursor = MeshStlCursor();
    std::size_t faces = 0;
    for (const MeshObject& object : objects) {
        if (!indexesInRange(object.mesh)) return false;
        faces += object.mesh.indices.size() / 3;
    }
    if (faces > std::numeric_limits<std::uint32_t>::max()) return false;
    cursor->objects = &objects;
    cursor->faces = faces;
    return true;
}

std::size_t meshStlNext(MeshStlCursor* cursor, unsigned char* out, std::size_t capacity) {
    unsigned char* const start = out;
    if (!cursor->objects) return 0;
    if (cursor->header) {
        if (capacity < 84) return 0;
        std::memset(out, 0, 80);
        std::snprintf(reinterpret_cast<char*>(out), 80, "binary STL written by textmesh");
        out = putU32(out + 80, static_cast<std::uint32_t>(cursor->faces));
        cursor->header = false;
    }
    const std::vector<MeshObject>& objects = *cursor->objects;
    for (; cursor->object < objects.size(); ++cursor->object, cursor->face = 0) {
        const IndexedMesh& mesh = objects[cursor->object].mesh;
        const std::size_t faces = mesh.indices.size() / 3;
        for (; cursor->face < faces; ++cursor->face) {
            if (static_cast<std::size_t>(out - start) + 50 > capacity)
                return static_cast<std::size_t>(out - start);
            const std::uint32_t* corner = &mesh.indices[3 * cursor->face];
            const float* p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = &mesh.positions[3 * static_cast<std::size_t>(corner[k])];
            const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
            const double vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            if (nx == 0.0 && ny == 0.0 && std::fabs(nz) > 1e-150 && std::fabs(nz) < 1e150) {
                // A face across z (most of a text's): the length is |nz| exactly, as the square
                // root of its square always is, so the division below would give these.
                nz = nz > 0.0 ? 1.0 : -1.0;
            } else if (const double len = std::sqrt(nx * nx + ny * ny + nz * nz); len > 0.0) {
                nx /= len;
                ny /= len;
                nz /= len;
            }
            out = putF32(out, static_cast<float>(nx));
            out = putF32(out, static_cast<float>(ny));
            out = putF32(out, static_cast<float>(nz));
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) out = putF32(out, p[k][c]);
            *out++ = 0;
            *out++ = 0;
        }
    }
    return static_cast<std::size_t>(out - start);
}

bool meshWriteStl(const std::vector<MeshObject>& objects, std::vector<unsigned char>* bytes) {
    bytes->clear();
    MeshStlCursor cursor;
    if (!meshStlBegin(objects, &cursor)) return false;
    // 80 + 4 + 50 per facet; the facet count is bounded above, so this cannot overflow. The
    // file is filled in place, not appended to a byte at a time.
    bytes->resize(84 + 50 * cursor.faces);
    const std::size_t made = meshStlNext(&cursor, bytes->data(), bytes->size());
    return made == bytes->size();
}

bool meshWriteStl(const IndexedMesh& mesh, std::vector<unsigned char>* bytes) {
    return meshWriteStl(std::vector<MeshObject>{{std::string(), mesh}}, bytes);
}

namespace {

// The objects as OBJ text; `named` gives each its "o" line.
bool writeObj(const std::vector<MeshObject>& objects, bool named, std::string* text) {
    text->clear();
    for (const MeshObject& object : objects)
        if (!indexesInRange(object.mesh)) return false;
    char line[128];
    text->append("# written by textmesh\n");
    std::size_t base = 1;  // the first vertex of the object, counted over the file
    for (const MeshObject& object : objects) {
        const IndexedMesh& mesh = object.mesh;
        if (named) {
            // The name runs to the end of its line: no control characters, and never empty.
            std::string name = object.name.empty() ? std::string("text") : object.name;
            for (char& c : name)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
            text->append("o ").append(name).append("\n");
        }
        for (std::size_t v = 0; v + 3 <= mesh.positions.size(); v += 3) {
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", mesh.positions[v],
                          mesh.positions[v + 1], mesh.positions[v + 2]);
            text->append(line);
        }
        for (std::size_t f = 0; f + 3 <= mesh.indices.size(); f += 3) {
            std::snprintf(line, sizeof line, "f %llu %llu %llu\n",
                          static_cast<unsigned long long>(mesh.indices[f] + base),
                          static_cast<unsigned long long>(mesh.indices[f + 1] + base),
                          static_cast<unsigned long long>(mesh.indices[f + 2] + base));
            text->append(line);
        }
        base += mesh.positions.size() / 3;
    }
    return true;
}

}  // namespace

bool meshWriteObj(const std::vector<MeshObject>& objects, std::string* text) {
    return writeObj(objects, true, text);
}

bool meshWriteObj(const IndexedMesh& mesh, std::string* text) {
    return writeObj(std::vector<MeshObject>{{std::string(), mesh}}, false, text);
}
