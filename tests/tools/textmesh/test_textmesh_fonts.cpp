// textmesh on TrueType, OpenType and collection fonts from Debian's font packages, through the text
// engine: every mesh closed by our edge check and clean by Debian's admesh, with the parts the
// script makes; lines wrapped and aligned as asked; size and depth in output units; the OBJ
// imported by assimp and the 3MF read back by lib3mf with the STL's faces; bad input refused in
// one line with the tools' exit codes and no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "mesh_bands.h"
#include "mesh_repair.h"
#include "stl_read.h"
#include "tool_run.h"

#ifdef QB_TEXTMESH_3MF
#include <Model/COM/NMR_DLLInterfaces.h>
#endif

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string INTER = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
const std::string GARAMOND = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const std::string KACST = "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf";
const std::string LOHIT = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";

// An STL read back as an indexed mesh, corners with the same bits joined, as admesh joins them.
struct Stl {
    bool ok = false;
    IndexedMesh mesh;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, minZ = 1e30f, maxZ = -1e30f;
};

Stl readStl(const std::string& path) {
    Stl f;
    const ::testing::AssertionResult read = stlReadIndexed(path, &f.mesh);
    if (!read) {
        ADD_FAILURE() << read.message();
        return f;
    }
    if (!f.mesh.positions.empty()) {
        const StlBox box = stlBoxOf(f.mesh);
        f.minX = box.lo[0], f.maxX = box.hi[0], f.minY = box.lo[1], f.maxY = box.hi[1];
        f.minZ = box.lo[2], f.maxZ = box.hi[2];
    }
    f.ok = true;
    return f;
}

double volumeOf(const IndexedMesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const float* a = &m.positions[3 * m.indices[i]];
        const float* b = &m.positions[3 * m.indices[i + 1]];
        const float* c = &m.positions[3 * m.indices[i + 2]];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6.0;
}

long numberAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const std::size_t p = report.find(':', at + label.size());
    if (p == std::string::npos) return -1;
    return std::strtol(report.c_str() + p + 1, nullptr, 10);
}

#ifdef QB_TEXTMESH_3MF
// A 3MF file read back by lib3mf: every mesh object's vertices and triangles, one after another.
bool read3mf(const std::string& path, IndexedMesh* read, int* objects) {
    using namespace NMR;
    *objects = 0;
    PLib3MFModel* model = nullptr;
    PLib3MFModelReader* reader = nullptr;
    PLib3MFModelResourceIterator* it = nullptr;
    bool ok = lib3mf_createmodel(&model) == LIB3MF_OK &&
              lib3mf_model_queryreader(model, "3mf", &reader) == LIB3MF_OK &&
              lib3mf_reader_readfromfileutf8(reader, path.c_str()) == LIB3MF_OK &&
              lib3mf_model_getmeshobjects(model, &it) == LIB3MF_OK;
    BOOL more = 0;
    while (ok && lib3mf_resourceiterator_movenext(it, &more) == LIB3MF_OK && more) {
        PLib3MFModelResource* object = nullptr;
        if (lib3mf_resourceiterator_getcurrent(it, &object) != LIB3MF_OK) return false;
        ++*objects;
        DWORD vertexCount = 0, triangleCount = 0;
        lib3mf_meshobject_getvertexcount(object, &vertexCount);
        lib3mf_meshobject_gettrianglecount(object, &triangleCount);
        std::vector<MODELMESHVERTEX> v(vertexCount);
        std::vector<MODELMESHTRIANGLE> t(triangleCount);
        ok = lib3mf_meshobject_getvertices(object, v.data(), vertexCount, nullptr) == LIB3MF_OK &&
             lib3mf_meshobject_gettriangleindices(object, t.data(), triangleCount, nullptr) ==
                 LIB3MF_OK;
        const std::uint32_t base = static_cast<std::uint32_t>(read->positions.size() / 3);
        for (const auto& p : v)
            read->positions.insert(read->positions.end(), p.m_fPosition, p.m_fPosition + 3);
        for (const auto& tri : t)
            for (int k = 0; k < 3; ++k) read->indices.push_back(base + tri.m_nIndices[k]);
        lib3mf_release(object);
    }
    if (it) lib3mf_release(it);
    if (reader) lib3mf_release(reader);
    if (model) lib3mf_release(model);
    return ok;
}
#endif

class TextmeshFontsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb_textmesh_fonts_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + shellQuoted(dir_)).c_str()); }
    ToolRun run(const std::string& program, const std::vector<std::string>& args) {
        return runTool(program, args, dir_);
    }
    ToolRun textmesh(const std::vector<std::string>& args) { return run(QB_TEXTMESH, args); }
    // The fonts of `paths` that are not installed, for a SKIP line; empty when all are.
    static std::string absent(const std::vector<std::string>& paths) {
        std::string missing;
        for (const std::string& p : paths)
            if (!exists(p)) missing += " " + p;
        return missing;
    }
    // Meshes to an STL and checks it closed, outward and admesh-clean; returns it.
    Stl meshChecked(std::vector<std::string> args, long parts) {
        const std::string stl = dir_ + "/text.stl";
        std::remove(stl.c_str());
        args.push_back(stl);
        const ToolRun r = textmesh(args);
        EXPECT_EQ(r.status, 0) << r.err;
        Stl f = readStl(stl);
        EXPECT_TRUE(f.ok);
        if (!f.ok) return f;
        const MeshEdgeCheck check = meshCheckEdges(f.mesh);
        EXPECT_EQ(check.openEdges + check.overusedEdges + check.misorientedEdges +
                      check.degenerateFaces + check.inwardParts,
                  0u)
            << "open " << check.openEdges << " overused " << check.overusedEdges
            << " misoriented " << check.misorientedEdges << " degenerate "
            << check.degenerateFaces << " inward " << check.inwardParts;
        EXPECT_GT(volumeOf(f.mesh), 0.0);
        EXPECT_NE(r.out.find(", " + std::to_string(check.parts) + " parts\n"), std::string::npos)
            << r.out;
        const ToolRun a = run("admesh", {stl});
        EXPECT_EQ(a.status, 0) << a.err;
        for (const char* zero : {"Degenerate facets", "Edges fixed", "Facets removed",
                                 "Facets added", "Facets reversed", "Backwards edges",
                                 "Normals fixed", "Total disconnected facets"})
            EXPECT_EQ(numberAfter(a.out, zero), 0) << zero << "\n" << a.out;
        EXPECT_EQ(numberAfter(a.out, "Number of facets"), static_cast<long>(check.faces));
        if (parts >= 0) {
            EXPECT_EQ(static_cast<long>(check.parts), parts);
            EXPECT_EQ(numberAfter(a.out, "Number of parts"), parts) << a.out;
        }
        return f;
    }
    std::string dir_;
};

