// sgi_reader.cpp - decodes the SGI picture of a ".bmf" file into RGBA, bottom row first.
//
// The file is read into memory once, bounded by its real length; every size the header declares
// (the planes, both row tables, every row's start and length) is checked against that length
// before anything is allocated from it, and rows are decoded from memory with checked indexes.
#include "sgi_reader.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <quillbrook/bfont.h>
#include "common/byte_reader.h"

namespace {

// A run-length packet of 2 stored bytes yields at most 127 bytes, so a picture whose rows are
// stored apart never decodes to more than 64 times its file. Rows may legally share storage,
// which breaks that bound; such pictures are accepted while their RGBA result stays within this
// many bytes. The budget counts the result, not the planes: a grey picture's result is four
// times its plane, and the load allocates it once more for the mask.
constexpr std::size_t kMaxExpansion = 64;
constexpr std::size_t kSharedRowBudget = std::size_t{64} << 20;

[[noreturn]] void outOfMemory() {
    std::fputs("Out of memory!\n", stderr);
    std::exit(1);
}

// The reader's own bookkeeping: sizes here are already bounded by the file's length.
void* allocateOrExit(std::size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) outOfMemory();
    return p;
}

// Channels a load reads: channel 0 even when zsize is 0, and never more than four.
std::size_t channelsRead(std::uint16_t zsize) {
    if (zsize == 0) return 1;
    return zsize < 4 ? zsize : 4;
}

// Whether [offset, offset + length) lies inside the file.
bool spanFits(const SgiImage& image, std::size_t offset, std::size_t length) {
    return offset <= image.byteCount && length <= image.byteCount - offset;
}

bool encodedRowFits(const SgiImage& image, std::size_t index) {
    std::size_t start;
    return checkedAdd(image.rowOffsets[index], BFONT_SGI_OFFSET, &start) &&
           spanFits(image, start, image.rowLengths[index]);
}

// Reads both row tables and checks every row that a load will decode. False when the tables or
// a row lie outside the file, or the declared size is more than the rows could ever hold.
bool readRowTables(SgiImage& image) {
    // With no channel there is no table entry for the rows a load must read.
    if (image.zsize == 0) return false;
    std::size_t entries = std::size_t{image.ysize} * image.zsize;
    std::size_t tableBytes = entries * 4;
    std::size_t tablesEnd;
    if (!checkedAdd(BFONT_SGI_DATA_OFFSET, 2 * tableBytes, &tablesEnd) ||
        tablesEnd > image.byteCount)
        return false;

    std::size_t planes = std::size_t{image.xsize} * image.ysize * channelsRead(image.zsize);
    std::size_t limit;
    if (!checkedMul(image.byteCount, kMaxExpansion, &limit))
        limit = std::numeric_limits<std::size_t>::max();
    std::size_t rgba = std::size_t{image.xsize} * image.ysize * 4;
    if (planes > limit && rgba > kSharedRowBudget) return false;

    image.rowOffsets = static_cast<std::uint32_t*>(allocateOrExit(tableBytes));
    image.rowLengths = static_cast<std::uint32_t*>(allocateOrExit(tableBytes));
    ByteCursor c = cursorOver(image.bytes, image.byteCount);
    cursorSeek(c, BFONT_SGI_DATA_OFFSET);
    for (std::size_t i = 0; i < entries; ++i) image.rowOffsets[i] = cursorU32BE(c);
    for (std::size_t i = 0; i < entries; ++i) image.rowLengths[i] = cursorU32BE(c);
    if (c.failed) return false;

    std::size_t checked = std::size_t{image.ysize} * channelsRead(image.zsize);
    for (std::size_t i = 0; i < checked; ++i)
        if (!encodedRowFits(image, i)) return false;
    return true;
}

}  // namespace

bool sgiIsRunLength(const SgiImage& image) { return (image.format & 0xFF00) == 0x0100; }

SgiImage* bfontSgiOpen(std::FILE* file) {
    if (!file) return nullptr;
    long headerAt = std::ftell(file);
    if (headerAt < 0 || std::fseek(file, 0, SEEK_SET) != 0) return nullptr;
    // The whole file, so that the absolute offsets of the format index it directly.
    unsigned char* bytes = nullptr;
    std::size_t byteCount = 0;
    if (!readRestOfFile(file, std::numeric_limits<std::size_t>::max(), &bytes, &byteCount))
        return nullptr;
    SgiImage* image = bfontSgiOpenBytes(bytes, byteCount, static_cast<std::size_t>(headerAt));
    if (image) image->file = file;
    return image;
}

