// byte_reader.cpp - bounds-checked reading of binary data.
#include "byte_reader.h"

#include <cstdlib>
#include <cstring>
#include <limits>

ByteCursor cursorOver(const unsigned char* data, std::size_t size) {
    ByteCursor c;
    c.data = data;
    // A null block counts as empty, so a read of one byte or more fails its bounds check before
    // the pointer is used.
    c.size = data ? size : 0;
    c.pos = 0;
    c.failed = false;
    return c;
}

// Cannot wrap: cursorOver starts pos at 0, and each function here that moves it checks the room
// first, so pos never passes size.
std::size_t cursorRemaining(const ByteCursor& c) { return c.size - c.pos; }

bool cursorSeek(ByteCursor& c, std::size_t offset) {
    if (offset > c.size) {
        // The position stays where it was, and a later successful seek does not clear the flag.
        c.failed = true;
        return false;
    }
    c.pos = offset;
    return true;
}

bool cursorSkip(ByteCursor& c, std::size_t count) {
    // Comparing with the room left avoids computing pos + count, which could wrap for a huge
    // count. With size 10 and pos 8, a count of 3 exceeds the 2 left and pos stays 8.
    if (count > cursorRemaining(c)) {
        c.failed = true;
        return false;
    }
    c.pos += count;
    return true;
}

bool cursorBytes(ByteCursor& c, void* out, std::size_t count) {
    if (count > cursorRemaining(c)) {
        c.failed = true;
        return false;
    }
    // A zero count skips the call because data may be null here, and memmove requires valid
    // pointers even for no bytes.
    if (count) std::memmove(out, c.data + c.pos, count);
    c.pos += count;
    return true;
}

std::uint8_t cursorU8(ByteCursor& c) {
    if (c.pos >= c.size) {
        c.failed = true;
        return 0;
    }
    return c.data[c.pos++];
}

std::uint16_t cursorU16BE(ByteCursor& c) {
    unsigned char b[2];
    if (!cursorBytes(c, b, 2)) return 0;
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t cursorU32BE(ByteCursor& c) {
    unsigned char b[4];
    if (!cursorBytes(c, b, 4)) return 0;
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

float cursorF32LE(ByteCursor& c) {
    unsigned char b[4];
    if (!cursorBytes(c, b, 4)) return 0.0f;
    // Assemble the value from its little-endian bytes, whatever the host order.
    std::uint32_t bits = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                         (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
    float f;
    // Copies the bit pattern rather than converting the number: bytes 00 00 80 3F give 0x3F800000,
    // which is 1.0f.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool cursorF32LEArray(ByteCursor& c, float* out, std::size_t count) {
    std::size_t bytes;
    // The product is tested first, so a count whose byte size overflows fails before bytes, then
    // unset, is read.
    if (!checkedMul(count, 4, &bytes) || bytes > cursorRemaining(c)) {
        c.failed = true;
        return false;
    }
    const unsigned char* in = c.data + c.pos;
    c.pos += bytes;
    if (hostIsLittleEndian()) {
        if (bytes) std::memmove(out, in, bytes);
        return true;
    }
    // Value i is read whole before it is written, and `out` does not start after `in`, so no
    // value is overwritten before it is read.
    for (std::size_t i = 0; i < count; ++i, in += 4) {
        const std::uint32_t bits = std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) |
                                   (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[3]} << 24);
        std::memcpy(out + i, &bits, 4);
    }
    return true;
}

bool hostIsLittleEndian() {
    const std::uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

bool checkedMul(std::size_t a, std::size_t b, std::size_t* out) {
    // Dividing tests the product without forming it, and the zero test keeps the division valid.
    // On failure *out is left untouched.
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return false;
    *out = a * b;
    return true;
}

bool checkedAdd(std::size_t a, std::size_t b, std::size_t* out) {
    if (b > std::numeric_limits<std::size_t>::max() - a) return false;
    *out = a + b;
    return true;
}

namespace {

// Shared worker of the public readers; longerFails decides whether a rest above maxBytes is
// refused or cut. Both outputs are cleared first, so every failure leaves null and 0.
bool readFileAfter(std::FILE* file, std::size_t maxBytes, bool longerFails, std::size_t prefix,
                   unsigned char** out, std::size_t* size) {
    *out = nullptr;
    *size = 0;
    if (!file) return false;
    long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
    long end = std::ftell(file);
    // Since start is not negative, this also catches a failed ftell (-1), besides a position
    // beyond the file's end. Seeking back is needed because measuring left the file at its end.
    if (end < start || std::fseek(file, start, SEEK_SET) != 0) return false;
    std::size_t length = static_cast<std::size_t>(end - start);
    if (length > maxBytes) {
        if (longerFails) return false;
        length = maxBytes;
    }
    std::size_t total;
    if (!checkedAdd(prefix, length, &total)) return false;
    // malloc(0) may return null; ask for one byte so an empty rest is still a valid block.
    unsigned char* block = static_cast<unsigned char*>(std::malloc(total ? total : 1));
    if (!block) return false;
    // A short read discards the whole block, so a caller never receives a partly filled one.
    if (length && std::fread(block + prefix, 1, length, file) != length) {
        std::free(block);
        return false;
    }
    *out = block;
    *size = length;
    return true;
}

}  // namespace

bool readRestOfFileAfter(std::FILE* file, std::size_t maxBytes, std::size_t prefix,
                         unsigned char** out, std::size_t* size) {
    return readFileAfter(file, maxBytes, true, prefix, out, size);
}

bool readFileUpToAfter(std::FILE* file, std::size_t maxBytes, std::size_t prefix,
                       unsigned char** out, std::size_t* size) {
    return readFileAfter(file, maxBytes, false, prefix, out, size);
}

bool readRestOfFile(std::FILE* file, std::size_t maxBytes, unsigned char** out, std::size_t* size) {
    return readRestOfFileAfter(file, maxBytes, 0, out, size);
}
