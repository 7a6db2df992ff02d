// The ".glf" loader: what a good file gives, and what every kind of bad file leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "fake_gl.h"
#include "glf_fixture.h"
#include "test_platform.h"
#include <quillbrook/vfont.h>
#include "vector/vfont_internal.h"

namespace {

// vfontLoad's whole captured output is compared with these lines, so the newline counts and a
// message printed twice would fail.
const char FORMAT_LINE[] = "Error reading font file: incorrect file format\n";
const char DUPLICATE_LINE[] = "Error reading font file: encountered symbols in font\n";

// Every test starts with an empty GL call log and a fresh vfontInit, and ends with vfontClose.
// Slot numbers such as 0 for the first load hold only because of that.
class Loader : public testing::Test {
  protected:
    void SetUp() override {
        fakegl::reset();
        vfontInit();
    }
    void TearDown() override { vfontClose(); }
};

// A font that declares zero glyphs is still a font: it takes a slot and becomes current, with all
// its symbol pointers null.
TEST_F(Loader, HeaderOnlyFontLoadsIntoSlotZero) {
    const std::vector<unsigned char> bytes = glfBytes({});
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(vfontLoad(writeTempFile(bytes, "empty").c_str()), 0);
    EXPECT_EQ(vfontGetCurrent(), 0);
    const VectorFont* f = vectorFontState.fonts[0];
    // ASSERT rather than EXPECT, because the lines below dereference the font and must not run on
    // a null slot.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->symbolCount, 0);
    EXPECT_STREQ(f->name, "fixture");
    for (const VectorSymbol* g : f->symbols) EXPECT_EQ(g, nullptr);
    // The loader makes no GL call.
    EXPECT_TRUE(fakegl::calls().empty());
}

// One load covers an ordinary glyph, an empty one, one outside the starting extents and one with
// two contours. The fields are then read straight from the slot table.
TEST_F(Loader, GlyphRecordsAndExtents) {
    const std::vector<GlyphSpec> glyphs = {
        {'A', {-0.5f, -1, 0.5f, 1, 0.25f, 0}, {0, 1, 2}, {2}},
        {200, {}, {}, {}},                   // no vertices
        {'c', {12, -11, 13, -12}, {}, {1}},  // all beyond the starting extents
        {'d', {0, 0, 1, 0, 1, 1}, {0, 1, 2, 2, 1, 0}, {1, 2}},
    };
    ASSERT_EQ(vfontLoad(writeTempFile(glfBytes(glyphs), "glyphs").c_str()), 0);
    const VectorFont* f = vectorFontState.fonts[0];
    EXPECT_EQ(f->symbolCount, 4);

    const VectorSymbol* a = f->symbols[static_cast<unsigned char>('A')];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->vertexCount, 3);
    EXPECT_EQ(a->triangleCount, 1);
    EXPECT_EQ(a->contourCount, 1);
    EXPECT_EQ(a->minX, -0.5f);
    EXPECT_EQ(a->maxX, 0.5f);
    EXPECT_EQ(a->minY, -1.0f);
    EXPECT_EQ(a->maxY, 1.0f);
    // Coordinates are stored as x, y pairs, so index 4 is the x of vertex 2 (2 * 2 + 0), here
    // 0.25.
    EXPECT_EQ(a->vertices[4], 0.25f);
    EXPECT_EQ(a->triangles[2], 2);

    // Codes above 127 index the same 256-entry table. A lookup through a signed char would turn
    // 200 into -56, hence the unsigned casts on the character codes here.
    const VectorSymbol* empty = f->symbols[200];
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->vertexCount, 0);
    // With no vertex to compare, the extents keep their starting values, so minimum exceeds
    // maximum (10 against -10). Code that computes a width from them gets -20 for an empty glyph.
    EXPECT_EQ(empty->minX, 10.0f);
    EXPECT_EQ(empty->maxX, -10.0f);
    EXPECT_EQ(empty->minY, 10.0f);
    EXPECT_EQ(empty->maxY, -10.0f);

    // Strict comparisons against the starting values: x never drops below 10, y never rises
    // above -10, so those extents keep their starting value.
    const VectorSymbol* c = f->symbols[static_cast<unsigned char>('c')];
    EXPECT_EQ(c->minX, 10.0f);
    // The x values are 12 and 13: both exceed -10, so the maximum moves to 12 and then 13, while
    // neither is below 10.
    EXPECT_EQ(c->maxX, 13.0f);
    EXPECT_EQ(c->minY, -12.0f);
    EXPECT_EQ(c->maxY, -10.0f);

    const VectorSymbol* d = f->symbols[static_cast<unsigned char>('d')];
    EXPECT_EQ(d->triangleCount, 2);
    // A contour end is the index of the contour's last vertex, not a count: ends 1 and 2 give one
    // contour of vertices 0 and 1 and another of vertex 2 alone.
    EXPECT_EQ(d->contourEnds[0], 1);
    EXPECT_EQ(d->contourEnds[1], 2);
    EXPECT_EQ(f->symbols[static_cast<unsigned char>('B')], nullptr);
}

