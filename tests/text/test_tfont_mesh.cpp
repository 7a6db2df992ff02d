// Geometry: every glyph of a corpus of Debian's fonts extrudes into a closed solid (every edge
// used twice in opposite directions, positive volume), strings pass admesh, the two-call pattern
// writes nothing until the buffers are large enough, and the cache keeps to its budget.
#include "text_fixture.h"
#include "tfont_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <map>
#include <tuple>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

using textfix::Context;

typedef std::tuple<float, float, float> Point;

// "" when the triangles form closed surfaces, else what is wrong. Vertices are joined by exact
// position: the walls repeat the faces' positions bit for bit.
std::string closedSolidProblem(const textfix::Mesh& m, double* volume) {
    std::map<Point, unsigned int> ids;
    std::vector<unsigned int> id(m.positions.size() / 3);
    for (std::size_t v = 0; v < id.size(); ++v) {
        Point p(m.positions[3 * v], m.positions[3 * v + 1], m.positions[3 * v + 2]);
        id[v] = ids.emplace(p, static_cast<unsigned int>(ids.size())).first->second;
    }
    std::map<std::pair<unsigned int, unsigned int>, int> edges;
    *volume = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        unsigned int a = id[m.indices[t]], b = id[m.indices[t + 1]], c = id[m.indices[t + 2]];
        if (a == b || b == c || a == c) return "a degenerate triangle";
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
        const float* p = &m.positions[3 * m.indices[t]];
        const float* q = &m.positions[3 * m.indices[t + 1]];
        const float* r = &m.positions[3 * m.indices[t + 2]];
        *volume += (p[0] * (double(q[1]) * r[2] - double(q[2]) * r[1]) -
                    p[1] * (double(q[0]) * r[2] - double(q[2]) * r[0]) +
                    p[2] * (double(q[0]) * r[1] - double(q[1]) * r[0])) / 6.0;
    }
    for (const auto& e : edges) {
        if (e.second != 1) return "an edge used twice in one direction";
        auto back = edges.find({e.first.second, e.first.first});
        if (back == edges.end()) return "an open edge";
    }
    if (!m.indices.empty() && !(*volume > 0)) return "no positive volume";
    return "";
}

// Every code point of a font's character map, every `step`-th of them.
std::vector<unsigned long> charactersOf(const char* file, unsigned int step) {
    std::vector<unsigned long> out;
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0) return out;
    if (FT_New_Face(lib, file, 0, &face) == 0) {
        FT_UInt gi;
        unsigned int k = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &gi); gi != 0; c = FT_Get_Next_Char(face, c, &gi))
            if (k++ % step == 0) out.push_back(c);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

