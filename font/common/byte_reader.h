// byte_reader.h - bounds-checked reading of binary data, shared by the font and image loaders.
//
// A ByteCursor reads from a block of bytes that it does not own. Every read checks the room
// left; a read that does not fit yields zeros, moves nothing and sets the sticky `failed` flag,
// which a loader checks once per record. Byte order is handled only here.
#ifndef QUILLBROOK_FONT_BYTE_READER_H
#define QUILLBROOK_FONT_BYTE_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ByteCursor {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
    bool failed;
};

ByteCursor cursorOver(const unsigned char* data, std::size_t size);
std::size_t cursorRemaining(const ByteCursor& c);
// Moves to an absolute offset; past the end fails (the end itself is allowed).
bool cursorSeek(ByteCursor& c, std::size_t offset);
bool cursorSkip(ByteCursor& c, std::size_t count);
// Copies count bytes out; on a short read copies nothing. `out` may overlap the bytes read
// (a loader moving data within its own block).
bool cursorBytes(ByteCursor& c, void* out, std::size_t count);
std::uint8_t cursorU8(ByteCursor& c);
std::uint16_t cursorU16BE(ByteCursor& c);
std::uint32_t cursorU32BE(ByteCursor& c);
float cursorF32LE(ByteCursor& c);
// Reads `count` little-endian floats into `out` in host order; on a short read reads nothing.
// `out` may overlap the bytes read as long as it does not start after them.
bool cursorF32LEArray(ByteCursor& c, float* out, std::size_t count);

// Whether the host stores the least significant byte first.
bool hostIsLittleEndian();

// Size arithmetic that reports overflow instead of wrapping: false when the result does not fit.
bool checkedMul(std::size_t a, std::size_t b, std::size_t* out);
bool checkedAdd(std::size_t a, std::size_t b, std::size_t* out);

// Reads the rest of an open file, from its current position to its end, into a new malloc'd
// block (free with std::free). The block is never larger than the bytes the file really holds,
// and never larger than maxBytes. Returns false (and null) when the file cannot be measured or
// read, is larger than maxBytes, or the block cannot be allocated. A zero-length rest gives a
// non-null block of size 0.
bool readRestOfFile(std::FILE* file, std::size_t maxBytes, unsigned char** out, std::size_t* size);
// The same, with `prefix` bytes of room left (uninitialised) ahead of the file's bytes in the
// block, for a parser that builds its records in front of the data; *size counts the file's
// bytes only.
bool readRestOfFileAfter(std::FILE* file, std::size_t maxBytes, std::size_t prefix,
                         unsigned char** out, std::size_t* size);
// Like readRestOfFileAfter, but a longer file is not an error: only its first maxBytes bytes
// (from the current position) are read, and the rest is left unread.
bool readFileUpToAfter(std::FILE* file, std::size_t maxBytes, std::size_t prefix,
                       unsigned char** out, std::size_t* size);

#endif
