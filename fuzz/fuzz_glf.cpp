// fuzz_glf.cpp - hostile ".glf" files: load, draw every glyph every way, unload.
//
// The bytes go through the public entry point (vfontLoadMemory, which reads them as vfontLoad
// reads a file's contents), and each glyph's extents are checked against the rule itself.
// A font that loads is drawn through the GL stand-in of fuzz_gl.h: the four string drawers over
// every character code, bounds, and the character grid. The last input byte picks the drawing
// settings, so the mutator explores them too. The same string is then asked for as vertex
// arrays with small and exact capacities.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fuzz_gl.h"
#include "fuzz_support.h"
#include <quillbrook/vfont.h>
#include "vector/vfont_internal.h"
#include <quillbrook/vfont_mesh.h>

namespace {

// The extent rule taken literally (start at 10, -10, 10, -10; strict comparisons in file order),
// against which the loader's faster scan must agree bit for bit, NaNs and signed zeros included.
void expectExtentsByTheRule(const VectorFont& font) {
    for (const VectorSymbol* g : font.symbols) {
        if (!g) continue;
        float e[4] = {10.0f, -10.0f, 10.0f, -10.0f};
        for (int j = 0; j < g->vertexCount; ++j) {
            const float x = g->vertices[2 * j], y = g->vertices[2 * j + 1];
            if (x < e[0]) e[0] = x;
            if (x > e[1]) e[1] = x;
            if (y < e[2]) e[2] = y;
            if (y > e[3]) e[3] = y;
        }
        const float got[4] = {g->minX, g->maxX, g->minY, g->maxY};
        if (std::memcmp(e, got, sizeof e) != 0) std::abort();
    }
}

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

// Asks for the arrays of `text` in every style: first with no room, then with room for one
// vertex and one index too few (nothing may be written), then with heap buffers of exactly the
// counts asked for (AddressSanitizer sees any write past them). Every index must name a vertex.
void askForArrays(int slot, const char* text) {
    for (int style = VFONT_MESH_FILLED; style <= VFONT_MESH_WIRE_3D; ++style) {
        VfontMesh m{};
        const int first = vfontStringMeshInFont(slot, text, style, &m);
        if (first != VFONT_MESH_SHORT && first != VFONT_MESH_OK) std::abort();
        const unsigned vertices = m.vertexCount, indices = m.indexCount;
        if (first == VFONT_MESH_OK && (vertices || indices)) std::abort();
        if (!vertices) continue;
        const std::size_t width = style >= VFONT_MESH_SOLID_3D ? 3 : 2;
        float* positions = static_cast<float*>(std::malloc(vertices * width * sizeof(float)));
        float* extra = static_cast<float*>(std::malloc(vertices * 3 * sizeof(float)));
        VfontIndex* index =
            static_cast<VfontIndex*>(std::malloc((indices + 1) * sizeof(VfontIndex)));
        if (!positions || !extra || !index) std::abort();
        m.positions = positions;
        m.normals = style == VFONT_MESH_SOLID_3D ? extra : nullptr;
        m.texCoords = style == VFONT_MESH_FILLED ? extra : nullptr;
        m.indices = index;
        m.vertexCapacity = vertices - 1;
        m.indexCapacity = indices;
        index[0] = 0xFEEDu;
        if (vfontStringMeshInFont(slot, text, style, &m) != VFONT_MESH_SHORT) std::abort();
        if (index[0] != 0xFEEDu) std::abort();
        m.vertexCapacity = vertices;
        if (vfontStringMeshInFont(slot, text, style, &m) != VFONT_MESH_OK) std::abort();
        if (m.vertexCount != vertices || m.indexCount != indices) std::abort();
        for (unsigned i = 0; i < indices; ++i)
            if (index[i] >= vertices) std::abort();
        // The string box is the positions' extent; coordinates that are not numbers take no
        // part, and a string with none on either axis has no box.
        const float huge = std::numeric_limits<float>::infinity();
        float lo[2] = {huge, huge}, hi[2] = {-huge, -huge};
        for (unsigned v = 0; v < vertices; ++v)
            for (int a = 0; a < 2; ++a) {
                const float p = positions[width * v + a];
                if (p < lo[a]) lo[a] = p;
                if (p > hi[a]) hi[a] = p;
            }
        const bool numeric = lo[0] <= hi[0] && lo[1] <= hi[1];
        VfontBox box;
        if (vfontStringBoxInFont(slot, text, &box) != (numeric ? 0 : 1)) std::abort();
        if (numeric && (lo[0] != box.left || lo[1] != box.bottom || hi[0] != box.right ||
                        hi[1] != box.top))
            std::abort();
        // The glyph ends step through the indices and end where they end.
        unsigned glyphs = 0;
        if (vfontStringGlyphEndsInFont(slot, text, style, nullptr, 0, &glyphs) != VFONT_MESH_SHORT)
            std::abort();
        VfontIndex* ends = static_cast<VfontIndex*>(std::malloc(glyphs * sizeof(VfontIndex)));
        if (!ends ||
            vfontStringGlyphEndsInFont(slot, text, style, ends, glyphs, &glyphs) != VFONT_MESH_OK)
            std::abort();
        for (unsigned k = 1; k < glyphs; ++k)
            if (ends[k] < ends[k - 1]) std::abort();
        if (ends[glyphs - 1] != indices) std::abort();
        std::free(ends);
        std::free(index);
        std::free(extra);
        std::free(positions);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzGlReset();
    vfontInit();
    const int slot = vfontLoadMemory(data, size);
    fuzzLastInputLoaded = slot >= 0;
    if (slot >= 0) {
        expectExtentsByTheRule(*vectorFontState.fonts[slot]);
        drawFont(slot, size ? data[size - 1] : 0);
        char all[256];
        for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
        all[255] = '\0';
        askForArrays(slot, all);
    }
    vfontClose();
    return 0;
}
