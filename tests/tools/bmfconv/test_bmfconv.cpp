// Tests of the bitmap font converter: the shipped sample is reproducible, its SGI output
// decodes identically in Pillow and ImageMagick, the glyph table describes the painted cells,
// and bad input gives a clear error and a non-zero exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include <quillbrook/bfont.h>
#include "bitmap/bfont_loader.h"
#include "bmf_fixture.h"
#include "tool_run.h"

namespace {

// Runs the converter as a child process and judges it by its exit status, its printed text and the
// font file it writes. Pictures come back through the library's own reader and are compared with
// the shipped sample, with two independent decoders, or cell by cell using the parsed glyph table.
// That table measures from the bottom of the picture while the pixel bytes here start at the top,
// so code that joins the two must flip rows. Output goes under tempDir() with names that differ
// between tests.
const std::string kTool = QB_BMFCONV;
const std::string kFont = QB_DEJAVU_SANS;
const std::string kSample = std::string(QB_SOURCE_DIR) + "/fonts/dejavusans24.bmf";

Bytes readFile(const std::string& path) {
    // A file that cannot be opened gives an empty result rather than an error, so tests guard
    // against comparing two empty ones.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A run with both streams in one text, as a user sees them.
struct ConvertRun {
    // The tool's exit code, or -1 when it could not be started or did not exit normally.
    int status;
    std::string output;
};

// Runs the converter with the given arguments (already quoted), capturing both streams.
ConvertRun convert(const std::string& args) {
    // popen reads standard output only, so error messages reach the text through this redirection.
    std::string command = shellQuoted(kTool) + " " + args + " 2>&1";
    ConvertRun r{-1, {}};
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    int status = pclose(p);
    // pclose returns a wait status, not an exit code. A tool killed by a signal has no exit code
    // and becomes -1, which matches no status the tests expect.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The picture of a ".bmf" file through the library's reader, top row first.
Bytes readerTopDown(const std::string& path, int* width, int* height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    // The picture follows a header of fixed size, and the loader reads from the current file
    // position.
    std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
    int channels = 0;
    unsigned char* block = bfontSgiLoad(f, width, height, &channels);
    std::fclose(f);
    if (!block) return {};
    // The block is taken as four bytes per pixel whatever channel count the file reports.
    const std::size_t row = std::size_t(*width) * 4;
    Bytes out;
    // The block holds the bottom row first, so rows are copied from the last to the first: a
    // height of 3 gives rows 2, 1, 0.
    for (int y = *height - 1; y >= 0; --y)
        out.insert(out.end(), block + std::size_t(y) * row, block + std::size_t(y + 1) * row);
    // The loader's block belongs to the caller and is released once its rows are copied.
    std::free(block);
    return out;
}

TEST(Bmfconv, RegeneratesTheShippedSampleByteForByte) {
    std::string out = tempDir() + "/regenerated.bmf";
    ConvertRun r = convert(shellQuoted(kFont) + " " + shellQuoted(out));
    ASSERT_EQ(r.status, 0) << r.output;
    Bytes shipped = readFile(kSample);
    // If the sample and the new file were both unreadable, they would be equal as empty byte
    // strings; this rules that out.
    ASSERT_GT(shipped.size(), std::size_t(BFONT_SGI_OFFSET));
    EXPECT_TRUE(readFile(out) == shipped)
        << "fonts/dejavusans24.bmf is not what the converter makes";
}

TEST(Bmfconv, PictureDecodesIdenticallyInPillowAndImageMagick) {
    struct Case {
        const char* options;
        // The storage byte of the SGI header: 1 for run-length encoding, 0 for verbatim.
        std::uint8_t storage;
        std::uint16_t channels;
    } cases[] = {
        {"", 1, 1},
        {"--verbatim --size 13", 0, 1},
        {"--color ff8000 --size 17", 1, 3},
        {"--rgb --verbatim --padding 0", 0, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string base = tempDir() + "/decode" + std::to_string(n++);
        ConvertRun r = convert(std::string(c.options) + " " + shellQuoted(kFont) + " " +
                               shellQuoted(base + ".bmf"));
        ASSERT_EQ(r.status, 0) << r.output;
        Bytes file = readFile(base + ".bmf");
        // Dropping the glyph header leaves a plain SGI image that other decoders accept.
        Bytes sgi(file.begin() + BFONT_SGI_OFFSET, file.end());
        // An SGI header alone takes 512 bytes, so a real picture must be longer.
        ASSERT_GT(sgi.size(), 512u);
        EXPECT_EQ(sgi[2], c.storage);
        // SGI stores its 16-bit fields high byte first: bytes 0 and 3 make 3 channels.
        EXPECT_EQ((sgi[10] << 8) | sgi[11], c.channels);
        // The counter moved on when the base name was built, so n - 1 puts decode0.sgi beside
        // decode0.bmf.
        writeTempFile(sgi, "decode" + std::to_string(n - 1) + ".sgi");
        std::string decode = std::string("'") + QB_SYSTEM_PYTHON + "' '" + QB_DECODE_SCRIPT + "' " +
                             shellQuoted(base + ".sgi") + " " + shellQuoted(base);
        ASSERT_EQ(std::system(decode.c_str()), 0) << "Pillow and ImageMagick (convert) are needed";
        int width = 0, height = 0;
        Bytes ours = readerTopDown(base + ".bmf", &width, &height);
        // An empty picture would match a decoder output that could not be read.
        ASSERT_FALSE(ours.empty());
        for (const char* decoder : {"pillow", "magick"}) {
            Bytes theirs = readFile(base + "." + decoder + ".rgba");
            EXPECT_TRUE(theirs == ours) << decoder;
        }
    }
}

TEST(Bmfconv, GlyphTableDescribesPaintedCellsInAPowerOfTwoPicture) {
    Bytes file = readFile(kSample);
    BitmapGlyph glyphs[256];
    ASSERT_TRUE(bitmapParseHeader(file.data(), file.size(), glyphs));
    int width = 0, height = 0;
    Bytes rgba = readerTopDown(kSample, &width, &height);
    ASSERT_FALSE(rgba.empty());
    // Clearing the lowest set bit leaves zero only for a power of two: 256 & 255 is 0, but 200 &
    // 199 is 192. Zero would pass too, but the picture is known not to be empty.
    EXPECT_EQ(width & (width - 1), 0);
    EXPECT_EQ(height & (height - 1), 0);

    // Every pixel must belong to a cell or be black, so the mask shows the scene there.
    std::vector<bool> inCell(std::size_t(width) * height, false);
    std::set<std::pair<int, int>> corners;
    int cells = 0;
    for (int code = 0; code < 256; ++code) {
        const BitmapGlyph& g = glyphs[code];
        // Latin-1 has control characters at 0 to 31 and 127 to 159. They must have no size and are
        // left out of the cell checks.
        bool control = code < 32 || (code >= 127 && code < 160);
        if (control) {
            EXPECT_EQ(g.width, 0.0f) << code;
            EXPECT_EQ(g.height, 0.0f) << code;
            continue;
        }
        ASSERT_GT(g.width, 0.0f) << code;
        ASSERT_GT(g.height, 0.0f) << code;
        // Cells lie on whole pixels inside the picture.
        float px = g.x * float(width), py = g.y * float(height);
        float pw = g.width * float(width), ph = g.height * float(height);
        // The table stores fractions of the picture size. With power-of-two sizes, whole pixel
        // positions survive the float arithmetic exactly, so plain equality works: 37/256 times
        // 256 is 37 again.
        ASSERT_EQ(px, float(int(px))) << code;
        ASSERT_EQ(pw, float(int(pw))) << code;
        ASSERT_LE(px + pw, float(width)) << code;
        ASSERT_LE(py + ph, float(height)) << code;
        // Two glyphs sharing a corner are caught here; partial overlaps are caught by the pixel
        // mask below.
        EXPECT_TRUE(corners.insert({int(px), int(py)}).second) << "cells overlap at " << code;
        ++cells;
        bool ink = false;
        for (int y = int(py); y < int(py + ph); ++y)
            for (int x = int(px); x < int(px + pw); ++x) {
                // y counts from the bottom but the bytes start at the top, so in a picture 256
                // high y = 0 is row 255.
                std::size_t i = std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x);
                EXPECT_FALSE(inCell[i]) << "cells overlap at " << code;
                inCell[i] = true;
                // One nonzero first byte in a pixel is enough to count the cell as painted.
                ink = ink || rgba[i * 4] != 0;
            }
        // Space and no-break space (160) must have a cell that stays blank; every other character
        // must leave ink.
        EXPECT_EQ(ink, code != ' ' && code != 160) << code;
    }
    // 256 codes less 32 low controls and the 33 from 127 to 159 leave 191.
    EXPECT_EQ(cells, 191);
    // This needs the finished mask, so it runs only after all the cells have been marked.
    for (std::size_t i = 0; i < inCell.size(); ++i)
        if (!inCell[i]) ASSERT_EQ(rgba[i * 4], 0) << "paint outside every cell at pixel " << i;
    EXPECT_LT(glyphs['i'].width, glyphs['W'].width);
    EXPECT_EQ(glyphs['A'].height, glyphs['g'].height);  // one cell height, one baseline
}

TEST(Bmfconv, BadInputFailsClearly) {
    std::string out = tempDir() + "/bad.bmf";
    // This file exists and can be read, so the tool gets past opening it and has to reject its
    // contents.
    std::string notAFont = writeTempFile(Bytes(2000, 'x'), "not-a-font.ttf");
    struct Case {
        // Passed to the shell as it stands, so paths are quoted while the cases are built. An
        // empty string runs the tool without arguments.
        std::string args;
        // The cases expect 2 for a wrong command line and 1 for a file that cannot be read,
        // understood or written.
        int status;
        const char* says;
    } cases[] = {
        {"", 2, "usage"},
        {shellQuoted(kFont), 2, "usage"},
        {"--size 0 " + shellQuoted(kFont) + " " + shellQuoted(out), 2, "--size"},
        {"--size 12px " + shellQuoted(kFont) + " " + shellQuoted(out), 2, "--size"},
        {"--size 100000 " + shellQuoted(kFont) + " " + shellQuoted(out), 2, "--size"},
        {shellQuoted(kFont) + " " + shellQuoted(out) + " --size", 2, "--size"},
        {"--color orange " + shellQuoted(kFont) + " " + shellQuoted(out), 2, "--color"},
        {"--padding -1 " + shellQuoted(kFont) + " " + shellQuoted(out), 2, "--padding"},
        {"--bold " + shellQuoted(kFont) + " " + shellQuoted(out), 2, "unknown option"},
        {shellQuoted(tempDir() + "/missing.ttf") + " " + shellQuoted(out), 1, "cannot read font"},
        {shellQuoted(notAFont) + " " + shellQuoted(out), 1, "not a font"},
        {shellQuoted(kFont) + " " + shellQuoted(tempDir() + "/no/such/dir/x.bmf"), 1,
         "cannot write font"},
        {"--encoding NO-SUCH-PAGE " + shellQuoted(kFont) + " " + shellQuoted(out), 2,
         "unknown encoding"},
        {"--encoding UTF-8 " + shellQuoted(kFont) + " " + shellQuoted(out), 2,
         "not an 8-bit code page"},
        {shellQuoted(kFont) + " " + shellQuoted(out) + " --encoding", 2, "--encoding needs"},
    };
    for (const Case& c : cases) {
        ConvertRun r = convert(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        // All cases name the same output or none that could succeed, so a file left by one case
        // also fails the cases after it.
        EXPECT_FALSE(exists(out)) << c.args;
    }
}

// The pixels of one glyph's cell, top row first.
Bytes cellPixels(const Bytes& rgba, int width, int height, const BitmapGlyph& g) {
    // Truncating to int is exact only because cells lie on whole pixels.
    const int x0 = int(g.x * float(width)), y0 = int(g.y * float(height));
    const int w = int(g.width * float(width)), h = int(g.height * float(height));
    Bytes cell;
    // Walks from the cell's top row down. In a picture 256 high, a cell with y0 = 0 and h = 28
    // takes y from 27 to 0, which are byte rows 228 to 255.
    for (int y = y0 + h - 1; y >= y0; --y) {
        const std::size_t row = std::size_t(height - 1 - y) * std::size_t(width);
        // Copies w pixels of four bytes each. Cells of different area therefore give different
        // lengths and never compare equal.
        cell.insert(cell.end(), rgba.begin() + std::ptrdiff_t((row + std::size_t(x0)) * 4),
                    rgba.begin() + std::ptrdiff_t((row + std::size_t(x0 + w)) * 4));
    }
    return cell;
}

// With --encoding CP1251, code 0xC0 is painted from the Cyrillic А, which DejaVu Sans draws like
// the Latin A (and unlike À, the Latin-1 character 0xC0), code 0xE6 from ж, and the code CP1251
// leaves undefined (0x98) gets no cell.
TEST(Bmfconv, CodesArePaintedFromTheirCodePagesCharacters) {
    const std::string out = tempDir() + "/cp1251.bmf";
    ConvertRun r = convert("--encoding CP1251 " + shellQuoted(kFont) + " " + shellQuoted(out));
    ASSERT_EQ(r.status, 0) << r.output;
    // CP1251 prints most of the codes from 128 to 159, so only 0 to 31, 127 and 0x98 go without a
    // glyph: 256 - 34 = 222.
    EXPECT_NE(r.output.find("222 glyphs"), std::string::npos) << r.output;
    Bytes file = readFile(out);
    BitmapGlyph glyphs[256];
    ASSERT_TRUE(bitmapParseHeader(file.data(), file.size(), glyphs));
    int width = 0, height = 0;
    Bytes rgba = readerTopDown(out, &width, &height);
    ASSERT_FALSE(rgba.empty());
    // An undefined code looks like a control code in the table, with zero width.
    EXPECT_EQ(glyphs[0x98].width, 0.0f);
    ASSERT_GT(glyphs[0xC0].width, 0.0f);
    EXPECT_TRUE(cellPixels(rgba, width, height, glyphs[0xC0]) ==
                cellPixels(rgba, width, height, glyphs['A']));
    // Guards against a converter that paints the same picture for every high code, which would
    // pass the comparison above.
    EXPECT_FALSE(cellPixels(rgba, width, height, glyphs[0xE6]) ==
                 cellPixels(rgba, width, height, glyphs['A']));

    // In the Latin-1 sample 0xC0 is À: the same cell width as A, but an accent on top.
    Bytes sample = readFile(kSample);
    BitmapGlyph latin[256];
    ASSERT_TRUE(bitmapParseHeader(sample.data(), sample.size(), latin));
    int sw = 0, sh = 0;
    Bytes sampleRgba = readerTopDown(kSample, &sw, &sh);
    ASSERT_FALSE(sampleRgba.empty());
    // The same code differs from A under Latin-1, which shows that the match above comes from the
    // chosen code page.
    EXPECT_FALSE(cellPixels(sampleRgba, sw, sh, latin[0xC0]) ==
                 cellPixels(sampleRgba, sw, sh, latin['A']));
}

}  // namespace
