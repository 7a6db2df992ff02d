// text_solid.cpp - the 3D solid string from the library's arrays, as one piece per glyph.
//
// The string's own arrays give every glyph's position, but as floats: a long line's far glyphs
// come out rounded to the coarse steps of their distance from the middle. So the string's arrays
// serve only to find each glyph's origin (and to check that they hold nothing but the glyphs,
// moved); the shapes come from the glyph arrays, exact, in the glyph's own frame.
#include "text_solid.h"

#include <quillbrook/vfont_mesh.h>

#include <cmath>
#include <cstddef>

#include "font_coverage.h"
#include "missing_glyph.h"

namespace {

// Both arrays of one request, with the two-call pattern.
struct Arrays {
    std::vector<float> positions;
    std::vector<VfontIndex> indices;
};

// A request: the string (text) or one glyph (c).
int meshOf(int slot, const char* text, char c, Arrays* out) {
    VfontMesh mesh{};
    int got = text ? vfontStringMeshInFont(slot, text, VFONT_MESH_SOLID_3D, &mesh)
                   : vfontSymbolMeshInFont(slot, c, VFONT_MESH_SOLID_3D, &mesh);
    if (got != VFONT_MESH_OK && got != VFONT_MESH_SHORT) return got;
    out->positions.assign(3u * std::size_t{mesh.vertexCount}, 0.0f);
    out->indices.assign(mesh.indexCount, 0);
    if (mesh.vertexCount == 0 && mesh.indexCount == 0) return VFONT_MESH_OK;
    const unsigned vertices = mesh.vertexCount, indices = mesh.indexCount;
    mesh.positions = out->positions.data();
    mesh.indices = out->indices.data();
    mesh.vertexCapacity = vertices;
    mesh.indexCapacity = indices;
    got = text ? vfontStringMeshInFont(slot, text, VFONT_MESH_SOLID_3D, &mesh)
               : vfontSymbolMeshInFont(slot, c, VFONT_MESH_SOLID_3D, &mesh);
    if (got == VFONT_MESH_OK && (mesh.vertexCount != vertices || mesh.indexCount != indices))
        return VFONT_MESH_INVALID;
    return got;
}

}  // namespace

