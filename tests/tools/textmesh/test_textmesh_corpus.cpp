// textmesh over the text engine's whole font corpus, as a maker would print it. Every character
// of each face (a sample of the CJK face), and the Devanagari and Arabic clusters whose glyphs
// only shaping reaches, meshed alone by the tool's own function, plain and with each finish
// (outset, bevel, rounding, plate with a hole, engraving, a cylinder, and combinations): each
// mesh closed by our edge check, and the meshes side by side in STL files that Debian's admesh
// finds clean, with the parts and facets we count. Through the tool itself: a pangram per face
// and a three-line centred paragraph per script, as STL (edge check and admesh), OBJ and 3MF
// (imported by assimp with the STL's faces). A face and a face's finishes are ctest shards of
// their own, each printing a table row per pass; a face that is not installed is skipped.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "mesh_bands.h"
#include "mesh_repair.h"
#include "mesh_write.h"
#include "test_platform.h"
#include "mesh_wrap.h"
#include "stl_read.h"
#include "text_shape.h"
#include "tool_run.h"
#include "ttf_text.h"

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string utf8(std::uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string codePoint(std::uint32_t c) {
    char s[16];
    std::snprintf(s, sizeof s, "U+%04X", static_cast<unsigned>(c));
    return s;
}

// Unicode's default-ignorable code points: shaping hides them even where the font draws them
// (a soft hyphen, the joiners, the direction marks).
bool defaultIgnorable(std::uint32_t c) {
    static const std::uint32_t ranges[][2] = {
        {0x00AD, 0x00AD},  {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x17B4, 0x17B5},  {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F},  {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0},  {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF}};
    for (const auto& r : ranges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

// Every `step`-th character of a face's character map, and whether FreeType finds an outline
// with contours for it.
struct Character {
    std::uint32_t code;
    bool inked;
};

std::vector<Character> charactersOf(const std::string& file, unsigned step) {
    std::vector<Character> out;
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) return out;
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        FT_UInt gid;
        unsigned k = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0;
             c = FT_Get_Next_Char(face, c, &gid)) {
            if (k++ % step != 0) continue;
            const bool inked =
                FT_Load_Glyph(face, gid,
                              FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                face->glyph->outline.n_contours > 0;
            out.push_back({static_cast<std::uint32_t>(c), inked});
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

double volumeOf(const IndexedMesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const float* a = &m.positions[3 * m.indices[i]];
        const float* b = &m.positions[3 * m.indices[i + 1]];
        const float* c = &m.positions[3 * m.indices[i + 2]];
        v += a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
             a[1] * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
             a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    return v / 6.0;
}

std::string edgeFindings(const MeshEdgeCheck& c) {
    std::string s;
    const struct {
        std::size_t n;
        const char* what;
    } items[] = {{c.openEdges, "open edges"},
                 {c.overusedEdges, "overused edges"},
                 {c.misorientedEdges, "misoriented edges"},
                 {c.degenerateFaces, "degenerate faces"},
                 {c.badIndexes, "bad indexes"},
                 {c.inwardParts, "inward parts"}};
    for (const auto& i : items)
        if (i.n) s += (s.empty() ? "" : ", ") + std::to_string(i.n) + " " + i.what;
    return s;
}

// A binary STL of many solids, written as they come; each facet's normal from its corners as
// written, so that admesh has no normal to fix unless a facet is really turned.
class StlStream {
  public:
    explicit StlStream(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {
        const char header[80] = "textmesh corpus";
        if (f_) std::fwrite(header, 1, sizeof header, f_), std::fwrite(&facets_, 4, 1, f_);
    }
    ~StlStream() {
        if (f_) std::fclose(f_);
    }
    // Whether moving the mesh by (dx, dy) leaves it as admesh sees it: its distinct points still
    // distinct in float, and each facet's normal taken from float differences (as admesh takes
    // it) where it was. A sliver's normal turns when rounding far from the origin moves a
    // corner by a float step.
    static bool movesFaithfully(const IndexedMesh& m, double dx, double dy) {
        std::set<std::tuple<float, float, float>> here, there;
        for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3) {
            const float* p = &m.positions[i];
            here.emplace(p[0], p[1], p[2]);
            there.emplace(static_cast<float>(p[0] + dx), static_cast<float>(p[1] + dy), p[2]);
        }
        if (here.size() != there.size()) return false;
        auto normal = [](const float c[9], float n[3]) {
            const float u[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
            const float v[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
            const double x = double(u[1]) * v[2] - double(u[2]) * v[1];
            const double y = double(u[2]) * v[0] - double(u[0]) * v[2];
            const double z = double(u[0]) * v[1] - double(u[1]) * v[0];
            const double len = std::sqrt(x * x + y * y + z * z);
            n[0] = len > 0 ? static_cast<float>(x / len) : 0.0f;
            n[1] = len > 0 ? static_cast<float>(y / len) : 0.0f;
            n[2] = len > 0 ? static_cast<float>(z / len) : 0.0f;
        };
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            float c[9], moved[9], a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                const float* p = &m.positions[3 * m.indices[i + k]];
                c[3 * k] = p[0], c[3 * k + 1] = p[1], c[3 * k + 2] = p[2];
                moved[3 * k] = static_cast<float>(p[0] + dx);
                moved[3 * k + 1] = static_cast<float>(p[1] + dy);
                moved[3 * k + 2] = p[2];
            }
            normal(c, a);
            normal(moved, b);
            for (int k = 0; k < 3; ++k)
                if (std::fabs(a[k] - b[k]) > 1e-4f) return false;
        }
        return true;
    }
    void add(const IndexedMesh& m, double dx, double dy) {
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            float rec[12];
            for (int k = 0; k < 3; ++k) {
                const float* p = &m.positions[3 * m.indices[i + k]];
                rec[3 + 3 * k] = static_cast<float>(p[0] + dx);
                rec[4 + 3 * k] = static_cast<float>(p[1] + dy);
                rec[5 + 3 * k] = p[2];
            }
            const double u[3] = {double(rec[6]) - rec[3], double(rec[7]) - rec[4],
                                 double(rec[8]) - rec[5]};
            const double v[3] = {double(rec[9]) - rec[3], double(rec[10]) - rec[4],
                                 double(rec[11]) - rec[5]};
            double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k) rec[k] = len > 0 ? static_cast<float>(n[k] / len) : 0.0f;
            const std::uint16_t attribute = 0;
            if (f_) std::fwrite(rec, 4, 12, f_), std::fwrite(&attribute, 2, 1, f_);
            ++facets_;
        }
    }
    bool close() {
        if (!f_) return false;
        const bool ok = std::fseek(f_, 80, SEEK_SET) == 0 && std::fwrite(&facets_, 4, 1, f_) == 1;
        const bool closed = std::fclose(f_) == 0;
        f_ = nullptr;
        return ok && closed;
    }
    std::uint32_t facets() const { return facets_; }

  private:
    std::string path_;
    FILE* f_;
    std::uint32_t facets_ = 0;
};

long numberAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const std::size_t p = report.find(':', at + label.size());
    if (p == std::string::npos) return -1;
    return std::strtol(report.c_str() + p + 1, nullptr, 10);
}

// admesh's report on an STL: what it counted and everything it would have had to repair;
// reports of several files add up.
const char* const ADMESH_REPAIRS[] = {"Total disconnected facets",
                                      "Degenerate facets",
                                      "Edges fixed",
                                      "Facets removed",
                                      "Facets added",
                                      "Facets reversed",
                                      "Backwards edges",
                                      "Normals fixed"};
constexpr std::size_t ADMESH_REPAIR_COUNT = sizeof ADMESH_REPAIRS / sizeof ADMESH_REPAIRS[0];

struct Admesh {
    std::string problem;  // admesh did not run or said something we cannot read
    long facets = 0, parts = 0;
    double volume = 0;
    long repairs[ADMESH_REPAIR_COUNT] = {};

    void add(const Admesh& o) {
        if (problem.empty()) problem = o.problem;
        facets += o.facets;
        parts += o.parts;
        volume += o.volume;
        for (std::size_t i = 0; i < ADMESH_REPAIR_COUNT; ++i) repairs[i] += o.repairs[i];
    }
    // "" when every repair count is zero.
    std::string findings() const {
        std::string s;
        for (std::size_t i = 0; i < ADMESH_REPAIR_COUNT; ++i)
            if (repairs[i] != 0)
                s += (s.empty() ? "" : ", ") + std::string(ADMESH_REPAIRS[i]) + " " +
                     std::to_string(repairs[i]);
        return s;
    }
};

Admesh admesh(const std::string& path, const std::string& dir) {
    Admesh a;
    const ToolRun r = runTool("admesh", {path}, dir);
    if (r.status != 0) {
        a.problem = "admesh failed (" + std::to_string(r.status) + "): " + r.err;
        return a;
    }
    a.facets = numberAfter(r.out, "Number of facets");
    a.parts = numberAfter(r.out, "Number of parts");
    const std::size_t v = r.out.find("Volume   :");
    if (a.facets < 0 || a.parts < 0 || v == std::string::npos) {
        a.problem = "an admesh report we cannot read:\n" + r.out;
        return a;
    }
    a.volume = std::strtod(r.out.c_str() + v + 10, nullptr);
    for (std::size_t i = 0; i < ADMESH_REPAIR_COUNT; ++i) {
        a.repairs[i] = numberAfter(r.out, ADMESH_REPAIRS[i]);
        if (a.repairs[i] < 0) a.problem = "no " + std::string(ADMESH_REPAIRS[i]) + " in:\n" + r.out;
    }
    return a;
}

bool haveProgram(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// An instrumented build (the sanitizers' stage runs every test one after another, each a few
// times slower) checks every THINNING-th character and cluster; the plain build checks them all.
constexpr unsigned THINNING = QB_UNDER_ASAN ? 8 : 1;

// The faces of the text engine's corpus (its mesh and fidelity tests), each with a pangram.
struct Face {
    const char* name;  // the test's and the shard's name
    const char* file;
    unsigned step;  // every character, or every step-th of a large face
    const char* pangram;
};

// The pangrams are UTF-8 as written here.
const Face FACES[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 1,
     "The quick brown fox jumps over the lazy dog"},
    {"DejaVuSerifBold", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 1,
     "Съешь же ещё этих мягких французских булок, да выпей чаю"},
    {"LiberationSans", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 1,
     "Portez ce vieux whisky au juge blond qui fume"},
    {"LiberationSerifItalic", "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf", 1,
     "Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich"},
    {"EBGaramond", "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", 1,
     "Sphinx of black quartz, judge my vow: office affluence"},
    {"WenQuanYiMicroHei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 5,
     "天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。"},
    {"KacstOne", "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf", 1,
     "نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر ومغلف بجلد أزرق"},
    {"LohitDevanagari", "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", 1,
     "ऋषियों को सताने वाले दुष्ट राक्षसों के राजा रावण का सर्वनाश करने वाले विष्णुवतार भगवान श्रीराम"},
    {"InterVariable", "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", 1,
     "Pack my box with five dozen liquor jugs — ÅØ ½ fi"},
};

void PrintTo(const Face& face, std::ostream* os) { *os << face.name; }

// The text every single-character export uses: 10 mm to the em, 2 mm deep, curves within
// 0.01 mm, as a print wants them.
TtfTextOptions printOptions(const std::string& file) {
    TtfTextOptions o;
    o.fonts = {{file, true}};
    o.size = 10.0f;
    o.depth = 2.0f;
    o.tolerance = 0.01f;
    return o;
}

// A folder of the test's own under $TMPDIR, removed with everything in it.
struct Scratch {
    std::string dir;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/qb_textmesh_corpus_XXXXXX";
        if (mkdtemp(&pattern[0])) dir = pattern;
    }
    ~Scratch() {
        if (!dir.empty()) std::system(("rm -rf " + shellQuoted(dir)).c_str());
    }
};

