// textmesh's command line for TrueType and OpenType text as a maker uses it beside OpenSCAD's
// text(): the outline box of the same text, font, size, spacing and alignment as OpenSCAD's
// (Debian's openscad, an independent reference); TEXT's escapes; a named, closed object per line
// in OBJ and 3MF; --text-file and texts past the vector fonts' limit; the default tolerance; bad
// input refused in one line with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

#ifdef QB_TEXTMESH_3MF
#include <Model/COM/NMR_DLLInterfaces.h>
#endif

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }
bool installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string LIBERATION = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct Box {
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL, z0 = HUGE_VAL,
           z1 = -HUGE_VAL;
    void add(double x, double y, double z) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        z0 = std::min(z0, z), z1 = std::max(z1, z);
    }
    bool empty() const { return !(x0 <= x1); }
};

// The box of an STL's corners, binary (ours) or text (OpenSCAD's).
Box stlBox(const std::string& path) {
    const std::string bytes = slurp(path);
    Box b;
    if (bytes.compare(0, 5, "solid") == 0) {
        std::istringstream in(bytes);
        for (std::string word; in >> word;)
            if (word == "vertex") {
                double x, y, z;
                if (in >> x >> y >> z) b.add(x, y, z);
            }
        return b;
    }
    IndexedMesh m;
    const ::testing::AssertionResult read = stlReadIndexed(path, &m);
    if (!read) {
        ADD_FAILURE() << read.message();
        return b;
    }
    for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3)
        b.add(m.positions[i], m.positions[i + 1], m.positions[i + 2]);
    return b;
}

// An OBJ file's objects: each "o" group's name and its faces' 1-based indices counted over the
// whole file, as the format has them.
struct ObjObject {
    std::string name;
    std::size_t firstVertex = 0;  // 0-based, over the file
    IndexedMesh mesh;             // the group's own vertices; indices into them
    bool indicesInGroup = true;   // every face names vertices of its own group
};

std::vector<ObjObject> readObj(const std::string& path) {
    std::vector<ObjObject> objects;
    std::istringstream in(slurp(path));
    std::vector<float> all;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "o") {
            ObjObject o;
            o.name = line.substr(2);
            o.firstVertex = all.size() / 3;
            objects.push_back(o);
        } else if (kind == "v" && !objects.empty()) {
            for (float x; words >> x;) {
                all.push_back(x);
                objects.back().mesh.positions.push_back(x);
            }
        } else if (kind == "f" && !objects.empty()) {
            ObjObject& o = objects.back();
            for (long i; words >> i;) {
                const long local = i - 1 - static_cast<long>(o.firstVertex);
                if (local < 0 || local >= static_cast<long>(o.mesh.positions.size() / 3))
                    o.indicesInGroup = false;
                o.mesh.indices.push_back(static_cast<std::uint32_t>(std::max(0L, local)));
            }
        }
    }
    return objects;
}

class TextmeshCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb_textmesh_cli_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + shellQuoted(dir_)).c_str()); }
    ToolRun textmesh(const std::vector<std::string>& args) {
        return runTool(QB_TEXTMESH, args, dir_);
    }
    std::string dir_;
};

