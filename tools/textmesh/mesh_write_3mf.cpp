// mesh_write_3mf.cpp - a 3MF file from an indexed mesh, through Debian's lib3mf (its C interface).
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

}  // namespace

bool meshWrite3mf(const IndexedMesh& mesh, const char* name, std::vector<unsigned char>* bytes,
                  std::string* reason) {
    using namespace NMR;
    bytes->clear();
    const std::size_t vertexCount = mesh.positions.size() / 3, faces = mesh.indices.size() / 3;
    if (mesh.indices.size() % 3 != 0 || vertexCount > std::numeric_limits<DWORD>::max() ||
        faces > std::numeric_limits<DWORD>::max()) {
        *reason = "too large for the format";
        return false;
    }
    for (std::uint32_t i : mesh.indices)
        if (i >= vertexCount) {
            *reason = "a triangle names a vertex that does not exist";
            return false;
        }
    std::vector<MODELMESHVERTEX> vertices(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v)
        for (int c = 0; c < 3; ++c) vertices[v].m_fPosition[c] = mesh.positions[3 * v + c];
    std::vector<MODELMESHTRIANGLE> triangles(faces);
    for (std::size_t f = 0; f < faces; ++f)
        for (int c = 0; c < 3; ++c) triangles[f].m_nIndices[c] = mesh.indices[3 * f + c];

    Held model, object, item, writer;
    ULONG64 size = 0;
    const bool ok =
        lib3mf_createmodel(&model.p) == LIB3MF_OK &&
        lib3mf_model_setunit(model.p, MODELUNIT_MILLIMETER) == LIB3MF_OK &&
        lib3mf_model_addmeshobject(model.p, &object.p) == LIB3MF_OK &&
        lib3mf_object_setnameutf8(object.p, name) == LIB3MF_OK &&
        lib3mf_meshobject_setgeometry(object.p, vertices.data(), static_cast<DWORD>(vertexCount),
                                      triangles.data(), static_cast<DWORD>(faces)) == LIB3MF_OK &&
        lib3mf_model_addbuilditem(model.p, object.p, nullptr, &item.p) == LIB3MF_OK &&
        lib3mf_model_querywriter(model.p, "3mf", &writer.p) == LIB3MF_OK &&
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