// The text through the tool into STL, OBJ and 3MF: the STL closed by our edge check and clean
// by admesh with the tool's faces and parts, the OBJ and the 3MF imported by assimp with the
// STL's faces and one mesh per line of the text (or one for all, as a plate makes it). Returns the
// STL's mesh (empty on failure).
IndexedMesh exportChecked(const std::vector<std::string>& args, const std::string& text,
                          const std::string& dir, bool oneObject = false) {
    IndexedMesh stl;
    const long objects = oneObject ? 1 : 1 + std::count(text.begin(), text.end(), '\n');
    auto textmesh = [&](const std::string& out) {
        std::vector<std::string> a = args;
        a.push_back(text);
        a.push_back(out);
        return runTool(QB_TEXTMESH, a, dir);
    };
    const ToolRun s = textmesh(dir + "/text.stl");
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.err, "");
    if (s.status != 0) {
        ADD_FAILURE() << "no STL to read";
        return IndexedMesh{};
    }
    const ::testing::AssertionResult read = stlReadIndexed(dir + "/text.stl", &stl);
    if (!read) {
        ADD_FAILURE() << "no STL to read: " << read.message();
        return IndexedMesh{};
    }
    const MeshEdgeCheck check = meshCheckEdges(stl);
    EXPECT_TRUE(meshIsClosed(check)) << edgeFindings(check);
    EXPECT_GT(volumeOf(stl), 0.0);
    EXPECT_NE(s.out.find(", " + std::to_string(check.parts) + " parts\n"), std::string::npos)
        << s.out;
    if (haveProgram("admesh")) {
        const Admesh a = admesh(dir + "/text.stl", dir);
        EXPECT_EQ(a.problem, "");
        EXPECT_EQ(a.findings(), "");
        EXPECT_EQ(a.facets, static_cast<long>(check.faces));
        EXPECT_EQ(a.parts, static_cast<long>(check.parts));
        EXPECT_GT(a.volume, 0.0);
    }
    const bool withAssimp = haveProgram("assimp");
    if (!withAssimp)
        std::printf("SKIP: assimp is not installed (assimp-utils); the OBJ and 3MF go unread\n");
    std::vector<std::string> formats = {"obj"};
