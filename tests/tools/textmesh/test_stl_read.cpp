// The textmesh tests' STL reader on small files made here: facets as stored, corners welded by
// their bits (a -0 apart from a +0, as admesh keeps them), a grid large enough to grow the weld
// table; and short, long, lying and non-finite files refused with one line, nothing kept.
#include "stl_read.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// A binary STL of the facets (normal and three corners each), its header counting `count`.
std::vector<unsigned char> stlBytes(const std::vector<StlFacet>& facets, std::uint32_t count) {
    std::vector<unsigned char> b(80, ' ');
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(count >> (8 * k)));
    for (const StlFacet& f : facets) {
        float v[12];
        std::memcpy(v, f.normal, sizeof f.normal);
        std::memcpy(v + 3, f.corners, sizeof f.corners);
        for (float x : v) {
            std::uint32_t bits;
            std::memcpy(&bits, &x, 4);
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(bits >> (8 * k)));
        }
        b.insert(b.end(), {0, 0});
    }
    return b;
}
std::vector<unsigned char> stlBytes(const std::vector<StlFacet>& facets) {
    return stlBytes(facets, static_cast<std::uint32_t>(facets.size()));
}

// Two facets of a unit square in z = 0, sharing the edge (1,0,0)-(0,1,0).
const std::vector<StlFacet> SQUARE = {{{0, 0, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
                                      {{0, 0, 1}, {0, 1, 0, 1, 0, 0, 1, 1, 0}}};

TEST(StlRead, FacetsAsStoredAndCornersWeldedByTheirBits) {
    const std::vector<unsigned char> bytes = stlBytes(SQUARE);
    std::string why;
    std::vector<StlFacet> facets;
    ASSERT_TRUE(stlParseFacets(bytes.data(), bytes.size(), &facets, &why)) << why;
    ASSERT_EQ(facets.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t)
        EXPECT_EQ(std::memcmp(&facets[t], &SQUARE[t], sizeof(StlFacet)), 0) << t;

    IndexedMesh m;
    ASSERT_TRUE(stlParseIndexed(bytes.data(), bytes.size(), &m, &why)) << why;
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(m.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
    const StlBox box = stlBoxOf(m);
    EXPECT_EQ(box.lo[0], 0.0f);
    EXPECT_EQ(box.hi[1], 1.0f);
    EXPECT_EQ(box.hi[2], 0.0f);

    // A corner at -0 is another point to admesh, so it is another vertex here.
    std::vector<StlFacet> signed0 = SQUARE;
    signed0[1].corners[2] = -0.0f;
    const std::vector<unsigned char> b2 = stlBytes(signed0);
    ASSERT_TRUE(stlParseIndexed(b2.data(), b2.size(), &m, &why)) << why;
    EXPECT_EQ(m.positions.size(), 15u);

    // No facets at all is a file, with an empty mesh.
    const std::vector<unsigned char> none = stlBytes({});
    ASSERT_TRUE(stlParseIndexed(none.data(), none.size(), &m, &why)) << why;
    EXPECT_TRUE(m.positions.empty() && m.indices.empty());
}

// A grid of n by n squares: (n + 1)^2 points, far more than the weld table starts with.
TEST(StlRead, ALargeGridWeldsEveryPointOnce) {
    const int n = 150;
    std::vector<StlFacet> grid;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float x0 = static_cast<float>(x) * 0.1f, x1 = static_cast<float>(x + 1) * 0.1f;
            const float y0 = static_cast<float>(y) * 0.1f, y1 = static_cast<float>(y + 1) * 0.1f;
            grid.push_back({{0, 0, 1}, {x0, y0, 0, x1, y0, 0, x0, y1, 0}});
            grid.push_back({{0, 0, 1}, {x0, y1, 0, x1, y0, 0, x1, y1, 0}});
        }
    const std::vector<unsigned char> bytes = stlBytes(grid);
    IndexedMesh m;
    std::string why;
    ASSERT_TRUE(stlParseIndexed(bytes.data(), bytes.size(), &m, &why)) << why;
    ASSERT_EQ(m.indices.size(), 3 * grid.size());
    ASSERT_EQ(m.positions.size(), 3u * (n + 1) * (n + 1));
    // Every index names the corner it stands for.
    for (std::size_t i = 0; i < m.indices.size(); ++i) {
        ASSERT_LT(m.indices[i], m.positions.size() / 3);
        const float* p = &m.positions[3 * m.indices[i]];
        ASSERT_EQ(std::memcmp(p, &grid[i / 3].corners[3 * (i % 3)], 12), 0) << i;
    }
}

TEST(StlRead, ShortLongLyingAndNonFiniteFilesAreRefused) {
    const std::vector<unsigned char> good = stlBytes(SQUARE);
    std::vector<StlFacet> nan = SQUARE, inf = SQUARE;
    nan[1].corners[4] = std::numeric_limits<float>::quiet_NaN();
    inf[0].corners[8] = -HUGE_VALF;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* why;
    } cases[] = {
        {"empty", {}, "not a binary STL: 0 bytes, shorter than its 84-byte header"},
        {"a short header", std::vector<unsigned char>(good.begin(), good.begin() + 83),
         "not a binary STL: 83 bytes, shorter than its 84-byte header"},
        {"a byte short", std::vector<unsigned char>(good.begin(), good.end() - 1),
         "truncated: its header's 2 facets take 184 bytes, the file holds 183"},
        {"a byte over", [&] {
             std::vector<unsigned char> b = good;
             b.push_back(0);
             return b;
         }(),
         "bytes after the last facet: its header's 2 facets take 184 bytes, the file holds 185"},
        {"a count of 2^32 - 1", stlBytes(SQUARE, 0xFFFFFFFFu),
         "truncated: its header's 4294967295 facets take 214748364834 bytes, the file holds "
         "184"},
        {"a NaN", stlBytes(nan), "facet 1 has a corner that is not finite"},
        {"an infinity", stlBytes(inf), "facet 0 has a corner that is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        std::vector<StlFacet> facets = SQUARE;
        EXPECT_FALSE(stlParseFacets(c.bytes.data(), c.bytes.size(), &facets, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(facets.empty());
        IndexedMesh m;
        m.indices = {0, 1, 2};
        why.clear();
        EXPECT_FALSE(stlParseIndexed(c.bytes.data(), c.bytes.size(), &m, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(m.positions.empty() && m.indices.empty());
    }
}

// From a file: the failure is one line naming the file, as a test's message shows it.
TEST(StlRead, AFileThatIsTruncatedOrMissingFailsTheAssertionWithItsName) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qb_stl_read_XXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    const std::string good = dir + "/good.stl", cut = dir + "/cut.stl";
    const std::vector<unsigned char> bytes = stlBytes(SQUARE);
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size() - 20));

    IndexedMesh m;
    std::vector<StlFacet> facets;
    EXPECT_TRUE(stlReadIndexed(good, &m));
    EXPECT_EQ(m.indices.size(), 6u);
    EXPECT_TRUE(stlReadFacets(good, &facets));
    EXPECT_EQ(facets.size(), 2u);

    const ::testing::AssertionResult truncated = stlReadIndexed(cut, &m);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(std::string(truncated.message()),
              "'" + cut + "': truncated: its header's 2 facets take 184 bytes, the file holds 164");
    EXPECT_TRUE(m.indices.empty());
    EXPECT_FALSE(stlReadFacets(cut, &facets));
    EXPECT_TRUE(facets.empty());

    const ::testing::AssertionResult missing = stlReadFacets(dir + "/none.stl", &facets);
    EXPECT_FALSE(missing);
    EXPECT_EQ(std::string(missing.message()),
              "'" + dir + "/none.stl': cannot open: No such file or directory");

    unlink(good.c_str());
    unlink(cut.c_str());
    rmdir(dir.c_str());
}

}  // namespace
