// Hostile fonts and extreme input: a glyph of tens of thousands of points, a font claiming
// 65,535 glyphs with tables for 4, truncated fonts, a glyf table of random bytes, CFF
// charstrings that are huge, nested too deep or recursive, a megabyte of text whose meshes
// come near the index limit, and extreme sizes, tolerances and depths. Each gives a clear
// result (TFONT_NO_FONT, TFONT_INVALID, TFONT_OVERFLOW, or a layout and meshes that complete
// with every index naming a vertex), inside a time limit and a bound on peak memory: each case
// runs in a child process whose resident peak the parent reads. Writes past a buffer are left
// to AddressSanitizer, which the sanitizer build of this test runs under; the buffers here are
// exactly the size the first call of the two-call pattern announced.
//
// The fonts are written at test time by make_hostile_fonts.py (python3-fonttools).
#include "text_fixture.h"
#include "test_platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr bool kAsan = QB_UNDER_ASAN;

// Bounds of every case. AddressSanitizer's shadow memory and its quarantine of freed blocks
// (256 MB by default) count as resident, and it runs the code a few times slower.
constexpr long kPeakMb = kAsan ? 768 : 384;
constexpr unsigned kSeconds = kAsan ? 60 : 20;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Fonts {
    std::string dir;
    std::string skip;  // why the fonts could not be made
    pid_t owner = getpid();
    ~Fonts() {
        // The children exit through here too; only the process that made the folder removes it.
        if (!dir.empty() && getpid() == owner) std::system(("rm -rf " + dir).c_str());
    }
};

// The hostile fonts, written once per run into a temporary folder.
const Fonts& fonts() {
    static Fonts f = [] {
        Fonts out;
        std::string source = __FILE__;
        std::string script = source.substr(0, source.find_last_of('/') + 1) + "make_hostile_fonts.py";
        if (!textfix::exists(script.c_str())) {
            out.skip = "the font script is not beside the test's source: " + script;
            return out;
        }
        // Debian's interpreter first: python3-fonttools installs for it, whatever else is on
        // the PATH.
        std::string python;
        for (const char* p : {"/usr/bin/python3", "python3"}) {
            std::string probe = std::string(p) + " -c 'import fontTools' >/dev/null 2>&1";
            if (std::system(probe.c_str()) == 0) {
                python = p;
                break;
            }
        }
        if (python.empty()) {
            out.skip = "python3-fonttools is not installed (bash scripts/deps.sh test installs it)";
            return out;
        }
        char tmpl[] = "/tmp/tfont-hostile-XXXXXX";
        if (!mkdtemp(tmpl)) {
            out.skip = "no temporary folder";
            return out;
        }
        std::string cmd = python + " " + script + " " + tmpl + " 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            ADD_FAILURE() << "make_hostile_fonts.py failed: " << cmd;
            out.skip = "the fonts could not be made";
            return out;
        }
        out.dir = tmpl;
        return out;
    }();
    return f;
}

#define NEED_HOSTILE_FONTS()                                             \
    do {                                                                 \
        if (!fonts().skip.empty()) GTEST_SKIP() << fonts().skip;         \
    } while (0)

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What went wrong in a child: each failed check adds a line.
struct Report {
    std::ostringstream text;
    template <typename T>
    Report& operator<<(const T& v) {
        text << v;
        return *this;
    }
};
#define CHECK_THAT(report, cond) \
    ((cond) ? (void)0 : (void)((report) << __LINE__ << ": " << #cond << "\n"))

// Runs `body` in a child process with a time limit, and fails the test with the child's report,
// its death, its time, or a peak resident size above the bound.
void bounded(const char* what, const std::function<void(Report&)>& body) {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipefd[0]);
        alarm(kSeconds);
        Report r;
        body(r);
        std::string s = r.text.str();
        if (write(pipefd[1], s.data(), s.size()) != static_cast<ssize_t>(s.size())) std::_Exit(3);
        close(pipefd[1]);
        // exit, not _exit: the leak checker of a sanitizer build looks at the child's heap.
        std::exit(s.empty() ? 0 : 1);
    }
    close(pipefd[1]);
    std::string report;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    struct rusage ru;
    ASSERT_EQ(wait4(pid, &status, 0, &ru), pid);
    const long peakMb = ru.ru_maxrss / 1024;
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << what << ": "
                      << (WTERMSIG(status) == SIGALRM ? "took longer than the time limit"
                                                      : "the child died of a signal")
                      << " (signal " << WTERMSIG(status) << ", limit " << kSeconds << " s)";
        return;
    }
    EXPECT_TRUE(report.empty()) << what << ":\n" << report;
    EXPECT_EQ(WEXITSTATUS(status), report.empty() ? 0 : 1) << what << ": the child's exit status";
    EXPECT_LE(peakMb, kPeakMb) << what << ": peak resident memory in MB";
    std::printf("%-46s peak %4ld MB\n", what, peakMb);
}

