// The mesh repair and the edge check on small synthetic solids: each fixture carries one of the
// faults that extruded glyphs bring (T-junctions, zero-area triangles, duplicated vertices, parts
// that share a wall or overlap), and the writers' bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "mesh_fixtures.h"
#include "mesh_repair.h"
#include "mesh_write.h"

namespace {

using namespace fixture;

double volumeOf(const IndexedMesh& m) {
    double v = 0;
    for (std::size_t f = 0; f < m.indices.size(); f += 3) {
        const float* a = &m.positions[3 * m.indices[f]];
        const float* b = &m.positions[3 * m.indices[f + 1]];
        const float* c = &m.positions[3 * m.indices[f + 2]];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6.0;
}

// The top face of a unit cube cut with a point m in the middle of its -y edge, which the -y side
// face does not have (a T-junction), and optionally a zero-area triangle along that edge, the way
// a glyph's triangulation leaves one over collinear contour points.
Soup cubeWithTJunction(bool zeroAreaSliver) {
    Soup s;
    const Soup whole = box(0, 0, 0, 1, 1, 1);
    // Triangles 2 and 3 of box() are the top face; keep the others.
    for (std::size_t t = 0; t < 12; ++t)
        if (t != 2 && t != 3) s.insert(s.end(), whole.begin() + 9 * t, whole.begin() + 9 * t + 9);
    const P3 a{0, 0, 1}, b{1, 0, 1}, c{1, 1, 1}, d{0, 1, 1}, m{0.5f, 0, 1};
    addTri(s, a, m, d);
    addTri(s, m, c, d);
    addTri(s, m, b, c);
    if (zeroAreaSliver) addTri(s, a, b, m);
    return s;
}

struct RepairCase {
    const char* name;
    Soup soup;
    std::size_t parts;
    double volume;
    std::size_t vertices;  // 0: not checked
};

TEST(MeshRepair, MakesEachFixtureClosedOrientedAndOutward) {
    Soup jittered = box(0, 0, 0, 1, 1, 1);
    // The same corners written twice over, some a float step apart (as rounding leaves them).
    for (std::size_t i = 0; i < jittered.size(); i += 7)
        jittered[i] = std::nextafter(jittered[i], 2.0f);
    Soup inverted = box(0, 0, 0, 1, 1, 1);
    for (std::size_t t = 0; t < inverted.size(); t += 9)
        for (int c = 0; c < 3; ++c) std::swap(inverted[t + 3 + c], inverted[t + 6 + c]);
    Soup oneFlipped = box(0, 0, 0, 1, 1, 1);
    for (int c = 0; c < 3; ++c) std::swap(oneFlipped[3 + c], oneFlipped[6 + c]);

    // Two squares overlapping in [1,2]x[1,2], each contour with the two crossing points added,
    // the front triangulated over the union with the overlap's edges in it (as the converter's
    // tessellator leaves them): the walls around the overlap lie inside the solid.
    const std::vector<std::vector<P2>> overlapTris = {
        {{0, 0}, {2, 0}, {2, 1}}, {{0, 0}, {2, 1}, {1, 1}}, {{0, 0}, {1, 1}, {1, 2}},
        {{0, 0}, {1, 2}, {0, 2}}, {{1, 1}, {2, 1}, {2, 2}}, {{1, 1}, {2, 2}, {1, 2}},
        {{3, 3}, {1, 3}, {1, 2}}, {{3, 3}, {1, 2}, {2, 2}}, {{3, 3}, {2, 2}, {2, 1}},
        {{3, 3}, {2, 1}, {3, 1}}};
    const std::vector<std::vector<P2>> overlapContours = {
        {{0, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}},
        {{1, 1}, {2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}}};
    // Two unit squares sharing the side x = 1: their walls there face each other and are cut
    // along crossing diagonals.
    const std::vector<std::vector<P2>> sideTris = {{{0, 0}, {1, 0}, {1, 1}},
                                                   {{0, 0}, {1, 1}, {0, 1}},
                                                   {{1, 0}, {2, 0}, {2, 1}},
                                                   {{1, 0}, {2, 1}, {1, 1}}};
    const std::vector<std::vector<P2>> sideContours = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                                                       {{1, 0}, {2, 0}, {2, 1}, {1, 1}}};

    // Two unit squares touching at the corner (1,1): the walls meet four to an edge there.
    // The second contour is wound the wrong way round, as a converted font's small spur can be,
    // so its walls face in while its faces face out.
    const std::vector<std::vector<P2>> cornerTris = {{{0, 0}, {1, 0}, {1, 1}},
                                                     {{0, 0}, {1, 1}, {0, 1}},
                                                     {{1, 1}, {2, 1}, {2, 2}},
                                                     {{1, 1}, {2, 2}, {1, 2}}};
    const std::vector<std::vector<P2>> cornerContours = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                                                         {{1, 1}, {1, 2}, {2, 2}, {2, 1}}};

