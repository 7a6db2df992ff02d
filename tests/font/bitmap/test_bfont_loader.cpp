// Recorder tests of the bitmap font loader and its slots.
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "bfont_test_support.h"
#include "bitmap/bitmap_slots.h"

namespace {

using fakegl::Call;

// The call as "name(arg,arg,...)" with arguments printed exactly.
std::vector<std::string> lines(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(fakegl::line(c));
    return out;
}

// Names 7 and 8 are handed out in order, picture first and mask second, so the bind calls in the
// log show which texture each upload and filter setting belongs to.
TEST_F(BitmapFontTest, LoadMakesTexturesThenLists) {
    fakegl::setNextTextureName(7);
    int slot = bfontLoad(fontFile({}, "plain.bmf").c_str());
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(bfontGetCurrent(), 0);
    std::vector<std::string> log = fakegl::lines();
    // The prefix comparison below takes the first 12 entries, so a shorter log has to stop the
    // test here instead of running past its end.
    ASSERT_GE(log.size(), 15u);
    // The parameter only labels the entry for the reader: the recorded call carries no texture
    // name, so picture and mask give the same text, level 0, 3 components, 2 by 1, no border.
    auto texImage = [](GLuint) {
        return "glTexImage2D(" + std::to_string(GL_TEXTURE_2D) + ",0,3,2,1,0," +
               std::to_string(GL_RGBA) + "," + std::to_string(GL_UNSIGNED_BYTE) + ")";
    };
    auto param = [](GLenum p) {
        return "glTexParameterf(" + std::to_string(GL_TEXTURE_2D) + "," + std::to_string(p) + "," +
               std::to_string(GL_LINEAR) + ")";
    };
    std::string bind = "glBindTexture(" + std::to_string(GL_TEXTURE_2D) + ",";
    // The order matters: both names are obtained before anything is uploaded, and the lists are
    // requested last, once both textures are complete.
    std::vector<std::string> expected = {
        "glGenTextures(1)",
        "glGenTextures(1)",
        "glPixelStorei(" + std::to_string(GL_UNPACK_ALIGNMENT) + ",1)",
        bind + "7)",
        texImage(7),
        param(GL_TEXTURE_MIN_FILTER),
        param(GL_TEXTURE_MAG_FILTER),
        bind + "8)",
        texImage(8),
        param(GL_TEXTURE_MIN_FILTER),
        param(GL_TEXTURE_MAG_FILTER),
        "glGenLists(256)",
    };
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 12), expected);
    EXPECT_EQ(fakegl::count("glNewList"), 256u);
    EXPECT_EQ(fakegl::count("glEndList"), 256u);
    EXPECT_EQ(fakegl::boundTexture2D(), 8u);  // the mask is left bound
    // Every list is compiled, in code order, from the first name glGenLists gave.
    auto news = fakegl::callsNamed("glNewList");
    // The recorder's list names start at 1000 here, so code 0 gets list 1000 and code 255 gets
    // 1000 + 255 = 1255.
    EXPECT_EQ(news.front().args, (std::vector<double>{1000, GL_COMPILE}));
    EXPECT_EQ(news.back().args, (std::vector<double>{1255, GL_COMPILE}));
}

