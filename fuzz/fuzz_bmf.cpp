// fuzz_bmf.cpp - hostile ".bmf" files: load into a slot, draw plain and masked text, unload.
//
// Through the public entry point (bfontLoadMemory, which reads the bytes as bfontLoad reads a
// file's contents), so the glyph table, the embedded SGI picture, the mask, the texture uploads
// and the 256 display lists all see the hostile bytes. The GL stand-in of fuzz_gl.h checks
// every call, and reads the whole picture and mask that the texture uploads are given. The same
// bytes loaded without OpenGL (bfontLoadDataMemory) must load or fail alike and give the same
// quads and pictures.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <quillbrook/bfont.h>
#include "fuzz_gl.h"
#include "fuzz_support.h"

namespace {

// Everything the arrays hand over for the current font: both kinds of quads of every code,
// centred and not, the string bounds and the three pictures. Counts must agree between the two
// calls of the two-call pattern, and every index must name a vertex.
std::vector<float> arraysOf(const char* all) {
    std::vector<float> out;
    int (*const kinds[])(const char*, BfontQuads*) = {bfontStringQuads, bfontStringInkQuads};
    for (int centred = 0; centred < 2; ++centred) {
        bfontSetCentering(static_cast<unsigned char>(centred));
        for (auto quads : kinds) {
            BfontQuads q{};
            if (quads(all, &q) != BFONT_QUADS_SHORT && q.vertexCount) std::abort();
            const unsigned vertices = q.vertexCount, indices = q.indexCount;
            std::vector<float> floats(4 * std::size_t{vertices} + 1);
            std::vector<BfontIndex> index(indices + 1);
            q.positions = floats.data();
            q.texCoords = floats.data() + 2 * std::size_t{vertices};
            q.indices = index.data();
            q.vertexCapacity = vertices;
            q.indexCapacity = indices;
            if (quads(all, &q) != BFONT_QUADS_OK) std::abort();
            if (q.vertexCount != vertices || q.indexCount != indices) std::abort();
            for (unsigned i = 0; i < indices; ++i)
                if (index[i] >= vertices) std::abort();
            floats.pop_back();
            out.insert(out.end(), floats.begin(), floats.end());
            // The box is the quads' extent over the coordinates that are numbers, or 1 for none.
            const float huge = std::numeric_limits<float>::infinity();
            float lo[2] = {huge, huge}, hi[2] = {-huge, -huge};
            for (std::size_t i = 0; i < 2 * std::size_t{vertices}; ++i) {
                const float p = floats[i];
                if (p < lo[i % 2]) lo[i % 2] = p;
                if (p > hi[i % 2]) hi[i % 2] = p;
            }
            const bool numeric = lo[0] <= hi[0] && lo[1] <= hi[1];
            BfontBox box;
            const int boxed = (quads == bfontStringQuads ? bfontStringBox : bfontStringInkBox)(
                all, &box);
            if (boxed != (numeric ? 0 : 1)) std::abort();
            if (numeric && (box.left != lo[0] || box.bottom != lo[1] || box.right != hi[0] ||
                            box.top != hi[1]))
                std::abort();
        }
    }
    bfontSetCentering(0);
    int w = 0, h = 0;
    if (bfontPictureSize(&w, &h) != 0) std::abort();
    const std::size_t texels = std::size_t(w) * std::size_t(h);
    std::vector<unsigned char> bytes(9 * texels);
    if (bfontPicturePixels(bytes.data(), 4 * texels) != 0 ||
        bfontPictureMaskedPixels(bytes.data() + 4 * texels, 4 * texels) != 0 ||
        bfontPictureCoverage(bytes.data() + 8 * texels, texels) != 0)
        std::abort();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Float vectors compared by their bits, so that NaN positions compare equal to themselves.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(),
                                                            a.size() * sizeof(float)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzGlReset();
    const int dataSlot = bfontLoadDataMemory(data, size);
    if (fuzzGlCallCount() != 0) std::abort();  // no OpenGL at all
    char all[256];
    for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
    all[255] = '\0';
    std::vector<float> held;
    if (dataSlot >= 0) {
        held = arraysOf(all);
        if (bfontUnload(dataSlot) != 0 || fuzzGlCallCount() != 0) std::abort();
    }
    const int slot = bfontLoadMemory(data, size);
    fuzzLastInputLoaded = slot >= 0;
    if ((slot >= 0) != (dataSlot >= 0)) std::abort();
    if (slot < 0) {
        // A failed load takes no slot and makes no GL call.
        if (bfontGetCurrent() != -1 || fuzzGlCallCount() != 0) std::abort();
        return 0;
    }
    if (!sameBits(arraysOf(all), held)) std::abort();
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
