// The textmesh tool run as a program on real fonts: its STL is closed and outward by our own edge
// check and by Debian's admesh, with one part per glyph body; its OBJ is read by assimp with the
// same faces; the depth reaches the solid; bad input ends with a clear message and no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mesh_repair.h"
#include "stl_read.h"
#include "tool_run.h"

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// An STL read back as an indexed mesh: corners with the same bits are one vertex, which is how
// slicers and admesh join facets. `normalsAgree` says whether every stored normal points the way
// the corners wind.
struct StlFile {
    bool ok = false;
    IndexedMesh mesh;
    bool normalsAgree = true;
    float minZ = 1e30f, maxZ = -1e30f;
};

StlFile readStl(const std::string& path) {
    StlFile f;
    std::vector<StlFacet> facets;
    ::testing::AssertionResult read = stlReadIndexed(path, &f.mesh);
    if (read) read = stlReadFacets(path, &facets);
    if (!read) {
        ADD_FAILURE() << read.message();
        return f;
    }
    f.ok = true;
    if (!f.mesh.positions.empty()) {
        const StlBox box = stlBoxOf(f.mesh);
        f.minZ = box.lo[2], f.maxZ = box.hi[2];
    }
    for (const StlFacet& facet : facets) {
        const float* v = facet.corners;
        const double ux = v[3] - v[0], uy = v[4] - v[1], uz = v[5] - v[2];
        const double wx = v[6] - v[0], wy = v[7] - v[1], wz = v[8] - v[2];
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        const float* n = facet.normal;
        if (!(len > 0) || std::fabs(nx / len - n[0]) > 1e-4 || std::fabs(ny / len - n[1]) > 1e-4 ||
            std::fabs(nz / len - n[2]) > 1e-4)
            f.normalsAgree = false;
    }
    return f;
}

double volumeOf(const IndexedMesh& m) {
    double v = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const float* a = &m.positions[3 * m.indices[i]];
        const float* b = &m.positions[3 * m.indices[i + 1]];
        const float* c = &m.positions[3 * m.indices[i + 2]];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6.0;
}

// "Label : value" from a report such as admesh's or assimp's; the first number after the label.
long numberAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    std::size_t p = report.find(':', at + label.size());
    if (p == std::string::npos) return -1;
    return std::strtol(report.c_str() + p + 1, nullptr, 10);
}

class TextmeshTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb_textmesh_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + shellQuoted(dir_)).c_str()); }

    ToolRun run(const std::string& program, const std::vector<std::string>& args) {
        return runTool(program, args, dir_);
    }
    ToolRun textmesh(const std::vector<std::string>& args) { return run(QB_TEXTMESH, args); }

    std::string dir_;
};

#ifdef QB_TEXTMESH_3MF
#define OUT_FORMATS ".stl, .obj or .3mf"
#else
#define OUT_FORMATS ".stl or .obj"
#endif

const std::string GARAMOND = QB_SOURCE_DIR "/fonts/garamond1.glf";