std::string utf8(unsigned long c) {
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

// A binary STL of many solids, written as they come.
struct StlFile {
    std::string path;
    FILE* f = nullptr;
    std::uint32_t facets = 0;
    explicit StlFile(const std::string& name) {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/qb-text-" + name + "-" + std::to_string(getpid()) + ".stl";
        f = std::fopen(path.c_str(), "wb");
        char header[80] = "text engine solids";
        if (f) std::fwrite(header, 1, 80, f), std::fwrite(&facets, 4, 1, f);
    }
    ~StlFile() {
        if (f) std::fclose(f);
        std::remove(path.c_str());
    }
    void add(const textfix::Mesh& m, float dx, float dy) {
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            float rec[12] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const float* p = &m.positions[3 * m.indices[i + k]];
                rec[3 + 3 * k] = p[0] + dx;
                rec[4 + 3 * k] = p[1] + dy;
                rec[5 + 3 * k] = p[2];
            }
            std::uint16_t attr = 0;
            std::fwrite(rec, 4, 12, f);
            std::fwrite(&attr, 2, 1, f);
            ++facets;
        }
    }
    bool close() {
        if (!f) return false;
        std::fseek(f, 80, SEEK_SET);
        std::fwrite(&facets, 4, 1, f);
        bool ok = std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

// admesh's report on a file, and the lines that say it found every facet joined on all three
// edges, no edge backwards, nothing degenerate, nothing it had to fix.
std::string admeshProblems(const std::string& path) {
    std::string report = textfix::run("admesh '" + path + "' 2>&1");
    if (report.empty()) return "admesh did not run";
    for (const char* line : {"Edges fixed           :     0", "Backwards edges       :     0",
                             "Degenerate facets     :     0", "Facets reversed       :     0",
                             "Facets with 1 disconnected edge  :     0",
                             "Facets with 2 disconnected edges :     0",
                             "Facets with 3 disconnected edges :     0"})
        if (report.find(line) == std::string::npos) return std::string("no \"") + line + "\" in:\n" + report;
    return "";
}

TEST(TextMesh, EveryGlyphOfTheCorpusIsAClosedSolid) {
    const bool haveAdmesh = std::system("command -v admesh >/dev/null") == 0;
    if (!haveAdmesh) std::printf("SKIP: admesh not installed; the edge check alone runs\n");
    struct Font {
        const char* file;
        unsigned int step;  // every glyph, or a sample of a large face
    } corpus[] = {
        {textfix::kDejaVu, 1},     {textfix::kInter, 1},  {textfix::kGaramondOtf, 1},
        {textfix::kArabic, 1},     {textfix::kDeva, 1},   {textfix::kCjk, 97},
    };
    for (const Font& font : corpus) {
        if (!textfix::exists(font.file)) {
            ADD_FAILURE() << "font not installed (scripts/deps.sh installs it): " << font.file;
            continue;
        }
        Context t;
        int f = tfontAddFile(t.ctx, font.file, 0);
        ASSERT_GE(f, 0);
        TfontStyle st;
        tfontStyleInit(&st);
        st.fonts = &f;
        st.fontCount = 1;
        st.size = 64;
        st.tolerance = 0.05f;
        unsigned int checked = 0, failed = 0;
        // Every glyph's solid also goes into one file for admesh, glyphs 200 units apart; a
        // sample of each face keeps the file to a few megabytes.
        StlFile stl(std::to_string(f) + "-" + std::to_string(checked));
        std::vector<unsigned long> characters = charactersOf(font.file, font.step);
        const std::size_t admeshStep = std::max<std::size_t>(1, characters.size() / 600);
        std::size_t index = 0;
        for (unsigned long c : characters) {
            std::string s = utf8(c);
            TfontLayout L;
            if (tfontLayoutText(t.ctx, s.data(), s.size(), &st, &L) != TFONT_OK) continue;
            textfix::Mesh m = textfix::meshOf(t.ctx, TFONT_MESH_SOLID_3D, 10);
            ASSERT_EQ(m.result, TFONT_OK);
            double volume = 0;
            std::string problem = closedSolidProblem(m, &volume);
            if (!problem.empty() && ++failed <= 5)
                ADD_FAILURE() << font.file << " U+" << std::hex << c << std::dec << ": " << problem;
            if (haveAdmesh && index % admeshStep == 0)
                stl.add(m, static_cast<float>(index / admeshStep % 25) * 200.0f, static_cast<float>(index / admeshStep / 25) * 200.0f);
            ++index;
            ++checked;
        }
        ASSERT_TRUE(stl.close());
        if (haveAdmesh) {
            EXPECT_EQ(admeshProblems(stl.path), "") << font.file;
        }
        EXPECT_EQ(failed, 0u) << font.file << ": " << failed << " of " << checked;
        EXPECT_GT(checked, 100u) << font.file;
    }
}

TEST(TextMesh, StringSolidPassesAdmesh) {
    TEXT_NEED_FONT(textfix::kInter);
    if (std::system("command -v admesh >/dev/null") != 0) GTEST_SKIP() << "admesh not installed";
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kInter, 0);
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = &f;
    st.fontCount = 1;
    st.size = 20;
    const std::string text = "Overlaps: \xC3\x85\xC3\x87\xC3\xA9 @&8 ffi \xC5\x81\xC3\xB8";
    TfontLayout L;
    ASSERT_EQ(tfontLayoutText(t.ctx, text.data(), text.size(), &st, &L), TFONT_OK);
    textfix::Mesh m = textfix::meshOf(t.ctx, TFONT_MESH_SOLID_3D, 3);
    ASSERT_EQ(m.result, TFONT_OK);
    StlFile stl("string");
    stl.add(m, 0, 0);
    ASSERT_TRUE(stl.close());
    // admesh repairs nothing and finds every facet joined on all three edges.
    EXPECT_EQ(admeshProblems(stl.path), "");
}