TfontStyle styleFor(const int* f, float size = 64) {
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = f;
    st.fontCount = 1;
    st.size = size;
    return st;
}

// Every mesh style through the two-call pattern with buffers of exactly the announced size (so
// that AddressSanitizer sees a write past them): OK, the counts the first call announced, every
// index naming a vertex, finite positions, glyph ranges that rise. Returns the meshes.
std::vector<textfix::Mesh> checkMeshes(Report& r, TfontContext* ctx, unsigned int glyphs, float depth = 1) {
    std::vector<textfix::Mesh> out;
    for (int style = TFONT_MESH_FILLED; style <= TFONT_MESH_WIRE_3D; ++style) {
        TfontMesh mesh;
        std::memset(&mesh, 0, sizeof mesh);
        int r0 = tfontLayoutMesh(ctx, style, depth, &mesh);
        CHECK_THAT(r, r0 == TFONT_SHORT || (r0 == TFONT_OK && mesh.indexCount == 0));
        const unsigned int nv = mesh.vertexCount, ni = mesh.indexCount;
        const std::size_t dims = style >= TFONT_MESH_SOLID_3D ? 3 : 2;
        textfix::Mesh m;
        m.positions.resize(nv * dims);
        m.normals.resize(style == TFONT_MESH_SOLID_3D ? nv * 3u : 0u);
        m.indices.resize(ni);
        m.glyphFirst.resize(glyphs);
        mesh.positions = m.positions.empty() ? nullptr : m.positions.data();
        mesh.normals = m.normals.empty() ? nullptr : m.normals.data();
        mesh.indices = m.indices.empty() ? nullptr : m.indices.data();
        mesh.glyphFirstIndex = m.glyphFirst.empty() ? nullptr : m.glyphFirst.data();
        mesh.vertexCapacity = nv;
        mesh.indexCapacity = ni;
        mesh.glyphCapacity = glyphs;
        m.result = tfontLayoutMesh(ctx, style, depth, &mesh);
        CHECK_THAT(r, m.result == TFONT_OK);
        CHECK_THAT(r, mesh.vertexCount == nv && mesh.indexCount == ni);
        const std::size_t vertices = nv;
        bool inRange = true, finite = true, rising = true;
        for (TfontIndex i : m.indices) inRange = inRange && i < vertices;
        for (float v : m.positions) finite = finite && std::isfinite(v);
        for (std::size_t g = 0; g < m.glyphFirst.size(); ++g)
            rising = rising && m.glyphFirst[g] <= m.indices.size() && (g == 0 || m.glyphFirst[g] >= m.glyphFirst[g - 1]);
        CHECK_THAT(r, inRange);
        CHECK_THAT(r, finite);
        CHECK_THAT(r, rising);
        out.push_back(std::move(m));
    }
    return out;
}

// Indices of glyph g in a mesh made with glyph ranges.
std::size_t glyphIndexCount(const textfix::Mesh& m, std::size_t g) {
    std::size_t end = g + 1 < m.glyphFirst.size() ? m.glyphFirst[g + 1] : m.indices.size();
    return end - m.glyphFirst[g];
}

// A font that opens or not; when it opens, `text` lays out and every mesh completes.
void layOutIfOpened(Report& r, const std::vector<char>& bytes, const std::string& text) {
    TfontContext* ctx = tfontCreate(0);
    int f = tfontAddMemory(ctx, bytes.data(), bytes.size(), 0);
    CHECK_THAT(r, f >= 0 || f == TFONT_NO_FONT);
    if (f >= 0) {
        TfontStyle st = styleFor(&f);
        TfontLayout L;
        int res = tfontLayoutText(ctx, text.data(), text.size(), &st, &L);
        CHECK_THAT(r, res == TFONT_OK);
        if (res == TFONT_OK) checkMeshes(r, ctx, L.glyphCount);
    }
    tfontDestroy(ctx);
}