// Glyph bodies per script: holes stay holes, an overlapping slash (Inter's Ø) and a ligature's
// strokes are one body, joined Arabic letters one body up to a letter that does not join on,
// a Devanagari word one body under its headline.
TEST_F(TextmeshFontsTest, EveryScriptAndFontGivesAClosedCleanSolid) {
    const std::string skip = absent({DEJAVU, INTER, GARAMOND, WQY, KACST, LOHIT});
    if (!skip.empty()) GTEST_SKIP() << "SKIP: these fonts are not installed:" << skip;
    const struct {
        std::vector<std::string> args;
        long parts;  // -1: not counted (CJK strokes meet as the design has them)
    } cases[] = {
        {{DEJAVU, "Quillbrook"}, 11},
        {{INTER, "Quillbrook"}, 11},
        // A + its ring, Ø with the slash through it united into one.
        {{INTER, "\xc3\x85\xc3\x98"}, 3},
        // The ffi ligature carries the i's dot on the f's hook: o, ffi, c, e.
        {{GARAMOND, "office"}, 4},
        {{WQY, "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c"}, -1},
        // meem-reh, then hah-beh-alef, and beh's dot.
        {{KACST, "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"}, 3},
        {{LOHIT, "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87"}, 1},
        // One line from a chain of installed fonts, each character from the first that has it.
        {{"--font", "DejaVu Sans", "--font", "WenQuanYi Micro Hei", "--font", "KacstOne", "--font",
          "Lohit Devanagari",
          "Quillbrook, \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, "
          "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1, "
          "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d, \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7, "
          "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87, "
          "\xe4\xbd\xa0\xe5\xa5\xbd"},
         -1},
        // Two lines, wrapped and centred, with negative letter spacing pushing glyphs together.
        {{DEJAVU, "Quill brook\nQuill brook", "--width", "40", "--align", "center",
          "--letter-spacing", "-1.5"},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        meshChecked(c.args, c.parts);
    }
}

TEST_F(TextmeshFontsTest, SizeAndDepthAreOutputUnits) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    const Stl small = meshChecked({DEJAVU, "Hxl"}, 3);
    const Stl large = meshChecked({DEJAVU, "Hxl", "--size", "25", "--depth", "3.5"}, 3);
    ASSERT_TRUE(small.ok && large.ok);
    // The default depth is a fifth of the size; the back face lies on z = 0.
    EXPECT_FLOAT_EQ(small.minZ, 0.0f);
    EXPECT_FLOAT_EQ(small.maxZ, 2.0f);
    EXPECT_FLOAT_EQ(large.minZ, 0.0f);
    EXPECT_FLOAT_EQ(large.maxZ, 3.5f);
    // DejaVu Sans's l stands 1556/2048 em on the baseline, the tallest of the three; the em is
    // the size / 0.72, as OpenSCAD's text() makes it.
    EXPECT_NEAR(small.minY, 0.0f, 1e-4);
    EXPECT_NEAR(small.maxY, 10.0f / 0.72f * 1556 / 2048, 0.01f);
    EXPECT_NEAR((large.maxX - large.minX) / (small.maxX - small.minX), 2.5, 1e-3);
    EXPECT_NEAR(volumeOf(large.mesh) / volumeOf(small.mesh), 2.5 * 2.5 * 3.5 / 2.0, 0.01);
}

// Lines broken to a width and aligned: every line within the width, and its ink's left edge,
// centre or right edge where the alignment puts it; start and end follow a right-to-left text.
TEST_F(TextmeshFontsTest, WrappedLinesFollowTheAlignment) {
    const std::string skip = absent({DEJAVU});
    if (!skip.empty()) GTEST_SKIP() << "SKIP: these fonts are not installed:" << skip;
    const std::string text = "one two three four five six seven";  // no descenders
    const Stl whole = meshChecked({DEJAVU, text}, -1);
    ASSERT_TRUE(whole.ok);
    ASSERT_EQ(bandsOf(whole.mesh).size(), 1u);
    const float width = (whole.maxX - whole.minX) / 2.5f;
    const std::string w = std::to_string(width);
    const struct {
        const char* align;
        float Band::*edge;  // the edge the alignment fixes, or null for the centre
        float at;
    } cases[] = {{"left", &Band::left, 0.0f},
                 {"start", &Band::left, 0.0f},
                 {"center", nullptr, width / 2},
                 {"right", &Band::right, width},
                 {"end", &Band::right, width}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        const Stl f = meshChecked({DEJAVU, text, "--width", w, "--align", c.align}, -1);
        const std::vector<Band> bands = bandsOf(f.mesh);
        EXPECT_GE(bands.size(), 3u);
        for (const Band& b : bands) {
            EXPECT_LE(b.right - b.left, width);
            // Side bearings keep the ink within a unit of the pen's edge at size 10.
            const float got = c.edge ? b.*c.edge : (b.left + b.right) / 2;
            EXPECT_NEAR(got, c.at, 1.0f) << b.left << " " << b.right;
        }
    }
    // Hebrew lines (one a line feed starts): start is the right edge, end the left.
    const std::string hebrew =
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\n\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d \xd7\x98\xd7\x95\xd7\x91";
    for (const char* align : {"start", "end"}) {
        SCOPED_TRACE(align);
        const Stl f = meshChecked({DEJAVU, hebrew, "--align", align}, -1);
        const std::vector<Band> bands = bandsOf(f.mesh);
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_LT(bands[0].right - bands[0].left, bands[1].right - bands[1].left);
        if (std::strcmp(align, "start") == 0)
            EXPECT_NEAR(bands[0].right, bands[1].right, 1.0f);
        else
            EXPECT_NEAR(bands[0].left, bands[1].left, 1.0f);
    }
    // Line spacing scales the distance of the baselines.
    const Stl single = meshChecked({DEJAVU, "H\nH"}, 2);
    const Stl doubled = meshChecked({DEJAVU, "H\nH", "--line-spacing", "2"}, 2);
    const float h = 7.29f / 0.72f;  // H at size 10
    EXPECT_NEAR((doubled.maxY - doubled.minY) - h, 2 * ((single.maxY - single.minY) - h), 0.01);
}