// The extent rule applied literally, in file order, as the reference for the loader.
void referenceExtents(const std::vector<float>& xy, float out[4]) {
    // The order is min x, max x, min y, max y, and the array built from the loaded glyph in the
    // extents test must match it.
    out[0] = 10.0f, out[1] = -10.0f, out[2] = 10.0f, out[3] = -10.0f;
    // Written as j + 1 < size because size() is unsigned: size() - 1 would wrap round for an empty
    // list.
    for (std::size_t j = 0; j + 1 < xy.size(); j += 2) {
        // Strict comparisons settle the special values. Any comparison with NaN is false, so NaN
        // is skipped. The two zeros compare equal, so the first one met stays: x values 0, -0, 0
        // leave both x extents at +0.
        if (xy[j] < out[0]) out[0] = xy[j];
        if (xy[j] > out[1]) out[1] = xy[j];
        if (xy[j + 1] < out[2]) out[2] = xy[j + 1];
        if (xy[j + 1] > out[3]) out[3] = xy[j + 1];
    }
}

// Compares the loader's extents with referenceExtents by bit pattern, so a faster scan that picks
// the other zero or lets a NaN through fails even where the values compare equal.
TEST_F(Loader, ExtentsFollowTheRuleBitForBitAndArraysAreAligned) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Long glyphs (the loader scans several vertices at a time), signed zeros whose order decides
    // which zero an extent keeps, NaN (never taken), and odd record sizes before each glyph.
    const std::vector<std::vector<float>> shapes = {
        {-0.0f, 0.0f, 0.0f, -0.0f, 0.5f, -0.5f, -0.5f, 0.5f, 0.0f, 0.0f},
        {0.0f, -0.0f, -0.0f, 0.0f, 0.0f, 0.0f, -0.0f, -0.0f, 0.0f, -0.0f, -0.0f, 0.0f},
        {nan, 0.25f, -0.75f, nan, 0.5f, 0.5f, nan, nan, -0.25f, 0.125f},
        {3, 4, -3, -4, 2, 2, -2, -2, 1, 1, -1, -1, 0.5f, 0.5f, -0.5f, -0.5f, 0, 0},
    };
    std::vector<GlyphSpec> glyphs;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // The four shapes have 5, 6, 5 and 9 vertices. A record takes 4 + 8 * v + 3 + 2 bytes,
        // which is always odd: the first is 49 bytes long, so the second starts at 177 and its
        // floats at 181, not a multiple of 4.
        const unsigned char v = static_cast<unsigned char>(shapes[i].size() / 2);
        // One triangle and an extra contour end make the record's size odd.
        glyphs.push_back({static_cast<unsigned char>('a' + i),
                          shapes[i],
                          {0, 1, 2},
                          {static_cast<unsigned char>(v - 2), static_cast<unsigned char>(v - 1)}});
    }
    ASSERT_EQ(vfontLoad(writeTempFile(glfBytes(glyphs), "extents").c_str()), 0);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const VectorSymbol* g = vectorFontState.fonts[0]->symbols['a' + i];
        ASSERT_NE(g, nullptr);
        // Vertex pointers aimed straight at the file bytes would fail here, since some records put
        // their floats at odd offsets.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(g->vertices) % alignof(float), 0u) << i;
        float want[4];
        referenceExtents(shapes[i], want);
        const float got[4] = {g->minX, g->maxX, g->minY, g->maxY};
        // memcmp is used because == treats -0 and +0 as equal and would hide a wrong choice
        // between them.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::memcmp(&got[k], &want[k], sizeof(float)), 0)
                << "glyph " << i << " extent " << k << ": " << got[k] << " vs " << want[k];
        // The vertices are compared as bytes too: one shape holds NaN, which is unequal even to
        // itself under ==.
        EXPECT_EQ(std::memcmp(g->vertices, shapes[i].data(), shapes[i].size() * sizeof(float)), 0);
        EXPECT_EQ(g->contourEnds[1], g->vertexCount - 1);
    }
}

