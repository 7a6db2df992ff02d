// vfont_mesh.cpp - glyphs and strings as vertex arrays: the geometry the glyph drawers send, placed
// by the string layout the drawers use.
//
// One emitter both counts and writes, so that the counts a call reports are the counts it writes.
// A string is counted first (each distinct glyph once), checked against the capacities, and only
// then written.
#include <quillbrook/vfont_mesh.h>

#include <cassert>
#include <cmath>
#include <cstdint>

#include "vfont_glyph_geometry.h"
#include "vfont_internal.h"
#include "vfont_layout.h"
#include "vfont_placement.h"

static_assert(sizeof(VfontIndex) == 4, "VfontIndex is documented as 32 bits");

namespace {

bool validStyle(int style) {
    return style == VFONT_MESH_FILLED || style == VFONT_MESH_OUTLINE ||
           style == VFONT_MESH_SOLID_3D || style == VFONT_MESH_WIRE_3D;
}

float vx(const VectorSymbol& g, unsigned j) { return vfontVertexX(g, j); }
float vy(const VectorSymbol& g, unsigned j) { return vfontVertexY(g, j); }

// Writes (or, without a mesh, only counts) vertices and indices. Positions are moved by the glyph
// origin and turned by the rotation.
struct Emitter {
    VfontMesh* mesh;  // null: count only
    int style;
    std::uint32_t vertices = 0, indices = 0;
    VfontPlacement at;

    Emitter(VfontMesh* m, int s) : mesh(m), style(s) {}

    void vertex2(float x, float y) {
        if (mesh) {
            float* p = mesh->positions + 2 * std::size_t{vertices};
            at.place(x, y, &p[0], &p[1]);
            if (mesh->texCoords && style == VFONT_MESH_FILLED) {
                float* t = mesh->texCoords + 2 * std::size_t{vertices};
                t[0] = vfontCellToTexture(x);
                t[1] = vfontCellToTexture(y);
            }
        }
        ++vertices;
    }

    void vertex3(float x, float y, float z, float nx, float ny, float nz) {
        if (mesh) {
            float* p = mesh->positions + 3 * std::size_t{vertices};
            at.place(x, y, &p[0], &p[1]);
            p[2] = z;
            if (mesh->normals && style == VFONT_MESH_SOLID_3D) {
                float* n = mesh->normals + 3 * std::size_t{vertices};
                at.turn(nx, ny, &n[0], &n[1]);
                n[2] = nz;
            }
        }
        ++vertices;
    }