// A name picks its face of a collection: WenQuanYi's second face is monospaced, so its "iiii"
// spans three advances of at least half an em, where the proportional face's narrow i's span
// far less.
TEST_F(TextmeshFontsTest, ANamePicksItsFaceOfACollection) {
    if (!exists(WQY)) GTEST_SKIP() << "SKIP: " << WQY << " is not installed";
    const Stl mono = meshChecked({"--font", "WenQuanYi Micro Hei Mono", "iiii"}, 8);
    const Stl sans = meshChecked({"--font", "WenQuanYi Micro Hei", "iiii"}, 8);
    ASSERT_TRUE(mono.ok && sans.ok);
    EXPECT_GT(mono.maxX - mono.minX, 3 * 5.0f);
    EXPECT_LT(sans.maxX - sans.minX, 0.6f * (mono.maxX - mono.minX));
}

TEST_F(TextmeshFontsTest, MissingCharactersAreNamedAndFollowThePolicy) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    const std::string text = "a\xf0\x9d\x84\x9e" "b";  // U+1D11E, which DejaVu Sans lacks
    const std::string stl = dir_ + "/m.stl";
    const ToolRun gap = textmesh({DEJAVU, text, stl});
    ASSERT_EQ(gap.status, 0) << gap.err;
    const std::string named = "textmesh: '\xf0\x9d\x84\x9e' (U+1D11E) has no glyph in this font\n";
    EXPECT_EQ(gap.err, named);
    EXPECT_NE(gap.out.find(", 2 parts"), std::string::npos) << gap.out;
    // The box is the font's .notdef glyph: one more body, a frame with its hole.
    const ToolRun box = textmesh({DEJAVU, text, stl, "--missing=box"});
    ASSERT_EQ(box.status, 0) << box.err;
    EXPECT_EQ(box.err, named);
    EXPECT_NE(box.out.find(", 3 parts"), std::string::npos) << box.out;
    std::remove(stl.c_str());
    const ToolRun fail = textmesh({DEJAVU, text, stl, "--missing=fail"});
    EXPECT_EQ(fail.status, 1);
    EXPECT_EQ(fail.err, named + "textmesh: nothing written: '" + stl +
                            "': TEXT has characters without a glyph (--missing=fail)\n");
    EXPECT_FALSE(exists(stl));
}

