// fuzz_sgi.cpp - hostile SGI pictures, read as a ".bmf" file embeds them.
//
// The input is a stand-alone SGI image (as ImageMagick or Pillow write one); the harness puts it
// at byte 4195 of an in-memory file, where the reader expects it, and positions the file there.
// A picture that decodes is turned into its mask, which reads every one of its
// width x height x 4 bytes, so a block shorter than its declared size shows up at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bfont.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> file(BFONT_SGI_OFFSET + size);
    std::memcpy(file.data(), "BMF", 3);
    if (size) std::memcpy(file.data() + BFONT_SGI_OFFSET, data, size);
    std::FILE* f = fmemopen(file.data(), file.size(), "rb");
    if (!f) std::abort();
    if (std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET) != 0) std::abort();
    int width = -1, height = -1, channels = -1;
    unsigned char* picture = bfontSgiLoad(f, &width, &height, &channels);
    std::fclose(f);
    fuzzLastInputLoaded = picture != nullptr;
    if (!picture) return 0;
    if (width < 0 || height < 0 || channels < 0) std::abort();
    unsigned char* mask = bfontMakeMask(picture, width, height);
    if (!mask) std::abort();
    std::free(mask);
    std::free(picture);
    return 0;
}
