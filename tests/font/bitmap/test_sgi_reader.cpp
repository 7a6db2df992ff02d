// Tests of the SGI picture reader: layouts, channel mapping, absolute offsets, and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <quillbrook/bfont.h>
#include "bitmap/sgi_reader.h"
#include "bmf_fixture.h"
#include "test_platform.h"

#if QB_HAVE_POSIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

struct Picture {
    bool ok = false;
    int width = -1, height = -1, channels = -1;
    Bytes rgba;
};

// Loads the picture of a ".bmf" file the way the font loader does: the file standing at 4195.
Picture readPicture(const Bytes& file, long headerAt = BFONT_SGI_OFFSET) {
    static int serial = 0;
    std::string path = writeTempFile(file, "pic" + std::to_string(serial++) + ".bmf");
    Picture p;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return p;
    std::fseek(f, headerAt, SEEK_SET);
    unsigned char* block = bfontSgiLoad(f, &p.width, &p.height, &p.channels);
    std::fclose(f);
    if (block) {
        p.ok = true;
        p.rgba.assign(block, block + std::size_t(p.width) * p.height * 4);
        std::free(block);
    }
    return p;
}

Picture readEmbedded(const Bytes& sgi) { return readPicture(bmfFile({}, sgi)); }

TEST(SgiReader, VerbatimGreyTwoByTwoIsBottomRowFirst) {
    Picture p = readEmbedded(sgiVerbatim(2, 2, {{10, 20, 30, 40}}));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.channels, 1);
    EXPECT_EQ(p.rgba, (Bytes{10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}));
}

// Channel mapping by zsize, for both layouts: one pixel per row, two rows, plane z holds
// 10*(z+1) in row 0 and 10*(z+1)+1 in row 1.
TEST(SgiReader, ChannelsMapToRgbaByCount) {
    struct Case {
        std::uint16_t zsize;
        Bytes row0;
    } cases[] = {
        {1, {10, 10, 10, 255}}, {2, {10, 10, 10, 20}}, {3, {10, 20, 30, 255}},
        {4, {10, 20, 30, 40}},  {5, {10, 20, 30, 40}},  // channel 4 is ignored
    };
    for (const Case& c : cases) {
        std::vector<Bytes> planes;
        for (int z = 0; z < c.zsize; ++z)
            planes.push_back({std::uint8_t(10 * (z + 1)), std::uint8_t(10 * (z + 1) + 1)});
        for (bool rle : {false, true}) {
            SCOPED_TRACE(testing::Message() << "zsize " << c.zsize << (rle ? " rle" : " verbatim"));
            Picture p = readEmbedded(rle ? sgiRunLength(1, 2, planes) : sgiVerbatim(1, 2, planes));
            ASSERT_TRUE(p.ok);
            EXPECT_EQ(p.channels, c.zsize);
            Bytes row1 = c.row0;
            for (std::size_t i = 0; i < 4; ++i)
                if (row1[i] != 255) ++row1[i];
            Bytes expected = c.row0;
            expected.insert(expected.end(), row1.begin(), row1.end());
            EXPECT_EQ(p.rgba, expected);
        }
    }
}

TEST(SgiReader, AnyStorageByteButOneIsVerbatim) {
    for (std::uint8_t storage : {0, 2, 255}) {
        Bytes sgi = sgiVerbatim(2, 1, {{7, 9}});
        sgi[2] = storage;
        Picture p = readEmbedded(sgi);
        ASSERT_TRUE(p.ok) << int(storage);
        EXPECT_EQ(p.rgba, (Bytes{7, 7, 7, 255, 9, 9, 9, 255})) << int(storage);
    }
}