#ifdef QB_TEXTMESH_3MF
    formats.push_back("3mf");
#endif
    for (const std::string& format : formats) {
        SCOPED_TRACE(format);
        const std::string out = dir + "/text." + format;
        const ToolRun r = textmesh(out);
        EXPECT_EQ(r.status, 0) << r.err;
        if (r.status != 0 || !withAssimp) continue;
        const ToolRun a = runTool("assimp", {"info", out}, dir);
        EXPECT_EQ(a.status, 0) << a.out << a.err;
        EXPECT_EQ(numberAfter(a.out, "Faces"), static_cast<long>(check.faces)) << a.out;
        EXPECT_EQ(numberAfter(a.out, "Meshes"), objects) << a.out;
    }
    return stl;
}

class Corpus : public ::testing::TestWithParam<Face> {
  protected:
    void SetUp() override { ASSERT_FALSE(scratch_.dir.empty()); }
    Scratch scratch_;
    const std::string& dir_ = scratch_.dir;
};

std::string faceName(const ::testing::TestParamInfo<Face>& info) { return info.param.name; }

// One text to export alone: a character, or a cluster shaping makes one glyph or a joined run
// of them; `label` names it in a failure.
struct Sample {
    std::string text, label;
    bool mayBeEmpty;  // nothing to draw is right for it (a space, a hidden character)
};