    const RepairCase cases[] = {
        {"cube", box(0, 0, 0, 1, 1, 1), 1, 1.0, 8},
        {"cube with a T-junction", cubeWithTJunction(false), 1, 1.0, 9},
        {"zero-area triangle at a T-junction", cubeWithTJunction(true), 1, 1.0, 9},
        {"duplicated vertices a float step apart", jittered, 1, 1.0, 8},
        {"cube wound inside out", inverted, 1, 1.0, 8},
        {"cube with one face wound the wrong way", oneFlipped, 1, 1.0, 8},
        {"two boxes sharing a face cut the same way",
         join(box(0, 0, 0, 1, 1, 1), box(1, 0, 0, 2, 1, 1)), 1, 2.0, 12},
        {"two boxes sharing a face cut across",
         join(box(0, 0, 0, 1, 1, 1), box(1, 0, 0, 2, 1, 1, true)), 1, 2.0, 12},
        {"two separate boxes", join(box(0, 0, 0, 1, 1, 1), box(3, 0, 0, 4, 2, 1)), 2, 3.0, 16},
        // No edge there has more than two faces; the shared corner still needs a copy per box.
        {"two boxes touching at a corner", join(box(0, 0, 0, 1, 1, 1), box(1, 1, 1, 2, 2, 2)), 2,
         2.0, 16},
        {"extruded squares sharing a side", extrude(sideTris, sideContours), 1, 2.0, 0},
        {"extruded squares overlapping", extrude(overlapTris, overlapContours), 1, 7.0, 0},
        {"extruded squares touching at a corner, one wound backwards",
         extrude(cornerTris, cornerContours), 2, 2.0, 16},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedMesh mesh;
        MeshRepairReport report;
        ASSERT_TRUE(meshRepair(c.soup.data(), c.soup.size() / 9, &mesh, &report));
        const MeshEdgeCheck check = meshCheckEdges(mesh);
        EXPECT_TRUE(meshIsClosed(check))
            << "open " << check.openEdges << " overused " << check.overusedEdges << " misoriented "
            << check.misorientedEdges << " degenerate " << check.degenerateFaces << " inward "
            << check.inwardParts;
        EXPECT_EQ(check.parts, c.parts);
        EXPECT_NEAR(volumeOf(mesh), c.volume, 1e-5);
        if (c.vertices) {
            EXPECT_EQ(mesh.positions.size() / 3, c.vertices);
        }
    }
}

// A deep solid's large z must not coarsen the welding of x and y: two boxes a hair apart, a
// thousand units deep, stay two, every corner where it was.
TEST(MeshRepair, KeepsDeepPartsAHairApartWhereTheyAre) {
    const Soup soup = join(box(0, 0, 1, 1, 1, 1001), box(1.0001f, 0, 1, 2, 1, 1001));
    IndexedMesh mesh;
    ASSERT_TRUE(meshRepair(soup.data(), soup.size() / 9, &mesh, nullptr));
    const MeshEdgeCheck check = meshCheckEdges(mesh);
    EXPECT_TRUE(meshIsClosed(check));
    EXPECT_EQ(check.parts, 2u);
    ASSERT_EQ(mesh.positions.size() / 3, 16u);
    std::size_t nearSide = 0, farSide = 0;
    for (std::size_t v = 0; v < 16; ++v) {
        nearSide += mesh.positions[3 * v] == 1.0f;
        farSide += mesh.positions[3 * v] == 1.0001f;
    }
    EXPECT_EQ(nearSide, 4u);
    EXPECT_EQ(farSide, 4u);
}

