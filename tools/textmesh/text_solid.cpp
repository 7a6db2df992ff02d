// text_solid.cpp - the 3D solid string from the library's arrays, as a triangle soup.
#include "text_solid.h"

#include <quillbrook/vfont_mesh.h>

#include <cstring>

#include "font_coverage.h"
#include "mesh_repair.h"

namespace {

// Vertex and index counts of one glyph's solid.
bool symbolCounts(int slot, char c, unsigned* vertices, unsigned* indices) {
    VfontMesh m{};
    const int got = vfontSymbolMeshInFont(slot, c, VFONT_MESH_SOLID_3D, &m);
    if (got != VFONT_MESH_OK && got != VFONT_MESH_SHORT) return false;
    *vertices = m.vertexCount;
    *indices = m.indexCount;
    return true;
}

// The first vertex of a glyph's solid at its own origin.
bool symbolFirstVertex(int slot, char c, float first[3]) {
    VfontMesh m{};
    if (vfontSymbolMeshInFont(slot, c, VFONT_MESH_SOLID_3D, &m) != VFONT_MESH_SHORT) return false;
    std::vector<float> positions(3u * m.vertexCount);
    std::vector<VfontIndex> indices(m.indexCount);
    m.positions = positions.data();
    m.indices = indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    if (vfontSymbolMeshInFont(slot, c, VFONT_MESH_SOLID_3D, &m) != VFONT_MESH_OK) return false;
    std::memcpy(first, positions.data(), 3 * sizeof(float));
    return true;
}

}  // namespace

TextSolidResult textSolidSoup(int slot, const char* text, std::vector<float>* soup,
                              const std::vector<bool>* boxed) {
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
    for (VfontIndex i : indices)
        if (i >= mesh.vertexCount) return TextSolidResult::failed;

    // The string's arrays are its glyphs' arrays one after the other, in the order of the text
    // (spaces add none), so each glyph's triangles are a run of the indices.
    const std::size_t length = std::strlen(text);
    std::vector<float> boxes;
    std::size_t vertexAt = 0, indexAt = 0;
    soup->reserve(3u * indices.size());
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == ' ') continue;
        unsigned vertices = 0, count = 0;
        if (!symbolCounts(slot, text[i], &vertices, &count)) return TextSolidResult::failed;
        if (vertexAt + vertices > mesh.vertexCount || indexAt + count > indices.size()) {
            soup->clear();
            return TextSolidResult::failed;
        }
        const bool box = boxed && i < boxed->size() && (*boxed)[i] && vertices > 0;
        if (box) {
            // The glyph stands at its origin moved by the layout: its first vertex tells how far.
            float own[3];
            if (!symbolFirstVertex(slot, text[i], own)) return TextSolidResult::failed;
            const float dx = positions[3 * vertexAt] - own[0];
            const float dy = positions[3 * vertexAt + 1] - own[1];
            float minX, minY, maxX, maxY;
            coverageVectorExtents(slot, static_cast<unsigned char>(text[i]), &minX, &minY, &maxX, &maxY);
            missingBoxSolid(missingBoxFrame(minX + dx, minY + dy, maxX + dx, maxY + dy), 1.0f,
                            1.0f + vfontGetDepth(), &boxes);
        } else {
            for (std::size_t k = indexAt; k < indexAt + count; ++k)
                soup->insert(soup->end(),
                             positions.begin() + 3 * static_cast<std::ptrdiff_t>(indices[k]),
                             positions.begin() + 3 * static_cast<std::ptrdiff_t>(indices[k]) + 3);
        }
        vertexAt += vertices;
        indexAt += count;
    }
    if (vertexAt != mesh.vertexCount || indexAt != indices.size()) {
        soup->clear();
        return TextSolidResult::failed;
    }
    soup->insert(soup->end(), boxes.begin(), boxes.end());
    if (soup->size() / 9 > MESH_MAX_TRIANGLES) return TextSolidResult::tooLarge;
    return TextSolidResult::ok;
}
