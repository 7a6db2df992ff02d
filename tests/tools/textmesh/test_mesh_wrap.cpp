// meshWrap (mesh_wrap.h) and textmesh --wrap: a closed box and real text bent around cylinders
// stay closed and outward, every vertex lies at its height above the cylinder and at its angle,
// no chord strays from the cylinder by more than the tolerance, and the volume is the bent
// volume; unbent, the result is the flat solid again. Bad radii, meshes too deep or too wide for
// the cylinder and refinements past the limit are refused; through the tool in one line with no
// file. Admesh and PrusaSlicer read a bent text as clean and manifold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "mesh_repair.h"
#include "mesh_wrap.h"
#include "stl_read.h"
#include "tool_run.h"

namespace {

constexpr double PI = 3.14159265358979323846;
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// A closed, outward box.
IndexedMesh box(double x0, double x1, double y0, double y1, double z0, double z1) {
    IndexedMesh m;
    for (int i = 0; i < 8; ++i)
        m.positions.insert(m.positions.end(), {static_cast<float>(i & 1 ? x1 : x0),
                                               static_cast<float>(i & 2 ? y1 : y0),
                                               static_cast<float>(i & 4 ? z1 : z0)});
    m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

const float* at(const IndexedMesh& m, std::uint32_t v) { return &m.positions[3 * v]; }

double volumeOf(const IndexedMesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const float* a = at(m, m.indices[i]);
        const float* b = at(m, m.indices[i + 1]);
        const float* c = at(m, m.indices[i + 2]);
        v += a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
             a[1] * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
             a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    return v / 6.0;
}

double areaOf(const IndexedMesh& m) {
    double area = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const float* a = at(m, m.indices[i]);
        const float* b = at(m, m.indices[i + 1]);
        const float* c = at(m, m.indices[i + 2]);
        const double u[3] = {b[0] - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double w[3] = {c[0] - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        area += 0.5 * std::sqrt(std::pow(u[1] * w[2] - u[2] * w[1], 2) +
                                std::pow(u[2] * w[0] - u[0] * w[2], 2) +
                                std::pow(u[0] * w[1] - u[1] * w[0], 2));
    }
    return area;
}

struct Extent {
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
};

Extent extentOf(const IndexedMesh& m) {
    Extent e;
    for (std::size_t v = 0; v < m.positions.size(); v += 3) {
        e.minX = std::min(e.minX, double(m.positions[v]));
        e.maxX = std::max(e.maxX, double(m.positions[v]));
        e.minZ = std::min(e.minZ, double(m.positions[v + 2]));
        e.maxZ = std::max(e.maxZ, double(m.positions[v + 2]));
    }
    return e;
}

struct P {
    double x, y, z;
};
P sub(const P& a, const P& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const P& a, const P& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P cross(const P& a, const P& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
P point(const IndexedMesh& m, std::uint32_t v) {
    const float* p = &m.positions[3 * v];
    return {p[0], p[1], p[2]};
}

double segmentDistance(const P& p, const P& a, const P& b) {
    const P d = sub(b, a);
    const double t = std::clamp(dot(sub(p, a), d) / dot(d, d), 0.0, 1.0);
    const P q = sub(p, {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z});
    return std::sqrt(dot(q, q));
}

// How far p lies from the surface of `m` (its nearest triangle).
double surfaceDistance(const P& p, const IndexedMesh& m) {
    double best = INFINITY;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const P a = point(m, m.indices[i]), b = point(m, m.indices[i + 1]),
                c = point(m, m.indices[i + 2]);
        const P n = cross(sub(b, a), sub(c, a));
        const double nn = dot(n, n);
        const double plane = dot(sub(p, a), n) / std::sqrt(nn);
        if (std::fabs(plane) >= best) continue;
        // Inside when p lies on the inner side of all three edges, seen along the normal.
        if (dot(cross(sub(b, a), sub(p, a)), n) >= 0 && dot(cross(sub(c, b), sub(p, b)), n) >= 0 &&
            dot(cross(sub(a, c), sub(p, c)), n) >= 0)
            best = std::fabs(plane);
        else
            best = std::min({best, segmentDistance(p, a, b), segmentDistance(p, b, c),
                             segmentDistance(p, c, a)});
    }
    return best;
}

// A bent vertex's angle about the axis from +z towards +x, from `from` (a little below the flat
// mesh's least x over the radius) on, so that a mesh bent more than half a turn unbends whole.
double angleOf(double x, double z, double from) {
    const double angle = std::atan2(x, z);
    return angle < from ? angle + 2 * PI : angle;
}

// The bent mesh unbent: the arc length on the base as x, the height above the base as z.
IndexedMesh unbent(const IndexedMesh& m, double radius, double from) {
    IndexedMesh flat = m;
    for (std::size_t v = 0; v < m.positions.size(); v += 3) {
        const double x = m.positions[v], z = m.positions[v + 2];
        flat.positions[v] = static_cast<float>(angleOf(x, z, from) * radius);
        flat.positions[v + 2] = static_cast<float>(std::hypot(x, z) - radius);
    }
    return flat;
}

// Checks `bent`, made from `flat` around `radius` at `tolerance`: closed and outward; each
// vertex between the flat mesh's lowest and highest point above the cylinder and, unbent, on
// the flat mesh's surface (its distance from the axis and its angle right); no edge turning more
// than the step allows and no chord midpoint sinking more than the tolerance below the cylinder it
// follows; the bent volume, within what the chords' tolerance can move it; and unbent, the flat
// mesh's volume.
void expectWrapped(const IndexedMesh& flat, const IndexedMesh& bent, double radius,
                   double tolerance) {
    const MeshEdgeCheck check = meshCheckEdges(bent);
    EXPECT_TRUE(meshIsClosed(check))
        << "open " << check.openEdges << " overused " << check.overusedEdges << " misoriented "
        << check.misorientedEdges << " degenerate " << check.degenerateFaces << " inward "
        << check.inwardParts;
    EXPECT_EQ(check.parts, meshCheckEdges(flat).parts);

    const Extent e = extentOf(flat);
    const double floatStep = 4e-7 * (radius + e.maxZ);  // a few float steps at the radius
    const double from = (e.minX - 1e-3) / radius;
    const double step = meshWrapStep(radius, e.maxZ, e.maxZ - e.minZ, tolerance);
    ASSERT_GT(step, 0.0);
    double worstOff = 0, worstTurn = 0, worstChord = 0;
    for (std::size_t v = 0; v < bent.positions.size(); v += 3) {
        const double x = bent.positions[v], y = bent.positions[v + 1], z = bent.positions[v + 2];
        const double r = std::hypot(x, z);
        EXPECT_GE(r, radius + e.minZ - floatStep);
        EXPECT_LE(r, radius + e.maxZ + floatStep);
        const P flatPoint = {angleOf(x, z, from) * radius, y, r - radius};
        worstOff = std::max(worstOff, surfaceDistance(flatPoint, flat));
    }
    for (std::size_t i = 0; i < bent.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const float* a = at(bent, bent.indices[i + k]);
            const float* b = at(bent, bent.indices[i + (k + 1) % 3]);
            double turn = std::fabs(std::atan2(a[0], a[2]) - std::atan2(b[0], b[2]));
            turn = std::min(turn, 2 * PI - turn);
            worstTurn = std::max(worstTurn, turn);
            const double ra = std::hypot(a[0], a[2]), rb = std::hypot(b[0], b[2]);
            const double mid = std::hypot(0.5 * (a[0] + b[0]), 0.5 * (a[2] + b[2]));
            worstChord = std::max(worstChord, 0.5 * (ra + rb) - mid);
        }
    EXPECT_LE(worstOff, floatStep);
    EXPECT_LE(worstTurn * radius, step * (1 + 1e-6));
    EXPECT_LE(worstChord, tolerance + floatStep);

    // Bending stretches by (R + z) / R, so a prism of the flat mesh's heights gains the mean of
    // z / R over its volume; the flat volume's first moment in z gives that exactly.
    double moment = 0;
    for (std::size_t i = 0; i < flat.indices.size(); i += 3) {
        const float* a = at(flat, flat.indices[i]);
        const float* b = at(flat, flat.indices[i + 1]);
        const float* c = at(flat, flat.indices[i + 2]);
        const double det = a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                           a[1] * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                           a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0]);
        moment += det / 24.0 * (double(a[2]) + b[2] + c[2]);  // the tetrahedron's z moment
    }
    const double expected = volumeOf(flat) + moment / radius;
    const double slack = areaOf(flat) * (radius + e.maxZ) / radius * tolerance;
    EXPECT_NEAR(volumeOf(bent), expected, slack);
    EXPECT_NEAR(volumeOf(unbent(bent, radius, from)), volumeOf(flat), 1e-5 * volumeOf(flat));
}

struct BoxCase {
    const char* what;
    double x0, x1, z0, z1, radius, tolerance;
};

// Boxes centred and off centre, round more than half a turn, as deep as the radius, standing
// above the base, and at a tolerance so coarse that the 22.5-degree turn limits the edges.
TEST(MeshWrap, BoxesStayClosedOnTheCylinderWithinTheTolerance) {
    const BoxCase cases[] = {
        {"centred", -10, 10, 0, 2, 15, 0.01},
        {"off centre, most of a turn", 3, 40, 0, 2, 8, 0.05},
        {"as deep as the radius", -3, 3, 0, 1.2, 1.2, 0.02},
        {"above the base", -4, 6, 1, 3, 12, 0.005},
        {"coarse tolerance", -20, 20, 0, 2, 10, 5},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        const IndexedMesh flat = box(c.x0, c.x1, -1, 4, c.z0, c.z1);
        IndexedMesh bent;
        const MeshWrapOutcome got = meshWrap(flat, c.radius, c.tolerance, &bent);
        ASSERT_EQ(got.result, MeshWrapResult::ok);
        EXPECT_EQ(got.refinedTriangles, bent.indices.size() / 3);
        // The eight faces along x are cut into strips of at most three triangles per step of x,
        // not into a grid that grows with its square.
        const double step = meshWrapStep(c.radius, c.z1, c.z1 - c.z0, c.tolerance);
        EXPECT_LE(got.refinedTriangles, 4 + 8 * 3 * std::ceil((c.x1 - c.x0) / step));
        EXPECT_NEAR(got.width, c.x1 - c.x0, 1e-5);
        expectWrapped(flat, bent, c.radius, c.tolerance);
        // Refining in place gives the same mesh, vertex for vertex.
        IndexedMesh again = flat;
        meshWrap(again, c.radius, c.tolerance, &again);
        EXPECT_EQ(again.positions, bent.positions);
        EXPECT_EQ(again.indices, bent.indices);
    }
}

TEST(MeshWrap, BadInputIsRefusedWithAnEmptyResult) {
    const IndexedMesh good = box(-5, 5, 0, 5, 0, 2);
    IndexedMesh badIndex = good;
    badIndex.indices[4] = 8;
    IndexedMesh notFinite = good;
    notFinite.positions[3] = std::numeric_limits<float>::infinity();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        IndexedMesh mesh;
        double radius, tolerance;
        std::size_t limit;
        MeshWrapResult want;
    } cases[] = {
        {"zero radius", good, 0, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::badRadius},
        {"negative radius", good, -3, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::badRadius},
        {"infinite radius", good, inf, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::badRadius},
        {"radius NaN", good, nan, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::badRadius},
        {"zero tolerance", good, 10, 0, MESH_MAX_TRIANGLES, MeshWrapResult::badTolerance},
        {"tolerance NaN", good, 10, nan, MESH_MAX_TRIANGLES, MeshWrapResult::badTolerance},
        {"empty mesh", IndexedMesh{}, 10, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::badMesh},
        {"index outside", badIndex, 10, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::badMesh},
        {"infinite vertex", notFinite, 10, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::badMesh},
        {"radius below the depth", good, 1.9, 0.01, MESH_MAX_TRIANGLES, MeshWrapResult::tooDeep},
        {"radius below the depth under the base", box(-5, 5, 0, 5, -3, 2), 4, 0.01,
         MESH_MAX_TRIANGLES, MeshWrapResult::tooDeep},
        {"wider than the circumference", box(-10, 10, 0, 5, 0, 2), 3, 0.01, MESH_MAX_TRIANGLES,
         MeshWrapResult::tooWide},
        {"as wide as the circumference", box(0, 2 * PI * 4, 0, 5, 0, 2), 4 * (1 - 1e-7), 0.01,
         MESH_MAX_TRIANGLES, MeshWrapResult::tooWide},
        {"refined past the limit", good, 10, 0.001, 200, MeshWrapResult::tooLarge},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedMesh out = box(0, 1, 0, 1, 0, 1);
        const MeshWrapOutcome got = meshWrap(c.mesh, c.radius, c.tolerance, &out, c.limit);
        EXPECT_EQ(got.result, c.want);
        EXPECT_TRUE(out.positions.empty() && out.indices.empty());
        if (c.want == MeshWrapResult::tooLarge) {
            EXPECT_GT(got.refinedTriangles, c.limit);
        }
    }
    // The same mesh fits a limit of what it needs.
    IndexedMesh out;
    const MeshWrapOutcome needs = meshWrap(good, 10, 0.001, &out);
    ASSERT_EQ(needs.result, MeshWrapResult::ok);
    EXPECT_EQ(meshWrap(good, 10, 0.001, &out, needs.refinedTriangles).result, MeshWrapResult::ok);
}

long numberAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const std::size_t p = report.find(':', at + label.size());
    if (p == std::string::npos) return -1;
    return std::strtol(report.c_str() + p + 1, nullptr, 10);
}

class TextmeshWrapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb_textmesh_wrap_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + shellQuoted(dir_)).c_str()); }
    ToolRun run(const std::string& program, const std::vector<std::string>& args) {
        return runTool(program, args, dir_);
    }
    // The text meshed flat and around the cylinder by the tool, both read back.
    void flatAndBent(std::vector<std::string> args, double radius, IndexedMesh* flat,
                     IndexedMesh* bent) {
        const std::string flatPath = dir_ + "/flat.stl", bentPath = dir_ + "/bent.stl";
        args.push_back(flatPath);
        ToolRun r = run(QB_TEXTMESH, args);
        ASSERT_EQ(r.status, 0) << r.err;
        args.back() = bentPath;
        args.insert(args.begin(), {"--wrap", std::to_string(radius)});
        r = run(QB_TEXTMESH, args);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(stlReadIndexed(flatPath, flat));
        ASSERT_TRUE(stlReadIndexed(bentPath, bent));
        ASSERT_FALSE(flat->indices.empty());
        ASSERT_FALSE(bent->indices.empty());
    }
    std::string dir_;
};

// Real text from the tool: the default tolerance (0.01) and a fine one, around a narrow
// cylinder and a wide one, raised on a plate with a keychain hole (a bracelet), cut into one,
// bevelled, and rounded and outset on a plate; the tool's result is the library's on the tool's
// flat mesh.
TEST_F(TextmeshWrapTest, TextBentByTheToolFollowsTheCylinder) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    struct Case {
        double radius, tolerance;  // 0: the default
        const char* text;
        std::vector<std::string> finish;
    } cases[] = {
        {9, 0, "Quillbrook", {}},
        {40, 0.002, "Quillbrook", {}},
        {12, 0, "Привет, 3D", {}},
        {14, 0, "Quillbrook", {"--plate", "3:1.5:2", "--hole", "4"}},
        {20, 0.01, "Quillbrook", {"--plate", "2:2", "--engrave", "1"}},
        {16, 0, "Quillbrook", {"--bevel", "0.3"}},
        {18, 0.005, "Quillbrook", {"--round", "0.4:4", "--outset", "0.1", "--plate", "2:1.2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " around " + std::to_string(c.radius) +
                     (c.finish.empty() ? "" : " with " + c.finish[0]));
        // Size 7.2: an em of 10.
        std::vector<std::string> args = {"--font", DEJAVU, "--size", "7.2", "--depth", "2"};
        args.insert(args.end(), c.finish.begin(), c.finish.end());
        if (c.tolerance > 0) args.insert(args.end(), {"--tolerance", std::to_string(c.tolerance)});
        args.push_back(c.text);
        IndexedMesh flat, bent;
        flatAndBent(args, c.radius, &flat, &bent);
        expectWrapped(flat, bent, c.radius, c.tolerance > 0 ? c.tolerance : 0.01);
        IndexedMesh mine;
        const MeshWrapOutcome got =
            meshWrap(flat, c.radius, c.tolerance > 0 ? c.tolerance : 0.01, &mine);
        ASSERT_EQ(got.result, MeshWrapResult::ok);
        EXPECT_EQ(mine.indices.size(), bent.indices.size());
        EXPECT_EQ(got.refinedTriangles, mine.indices.size() / 3);  // counted as made
    }
}