TEST(TextMesh, TwoCallPatternAndGlyphRanges) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = &f;
    st.fontCount = 1;
    st.size = 16;
    TfontLayout L;
    ASSERT_EQ(tfontLayoutText(t.ctx, "Hi there", 8, &st, &L), TFONT_OK);
    for (int style : {TFONT_MESH_FILLED, TFONT_MESH_OUTLINE, TFONT_MESH_SOLID_3D, TFONT_MESH_WIRE_3D}) {
        TfontMesh m;
        std::memset(&m, 0, sizeof m);
        ASSERT_EQ(tfontLayoutMesh(t.ctx, style, 2, &m), TFONT_SHORT);
        unsigned int nv = m.vertexCount, ni = m.indexCount;
        ASSERT_GT(nv, 0u);
        // One short of either capacity: nothing written.
        std::vector<float> pos(3 * nv + 8, -7.0f);
        std::vector<TfontIndex> idx(ni + 8, 12345u);
        m.positions = pos.data();
        m.indices = idx.data();
        m.vertexCapacity = nv - 1;
        m.indexCapacity = ni;
        EXPECT_EQ(tfontLayoutMesh(t.ctx, style, 2, &m), TFONT_SHORT);
        m.vertexCapacity = nv;
        m.indexCapacity = ni - 1;
        EXPECT_EQ(tfontLayoutMesh(t.ctx, style, 2, &m), TFONT_SHORT);
        EXPECT_EQ(pos[0], -7.0f);
        EXPECT_EQ(idx[0], 12345u);
        // Enough: written, and nothing past the counts.
        std::vector<unsigned int> first(L.glyphCount);
        m.indexCapacity = ni;
        m.glyphFirstIndex = first.data();
        m.glyphCapacity = L.glyphCount;
        ASSERT_EQ(tfontLayoutMesh(t.ctx, style, 2, &m), TFONT_OK);
        int dims = style >= TFONT_MESH_SOLID_3D ? 3 : 2;
        EXPECT_EQ(pos[static_cast<std::size_t>(nv) * dims], -7.0f);
        EXPECT_EQ(idx[ni], 12345u);
        for (unsigned int i = 0; i < ni; ++i) ASSERT_LT(idx[i], nv);
        // Glyph ranges rise, the space's is empty.
        for (unsigned int g = 1; g < L.glyphCount; ++g) EXPECT_GE(first[g], first[g - 1]);
        EXPECT_EQ(first[2], first[3]) << "the space adds nothing";
    }
    // 3D styles need a depth.
    TfontMesh m;
    std::memset(&m, 0, sizeof m);
    EXPECT_EQ(tfontLayoutMesh(t.ctx, TFONT_MESH_SOLID_3D, 0, &m), TFONT_INVALID);
    EXPECT_EQ(tfontLayoutMesh(t.ctx, TFONT_MESH_SOLID_3D, std::nanf(""), &m), TFONT_INVALID);
    EXPECT_EQ(tfontLayoutMesh(t.ctx, 9, 1, &m), TFONT_INVALID);
}

