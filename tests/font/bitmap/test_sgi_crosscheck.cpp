// Cross-check of the SGI reader against real writers: images that ImageMagick and Pillow write
// (verbatim and run-length encoded, 1, 3 and 4 channels) are embedded at byte 4195 of a ".bmf"
// file, and every RGBA byte the reader yields must equal what both tools decode from the image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <quillbrook/bfont.h>
#include "bmf_fixture.h"

namespace {

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SgiCrossCheck : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = tempDir() + "/samples";
        std::string command =
            std::string("'") + QB_SYSTEM_PYTHON + "' '" + QB_SAMPLE_SCRIPT + "' '" + dir_ + "'";
        generated_ = std::system(command.c_str()) == 0;
    }
    static std::string dir_;
    static bool generated_;
};
std::string SgiCrossCheck::dir_;
bool SgiCrossCheck::generated_ = false;

TEST_F(SgiCrossCheck, EveryByteMatchesBothDecoders) {
    ASSERT_TRUE(generated_) << "sample images could not be written; ImageMagick (convert) and "
                               "Pillow for " QB_SYSTEM_PYTHON " are needed";
    const char* names[] = {
        "pillow_L",
        "pillow_RGB",
        "pillow_RGBA",
        "magick_Grayscale_None",
        "magick_Grayscale_RLE",
        "magick_GrayscaleAlpha_None",
        "magick_GrayscaleAlpha_RLE",
        "magick_TrueColor_None",
        "magick_TrueColor_RLE",
        "magick_TrueColorAlpha_None",
        "magick_TrueColorAlpha_RLE",
    };
    int encoded = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Bytes sgi = readFile(dir_ + "/" + name + ".sgi");
        ASSERT_GT(sgi.size(), 512u);
        if (sgi[2] == 1) ++encoded;
        std::string path = writeTempFile(bmfFile({}, sgi), std::string(name) + ".bmf");
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
        int width = 0, height = 0, channels = 0;
        unsigned char* block = bfontSgiLoad(f, &width, &height, &channels);
        std::fclose(f);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(channels, (sgi[10] << 8) | sgi[11]);
        // The reader's block starts with the bottom row; the decoders' output with the top one.
        const std::size_t row = std::size_t(width) * 4;
        Bytes flipped;
        for (int y = height - 1; y >= 0; --y)
            flipped.insert(flipped.end(), block + std::size_t(y) * row,
                           block + std::size_t(y + 1) * row);
        std::free(block);
        for (const char* decoder : {"pillow", "magick"}) {
            Bytes reference = readFile(dir_ + "/" + name + "." + decoder + ".rgba");
            ASSERT_EQ(reference.size(), flipped.size()) << decoder;
            EXPECT_TRUE(reference == flipped) << decoder << " decodes " << name << " differently";
        }
    }
    EXPECT_EQ(encoded, 4);
}

}  // namespace