TEST(SgiReader, EncodedRowPackets) {
    struct Case {
        const char* name;
        Bytes stored;
        std::size_t width;
        bool ok;
        Bytes decoded;
    } cases[] = {
        {"literal then run", {0x83, 1, 2, 3, 0x04, 0x41, 0x00}, 7, true, {1, 2, 3, 65, 65, 65, 65}},
        {"0x80 ends the row", {0x02, 5, 0x80, 0x83, 1, 2, 3}, 2, true, {5, 5}},
        {"ends with the stored bytes", {0x82, 8, 9}, 2, true, {8, 9}},
        {"literal runs past the stored bytes", {0x85, 1, 2}, 5, false, {}},
        {"run value missing", {0x03}, 3, false, {}},
        {"row too short", {0x02, 4, 0x00}, 3, false, {}},
        {"row too long", {0x04, 4, 0x00}, 3, false, {}},
        {"more packets after a full row", {0x03, 4, 0x81, 5, 0x00}, 3, false, {}},
        {"empty row of width 0", {0x00}, 0, true, {}},
    };
    for (const Case& c : cases)
        for (bool fastZone : {true, false}) {
            SCOPED_TRACE(fastZone ? "fast zone" : "plain");
            // Guard bytes behind the row catch a write past its width.
            Bytes out(c.width + 4, 0xEE);
            bool ok = sgiDecodeRunLengthRow(c.stored.data(), c.stored.size(), out.data(), c.width,
                                            fastZone);
            EXPECT_EQ(ok, c.ok) << c.name;
            EXPECT_EQ(Bytes(out.begin() + long(c.width), out.end()), Bytes(4, 0xEE)) << c.name;
            if (c.ok)
                EXPECT_EQ(Bytes(out.begin(), out.begin() + long(c.width)), c.decoded) << c.name;
        }
}

// xsize 4, ysize 2, zsize 3: six table entries; the row-length table begins at 4707 + 24 = 4731,
// and row 1 of channel 2 is entry 5. The rows are stored in reverse order, so only the tables
// tell where each row is.
TEST(SgiReader, EncodedRowsAreFoundThroughTheTables) {
    Bytes sgi = sgiHeader(1, 4, 2, 3);
    sgi.resize(512 + 48);
    std::size_t at = sgi.size();
    for (int i = 5; i >= 0; --i) {
        Bytes row = {0x04, std::uint8_t(100 + i), 0x00};
        put32BE(sgi, 512 + 4 * std::size_t(i), std::uint32_t(at));
        put32BE(sgi, 512 + 24 + 4 * std::size_t(i), 3);
        sgi.insert(sgi.end(), row.begin(), row.end());
        at += row.size();
    }
    Bytes file = bmfFile({}, sgi);
    EXPECT_EQ(file[4731 + 3], 3);  // first row-length entry, big-endian
    Picture p = readPicture(file);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(Bytes(p.rgba.begin(), p.rgba.begin() + 4), (Bytes{100, 102, 104, 255}));
    EXPECT_EQ(Bytes(p.rgba.begin() + 16, p.rgba.begin() + 20), (Bytes{101, 103, 105, 255}));
}

// The header comes from wherever the file stands; the data always from 4707 (or entry + 4195).
TEST(SgiReader, HeaderFromCurrentPositionDataFromAbsoluteOffsets) {
    Bytes file = bmfFile({}, sgiVerbatim(1, 1, {{50}}));
    file.push_back(60);
    Bytes other = sgiHeader(0, 2, 1, 1);  // a second header inside the name field
    std::copy(other.begin(), other.begin() + 12, file.begin() + 10);
    Picture p = readPicture(file, 10);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.rgba, (Bytes{50, 50, 50, 255, 60, 60, 60, 255}));
}

TEST(SgiReader, RowsMayShareStorage) {
    Bytes sgi = sgiHeader(1, 300, 3, 1);
    sgi.resize(512 + 24);
    for (int y = 0; y < 3; ++y) {
        put32BE(sgi, 512 + 4 * std::size_t(y), 536);
        put32BE(sgi, 524 + 4 * std::size_t(y), 7);
    }
    Bytes row = {127, 9, 127, 9, 46, 9, 0};
    sgi.insert(sgi.end(), row.begin(), row.end());
    Picture p = readEmbedded(sgi);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.rgba.size(), 300u * 3 * 4);
    EXPECT_EQ(p.rgba[299 * 4 + 2 * 1200], 9);
}

Bytes hugeHeaderFile(std::uint8_t storage) {
    Bytes sgi = sgiHeader(storage, 65535, 65535, 65535);
    sgi.resize(20);
    return sgi;
}