    void index(std::uint32_t v) {
        if (mesh) mesh->indices[indices] = v;
        ++indices;
    }
};

// The segments of the loops at vertex offset `base` (the glyph's vertex j is base + j). A loop
// of one vertex draws nothing in GL; one of two draws its segment twice, and so does this.
void loops(Emitter& e, const VectorSymbol& g, std::uint32_t base) {
    vfontForEachRun(g, [&](unsigned first, unsigned n, bool) {
        if (n < 2) return;
        for (unsigned q = 0; q < n; ++q) {
            e.index(base + first + q);
            e.index(base + first + (q + 1) % n);
        }
    });
}

void filled(Emitter& e, const VectorSymbol& g) {
    const std::uint32_t base = e.vertices;
    for (unsigned j = 0; j < g.vertexCount; ++j) e.vertex2(vx(g, j), vy(g, j));
    for (unsigned t = 0; t < g.triangleCount; ++t)
        for (unsigned i = 0; i < 3; ++i) e.index(base + vfontCorner(g, t, i, false));
}

void outline(Emitter& e, const VectorSymbol& g) {
    const std::uint32_t base = e.vertices;
    for (unsigned j = 0; j < g.vertexCount; ++j) e.vertex2(vx(g, j), vy(g, j));
    loops(e, g, base);
}

void wire3D(Emitter& e, const VectorSymbol& g, float depth) {
    const std::uint32_t low = e.vertices, high = low + g.vertexCount;
    for (unsigned j = 0; j < g.vertexCount; ++j)
        e.vertex3(vx(g, j), vy(g, j), kVfontBackZ, 0.0f, 0.0f, 0.0f);
    for (unsigned j = 0; j < g.vertexCount; ++j)
        e.vertex3(vx(g, j), vy(g, j), vfontFrontZ(depth), 0.0f, 0.0f, 0.0f);
    loops(e, g, low);
    loops(e, g, high);
    for (unsigned j = 0; j < g.vertexCount; ++j) {
        e.index(low + j);
        e.index(high + j);
    }
}

// Front face, back face, then one band of side quads per run, in the drawer's order.
void solid3D(Emitter& e, const VectorSymbol& g, float depth) {
    const float low = kVfontBackZ, top = vfontFrontZ(depth);
    const std::uint32_t front = e.vertices, back = front + g.vertexCount;
    for (unsigned j = 0; j < g.vertexCount; ++j) e.vertex3(vx(g, j), vy(g, j), top, 0, 0, 1.0f);
    for (unsigned j = 0; j < g.vertexCount; ++j) e.vertex3(vx(g, j), vy(g, j), low, 0, 0, -1.0f);
    for (unsigned t = 0; t < g.triangleCount; ++t)
        for (unsigned i = 0; i < 3; ++i) e.index(front + vfontCorner(g, t, i, true));
    for (unsigned t = 0; t < g.triangleCount; ++t)
        for (unsigned i = 0; i < 3; ++i) e.index(back + vfontCorner(g, t, i, false));
    vfontForEachRun(g, [&](unsigned first, unsigned n, bool closed) {
        const std::uint32_t band = e.vertices;
        for (unsigned j = first; j < first + n; ++j) {
            const float x = vx(g, j), y = vy(g, j);
            e.vertex3(x, y, low, x, y, 0.0f);
            e.vertex3(x, y, top, x, y, 0.0f);
        }
        if (closed) {
            // Back to the first vertex, still with the last vertex's normal (no glNormal call
            // comes between them in the drawer's quad strip).
            const unsigned last = first + n - 1;
            e.vertex3(vx(g, first), vy(g, first), low, vx(g, last), vy(g, last), 0.0f);
            e.vertex3(vx(g, first), vy(g, first), top, vx(g, last), vy(g, last), 0.0f);
        }
        const unsigned pairs = closed ? n + 1 : n;
        for (unsigned q = 0; q + 1 < pairs; ++q) {
            const std::uint32_t a = band + 2 * q, b = a + 1, c = a + 2, d = a + 3;
            e.index(a), e.index(b), e.index(d);
            e.index(a), e.index(d), e.index(c);
        }
    });
}

void emitGlyph(Emitter& e, const VectorSymbol& g, float depth) {
    switch (e.style) {
        case VFONT_MESH_FILLED: filled(e, g); break;
        case VFONT_MESH_OUTLINE: outline(e, g); break;
        case VFONT_MESH_SOLID_3D: solid3D(e, g, depth); break;
        default: wire3D(e, g, depth); break;
    }
}

// What one glyph adds, counted once per distinct character of a string.
struct GlyphCounts {
    std::uint32_t vertices, indices;
};

// Sums the glyph counts along the layout in 64 bits; the string's total cannot wrap them.
struct Counter {
    const VectorLayout& layout;
    int style;
    float depth;
    GlyphCounts known[256];
    bool counted[256];
    std::uint64_t vertices, indices;
    // Glyphs with a shape so far, and where each one's indices end (written while there is room).
    std::uint64_t glyphs = 0;
    VfontIndex* ends = nullptr;
    std::uint64_t endsCapacity = 0;

    void move(float, float) {}
    void glyph(unsigned char c) {
        const VectorSymbol* g = layout.font->symbols[c];
        if (!g) return;
        if (!counted[c]) {
            Emitter e{nullptr, style};
            emitGlyph(e, *g, depth);
            known[c] = {e.vertices, e.indices};
            counted[c] = true;
        }
        vertices += known[c].vertices;
        indices += known[c].indices;
        if (ends && glyphs < endsCapacity) ends[glyphs] = static_cast<VfontIndex>(indices);
        ++glyphs;
    }
};

// Writes each glyph at the origin the summed moves give it.
struct Writer {
    const VectorLayout& layout;
    Emitter& out;
    float depth;