TEST_F(BitmapFontTest, GlyphListHoldsQuadAndSinglePrecisionAdvance) {
    // The rectangles are sums of powers of two, so corners such as 0.5 + 0.125 = 0.625 are exact
    // and can be compared for equality. 'B' has no width: it still gets a quad, with its left and
    // right corners coinciding.
    std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
    glyphs['A'] = {0.5f, 0.25f, 0.125f, 0.0625f};
    glyphs['B'] = {0.75f, 0.5f, 0.0f, 0.25f};
    ASSERT_EQ(bfontLoad(fontFile(glyphs, "glyphs.bmf").c_str()), 0);

    // The advance is the single-precision sum, not the double one.
    const double advanceA = static_cast<double>(0.001f + 0.125f);
    // Guards the test itself: if the two sums were equal, the comparison below could not tell
    // single precision from double.
    ASSERT_NE(advanceA, 0.001 + 0.125);
    const double q = GL_QUADS;
    // Corners run lower left, lower right, upper right, upper left, with each texture coordinate
    // before its vertex because glVertex takes the current one. The glyph's x and y appear only in
    // the texture coordinates; the quad starts at the origin and the closing translation moves the
    // next glyph along.
    std::vector<std::pair<std::string, std::vector<double>>> expectA = {
        {"glBegin", {q}},
        {"glTexCoord2f", {0.5, 0.25}},
        {"glVertex2f", {0, 0}},
        {"glTexCoord2f", {0.625, 0.25}},
        {"glVertex2f", {0.125, 0}},
        {"glTexCoord2f", {0.625, 0.3125}},
        {"glVertex2f", {0.125, 0.0625}},
        {"glTexCoord2f", {0.5, 0.3125}},
        {"glVertex2f", {0, 0.0625}},
        {"glEnd", {}},
        {"glTranslatef", {advanceA, 0, 0}},
    };
    // With width 0 the advance is the spacing alone, 0.001.
    std::vector<std::pair<std::string, std::vector<double>>> expectB = {
        {"glBegin", {q}},
        {"glTexCoord2f", {0.75, 0.5}},
        {"glVertex2f", {0, 0}},
        {"glTexCoord2f", {0.75, 0.5}},
        {"glVertex2f", {0, 0}},
        {"glTexCoord2f", {0.75, 0.75}},
        {"glVertex2f", {0, 0.25}},
        {"glTexCoord2f", {0.75, 0.75}},
        {"glVertex2f", {0, 0.25}},
        {"glEnd", {}},
        {"glTranslatef", {static_cast<double>(0.001f), 0, 0}},
    };
    for (auto [code, expected] : {std::make_pair('A', expectA), std::make_pair('B', expectB)}) {
        // A glyph's list is the base plus its character code, so 'A' (65) is list 1065 and 'B' is
        // list 1066.
        std::vector<Call> body = fakegl::listContents(1000 + GLuint(code));
        // The loop indexes the expected calls by the recorded ones, so the sizes have to agree
        // first.
        ASSERT_EQ(body.size(), expected.size()) << code;
        for (std::size_t i = 0; i < body.size(); ++i) {
            EXPECT_EQ(body[i].name, expected[i].first) << code << " call " << i;
            EXPECT_EQ(body[i].args, expected[i].second) << code << " call " << i;
        }
    }
}

TEST_F(BitmapFontTest, LoadTakesLowestFreeSlotAndMakesItCurrent) {
    std::string path = fontFile({}, "slots.bmf");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(bfontLoad(path.c_str()), i);
    // Freeing slot 1 between two used slots leaves a hole. The next load fills it rather than
    // going on to slot 3, and the load after that gets 3 because 0 to 2 are taken again.
    ASSERT_EQ(bfontUnload(1), 0);
    ASSERT_EQ(bfontSelect(0), 0);
    EXPECT_EQ(bfontLoad(path.c_str()), 1);
    EXPECT_EQ(bfontGetCurrent(), 1);
    EXPECT_EQ(bfontLoad(path.c_str()), 3);
}

TEST_F(BitmapFontTest, FullTableRejectsLoadAndKeepsCurrent) {
    std::string path = fontFile({}, "full.bmf");
    for (int i = 0; i < BFONT_MAX_FONTS; ++i) ASSERT_EQ(bfontLoad(path.c_str()), i);
    // Slot 7 is neither the first slot nor the last one loaded, so finding it current afterwards
    // means the refused load left the selection alone.
    ASSERT_EQ(bfontSelect(7), 0);
    // Drops the calls of the successful loads, so the empty log below speaks for the refused load
    // alone.
    fakegl::reset();
    int fds = openDescriptorCount();
    EXPECT_EQ(bfontLoad(path.c_str()), -1);
    EXPECT_EQ(bfontGetCurrent(), 7);
    EXPECT_TRUE(fakegl::calls().empty());
    EXPECT_EQ(openDescriptorCount(), fds);
}