// Every declared size is checked against the file before anything is allocated from it.
TEST(SgiReader, HostilePicturesFailWithoutReading) {
    auto withRow = [](std::uint32_t offset, std::uint32_t length) {
        Bytes sgi = sgiEncodedRows(3, 1, 1, {{0x03, 1, 0x00}});
        put32BE(sgi, 512, offset);
        put32BE(sgi, 516, length);
        return sgi;
    };
    Bytes truncatedPlane = sgiVerbatim(4, 4, {Bytes(16, 1), Bytes(16, 2), Bytes(16, 3)});
    truncatedPlane.pop_back();
    Bytes truncatedTable = sgiEncodedRows(3, 2, 1, {{0x03, 1, 0}, {0x03, 2, 0}});
    truncatedTable.resize(512 + 12);
    Bytes zeroChannels = sgiEncodedRows(2, 1, 1, {{0x02, 1, 0}});
    put16BE(zeroChannels, 10, 0);
    Bytes badSecondRow = sgiRunLength(3, 2, {{1, 1, 1, 2, 2, 2}});
    badSecondRow.back() = 0x85;  // row 1 now runs past its stored bytes (its 0 became a count)
    // 65535 rows of 65535 bytes all sharing one stored row: 4 GB from a file of 500 KB.
    Bytes shared = sgiHeader(1, 65535, 65535, 1);
    std::size_t tables = 512 + 8 * 65535u;
    shared.resize(tables);
    Bytes longRow;
    for (int i = 0; i < 516; ++i) longRow.insert(longRow.end(), {127, 0});
    longRow.insert(longRow.end(), {3, 0, 0});
    for (std::size_t y = 0; y < 65535; ++y) {
        put32BE(shared, 512 + 4 * y, std::uint32_t(tables));
        put32BE(shared, 512 + 4 * 65535 + 4 * y, std::uint32_t(longRow.size()));
    }
    shared.insert(shared.end(), longRow.begin(), longRow.end());

    Bytes cutHeader = sgiHeader(0, 1, 1, 1);
    cutHeader.resize(11);

    struct Case {
        const char* name;
        Bytes sgi;
    } cases[] = {
        {"header cut short", cutHeader},
        {"65535^3 verbatim in 20 bytes", hugeHeaderFile(0)},
        {"65535^3 encoded in 20 bytes", hugeHeaderFile(1)},
        {"verbatim plane cut short", truncatedPlane},
        {"row tables cut short", truncatedTable},
        {"encoded with zsize 0", zeroChannels},
        {"row start past the end", withRow(4000, 3)},
        {"row length past the end", withRow(520, 64)},
        {"row start overflowing with 4195", withRow(0xFFFFFFFFu, 3)},
        {"row running past its stored bytes", badSecondRow},
        {"rows sharing storage beyond any real size", shared},
    };
    for (const Case& c : cases) {
        Picture p = readEmbedded(c.sgi);
        EXPECT_FALSE(p.ok) << c.name;
    }
}

// Rows of 65535 bytes that all decode from one stored row of 1035 bytes.
Bytes sharedRows(std::uint16_t rows, std::uint16_t zsize) {
    Bytes sgi = sgiHeader(1, 65535, rows, zsize);
    std::size_t entries = std::size_t{rows} * zsize;
    std::size_t tables = 512 + 8 * entries;
    sgi.resize(tables);
    Bytes longRow;
    for (int i = 0; i < 516; ++i) longRow.insert(longRow.end(), {127, 0});
    longRow.insert(longRow.end(), {3, 0, 0});
    for (std::size_t i = 0; i < entries; ++i) {
        put32BE(sgi, 512 + 4 * i, std::uint32_t(tables));
        put32BE(sgi, 512 + 4 * entries + 4 * i, std::uint32_t(longRow.size()));
    }
    sgi.insert(sgi.end(), longRow.begin(), longRow.end());
    return sgi;
}