// A finish for every sample of a shard: the tool's own, and a bend around a cylinder after it.
struct Finishing {
    const char* name;  // "" for plain extrusions
    TextFinish finish;
    double wrap;     // the cylinder's radius; 0: flat
    unsigned every;  // a sample: every n-th of the face's characters
};

// Exports each sample through the tool's function, finished as `finishing` asks, and checks each
// solid closed and outward; the solids go side by side into STL files that admesh must find
// clean with the facets and parts we count (a file it faults is read again mesh by mesh, to name
// the meshes). A bevel or rounding may be refused for a sample
// whose every stroke it would erase (the tool's answer to a bevel wider than the text's
// strokes); those are counted and named. Prints the table row `row` and names every sample
// that failed.
void exportEach(const std::vector<Sample>& samples, TtfTextOptions options,
                const Finishing& finishing, const std::string& dir, const std::string& row) {
    options.finish = finishing.finish;
    const bool mayRefuse = finishing.finish.bevelWidth > 0.0;
    const bool withAdmesh = haveProgram("admesh");
    if (!withAdmesh) std::printf("SKIP: admesh is not installed; the edge check alone runs\n");
    // Solids placed in rows from the top left of a square of 128 mm about the origin, 2 mm apart,
    // so that no two touch and float coordinates stay small; a full square is one STL for admesh.
    const double side = 128.0, gap = 0.2 * options.size;
    double penX = 0, penY = 0, rowHeight = 0;
    const std::string path = dir + "/corpus.stl";
    std::unique_ptr<StlStream> stl(new StlStream(path));
    Admesh a;
    // admesh on one mesh as the tool writes it; what it finds there is named.
    std::vector<std::string> admeshNamed;
    auto alone = [&](const IndexedMesh& mesh, const std::string& label) {
        const std::string lone = dir + "/alone.stl";
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(meshWriteStl(mesh, &bytes));
        FILE* f = std::fopen(lone.c_str(), "wb");
        EXPECT_TRUE(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
        if (f) std::fclose(f);
        const Admesh found = admesh(lone, dir);
        if (!found.findings().empty()) admeshNamed.push_back(label + ": " + found.findings());
        return found;
    };
    // The square's meshes, to name those admesh finds fault with.
    std::vector<std::pair<std::string, IndexedMesh>> square;
    auto flush = [&]() {
        EXPECT_TRUE(stl->close());
        if (withAdmesh && stl->facets() > 0) {
            const Admesh found = admesh(path, dir);
            a.add(found);
            if (!found.findings().empty())
                for (const auto& m : square) alone(m.second, m.first);
        }
        square.clear();
        stl.reset(new StlStream(path));
    };

    std::size_t drawn = 0, blank = 0, closed = 0, faces = 0, parts = 0;
    double volume = 0;
    std::vector<std::string> failures, refused, aloneLabels;
    for (const Sample& sample : samples) {
        std::vector<MeshObject> objects;
        const TtfTextOutcome outcome = ttfTextMesh(options, sample.text, &objects);
        if (outcome.result == TtfTextResult::noGlyph) {
            ++blank;
            if (!sample.mayBeEmpty) failures.push_back(sample.label + ": the export is empty");
            continue;
        }
        if (outcome.result == TtfTextResult::unfinished && mayRefuse) {
            refused.push_back(sample.label);
            continue;
        }
        if (outcome.result != TtfTextResult::ok) {
            failures.push_back(sample.label + ": not exported: " + outcome.reason);
            continue;
        }
        ++drawn;
        if (objects.size() != 1) {
            failures.push_back(sample.label + ": " + std::to_string(objects.size()) +
                               " objects for one line");
            continue;
        }
        IndexedMesh& mesh = objects[0].mesh;
        if (finishing.wrap > 0.0) {
            const MeshWrapOutcome bent = meshWrap(mesh, finishing.wrap, options.tolerance, &mesh);
            if (bent.result != MeshWrapResult::ok) {
                failures.push_back(sample.label + ": not bent around the cylinder (" +
                                   std::to_string(static_cast<int>(bent.result)) + ")");
                continue;
            }
        }
        const MeshEdgeCheck check = meshCheckEdges(mesh);
        if (!meshIsClosed(check)) {
            failures.push_back(sample.label + ": " + edgeFindings(check));
            continue;
        }
        ++closed;
        faces += check.faces;
        parts += check.parts;
        volume += volumeOf(mesh);
        float x0 = HUGE_VALF, x1 = -HUGE_VALF, y0 = HUGE_VALF, y1 = -HUGE_VALF;
        for (std::size_t i = 0; i < mesh.positions.size(); i += 3) {
            x0 = std::min(x0, mesh.positions[i]);
            x1 = std::max(x1, mesh.positions[i]);
            y0 = std::min(y0, mesh.positions[i + 1]);
            y1 = std::max(y1, mesh.positions[i + 1]);
        }
        if (penX > 0 && penX + (x1 - x0) > side) {
            penX = 0;
            penY += rowHeight + gap;
            rowHeight = 0;
        }
        if (penY > 0 && penY + (y1 - y0) > side) {
            flush();
            penX = penY = rowHeight = 0;
        }
        const double dx = penX - x0 - side / 2, dy = side / 2 - penY - y1;
        if (!withAdmesh || StlStream::movesFaithfully(mesh, dx, dy)) {
            stl->add(mesh, dx, dy);
            if (withAdmesh) square.emplace_back(sample.label, std::move(mesh));
        } else {
            // Too fine to move: admesh reads this one where the tool put it.
            a.add(alone(mesh, sample.label));
            aloneLabels.push_back(sample.label);
        }
        penX += (x1 - x0) + gap;
        rowHeight = std::max(rowHeight, static_cast<double>(y1 - y0));
    }
    flush();
    if (withAdmesh) {
        EXPECT_EQ(a.problem, "");
        EXPECT_EQ(a.findings(), "") << row;
        EXPECT_EQ(a.facets, static_cast<long>(faces));
        EXPECT_EQ(a.parts, static_cast<long>(parts));
        EXPECT_GT(a.volume, 0.0);  // summed in float by admesh: only its sign is telling
    }
    EXPECT_GT(volume, 0.0);
    EXPECT_GT(drawn, 0u);
    // A finish the most of a face refuses would leave little to check.
    EXPECT_LE(refused.size() * 10, samples.size()) << "refused: " << refused.size();

    std::printf("%-30s %6s %6s %6s %7s %6s %8s %7s  %s\n", "face", "texts", "drawn", "blank",
                "refused", "closed", "facets", "parts", "admesh findings");
    std::printf("%-30s %6zu %6zu %6zu %7zu %6zu %8zu %7zu  %s\n", row.c_str(), samples.size(),
                drawn, blank, refused.size(), closed, faces, parts,
                !withAdmesh            ? "(not run)"
                : a.findings().empty() ? "none"
                                       : a.findings().c_str());
    if (!aloneLabels.empty()) {
        std::string some;
        for (std::size_t i = 0; i < aloneLabels.size() && i < 12; ++i)
            some += (i ? ", " : " ") + aloneLabels[i];
        std::printf("  %s read alone (too fine for floats away from the origin):%s%s\n",
                    row.c_str(), some.c_str(), aloneLabels.size() > 12 ? " ..." : "");
    }
    if (!refused.empty()) {
        std::string some;
        for (std::size_t i = 0; i < refused.size() && i < 12; ++i)
            some += (i ? ", " : " ") + refused[i];
        std::printf("  %s refused (every stroke thinner than the bevel):%s%s\n", row.c_str(),
                    some.c_str(), refused.size() > 12 ? " ..." : "");
    }
    for (const std::string& named : admeshNamed)
        std::printf("  %s admesh: %s\n", row.c_str(), named.c_str());
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (i < 20) std::printf("  %s %s\n", row.c_str(), failures[i].c_str());
        if (i < 10) ADD_FAILURE() << row << " " << failures[i];
    }
    EXPECT_EQ(failures.size(), 0u)
        << row << ": " << failures.size() << " of " << samples.size() << " texts";
}