// In each glyph's own frame: the same counts, indices, depths and normals as placed, each
// vertex the placed one less its glyph's pen position, and every copy of a glyph the very same
// numbers wherever its pen lies (pens off the whole units, kerned, on two lines).
TEST(TextMesh, GlyphFrameIsThePlacedGeometryLessThePen) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = &f;
    st.fontCount = 1;
    st.size = 13.8889f;
    st.letterSpacing = 0.0371f;
    const std::string text = "AVo To.\nWAVo oo";
    TfontLayout L;
    ASSERT_EQ(tfontLayoutText(t.ctx, text.data(), text.size(), &st, &L), TFONT_OK);
    ASSERT_EQ(L.lineCount, 2u);
    const unsigned int n = L.glyphCount;
    const std::vector<TfontGlyph> glyphs(L.glyphs, L.glyphs + n);
    for (int style : {TFONT_MESH_FILLED, TFONT_MESH_OUTLINE, TFONT_MESH_SOLID_3D, TFONT_MESH_WIRE_3D}) {
        SCOPED_TRACE(style);
        const textfix::Mesh placed = textfix::meshOf(t.ctx, style, 2, n);
        const textfix::Mesh local = textfix::meshOf(t.ctx, style | TFONT_MESH_GLYPH_FRAME, 2, n);
        ASSERT_EQ(placed.result, TFONT_OK);
        ASSERT_EQ(local.result, TFONT_OK);
        ASSERT_EQ(local.positions.size(), placed.positions.size());
        EXPECT_EQ(local.indices, placed.indices);
        EXPECT_EQ(local.glyphFirst, placed.glyphFirst);
        EXPECT_EQ(local.normals, placed.normals);
        const std::size_t dims = style >= TFONT_MESH_SOLID_3D ? 3 : 2;
        // Each glyph's vertices from its indices; a glyph's first vertex, to compare copies.
        std::vector<std::vector<std::size_t>> vertsOf(n);
        for (unsigned int g = 0; g < n; ++g) {
            const std::size_t end = g + 1 < n ? placed.glyphFirst[g + 1] : placed.indices.size();
            for (std::size_t i = placed.glyphFirst[g]; i < end; ++i) vertsOf[g].push_back(placed.indices[i]);
            std::sort(vertsOf[g].begin(), vertsOf[g].end());
            vertsOf[g].erase(std::unique(vertsOf[g].begin(), vertsOf[g].end()), vertsOf[g].end());
        }
        bool offPen = false;
        for (unsigned int g = 0; g < n; ++g) {
            const float pen[2] = {glyphs[g].x, glyphs[g].y};
            offPen = offPen || (pen[0] != std::floor(pen[0]) && !vertsOf[g].empty());
            for (std::size_t v : vertsOf[g]) {
                for (std::size_t c = 0; c < 2; ++c) {
                    const float p = placed.positions[dims * v + c], q = local.positions[dims * v + c];
                    // The placed value is a float of pen + local: within its rounding.
                    ASSERT_NEAR(p - pen[c], q, 4e-6 * (std::fabs(p) + 1)) << "glyph " << g;
                }
                if (dims == 3) {
                    ASSERT_EQ(local.positions[3 * v + 2], placed.positions[3 * v + 2]);
                }
            }
            // A copy of an earlier glyph: its local numbers are the earlier one's exactly.
            for (unsigned int h = 0; h < g; ++h) {
                if (glyphs[h].glyph != glyphs[g].glyph || vertsOf[h].empty()) continue;
                ASSERT_EQ(vertsOf[h].size(), vertsOf[g].size());
                for (std::size_t k = 0; k < vertsOf[g].size(); ++k)
                    for (std::size_t c = 0; c < dims; ++c)
                        ASSERT_EQ(local.positions[dims * vertsOf[g][k] + c],
                                  local.positions[dims * vertsOf[h][k] + c])
                            << "glyphs " << h << " and " << g;
                break;
            }
        }
        EXPECT_TRUE(offPen) << "the text should put some pens between whole units";
    }
    // The flag with no style, or with an unknown one, is still refused.
    TfontMesh m;
    std::memset(&m, 0, sizeof m);
    EXPECT_EQ(tfontLayoutMesh(t.ctx, TFONT_MESH_GLYPH_FRAME, 1, &m), TFONT_INVALID);
    EXPECT_EQ(tfontLayoutMesh(t.ctx, 9 | TFONT_MESH_GLYPH_FRAME, 1, &m), TFONT_INVALID);
}

TEST(TextMesh, CacheBuildsOnceAndKeepsItsBudget) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    TfontContext* ctx = tfontCreate(64 * 1024);
    int f = tfontAddFile(ctx, textfix::kDejaVu, 0);
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = &f;
    st.fontCount = 1;
    st.size = 48;
    std::string text;
    for (int i = 0; i < 20; ++i) text += "abcabc ";
    TfontLayout L;
    ASSERT_EQ(tfontLayoutText(ctx, text.data(), text.size(), &st, &L), TFONT_OK);
    textfix::meshOf(ctx, TFONT_MESH_FILLED, 0);
    TfontCacheStats s;
    tfontGetCacheStats(ctx, &s);
    EXPECT_EQ(s.builds, 4u) << "a, b, c and the space";
    EXPECT_LE(s.bytes, s.budget);
    // A whole alphabet at a fine tolerance does not fit: the cache evicts, stays in budget, and
    // the geometry is the same as with a large cache.
    st.tolerance = 0.01f;
    const std::string abc = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789&@%";
    ASSERT_EQ(tfontLayoutText(ctx, abc.data(), abc.size(), &st, &L), TFONT_OK);
    textfix::Mesh small = textfix::meshOf(ctx, TFONT_MESH_FILLED, 0);
    tfontGetCacheStats(ctx, &s);
    EXPECT_LE(s.bytes, s.budget);
    tfontDestroy(ctx);
    Context big;
    f = tfontAddFile(big.ctx, textfix::kDejaVu, 0);
    ASSERT_EQ(tfontLayoutText(big.ctx, abc.data(), abc.size(), &st, &L), TFONT_OK);
    textfix::Mesh large = textfix::meshOf(big.ctx, TFONT_MESH_FILLED, 0);
    EXPECT_EQ(small.result, TFONT_OK);
    EXPECT_EQ(small.positions, large.positions);
    EXPECT_EQ(small.indices, large.indices);
}