TEST_F(BitmapFontTest, UnloadReleasesTexturesAndLists) {
    // The first font gets textures 3 and 4 and lists from 1000. The deletions expected below name
    // just these, which shows that the second font's objects stay.
    fakegl::setNextTextureName(3);
    std::string path = fontFile({}, "unload.bmf");
    ASSERT_EQ(bfontLoad(path.c_str()), 0);
    ASSERT_EQ(bfontLoad(path.c_str()), 1);
    fakegl::reset();
    // Unloading another slot leaves the current one.
    EXPECT_EQ(bfontUnload(0), 0);
    EXPECT_EQ(bfontGetCurrent(), 1);
    EXPECT_EQ(fakegl::lines(),
              (std::vector<std::string>{"glDeleteTextures(1,3)", "glDeleteTextures(1,4)",
                                        "glDeleteLists(1000,256)"}));
    // This was the last font, so no slot is current afterwards, and unloading the current font
    // again fails.
    EXPECT_EQ(bfontUnloadCurrent(), 0);
    EXPECT_EQ(bfontGetCurrent(), -1);
    EXPECT_EQ(bfontUnloadCurrent(), -1);
    EXPECT_EQ(bfontSelect(1), -1);
}

TEST_F(BitmapFontTest, InvalidSlotsChangeNothing) {
    ASSERT_EQ(bfontLoad(fontFile({}, "one.bmf").c_str()), 0);
    fakegl::reset();
    // The values cover both sides of the table, an empty slot inside it (5) and the smallest int,
    // written as a subtraction because 2147483648 does not fit in an int.
    for (int slot : {-1, 256, 5, 1000000, -2147483647 - 1}) {
        EXPECT_EQ(bfontUnload(slot), -1) << slot;
        EXPECT_EQ(bfontSelect(slot), -1) << slot;
        EXPECT_EQ(bfontGetCurrent(), 0) << slot;
    }
    EXPECT_TRUE(fakegl::calls().empty());
    // The font in slot 0 can still be selected after the refused calls.
    EXPECT_EQ(bfontSelect(0), 0);
}

TEST_F(BitmapFontTest, BadFilesFailWithoutTakingASlot) {
    // The broken files below are made from this good one by changing or cutting bytes, so each
    // differs from a loadable file in one respect.
    Bytes good = bmfFile({}, sgiVerbatim(2, 1, {{0, 90}}));
    Bytes wrongMagic = good;
    wrongMagic[2] = 'P';
    Bytes tooShortForMagic(good.begin(), good.begin() + 2);
    Bytes cutInGlyphTable(good.begin(), good.begin() + 4000);
    // The picture has two pixel bytes, so dropping the last byte of the file leaves it one short.
    Bytes cutInPicture(good.begin(), good.end() - 1);
    Bytes onlyGlyphTable(good.begin(), good.begin() + BFONT_SGI_OFFSET);
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", tempDir() + "/no-such-font.bmf"},
        {"magic BMP", writeTempFile(wrongMagic, "bmp.bmf")},
        {"two bytes", writeTempFile(tooShortForMagic, "two.bmf")},
        {"shorter than its glyph table", writeTempFile(cutInGlyphTable, "cut-table.bmf")},
        {"no picture", writeTempFile(onlyGlyphTable, "no-picture.bmf")},
        {"picture cut short", writeTempFile(cutInPicture, "cut-picture.bmf")},
        {"a folder", tempDir()},
    };
    // A font already in slot 0 gives the failed loads a selection to preserve, and makes slot 1
    // the one that a wrongly accepted file would occupy.
    ASSERT_EQ(bfontLoad(fontFile({}, "keep.bmf").c_str()), 0);
    fakegl::reset();
    // Counted before the failures, so a file left open by any of them shows up as a higher number.
    int fds = openDescriptorCount();
    for (const Case& c : cases) {
        EXPECT_EQ(bfontLoad(c.path.c_str()), -1) << c.name;
        EXPECT_EQ(bfontGetCurrent(), 0) << c.name;
        EXPECT_EQ(openDescriptorCount(), fds) << c.name;
    }
    EXPECT_EQ(bfontLoad(nullptr), -1);
    EXPECT_TRUE(fakegl::calls().empty());
    EXPECT_EQ(bfontSelect(1), -1);  // no slot was taken
}