// The same text, font and size as OpenSCAD's linear_extrude(2) text(...): every edge of the
// outline box within 1 % of the box's extent, for three fonts at two sizes, every halign and
// valign, a spacing and a trailing space (which OpenSCAD's halign counts).
TEST_F(TextmeshCliTest, OutlineBoxMatchesOpenScadsText) {
    if (!installed("openscad"))
        GTEST_SKIP() << "SKIP: openscad is not installed (bash scripts/deps.sh test)";
    for (const std::string& f : {DEJAVU, LIBERATION, WQY})
        if (!exists(f)) GTEST_SKIP() << "SKIP: " << f << " is not installed";
    const struct {
        const char *font, *text;
        double size;
        const char *halign, *valign;
        double spacing;
    } cases[] = {
        {"DejaVu Sans", "Quillbrook", 10, "left", "baseline", 1},
        {"DejaVu Sans", "AVAWAY To", 3, "center", "center", 1},
        {"DejaVu Sans", "Hello, world ", 5, "right", "top", 0.8},
        {"Liberation Serif", "Quillbrook", 10, "right", "bottom", 1},
        {"Liberation Serif", "gjpqy fix", 2.5, "center", "top", 1.5},
        {"WenQuanYi Micro Hei", "Qb \xe4\xbd\xa0\xe5\xa5\xbd", 8, "left", "center", 1},
        {"WenQuanYi Micro Hei", "Qb", 40, "center", "bottom", 1},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        trace << c.font << " '" << c.text << "' size " << c.size << " " << c.halign << " "
              << c.valign << " spacing " << c.spacing;
        SCOPED_TRACE(trace.str());
        std::ofstream(dir_ + "/text.scad")
            << "linear_extrude(2) text(\"" << c.text << "\", size=" << c.size << ", font=\""
            << c.font << "\", halign=\"" << c.halign << "\", valign=\"" << c.valign
            << "\", spacing=" << c.spacing << ");\n";
        const ToolRun scad = runTool(
            "sh",
            {"-c", "HOME=\"$1\" timeout 120 openscad -o \"$1/scad.stl\" \"$1/text.scad\"", "sh",
             dir_},
            dir_);
        ASSERT_EQ(scad.status, 0) << scad.err;
        std::ostringstream size, spacing;
        size << c.size;
        spacing << c.spacing;
        const ToolRun ours =
            textmesh({"--font", c.font, "--size", size.str(), "--depth", "2", "--halign",
                      c.halign, "--valign", c.valign, "--spacing", spacing.str(), c.text,
                      dir_ + "/ours.stl"});
        ASSERT_EQ(ours.status, 0) << ours.err;
        const Box a = stlBox(dir_ + "/scad.stl"), b = stlBox(dir_ + "/ours.stl");
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        const double w = a.x1 - a.x0, h = a.y1 - a.y0;
        EXPECT_NEAR(b.x0, a.x0, 0.01 * w);
        EXPECT_NEAR(b.x1, a.x1, 0.01 * w);
        EXPECT_NEAR(b.y0, a.y0, 0.01 * h);
        EXPECT_NEAR(b.y1, a.y1, 0.01 * h);
        EXPECT_FLOAT_EQ(static_cast<float>(b.z0), 0.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(b.z1), 2.0f);
    }
}

// --spacing is a factor on every advance: the ink of "iiii" widens by the same step for each
// step of the factor (three advances of it), whatever the factor.
TEST_F(TextmeshCliTest, SpacingScalesTheAdvances) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    double width[3];
    for (int s = 0; s < 3; ++s) {
        const ToolRun r = textmesh({DEJAVU, "iiii", "--spacing", std::to_string(s + 1),
                                    dir_ + "/i.stl"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Box b = stlBox(dir_ + "/i.stl");
        width[s] = b.x1 - b.x0;
    }
    // DejaVu Sans's i advances 569/2048 em; OpenSCAD's layout takes 1000/1024 of it.
    const double advance = 10 / 0.72 * 569.0 / 2048 * 1000 / 1024;
    EXPECT_NEAR(width[1] - width[0], 3 * advance, 1e-3);
    EXPECT_NEAR(width[2] - width[1], 3 * advance, 1e-3);
}

// TEXT's escapes: \n starts a line as a line feed does, \\ is one backslash (so "\\n" is a
// backslash and an n on one line), any other backslash stays; each line that draws is an OBJ
// object named by its text, its faces indexed over the file and closed on their own.
TEST_F(TextmeshCliTest, EscapesMakeLinesAndEachLineIsANamedClosedObject) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    const std::string longLine(50, 'x');
    const struct {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"Quillbrook\\n\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, 3D",
         {"Quillbrook", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, 3D"}},
        {"one\ntwo\\nthree", {"one", "two", "three"}},
        {"a\\\\nb", {"a\\nb"}},
        {"C:\\temp\\", {"C:\\temp\\"}},
        {"  top \\n \\n\tbottom", {"top", "bottom"}},  // a line of spaces draws nothing
        {longLine + "\\nend", {std::string(40, 'x') + "\xe2\x80\xa6", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string obj = dir_ + "/text.obj";
        const ToolRun r = textmesh({DEJAVU, c.text, obj});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<ObjObject> objects = readObj(obj);
        ASSERT_EQ(objects.size(), c.names.size());
        double previousTop = HUGE_VAL;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i].name, c.names[i]);
            EXPECT_TRUE(objects[i].indicesInGroup);
            const MeshEdgeCheck check = meshCheckEdges(objects[i].mesh);
            EXPECT_TRUE(meshIsClosed(check)) << objects[i].name << ": " << check.openEdges
                                             << " open edges";
            // Lines run downwards.
            float top = -1e30f;
            for (std::size_t k = 1; k < objects[i].mesh.positions.size(); k += 3)
                top = std::max(top, objects[i].mesh.positions[k]);
            EXPECT_LT(top, previousTop);
            previousTop = top;
        }
    }
}