TEST_F(TextmeshWrapTest, BadWrapsFailInOneLineAndWriteNothing) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
        const char* text = "Quillbrook";
        std::string font = DEJAVU;
    } cases[] = {
        {{"--wrap", "0"}, 2, "textmesh: --wrap '0': not a number above 0 and at most 10000\n"},
        {{"--wrap", "-4"}, 2, "textmesh: --wrap '-4': not a number above 0 and at most 10000\n"},
        {{"--wrap", "nan"}, 2, "textmesh: --wrap 'nan': not a number above 0 and at most 10000\n"},
        {{"--wrap", "inf"}, 2, "textmesh: --wrap 'inf': not a number above 0 and at most 10000\n"},
        {{"--wrap", "20000"},
         2,
         "textmesh: --wrap '20000': not a number above 0 and at most 10000\n"},
        {{"--wrap", "1.5"},
         1,
         "textmesh: nothing written: 'OUT': --wrap 1.5 is smaller than the text's depth, 2\n"},
        {{"--wrap", "6"},
         1,
         "textmesh: nothing written: 'OUT': 'Quillbrook' is 68.28 wide, more than the "
         "circumference of the --wrap cylinder, 37.7: it would overlap itself\n"},
        // Eight full blocks make one slab 0.001 thick on a cylinder of 10 m (size 7200: an em of
        // 10 m), where a float's step is as large as the slab: its walls would collapse, so
        // nothing is written.
        {{"--wrap", "10000", "--size", "7200", "--depth", "0.001"},
         1,
         "textmesh: cannot make a closed mesh: 'OUT': bent around the --wrap cylinder, faces "
         "grow too thin for single precision; a larger --depth keeps them apart\n",
         "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"},
        // A vector font's solid stands at z = 1 in cells 2 high: no base to bend.
        {{"--wrap", "12"},
         2,
         "textmesh: --wrap is for TrueType and OpenType fonts, not vector fonts (.glf)\n",
         "Q",
         QB_SOURCE_DIR "/fonts/dejavusans-cp1251.glf"},
    };
    const std::string out = dir_ + "/out.stl";
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--depth", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {c.font, c.text, out});
        std::string want = c.message;
        if (want.find("'OUT'") != std::string::npos) {
            want.replace(want.find("OUT"), 3, out);
        }
        // Without an output file, and over one the user has, which stays as it was.
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(c.args[1] + (existing ? " over a file" : ""));
            if (existing) std::ofstream(out) << "the user's";
            const ToolRun r = run(QB_TEXTMESH, args);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), want);
            if (c.status == 1) {
                EXPECT_EQ(r.err, want);  // one line, no usage after it
            }
            EXPECT_TRUE(r.out.empty()) << r.out;
            if (existing) {
                EXPECT_EQ(slurp(out), "the user's");
            } else {
                EXPECT_FALSE(exists(out));
            }
        }
        std::remove(out.c_str());
    }
}