// Found by fuzzing: 257 grey rows sharing storage, a 3 KB file, made the load allocate 67 MB of
// RGBA and as much again for the mask, because the budget for shared rows counted plane bytes
// (one per grey pixel) instead of the four bytes per pixel of the result. The budget of 64 MB
// now holds for the result whatever the channel count.
TEST(SgiReader, RowsSharingStorageStayWithinTheResultBudget) {
    struct Case {
        std::uint16_t rows, zsize;
        bool loads;
    } cases[] = {{256, 1, true}, {257, 1, false}, {257, 2, false}, {16, 4, true}};
    for (const Case& c : cases) {
        std::string path = writeTempFile(bmfFile({}, sharedRows(c.rows, c.zsize)), "shared.bmf");
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
        int w = 0, h = 0, ch = 0;
        unsigned char* block = bfontSgiLoad(f, &w, &h, &ch);
        std::fclose(f);
        EXPECT_EQ(block != nullptr, c.loads) << c.rows << " rows, " << c.zsize << " channels";
        std::free(block);
    }
}

#if QB_HAVE_POSIX && !defined(__SANITIZE_ADDRESS__)
// Under a 512 MB address-space limit a declared 65535^3 picture still fails cleanly: nothing of
// the declared size is ever allocated or touched.
// Loads under a 512 MB address-space limit and exits 7 when the load failed cleanly.
[[noreturn]] void loadUnderMemoryLimit(const std::string& path) {
    rlimit limit{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
    int w = 0, h = 0, ch = 0;
    unsigned char* block = bfontSgiLoad(f, &w, &h, &ch);
    _exit(block == nullptr ? 7 : 8);  // _exit: the parent's temporary files stay
}

TEST(SgiReaderDeathTest, HugeDeclaredSizesNeverAllocate) {
    for (std::uint8_t storage : {0, 1}) {
        std::string path = writeTempFile(bmfFile({}, hugeHeaderFile(storage)), "huge.bmf");
        EXPECT_EXIT(loadUnderMemoryLimit(path), testing::ExitedWithCode(7), "") << int(storage);
    }
}
#elif !QB_HAVE_POSIX
TEST(SgiReaderDeathTest, HugeDeclaredSizesNeverAllocate) {
    GTEST_SKIP() << "needs setrlimit to cap the address space, which only POSIX hosts have";
}
#endif

}  // namespace

// Long rows go through the decoder's fast zone (fixed 16-byte stores, pieces for long packets),
// short ones and row ends through its checked step. Rows of every packet size, valid and
// damaged, must decode exactly as the plain packet-by-packet reading, and the byte behind the
// row must never be written.
TEST(SgiReader, LongRowsDecodeAsPacketByPacket) {
    // The plain reading: false on a packet past the stored bytes or a row of the wrong length.
    auto reference = [](const Bytes& stored, std::size_t width, Bytes& out) {
        out.clear();
        std::size_t in = 0;
        while (in < stored.size()) {
            unsigned c = stored[in++];
            unsigned n = c & 0x7F;
            if (n == 0) break;
            if (c & 0x80) {
                if (n > stored.size() - in) return false;
                out.insert(out.end(), stored.begin() + long(in), stored.begin() + long(in + n));
                in += n;
            } else {
                if (in >= stored.size()) return false;
                out.insert(out.end(), n, stored[in++]);
            }
            if (out.size() > width) return false;
        }
        return out.size() == width;
    };
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    int rejected = 0, accepted = 0;
    for (int round = 0; round < 400; ++round) {
        // A row of random packets of 1..127 samples, sizes drawn so that short and long both occur.
        Bytes stored;
        std::size_t width = 0;
        int packets = 1 + int(next(60));
        for (int p = 0; p < packets; ++p) {
            unsigned n = next(4) == 0 ? 1 + next(127) : 1 + next(20);
            if (next(2)) {
                stored.push_back(std::uint8_t(0x80 | n));
                for (unsigned k = 0; k < n; ++k) stored.push_back(std::uint8_t(next(256)));
            } else {
                stored.push_back(std::uint8_t(n));
                stored.push_back(std::uint8_t(next(256)));
            }
            width += n;
        }
        if (next(2)) stored.push_back(next(2) ? 0x00 : 0x80);
        // Damage: a wrong width, a cut row, or a changed count byte.
        switch (next(6)) {
            case 0: width += 1 + next(40); break;
            case 1: width -= std::min<std::size_t>(width, 1 + next(40)); break;
            case 2:
                stored.resize(stored.size() - std::min<std::size_t>(stored.size(), 1 + next(40)));
                break;
            case 3: stored[next(unsigned(stored.size()))] = std::uint8_t(next(256)); break;
            default: break;
        }
        Bytes expected;
        bool expectOk = reference(stored, width, expected);
        bool ok = false;
        for (bool fastZone : {true, false}) {
            Bytes out(width + 1, 0xEE);
            ok = sgiDecodeRunLengthRow(stored.data(), stored.size(), out.data(), width, fastZone);
            ASSERT_EQ(ok, expectOk) << "round " << round << (fastZone ? " fast zone" : " plain");
            ASSERT_EQ(out[width], 0xEE) << "round " << round;
            if (ok)
                ASSERT_EQ(Bytes(out.begin(), out.begin() + long(width)), expected)
                    << "round " << round << (fastZone ? " fast zone" : " plain");
        }
        ++(ok ? accepted : rejected);
    }
    // Both outcomes must have been exercised for the comparison to mean anything.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(rejected, 50);
}