TEST_F(Loader, FloatsAreLittleEndian) {
    std::vector<unsigned char> bytes = glfBytes({{'x', {0, 0}, {}, {0}}});
    // The first vertex's x: bytes 00 00 80 3F.
    const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F};
    // The 128-byte file header and the 4-byte record header come first, so the x of the first
    // vertex is at offset 132. Read lowest byte first, the four bytes are 0x3F800000, which is
    // 1.0.
    std::memcpy(&bytes[128 + 4], one, 4);
    ASSERT_EQ(vfontLoad(writeTempFile(bytes, "endian").c_str()), 0);
    EXPECT_EQ(vectorFontState.fonts[0]->symbols[static_cast<unsigned char>('x')]->vertices[0],
              1.0f);
    EXPECT_EQ(isLittleEndianHost(), 1);  // the project's build hosts are all little-endian
}

TEST_F(Loader, FullNameIsKeptAndTerminated) {
    const std::string name(96, 'N');
    ASSERT_EQ(vfontLoad(writeTempFile(glfBytes({}, name), "name").c_str()), 0);
    // Building a string from the array stops at the first zero byte, so equality needs all 96
    // characters and a terminator right after them.
    EXPECT_EQ(std::string(vectorFontState.fonts[0]->name), name);
}

// A load takes the lowest free slot and makes it current, even when a higher slot is occupied.
TEST_F(Loader, SlotsFillFromTheLowestAndAreReused) {
    const std::string path = writeTempFile(glfBytes({boxGlyph('A', -1, -1, 1, 1)}), "twice");
    EXPECT_EQ(vfontLoad(path.c_str()), 0);
    EXPECT_EQ(vfontLoad(path.c_str()), 1);
    EXPECT_EQ(vfontGetCurrent(), 1);
    // Loading one path twice gives two separate fonts, so unloading one slot must not disturb the
    // other.
    EXPECT_NE(vectorFontState.fonts[0], vectorFontState.fonts[1]);
    ASSERT_EQ(vfontUnload(0), 0);
    EXPECT_EQ(vfontLoad(path.c_str()), 0);
    EXPECT_EQ(vfontGetCurrent(), 0);
}

TEST_F(Loader, FullTableFailsWithoutOpeningTheFile) {
    const std::string path = writeTempFile(glfBytes({}), "full");
    for (int i = 0; i < VFONT_MAX_FONTS; ++i) ASSERT_EQ(vfontLoad(path.c_str()), i);
    // Selects a known slot first, so the last check can show that the refused load did not move
    // the current font.
    vfontSelect(7);
    vfontEnable(VFONT_CONSOLE_MESSAGES);
    testing::internal::CaptureStdout();
    EXPECT_EQ(vfontLoad(path.c_str()), -1);
    // Messages are on, yet a full table prints nothing: the caller learns of it only through the
    // -1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(vfontGetCurrent(), 7);
}

// Each bad file: -1, the slot table and current font as before, and exactly the expected line
// while messages are on, nothing while they are off.
struct BadFile {
    const char* label;
    std::vector<unsigned char> bytes;
    // The exact line expected with messages on. An empty string marks a good file in the test that
    // compares memory and file loads.
    const char* message;
};