// Without a current context OpenGL hands out no names; such a load used to take a slot that
// then drew nothing.
TEST_F(BitmapFontTest, NoNamesFromOpenGLFailWithoutTakingASlot) {
    std::string path = fontFile({}, "no-names.bmf");
    struct Case {
        const char* name;
        bool textures, lists;
        // The calls the failed load must end with. They are compared with the tail of the log,
        // because the case without list names uploads its textures first.
        std::vector<std::string> log;
    } cases[] = {
        {"no texture names", true, false, {"glGenTextures(1)", "glGenTextures(1)"}},
        // The textures made before glGenLists failed are deleted again.
        {"no list names",
         false,
         true,
         {"glGenLists(256)", "glDeleteTextures(1,1)", "glDeleteTextures(1,2)"}},
        {"no names at all", true, true, {"glGenTextures(1)", "glGenTextures(1)"}},
    };
    for (const Case& c : cases) {
        clear();
        // The first font gets textures 10 and 11. The reset below restarts the names at 1, so the
        // failed load's textures 1 and 2 cannot be mistaken for them when deletions are checked.
        fakegl::setNextTextureName(10);
        ASSERT_EQ(bfontLoad(path.c_str()), 0) << c.name;
        fakegl::reset();
        fakegl::withholdNames(c.textures, c.lists);
        int fds = openDescriptorCount();
        EXPECT_EQ(bfontLoad(path.c_str()), -1) << c.name;
        EXPECT_EQ(bfontGetCurrent(), 0) << c.name;
        EXPECT_EQ(bfontSelect(1), -1) << c.name;
        EXPECT_EQ(openDescriptorCount(), fds) << c.name;
        EXPECT_EQ(fakegl::count("glNewList"), 0u) << c.name;
        std::vector<std::string> log = fakegl::lines();
        // The tail is taken by stepping back from the end, so the log must be at least that long.
        ASSERT_GE(log.size(), c.log.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(log.end() - long(c.log.size()), log.end()), c.log)
            << c.name;
        // Names again: the next load takes slot 1, and slot 0 still holds the first font.
        fakegl::reset();
        // The second font's lists start at 2000, so the deletion of 1000 below can only mean the
        // first font's lists.
        fakegl::setNextListBase(2000);
        EXPECT_EQ(bfontLoad(path.c_str()), 1) << c.name;
        fakegl::reset();
        EXPECT_EQ(bfontUnload(0), 0) << c.name;
        EXPECT_EQ(fakegl::lines(),
                  (std::vector<std::string>{"glDeleteTextures(1,10)", "glDeleteTextures(1,11)",
                                            "glDeleteLists(1000,256)"}))
            << c.name;
    }
}

TEST_F(BitmapFontTest, ResetForgetsEverySlot) {
    std::string path = fontFile({}, "reset.bmf");
    ASSERT_EQ(bfontLoad(path.c_str()), 0);
    ASSERT_EQ(bfontLoad(path.c_str()), 1);
    fakegl::reset();
    bfontResetSlots();
    EXPECT_TRUE(fakegl::calls().empty());  // releases nothing
    EXPECT_EQ(bfontGetCurrent(), -1);
    EXPECT_EQ(bfontSelect(0), -1);
    EXPECT_EQ(bfontSelect(1), -1);
    // Slot 0 counts as free again, although its font was not unloaded.
    EXPECT_EQ(bfontLoad(path.c_str()), 0);
}

