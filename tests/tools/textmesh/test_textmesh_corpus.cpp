// textmesh over the text engine's whole font corpus, as a maker would print it. Every character
// of each face (a sample of the CJK face), and the Devanagari and Arabic clusters whose glyphs
// only shaping reaches, meshed alone by the tool's own function: each mesh closed by our edge
// check, and the face's meshes side by side in one STL that Debian's admesh finds clean, with
// the parts and facets we count. Through the tool itself: a pangram per face
// and a three-line centred paragraph per script, as STL (edge check and admesh), OBJ and 3MF
// (imported by assimp with the STL's faces). Each face is a test of its own (a ctest shard) and
// prints a table row for it; a face that is not installed is skipped, saying so.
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
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "mesh_repair.h"
#include "mesh_write.h"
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
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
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
            const bool inked = FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING |
                                                            FT_LOAD_NO_BITMAP) == 0 &&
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

// The lines of a mesh: its triangles' y extents merged where they overlap, top line first, each
// with the x extent of its ink.
struct Band {
    float top, bottom, left, right;
};

std::vector<Band> bandsOf(const IndexedMesh& m) {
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

std::string edgeFindings(const MeshEdgeCheck& c) {
    std::string s;
    const struct {
        std::size_t n;
        const char* what;
    } items[] = {{c.openEdges, "open edges"},           {c.overusedEdges, "overused edges"},
                 {c.misorientedEdges, "misoriented edges"}, {c.degenerateFaces, "degenerate faces"},
                 {c.badIndexes, "bad indexes"},         {c.inwardParts, "inward parts"}};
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

// An STL read back as an indexed mesh, corners with the same floats joined, as admesh joins them.
bool readStl(const std::string& path, IndexedMesh* mesh) {
    const std::string bytes = slurp(path);
    if (bytes.size() < 84) return false;
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    if (bytes.size() != 84 + 50ull * count) return false;
    std::map<std::tuple<float, float, float>, std::uint32_t> ids;
    for (std::uint32_t t = 0; t < count; ++t) {
        float v[12];
        std::memcpy(v, bytes.data() + 84 + 50ull * t, sizeof v);
        for (int k = 1; k < 4; ++k) {
            const float* p = v + 3 * k;
            auto it = ids.emplace(std::make_tuple(p[0], p[1], p[2]),
                                  static_cast<std::uint32_t>(ids.size()));
            if (it.second) mesh->positions.insert(mesh->positions.end(), {p[0], p[1], p[2]});
            mesh->indices.push_back(it.first->second);
        }
    }
    return true;
}

long numberAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const std::size_t p = report.find(':', at + label.size());
    if (p == std::string::npos) return -1;
    return std::strtol(report.c_str() + p + 1, nullptr, 10);
}

// admesh's report on an STL: what it counted and everything it would have had to repair.
struct Admesh {
    std::string problem;  // admesh did not run or said something we cannot read
    long facets = -1, parts = -1;
    double volume = 0;
    std::string findings;  // "" when every repair count is zero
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
    for (const char* label : {"Total disconnected facets", "Degenerate facets", "Edges fixed",
                              "Facets removed", "Facets added", "Facets reversed",
                              "Backwards edges", "Normals fixed"}) {
        const long n = numberAfter(r.out, label);
        if (n != 0)
            a.findings += (a.findings.empty() ? "" : ", ") + std::string(label) + " " +
                          std::to_string(n);
    }
    return a;
}

bool haveProgram(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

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
    {"LiberationSerifItalic", "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf",
     1, "Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich"},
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
// STL's faces and one mesh per line of the text. Returns the STL's mesh (empty on failure).
IndexedMesh exportChecked(const std::vector<std::string>& args, const std::string& text,
                          const std::string& dir) {
    IndexedMesh stl;
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    auto textmesh = [&](const std::string& out) {
        std::vector<std::string> a = args;
        a.push_back(text);
        a.push_back(out);
        return runTool(QB_TEXTMESH, a, dir);
    };
    const ToolRun s = textmesh(dir + "/text.stl");
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.err, "");
    if (s.status != 0 || !readStl(dir + "/text.stl", &stl)) {
        ADD_FAILURE() << "no STL to read";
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
        EXPECT_EQ(a.findings, "");
        EXPECT_EQ(a.facets, static_cast<long>(check.faces));
        EXPECT_EQ(a.parts, static_cast<long>(check.parts));
        EXPECT_GT(a.volume, 0.0);
    }
    const bool withAssimp = haveProgram("assimp");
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
        EXPECT_EQ(numberAfter(a.out, "Meshes"), lines) << a.out;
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

// Exports each sample through the tool's function and checks each solid closed and outward;
// the solids go side by side into one STL that admesh must find clean with the facets, parts
// and volume we count. Prints the table row `row` and names every sample that failed.
void exportEach(const std::vector<Sample>& samples, const TtfTextOptions& options,
                const std::string& dir, const std::string& row) {
    const bool withAdmesh = haveProgram("admesh");
    if (!withAdmesh) std::printf("SKIP: admesh is not installed; the edge check alone runs\n");
    // Solids placed in rows from the top left of a square about the origin, 2 mm apart, so that
    // no two touch and float coordinates stay small.
    const double cell = 1.5 * options.size, gap = 0.2 * options.size;
    const double side = std::ceil(std::sqrt(static_cast<double>(samples.size()))) * cell;
    double penX = 0, penY = 0, rowHeight = 0;
    StlStream stl(dir + "/corpus.stl");

    std::size_t drawn = 0, blank = 0, closed = 0, faces = 0, parts = 0;
    double volume = 0;
    std::vector<std::string> failures;
    for (const Sample& sample : samples) {
        std::vector<MeshObject> objects;
        const TtfTextOutcome outcome = ttfTextMesh(options, sample.text, &objects);
        if (outcome.result == TtfTextResult::noGlyph) {
            ++blank;
            if (!sample.mayBeEmpty) failures.push_back(sample.label + ": the export is empty");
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
        const IndexedMesh& mesh = objects[0].mesh;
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
        stl.add(mesh, penX - x0 - side / 2, side / 2 - penY - y1);
        penX += (x1 - x0) + gap;
        rowHeight = std::max(rowHeight, static_cast<double>(y1 - y0));
    }
    ASSERT_TRUE(stl.close());
    EXPECT_EQ(stl.facets(), faces);

    Admesh a;
    if (withAdmesh) {
        a = admesh(dir + "/corpus.stl", dir);
        EXPECT_EQ(a.problem, "");
        EXPECT_EQ(a.findings, "") << row;
        EXPECT_EQ(a.facets, static_cast<long>(faces));
        EXPECT_EQ(a.parts, static_cast<long>(parts));
        // admesh sums the volume in float.
        EXPECT_NEAR(a.volume, volume, 1e-3 * volume);
    }
    EXPECT_GT(volume, 0.0);
    EXPECT_GT(drawn, samples.size() * 9 / 10) << "most samples draw";

    std::printf("%-30s %6s %6s %6s %6s %8s %7s  %s\n", "face", "texts", "drawn", "blank",
                "closed", "facets", "parts", "admesh findings");
    std::printf("%-30s %6zu %6zu %6zu %6zu %8zu %7zu  %s\n", row.c_str(), samples.size(), drawn,
                blank, closed, faces, parts,
                !withAdmesh ? "(not run)" : a.findings.empty() ? "none" : a.findings.c_str());
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (i < 20) std::printf("  %s %s\n", row.c_str(), failures[i].c_str());
        if (i < 10) ADD_FAILURE() << row << " " << failures[i];
    }
    EXPECT_EQ(failures.size(), 0u) << row << ": " << failures.size() << " of " << samples.size()
                                   << " texts";
}

// Every character alone, as a print of one glyph: a character FreeType inks comes out as a
// closed, outward solid (a default-ignorable one may come out empty, as shaping hides it).
TEST_P(Corpus, EveryCharacterAloneIsAClosedSolid) {
    const Face& face = GetParam();
    if (!exists(face.file)) GTEST_SKIP() << "SKIP: " << face.file << " is not installed";
    std::vector<Sample> samples;
    for (const Character& ch : charactersOf(face.file, face.step))
        samples.push_back({utf8(ch.code), codePoint(ch.code),
                           !ch.inked || defaultIgnorable(ch.code)});
    ASSERT_GT(samples.size(), 100u) << face.file;
    exportEach(samples, printOptions(face.file), dir_, face.name);
}

// The face's pangram as one line through the tool, in every format.
TEST_P(Corpus, APangramExportsCleanInEveryFormat) {
    const Face& face = GetParam();
    if (!exists(face.file)) GTEST_SKIP() << "SKIP: " << face.file << " is not installed";
    const IndexedMesh stl = exportChecked({face.file, "--size", "10"}, face.pangram, dir_);
    EXPECT_GT(stl.indices.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faces, Corpus, ::testing::ValuesIn(FACES), faceName);

// The glyphs only shaping reaches: Devanagari's conjuncts, half forms, reph and vowel signs, and
// Arabic's joining forms, lam-alef and marks on their letters, as clusters exported alone.
struct ShapedSet {
    const char* name;  // the face's shard
    const char* file;
    std::vector<Sample> (*samples)(const std::string& file);
};

// The code points of `wanted` the face maps.
std::vector<std::uint32_t> mapped(const std::string& file, const std::vector<std::uint32_t>& wanted) {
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

const ShapedSet SHAPED[] = {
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
    const std::vector<Sample> samples = set.samples(set.file);
    ASSERT_GT(samples.size(), 500u) << set.file;
    exportEach(samples, printOptions(set.file), scratch_.dir, std::string(set.name) + " clusters");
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
    if (!skipped.empty()) GTEST_SKIP() << "SKIP: these scripts' fonts are not installed:" << skipped;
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