TEST_F(TextmeshTest, StlIsClosedOutwardWithOnePartPerGlyphBody) {
    // Holes (B, 8, o, @), separate bodies (i, %, Q's tail), and the cedilla overlapping its C.
    const std::string cyrillic = QB_SOURCE_DIR "/fonts/dejavusans-cp1251.glf";
    const struct {
        std::string font;
        const char* text;
        long parts;
        const char* encoding;
    } cases[] = {{GARAMOND, "Quillbrook", 11, nullptr},
                 {GARAMOND, "B8&@%", 7, nullptr},
                 {GARAMOND, "\xc3\x87", 1, nullptr},
                 {GARAMOND, "a b\tc!", 5, nullptr},
                 {cyrillic, "\xd0\x96\xd1\x91\xd0\xbb\xd1\x82\xd1\x8b\xd0\xb9", 10, "CP1251"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string stl = dir_ + "/text.stl";
        std::vector<std::string> args = {c.font, c.text, stl};
        if (c.encoding) args.insert(args.end(), {"--encoding", c.encoding});
        const ToolRun r = textmesh(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("binary STL"), std::string::npos) << r.out;
        const StlFile f = readStl(stl);
        ASSERT_TRUE(f.ok);
        EXPECT_TRUE(f.normalsAgree);
        const MeshEdgeCheck check = meshCheckEdges(f.mesh);
        EXPECT_TRUE(meshIsClosed(check))
            << "open " << check.openEdges << " overused " << check.overusedEdges << " misoriented "
            << check.misorientedEdges << " degenerate " << check.degenerateFaces << " inward "
            << check.inwardParts;
        EXPECT_EQ(static_cast<long>(check.parts), c.parts);

        const ToolRun a = run("admesh", {stl});
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(numberAfter(a.out, "Number of parts"), c.parts) << a.out;
        for (const char* zero :
             {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
              "Facets reversed", "Backwards edges", "Normals fixed", "Total disconnected facets"})
            EXPECT_EQ(numberAfter(a.out, zero), 0) << zero << "\n" << a.out;
        EXPECT_EQ(numberAfter(a.out, "Number of facets"), static_cast<long>(check.faces));
    }
}

TEST_F(TextmeshTest, ObjImportsIntoAssimpWithTheStlsFaces) {
    const std::string stl = dir_ + "/q.stl", obj = dir_ + "/q.obj";
    ASSERT_EQ(textmesh({GARAMOND, "Quillbrook", stl}).status, 0);
    const ToolRun r = textmesh({GARAMOND, "Quillbrook", obj});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Wavefront OBJ"), std::string::npos) << r.out;
    const StlFile f = readStl(stl);
    ASSERT_TRUE(f.ok);
    const ToolRun a = run("assimp", {"info", obj});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(numberAfter(a.out, "Faces"), static_cast<long>(f.mesh.indices.size() / 3)) << a.out;
    EXPECT_EQ(numberAfter(a.out, "Meshes"), 1);
    EXPECT_NE(a.out.find("Primitive Types:    triangles"), std::string::npos) << a.out;
}

TEST_F(TextmeshTest, DepthSetsTheThicknessOfTheSolid) {
    const std::string thin = dir_ + "/thin.stl", thick = dir_ + "/thick.stl";
    ASSERT_EQ(textmesh({GARAMOND, "Quill", thin}).status, 0);
    ASSERT_EQ(textmesh({GARAMOND, "Quill", thick, "--depth", "1.5"}).status, 0);
    const StlFile a = readStl(thin), b = readStl(thick);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_FLOAT_EQ(a.minZ, 1.0f);
    EXPECT_FLOAT_EQ(a.maxZ, 1.2f);  // the library's default depth
    EXPECT_FLOAT_EQ(b.minZ, 1.0f);
    EXPECT_FLOAT_EQ(b.maxZ, 2.5f);
    // A straight extrusion: the volume grows with the depth alone.
    EXPECT_NEAR(volumeOf(b.mesh) / volumeOf(a.mesh), 1.5 / 0.2, 1e-3);
    // The ends of the range close too, given in either form.
    for (const char* depth : {"--depth=0.001", "--depth=1000"}) {
        SCOPED_TRACE(depth);
        const std::string stl = dir_ + "/end.stl";
        const ToolRun r = textmesh({GARAMOND, "Quill", stl, depth});
        ASSERT_EQ(r.status, 0) << r.err;
        const StlFile e = readStl(stl);
        ASSERT_TRUE(e.ok);
        EXPECT_TRUE(meshIsClosed(meshCheckEdges(e.mesh)));
        EXPECT_FLOAT_EQ(e.maxZ, 1.0f + static_cast<float>(std::atof(depth + 8)));
    }
}

// Contours that touch at a single point or along an edge: EB Garamond Bold's small spurs on "$",
// "-" and "4" (wound against their glyph) each become a part of their own, and URW Dingbats'
// 'O' touches itself along an edge. The vertices there are copied per part and moved a couple of
// float steps into their own faces, so that read back by coordinates, as a slicer and admesh
// join an STL, every edge still has two faces and admesh finds the parts the tool made.
TEST_F(TextmeshTest, ContoursTouchingAtAPointOrEdgeStayApartInTheFile) {
    const struct {
        const char* source;
        const char* text;
        long parts;
    } cases[] = {{"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf", "$-4", 6},
                 {"/usr/share/fonts/opentype/urw-base35/D050000L.otf", "O", 1}};
    std::string missing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        if (!exists(c.source)) {
            missing += std::string(" ") + c.source;
            continue;
        }
        const std::string font = dir_ + "/touching.glf", stl = dir_ + "/touching.stl";
        const ToolRun conversion = run(QB_GLFCONV, {c.source, font});
        ASSERT_EQ(conversion.status, 0) << conversion.err;
        const ToolRun r = textmesh({font, c.text, stl});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(", " + std::to_string(c.parts) + " parts"), std::string::npos)
            << r.out;
        const StlFile f = readStl(stl);
        ASSERT_TRUE(f.ok);
        const MeshEdgeCheck check = meshCheckEdges(f.mesh);
        EXPECT_TRUE(meshIsClosed(check))
            << "open " << check.openEdges << " overused " << check.overusedEdges << " misoriented "
            << check.misorientedEdges;
        EXPECT_EQ(static_cast<long>(check.parts), c.parts);
        const ToolRun a = run("admesh", {stl});
        EXPECT_EQ(numberAfter(a.out, "Number of parts"), c.parts) << a.out;
        for (const char* zero : {"Degenerate facets", "Edges fixed", "Facets reversed",
                                 "Backwards edges", "Normals fixed", "Total disconnected facets"})
            EXPECT_EQ(numberAfter(a.out, zero), 0) << zero << "\n" << a.out;
    }
    if (!missing.empty()) GTEST_SKIP() << "SKIP: these fonts are not installed:" << missing;
}

