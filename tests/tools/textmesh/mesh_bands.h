// mesh_bands.h - the lines of a text mesh, for tests that check where lines and their ink lie.
#ifndef QUILLBROOK_TESTS_TEXTMESH_MESH_BANDS_H
#define QUILLBROOK_TESTS_TEXTMESH_MESH_BANDS_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh_repair.h"

// The lines of a mesh: its triangles' y extents merged where they overlap, top line first, each
// with the x extent of its ink.
struct Band {
    float top, bottom, left, right;
};

inline std::vector<Band> bandsOf(const IndexedMesh& m) {
    std::vector<Band> tris;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Band b{-HUGE_VALF, HUGE_VALF, HUGE_VALF, -HUGE_VALF};
        for (int k = 0; k < 3; ++k) {
            const float* p = &m.positions[3 * m.indices[i + k]];
            b = {std::max(b.top, p[1]), std::min(b.bottom, p[1]), std::min(b.left, p[0]),
                 std::max(b.right, p[0])};
        }
        tris.push_back(b);
    }
    std::sort(tris.begin(), tris.end(), [](const Band& a, const Band& b) { return a.top > b.top; });
    std::vector<Band> bands;
    for (const Band& t : tris) {
        if (!bands.empty() && t.top >= bands.back().bottom) {
            Band& b = bands.back();
            b = {b.top, std::min(b.bottom, t.bottom), std::min(b.left, t.left),
                 std::max(b.right, t.right)};
        } else {
            bands.push_back(t);
        }
    }
    return bands;
}

#endif