TEST(TextHostile, GlyphsOfTensOfThousandsOfPoints) {
    NEED_HOSTILE_FONTS();
    const std::string path = fonts().dir + "/many-points.ttf";
    bounded("many points, default tolerance", [&](Report& r) {
        // Points closer than the tolerance allows may be cleaned away; what is left must be
        // whole: the saw blade, one loop without holes, in exactly n - 2 triangles of its n
        // points.
        TfontContext* ctx = tfontCreate(0);
        int f = tfontAddFile(ctx, path.c_str(), 0);
        TfontStyle st = styleFor(&f);
        TfontLayout L;
        CHECK_THAT(r, tfontLayoutText(ctx, "ABCDa", 5, &st, &L) == TFONT_OK && L.glyphCount == 5);
        std::vector<textfix::Mesh> m = checkMeshes(r, ctx, 5);
        const std::size_t saw = glyphIndexCount(m[1], 0) / 2;
        CHECK_THAT(r, saw > 1000);
        CHECK_THAT(r, glyphIndexCount(m[0], 0) == 3 * (saw - 2));
        // The overlapping circles and the conic ring fill; the plain square is two triangles.
        CHECK_THAT(r, glyphIndexCount(m[0], 1) > 0);
        CHECK_THAT(r, glyphIndexCount(m[0], 2) > 0);
        CHECK_THAT(r, glyphIndexCount(m[0], 4) == 6);
        tfontDestroy(ctx);
    });
    bounded("many points, a fine tolerance", [&](Report& r) {
        // One font unit: the saw blade keeps every one of its 32,000 points (no cap below the
        // engine's limit); 60,000 points are more than a FreeType outline holds, so that glyph
        // has no shape, or all of its points.
        TfontContext* ctx = tfontCreate(0);
        int f = tfontAddFile(ctx, path.c_str(), 0);
        TfontStyle st = styleFor(&f);
        st.tolerance = 1;
        st.toleranceUnits = TFONT_TOLERANCE_FONT;
        TfontLayout L;
        CHECK_THAT(r, tfontLayoutText(ctx, "AD", 2, &st, &L) == TFONT_OK);
        std::vector<textfix::Mesh> m = checkMeshes(r, ctx, 2);
        CHECK_THAT(r, glyphIndexCount(m[1], 0) == 2 * 32000);
        CHECK_THAT(r, glyphIndexCount(m[0], 0) == 3 * (32000 - 2));
        CHECK_THAT(r, glyphIndexCount(m[1], 1) == 0 || glyphIndexCount(m[1], 1) == 2 * 60000);
        tfontDestroy(ctx);
    });
    bounded("many points, the finest tolerance", [&](Report& r) {
        // Every conic arc in its most chords: the ring would pass the point limit, so it is
        // flattened coarser until it fits, and keeps a shape; the straight saw blade is as before.
        TfontContext* ctx = tfontCreate(0);
        int f = tfontAddFile(ctx, path.c_str(), 0);
        TfontStyle st = styleFor(&f);
        st.tolerance = 1e-9f;
        st.toleranceUnits = TFONT_TOLERANCE_FONT;
        TfontLayout L;
        CHECK_THAT(r, tfontLayoutText(ctx, "AC", 2, &st, &L) == TFONT_OK);
        std::vector<textfix::Mesh> m = checkMeshes(r, ctx, 2);
        CHECK_THAT(r, glyphIndexCount(m[1], 0) == 2 * 32000);
        CHECK_THAT(r, glyphIndexCount(m[1], 1) > 2 * 16000);
        CHECK_THAT(r, glyphIndexCount(m[1], 1) <= 2 * TFONT_MAX_GLYPH_POINTS);
        tfontDestroy(ctx);
    });
}

