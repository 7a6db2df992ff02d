// Checked reads and size arithmetic shared by the loaders.
#include "common/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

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
