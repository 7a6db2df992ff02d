// mesh_settle.cpp - the last stage: the mesh made safe for the float coordinates it is written
// in.
#include "mesh_work.h"

namespace meshwork {

namespace {

// A flip can leave its other face to a later round; a few rounds settle any real mesh.
constexpr int MAX_SETTLE_ROUNDS = 8;

}  // namespace

// Rounding to float, as the output is written, can put a thin face's corners on one line or
// turn it over (three points of a stem a few float steps apart in x, far along a line). Such
// a face and its neighbour across its longest edge trade that edge for the one joining their
// other corners (an edge flip), which keeps every edge shared by two faces.
void settleIntoFloats(WorkMesh& m) {
    auto rounded = [&m](std::uint32_t id) {
        const Vec& p = m.at(id);
        return Vec{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    };
    auto normal = [](const Vec& a, const Vec& b, const Vec& c) {
        return cross(sub(b, a), sub(c, a));
    };
    auto exact = [&m, &normal](const Tri& t) {
        return normal(m.at(t.v[0]), m.at(t.v[1]), m.at(t.v[2]));
    };
    // Not flat once rounded, and facing the way `facing` does.
    auto facesAlong = [&](const Tri& t, const Vec& facing) {
        const Vec n = normal(rounded(t.v[0]), rounded(t.v[1]), rounded(t.v[2]));
        return dot(n, n) > 0.0 && dot(n, facing) > 0.0;
    };
    for (int round = 0; round < MAX_SETTLE_ROUNDS; ++round) {
        const EdgeTable table = m.facesByEdge();
        std::vector<char> touched(m.tris.size(), 0);
        std::vector<EdgeKey> made;  // edges this round's flips made, which the table lacks
        std::size_t flips = 0;
        for (std::size_t f = 0; f < m.tris.size(); ++f) {
            if (touched[f] || facesAlong(m.tris[f], exact(m.tris[f]))) continue;
            const Tri t = m.tris[f];
            int k = 0;
            double longest = -1.0;
            for (int i = 0; i < 3; ++i) {
                const Vec d = sub(rounded(t.v[(i + 1) % 3]), rounded(t.v[i]));
                if (dot(d, d) > longest) longest = dot(d, d), k = i;
            }
            const std::uint32_t u = t.v[k], v = t.v[(k + 1) % 3], w = t.v[(k + 2) % 3];
            const EdgeSpan across = table.find(edgeKey(u, v));
            if (across.size != 2) continue;
            const std::uint32_t g = across[0].face == f ? across[1].face : across[0].face;
            if (g == f || touched[g]) continue;
            // The neighbour runs the edge v -> u; q is its third corner.
            const Tri& n = m.tris[g];
            int j = 0;
            while (j < 3 && n.v[j] != v) ++j;
            if (j == 3 || n.v[(j + 1) % 3] != u) continue;
            const std::uint32_t q = n.v[(j + 2) % 3];
            const EdgeKey diagonal = edgeKey(w, q);
            if (q == w || table.find(diagonal).size != 0 ||
                std::find(made.begin(), made.end(), diagonal) != made.end())
                continue;
            // The new pair must face the way the old one did together: where the old pair is
            // one plane, that plane's side, whichever way a stem's slight bend turns either
            // new face in exact arithmetic.
            const Tri a{{w, u, q}}, b{{w, q, v}};
            const Vec together = add(exact(t), exact(n));
            if (!facesAlong(a, together) || !facesAlong(b, together)) continue;
            m.tris[f] = a;
            m.tris[g] = b;
            touched[f] = touched[g] = 1;
            made.push_back(diagonal);
            ++flips;
        }
        m.report.settledFaces += flips;
        if (flips == 0) break;
    }
}

}  // namespace meshwork