#ifdef QB_TEXTMESH_3MF
// The 3MF's mesh objects, read back with lib3mf: names and triangle counts.
bool read3mfObjects(const std::string& path, std::vector<std::string>* names,
                    std::vector<unsigned long>* triangles) {
    using namespace NMR;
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
        ok = lib3mf_resourceiterator_getcurrent(it, &object) == LIB3MF_OK;
        if (!ok) break;
        char name[256] = {};
        ULONG needed = 0;
        DWORD count = 0;
        ok = lib3mf_object_getnameutf8(object, name, sizeof name, &needed) == LIB3MF_OK &&
             lib3mf_meshobject_gettrianglecount(object, &count) == LIB3MF_OK;
        names->push_back(name);
        triangles->push_back(count);
        lib3mf_release(object);
    }
    if (it) lib3mf_release(it);
    if (reader) lib3mf_release(reader);
    if (model) lib3mf_release(model);
    return ok;
}
#endif

// One object per line in the OBJ and the 3MF, the same faces as the STL's, by assimp's count
// too; --3mf-objects single makes one object of them.
TEST_F(TextmeshCliTest, ObjectsPerLineInEveryFormat) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    const std::string text = "Quillbrook\\n\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, 3D";
    ASSERT_EQ(textmesh({"--font", "DejaVu Sans", text, dir_ + "/t.stl"}).status, 0);
    ASSERT_EQ(textmesh({"--font", "DejaVu Sans", text, dir_ + "/t.obj"}).status, 0);
    IndexedMesh stl;
    ASSERT_TRUE(stlReadIndexed(dir_ + "/t.stl", &stl));
    const std::uint32_t stlFaces = static_cast<std::uint32_t>(stl.indices.size() / 3);
    std::size_t objFaces = 0;
    const std::vector<ObjObject> obj = readObj(dir_ + "/t.obj");
    ASSERT_EQ(obj.size(), 2u);
    for (const ObjObject& o : obj) objFaces += o.mesh.indices.size() / 3;
    EXPECT_EQ(objFaces, stlFaces);
    std::vector<std::string> files = {dir_ + "/t.stl", dir_ + "/t.obj"};
#ifdef QB_TEXTMESH_3MF
    ASSERT_EQ(textmesh({"--font", "DejaVu Sans", text, dir_ + "/t.3mf"}).status, 0);
    std::vector<std::string> names;
    std::vector<unsigned long> triangles;
    ASSERT_TRUE(read3mfObjects(dir_ + "/t.3mf", &names, &triangles));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], obj[0].name);
    EXPECT_EQ(names[1], obj[1].name);
    EXPECT_EQ(triangles[0], obj[0].mesh.indices.size() / 3);
    EXPECT_EQ(triangles[1], obj[1].mesh.indices.size() / 3);
    files.push_back(dir_ + "/t.3mf");
    ASSERT_EQ(textmesh({"--font", "DejaVu Sans", "--3mf-objects", "single", text,
                        dir_ + "/one.3mf"})
                  .status,
              0);
    names.clear();
    triangles.clear();
    ASSERT_TRUE(read3mfObjects(dir_ + "/one.3mf", &names, &triangles));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "Quillbrook");
    EXPECT_EQ(triangles[0], stlFaces);
#endif
    if (!installed("assimp"))
        GTEST_SKIP() << "SKIP: assimp is not installed (assimp-utils; bash scripts/deps.sh test)";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ToolRun a = runTool("assimp", {"info", file}, dir_);
        ASSERT_EQ(a.status, 0) << a.out << a.err;
        const std::size_t at = a.out.find("\nFaces:");
        ASSERT_NE(at, std::string::npos) << a.out;
        EXPECT_EQ(std::strtoul(a.out.c_str() + at + 7, nullptr, 10), stlFaces);
    }
}