TextSolidResult textSolidPieces(int slot, const char* text, TextSolid* solid,
                                const std::vector<bool>* boxed) {
    solid->glyphs.clear();
    solid->pieces.clear();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);

    // Each distinct character's glyph, checked before anything is laid out with it.
    Arrays glyph[256];
    bool known[256] = {};
    std::size_t triangles = 0;
    for (std::size_t i = 0; bytes[i]; ++i) {
        const unsigned char c = bytes[i];
        if (c == ' ' || known[c]) continue;
        known[c] = true;
        const int got = meshOf(slot, nullptr, static_cast<char>(c), &glyph[c]);
        if (got == VFONT_MESH_OVERFLOW) return TextSolidResult::tooLarge;
        if (got != VFONT_MESH_OK || glyph[c].indices.size() % 3 != 0)
            return TextSolidResult::failed;
        for (std::size_t v = 0; v < glyph[c].positions.size(); v += 3)
            for (int k = 0; k < 2; ++k) {
                const double x = glyph[c].positions[v + k];
                if (!(std::fabs(x) <= TEXT_SOLID_REACH)) {
                    solid->farCode = c;
                    solid->farAxis = k == 0 ? 'x' : 'y';
                    solid->farValue = x;
                    return TextSolidResult::farVertex;
                }
            }
        for (VfontIndex j : glyph[c].indices)
            if (j >= glyph[c].positions.size() / 3) return TextSolidResult::failed;
    }

    Arrays line;
    const int got = meshOf(slot, text, 0, &line);
    if (got == VFONT_MESH_OVERFLOW) return TextSolidResult::tooLarge;
    if (got != VFONT_MESH_OK) return TextSolidResult::failed;
    if (line.indices.empty()) return TextSolidResult::noGlyph;
    if (line.indices.size() / 3 > MESH_MAX_TRIANGLES) return TextSolidResult::tooLarge;

    // The string's arrays are the glyphs' in text order, spaces skipped, each moved by its
    // origin: walk them glyph by glyph, and take each origin as the mean offset of its vertices.
    int soupOf[2][256];  // glyph, box
    for (int& s : soupOf[0]) s = -1;
    for (int& s : soupOf[1]) s = -1;
    std::vector<int> soupOfPiece;
    std::size_t vertex = 0, index = 0;
    for (std::size_t i = 0; bytes[i]; ++i) {
        const unsigned char c = bytes[i];
        if (c == ' ') continue;
        const Arrays& g = glyph[c];
        const std::size_t n = g.positions.size() / 3;
        if (g.indices.empty() && n == 0) continue;
        if (3 * (vertex + n) > line.positions.size() ||
            index + g.indices.size() > line.indices.size())
            return TextSolidResult::failed;
        for (std::size_t j = 0; j < g.indices.size(); ++j)
            if (line.indices[index + j] != vertex + g.indices[j]) return TextSolidResult::failed;
        double ox = 0.0, oy = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            ox += static_cast<double>(line.positions[3 * (vertex + j)]) - g.positions[3 * j];
            oy +=
                static_cast<double>(line.positions[3 * (vertex + j) + 1]) - g.positions[3 * j + 1];
        }
        if (n > 0) {
            ox /= static_cast<double>(n);
            oy /= static_cast<double>(n);
        }
        // Nothing but a move: every vertex within rounding of its glyph's, z untouched.
        for (std::size_t j = 0; j < n; ++j) {
            const float* p = &line.positions[3 * (vertex + j)];
            const float* q = &g.positions[3 * j];
            const double slack = 1e-5 * (1.0 + std::fabs(ox) + std::fabs(oy));
            if (std::fabs(p[0] - (q[0] + ox)) > slack || std::fabs(p[1] - (q[1] + oy)) > slack ||
                p[2] != q[2])
                return TextSolidResult::failed;
        }
        vertex += n;
        index += g.indices.size();
        if (g.indices.empty()) continue;
        const int kind = boxed && i < boxed->size() && (*boxed)[i] ? 1 : 0;
        int& soupIndex = soupOf[kind][c];
        if (soupIndex < 0) {
            soupIndex = static_cast<int>(solid->glyphs.size());
            std::vector<float> soup;
            if (kind == 1) {
                float minX, minY, maxX, maxY;
                coverageVectorExtents(slot, c, &minX, &minY, &maxX, &maxY);
                missingBoxSolid(missingBoxFrame(minX, minY, maxX, maxY), 1.0f,
                                1.0f + vfontGetDepth(), &soup);
            } else {
                soup.reserve(3 * g.indices.size());
                for (VfontIndex j : g.indices)
                    soup.insert(soup.end(),
                                g.positions.begin() + 3 * static_cast<std::ptrdiff_t>(j),
                                g.positions.begin() + 3 * static_cast<std::ptrdiff_t>(j) + 3);
            }
            solid->glyphs.push_back(std::move(soup));
        }
        const std::size_t pieceTriangles =
            solid->glyphs[static_cast<std::size_t>(soupIndex)].size() / 9;
        triangles += pieceTriangles;
        solid->pieces.push_back({nullptr, pieceTriangles, ox, oy});
        soupOfPiece.push_back(soupIndex);
    }
    // The soups' addresses, now that `glyphs` has stopped growing.
    for (std::size_t k = 0; k < solid->pieces.size(); ++k)
        solid->pieces[k].xyz = solid->glyphs[static_cast<std::size_t>(soupOfPiece[k])].data();
    if (vertex != line.positions.size() / 3 || index != line.indices.size())
        return TextSolidResult::failed;
    if (triangles > MESH_MAX_TRIANGLES) return TextSolidResult::tooLarge;
    return TextSolidResult::ok;
}