TEST(BitmapMask, WhiteOnlyWhereThePictureIsBlack) {
    // Black is judged by red, green and blue alone: (0,0,0) gives white with alpha 255 or 0, while
    // a single step in one channel, as in (0,0,1), gives a zero mask. The mask's own alpha is 0 in
    // both outcomes.
    struct Case {
        Bytes pixel, mask;
    } cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 0}}, {{0, 0, 0, 0}, {255, 255, 255, 0}},
        {{0, 0, 1, 0}, {0, 0, 0, 0}},         {{0, 1, 0, 255}, {0, 0, 0, 0}},
        {{128, 0, 0, 0}, {0, 0, 0, 0}},       {{255, 255, 255, 255}, {0, 0, 0, 0}},
    };
    Bytes picture, expected;
    for (const Case& c : cases) {
        picture.insert(picture.end(), c.pixel.begin(), c.pixel.end());
        expected.insert(expected.end(), c.mask.begin(), c.mask.end());
    }
    // The six pixels are passed as a 3 by 2 picture. The returned buffer belongs to the caller,
    // who releases it with free.
    unsigned char* mask = bfontMakeMask(picture.data(), 3, 2);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(Bytes(mask, mask + expected.size()), expected);
    std::free(mask);
    EXPECT_EQ(bfontMakeMask(picture.data(), -1, 2), nullptr);
    EXPECT_EQ(bfontMakeMask(nullptr, 1, 1), nullptr);
}

// What a slot holds, for comparing loads: the quads of every code and the picture.
std::vector<float> slotValues() {
    // Codes 1 to 255 in one string. Code 0 ends a C string, so its glyph cannot be compared this
    // way.
    char all[256];
    for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
    all[255] = '\0';
    BfontQuads q{};
    // The first call has no buffers and only reports the counts. With no font current it does not
    // return SHORT, so a refused load yields an empty vector.
    if (bfontStringQuads(all, &q) != BFONT_QUADS_SHORT) return {};
    // One array serves both outputs: 255 characters make 1020 vertices and 4080 floats, positions
    // in the first 2040 and texture coordinates from there on.
    std::vector<float> values(4 * q.vertexCount);
    std::vector<BfontIndex> indices(q.indexCount);
    q.positions = values.data();
    q.texCoords = values.data() + 2 * q.vertexCount;
    q.indices = indices.data();
    q.vertexCapacity = q.vertexCount;
    q.indexCapacity = q.indexCount;
    if (bfontStringQuads(all, &q) != BFONT_QUADS_OK) return {};
    int w = 0, h = 0;
    bfontPictureSize(&w, &h);
    Bytes picture(std::size_t(w) * std::size_t(h) * 4);
    if (bfontPicturePixels(picture.data(), picture.size()) != 0) return {};
    // The size goes in before the pixels, so pictures with equal bytes but different shapes
    // compare as different. A float holds each byte value exactly.
    values.insert(values.end(), {float(w), float(h)});
    values.insert(values.end(), picture.begin(), picture.end());
    return values;
}

