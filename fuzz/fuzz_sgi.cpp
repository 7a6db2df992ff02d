// fuzz_sgi.cpp - hostile SGI pictures, read as a ".bmf" file embeds them.
//
// The input is a stand-alone SGI image (as ImageMagick or Pillow write one); the harness puts it
// at byte 4195 of a font file's bytes in memory, where the reader expects it.
// A picture that decodes is turned into its mask, which reads every one of its
// width x height x 4 bytes, so a block shorter than its declared size shows up at once.
//
// The same bytes are also decoded as one run-length row (its width from the first two bytes,
// little-endian) by the reader's row decoder and by the plain decoder below, which must agree on
// refusing the row and, when they accept it, on every byte: the reader's decoder takes shortcuts
// for speed that the sanitizers alone would not check for correctness.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <quillbrook/bfont.h>
#include "bitmap/sgi_reader.h"
#include "fuzz_support.h"

namespace {

// Packets as the format defines them, each checked against the room left: a count byte with
// n = count & 0x7F (0 ends the row), then n literal bytes (high bit set) or one byte repeated
// n times. Refused: a packet past the row's width or past the stored bytes, or a row that does
// not come out exactly `width` bytes long.
bool referenceDecode(const unsigned char* stored, std::size_t storedLength, unsigned char* out,
                     std::size_t width) {
    std::size_t in = 0, done = 0;
    while (in < storedLength) {
        const unsigned count = stored[in++];
        const std::size_t n = count & 0x7F;
        if (n == 0) break;
        if (n > width - done) return false;
        if (count & 0x80) {
            if (n > storedLength - in) return false;
            for (std::size_t i = 0; i < n; ++i) out[done + i] = stored[in + i];
            in += n;
        } else {
            if (in >= storedLength) return false;
            for (std::size_t i = 0; i < n; ++i) out[done + i] = stored[in];
            ++in;
        }
        done += n;
    }
    return done == width;
}

void expectRowDecodersAgree(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::size_t width = data[0] | std::size_t{data[1]} << 8;
    // Exact-size blocks, so that AddressSanitizer sees a byte read or written past either end.
    std::vector<unsigned char> stored(data + 2, data + size);
    unsigned char* got = new unsigned char[width];
    unsigned char* want = new unsigned char[width];
    const bool ok = sgiDecodeRunLengthRow(stored.data(), stored.size(), got, width);
    if (ok != referenceDecode(stored.data(), stored.size(), want, width)) std::abort();
    if (ok && width && std::memcmp(got, want, width) != 0) std::abort();
    delete[] got;
    delete[] want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    expectRowDecodersAgree(data, size);
    // The reader takes a malloc'd block of the whole font file, as a load hands it over.
    unsigned char* file = static_cast<unsigned char*>(std::calloc(BFONT_SGI_OFFSET + size, 1));
    if (!file) std::abort();
    std::memcpy(file, "BMF", 3);
    if (size) std::memcpy(file + BFONT_SGI_OFFSET, data, size);
    int width = -1, height = -1, channels = -1;
    unsigned char* picture = bfontSgiLoadBytes(file, BFONT_SGI_OFFSET + size, BFONT_SGI_OFFSET,
                                               &width, &height, &channels);
    fuzzLastInputLoaded = picture != nullptr;
    if (!picture) return 0;
    if (width < 0 || height < 0 || channels < 0) std::abort();
    unsigned char* mask = bfontMakeMask(picture, width, height);
    if (!mask) std::abort();
    std::free(mask);
    std::free(picture);
    return 0;
}