// Admesh finds bent texts clean, and a real slicer reads each as manifold with the parts the
// tool counts: two lines of letters around a ring, and a bracelet (a plate with a hole).
TEST_F(TextmeshWrapTest, AdmeshAndTheSlicerAcceptABentText) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    if (std::system("command -v admesh >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "SKIP: admesh is not installed (bash scripts/deps.sh test)";
    const bool slicer = std::system("command -v prusa-slicer >/dev/null 2>&1") == 0;
    const std::vector<std::string> samples[] = {
        {"--wrap", "12", "--depth", "1.2", "--align", "center", "Quillbrook,\n3D"},
        {"--wrap", "14", "--depth", "1.2", "--plate", "3:1.5:2", "--hole", "4", "Quillbrook"},
    };
    const std::string stl = dir_ + "/ring.stl";
    for (std::vector<std::string> args : samples) {
        SCOPED_TRACE(args[1]);
        args.insert(args.begin(), {"--font", DEJAVU, "--size", "7.2"});  // an em of 10
        args.push_back(stl);
        const ToolRun t = run(QB_TEXTMESH, args);
        ASSERT_EQ(t.status, 0) << t.err;
        const ToolRun a = run("admesh", {stl});
        EXPECT_EQ(a.status, 0) << a.err;
        for (const char* zero :
             {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
              "Facets reversed", "Backwards edges", "Normals fixed", "Total disconnected facets"})
            EXPECT_EQ(numberAfter(a.out, zero), 0) << zero << "\n" << a.out;
        const long parts = numberAfter(a.out, "Number of parts");
        EXPECT_NE(t.out.find(", " + std::to_string(parts) + " parts"), std::string::npos) << t.out;
        if (!slicer) continue;
        const ToolRun p = run(
            "sh", {"-c", "HOME=\"$1\" timeout 120 prusa-slicer --info \"$2\"", "sh", dir_, stl});
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_NE(p.out.find("\nmanifold = yes"), std::string::npos) << p.out;
        const std::size_t at = p.out.find("\nnumber_of_parts =");
        ASSERT_NE(at, std::string::npos) << p.out;
        EXPECT_EQ(std::strtol(p.out.c_str() + at + 18, nullptr, 10), parts) << p.out;
    }
    if (!slicer) GTEST_SKIP() << "SKIP: prusa-slicer is not installed (bash scripts/deps.sh test)";
}

}  // namespace