// Every character alone, as a print of one glyph: a character FreeType inks comes out as a
// closed, outward solid (a default-ignorable one may come out empty, as shaping hides it).
TEST_P(Corpus, EveryCharacterAloneIsAClosedSolid) {
    const Face& face = GetParam();
    if (!exists(face.file)) GTEST_SKIP() << "SKIP: " << face.file << " is not installed";
    std::vector<Sample> samples;
    for (const Character& ch : charactersOf(face.file, face.step * THINNING))
        samples.push_back(
            {utf8(ch.code), codePoint(ch.code), !ch.inked || defaultIgnorable(ch.code)});
    ASSERT_GT(samples.size(), 100u / THINNING) << face.file;
    exportEach(samples, printOptions(face.file), Finishing{"", {}, 0.0, 1}, dir_, face.name);
}

// The face's pangram as one line through the tool, in every format.
TEST_P(Corpus, APangramExportsCleanInEveryFormat) {
    const Face& face = GetParam();
    if (!exists(face.file)) GTEST_SKIP() << "SKIP: " << face.file << " is not installed";
    const IndexedMesh stl = exportChecked({face.file, "--size", "10"}, face.pangram, dir_);
    EXPECT_GT(stl.indices.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faces, Corpus, ::testing::ValuesIn(FACES), faceName);

// The finishes every character of every face must take and stay closed: 10 mm to the em and
// 2 mm deep as above; a nozzle's outset, a chamfer, a rounded edge, a keychain plate with a
// hole, the glyph engraved into a plate, a bend around a cylinder, and all of it at once.
TextFinish finish(double outset, double bevel, int steps, bool plate, double engrave) {
    TextFinish f;
    f.outset = outset;
    f.bevelWidth = f.bevelHeight = bevel;
    f.roundSteps = steps;
    f.plate = plate;
    if (plate) {
        f.plateMargin = 1.0;
        f.plateThickness = 1.5;
        f.plateRadius = 0.8;
        f.hole = engrave > 0.0 ? 0.0 : 2.0;
        f.engrave = engrave;
    }
    return f;
}

const Finishing FINISHINGS[] = {
    {"outset", finish(0.15, 0, 0, false, 0), 0.0, 1},
    {"bevel", finish(0, 0.25, 0, false, 0), 0.0, 1},
    {"round", finish(0, 0.3, 4, false, 0), 0.0, 1},
    {"plate", finish(0, 0, 0, true, 0), 0.0, 1},
    {"engrave", finish(0, 0, 0, true, 0.8), 0.0, 1},
    {"wrap", finish(0, 0, 0, false, 0), 15.0, 1},
    {"outset_plate", finish(0.15, 0, 0, true, 0), 0.0, 1},
    // Refined for the cylinder, a rounded plate has ten times the facets: a sample.
    {"all", finish(0.15, 0.3, 4, true, 0), 15.0, 7},
};

// A face's characters finished one way: the CJK face's sample five times thinner.
struct FinishedShard {
    const Face* face;
    const Finishing* finishing;
};

std::vector<FinishedShard> finishedShards() {
    std::vector<FinishedShard> out;
    for (const Face& face : FACES)
        for (const Finishing& f : FINISHINGS) out.push_back({&face, &f});
    return out;
}

void PrintTo(const FinishedShard& s, std::ostream* os) {
    *os << s.face->name << " " << s.finishing->name;
}

std::string shardName(const ::testing::TestParamInfo<FinishedShard>& info) {
    return std::string(info.param.face->name) + "_" + info.param.finishing->name;
}

class Finished : public ::testing::TestWithParam<FinishedShard> {
  protected:
    void SetUp() override { ASSERT_FALSE(scratch_.dir.empty()); }
    Scratch scratch_;
};

TEST_P(Finished, EveryCharacterFinishedIsAClosedSolid) {
    const Face& face = *GetParam().face;
    const Finishing& finishing = *GetParam().finishing;
    if (!exists(face.file)) GTEST_SKIP() << "SKIP: " << face.file << " is not installed";
    std::vector<Sample> samples;
    const unsigned step = (face.step == 1 ? 1 : 5 * face.step) * finishing.every;
    for (const Character& ch : charactersOf(face.file, step * THINNING))
        samples.push_back(
            {utf8(ch.code), codePoint(ch.code), !ch.inked || defaultIgnorable(ch.code)});
    ASSERT_GT(samples.size(), 50u / THINNING) << face.file;
    exportEach(samples, printOptions(face.file), finishing, scratch_.dir,
               std::string(face.name) + " " + finishing.name);
}

INSTANTIATE_TEST_SUITE_P(Faces, Finished, ::testing::ValuesIn(finishedShards()), shardName);

// The glyphs only shaping reaches: Devanagari's conjuncts, half forms, reph and vowel signs,
// Arabic's joining forms, lam-alef and marks on their letters, Latin letters with marks and
// Latin ligatures, as clusters exported alone.
struct ShapedSet {
    const char* name;  // the face's shard
    const char* file;
    std::vector<Sample> (*samples)(const std::string& file);
};

// The code points of `wanted` the face maps.
std::vector<std::uint32_t> mapped(const std::string& file,
                                  const std::vector<std::uint32_t>& wanted) {
    std::vector<std::uint32_t> out;
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) return out;
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        for (std::uint32_t c : wanted)
            if (FT_Get_Char_Index(face, c) != 0) out.push_back(c);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

std::vector<std::uint32_t> span(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t c = first; c <= last; ++c) out.push_back(c);
    return out;
}