// Pictures of each channel count, rows long and short (widths around the 16-byte pieces of the
// fast zone and the vector loops of the packer) with runs and literals, decoded with and without
// the fast zone, must equal the planes; a corrupt row fails the decoding either way.
TEST(SgiReader, EveryLayoutDecodesWithAndWithoutTheFastZone) {
    unsigned seed = 777;
    for (std::uint16_t zsize = 1; zsize <= 4; ++zsize)
        for (std::uint16_t width : {5, 16, 37, 203}) {
            SCOPED_TRACE(testing::Message() << zsize << " channels, width " << width);
            const std::uint16_t height = 9;
            std::vector<Bytes> planes(zsize, Bytes(std::size_t(width) * height));
            for (Bytes& plane : planes)
                for (std::size_t i = 0; i < plane.size(); ++i) {
                    seed = seed * 1103515245u + 12345u;
                    // runs and noise, so that both packet kinds occur in every row
                    plane[i] = (i / 23) % 2 ? std::uint8_t(seed >> 24) : std::uint8_t(i / 23);
                }
            Bytes expected;
            for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
                const std::uint8_t r = planes[0][i];
                const std::uint8_t a = zsize == 2 ? planes[1][i] : zsize == 4 ? planes[3][i] : 255;
                const std::uint8_t g = zsize >= 3 ? planes[1][i] : r;
                const std::uint8_t b = zsize >= 3 ? planes[2][i] : r;
                expected.insert(expected.end(), {r, g, b, a});
            }
            const Bytes sgi = sgiRunLength(width, height, planes);
            const Bytes verbatim = sgiVerbatim(width, height, planes);
            // The last row of the last channel, damaged: its first packet now claims 127 samples.
            Bytes bad = sgi;
            const std::size_t entry = 512 + 4 * (std::size_t(height) * zsize - 1);
            const std::size_t start = std::size_t(bad[entry]) << 24 |
                                      std::size_t(bad[entry + 1]) << 16 |
                                      std::size_t(bad[entry + 2]) << 8 | bad[entry + 3];
            bad[start] = 0x7F;
            const Bytes* const pictures[] = {&sgi, &verbatim, &bad};
            for (const Bytes* picture : pictures) {
                std::string path = writeTempFile(bmfFile({}, *picture), "paths.bmf");
                std::FILE* f = std::fopen(path.c_str(), "rb");
                ASSERT_NE(f, nullptr);
                std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
                SgiImage* image = bfontSgiOpen(f);
                ASSERT_NE(image, nullptr);
                for (bool fastZone : {true, false}) {
                    SCOPED_TRACE(fastZone ? "fast zone" : "plain");
                    Bytes out(expected.size() + 4, 0xEE);
                    const bool ok = bfontSgiDecodeRows(image, out.data(), fastZone);
                    if (picture == &bad) {
                        EXPECT_FALSE(ok);
                        continue;
                    }
                    ASSERT_TRUE(ok);
                    EXPECT_EQ(Bytes(out.begin(), out.end() - 4), expected);
                    EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xEE));
                }
                bfontSgiClose(image);
                std::fclose(f);
            }
        }
}
