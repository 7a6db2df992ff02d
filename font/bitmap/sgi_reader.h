// sgi_reader.h - the SGI image embedded at byte 4195 of a ".bmf" file, decoded into RGBA.
//
// The public entry point is bfontSgiLoad (bfont.h). These are its parts, for the loader's tests
// and the fuzz target. All offsets the reader uses are absolute positions in the font file; only
// the 12 header bytes come from wherever the file stood when the image was opened.
#ifndef QUILLBROOK_FONT_BITMAP_SGI_READER_H
#define QUILLBROOK_FONT_BITMAP_SGI_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct SgiImage {
    // The six header fields in host order; `format` is storage << 8 | bytes per channel.
    std::uint16_t magic, format, dimension, xsize, ysize, zsize;
    std::FILE* file;       // borrowed, never closed by the reader; null when opened on bytes
    unsigned char* bytes;  // the whole font file, read once at open
    std::size_t byteCount;
    std::uint32_t* rowOffsets;  // run-length encoded images only, else null
    std::uint32_t* rowLengths;  // (ysize * zsize entries each, index y + z * ysize)
};

// True when the image's rows are run-length encoded (storage byte 1).
bool sgiIsRunLength(const SgiImage& image);

// Reads the whole file and the header from the file's current position, and for an encoded
// image both row tables. Returns null (the file's position unspecified) when the file cannot be
// read or the header, the tables or any row of the channels that a load reads do not fit inside
// the file. Writes "Out of memory!" and exits with status 1 when the record or a table (both
// bounded by the file's length) cannot be allocated.
SgiImage* bfontSgiOpen(std::FILE* file);

// Fills exactly xsize bytes of `destination` with row y of channel z. Returns false, leaving
// the destination's contents unspecified, when y or z is outside the image or the stored row is
// corrupt (see the decoder for what counts as corrupt).
// The same over a whole font file already in memory, with the header at byte headerAt. The
// image takes `bytes` (a malloc'd block of byteCount bytes) and frees it on close, or at once
// when it returns null.
SgiImage* bfontSgiOpenBytes(unsigned char* bytes, std::size_t byteCount, std::size_t headerAt);
// bfontSgiLoad over such a block, which it takes and frees in every case.
unsigned char* bfontSgiLoadBytes(unsigned char* bytes, std::size_t byteCount, std::size_t headerAt,
                                 int* width, int* height, int* channels);

bool bfontSgiReadRow(const SgiImage* image, unsigned char* destination, int y, int z);

void bfontSgiClose(SgiImage* image);

// Decodes every row of an opened image into `result` (xsize * ysize * 4 bytes, bottom row
// first), on the calling thread. `fastZone` as for sgiDecodeRunLengthRow (bfontSgiLoad turns it
// on). False when a row is corrupt (the result's contents are then unspecified) or the row
// buffers cannot be allocated.
bool bfontSgiDecodeRows(const SgiImage* image, unsigned char* result, bool fastZone);

// Decodes one run-length-encoded row of `stored` bytes into exactly `width` bytes. False when the
// row is corrupt: a packet runs past the stored bytes, or the row yields more or fewer than
// `width` bytes. With `fastZone`, most packets are copied with fixed 16-byte stores; without,
// every packet takes the plain checked step (the same results, about half the speed).
bool sgiDecodeRunLengthRow(const unsigned char* stored, std::size_t storedLength,
                           unsigned char* destination, std::size_t width, bool fastZone = true);

#endif
