// bmf_fixture.h - builds ".bmf" files and their SGI pictures byte by byte for the tests.
#ifndef QUILLBROOK_TESTS_BMF_FIXTURE_H
#define QUILLBROOK_TESTS_BMF_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct GlyphRect {
    float x, y, width, height;
};

void put16BE(Bytes& b, std::size_t at, std::uint16_t v);
void put32BE(Bytes& b, std::size_t at, std::uint32_t v);

// The 512-byte SGI header (magic 474) with the given storage byte and sizes.
Bytes sgiHeader(std::uint8_t storage, std::uint16_t xsize, std::uint16_t ysize,
                std::uint16_t zsize);
// A verbatim picture; `planes` holds zsize planes of ysize rows of xsize bytes, row 0 first.
Bytes sgiVerbatim(std::uint16_t xsize, std::uint16_t ysize, const std::vector<Bytes>& planes);
// A run-length-encoded picture from already encoded rows, index y + z * ysize, stored in order.
Bytes sgiEncodedRows(std::uint16_t xsize, std::uint16_t ysize, std::uint16_t zsize,
                     const std::vector<Bytes>& encodedRows);
// The same from planes, each row encoded with runs and literal packets and ended by 0.
Bytes sgiRunLength(std::uint16_t xsize, std::uint16_t ysize, const std::vector<Bytes>& planes);
Bytes encodeRow(const std::uint8_t* row, std::size_t n);

// "BMF", a name, 256 glyph records (missing ones zero) and the picture at byte 4195.
Bytes bmfFile(const std::vector<GlyphRect>& glyphs, const Bytes& picture);

// Writes bytes to a new file in a private temporary folder and returns its path.
std::string writeTempFile(const Bytes& bytes, const std::string& name);
std::string tempDir();

// Grows when the process holds one more file open (to see that a load closed its file); see
// qbtest::openDescriptorCount.
int openDescriptorCount();

#endif