TEST(TextHostile, BrokenFonts) {
    NEED_HOSTILE_FONTS();
    const std::string dir = fonts().dir;
    bounded("65,535 glyphs claimed, tables for 4", [&](Report& r) {
        TfontContext* ctx = tfontCreate(0);
        int f = tfontAddFile(ctx, (dir + "/huge-count.ttf").c_str(), 0);
        CHECK_THAT(r, f >= 0);
        // FreeType counts the glyphs the tables hold; nothing is sized by the claim.
        TfontMetrics metrics;
        CHECK_THAT(r, tfontGetMetrics(ctx, f, &metrics) == TFONT_OK && metrics.glyphCount <= 65535);
        TfontStyle st = styleFor(&f);
        TfontLayout L;
        // A, B and a have squares; X names glyph 65,000 and Y glyph 4, both past the tables:
        // gaps or .notdef, never an index past the font's count.
        CHECK_THAT(r, tfontLayoutText(ctx, "ABXYa", 5, &st, &L) == TFONT_OK && L.glyphCount == 5);
        for (unsigned int g = 0; g < L.glyphCount; ++g)
            CHECK_THAT(r, L.glyphs[g].glyph == TFONT_NO_GLYPH ||
                              L.glyphs[g].glyph < static_cast<unsigned int>(metrics.glyphCount));
        std::vector<textfix::Mesh> m = checkMeshes(r, ctx, 5);
        for (std::size_t g : {0u, 1u, 4u}) CHECK_THAT(r, glyphIndexCount(m[0], g) == 6);
        for (std::size_t g : {2u, 3u}) CHECK_THAT(r, glyphIndexCount(m[0], g) == 0);
        tfontDestroy(ctx);
    });
    const std::vector<char> whole = fileBytes(dir + "/many-points.ttf");
    // The saw blade's data starts after the notdef's, a few dozen bytes into glyf; cuts in the
    // table directory, in the middle of the big glyphs, and one byte short.
    const std::size_t cuts[] = {20, 200, whole.size() / 4, whole.size() / 2, whole.size() - 1};
    for (std::size_t cut : cuts) {
        std::string what = "truncated to " + std::to_string(cut) + " bytes";
        bounded(what.c_str(), [&](Report& r) {
            layOutIfOpened(r, std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(cut)), "ABCDa");
        });
    }
    bounded("a glyf table of random bytes", [&](Report& r) {
        layOutIfOpened(r, fileBytes(dir + "/garbage-glyf.ttf"), "ABCDa");
    });
    bounded("CFF: huge, deep and recursive charstrings", [&](Report& r) {
        TfontContext* ctx = tfontCreate(0);
        int f = tfontAddFile(ctx, (dir + "/cff-hostile.otf").c_str(), 0);
        CHECK_THAT(r, f >= 0);
        TfontStyle st = styleFor(&f);
        TfontLayout L;
        CHECK_THAT(r, tfontLayoutText(ctx, "ABCa", 4, &st, &L) == TFONT_OK && L.glyphCount == 4);
        std::vector<textfix::Mesh> m = checkMeshes(r, ctx, 4);
        CHECK_THAT(r, glyphIndexCount(m[0], 0) > 0);   // the huge charstring has its shape
        CHECK_THAT(r, glyphIndexCount(m[0], 2) == 0);  // the recursion is refused
        CHECK_THAT(r, glyphIndexCount(m[0], 3) == 6);  // the plain square
        tfontDestroy(ctx);
    });
}

// A megabyte of text whose meshes come near the index limit: 11,000 copies of the 32,000-point
// glyph among spaces and line feeds. The counts are exact products of one glyph's counts (no
// 32-bit wrap on the way), or TFONT_OVERFLOW where they pass TFONT_MAX_COUNT. Only the counting
// call runs: the buffers would take gigabytes.
TEST(TextHostile, MegabyteStringNearTheIndexLimit) {
    NEED_HOSTILE_FONTS();
    const std::string path = fonts().dir + "/many-points.ttf";
    bounded("a megabyte string near the index limit", [&](Report& r) {
        TfontContext* ctx = tfontCreate(0);
        int f = tfontAddFile(ctx, path.c_str(), 0);
        TfontStyle st = styleFor(&f, 12);
        st.tolerance = 1;  // every point of the saw blade kept
        st.toleranceUnits = TFONT_TOLERANCE_FONT;
        TfontLayout L;
        unsigned long long vertices[5] = {}, indices[5] = {};
        CHECK_THAT(r, tfontLayoutText(ctx, "A", 1, &st, &L) == TFONT_OK);
        for (int style = TFONT_MESH_FILLED; style <= TFONT_MESH_WIRE_3D; ++style) {
            TfontMesh m;
            std::memset(&m, 0, sizeof m);
            CHECK_THAT(r, tfontLayoutMesh(ctx, style, 1, &m) == TFONT_SHORT);
            vertices[style] = m.vertexCount;
            indices[style] = m.indexCount;
        }
        const unsigned long long copies = 11000;
        std::string text;
        for (unsigned long long i = 0; i < copies; ++i) text += "A" + std::string(94, ' ') + "\n";
        CHECK_THAT(r, text.size() > 1000000);
        CHECK_THAT(r, tfontLayoutText(ctx, text.data(), text.size(), &st, &L) == TFONT_OK);
        CHECK_THAT(r, L.lineCount == copies + 1);
        bool nearLimit = false, overflowed = false;
        for (int style = TFONT_MESH_FILLED; style <= TFONT_MESH_WIRE_3D; ++style) {
            TfontMesh m;
            std::memset(&m, 0, sizeof m);
            int res = tfontLayoutMesh(ctx, style, 1, &m);
            const bool fits = copies * vertices[style] <= TFONT_MAX_COUNT && copies * indices[style] <= TFONT_MAX_COUNT;
            if (fits) {
                CHECK_THAT(r, res == TFONT_SHORT);
                CHECK_THAT(r, m.vertexCount == copies * vertices[style]);
                CHECK_THAT(r, m.indexCount == copies * indices[style]);
                nearLimit = nearLimit || m.indexCount > TFONT_MAX_COUNT / 10 * 9;
            } else {
                CHECK_THAT(r, res == TFONT_OVERFLOW);
                overflowed = true;
            }
        }
        // The fixture does what it is for: one style within a tenth of the limit, one past it.
        CHECK_THAT(r, nearLimit);
        CHECK_THAT(r, overflowed);
        tfontDestroy(ctx);
    });
}