// --text-file: far past the 1000 bytes a vector font takes, its line feeds as lines, its last
// one dropped; the default tolerance is 0.01 mm.
TEST_F(TextmeshCliTest, TextFileAndDefaultTolerance) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    std::string text;
    for (int line = 0; line < 30; ++line) text += "The quick brown fox jumps over the dog.\n";
    ASSERT_GT(text.size(), 1000u);
    std::ofstream(dir_ + "/text.txt") << text;
    const ToolRun r =
        textmesh({"--font", DEJAVU, "--size", "3", "--text-file", dir_ + "/text.txt",
                  dir_ + "/page.obj"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readObj(dir_ + "/page.obj").size(), 30u);

    ASSERT_EQ(textmesh({DEJAVU, "Qo", dir_ + "/default.stl"}).status, 0);
    ASSERT_EQ(textmesh({DEJAVU, "Qo", "--tolerance", "0.01", dir_ + "/fine.stl"}).status, 0);
    ASSERT_EQ(textmesh({DEJAVU, "Qo", "--tolerance", "0.1", dir_ + "/coarse.stl"}).status, 0);
    EXPECT_EQ(slurp(dir_ + "/default.stl"), slurp(dir_ + "/fine.stl"));
    EXPECT_GT(slurp(dir_ + "/default.stl").size(), slurp(dir_ + "/coarse.stl").size());
}

// A text so large that single precision holds it only on a grid coarser than the tolerance is
// still made, and says so; an ordinary one says nothing.
TEST_F(TextmeshCliTest, TextBeyondTheToleranceOfSinglePrecisionSaysSo) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    const ToolRun far = textmesh({"--font", DEJAVU, "--size", "10000", "HHHHH", dir_ + "/far.stl"});
    ASSERT_EQ(far.status, 0) << far.err;
    EXPECT_NE(far.err.find("single precision holds its points only to 0.016 mm, coarser than "
                           "the tolerance 0.01 mm"),
              std::string::npos)
        << far.err;
    const ToolRun fine = textmesh({"--font", DEJAVU, "--size", "10000", "--tolerance", "0.1",
                                   "HHHHH", dir_ + "/fine.stl"});
    ASSERT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
    const ToolRun near = textmesh({"--font", DEJAVU, "HHHHH", dir_ + "/near.stl"});
    ASSERT_EQ(near.status, 0) << near.err;
    EXPECT_EQ(near.err, "");
}

