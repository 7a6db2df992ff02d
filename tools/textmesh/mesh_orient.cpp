// mesh_orient.cpp - every face turned to agree with its neighbours, every part to face out.
#include "mesh_work.h"

namespace meshwork {

namespace {

// Do the faces lie in one plane (within the tolerance)?
bool isFlat(const WorkMesh& m, const std::vector<std::uint32_t>& part) {
    const Tri& first = m.tris[part[0]];
    const Vec origin = m.at(first.v[0]);
    Vec normal = cross(sub(m.at(first.v[1]), origin), sub(m.at(first.v[2]), origin));
    const double len = length(normal);
    if (len == 0.0) return false;
    normal = scale(normal, 1.0 / len);
    for (std::uint32_t f : part)
        for (std::uint32_t id : m.tris[f].v)
            // The tolerance box's reach along the normal.
            if (std::fabs(dot(sub(m.at(id), origin), normal)) >
                dot(m.tol(id), {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)}))
                return false;
    return true;
}

}  // namespace

// Makes neighbours across two-face edges run their edge in opposite directions, then turns
// each connected patch that encloses a negative volume. A flat patch encloses none: it keeps
// the winding most of its faces came with.
void orient(WorkMesh& m) {
    const EdgeTable table = m.facesByEdge();
    // At most one neighbour across each of a face's three edges.
    struct Neighbours {
        std::uint32_t face[3];
        bool same[3];  // runs the shared edge the same way: one of the two must turn
        int count;
    };
    std::vector<Neighbours> next(m.tris.size(), Neighbours{{0, 0, 0}, {false, false, false}, 0});
    for (const EdgeSpan& faces : table.edges) {
        if (faces.size != 2) continue;
        const bool same = faces[0].forward == faces[1].forward;
        for (int k = 0; k < 2; ++k) {
            Neighbours& n = next[faces[k].face];
            if (n.count == 3) continue;  // a face repeating a vertex; not a real neighbour
            n.face[n.count] = faces[1 - k].face;
            n.same[n.count++] = same;
        }
    }
    std::vector<int> flip(m.tris.size(), -1);
    std::vector<std::uint32_t> part, queue;
    for (std::size_t start = 0; start < m.tris.size(); ++start) {
        if (flip[start] >= 0) continue;
        part.clear();
        queue.assign(1, static_cast<std::uint32_t>(start));
        flip[start] = 0;
        while (!queue.empty()) {
            const std::uint32_t f = queue.back();
            queue.pop_back();
            part.push_back(f);
            const Neighbours& n = next[f];
            for (int k = 0; k < n.count; ++k) {
                if (flip[n.face[k]] >= 0) continue;  // a conflict stays for the edge check
                flip[n.face[k]] = flip[f] ^ (n.same[k] ? 1 : 0);
                queue.push_back(n.face[k]);
            }
        }
        // Signed volume about the part's first corner, which keeps the sum well conditioned.
        const Vec origin = m.at(m.tris[part[0]].v[0]);
        double volume = 0.0;
        for (std::uint32_t f : part) {
            const Tri& t = m.tris[f];
            const Vec a = sub(m.at(t.v[0]), origin);
            Vec b = sub(m.at(t.v[1]), origin), c = sub(m.at(t.v[2]), origin);
            if (flip[f]) std::swap(b, c);
            volume += dot(a, cross(b, c));
        }
        std::size_t flipped = 0;
        for (std::uint32_t f : part) flipped += static_cast<std::size_t>(flip[f]);
        const bool turn = isFlat(m, part) ? 2 * flipped > part.size() : volume < 0.0;
        if (turn)
            for (std::uint32_t f : part) flip[f] ^= 1;
    }
    for (std::size_t f = 0; f < m.tris.size(); ++f)
        if (flip[f]) {
            std::swap(m.tris[f].v[1], m.tris[f].v[2]);
            ++m.report.flippedFaces;
        }
}

}  // namespace meshwork