// Placed anywhere along a line, a piece keeps its vertices, faces and detail: the mesh is the one
// at the origin, moved, to the float steps of where it lands; where rounding flattens the sliver
// its faces are re-cut instead of left flat.
TEST(MeshRepair, PiecesKeepTheirShapeWhereverTheyArePlaced) {
    const Soup plate = bulgingPlate();
    // Two boxes sharing a face cut along crossing diagonals: crossings, splits and cancelled faces.
    const Soup pair = join(box(0, 0, 1, 1, 1, 1.2f), box(1, 0, 1, 2, 1, 1.2f, true));
    for (const Soup* soup : {&plate, &pair}) {
        IndexedMesh home;
        const MeshPiece atHome{soup->data(), soup->size() / 9, 0.0, 0.0};
        ASSERT_TRUE(meshRepairPieces(&atHome, 1, &home, nullptr));
        ASSERT_TRUE(meshIsClosed(meshCheckEdges(home)));
        for (double offset : {64.5, -999.75, 3000.25}) {
            SCOPED_TRACE(offset);
            // Two copies, one at the origin and one far out, as a line's middle and end.
            const MeshPiece pieces[2] = {atHome, {soup->data(), soup->size() / 9, offset, 2.0}};
            IndexedMesh mesh;
            MeshRepairReport report;
            ASSERT_TRUE(meshRepairPieces(pieces, 2, &mesh, &report));
            const MeshEdgeCheck check = meshCheckEdges(mesh);
            EXPECT_TRUE(meshIsClosed(check))
                << "open " << check.openEdges << " overused " << check.overusedEdges
                << " degenerate " << check.degenerateFaces;
            EXPECT_EQ(check.parts, 2 * meshCheckEdges(home).parts);
            EXPECT_EQ(mesh.positions.size(), 2 * home.positions.size());
            EXPECT_EQ(mesh.indices.size(), 2 * home.indices.size());
            // Every far vertex is a home vertex moved, within the float step where it lands.
            const double step = std::ldexp(1.0, std::ilogb(std::fabs(offset) + 2.0) - 23);
            std::size_t matched = 0;
            for (std::size_t v = 0; v < mesh.positions.size(); v += 3) {
                if (mesh.positions[v + 1] < 1.5f) continue;
                for (std::size_t h = 0; h < home.positions.size(); h += 3)
                    if (std::fabs(mesh.positions[v] - offset - home.positions[h]) <= step &&
                        std::fabs(mesh.positions[v + 1] - 2.0 - home.positions[h + 1]) <= step &&
                        mesh.positions[v + 2] == home.positions[h + 2]) {
                        ++matched;
                        break;
                    }
            }
            EXPECT_EQ(matched, home.positions.size() / 3);
            if (soup == &plate && std::fabs(offset) > 100) {
                EXPECT_EQ(report.settledFaces, 2u);
            }
        }
    }
}