// The vector is taken by value, so the caller's copy stays whole and can be cut again at another
// size. A size beyond the current one would pad with zeros instead of cutting.
std::vector<unsigned char> truncated(std::vector<unsigned char> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The parameter accepts only arrays of four chars, that is three magic bytes and the literal's
// terminator. Copying a fixed three bytes lets a magic with a zero in it through, where a string
// copy would stop early.
std::vector<unsigned char> withMagic(const char (&magic)[4]) {
    std::vector<unsigned char> bytes = glfBytes({boxGlyph('A', -1, -1, 1, 1)});
    std::memcpy(bytes.data(), magic, 3);
    return bytes;
}

// Each entry is broken in one way, so its message can be tied to one cause. The file test and the
// memory test share the list, and a new entry is picked up by both.
std::vector<BadFile> badFiles() {
    const GlyphSpec a = boxGlyph('A', -1, -1, 1, 1);
    const GlyphSpec b = boxGlyph('B', -1, -1, 1, 1);
    const std::vector<unsigned char> good = glfBytes({a, b});  // records at 128 and 128 + 46
    // One box record: header 4, four vertices 32, two triangles 6, one contour end 1, so 43 bytes
    // and 214 for the whole good file. The cuts below follow from it: 145 falls inside the second
    // vertex, 166 inside the first triangle, and 213 drops only the final contour end.
    const std::size_t rec = 4 + 8 * 4 + 3 * 2 + 1;
    // The index cases sit on the boundary: with three vertices, 3 is the first value refused for a
    // triangle index or a contour end. A header cut at 128 fails because it still declares two
    // records, whereas one declaring none loads.
    return {
        {"magic GLX", withMagic("GLX"), FORMAT_LINE},
        {"magic GL and zero", withMagic("GL\0"), FORMAT_LINE},
        {"magic glf", withMagic("glf"), FORMAT_LINE},
        {"empty file", {}, FORMAT_LINE},
        {"two bytes", {'G', 'L'}, FORMAT_LINE},
        {"duplicate code", glfBytes({a, b, boxGlyph('A', 0, 0, 1, 1)}), DUPLICATE_LINE},
        {"duplicate code 0", glfBytes({{0, {}, {}, {}}, {0, {}, {}, {}}}), DUPLICATE_LINE},
        {"header cut in the name", truncated(good, 50), FORMAT_LINE},
        {"header cut in the reserved bytes", truncated(good, 120), FORMAT_LINE},
        {"no records at all", truncated(good, 128), FORMAT_LINE},
        {"record header cut", truncated(good, 130), FORMAT_LINE},
        {"cut in the vertices", truncated(good, 128 + 4 + 13), FORMAT_LINE},
        {"cut in the triangles", truncated(good, 128 + 4 + 32 + 2), FORMAT_LINE},
        {"last contour end missing", truncated(good, 128 + rec + rec - 1), FORMAT_LINE},
        {"more records declared than present", glfBytes({a, b}, "x", 3), FORMAT_LINE},
        {"triangle index at V", glfBytes({a, {'C', {0, 0, 1, 0, 1, 1}, {0, 1, 3}, {2}}}),
         FORMAT_LINE},
        {"triangle index 255", glfBytes({{'C', {0, 0, 1, 0, 1, 1}, {255, 1, 2}, {2}}}),
         FORMAT_LINE},
        {"contour end at V", glfBytes({{'C', {0, 0, 1, 0, 1, 1}, {0, 1, 2}, {3}}}), FORMAT_LINE},
        {"vertices without contours", glfBytes({{'C', {0, 0, 1, 0, 1, 1}, {0, 1, 2}, {}}}),
         FORMAT_LINE},
        {"triangles without vertices", glfBytes({{'C', {}, {0, 0, 0}, {}}}), FORMAT_LINE},
    };
}

// Runs every bad file against a table that already holds two fonts, with messages off and then on,
// and checks that the table, the current slot and the output are as they should be.
TEST_F(Loader, BadFilesLeaveTheTableAsItWas) {
    const std::string okPath = writeTempFile(glfBytes({boxGlyph('A', -1, -1, 1, 1)}), "ok");
    // Counted before the first load and compared after the last, so a descriptor left open on any
    // failure path shows as a difference.
    const int filesBefore = qbtest::openDescriptorCount();
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.label);
        const std::string path = writeTempFile(bad.bytes, "bad");
        for (bool messages : {false, true}) {
            SCOPED_TRACE(messages ? "messages on" : "messages off");
            // Nothing in this loop switches messages off. After a pass with them on, the next
            // file's silent pass relies on vfontClose and vfontInit to clear that switch.
            vfontInit();
            ASSERT_EQ(vfontLoad(okPath.c_str()), 0);
            ASSERT_EQ(vfontLoad(okPath.c_str()), 1);
            // Slot 1 was loaded last and is current, so going back to 0 makes the later check tell
            // an untouched current font from one reset to the newest slot.
            ASSERT_EQ(vfontSelect(0), 0);
            // The pointers are kept, not just the slot numbers, so a font that was freed and
            // rebuilt elsewhere in the same slot would be noticed.
            VectorFont* before0 = vectorFontState.fonts[0];
            VectorFont* before1 = vectorFontState.fonts[1];
            if (messages) vfontEnable(VFONT_CONSOLE_MESSAGES);

            testing::internal::CaptureStdout();
            const int result = vfontLoad(path.c_str());
            // The capture ends before the checks, because gtest reports failures on stdout and the
            // report would otherwise land in the captured text.
            const std::string out = testing::internal::GetCapturedStdout();

            EXPECT_EQ(result, -1);
            EXPECT_EQ(out, messages ? bad.message : "");
            EXPECT_EQ(vfontGetCurrent(), 0);
            EXPECT_EQ(vectorFontState.fonts[0], before0);
            EXPECT_EQ(vectorFontState.fonts[1], before1);
            // Catches a loader that claims the next free slot before parsing and does not give it
            // back on failure.
            for (int s = 2; s < VFONT_MAX_FONTS; ++s) ASSERT_EQ(vectorFontState.fonts[s], nullptr);
            vfontClose();
        }
    }
    EXPECT_EQ(qbtest::openDescriptorCount(), filesBefore) << "a failed load left its file open";
}

