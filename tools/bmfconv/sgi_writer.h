// sgi_writer.h - writes 8-bit SGI images, verbatim or run-length encoded.
#ifndef QUILLBROOK_TOOLS_SGI_WRITER_H
#define QUILLBROOK_TOOLS_SGI_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

struct SgiPicture {
    int width = 0, height = 0, channels = 0;
    // channels planes of height rows of width bytes each, row 0 = bottom row.
    std::vector<std::uint8_t> planes;
};

// The whole image: the 512-byte header, then the planes (verbatim) or the two row tables and
// the encoded rows (run-length). Row-table offsets count from the image's first byte, so the
// image can be embedded anywhere. `name` fills the header's 80-byte name field (cut to 79).
std::vector<std::uint8_t> writeSgi(const SgiPicture& picture, bool runLength,
                                   const std::string& name);

// One row as run-length packets (runs of 3 or more repeated, the rest literal), ended by 0.
void encodeSgiRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out);

#endif
