// Registry and settings: defaults after init, slot bookkeeping, closed-range setters.
#include <gtest/gtest.h>

#include <quillbrook/bfont.h>
#include "fake_gl.h"
#include "glf_fixture.h"
#include <quillbrook/vfont.h>
#include "vector/vfont_internal.h"

namespace {

// Each test gets a newly initialised library and a one-glyph font file on disk. The file is only
// written here, not loaded, so a test starts with every slot empty and calls vfontLoad itself.
class Registry : public testing::Test {
  protected:
    void SetUp() override {
        // Reset comes before vfontInit so that the recorded list holds whatever init does;
        // InitGivesDefaults relies on this when it expects the list to be empty.
        fakegl::reset();
        vfontInit();
        fontPath = writeTempFile(glfBytes({boxGlyph('A', -0.5f, -1, 0.5f, 1)}), "registry");
    }
    void TearDown() override { vfontClose(); }
    std::string fontPath;
};

TEST_F(Registry, InitGivesDefaults) {
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(vfontGetDirection(), VFONT_LEFT_TO_RIGHT);
    EXPECT_EQ(vfontGetCentering(), 1);
    EXPECT_EQ(vfontGetSymbolSpacing(), 0.2f);
    EXPECT_EQ(vfontGetSpaceWidth(), 2.0f);
    EXPECT_EQ(vfontGetDepth(), 0.2f);
    const VectorFontState& s = vectorFontState;
    EXPECT_EQ(s.consoleMessages, VFONT_OFF);
    EXPECT_EQ(s.texturing, VFONT_OFF);
    EXPECT_EQ(s.contouring, VFONT_OFF);
    EXPECT_EQ(s.consoleCursor, VFONT_ON);
    EXPECT_EQ(s.console.columns, 40);
    EXPECT_EQ(s.console.rows, 20);
    EXPECT_EQ(s.console.blinkPeriod, 10);
    EXPECT_EQ(s.console.blinkCountdown, 10);
    EXPECT_EQ(s.console.cursorPhase, 1);
    for (VectorFont* f : s.fonts) EXPECT_EQ(f, nullptr);
    // The library makes no GL call when it starts.
    EXPECT_TRUE(fakegl::calls().empty());
}

// Symbol spacing, space width, depth and rotation survive vfontInit; direction, centring, switches
// and contour colour do not. Every value set here differs from its default, so a kept setting and
// a reset one cannot be confused.
TEST_F(Registry, InitKeepsStaticSettingsButResetsTheRest) {
    vfontSetSymbolSpacing(0.5f);
    vfontSetSpaceWidth(3.0f);
    vfontSetDepth(1.5f);
    vfontSetRotation(30.0f);
    vfontSetDirection(VFONT_TOP_TO_BOTTOM);
    vfontSetCentering(0);
    vfontEnable(VFONT_TEXTURING);
    // All four components are non-zero, so the loop below notices any single one that init fails
    // to clear.
    vfontSetContourColor(1, 0.5f, 0.25f, 1);
    bfontSetCentering(1);
    vfontInit();
    EXPECT_EQ(bfontGetCentering(), 0) << "the bitmap half's centring is switched off too";
    EXPECT_EQ(vfontGetSymbolSpacing(), 0.5f);
    EXPECT_EQ(vfontGetSpaceWidth(), 3.0f);
    EXPECT_EQ(vfontGetDepth(), 1.5f);
    EXPECT_EQ(vectorFontState.rotation, 30.0f);
    EXPECT_EQ(vfontGetDirection(), VFONT_LEFT_TO_RIGHT);
    EXPECT_EQ(vfontGetCentering(), 1);
    EXPECT_EQ(vectorFontState.texturing, VFONT_OFF);
    for (float c : vectorFontState.contourColor) EXPECT_EQ(c, 0.0f);
    // Neither vfontClose nor the next vfontInit restores these four, so put them back by hand.
    // Otherwise InitGivesDefaults would fail if it ran later in the same process.
    vfontSetSymbolSpacing(0.2f);
    vfontSetSpaceWidth(2.0f);
    vfontSetDepth(0.2f);
    vfontSetRotation(0.0f);
}

TEST_F(Registry, UnloadKeepsOrClearsTheCurrentFont) {
    ASSERT_EQ(vfontLoad(fontPath.c_str()), 0);
    // Loading the same path again takes a new slot instead of sharing the first, and the newest
    // font becomes current.
    ASSERT_EQ(vfontLoad(fontPath.c_str()), 1);
    ASSERT_EQ(vfontLoad(fontPath.c_str()), 2);
    EXPECT_EQ(vfontGetCurrent(), 2);
    // Another slot: the current font stays.
    EXPECT_EQ(vfontUnload(0), 0);
    EXPECT_EQ(vfontGetCurrent(), 2);
    EXPECT_EQ(vectorFontState.fonts[0], nullptr);
    // The current slot: no current font afterwards.
    EXPECT_EQ(vfontUnload(2), 0);
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(vfontUnloadCurrent(), -1);
    // Success is 0, not the slot number: selecting slot 1 returns 0.
    EXPECT_EQ(vfontSelect(1), 0);
    EXPECT_EQ(vfontUnloadCurrent(), 0);
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(vectorFontState.fonts[1], nullptr);
}

TEST_F(Registry, BadSlotsAnswerMinusOneAndChangeNothing) {
    ASSERT_EQ(vfontLoad(fontPath.c_str()), 0);
    // Slot 1 is the empty one right after the loaded font. -1 is also what vfontGetCurrent reports
    // for "no font", yet selecting it must not deselect slot 0.
    for (int slot : {-1, 1, 255, 256, 100000}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(vfontUnload(slot), -1);
        EXPECT_EQ(vfontSelect(slot), -1);
        EXPECT_EQ(vfontGetCurrent(), 0);
        EXPECT_NE(vectorFontState.fonts[0], nullptr);
    }
}

TEST_F(Registry, ClosedRangeSettersIgnoreOtherValues) {
    // Start from a direction other than the default, so that a setter falling back to
    // left-to-right on bad input would be caught.
    vfontSetDirection(VFONT_BOTTOM_TO_TOP);
    // 0 and 5 lie just outside the direction codes 1 to 4.
    for (int bad : {0, 5, -1}) {
        vfontSetDirection(bad);
        EXPECT_EQ(vfontGetDirection(), VFONT_BOTTOM_TO_TOP);
    }
    vfontEnable(13);
    vfontEnable(0);
    EXPECT_EQ(vectorFontState.consoleMessages, VFONT_OFF);
    EXPECT_EQ(vectorFontState.texturing, VFONT_OFF);
    EXPECT_EQ(vectorFontState.contouring, VFONT_OFF);
    EXPECT_EQ(vectorFontState.consoleCursor, VFONT_ON);
    // The cursor is the one switch that starts on, so it alone can show an unknown code wrongly
    // turning something off.
    vfontDisable(31);
    EXPECT_EQ(vectorFontState.consoleCursor, VFONT_ON);

    struct Case {
        int code;
        // A pointer to member pairs each code with the flag it must change, so one loop covers all
        // four switches.
        unsigned char VectorFontState::*field;
    } cases[] = {{VFONT_CONSOLE_MESSAGES, &VectorFontState::consoleMessages},
                 {VFONT_TEXTURING, &VectorFontState::texturing},
                 {VFONT_CONTOURING, &VectorFontState::contouring},
                 {VFONT_CONSOLE_CURSOR, &VectorFontState::consoleCursor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Enabling proves nothing for the cursor, which is already on; the disable that follows is
        // its real check. For the other three, which start off, both steps count.
        vfontEnable(c.code);
        EXPECT_EQ(vectorFontState.*c.field, VFONT_ON);
        vfontDisable(c.code);
        EXPECT_EQ(vectorFontState.*c.field, VFONT_OFF);
    }
    // Any non-zero centring value is stored as given.
    vfontSetCentering(7);
    EXPECT_EQ(vfontGetCentering(), 7);
}

TEST_F(Registry, CloseThenInitGivesAnEmptyLibraryWithAFreshGrid) {
    ASSERT_EQ(vfontLoad(fontPath.c_str()), 0);
    // Use the grid before closing, so that text carried over into the new one would fail the zero
    // check at the end.
    vfontConsolePrint("hello");
    vfontClose();
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(vectorFontState.fonts[0], nullptr);
    EXPECT_EQ(vectorFontState.console.cells, nullptr);
    vfontInit();
    const ConsoleGrid& g = vectorFontState.console;
    // Stop here on null, because the loop below reads through this pointer.
    ASSERT_NE(g.cells, nullptr);
    EXPECT_EQ(g.columns, 40);
    EXPECT_EQ(g.rows, 20);
    EXPECT_EQ(g.cursorColumn, 0);
    for (int i = 0; i < 40 * 20; ++i) ASSERT_EQ(g.cells[i], 0) << "cell " << i;
}

// A second init without close releases the fonts it drops (run under ASan/valgrind to see a
// leak otherwise) and leaves every slot empty.
TEST_F(Registry, SecondInitEmptiesLoadedSlots) {
    ASSERT_EQ(vfontLoad(fontPath.c_str()), 0);
    ASSERT_EQ(vfontLoad(fontPath.c_str()), 1);
    vfontInit();
    EXPECT_EQ(vfontGetCurrent(), -1);
    EXPECT_EQ(vectorFontState.fonts[0], nullptr);
    EXPECT_EQ(vectorFontState.fonts[1], nullptr);
    // Slot numbers start again from 0, which shows that init freed the slots for reuse and did not
    // merely hide the old fonts.
    EXPECT_EQ(vfontLoad(fontPath.c_str()), 0);
}

}  // namespace