// Bad input: one line each with the tools' exit status, nothing written.
TEST_F(TextmeshCliTest, BadInputFailsInOneLineAndWritesNothing) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    const std::string out = dir_ + "/out.stl";
    std::ofstream(dir_ + "/empty.txt") << "\n";
    std::ofstream(dir_ + "/latin1.txt") << "caf\xe9";
    std::ofstream(dir_ + "/huge.txt") << std::string((1u << 20) + 1, 'a');
    std::ofstream(dir_ + "/ok.txt") << "abc";
    {
        std::ofstream page(dir_ + "/page.txt");  // 1 MiB of words: a mesh past the limit
        for (std::size_t n = 0; n < (1u << 20); n += 16) page << "Quillbrook text\n";
    }
    const struct {
        std::vector<std::string> args;
        int status;
        const char* pattern;
    } cases[] = {
        {{"--font", "Dejavu Sanz", "abc", out},
         1,
         "^textmesh: cannot load font: 'Dejavu Sanz': no installed font has this name; did you "
         "mean \"DejaVu Sans\"[^\n]*\\? \\(fc-list lists them\\)\n$"},
        {{"--font", "Qwxyzzy Plonk", "abc", out},
         1,
         "^textmesh: cannot load font: 'Qwxyzzy Plonk': no installed font has this name "
         "\\(fontconfig's nearest is \"[^\"]+\"; fc-list lists them\\)\n$"},
        {{"--font", "DejaVu Sans:bolld", "abc", out},
         1,
         "^textmesh: cannot load font: 'DejaVu Sans:bolld': 'bolld' is not a style fontconfig "
         "knows; did you mean 'bold'\\?\n$"},
        {{"--font", "DejaVu Sans:style=Bolt", "abc", out},
         1,
         "^textmesh: cannot load font: 'DejaVu Sans:style=Bolt': no installed \"DejaVu Sans\" "
         "has the style \"Bolt\"; its styles: Bold, [^\n]*Book[^\n]*\n$"},
        {{"--font", "DejaVu Sans:colour=red", "abc", out},
         1,
         "^textmesh: cannot load font: 'DejaVu Sans:colour=red': 'colour' is not a property "
         "fontconfig knows"},
        {{"--font", DEJAVU, "--font", DEJAVU, "\xe4\xbd\xa0\xe5\xa5\xbd", out},
         1,
         "^textmesh: nothing to export: '.*DejaVuSans.ttf': no character of TEXT has a glyph "
         "in any of these fonts \\('\xe4\xbd\xa0' U\\+4F60, '\xe5\xa5\xbd' U\\+597D\\)\n$"},
        {{DEJAVU, "abc", out, "--spacing", "0"}, 2, "^textmesh: --spacing '0': not a number "
                                                    "from 0.01 to 100\nusage: "},
        {{DEJAVU, "abc", out, "--spacing", "101"}, 2, "^textmesh: --spacing '101': not a"},
        {{DEJAVU, "abc", out, "--spacing", "nan"}, 2, "^textmesh: --spacing 'nan': not a"},
        {{DEJAVU, "abc", out, "--halign", "middle"},
         2,
         "^textmesh: --halign 'middle': not left, center or right\nusage: "},
        {{DEJAVU, "abc", out, "--valign", "up"},
         2,
         "^textmesh: --valign 'up': not top, center, baseline or bottom\nusage: "},
        {{DEJAVU, "abc", out, "--3mf-objects", "all"},
         2,
         "^textmesh: --3mf-objects 'all': not line or single\nusage: "},
        {{DEJAVU, "abc", out, "--3mf-objects", "single"},
         2,
         "^textmesh: --3mf-objects is for 3MF output \\(OUT.3mf\\)\nusage: "},
        {{DEJAVU, "--text-file", dir_ + "/none.txt", out},
         1,
         "^textmesh: cannot read text: '.*/none.txt': no such file\n$"},
        {{DEJAVU, "--text-file", dir_ + "/empty.txt", out},
         1,
         "^textmesh: cannot read text: '.*/empty.txt': is empty\n$"},
        {{DEJAVU, "--text-file", dir_ + "/latin1.txt", out},
         1,
         "^textmesh: cannot read text: '.*/latin1.txt': the text is not valid UTF-8 "
         "\\(byte 4\\)\n$"},
        {{DEJAVU, "--text-file", dir_ + "/huge.txt", out},
         1,
         "^textmesh: cannot read text: '.*/huge.txt': longer than 1048576 bytes\n$"},
        {{DEJAVU, "--text-file", dir_ + "/page.txt", out},
         1,
         "^textmesh: no mesh from the text engine: '.*DejaVuSans.ttf': too many triangles; a "
         "coarser --tolerance or a shorter TEXT makes fewer\n$"},
        {{DEJAVU, "--text-file", dir_ + "/ok.txt", "abc", out}, 2, "^textmesh: too many"},
        {{DEJAVU, "--text-file", dir_ + "/ok.txt", dir_ + "/ok.txt"},
         2,
         "must end in "},
        {{QB_SOURCE_DIR "/fonts/garamond1.glf", "--text-file", dir_ + "/ok.txt", out},
         2,
         "^textmesh: --text-file is for TrueType and OpenType fonts, not vector fonts"},
        {{QB_SOURCE_DIR "/fonts/garamond1.glf", "abc", out, "--halign", "center"},
         2,
         "^textmesh: --halign is for TrueType and OpenType fonts"},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += (a.size() > 40 ? a.substr(0, 40) : a) + " ";
        SCOPED_TRACE(trace);
        const ToolRun r = textmesh(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.pattern))) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(exists(out));
    }
    // Nothing but what the test made is left in its folder.
    const ToolRun ls = runTool("ls", {"-A", dir_}, dir_);
    EXPECT_EQ(ls.out, "empty.txt\nhuge.txt\nlatin1.txt\nok.txt\npage.txt\nstderr\nstdout\n");
}

}  // namespace