// Runs `work` in a child process: true when it returns true within `seconds`. A runaway is
// stopped by the alarm instead of holding the suite.
bool finishesWithin(unsigned seconds, const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One coordinate far out (a damaged font's stray exponent, a solid 1e30 deep) widens only its
// own edges' search: a row of 4000 boxes repairs in well under a second beside it, where a
// margin taken from the largest coordinate compared every edge with every other for minutes.
TEST(MeshRepair, OneFarCoordinateDoesNotSlowTheRest) {
    Soup row, deep;
    for (int i = 0; i < 4000; ++i) {
        const float x = 0.75f * static_cast<float>(i);
        row = join(std::move(row), box(x, 0, 1, x + 0.5f, 1, 1.2f));
        deep = join(std::move(deep), box(x, 0, 1, x + 0.5f, 1, 1e30f));
    }
    Soup stray = box(-3, 0, 1, -2, 1, 1.2f);
    stray[1] = -8.2e36f;  // the first corner's y
    row = join(std::move(row), stray);
    for (const Soup* soup : {&row, &deep}) {
        EXPECT_TRUE(finishesWithin(20, [soup] {
            IndexedMesh mesh;
            return meshRepair(soup->data(), soup->size() / 9, &mesh, nullptr) &&
                   meshCheckEdges(mesh).parts >= 4000;
        }));
    }
}

TEST(MeshRepair, ReportsWhatItMended) {
    IndexedMesh mesh;
    MeshRepairReport r;
    const Soup sliver = cubeWithTJunction(true);
    ASSERT_TRUE(meshRepair(sliver.data(), sliver.size() / 9, &mesh, &r));
    EXPECT_EQ(r.inputTriangles, 14u);
    EXPECT_EQ(r.droppedDegenerate, 1u);
    EXPECT_EQ(r.insertedPoints, 1u);  // the -y face's triangle over the top edge
    EXPECT_EQ(mesh.indices.size() / 3, 14u);

    const Soup shared = join(box(0, 0, 0, 1, 1, 1), box(1, 0, 0, 2, 1, 1, true));
    ASSERT_TRUE(meshRepair(shared.data(), shared.size() / 9, &mesh, &r));
    EXPECT_EQ(r.cancelledFaces, 8u);  // both x = 1 faces, cut into four at their crossing
    EXPECT_EQ(mesh.indices.size() / 3, 20u);
}

TEST(MeshRepair, RefusesEmptyOrNonFiniteSoups) {
    IndexedMesh mesh;
    mesh.positions = {1, 2, 3};
    Soup bad = box(0, 0, 0, 1, 1, 1);
    EXPECT_FALSE(meshRepair(bad.data(), 0, &mesh, nullptr));
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_FALSE(meshRepair(nullptr, 3, &mesh, nullptr));
    EXPECT_FALSE(meshRepair(bad.data(), MESH_MAX_TRIANGLES + 1, &mesh, nullptr));
    for (float v : {NAN, INFINITY, -INFINITY}) {
        bad[13] = v;
        EXPECT_FALSE(meshRepair(bad.data(), bad.size() / 9, &mesh, nullptr));
    }
}

// A cube as an indexed mesh, for the checker's own cases.
IndexedMesh indexedCube() {
    IndexedMesh m;
    m.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    m.indices = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    return m;
}

TEST(MeshCheckEdges, FindsEachKindOfFault) {
    struct Case {
        const char* name;
        void (*change)(IndexedMesh&);
        std::size_t MeshEdgeCheck::*field;
        std::size_t expected;
    };
    const Case cases[] = {
        {"closed cube", [](IndexedMesh&) {}, &MeshEdgeCheck::parts, 1},
        {"a face missing", [](IndexedMesh& m) { m.indices.resize(33); }, &MeshEdgeCheck::openEdges,
         3},
        {"a face wound the wrong way",
         [](IndexedMesh& m) { std::swap(m.indices[1], m.indices[2]); },
         &MeshEdgeCheck::misorientedEdges, 3},
        {"every face wound the wrong way",
         [](IndexedMesh& m) {
             for (std::size_t f = 0; f < m.indices.size(); f += 3)
                 std::swap(m.indices[f + 1], m.indices[f + 2]);
         },
         &MeshEdgeCheck::inwardParts, 1},
        {"a face added twice",
         [](IndexedMesh& m) {
             m.indices.insert(m.indices.end(), {0, 3, 2});
         },
         &MeshEdgeCheck::overusedEdges, 3},
        {"a face with a repeated corner",
         [](IndexedMesh& m) {
             m.indices.insert(m.indices.end(), {0, 0, 2});
         },
         &MeshEdgeCheck::degenerateFaces, 1},
        {"a face over collinear corners",
         [](IndexedMesh& m) {
             m.positions.insert(m.positions.end(), {2, 0, 0});
             m.indices.insert(m.indices.end(), {0, 1, 8});
         },
         &MeshEdgeCheck::degenerateFaces, 1},
        {"an index past the vertices",
         [](IndexedMesh& m) {
             m.indices.insert(m.indices.end(), {0, 1, 99});
         },
         &MeshEdgeCheck::badIndexes, 1},
        {"an incomplete last face", [](IndexedMesh& m) { m.indices.push_back(0); },
         &MeshEdgeCheck::badIndexes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedMesh m = indexedCube();
        c.change(m);
        const MeshEdgeCheck check = meshCheckEdges(m);
        EXPECT_EQ(check.*c.field, c.expected);
        EXPECT_EQ(meshIsClosed(check), std::string(c.name) == "closed cube");
    }
}

TEST(MeshWrite, StlHasHeaderCountUnitNormalsAndCorners) {
    const IndexedMesh cube = indexedCube();
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(meshWriteStl(cube, &bytes));
    ASSERT_EQ(bytes.size(), 84u + 50u * 12u);
    EXPECT_NE(std::memcmp(bytes.data(), "solid", 5), 0);
    EXPECT_EQ(bytes[80] | bytes[81] << 8 | bytes[82] << 16 | bytes[83] << 24, 12);
    // Facet 0 is (0,0,0), (0,1,0), (1,1,0) on the bottom: normal (0,0,-1).
    float facet[12];
    std::memcpy(facet, bytes.data() + 84, sizeof facet);  // the test runs on little-endian hosts
    const float expected[12] = {0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(facet[i], expected[i]) << i;
    EXPECT_EQ(bytes[84 + 48], 0);
    EXPECT_EQ(bytes[84 + 49], 0);

    IndexedMesh broken = cube;
    broken.indices[5] = 8;
    EXPECT_FALSE(meshWriteStl(broken, &bytes));
    EXPECT_TRUE(bytes.empty());
}

// Piece by piece, at any capacity, the bytes are meshWriteStl's: whole facets after the header,
// across the objects' seams, then 0; a bad index is refused at the start.
TEST(MeshWrite, StlPieceByPieceIsTheSameFile) {
    std::vector<MeshObject> objects(3);
    objects[0].mesh = indexedCube();
    objects[2].mesh = indexedCube();  // an empty object between two
    for (float& v : objects[2].mesh.positions) v = v * 2.5f - 1.0f;
    std::vector<unsigned char> whole;
    ASSERT_TRUE(meshWriteStl(objects, &whole));
    ASSERT_EQ(whole.size(), 84u + 50u * 24u);
    for (std::size_t capacity : {std::size_t(84), std::size_t(133), std::size_t(134),
                                 std::size_t(1000), whole.size(), whole.size() + 99}) {
        SCOPED_TRACE(capacity);
        MeshStlCursor cursor;
        ASSERT_TRUE(meshStlBegin(objects, &cursor));
        std::vector<unsigned char> pieces, buffer(capacity);
        for (int calls = 0; calls < 100; ++calls) {
            const std::size_t n = meshStlNext(&cursor, buffer.data(), capacity);
            ASSERT_LE(n, capacity);
            if (n == 0) break;
            EXPECT_EQ((pieces.empty() ? n - 84 : n) % 50, 0u) << "a facet cut in two";
            pieces.insert(pieces.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
        }
        EXPECT_EQ(pieces, whole);
        EXPECT_EQ(meshStlNext(&cursor, buffer.data(), capacity), 0u);
    }
    objects[2].mesh.indices[4] = 99;
    MeshStlCursor cursor;
    EXPECT_FALSE(meshStlBegin(objects, &cursor));
    unsigned char buffer[200];
    EXPECT_EQ(meshStlNext(&cursor, buffer, sizeof buffer), 0u);
}

TEST(MeshWrite, ObjListsVerticesThenOneBasedFaces) {
    IndexedMesh m;
    m.positions = {0.1f, -2.5f, 1e-7f, 1, 0, 0, 0, 1, 0};
    m.indices = {0, 1, 2};
    std::string text;
    ASSERT_TRUE(meshWriteObj(m, &text));
    std::istringstream in(text);
    std::string line, kind;
    std::vector<float> v;
    std::vector<int> f;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> kind;
        if (kind == "v") {
            for (float x; words >> x;) v.push_back(x);
        } else if (kind == "f") {
            for (int i; words >> i;) f.push_back(i);
        } else {
            EXPECT_EQ(kind, "#");
        }
    }
    EXPECT_EQ(v, m.positions);  // the floats read back exactly
    EXPECT_EQ(f, (std::vector<int>{1, 2, 3}));

    m.indices = {0, 1, 3};
    EXPECT_FALSE(meshWriteObj(m, &text));
    EXPECT_TRUE(text.empty());
}

#ifdef QB_TEXTMESH_3MF
// The 3MF writer opens lib3mf (and libzip) itself, when first asked: this test links neither.
TEST(MeshWrite, ThreeMfLoadsItsLibrariesWhenFirstWritten) {
    std::vector<MeshObject> objects(1);
    objects[0].name = "cube";
    objects[0].mesh = indexedCube();
    std::vector<unsigned char> bytes;
    std::string reason;
    ASSERT_TRUE(meshWrite3mf(objects, false, &bytes, &reason)) << reason;
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::memcmp(bytes.data(), "PK\3\4", 4), 0);
#ifdef QB_TEXTMESH_ZIP
    // Repacked by libzip: no ZIP64 end record, which some readers cannot follow.
    const std::string file(bytes.begin(), bytes.end());
    EXPECT_EQ(file.find("PK\6\6"), std::string::npos);
#endif
}

TEST(MeshWrite, LibraryThatCannotBeLoadedIsNamedWithItsPackage) {
    const struct {
        const char* package;
        const char* start;
    } cases[] = {
        {"quillbrook-absent",
         "3MF needs libquillbrook-absent.so.7, which Debian's package quillbrook-absent "
         "provides: "},
        {"", "3MF needs libquillbrook-absent.so.7: "},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(meshOpenLibrary("libquillbrook-absent.so.7", c.package, &reason), nullptr);
        EXPECT_EQ(reason.rfind(c.start, 0), 0u) << reason;
        // One line, the library named once (the loader's own text names it too).
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        EXPECT_EQ(reason.find("absent.so.7", reason.find("absent.so.7") + 1), std::string::npos)
            << reason;
        EXPECT_GT(reason.size(), std::strlen(c.start)) << reason;
    }
}
#endif

}  // namespace
