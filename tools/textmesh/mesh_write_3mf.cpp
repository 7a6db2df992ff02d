// mesh_write_3mf.cpp - a 3MF file from indexed meshes, through Debian's lib3mf (its C interface).
#include "mesh_write.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cstdint>
#include <limits>

namespace {

// Releases a lib3mf instance when it goes out of scope.
struct Held {
    NMR::PLib3MFBase* p = nullptr;
    ~Held() {
        if (p) NMR::lib3mf_release(p);
    }
};

// One mesh object of `name` from the meshes, their vertices one after another.
bool addObject(NMR::PLib3MFModel* model, const std::string& name, const MeshObject* objects,
               std::size_t count, std::string* reason) {
    using namespace NMR;
    std::size_t vertexCount = 0, faces = 0;
    for (std::size_t o = 0; o < count; ++o) {
        const IndexedMesh& mesh = objects[o].mesh;
        if (mesh.indices.size() % 3 != 0) {
            *reason = "a triangle names a vertex that does not exist";
            return false;
        }
        for (std::uint32_t i : mesh.indices)
            if (i >= mesh.positions.size() / 3) {
                *reason = "a triangle names a vertex that does not exist";
                return false;
            }
        vertexCount += mesh.positions.size() / 3;
        faces += mesh.indices.size() / 3;
    }
    if (vertexCount > std::numeric_limits<DWORD>::max() ||
        faces > std::numeric_limits<DWORD>::max()) {
        *reason = "too large for the format";
        return false;
    }
    std::vector<MODELMESHVERTEX> vertices;
    std::vector<MODELMESHTRIANGLE> triangles;
    vertices.reserve(vertexCount);
    triangles.reserve(faces);
    for (std::size_t o = 0; o < count; ++o) {
        const IndexedMesh& mesh = objects[o].mesh;
        const DWORD base = static_cast<DWORD>(vertices.size());
        for (std::size_t v = 0; v + 3 <= mesh.positions.size(); v += 3) {
            MODELMESHVERTEX vertex;
            for (int c = 0; c < 3; ++c) vertex.m_fPosition[c] = mesh.positions[v + c];
            vertices.push_back(vertex);
        }
        for (std::size_t f = 0; f + 3 <= mesh.indices.size(); f += 3) {
            MODELMESHTRIANGLE triangle;
            for (int c = 0; c < 3; ++c) triangle.m_nIndices[c] = base + mesh.indices[f + c];
            triangles.push_back(triangle);
        }
    }
    Held object, item;
    if (lib3mf_model_addmeshobject(model, &object.p) != LIB3MF_OK ||
        lib3mf_object_setnameutf8(object.p, name.c_str()) != LIB3MF_OK ||
        lib3mf_meshobject_setgeometry(object.p, vertices.data(), static_cast<DWORD>(vertexCount),
                                      triangles.data(), static_cast<DWORD>(faces)) != LIB3MF_OK ||
        lib3mf_model_addbuilditem(model, object.p, nullptr, &item.p) != LIB3MF_OK) {
        *reason = "lib3mf could not build the file";
        return false;
    }
    return true;
}

}  // namespace

bool meshWrite3mf(const std::vector<MeshObject>& objects, bool single,
                  std::vector<unsigned char>* bytes, std::string* reason) {
    using namespace NMR;
    bytes->clear();
    if (objects.empty()) {
        *reason = "no object to write";
        return false;
    }
    Held model, writer;
    if (lib3mf_createmodel(&model.p) != LIB3MF_OK ||
        lib3mf_model_setunit(model.p, MODELUNIT_MILLIMETER) != LIB3MF_OK) {
        *reason = "lib3mf could not build the file";
        return false;
    }
    if (single) {
        if (!addObject(model.p, objects[0].name, objects.data(), objects.size(), reason))
            return false;
    } else {
        for (const MeshObject& object : objects)
            if (!addObject(model.p, object.name, &object, 1, reason)) return false;
    }
    ULONG64 size = 0;
    const bool ok = lib3mf_model_querywriter(model.p, "3mf", &writer.p) == LIB3MF_OK &&
                    lib3mf_writer_getstreamsize(writer.p, &size) == LIB3MF_OK && size > 0 &&
                    size <= std::numeric_limits<std::size_t>::max() / 2;
    if (!ok) {
        *reason = "lib3mf could not build the file";
        return false;
    }
    bytes->resize(static_cast<std::size_t>(size));
    if (lib3mf_writer_writetobuffer(writer.p, bytes->data(), size) != LIB3MF_OK) {
        bytes->clear();
        *reason = "lib3mf could not build the file";
        return false;
    }
    return true;
}