Sample cluster(const std::vector<std::uint32_t>& codes) {
    Sample s{"", "", false};
    for (std::uint32_t c : codes) {
        s.text += utf8(c);
        s.label += (s.label.empty() ? "" : " ") + codePoint(c);
    }
    return s;
}

// Every consonant pair joined by a virama (conjuncts, half forms, reph), every consonant with
// each vowel sign and sign of nasalisation, and with a nukta.
std::vector<Sample> devanagariClusters(const std::string& file) {
    const std::vector<std::uint32_t> consonants = mapped(file, span(0x0915, 0x0939));
    std::vector<std::uint32_t> signs = mapped(file, span(0x093E, 0x094C));
    for (std::uint32_t c : mapped(file, {0x0901, 0x0902, 0x0903})) signs.push_back(c);
    std::vector<Sample> out;
    for (std::uint32_t a : consonants) {
        for (std::uint32_t b : consonants) out.push_back(cluster({a, 0x094D, b}));
        for (std::uint32_t v : signs) out.push_back(cluster({a, v}));
        out.push_back(cluster({a, 0x093C}));
    }
    return out;
}

// Every pair of letters (an initial and a final form, lam-alef, or letters that do not join),
// every letter between two behs (its medial form), and every letter with each short vowel and
// the shadda.
std::vector<Sample> arabicClusters(const std::string& file) {
    std::vector<std::uint32_t> letters = span(0x0621, 0x063A);
    for (std::uint32_t c : span(0x0641, 0x064A)) letters.push_back(c);
    for (std::uint32_t c : {0x0671u, 0x067Eu, 0x0686u, 0x0698u, 0x06A4u, 0x06A9u, 0x06AFu, 0x06CCu})
        letters.push_back(c);
    letters = mapped(file, letters);
    const std::vector<std::uint32_t> marks = mapped(file, span(0x064B, 0x0652));
    std::vector<Sample> out;
    for (std::uint32_t a : letters) {
        for (std::uint32_t b : letters) out.push_back(cluster({a, b}));
        out.push_back(cluster({0x0628, a, 0x0628}));
        for (std::uint32_t m : marks) out.push_back(cluster({a, m}));
    }
    return out;
}

