// fuzz_glf.cpp - hostile ".glf" files: load, draw every glyph every way, unload.
//
// The bytes go through the public entry point (vfontLoad on a path), so the file reading is
// fuzzed as well as the parser. A font that loads is drawn through the GL call recorder: the
// four string drawers over every character code, bounds, and the character grid, through the GL
// stand-in of fuzz_gl.h. The last input byte picks the drawing settings, so the mutator explores
// them too.
#include <cstdint>
#include <cstdlib>

#include "fuzz_gl.h"
#include "fuzz_support.h"
#include "vfont.h"

namespace {

void drawFont(int slot, std::uint8_t settings) {
    char all[256];
    for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
    all[255] = '\0';

    if (settings & 1) vfontEnable(VFONT_TEXTURING);
    if (settings & 2) vfontEnable(VFONT_CONTOURING);
    vfontSetDirection(1 + ((settings >> 2) & 3));
    vfontSetCentering(static_cast<unsigned char>((settings >> 4) & 1));
    vfontSetRotation(settings & 0x20 ? 30.0f : 0.0f);

    void (*const drawers[])(const char*) = {vfontDrawWireString, vfontDrawSolidString,
                                            vfontDraw3DWireString, vfontDraw3DSolidString};
    for (auto draw : drawers) {
        fuzzGlReset();  // keeps a recorder's log from growing across drawers
        draw(all);
        fuzzGlExpectBalanced();  // every drawer leaves the matrix and GL state as it found them
    }
    fuzzGlReset();
    vfontDrawSolidStringInFont(slot + 1, all);  // an empty slot draws nothing
    if (fuzzGlCallCount() != 0) std::abort();

    float left = 0, bottom = 0, right = 0, top = 0;
    vfontStringBoundsInFont(slot, all, &left, &bottom, &right, &top);
    vfontStringBounds("", &left, &bottom, &right, &top);

    fuzzGlReset();
    if (vfontConsoleSetFont(slot) != 0) std::abort();
    vfontConsolePrint("Quillbrook\n\tAa0 ~\x7f\x80\xff\n");
    vfontConsoleWrite(all + 31, 64);
    vfontConsoleDraw();
    fuzzGlExpectBalanced();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzGlReset();
    vfontInit();
    const int slot = vfontLoad(fuzzFilePath(data, size));
    if (slot >= 0) drawFont(slot, size ? data[size - 1] : 0);
    vfontClose();
    return 0;
}
