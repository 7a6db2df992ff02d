// sgi_writer.cpp - SGI image writer for the bitmap font converter.
#include "sgi_writer.h"

#include <cstring>

namespace {

// Builds an SGI image in a byte vector: a big-endian header, then either the raw planes or two row
// tables followed by packets. The put functions overwrite bytes that must already exist, so space
// is reserved before it is filled. writeSgi calls encodeSgiRow for each row of each plane and
// records where the packets landed.
void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A packet's count has seven bits, since 0x80 in its first byte marks a literal.
constexpr std::size_t kMaxPacket = 127;

}  // namespace

void encodeSgiRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < kMaxPacket && row[i + run] == row[i]) ++run;
        // A run of two would take two bytes as a packet, no fewer than as literals.
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // A literal packet up to the next run of three.
        std::size_t start = i;
        // Fewer than three equal bytes start here, so at least one is taken. The row 5 5 7 7 7 7
        // becomes 0x82 5 5, then 4 7, then 0.
        while (i < n && i - start < kMaxPacket &&
               !(i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]))
            ++i;
        out.push_back(static_cast<std::uint8_t>(0x80 | (i - start)));
        out.insert(out.end(), row + start, row + i);
    }
    out.push_back(0);
}

std::vector<std::uint8_t> writeSgi(const SgiPicture& p, bool runLength, const std::string& name) {
    std::vector<std::uint8_t> b(512, 0);
    put16(b, 0, 474);
    b[2] = runLength ? 1 : 0;
    b[3] = 1;  // one byte per sample
    put16(b, 4, p.channels == 1 ? 2 : 3);
    put16(b, 6, static_cast<unsigned>(p.width));
    put16(b, 8, static_cast<unsigned>(p.height));
    put16(b, 10, static_cast<unsigned>(p.channels));
    put32(b, 12, 0);    // smallest sample
    put32(b, 16, 255);  // largest sample
    // The vector starts zeroed, so a name cut to 79 bytes still ends in a zero.
    std::memcpy(&b[24], name.data(), name.size() < 79 ? name.size() : 79);

    const std::size_t w = static_cast<std::size_t>(p.width);
    const std::size_t rows =
        static_cast<std::size_t>(p.height) * static_cast<std::size_t>(p.channels);
    if (!runLength) {
        b.resize(512 + w * rows);
        if (!p.planes.empty()) std::memcpy(&b[512], p.planes.data(), w * rows);
        return b;
    }
    const std::size_t tables = b.size();
    // Both tables are reserved before any row is appended, since b.size() serves as the next row's
    // offset. With two rows the first offset is 512 + 16 = 528.
    b.resize(tables + 8 * rows);
    std::vector<std::uint8_t> encoded;
    for (std::size_t i = 0; i < rows; ++i) {  // index y + z * height, as the tables are ordered
        encoded.clear();
        encodeSgiRow(&p.planes[i * w], w, encoded);
        put32(b, tables + 4 * i, static_cast<std::uint32_t>(b.size()));
        put32(b, tables + 4 * (rows + i), static_cast<std::uint32_t>(encoded.size()));
        b.insert(b.end(), encoded.begin(), encoded.end());
    }
    return b;
}