// Every Latin letter with each combining mark, placed on it by the font's mark positioning.
std::vector<Sample> latinWithMarks(const std::string& file) {
    std::vector<std::uint32_t> letters = span('A', 'Z');
    for (std::uint32_t c : span('a', 'z')) letters.push_back(c);
    const std::vector<std::uint32_t> marks = mapped(file, span(0x0300, 0x036F));
    std::vector<Sample> out;
    for (std::uint32_t a : letters)
        for (std::uint32_t m : marks) out.push_back(cluster({a, m}));
    return out;
}

// Every pair of lower-case letters (kerned, or a ligature: fi, ff, st, ct...) and the
// three-letter ligatures.
std::vector<Sample> latinPairs(const std::string&) {
    std::vector<Sample> out;
    for (std::uint32_t a : span('a', 'z'))
        for (std::uint32_t b : span('a', 'z')) out.push_back(cluster({a, b}));
    for (const char* l : {"ffi", "ffl", "fft", "ffj", "ffb", "ffh", "ffk"})
        out.push_back(cluster({std::uint32_t(l[0]), std::uint32_t(l[1]), std::uint32_t(l[2])}));
    return out;
}

const ShapedSet SHAPED[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", latinWithMarks},
    {"EBGaramond", "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", latinPairs},
    {"LohitDevanagari", "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
     devanagariClusters},
    {"KacstOne", "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf", arabicClusters},
};

void PrintTo(const ShapedSet& set, std::ostream* os) { *os << set.name; }

class Shaped : public ::testing::TestWithParam<ShapedSet> {
  protected:
    void SetUp() override { ASSERT_FALSE(scratch_.dir.empty()); }
    Scratch scratch_;
};

TEST_P(Shaped, EveryClusterAloneIsAClosedSolid) {
    const ShapedSet& set = GetParam();
    if (!exists(set.file)) GTEST_SKIP() << "SKIP: " << set.file << " is not installed";
    std::vector<Sample> samples;
    const std::vector<Sample> all = set.samples(set.file);
    for (std::size_t i = 0; i < all.size(); i += THINNING) samples.push_back(all[i]);
    ASSERT_GT(samples.size(), 500u / THINNING) << set.file;
    exportEach(samples, printOptions(set.file), Finishing{"", {}, 0.0, 1}, scratch_.dir,
               std::string(set.name) + " clusters");
}

std::string setName(const ::testing::TestParamInfo<ShapedSet>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Faces, Shaped, ::testing::ValuesIn(SHAPED), setName);