    void move(float dx, float dy) { out.at.move(dx, dy); }
    void glyph(unsigned char c) {
        const VectorSymbol* g = layout.font->symbols[c];
        if (g) emitGlyph(out, *g, depth);
    }
};

// Checks the request; INVALID with the counts cleared, or OK.
int checkRequest(const VectorFont* font, int style, VfontMesh* mesh) {
    if (!mesh) return VFONT_MESH_INVALID;
    mesh->vertexCount = 0;
    mesh->indexCount = 0;
    if (!font || !validStyle(style)) return VFONT_MESH_INVALID;
    if ((!mesh->positions && mesh->vertexCapacity) || (!mesh->indices && mesh->indexCapacity))
        return VFONT_MESH_INVALID;
    return VFONT_MESH_OK;
}

// Sets the counts and says whether the buffers can take them.
int settle(VfontMesh* mesh, std::uint64_t vertices, std::uint64_t indices) {
    if (vertices > VFONT_MESH_MAX_COUNT || indices > VFONT_MESH_MAX_COUNT)
        return VFONT_MESH_OVERFLOW;
    mesh->vertexCount = static_cast<unsigned>(vertices);
    mesh->indexCount = static_cast<unsigned>(indices);
    if (vertices > mesh->vertexCapacity || indices > mesh->indexCapacity) return VFONT_MESH_SHORT;
    return VFONT_MESH_OK;
}

}  // namespace

int vfontStringMeshInFont(int slot, const char* text, int style, VfontMesh* mesh) {
    const VectorFont* font = vfontFontInSlot(slot);
    int result = checkRequest(font, style, mesh);
    if (result != VFONT_MESH_OK) return result;
    if (!text) return VFONT_MESH_INVALID;
    if (!text[0]) return VFONT_MESH_OK;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const VectorLayout layout = vfontCurrentLayout(font);
    const float depth = vectorFontState.depth;

    Counter counter{layout, style, depth, {}, {}, 0, 0};
    vfontLayoutWalk(layout, bytes, counter);
    result = settle(mesh, counter.vertices, counter.indices);
    if (result != VFONT_MESH_OK) return result;

    Emitter out{mesh, style};
    out.at.setRotation(layout.rotation);
    Writer writer{layout, out, depth};
    vfontLayoutWalk(layout, bytes, writer);
    assert(out.vertices == mesh->vertexCount && out.indices == mesh->indexCount);
    return VFONT_MESH_OK;
}

int vfontStringGlyphEndsInFont(int slot, const char* text, int style, VfontIndex* ends,
                               unsigned int capacity, unsigned int* count) {
    if (!count) return VFONT_MESH_INVALID;
    *count = 0;
    const VectorFont* font = vfontFontInSlot(slot);
    if (!font || !validStyle(style) || !text || (!ends && capacity)) return VFONT_MESH_INVALID;
    if (!text[0]) return VFONT_MESH_OK;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const VectorLayout layout = vfontCurrentLayout(font);
    Counter counter{layout, style, vectorFontState.depth, {}, {}, 0, 0};
    vfontLayoutWalk(layout, bytes, counter);
    // The same limits as the arrays these ends index.
    if (counter.vertices > VFONT_MESH_MAX_COUNT || counter.indices > VFONT_MESH_MAX_COUNT ||
        counter.glyphs > VFONT_MESH_MAX_COUNT)
        return VFONT_MESH_OVERFLOW;
    *count = static_cast<unsigned>(counter.glyphs);
    if (counter.glyphs > capacity) return VFONT_MESH_SHORT;
    Counter writer{layout, style, vectorFontState.depth, {}, {}, 0, 0};
    writer.ends = ends;
    writer.endsCapacity = capacity;
    vfontLayoutWalk(layout, bytes, writer);
    return VFONT_MESH_OK;
}

int vfontStringGlyphEnds(const char* text, int style, VfontIndex* ends, unsigned int capacity,
                         unsigned int* count) {
    return vfontStringGlyphEndsInFont(vectorFontState.currentFont, text, style, ends, capacity,
                                      count);
}

int vfontStringMesh(const char* text, int style, VfontMesh* mesh) {
    return vfontStringMeshInFont(vectorFontState.currentFont, text, style, mesh);
}

int vfontSymbolMeshInFont(int slot, char c, int style, VfontMesh* mesh) {
    const VectorFont* font = vfontFontInSlot(slot);
    int result = checkRequest(font, style, mesh);
    if (result != VFONT_MESH_OK) return result;
    const VectorSymbol* g = font->symbols[static_cast<unsigned char>(c)];
    if (!g) return VFONT_MESH_OK;
    const float depth = vectorFontState.depth;
    Emitter count{nullptr, style};
    emitGlyph(count, *g, depth);
    result = settle(mesh, count.vertices, count.indices);
    if (result != VFONT_MESH_OK) return result;
    Emitter out{mesh, style};
    emitGlyph(out, *g, depth);
    return VFONT_MESH_OK;
}

int vfontSymbolMesh(char c, int style, VfontMesh* mesh) {
    return vfontSymbolMeshInFont(vectorFontState.currentFont, c, style, mesh);
}