// A glyph is built at the largest quarter octave of a font unit not above the tolerance asked, so
// the deviation delivered is never more than asked and never less than 2^(-1/4) of it, for any
// size, tolerance, unit and font; copies of a glyph at one step share one cache entry.
TEST(TextMesh, ToleranceUsedIsAQuarterOctaveBelowAtMost) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    TEXT_NEED_FONT(textfix::kGaramondOtf);
    Context t;
    const int fonts[] = {tfontAddFile(t.ctx, textfix::kDejaVu, 0), tfontAddFile(t.ctx, textfix::kGaramondOtf, 0)};
    ASSERT_GE(fonts[0], 0);
    ASSERT_GE(fonts[1], 0);
    const double lowest = std::exp2(-0.25) * (1 - 1e-12);
    int checked = 0, steps = 0, lastStep = 1 << 20;
    for (int font : fonts)
        for (int units : {TFONT_TOLERANCE_OUTPUT, TFONT_TOLERANCE_FONT})
            for (float size = 0.5f; size < 2000; size *= 1.37f)
                for (float tol = 1e-4f; tol < 50; tol *= 1.061f) {
                    TfontStyle st;
                    tfontStyleInit(&st);
                    st.size = size;
                    st.tolerance = tol;
                    st.toleranceUnits = units;
                    const double asked = tfontToleranceInFontUnits(t.ctx, &st, font);
                    int step = 0;
                    const double used = tfontToleranceUsed(asked, &step);
                    ASSERT_LE(used, asked) << "size " << size << ", tolerance " << tol;
                    ASSERT_GE(used, asked * lowest) << "size " << size << ", tolerance " << tol;
                    ASSERT_EQ(used, std::exp2(step / 4.0));
                    steps += step != lastStep;
                    lastStep = step;
                    ++checked;
                }
    EXPECT_GT(checked, 10000);
    EXPECT_GT(steps, 1000) << "the sweep crosses many steps";
    // At a step exactly the step itself; a hair below, the step under it.
    for (int k = -80; k <= 80; ++k) {
        int step = 0;
        EXPECT_EQ(tfontToleranceUsed(std::exp2(k / 4.0), &step), std::exp2(k / 4.0)) << k;
        EXPECT_EQ(step, k);
        tfontToleranceUsed(std::nextafter(std::exp2(k / 4.0), 0.0), &step);
        EXPECT_EQ(step, k - 1);
    }
    // One entry for every tolerance of a step, a new one below it.
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, textfix::kDejaVu, 0, &face), 0);
    const unsigned int o = FT_Get_Char_Index(face, 'O');
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    const double used = tfontToleranceUsed(3.0, nullptr);
    const unsigned long builds = t.ctx->builds;
    const TfontGlyphGeometry* g = tfontGlyphGeometry(t.ctx, fonts[0], o, 3.0);
    ASSERT_TRUE(g != nullptr);
    const std::size_t points = g->points.size();
    ASSERT_TRUE(tfontGlyphGeometry(t.ctx, fonts[0], o, used) != nullptr);
    ASSERT_TRUE(tfontGlyphGeometry(t.ctx, fonts[0], o, 0.5 * (used + 3.0)) != nullptr);
    EXPECT_EQ(t.ctx->builds, builds + 1);
    g = tfontGlyphGeometry(t.ctx, fonts[0], o, std::nextafter(used, 0.0));
    ASSERT_TRUE(g != nullptr);
    EXPECT_EQ(t.ctx->builds, builds + 2);
    EXPECT_GE(g->points.size(), points);
}

// Detail follows the tolerance: a finer one gives more points, each within the tolerance of
// the coarse outline's curve (checked loosely through the point count's growth).
TEST(TextMesh, ToleranceInOutputOrFontUnits) {
    TEXT_NEED_FONT(textfix::kDejaVu);
    Context t;
    int f = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
    TfontMetrics metrics;
    tfontGetMetrics(t.ctx, f, &metrics);
    TfontStyle st;
    tfontStyleInit(&st);
    st.fonts = &f;
    st.fontCount = 1;
    st.size = 100;
    TfontLayout L;
    auto points = [&](float tol, int units) {
        st.tolerance = tol;
        st.toleranceUnits = units;
        tfontLayoutText(t.ctx, "O", 1, &st, &L);
        return textfix::meshOf(t.ctx, TFONT_MESH_OUTLINE, 0).positions.size() / 2;
    };
    std::size_t coarse = points(1.0f, TFONT_TOLERANCE_OUTPUT), fine = points(0.01f, TFONT_TOLERANCE_OUTPUT);
    EXPECT_GT(fine, coarse * 5);
    // The same tolerance said in font units.
    float perUnit = 100.0f / static_cast<float>(metrics.unitsPerEm);
    EXPECT_EQ(points(1.0f / perUnit, TFONT_TOLERANCE_FONT), coarse);
}

}  // namespace