SgiImage* bfontSgiOpenBytes(unsigned char* bytes, std::size_t byteCount, std::size_t headerAt) {
    if (!bytes) return nullptr;
    std::uint16_t header[6];
    ByteCursor c = cursorOver(bytes, byteCount);
    cursorSeek(c, headerAt);
    for (std::uint16_t& field : header) field = cursorU16BE(c);
    if (c.failed) {
        std::free(bytes);
        return nullptr;
    }

    SgiImage* image = static_cast<SgiImage*>(allocateOrExit(sizeof(SgiImage)));
    image->magic = header[0];
    image->format = header[1];
    image->dimension = header[2];
    image->xsize = header[3];
    image->ysize = header[4];
    image->zsize = header[5];
    image->file = nullptr;
    image->bytes = bytes;
    image->byteCount = byteCount;
    image->rowOffsets = nullptr;
    image->rowLengths = nullptr;

    bool fits;
    if (sgiIsRunLength(*image)) {
        fits = readRowTables(*image);
    } else {
        // Verbatim planes stand one after the other behind the header.
        std::size_t planes = std::size_t{image->xsize} * image->ysize * channelsRead(image->zsize);
        fits = spanFits(*image, BFONT_SGI_DATA_OFFSET, planes);
    }
    if (!fits) {
        bfontSgiClose(image);
        return nullptr;
    }
    return image;
}

void bfontSgiClose(SgiImage* image) {
    if (!image) return;
    std::free(image->bytes);
    std::free(image->rowOffsets);
    std::free(image->rowLengths);
    std::free(image);
}

// A corrupt row is rejected rather than clipped or padded: a row of the wrong length means the
// tables or the data are damaged, and a picture with shifted or blank rows would give wrong
// glyphs without any sign. Rejecting fails the whole load, which the caller can see.
bool sgiDecodeRunLengthRow(const unsigned char* stored, std::size_t storedLength,
                           unsigned char* destination, std::size_t width, bool fastZone) {
    std::size_t in = 0, out = 0;
    // Most packets are decoded in the fast zone, where a packet of up to 16 samples and the 16
    // bytes read or written for it are known to lie inside the stored bytes and the row; there
    // only the packet's kind and size are tested, and it is copied or filled with one fixed
    // 16-byte store (later packets overwrite the excess). Longer packets are written as 16-byte
    // pieces, the last one ending at the packet's end, rather than through a memcpy or memset
    // call, whose cost dominates at these lengths. Whatever the fast zone cannot take with
    // certainty (the end of the row, a packet that would overrun) goes to the checked step below,
    // which alone rejects a row.
    const bool canFast = fastZone && storedLength > 17 && width >= 16;
    const std::size_t inFast = canFast ? storedLength - 17 : 0;
    const std::size_t outFast = canFast ? width - 16 : 0;
    for (;;) {
        while (canFast && in <= inFast && out <= outFast) {
            unsigned count = stored[in];
            std::size_t n = count & 0x7F;
            unsigned char* d = destination + out;
            if (n - 1 < 16) {
                if (count & 0x80) {
                    std::memcpy(d, stored + in + 1, 16);
                    in += n + 1;
                } else {
                    std::memset(d, stored[in + 1], 16);
                    in += 2;
                }
            } else {
                if (n == 0 || n > width - out) break;
                if (count & 0x80) {
                    if (n > storedLength - in - 1) break;
                    const unsigned char* s = stored + in + 1;
                    for (std::size_t k = 0; k + 16 < n; k += 16) std::memcpy(d + k, s + k, 16);
                    std::memcpy(d + n - 16, s + n - 16, 16);
                    in += n + 1;
                } else {
                    unsigned char v[16];
                    std::memset(v, stored[in + 1], 16);
                    for (std::size_t k = 0; k + 16 < n; k += 16) std::memcpy(d + k, v, 16);
                    std::memcpy(d + n - 16, v, 16);
                    in += 2;
                }
            }
            out += n;
        }

        // One packet with every check.
        if (in >= storedLength) break;
        unsigned count = stored[in++];
        std::size_t n = count & 0x7F;
        if (n == 0) break;  // end of row, whatever the high bit
        if (n > width - out) return false;
        if (count & 0x80) {
            if (n > storedLength - in) return false;
            std::memcpy(destination + out, stored + in, n);
            in += n;
        } else {
            if (in >= storedLength) return false;
            std::memset(destination + out, stored[in], n);
            ++in;
        }
        out += n;
    }
    return out == width;
}

namespace {

bool readRow(const SgiImage* image, unsigned char* destination, int y, int z, bool fastZone) {
    if (!image || y < 0 || y >= image->ysize || z < 0) return false;
    std::size_t width = image->xsize;
    if (sgiIsRunLength(*image)) {
        if (z >= image->zsize) return false;
        std::size_t i = static_cast<std::size_t>(y) + static_cast<std::size_t>(z) * image->ysize;
        if (!encodedRowFits(*image, i)) return false;
        return sgiDecodeRunLengthRow(image->bytes + image->rowOffsets[i] + BFONT_SGI_OFFSET,
                                     image->rowLengths[i], destination, width, fastZone);
    }
    // Verbatim: plane z, row y. A zsize of 0 still has its channel 0 plane here.
    std::size_t row, start;
    if (!checkedMul(width, static_cast<std::size_t>(y) + static_cast<std::size_t>(z) * image->ysize,
                    &row) ||
        !checkedAdd(BFONT_SGI_DATA_OFFSET, row, &start) || !spanFits(*image, start, width))
        return false;
    if (width) std::memcpy(destination, image->bytes + start, width);
    return true;
}

}  // namespace

