// The character grid: wrapping, scrolling, ignored bytes, the blink schedule and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_gl.h"
#include "glf_fixture.h"
#include <quillbrook/vfont.h>
#include "vector/vfont_internal.h"

namespace {

const ConsoleGrid& grid() { return vectorFontState.console; }

// Row r as text, up to its first empty cell.
std::string row(int r) {
    const ConsoleGrid& g = grid();
    std::string out;
    for (int c = 0; c < g.columns && g.cells[r * g.columns + c]; ++c)
        out += static_cast<char>(g.cells[r * g.columns + c]);
    return out;
}

class Console : public testing::Test {
  protected:
    void SetUp() override {
        fakegl::reset();
        vfontInit();
    }
    void TearDown() override { vfontClose(); }
    void expectCursor(int column, int rowIndex) {
        EXPECT_EQ(grid().cursorColumn, column);
        EXPECT_EQ(grid().cursorRow, rowIndex);
    }
};

TEST_F(Console, FullRowWrapsAtOnce) {
    const std::string forty(40, 'x');
    vfontConsolePrint(forty.c_str());
    EXPECT_EQ(row(0), forty);
    EXPECT_EQ(row(1), "");
    expectCursor(0, 1);
    vfontConsolePrint("ab\ncd");
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(row(2), "cd");
    expectCursor(2, 2);
}

TEST_F(Console, NewlineOnTheLastRowScrolls) {
    vfontConsoleSetSize(5, 3);
    vfontConsolePrint("r0\nr1\nr2");
    expectCursor(2, 2);
    vfontConsolePutChar('\n');
    EXPECT_EQ(row(0), "r1");
    EXPECT_EQ(row(1), "r2");
    EXPECT_EQ(row(2), "");
    expectCursor(0, 2);
    // Filling the last column of the last row scrolls at once, leaving an empty last row.
    vfontConsolePrint("abcde");
    EXPECT_EQ(row(0), "r2");
    EXPECT_EQ(row(1), "abcde");
    EXPECT_EQ(row(2), "");
    expectCursor(0, 2);
}

TEST_F(Console, OneRowGridEmptiesOnNewline) {
    vfontConsoleSetSize(10, 1);
    vfontConsolePrint("hello");
    vfontConsolePutChar('\n');
    EXPECT_EQ(row(0), "");
    expectCursor(0, 0);
}

TEST_F(Console, ControlAndHighBytesAreIgnored) {
    vfontConsolePrint("a");
    const char ignored[] = {
        '\t', '\r', 0, 31, static_cast<char>(128), static_cast<char>(200), static_cast<char>(255)};
    vfontConsoleWrite(ignored, static_cast<int>(sizeof ignored));
    EXPECT_EQ(row(0), "a");
    expectCursor(1, 0);
    vfontConsolePutChar(127);  // stored like a printable character
    EXPECT_EQ(row(0), "a\x7f");
    // A length that stops early, and lengths of 0 or less, write only what they cover.
    vfontConsoleWrite("xyz", 1);
    vfontConsoleWrite("xyz", 0);
    vfontConsoleWrite("xyz", -4);
    vfontConsoleWrite(nullptr, 3);
    vfontConsolePrint(nullptr);
    EXPECT_EQ(row(0), "a\x7fx");
}

TEST_F(Console, ResizeAndClear) {
    vfontConsolePrint("abc\ndef");
    vfontConsoleClear();
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(1), "");
    expectCursor(0, 0);
    vfontConsolePrint("abc");
    vfontConsoleSetSize(80, 25);
    EXPECT_EQ(grid().columns, 80);
    EXPECT_EQ(grid().rows, 25);
    expectCursor(0, 0);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row(r), "") << r;
}