TEST_F(TextmeshTest, BadInputFailsWithOneClearLineAndNoFile) {
    const std::string out = dir_ + "/out.stl";
    {
        std::ofstream(dir_ + "/text.glf") << "not a font\n";
        std::ofstream(dir_ + "/empty.glf");
        // The first bytes of a TrueType and of an OpenType (CFF) font.
        std::ofstream(dir_ + "/Sans Serif.ttf") << std::string("\0\1\0\0\0\x10", 6);
        std::ofstream(dir_ + "/serif.otf") << "OTTO\0\x0b";
    }
    const struct {
        std::vector<std::string> args;
        int status;
        const char* pattern;
    } cases[] = {
        {{dir_ + "/missing.glf", "abc", out},
         1,
         "^textmesh: cannot read font: '.*/missing.glf': no such file\n$"},
        {{dir_, "abc", out}, 1, "^textmesh: cannot read font: '.*': is a directory\n$"},
        {{dir_ + "/text.glf", "abc", out},
         1,
         "^textmesh: cannot load font: '.*/text.glf': not a vector font"},
        {{dir_ + "/empty.glf", "abc", out},
         1,
         "^textmesh: cannot load font: '.*/empty.glf': not a vector font"},
        {{QB_SOURCE_DIR "/fonts/dejavusans24.bmf", "abc", out},
         1,
         "not a vector font \\(\\.glf\\), or a damaged one; glfconv makes one from a TrueType or "
         "OpenType font\n$"},
#ifdef QB_TEXTMESH_TTF
        // TrueType and OpenType fonts are meshed through the text engine, which finds these cut
        // short.
        {{dir_ + "/Sans Serif.ttf", "abc", out},
         1,
         "^textmesh: cannot load font: '.*/Sans Serif.ttf': a TrueType or OpenType font that "
         "cannot be read: damaged or cut short\n$"},
        {{dir_ + "/serif.otf", "abc", out}, 1, "^textmesh: cannot load font: '.*/serif.otf': a "},
#else
        {{dir_ + "/Sans Serif.ttf", "abc", out},
         1,
         "^textmesh: cannot load font: '.*/Sans Serif.ttf': not a vector font \\(\\.glf\\) but a "
         "TrueType or OpenType one; make a vector font of it with: glfconv '.*/Sans Serif.ttf' "
         "'Sans Serif.glf'\n$"},
        {{dir_ + "/serif.otf", "abc", out}, 1, "with: glfconv .*/serif.otf serif.glf\n$"},
#endif
        {{GARAMOND, "", out}, 2, "^textmesh: TEXT is empty\nusage: textmesh"},
        {{GARAMOND, "   ", out}, 1, "^textmesh: nothing to export: '.*': no character of TEXT"},
        {{GARAMOND, "\x01\x02", out}, 1, "^textmesh: nothing to export"},
        {{GARAMOND, "\xd0\x96", out},
         1,
         "^textmesh: '\xd0\x96' \\(U\\+0416\\) has no glyph in this font: ISO-8859-1 has no code "
         "for it\ntextmesh: nothing to export"},
        {{GARAMOND, "abc", out, "--missing=boxes"}, 2, "'boxes': not gap, box or fail\nusage: "},
        {{GARAMOND, "ab\xff", out}, 1, "not valid UTF-8"},
        {{GARAMOND, std::string(1001, 'a'), out}, 2, "longer than 1000 bytes"},
        {{GARAMOND, "abc", dir_ + "/out.ply"}, 2, "must end in " OUT_FORMATS "\nusage: textmesh"},
        {{GARAMOND, "abc", dir_ + "/stl"}, 2, "must end in " OUT_FORMATS},
        {{GARAMOND, "abc", "-"}, 2, "must end in " OUT_FORMATS},
        {{GARAMOND, "abc", dir_ + "/no/such/folder/out.stl"},
         1,
         "^textmesh: cannot write output: '.*/out.stl': no such folder\n$"},
        {{GARAMOND, "abc", out, "--bogus"}, 2, "^textmesh: unknown option --bogus\nusage: "},
        {{GARAMOND, "abc"}, 2, "usage: textmesh"},
        {{GARAMOND, "abc", out, "extra"}, 2, "too many arguments\nusage: textmesh"},
        {{GARAMOND, "abc", out, "--depth"}, 2, "--depth needs a value"},
        {{GARAMOND, "abc", out, "--encoding", "NO-SUCH-PAGE"}, 2, "NO-SUCH-PAGE"},
    };
    for (const auto& c : cases) {
        const ToolRun r = textmesh(c.args);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1].substr(0, 20) + " " + c.args.back() : "");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.pattern))) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(exists(out));
    }
    for (const char* depth : {"0", "-1", "nan", "inf", "-inf", "abc", "1e999", "0x", "", "1e-7",
                              "0.00099", "1000.001", "1e30"}) {
        SCOPED_TRACE(depth);
        const ToolRun r = textmesh({GARAMOND, "abc", out, "--depth", depth});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("not a number from 0.001 to 1000\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--depth D        thickness of the glyphs, from 0.001 to 1000"),
                  std::string::npos);
        EXPECT_FALSE(exists(out));
    }
}