bool bfontSgiReadRow(const SgiImage* image, unsigned char* destination, int y, int z) {
    return readRow(image, destination, y, z, true);
}

namespace {

// Interleaves one picture row into RGBA: grey, grey and alpha, RGB or RGBA rows by channel count.
// Each pixel is built as one 32-bit word whose bytes land in memory as r, g, b, a (the shifts
// follow the host's byte order) and stored whole: the compiler vectorises these loops, which it
// does not for four separate byte stores of a grey or RGB pixel (ten times slower, measured).
void packRow(const unsigned char* const rows[4], std::size_t channels, unsigned char* out,
             std::size_t n) {
    const bool little = hostIsLittleEndian();
    const unsigned sr = little ? 0 : 24, sg = little ? 8 : 16, sb = little ? 16 : 8,
                   sa = little ? 24 : 0;
    const std::uint32_t opaque = std::uint32_t{255} << sa;
    const std::uint32_t grey = (1u << sr) | (1u << sg) | (1u << sb);
    const unsigned char *r = rows[0], *g = rows[1], *b = rows[2], *a = rows[3];
    std::uint32_t word;
    switch (channels) {
        case 4:
            for (std::size_t i = 0; i < n; ++i) {
                word = std::uint32_t{r[i]} << sr | std::uint32_t{g[i]} << sg |
                       std::uint32_t{b[i]} << sb | std::uint32_t{a[i]} << sa;
                std::memcpy(out + 4 * i, &word, 4);
            }
            break;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                word = std::uint32_t{r[i]} << sr | std::uint32_t{g[i]} << sg |
                       std::uint32_t{b[i]} << sb | opaque;
                std::memcpy(out + 4 * i, &word, 4);
            }
            break;
        case 2:
            for (std::size_t i = 0; i < n; ++i) {
                word = r[i] * grey | std::uint32_t{a[i]} << sa;
                std::memcpy(out + 4 * i, &word, 4);
            }
            break;
        default:
            for (std::size_t i = 0; i < n; ++i) {
                word = r[i] * grey | opaque;
                std::memcpy(out + 4 * i, &word, 4);
            }
            break;
    }
}

}  // namespace

bool bfontSgiDecodeRows(const SgiImage* image, unsigned char* result, bool fastZone) {
    const std::size_t x = image->xsize;
    const std::size_t channels = channelsRead(image->zsize);
    // Red, green, blue and alpha rows; grey and alpha pictures use the first and the last.
    unsigned char* block = static_cast<unsigned char*>(std::malloc(x ? 4 * x : 1));
    if (!block) return false;
    unsigned char* rows[4] = {block, block + x, block + 2 * x, block + 3 * x};
    // Channel z of the file goes to rows[target[z]].
    static const int kTargets[5][4] = {{0}, {0}, {0, 3}, {0, 1, 2}, {0, 1, 2, 3}};
    bool ok = true;
    for (int y = 0; ok && y < image->ysize; ++y) {
        for (std::size_t z = 0; ok && z < channels; ++z)
            ok = readRow(image, rows[kTargets[channels][z]], y, static_cast<int>(z), fastZone);
        if (ok) packRow(rows, channels, result + static_cast<std::size_t>(y) * x * 4, x);
    }
    std::free(block);
    return ok;
}

namespace {

// Decodes an opened image (null: none) into a new RGBA block and closes it.
unsigned char* decodeAndClose(SgiImage* image, int* width, int* height, int* channels) {
    if (!image) return nullptr;
    if (width) *width = image->xsize;
    if (height) *height = image->ysize;
    if (channels) *channels = image->zsize;

    // The size is at most 65535 * 65535 * 4, which size_t holds on every supported host.
    const std::size_t resultBytes = static_cast<std::size_t>(image->xsize) * 4 * image->ysize;
    unsigned char* result = static_cast<unsigned char*>(std::malloc(resultBytes ? resultBytes : 1));
    const bool ok = result && bfontSgiDecodeRows(image, result, true);
    bfontSgiClose(image);
    if (!ok) {
        std::free(result);
        return nullptr;
    }
    return result;
}

}  // namespace

unsigned char* bfontSgiLoad(FILE* file, int* width, int* height, int* channels) {
    return decodeAndClose(bfontSgiOpen(file), width, height, channels);
}

unsigned char* bfontSgiLoadBytes(unsigned char* bytes, std::size_t byteCount, std::size_t headerAt,
                                 int* width, int* height, int* channels) {
    return decodeAndClose(bfontSgiOpenBytes(bytes, byteCount, headerAt), width, height, channels);
}
