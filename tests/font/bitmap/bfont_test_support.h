// bfont_test_support.h - a recorder fixture that starts and ends every test with free slots.
#ifndef QUILLBROOK_TESTS_BFONT_TEST_SUPPORT_H
#define QUILLBROOK_TESTS_BFONT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <quillbrook/bfont.h>
#include "bmf_fixture.h"
#include "fake_gl.h"

class BitmapFontTest : public testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot) bfontUnload(slot);
        bfontSetCentering(0);
        fakegl::reset();
    }
    // A font file with the given glyphs over a small picture: a black pixel and a grey one.
    static std::string fontFile(const std::vector<GlyphRect>& glyphs, const std::string& name) {
        return writeTempFile(bmfFile(glyphs, sgiVerbatim(2, 1, {{0, 90}})), name);
    }
};

#endif