// A 1000-byte line of every printable character of ISO-8859-1, as UTF-8.
std::string everyCharacterLine() {
    std::string line;
    for (int i = 0;; ++i) {
        const int k = i % (94 + 95);
        const unsigned c = k < 94 ? 33u + k : 161u + (k - 94);
        std::string utf8 = c < 0x80 ? std::string(1, static_cast<char>(c))
                                    : std::string{static_cast<char>(0xC0 | (c >> 6)),
                                                  static_cast<char>(0x80 | (c & 0x3F))};
        if (line.size() + utf8.size() > 1000) return line;
        line += utf8;
    }
}

// Each face the long-line faults were seen in: a line of 1000 bytes reaches 300 to 350 units
// from the origin, where a float step (3e-5) is coarser than a glyph's finest detail; it exports
// closed and admesh-clean. So do the cedillas, whose contours overlap their letters in these
// faces, alone and in a word.
TEST_F(TextmeshTest, LongLinesAndOverlappingContoursExportClosedInEachFace) {
    std::vector<std::string> fonts = {GARAMOND};
    std::string missing;
    for (const char* source : {"/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Italic.otf",
                               "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               // stems whose points a far line's floats put on one line
                               "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf"}) {
        if (!exists(source)) {
            missing += std::string(" ") + source;
            continue;
        }
        const std::string font = dir_ + "/face" + std::to_string(fonts.size()) + ".glf";
        const ToolRun c = run(QB_GLFCONV, {source, font});
        ASSERT_EQ(c.status, 0) << c.err;
        fonts.push_back(font);
    }
    const std::string stl = dir_ + "/line.stl";
    for (const std::string& font : fonts) {
        for (const std::string& text :
             {std::string("\xc3\x87"), std::string("\xc3\xa7"),
              std::string("FA\303\207ADE fa\303\247ade"), everyCharacterLine()}) {
            SCOPED_TRACE(font + " " + text.substr(0, 12));
            const ToolRun r = textmesh({font, text, stl});
            ASSERT_EQ(r.status, 0) << r.err;
            const StlFile f = readStl(stl);
            ASSERT_TRUE(f.ok);
            const MeshEdgeCheck check = meshCheckEdges(f.mesh);
            EXPECT_TRUE(meshIsClosed(check))
                << "open " << check.openEdges << " overused " << check.overusedEdges
                << " misoriented " << check.misorientedEdges << " degenerate "
                << check.degenerateFaces << " inward " << check.inwardParts;
            EXPECT_NE(r.out.find(", " + std::to_string(check.parts) + " parts"), std::string::npos)
                << r.out;
            const ToolRun a = run("admesh", {stl});
            ASSERT_EQ(a.status, 0) << a.err;
            EXPECT_EQ(numberAfter(a.out, "Number of parts"), static_cast<long>(check.parts));
            for (const char* zero : {"Degenerate facets", "Edges fixed", "Facets removed",
                                     "Facets added", "Facets reversed", "Backwards edges",
                                     "Normals fixed", "Total disconnected facets"})
                EXPECT_EQ(numberAfter(a.out, zero), 0) << zero << "\n" << a.out;
        }
    }
    if (!missing.empty()) GTEST_SKIP() << "SKIP: these fonts are not installed:" << missing;
}

