// text_solid.cpp - the 3D solid string from the library's arrays, as a triangle soup.
#include "text_solid.h"

#include <quillbrook/vfont_mesh.h>

#include "mesh_repair.h"

TextSolidResult textSolidSoup(int slot, const char* text, std::vector<float>* soup) {
    soup->clear();
    VfontMesh mesh{};
    // First call with no room: the counts come back.
    const int asked = vfontStringMeshInFont(slot, text, VFONT_MESH_SOLID_3D, &mesh);
    if (asked == VFONT_MESH_OVERFLOW) return TextSolidResult::tooLarge;
    if (asked != VFONT_MESH_OK && asked != VFONT_MESH_SHORT) return TextSolidResult::failed;
    if (mesh.indexCount == 0) return TextSolidResult::noGlyph;
    if (mesh.indexCount % 3 != 0) return TextSolidResult::failed;
    if (mesh.indexCount / 3 > MESH_MAX_TRIANGLES) return TextSolidResult::tooLarge;
    std::vector<float> positions(3u * static_cast<std::size_t>(mesh.vertexCount));
    std::vector<VfontIndex> indices(mesh.indexCount);
    mesh.positions = positions.data();
    mesh.indices = indices.data();
    mesh.vertexCapacity = mesh.vertexCount;
    mesh.indexCapacity = mesh.indexCount;
    if (vfontStringMeshInFont(slot, text, VFONT_MESH_SOLID_3D, &mesh) != VFONT_MESH_OK ||
        mesh.indexCount != indices.size() || 3u * std::size_t{mesh.vertexCount} != positions.size())
        return TextSolidResult::failed;
    soup->reserve(3u * indices.size());
    for (VfontIndex i : indices) {
        if (i >= mesh.vertexCount) {
            soup->clear();
            return TextSolidResult::failed;
        }
        soup->insert(soup->end(), positions.begin() + 3 * static_cast<std::ptrdiff_t>(i),
                     positions.begin() + 3 * static_cast<std::ptrdiff_t>(i) + 3);
    }
    return TextSolidResult::ok;
}