// The four loads (a file or memory, with OpenGL or without) accept and refuse the same bytes;
// the memory load makes exactly the file load's OpenGL calls, the loads without OpenGL none;
// every accepted load holds the same glyph table and picture.
TEST_F(BitmapFontTest, MemoryAndDataLoadsAcceptWhatTheFileLoadAccepts) {
    std::vector<GlyphRect> glyphs(256, GlyphRect{0, 0, 0, 0});
    // A glyph with a real rectangle, so that comparing loads also compares the glyph table and not
    // just zeros.
    glyphs['A'] = {0.5f, 0.0f, 0.5f, 1.0f};
    const Bytes good = bmfFile(glyphs, sgiVerbatim(2, 1, {{0, 90}}));
    Bytes wrongMagic = good;
    wrongMagic[2] = 'P';
    struct Case {
        const char* name;
        Bytes bytes;
        bool loads;
    } const cases[] = {
        {"verbatim picture", good, true},
        {"encoded picture", bmfFile(glyphs, sgiRunLength(3, 2, {{0, 1, 2, 3, 4, 5}})), true},
        {"trailing bytes", [&] { Bytes b = good; b.resize(b.size() + 40, 7); return b; }(), true},
        {"magic BMP", wrongMagic, false},
        {"empty", {}, false},
        {"two bytes", Bytes(good.begin(), good.begin() + 2), false},
        {"cut in the glyph table", Bytes(good.begin(), good.begin() + 4000), false},
        {"no picture", Bytes(good.begin(), good.begin() + BFONT_SGI_OFFSET), false},
        {"picture cut short", Bytes(good.begin(), good.end() - 1), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An empty table makes slot 0 the answer for an accepted load in each case.
        clear();
        const std::string path = writeTempFile(k.bytes, "four.bmf");
        const int want = k.loads ? 0 : -1;
        ASSERT_EQ(bfontLoad(path.c_str()), want);
        // The file load is the reference: its calls and slot contents are what the other three
        // loads are measured against.
        const std::vector<std::string> fileLog = fakegl::lines();
        const std::vector<float> held = slotValues();
        bfontUnloadCurrent();
        // Restarts the recorder's names as well as its log, since the memory load can match call
        // for call only if it is given the same names.
        fakegl::reset();
        ASSERT_EQ(bfontLoadMemory(k.bytes.data(), k.bytes.size()), want);
        EXPECT_EQ(fakegl::lines(), fileLog);
        EXPECT_EQ(slotValues(), held);
        bfontUnloadCurrent();
        // Clears the deletions made by the unload above, so the empty log at the end of the case
        // covers both loads without OpenGL, the value queries and their unloads.
        fakegl::reset();
        ASSERT_EQ(bfontLoadData(path.c_str()), want);
        EXPECT_EQ(slotValues(), held);
        bfontUnloadCurrent();
        ASSERT_EQ(bfontLoadDataMemory(k.bytes.data(), k.bytes.size()), want);
        EXPECT_EQ(slotValues(), held);
        bfontUnloadCurrent();
        EXPECT_TRUE(fakegl::calls().empty());
        // Two empty results would compare equal, so an accepted load must also be shown to hold
        // something.
        if (k.loads) EXPECT_FALSE(held.empty());
    }
    EXPECT_EQ(bfontLoadMemory(nullptr, 10), -1);
    EXPECT_EQ(bfontLoadDataMemory(nullptr, 10), -1);
    EXPECT_EQ(bfontLoadData(nullptr), -1);
    EXPECT_EQ(bfontLoadData((tempDir() + "/no-such.bmf").c_str()), -1);
    EXPECT_EQ(bfontGetCurrent(), -1);
    EXPECT_TRUE(fakegl::calls().empty());
}

// A font loaded without OpenGL takes slots like any other, draws nothing, and unloads without
// an OpenGL call, also in a slot an OpenGL font held before the library forgot it.
TEST_F(BitmapFontTest, DataSlotsDrawNothingAndReleaseNoOpenGL) {
    const std::string path = fontFile({}, "data.bmf");
    // Puts OpenGL names into slot 0 and then has them forgotten. If they survived into the data
    // font loaded there next, unloading that slot would delete them.
    ASSERT_EQ(bfontLoad(path.c_str()), 0);
    bfontResetSlots();
    ASSERT_EQ(bfontLoadData(path.c_str()), 0);
    ASSERT_EQ(bfontLoadData(path.c_str()), 1);
    // An ordinary font in slot 2 serves as the contrast: its unload at the end is the one that
    // deletes lists.
    ASSERT_EQ(bfontLoad(path.c_str()), 2);
    ASSERT_EQ(bfontSelect(0), 0);
    fakegl::reset();
    fakegl::setEnabled(GL_BLEND, true);
    bfontBegin();
    bfontDrawString("ab");
    bfontDrawMaskedString("ab");
    bfontDrawGlyph('a');
    bfontDrawMaskedGlyph('a');
    bfontEnd();
    // Only the texture switch that bfontBegin saves and bfontEnd restores.
    for (const Call& c : fakegl::calls())
        EXPECT_TRUE(c.name == "glGetBooleanv" || c.name == "glEnable" || c.name == "glDisable")
            << fakegl::line(c);
    float width = 0.0f;
    // The width is available for a font loaded without OpenGL.
    EXPECT_EQ(bfontStringWidth("ab", &width), 0);
    fakegl::reset();
    EXPECT_EQ(bfontUnload(0), 0);
    EXPECT_EQ(bfontUnload(1), 0);
    EXPECT_TRUE(fakegl::calls().empty());
    EXPECT_EQ(bfontUnload(2), 0);
    EXPECT_EQ(fakegl::count("glDeleteLists"), 1u);
}

// The coverage and the picture with coverage in alpha, over a picture with black, grey and
// coloured texels of any alpha; the capacity contract of bfontPicturePixels.
TEST_F(BitmapFontTest, CoverageIsWhereThePictureIsNotBlack) {
    // Each array is one plane, so a pixel is read down the four: pixel 0 is (0,0,0,255), pixel 1
    // (90,0,0,0), pixel 2 (0,3,0,0) and pixel 3 (0,0,255,7).
    const Bytes red = {0, 90, 0, 0}, green = {0, 0, 3, 0}, blue = {0, 0, 0, 255};
    const Bytes alpha = {255, 0, 0, 7};
    const std::string path = writeTempFile(
        bmfFile({}, sgiVerbatim(2, 2, {red, green, blue, alpha})), "coverage.bmf");
    ASSERT_EQ(bfontLoadData(path.c_str()), 0);
    // Four pixels need 4 coverage bytes and 16 picture bytes. The extra byte at the end of each
    // buffer must keep 0xAB, which shows that nothing is written past the capacity.
    Bytes coverage(5, 0xAB), masked(17, 0xAB);
    // One byte too few gives 1 and leaves the buffer untouched, with no partial result.
    EXPECT_EQ(bfontPictureCoverage(coverage.data(), 3), 1);
    EXPECT_EQ(bfontPictureMaskedPixels(masked.data(), 15), 1);
    EXPECT_EQ(coverage[0], 0xAB);
    EXPECT_EQ(masked[0], 0xAB);
    ASSERT_EQ(bfontPictureCoverage(coverage.data(), 4), 0);
    ASSERT_EQ(bfontPictureMaskedPixels(masked.data(), 16), 0);
    // Pixel 0 is black and gets 0 despite its alpha of 255, while pixel 1 gets 255 despite its
    // alpha of 0.
    EXPECT_EQ(coverage, (Bytes{0, 255, 255, 255, 0xAB}));
    // The colours are unchanged and the coverage replaces the file's alpha, so pixel 3 ends in 255
    // instead of 7.
    EXPECT_EQ(masked, (Bytes{0, 0, 0, 0, 90, 0, 0, 255, 0, 3, 0, 255, 0, 0, 255, 255, 0xAB}));
    // A null buffer with a sufficient capacity is an error, while null with capacity 0 counts as
    // too short and gives 1.
    EXPECT_EQ(bfontPictureCoverage(nullptr, 4), -1);
    EXPECT_EQ(bfontPictureMaskedPixels(nullptr, 0), 1);
    bfontUnloadCurrent();
    EXPECT_EQ(bfontPictureCoverage(coverage.data(), 4), -1);
    EXPECT_EQ(bfontPictureMaskedPixels(masked.data(), 16), -1);
}

}  // namespace