// What the layout tests leave out: infinite and NaN spacings, widths and tolerances, sizes past
// the largest, depths for both 3D styles; and the extremes that are valid (the tiniest and the
// largest size, a subnormal and a huge tolerance), which must give finite geometry in time.
TEST(TextHostile, ExtremeSizesTolerancesAndDepths) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    bounded("extreme sizes, tolerances and depths", [&](Report& r) {
        TfontContext* ctx = tfontCreate(0);
        int f = tfontAddFile(ctx, textfix::kDejaVu, 0);
        struct Case {
            const char* what;
            void (*change)(TfontStyle*);
            int result;
        } cases[] = {
            {"size past the largest", [](TfontStyle* s) { s->size = 1e7f; }, TFONT_INVALID},
            {"infinite tolerance", [](TfontStyle* s) { s->tolerance = kInf; }, TFONT_INVALID},
            {"NaN wrap width", [](TfontStyle* s) { s->wrapWidth = kNaN; }, TFONT_INVALID},
            {"infinite wrap width", [](TfontStyle* s) { s->wrapWidth = kInf; }, TFONT_INVALID},
            {"NaN line spacing", [](TfontStyle* s) { s->lineSpacing = kNaN; }, TFONT_INVALID},
            {"negative line spacing", [](TfontStyle* s) { s->lineSpacing = -1; }, TFONT_INVALID},
            {"infinite letter spacing", [](TfontStyle* s) { s->letterSpacing = -kInf; }, TFONT_INVALID},
            {"unknown tolerance units", [](TfontStyle* s) { s->toleranceUnits = 2; }, TFONT_INVALID},
            {"tiniest size", [](TfontStyle* s) { s->size = 1e-30f; }, TFONT_OK},
            {"largest size", [](TfontStyle* s) { s->size = 1e6f; }, TFONT_OK},
            {"subnormal tolerance", [](TfontStyle* s) {
                 s->tolerance = 1e-40f;
                 s->toleranceUnits = TFONT_TOLERANCE_FONT;
             }, TFONT_OK},
            {"huge tolerance", [](TfontStyle* s) { s->tolerance = 1e30f; }, TFONT_OK},
            {"huge size and tolerance", [](TfontStyle* s) {
                 s->size = 1e6f;
                 s->tolerance = 1e30f;
             }, TFONT_OK},
        };
        const std::string text = "Quillbrook @&%8 O";
        for (const Case& c : cases) {
            TfontStyle st = styleFor(&f, 24);
            c.change(&st);
            TfontLayout L;
            int res = tfontLayoutText(ctx, text.data(), text.size(), &st, &L);
            if (res != c.result) r << c.what << ": layout gave " << res << "\n";
            if (res == TFONT_OK) checkMeshes(r, ctx, L.glyphCount, 2);
        }
        // A layout the depths below apply to; 2D styles take no depth.
        TfontStyle st = styleFor(&f, 24);
        TfontLayout L;
        CHECK_THAT(r, tfontLayoutText(ctx, "Hi", 2, &st, &L) == TFONT_OK);
        for (float depth : {-1.0f, kInf, -kInf, kNaN, 2e6f, 0.0f, -0.0f}) {
            for (int style : {TFONT_MESH_SOLID_3D, TFONT_MESH_WIRE_3D}) {
                TfontMesh m;
                std::memset(&m, 0, sizeof m);
                if (tfontLayoutMesh(ctx, style, depth, &m) != TFONT_INVALID)
                    r << "depth " << depth << " style " << style << ": not refused\n";
            }
            for (int style : {TFONT_MESH_FILLED, TFONT_MESH_OUTLINE}) {
                TfontMesh m;
                std::memset(&m, 0, sizeof m);
                if (tfontLayoutMesh(ctx, style, depth, &m) != TFONT_SHORT)
                    r << "depth " << depth << " style " << style << ": a 2D mesh refused\n";
            }
        }
        checkMeshes(r, ctx, L.glyphCount, 1e6f);  // the deepest solid
        tfontDestroy(ctx);
    });
}

}  // namespace