// A path that can't be opened, or a null one, prints nothing even with messages on, unlike a file
// that opens with bad contents. With no font loaded before, the current slot stays -1.
TEST_F(Loader, MissingFileFailsSilently) {
    vfontEnable(VFONT_CONSOLE_MESSAGES);
    testing::internal::CaptureStdout();
    EXPECT_EQ(vfontLoad((testing::TempDir() + "qb_no_such_font.glf").c_str()), -1);
    EXPECT_EQ(vfontLoad(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(vectorFontState.fonts[0], nullptr);
}

// A directory opens for reading on some systems but holds no font.
TEST_F(Loader, DirectoryIsNotAFont) {
    EXPECT_EQ(vfontLoad(testing::TempDir().c_str()), -1);
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(vectorFontState.fonts[0], nullptr);
}

// Bytes after the last declared record are not read, and the declared count wins over them.
TEST_F(Loader, TrailingBytesAreIgnored) {
    std::vector<unsigned char> bytes = glfBytes({boxGlyph('A', -1, -1, 1, 1)});
    bytes.insert(bytes.end(), 100, 0xEE);
    ASSERT_EQ(vfontLoad(writeTempFile(bytes, "trailing").c_str()), 0);
    const VectorFont* f = vectorFontState.fonts[0];
    int glyphs = 0;
    // The comparison adds 1 for each filled entry. A stray glyph at any code, such as one made
    // from the 0xEE bytes, would raise the count above 1.
    for (const VectorSymbol* g : f->symbols) glyphs += g != nullptr;
    EXPECT_EQ(glyphs, 1);
}

// The largest file the format allows (255 records of 255 vertices, triangles and contours)
// loads, and so does the same file with one byte more.
TEST_F(Loader, LargestPossibleFontLoads) {
    std::vector<GlyphSpec> glyphs;
    // The counter is an int because an unsigned char could never exceed 255 and the loop would not
    // end. Starting at 1 gives 255 different codes.
    for (int code = 1; code <= 255; ++code) {
        GlyphSpec g{static_cast<unsigned char>(code), {}, {}, {}};
        for (int j = 0; j < 255; ++j) {
            // x climbs from 0 to 254/255 and y falls to -254/255, so both extents checked below
            // come from the last vertex. A scan that drops the tail of a long glyph would miss
            // them.
            g.xy.push_back(static_cast<float>(j) / 255.0f);
            g.xy.push_back(-static_cast<float>(j) / 255.0f);
            // Every triangle uses vertex 254, the highest index allowed with 255 vertices, and the
            // contour ends run from 0 to 254, making 255 contours of one vertex each.
            g.triangles.insert(g.triangles.end(), {static_cast<unsigned char>(j), 0, 254});
            g.contourEnds.push_back(static_cast<unsigned char>(j));
        }
        glyphs.push_back(g);
    }
    std::vector<unsigned char> bytes = glfBytes(glyphs);
    // Each record is 4 + 2040 + 765 + 255 = 3064 bytes, so the file is 128 + 255 * 3064 = 781448
    // bytes.
    ASSERT_EQ(bytes.size(), 128u + 255u * (4 + 8 * 255 + 3 * 255 + 255));
    ASSERT_EQ(vfontLoad(writeTempFile(bytes, "largest").c_str()), 0);
    const VectorSymbol* g = vectorFontState.fonts[0]->symbols[255];
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->vertexCount, 255);
    EXPECT_EQ(g->maxX, 254.0f / 255.0f);
    EXPECT_EQ(g->minY, -254.0f / 255.0f);

    // The extra byte counts as trailing data. A reader that treats anything above the largest font
    // size as an error would fail here.
    bytes.push_back(0);
    ASSERT_EQ(vfontLoad(writeTempFile(bytes, "largestplus").c_str()), 1);
    EXPECT_EQ(vectorFontState.fonts[1]->symbols[255]->maxX, 254.0f / 255.0f);
}

// A good font followed by megabytes of other bytes loads as the font alone, and keeps only
// what its records use; the same font cut short still fails.
TEST_F(Loader, FontFollowedByMegabytesLoads) {
    const std::vector<unsigned char> font =
        glfBytes({boxGlyph('A', -1, -2, 3, 4), {'q', {0, 0, 1, 1}, {}, {1}}});
    std::vector<unsigned char> bytes = font;
    // The font itself is 128 + 43 + 21 = 192 bytes, and 6 MiB of filler follows it.
    bytes.resize(font.size() + (6u << 20), 0xEE);
    ASSERT_EQ(vfontLoad(writeTempFile(bytes, "followed").c_str()), 0);
    const VectorFont* f = vectorFontState.fonts[0];
    int glyphs = 0;
    for (const VectorSymbol* g : f->symbols) glyphs += g != nullptr;
    EXPECT_EQ(glyphs, 2);
    const VectorSymbol* a = f->symbols[static_cast<unsigned char>('A')];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->minX, -1.0f);
    EXPECT_EQ(a->maxY, 4.0f);
    // Index 7 is the y of vertex 3, the last float of the box. With the last triangle index and
    // the contour end below, it shows that each array was kept to its final element.
    EXPECT_EQ(a->vertices[2 * 3 + 1], 4.0f);
    EXPECT_EQ(a->triangles[5], 3);
    EXPECT_EQ(a->contourEnds[0], 3);
    EXPECT_EQ(f->symbols[static_cast<unsigned char>('q')]->contourEnds[0], 1);
#if defined(__GLIBC__)
    // The glyph data block holds the records and arrays, not the file's tail.
    EXPECT_LT(malloc_usable_size(f->glyphData), std::size_t{64} << 10);
#endif

    // Drops the contour end of 'q', the last byte of the font proper. It is cut from the short
    // font, not the padded one, where the missing byte would be replaced by filler.
    const std::vector<unsigned char> cut(font.begin(), font.end() - 1);
    vfontEnable(VFONT_CONSOLE_MESSAGES);
    testing::internal::CaptureStdout();
    EXPECT_EQ(vfontLoad(writeTempFile(cut, "cut").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), FORMAT_LINE);
    EXPECT_EQ(vfontGetCurrent(), 0);
    EXPECT_EQ(vectorFontState.fonts[1], nullptr);
}

