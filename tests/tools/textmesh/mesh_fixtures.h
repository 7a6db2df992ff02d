// mesh_fixtures.h - small synthetic solids for the mesh repair's tests: boxes, extruded plates
// and the faults extruded glyphs bring.
#ifndef QUILLBROOK_TESTS_TEXTMESH_MESH_FIXTURES_H
#define QUILLBROOK_TESTS_TEXTMESH_MESH_FIXTURES_H

#include <vector>

namespace fixture {

struct P3 {
    float x, y, z;
};
using Soup = std::vector<float>;

inline void addTri(Soup& s, P3 a, P3 b, P3 c) {
    for (const P3& p : {a, b, c}) s.insert(s.end(), {p.x, p.y, p.z});
}

// An axis-aligned box from (x0,y0,z0) to (x1,y1,z1), 12 outward triangles. `flipDiagonals`
// cuts every face along its other diagonal.
inline Soup box(float x0, float y0, float z0, float x1, float y1, float z1,
                bool flipDiagonals = false) {
    Soup s;
    // Each face as a quad a, b, c, d counter-clockwise seen from outside.
    auto quad = [&](P3 a, P3 b, P3 c, P3 d) {
        if (flipDiagonals) {
            addTri(s, a, b, d);
            addTri(s, b, c, d);
        } else {
            addTri(s, a, b, c);
            addTri(s, a, c, d);
        }
    };
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});  // bottom, -z
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // top, +z
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // -y
    quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0});  // +y
    quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});  // -x
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +x
    return s;
}

inline Soup join(Soup a, const Soup& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A plate: 2D triangles (counter-clockwise) and closed contours (counter-clockwise around the
// filled side), extruded from z = 0 to z = 1 the way a glyph is: the front face, the back face
// with every triangle reversed, and one quad per contour edge cut into two triangles.
struct P2 {
    float x, y;
};
inline Soup extrude(const std::vector<std::vector<P2>>& triangles,
                    const std::vector<std::vector<P2>>& contours) {
    Soup s;
    for (const auto& t : triangles) {
        addTri(s, {t[0].x, t[0].y, 1}, {t[1].x, t[1].y, 1}, {t[2].x, t[2].y, 1});
        addTri(s, {t[2].x, t[2].y, 0}, {t[1].x, t[1].y, 0}, {t[0].x, t[0].y, 0});
    }
    for (const auto& c : contours)
        for (std::size_t i = 0; i < c.size(); ++i) {
            const P2 p = c[i], q = c[(i + 1) % c.size()];
            addTri(s, {p.x, p.y, 0}, {q.x, q.y, 0}, {q.x, q.y, 1});
            addTri(s, {p.x, p.y, 0}, {q.x, q.y, 1}, {p.x, p.y, 1});
        }
    return s;
}

// A square plate whose right side bulges out by 1e-5 at its middle, the front and back cut with a
// sliver over the bulge: the detail of a stem far smaller than a float step a few thousand
// units out.
inline Soup bulgingPlate() {
    const std::vector<std::vector<P2>> tris = {
        {{1, 0}, {1.00001f, 0.5f}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
    const std::vector<std::vector<P2>> contours = {
        {{0, 0}, {1, 0}, {1.00001f, 0.5f}, {1, 1}, {0, 1}}};
    return extrude(tris, contours);
}

}  // namespace fixture

#endif