// One flipped bit in the shipped font (an exponent gone astray) puts a vertex of '3' at
// y = -8.2e36, and a solid 1e30 deep is as far out in z: both are refused at once, where either
// once kept the tool searching for a minute or more. The time limit stops a runaway.
TEST_F(TextmeshTest, FarCoordinatesAreRefusedAtOnce) {
    std::string bytes = slurp(GARAMOND);
    ASSERT_GT(bytes.size(), 9912u);
    bytes[9912] = static_cast<char>(bytes[9912] ^ 0x40);
    const std::string flipped = dir_ + "/flipped.glf", out = dir_ + "/out.stl";
    { std::ofstream(flipped, std::ios::binary) << bytes; }
    const std::string ws(100, 'W');
    const ToolRun r = run("timeout", {"20", QB_TEXTMESH, flipped, "3" + ws, out});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("^textmesh: cannot load font: '.*/flipped.glf': damaged: the glyph of "
                          "code 51 has a vertex at y = -8.16e\\+36, where no drawer can use it "
                          "\\(a glyph's vertices lie within -8 to 8\\)\n$")))
        << r.err;
    EXPECT_FALSE(exists(out));
    // The other glyphs of the font are whole, and a text without '3' still meshes.
    EXPECT_EQ(run("timeout", {"20", QB_TEXTMESH, flipped, ws, out}).status, 0);

    const ToolRun deep =
        run("timeout", {"20", QB_TEXTMESH, GARAMOND, ws, dir_ + "/deep.stl", "--depth", "1e30"});
    EXPECT_EQ(deep.status, 2) << deep.err;
    EXPECT_FALSE(exists(dir_ + "/deep.stl"));
}

// The output goes through the tools' shared writer: a symlink stays a link and its target gets
// the mesh, a replaced file keeps its permission bits, and a failed run leaves a file alone.
TEST_F(TextmeshTest, OutputPathsKeepWhatWasThere) {
    const std::string target = dir_ + "/target.stl", link = dir_ + "/link.stl";
    { std::ofstream(target) << "old"; }
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(textmesh({GARAMOND, "Qb", link}).status, 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(readStl(target).ok);

    const std::string kept = dir_ + "/kept.obj";
    { std::ofstream(kept) << "the user's file"; }
    EXPECT_EQ(textmesh({GARAMOND, "   ", kept}).status, 1);
    EXPECT_EQ(slurp(kept), "the user's file");
}

TEST_F(TextmeshTest, HelpAndVersionGoToStandardOutput) {
    const ToolRun help = textmesh({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.empty()) << help.err;
    EXPECT_EQ(help.out.rfind("usage: textmesh", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--depth"), std::string::npos);
    const ToolRun version = textmesh({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("textmesh ", 0), 0u) << version.out;
}

}  // namespace