// Contour ends out of order are not an out-of-bounds risk, so such a glyph loads.
TEST_F(Loader, UnorderedContourEndsStillLoad) {
    // Both ends, 3 and 1, are below the vertex count of 4, and that range is what the loader
    // checks, not their order.
    const GlyphSpec g = {'u', {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2}, {3, 1}};
    EXPECT_EQ(vfontLoad(writeTempFile(glfBytes({g}), "unordered").c_str()), 0);
}

// The parser alone, over memory, with every prefix of a good file: only the whole file loads.
TEST_F(Loader, EveryPrefixOfAGoodFileFailsCleanly) {
    const std::vector<unsigned char> good =
        glfBytes({boxGlyph('A', -1, -1, 1, 1), {'q', {0, 0, 1, 1}, {}, {1}}});
    // Covers lengths 0 to 191 of a 192-byte file, so each possible cut is tried, including those
    // inside a float or between two records.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The parser gets a zeroed font for each length, so a pointer found afterwards can only
        // come from the call just made.
        VectorFont font{};
        ASSERT_EQ(vfontReadMemory(good.data(), n, &font), -1) << n;
        // A failed parse must leave no glyph pointers behind, even when 'A' was complete and only
        // 'q' was cut. That is why the loop frees nothing.
        for (const VectorSymbol* g : font.symbols) ASSERT_EQ(g, nullptr) << n;
    }
    VectorFont font{};
    ASSERT_EQ(vfontReadMemory(good.data(), good.size(), &font), 0);
    // This font is a local that never entered the slot table, so the vfontClose in TearDown can't
    // release its glyphs.
    vfontFreeGlyphs(&font);
}

}  // namespace