// Sizes the grid cannot hold leave the existing grid untouched.
TEST_F(Console, UnusableSizesAreIgnored) {
    vfontConsolePrint("keep");
    const unsigned char* cells = grid().cells;
    for (auto size : {std::pair{0, 5}, {5, 0}, {-1, 3}, {3, -1}, {512, 2}, {100000, 1}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        vfontConsoleSetSize(size.first, size.second);
        EXPECT_EQ(grid().cells, cells);
        EXPECT_EQ(grid().columns, 40);
        EXPECT_EQ(grid().rows, 20);
        EXPECT_EQ(row(0), "keep");
    }
}

TEST_F(Console, WithoutAGridNothingHappens) {
    vfontClose();
    vfontConsolePrint("text\n");
    vfontConsolePutChar('x');
    vfontConsoleClear();
    vfontConsoleDraw();
    EXPECT_EQ(grid().cells, nullptr);
    EXPECT_TRUE(fakegl::calls().empty());
    vfontInit();
}

TEST_F(Console, WithoutAFontRowsStillStepDown) {
    vfontConsolePrint("text");
    vfontConsoleDraw();
    EXPECT_EQ(fakegl::count("glBegin"), 0u);
    EXPECT_EQ(fakegl::count("glPushMatrix"), 0u);
    EXPECT_EQ(fakegl::count("glTranslatef"), 20u);
    EXPECT_EQ(fakegl::modelview()[13], -40.0);
}

TEST_F(Console, SetFontTakesOnlyLoadedSlots) {
    const std::string path = writeTempFile(glfBytes({}), "consolefont");
    ASSERT_EQ(vfontLoad(path.c_str()), 0);
    ASSERT_EQ(vfontLoad(path.c_str()), 1);
    EXPECT_EQ(vfontConsoleSetFont(1), 0);
    EXPECT_EQ(grid().fontSlot, 1);
    for (int bad : {-1, 2, 256}) {
        EXPECT_EQ(vfontConsoleSetFont(bad), -1);
        EXPECT_EQ(grid().fontSlot, 1);
    }
    EXPECT_EQ(vfontConsoleSetFont(0), 0);
}

class ConsoleDraw : public Console {
  protected:
    void SetUp() override {
        Console::SetUp();
        // Only '_' and 'A' have glyphs, one vertex each with a recognisable x: each draw of a
        // row then shows exactly which of them it drew.
        const std::vector<GlyphSpec> glyphs = {{'_', {5, 0, 6, 0, 5, 1}, {0, 1, 2}, {2}},
                                               {'A', {7, 0, 8, 0, 7, 1}, {0, 1, 2}, {2}}};
        ASSERT_EQ(vfontLoad(writeTempFile(glfBytes(glyphs), "console").c_str()), 0);
        fakegl::reset();
    }
    // Whether one draw of the grid drew the cursor's underscore.
    bool drawShowsCursor() {
        fakegl::reset();
        vfontConsoleDraw();
        for (const fakegl::Call& c : fakegl::callsNamed("glVertex2f"))
            if (c.args[0] == 5.0) return true;
        return false;
    }
};

TEST_F(ConsoleDraw, BlinkSchedule) {
    std::string seen;
    for (int draw = 1; draw <= 33; ++draw) seen += drawShowsCursor() ? '1' : '0';
    // Shown in draws 1-10, hidden in 11-21, shown in 22-32, hidden from 33.
    EXPECT_EQ(seen, std::string(10, '1') + std::string(11, '0') + std::string(11, '1') + "0");
}

TEST_F(ConsoleDraw, CursorSwitchOffFreezesTheBlink) {
    drawShowsCursor();
    const int countdown = grid().blinkCountdown;
    vfontDisable(VFONT_CONSOLE_CURSOR);
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(drawShowsCursor());
    EXPECT_EQ(grid().blinkCountdown, countdown);
    EXPECT_EQ(grid().cursorPhase, 1);
}

TEST_F(ConsoleDraw, BlinkPeriodSetter) {
    for (int i = 0; i < 12; ++i) drawShowsCursor();
    EXPECT_EQ(grid().cursorPhase, 2);
    for (int bad : {0, -5}) {
        vfontConsoleSetBlinkPeriod(bad);
        EXPECT_EQ(grid().blinkPeriod, 10);
        EXPECT_EQ(grid().cursorPhase, 2);
    }
    vfontConsoleSetBlinkPeriod(2);
    EXPECT_EQ(grid().blinkCountdown, 2);
    std::string seen;
    for (int draw = 1; draw <= 9; ++draw) seen += drawShowsCursor() ? '1' : '0';
    EXPECT_EQ(seen, "110001110");
}

TEST_F(ConsoleDraw, RowsGoDownTwoUnitsEach) {
    vfontConsolePrint("A\n\nAA");
    vfontConsoleDraw();
    // The matrix is not restored: 20 rows move the origin down by 40.
    EXPECT_EQ(fakegl::modelview()[13], -40.0);
    // Row 0 ("A") and row 2 ("AA" plus the cursor) are the only rows with ink.
    std::vector<double> rowsWithInk;
    double y = 0;
    for (const fakegl::Call& c : fakegl::calls()) {
        if (c.name == "glPopMatrix") continue;
        if (c.name == "glTranslatef" && c.args[0] == 0.0 && c.args[1] == -2.0) y -= 2;
        if (c.name == "glBegin" && (rowsWithInk.empty() || rowsWithInk.back() != y))
            rowsWithInk.push_back(y);
    }
    EXPECT_EQ(rowsWithInk, (std::vector<double>{0, -4}));
    EXPECT_EQ(fakegl::count("glBegin"), 4u);  // A, A, A, _
}

// The widest grid: the cursor's underscore and terminator still fit the row's line buffer.
TEST_F(ConsoleDraw, WidestGridDrawsItsCursor) {
    vfontConsoleSetSize(511, 2);
    ASSERT_EQ(grid().columns, 511);
    vfontConsolePrint(std::string(510, 'A').c_str());
    fakegl::reset();
    EXPECT_TRUE(drawShowsCursor());
    EXPECT_EQ(fakegl::count("glBegin"), 511u);
}

}  // namespace