TEST_F(TextmeshFontsTest, ObjAnd3mfHoldTheStlsFaces) {
    const std::string skip = absent({WQY});
    if (!skip.empty()) GTEST_SKIP() << "SKIP: these fonts are not installed:" << skip;
    const std::vector<std::string> args = {"--font", "WenQuanYi Micro Hei", "Qb \xe4\xbd\xa0\n"
                                           "\xe5\xa5\xbd"};
    const Stl stl = meshChecked(args, -1);
    ASSERT_TRUE(stl.ok);
    const std::size_t faces = stl.mesh.indices.size() / 3;

    std::vector<std::string> objArgs = args;
    objArgs.push_back(dir_ + "/text.obj");
    const ToolRun o = textmesh(objArgs);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Wavefront OBJ"), std::string::npos);
    const ToolRun a = run("assimp", {"info", dir_ + "/text.obj"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(numberAfter(a.out, "Faces"), static_cast<long>(faces)) << a.out;
    EXPECT_EQ(numberAfter(a.out, "Meshes"), 2);  // an object per line

#ifdef QB_TEXTMESH_3MF
    std::vector<std::string> mfArgs = args;
    mfArgs.push_back(dir_ + "/text.3mf");
    const ToolRun m = textmesh(mfArgs);
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_NE(m.out.find("text.3mf: 3MF, " + std::to_string(faces) + " triangles"),
              std::string::npos)
        << m.out;
    IndexedMesh read;
    int objects = 0;
    ASSERT_TRUE(read3mf(dir_ + "/text.3mf", &read, &objects));
    EXPECT_EQ(objects, 2);  // an object per line
    EXPECT_EQ(read.indices.size() / 3, faces);
    // Indexed by the tool itself: closed through its own shared vertices, no welding needed.
    const MeshEdgeCheck check = meshCheckEdges(read);
    EXPECT_TRUE(meshIsClosed(check)) << check.openEdges << " open";
    EXPECT_NEAR(volumeOf(read), volumeOf(stl.mesh), 1e-3 * volumeOf(stl.mesh));
    // assimp opens it too (a plain ZIP, not lib3mf's ZIP64 records), with the STL's faces.
    const ToolRun am = run("assimp", {"info", dir_ + "/text.3mf"});
    ASSERT_EQ(am.status, 0) << am.out << am.err;
    EXPECT_EQ(numberAfter(am.out, "Faces"), static_cast<long>(faces)) << am.out;
    EXPECT_EQ(numberAfter(am.out, "Meshes"), 2) << am.out;
    // One object for the whole text, on request.
    mfArgs.insert(mfArgs.begin(), {"--3mf-objects", "single"});
    ASSERT_EQ(textmesh(mfArgs).status, 0);
    IndexedMesh single;
    ASSERT_TRUE(read3mf(dir_ + "/text.3mf", &single, &objects));
    EXPECT_EQ(objects, 1);
    EXPECT_EQ(single.indices, read.indices);

    // The vector font's path writes 3MF too, with the faces of its STL.
    const std::string glf = QB_SOURCE_DIR "/fonts/garamond1.glf";
    ASSERT_EQ(textmesh({glf, "Qb", dir_ + "/glf.stl"}).status, 0);
    ASSERT_EQ(textmesh({glf, "Qb", dir_ + "/glf.3mf"}).status, 0);
    const Stl glfStl = readStl(dir_ + "/glf.stl");
    IndexedMesh glfRead;
    ASSERT_TRUE(read3mf(dir_ + "/glf.3mf", &glfRead, &objects));
    EXPECT_EQ(objects, 1);
    EXPECT_EQ(glfRead.indices.size(), glfStl.mesh.indices.size());
    EXPECT_TRUE(meshIsClosed(meshCheckEdges(glfRead)));
#else
    GTEST_SKIP() << "SKIP: textmesh was built without lib3mf (lib3mf-dev), so no 3MF";
#endif
}

TEST_F(TextmeshFontsTest, BadInputFailsWithOneClearLineAndNoFile) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    const std::string out = dir_ + "/out.stl";
    const std::string font = dir_ + "/font.ttf", link = dir_ + "/link.stl";
    {
        const std::string bytes = slurp(DEJAVU);
        std::ofstream(dir_ + "/cut.ttf", std::ios::binary) << bytes.substr(0, 3000);
        std::ofstream(font, std::ios::binary) << bytes;
        std::ofstream(dir_ + "/vector.glf") << "x";
    }
    ASSERT_EQ(symlink(font.c_str(), link.c_str()), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        const char* pattern;
    } cases[] = {
        {{dir_ + "/cut.ttf", "abc", out},
         1,
         "^textmesh: cannot load font: '.*/cut.ttf': a TrueType or OpenType font that cannot be "
         "read: damaged or cut short\n$"},
        {{"--font", "No Such Family Qb", "abc", out},
         1,
         "^textmesh: cannot load font: 'No Such Family Qb': no installed font has this name"},
        {{"--font", dir_ + "/none.ttf", "abc", out},
         1,
         "^textmesh: cannot read font: '.*/none.ttf': no such file\n$"},
        {{font, "abc", link}, 1, "^textmesh: cannot write output: '.*/link.stl': is the input"},
        {{"--font", font, "abc", link}, 1, "^textmesh: cannot write output: '.*/link.stl'"},
        {{DEJAVU, "\xf0\x9d\x84\x9e", out},
         1,
         "^textmesh: nothing to export: '.*DejaVuSans.ttf': no character of TEXT has a glyph in "
         "this font \\('\xf0\x9d\x84\x9e' U\\+1D11E\\)\n$"},
        {{DEJAVU, "abc", out, "--encoding", "CP1251"}, 2, "^textmesh: --encoding is for vector"},
        {{dir_ + "/vector.glf", "abc", out, "--size", "5"},
         2,
         "^textmesh: --size is for TrueType and OpenType fonts, not vector fonts"},
        {{"--font", "DejaVu Sans"}, 2, "usage: textmesh"},
        {{dir_ + "/vector.glf", "--font", "DejaVu Sans", "abc", out},
         2,
         "^textmesh: '.*/vector.glf': a font before --font fonts must be a TrueType or OpenType"},
        {{DEJAVU, "\n \n", out}, 1, "^textmesh: nothing to export: "},
        {{"--font", "", "abc", out}, 2, "^textmesh: --font needs a font name or file\n"},
        {{DEJAVU, "abc", out, "--align", "middle"},
         2,
         "^textmesh: --align 'middle': not left, center, right, start or end\nusage: "},
        {{DEJAVU, "abc", out, "--direction", "up"}, 2, "--direction 'up': not auto, ltr or rtl"},
        {{DEJAVU, "abc", out, "--language", "-x"}, 2, "--language '-x': not a language tag"},
        {{DEJAVU, "abc", out, "--tolerance", "1e-9"}, 2, "^textmesh: --tolerance: finer than"},
        {{DEJAVU, "abc", dir_ + "/out.ply"}, 2, "must end in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ToolRun r = textmesh(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.pattern))) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(exists(out));
    }
    EXPECT_EQ(slurp(font), slurp(DEJAVU));
    const struct {
        const char* option;
        std::vector<const char*> values;
        const char* says;
    } numbers[] = {
        {"--size", {"0", "-1", "nan", "inf", "0.009", "10001", "1e999", "x"},
         "not a number from 0.01 to 10000\n"},
        {"--width", {"0", "-5", "nan", "2e6"}, "not a number above 0 and at most 1000000\n"},
        {"--tolerance", {"0", "-0.1", "nan", "1001"}, "not a number above 0 and at most 1000\n"},
        {"--line-spacing", {"0", "-1", "nan", "101"}, "not a number from 0.01 to 100\n"},
        {"--letter-spacing", {"nan", "-1000.5", "1001", "inf"},
         "not a number from -1000 to 1000\n"},
        {"--depth", {"0", "-2", "nan", "1001"}, "not a number from 0.001 to 1000\n"},
    };
    for (const auto& n : numbers)
        for (const char* value : n.values) {
            SCOPED_TRACE(std::string(n.option) + " " + value);
            const ToolRun r = textmesh({DEJAVU, "abc", out, n.option, value});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find(std::string(n.option) + " '" + value + "': " + n.says),
                      std::string::npos)
                << r.err;
            EXPECT_FALSE(exists(out));
        }
}

TEST_F(TextmeshFontsTest, HelpDocumentsTheTrueTypeOptions) {
    const ToolRun help = textmesh({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--font NAME", "--size S", "--width W", "--align A", "--line-spacing F",
          "--letter-spacing L", "--direction D", "--language TAG", "--tolerance T",
          "--spacing F", "--halign H", "--valign V", "--text-file FILE", "\\n in it starts",
          "OpenSCAD's text(size=)",
          "TrueType, OpenType or collection font", "fallback"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
#ifdef QB_TEXTMESH_3MF
    EXPECT_NE(help.out.find("OUT.3mf"), std::string::npos);
    EXPECT_NE(help.out.find("--3mf-objects O"), std::string::npos);
#endif
}

}  // namespace
