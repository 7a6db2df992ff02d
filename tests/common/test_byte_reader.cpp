// Checked reads and size arithmetic shared by the loaders.
#include "common/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

TEST(ByteReader, ReadsBothByteOrdersAndStopsAtTheEnd) {
    const unsigned char bytes[] = {0x00, 0x00, 0x80, 0x3F, 0x01, 0xDA,
                                   0x12, 0x34, 0x56, 0x78, 0xFF};
    ByteCursor c = cursorOver(bytes, sizeof bytes);
    EXPECT_EQ(cursorF32LE(c), 1.0f);
    EXPECT_EQ(cursorU16BE(c), 474);
    EXPECT_EQ(cursorU32BE(c), 0x12345678u);
    EXPECT_FALSE(c.failed);
    EXPECT_EQ(cursorU16BE(c), 0);  // one byte left: nothing is consumed, the flag sticks
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(cursorRemaining(c), 1u);
    EXPECT_EQ(cursorU8(c), 0xFF);
    EXPECT_EQ(cursorU8(c), 0);
}

TEST(ByteReader, SeekAndSkipStayInside) {
    const unsigned char bytes[4] = {1, 2, 3, 4};
    ByteCursor c = cursorOver(bytes, sizeof bytes);
    EXPECT_TRUE(cursorSeek(c, 4));
    EXPECT_FALSE(cursorSeek(c, 5));
    EXPECT_TRUE(c.failed);
    c = cursorOver(bytes, sizeof bytes);
    EXPECT_FALSE(cursorSkip(c, std::numeric_limits<std::size_t>::max()));
    EXPECT_EQ(c.pos, 0u);
    unsigned char out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(cursorBytes(c, out, 5));
    EXPECT_EQ(out[0], 9);  // a short read copies nothing
}

TEST(ByteReader, CheckedArithmeticRefusesOverflow) {
    const std::size_t big = std::numeric_limits<std::size_t>::max();
    std::size_t r = 7;
    EXPECT_TRUE(checkedMul(65535, 65535, &r));
    EXPECT_EQ(r, 65535u * 65535u);
    EXPECT_FALSE(checkedMul(big / 2 + 1, 2, &r));
    EXPECT_TRUE(checkedMul(0, big, &r));
    EXPECT_EQ(r, 0u);
    EXPECT_FALSE(checkedAdd(big, 1, &r));
}

TEST(ByteReader, ReadRestOfFileIsBoundedByTheFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite("GLF-and-more", 1, 12, f);
    std::fseek(f, 3, SEEK_SET);
    unsigned char* block = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(readRestOfFile(f, 100, &block, &size));
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "-and-more");
    std::free(block);
    std::fseek(f, 0, SEEK_SET);
    EXPECT_FALSE(readRestOfFile(f, 11, &block, &size));  // larger than the caller allows
    EXPECT_EQ(block, nullptr);
    std::fclose(f);
}

TEST(ByteReader, ReadFileUpToStopsAtTheLimit) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite("GLF-and-more", 1, 12, f);
    std::fseek(f, 3, SEEK_SET);
    unsigned char* block = nullptr;
    std::size_t size = 0;
    // A longer file gives its first bytes, after the room asked for ahead of them.
    ASSERT_TRUE(readFileUpToAfter(f, 4, 2, &block, &size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + 2, size), "-and");
    std::free(block);
    std::fseek(f, 3, SEEK_SET);
    ASSERT_TRUE(readFileUpToAfter(f, 100, 0, &block, &size));  // a shorter one, all of it
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "-and-more");
    std::free(block);
    std::fclose(f);
}

// Little-endian floats in host order, moved within one block as the font loader does: back by
// a few bytes over the bytes being read.
TEST(ByteReader, FloatArraysAreLittleEndianAndMayMoveInPlace) {
    alignas(4) unsigned char block[20] = {0xAA, 0xAA, 0xAA, 0xAA, 0x00, 0x00, 0x80, 0x3F,
                                          0x00, 0x00, 0x20, 0xC1, 0x01, 0x00, 0x00, 0x00};
    ByteCursor c = cursorOver(block, sizeof block);
    cursorSkip(c, 4);
    float* out = reinterpret_cast<float*>(block);
    ASSERT_TRUE(cursorF32LEArray(c, out, 3));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -10.0f);
    std::uint32_t bits;
    std::memcpy(&bits, &out[2], 4);
    EXPECT_EQ(bits, 1u);  // the smallest subnormal, bit for bit
    EXPECT_EQ(c.pos, 16u);
    // One float too many: nothing is read or written, and the flag sticks.
    float spare[2] = {7.0f, 7.0f};
    EXPECT_FALSE(cursorF32LEArray(c, spare, 2));
    EXPECT_EQ(spare[0], 7.0f);
    EXPECT_EQ(c.pos, 16u);
    EXPECT_TRUE(c.failed);
    EXPECT_FALSE(cursorF32LEArray(c, spare, std::numeric_limits<std::size_t>::max() / 2));
}