namespace {

// The glyph records of a slot as plain values, to compare two loads.
std::vector<float> glyphValues(int slot) {
    std::vector<float> out;
    // The slot must hold a font: the pointer is used without a null check.
    const VectorFont* f = vectorFontState.fonts[slot];
    for (int code = 0; code < 256; ++code) {
        const VectorSymbol* g = f->symbols[code];
        if (!g) continue;
        // The code goes in first, so equal shapes stored under different codes still compare as
        // different. The counts are at most 255 and a float holds them exactly.
        out.insert(out.end(), {float(code), float(g->vertexCount), float(g->triangleCount),
                               float(g->contourCount), g->minX, g->maxX, g->minY, g->maxY});
        out.insert(out.end(), g->vertices, g->vertices + 2 * g->vertexCount);
        for (unsigned i = 0; i < 3u * g->triangleCount; ++i) out.push_back(g->triangles[i]);
        for (unsigned i = 0; i < g->contourCount; ++i) out.push_back(g->contourEnds[i]);
    }
    return out;
}

// From memory as from a file: every bad file refused with the same line, every good one giving
// the same records, the slot table treated alike.
TEST_F(Loader, MemoryLoadsAsTheFileDoes) {
    // Starts from the bad files and adds three good ones, so both entry points go through the same
    // refusals and the same successes.
    std::vector<BadFile> files = badFiles();
    std::vector<unsigned char> trailing = glfBytes({boxGlyph('A', -1, -1, 1, 1)});
    trailing.insert(trailing.end(), 100, 0xEE);
    files.push_back({"good: two boxes",
                     glfBytes({boxGlyph('A', -1, -1, 1, 1), boxGlyph('b', -0.5f, 0, 1, 0.5f)}),
                     ""});
    files.push_back({"good: no glyphs", glfBytes({}), ""});
    files.push_back({"good: trailing bytes", trailing, ""});
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.label);
        const std::string path = writeTempFile(file.bytes, "memory");
        vfontInit();
        vfontEnable(VFONT_CONSOLE_MESSAGES);
        // Slot 0 is filled first, so a good file lands in slot 1 and its memory twin in slot 2,
        // while a refused one must leave slot 0 current.
        ASSERT_EQ(vfontLoad(writeTempFile(glfBytes({}), "first").c_str()), 0);
        testing::internal::CaptureStdout();
        const int fromFile = vfontLoad(path.c_str());
        const std::string fileOut = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        // For the empty file the size is 0 and data() may be null. The call must still print the
        // same format line as the file load.
        const int fromMemory = vfontLoadMemory(file.bytes.data(), file.bytes.size());
        const std::string memoryOut = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fileOut, file.message);
        EXPECT_EQ(memoryOut, fileOut);
        // The expected text was compared just above, so the output itself picks the branch:
        // silence means both loads must have succeeded.
        if (fileOut.empty()) {
            ASSERT_EQ(fromFile, 1);
            ASSERT_EQ(fromMemory, 2);
            EXPECT_EQ(vfontGetCurrent(), 2);
            // The values are compared, not the pointers, since each load owns its own records and
            // arrays.
            EXPECT_EQ(glyphValues(2), glyphValues(1));
        } else {
            EXPECT_EQ(fromFile, -1);
            EXPECT_EQ(fromMemory, -1);
            EXPECT_EQ(vfontGetCurrent(), 0);
            // Both loads would have taken slot 1, the lowest free one, so checking it once covers
            // the two failures.
            EXPECT_EQ(vectorFontState.fonts[1], nullptr);
        }
        vfontClose();
    }
    // The last round ended with vfontClose, so the library is started again before the null calls
    // and for the vfontClose in TearDown.
    vfontInit();
    // A null pointer is refused whatever size comes with it, and no slot becomes current.
    EXPECT_EQ(vfontLoadMemory(nullptr, 4), -1);
    EXPECT_EQ(vfontLoadMemory(nullptr, 0), -1);  // no magic
    EXPECT_EQ(vfontGetCurrent(), -1);
}

}  // namespace