// A paragraph of three lines per script, centred, from installed fonts named as a user names
// them: each line's ink centred on the same x, the lines one under the other.
TEST(CorpusScripts, AThreeLineCentredParagraphPerScriptExportsClean) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    const struct {
        const char* script;
        const char* font;  // a fontconfig name
        const char* file;  // the file it names, to skip where it is missing
        const char* text;
    } cases[] = {
        {"Latin", "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "Quillbrook prints\nthe quick brown fox\njumps over the lazy dog"},
        {"Cyrillic", "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "Привет, мир\nСъешь же ещё этих\nмягких французских булок"},
        {"Greek", "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "Καλημέρα κόσμε\nΞεσκεπάζω την\nψυχοφθόρα βδελυγμία"},
        {"Hebrew", "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "שלום עולם\nדג סקרן שט בים\nמאוכזב ולפתע מצא חברה"},
        {"Arabic", "KacstOne", "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf",
         "مرحبا بالعالم\nنص حكيم له سر\nقاطع وذو شأن عظيم"},
        {"Devanagari", "Lohit Devanagari",
         "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
         "नमस्ते दुनिया\nऋषियों को सताने\nवाले दुष्ट राक्षसों"},
        {"CJK", "WenQuanYi Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
         "你好，世界\n天地玄黄\n宇宙洪荒，日月盈昃"},
    };
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        if (!exists(c.file)) {
            skipped += std::string(" ") + c.script + " (" + c.file + ")";
            continue;
        }
        const IndexedMesh stl = exportChecked(
            {"--font", c.font, "--size", "10", "--align", "center"}, c.text, scratch.dir);
        const std::vector<Band> lines = bandsOf(stl);
        ASSERT_EQ(lines.size(), 3u);
        // Lines of clearly different widths, so that only centring lines them up; side bearings
        // keep the ink within a unit of the centre at size 10.
        float narrowest = HUGE_VALF, widest = 0;
        for (const Band& line : lines) {
            narrowest = std::min(narrowest, line.right - line.left);
            widest = std::max(widest, line.right - line.left);
            EXPECT_NEAR((line.left + line.right) / 2, (lines[0].left + lines[0].right) / 2, 1.0)
                << line.left << " " << line.right;
        }
        EXPECT_GT(widest - narrowest, 8.0f);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "SKIP: these scripts' fonts are not installed:" << skipped;
}

// Each finish and combinations of them through the tool, on two lines of Latin and Cyrillic and
// on a line of joined Arabic and Devanagari: clean in every format, standing on z = 0 as high
// as the finish makes it (a plate's thickness and the text's depth; an engraving the plate's).
TEST(CorpusOptions, EachFinishAndCombinationsExportClean) {
    const struct {
        const char* name;
        std::vector<std::string> fonts;
        const char* text;
    } texts[] = {
        {"Latin and Cyrillic", {"--font", "DejaVu Sans"}, "Quillbrook 3D\nПривет, мир"},
        {"Arabic and Devanagari",
         {"--font", "KacstOne", "--font", "Lohit Devanagari"},
         "مرحبا بالعالم नमस्ते"},
    };
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "KacstOne", "Lohit Devanagari"})
        if (runTool("fc-list", {family}, "/tmp").out.empty())
            GTEST_SKIP() << "SKIP: the font '" << family << "' is not installed";
    const double none = std::nan("");  // a bent solid has no one height
    const struct {
        std::vector<std::string> args;
        bool plate;  // one solid for all the lines
        double top;
    } finishes[] = {
        {{}, false, 2.0},
        {{"--outset", "0.15"}, false, 2.0},
        {{"--bevel", "0.3"}, false, 2.0},
        {{"--bevel", "0.3:0.6"}, false, 2.0},
        {{"--round", "0.4:4"}, false, 2.0},
        {{"--plate", "2:1.5"}, true, 3.5},
        {{"--plate", "2:1.5:1", "--hole", "3"}, true, 3.5},
        {{"--plate", "2:1.5:1", "--engrave", "0.6"}, true, 1.5},
        {{"--engrave", "0.6"}, true, 2.0},
        {{"--wrap", "20"}, false, none},
        {{"--outset", "0.15", "--bevel", "0.3"}, false, 2.0},
        {{"--outset", "0.15", "--round", "0.4:4", "--plate", "2:1.5:1", "--hole", "3"}, true, 3.5},
        {{"--bevel", "0.3", "--plate", "2:1.5:1", "--wrap", "30"}, true, none},
        {{"--round", "0.4:4", "--wrap", "20"}, false, none},
        {{"--engrave", "0.6", "--plate", "2:2:1", "--hole", "3", "--wrap", "25"}, true, none},
        // A keychain around a cylinder, smaller (a later --size wins).
        {{"--plate", "2:1.5:1", "--hole", "3", "--wrap", "30", "--size", "8"}, true, none},
    };
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    for (const auto& t : texts) {
        for (const auto& f : finishes) {
            std::vector<std::string> args = t.fonts;
            args.insert(args.end(), {"--size", "10", "--depth", "2"});
            args.insert(args.end(), f.args.begin(), f.args.end());
            std::string said = t.name;
            for (const std::string& a : f.args) said += " " + a;
            SCOPED_TRACE(said);
            const IndexedMesh stl = exportChecked(args, t.text, scratch.dir, f.plate);
            if (stl.positions.empty() || std::isnan(f.top)) continue;
            float low = HUGE_VALF, high = -HUGE_VALF;
            for (std::size_t i = 2; i < stl.positions.size(); i += 3) {
                low = std::min(low, stl.positions[i]);
                high = std::max(high, stl.positions[i]);
            }
            EXPECT_FLOAT_EQ(low, 0.0f);
            EXPECT_NEAR(high, f.top, 1e-5);
        }
    }

    // Every finish at once (the corpus's "all", 10 mm to the em, which it takes on a sample of
    // each face) on glyphs the whole corpus singles out.
    const struct {
        const char* font;
        const char* text;
    } glyphs[] = {
        {"DejaVu Serif:bold", "¤"},
    };
    for (const auto& g : glyphs) {
        SCOPED_TRACE(std::string(g.font) + " " + g.text);
        exportChecked(
            {"--font", g.font, "--size", "7.2", "--depth", "2", "--tolerance", "0.01", "--outset",
             "0.15", "--round", "0.3:4", "--plate", "1:1.5:0.8", "--hole", "2", "--wrap", "15"},
            g.text, scratch.dir, true);
    }
}

}  // namespace

// Returns the skip code when every test that ran was skipped (a face or program the machine
// lacks), so that ctest reports the shard as skipped rather than passed.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (status == 0 && unit->skipped_test_count() > 0 && unit->successful_test_count() == 0)
        return 77;
    return status;
}
