// fuzz_bmf.cpp - hostile ".bmf" files: load into a slot, draw plain and masked text, unload.
//
// Through the public entry point (bfontLoad on a path), so the glyph table, the embedded SGI
// picture, the mask, the texture uploads and the 256 display lists all see the hostile bytes.
// The GL stand-in of fuzz_gl.h checks every call, and reads the whole picture and mask that
// the texture uploads are given.
#include <cstdint>
#include <cstdlib>

#include <quillbrook/bfont.h>
#include "fuzz_gl.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzGlReset();
    const int slot = bfontLoad(fuzzFilePath(data, size));
    fuzzLastInputLoaded = slot >= 0;
    if (slot < 0) {
        // A failed load takes no slot and makes no GL call.
        if (bfontGetCurrent() != -1 || fuzzGlCallCount() != 0) std::abort();
        return 0;
    }
    char all[256];
    for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
    all[255] = '\0';
    for (int centred = 0; centred < 2; ++centred) {
        bfontSetCentering(static_cast<unsigned char>(centred));
        fuzzGlReset();
        fuzzGlSetBlend(true);  // masked text needs blending on
        bfontBegin();
        bfontDrawString(all);
        bfontDrawMaskedString(all);
        bfontDrawGlyph(0);
        bfontDrawMaskedGlyph(255);
        bfontEnd();
        fuzzGlExpectBalanced();
    }
    bfontSetCentering(0);
    fuzzGlSetBlend(false);
    if (bfontUnload(slot) != 0 || bfontGetCurrent() != -1) std::abort();
    return 0;
}
