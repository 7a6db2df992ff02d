// vfont_loader.cpp - reads ".glf" vector font files into the slot table.
//
// The file is read into memory once and parsed through the checked byte cursor. Every record's
// size is checked against the bytes left before anything is allocated for it, and a glyph whose
// indexes point outside its own vertex list is refused, so that no drawer can read outside a
// glyph's arrays.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/byte_reader.h"
#include "vfont_internal.h"

namespace {

constexpr std::size_t HEADER_SIZE = 128;
constexpr std::size_t NAME_SIZE = 96;
constexpr std::size_t RESERVED_SIZE = 28;
// Largest file a well-formed font can need: the header and 255 records of 255 vertices,
// 255 triangles and 255 contour ends each (128 + 255 x 3064 bytes).
constexpr std::size_t MAX_FILE_SIZE = HEADER_SIZE + 255 * (4 + 8 * 255 + 3 * 255 + 255);

const char FORMAT_MESSAGE[] = "Error reading font file: incorrect file format\n";
const char DUPLICATE_MESSAGE[] = "Error reading font file: encountered symbols in font\n";

void report(const char* message) {
    if (vectorFontState.consoleMessages == VFONT_ON) std::fputs(message, stdout);
}

// Every triangle index and contour end must name one of the glyph's vertices, and vertices
// need at least one contour to belong to; the drawers rely on both.
bool indexesValid(const VectorSymbol& g) {
    for (std::size_t i = 0; i < 3u * g.triangleCount; ++i)
        if (g.triangles[i] >= g.vertexCount) return false;
    for (std::size_t k = 0; k < g.contourCount; ++k)
        if (g.contourEnds[k] >= g.vertexCount) return false;
    return g.vertexCount == 0 || g.contourCount > 0;
}

enum class RecordResult { ok, duplicate, malformed, noMemory };

RecordResult readRecord(ByteCursor& cur, VectorFont* font, bool littleEndian) {
    unsigned char head[4];
    if (!cursorBytes(cur, head, sizeof head)) return RecordResult::malformed;
    const unsigned char code = head[0], v = head[1], t = head[2], k = head[3];
    if (font->symbols[code]) return RecordResult::duplicate;
    // 8V + 3T + K is at most 3060 for byte counts, so it cannot overflow; the check against
    // the bytes left comes before any allocation.
    const std::size_t body = 8u * v + 3u * t + k;
    if (body > cursorRemaining(cur)) return RecordResult::malformed;

    VectorSymbol* g = static_cast<VectorSymbol*>(std::calloc(1, sizeof(VectorSymbol)));
    if (!g) return RecordResult::noMemory;
    g->vertexCount = v;
    g->triangleCount = t;
    g->contourCount = k;
    g->minX = 10.0f;
    g->maxX = -10.0f;
    g->minY = 10.0f;
    g->maxY = -10.0f;
    // One byte minimum so that an empty array is still a valid block.
    g->vertices = static_cast<float*>(std::malloc(v ? 2u * v * sizeof(float) : 1));
    g->triangles = static_cast<unsigned char*>(std::malloc(t ? 3u * t : 1));
    g->contourEnds = static_cast<unsigned char*>(std::malloc(k ? k : 1));
    // Attached before the checks below, so that one cleanup frees it on every path.
    font->symbols[code] = g;
    if (!g->vertices || !g->triangles || !g->contourEnds) return RecordResult::noMemory;

    // The vertex block is copied whole; the file's floats are little-endian, so on other hosts
    // the four bytes of each are reversed in place.
    cursorBytes(cur, g->vertices, 8u * v);
    if (!littleEndian) {
        unsigned char* b = reinterpret_cast<unsigned char*>(g->vertices);
        for (std::size_t i = 0; i < 8u * v; i += 4) {
            unsigned char t0 = b[i], t1 = b[i + 1];
            b[i] = b[i + 3];
            b[i + 1] = b[i + 2];
            b[i + 2] = t1;
            b[i + 3] = t0;
        }
    }
    // Extents in locals: stores through g would alias the vertex array and defeat registers.
    float minX = g->minX, maxX = g->maxX, minY = g->minY, maxY = g->maxY;
    const float* xy = g->vertices;
    for (std::size_t j = 0; j < v; ++j) {
        const float x = xy[2 * j], y = xy[2 * j + 1];
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    g->minX = minX;
    g->maxX = maxX;
    g->minY = minY;
    g->maxY = maxY;
    cursorBytes(cur, g->triangles, 3u * t);
    cursorBytes(cur, g->contourEnds, k);
    if (cur.failed || !indexesValid(*g)) return RecordResult::malformed;
    return RecordResult::ok;
}

}  // namespace

int isLittleEndianHost(void) {
    const int one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first != 0;
}

int vfontReadMemory(const unsigned char* data, std::size_t size, VectorFont* font) {
    ByteCursor cur = cursorOver(data, size);
    char magic[4] = {0, 0, 0, 0};
    // A file shorter than the magic leaves zeros behind, which compare unequal like a wrong magic.
    cursorBytes(cur, magic, 3);
    if (std::strcmp(magic, "GLF") != 0) {
        report(FORMAT_MESSAGE);
        return -1;
    }
    const bool littleEndian = isLittleEndianHost() != 0;
    std::memset(font->name, 0, sizeof font->name);
    cursorBytes(cur, font->name, NAME_SIZE);
    font->name[NAME_SIZE] = '\0';
    font->symbolCount = cursorU8(cur);
    for (VectorSymbol*& g : font->symbols) g = nullptr;
    cursorSkip(cur, RESERVED_SIZE);
    if (cur.failed) {
        report(FORMAT_MESSAGE);
        return -1;
    }

    for (unsigned i = 0; i < font->symbolCount; ++i) {
        const RecordResult r = readRecord(cur, font, littleEndian);
        if (r == RecordResult::ok) continue;
        vfontFreeGlyphs(font);
        if (r == RecordResult::duplicate) report(DUPLICATE_MESSAGE);
        if (r == RecordResult::malformed) report(FORMAT_MESSAGE);
        return -1;
    }
    return 0;
}

int vfontReadFile(const char* path, VectorFont* font) {
    if (!path) return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    unsigned char* data = nullptr;
    std::size_t size = 0;
    const bool read = readRestOfFile(file, MAX_FILE_SIZE, &data, &size);
    std::fclose(file);
    if (!read) {
        // Larger than any font can be, or unreadable.
        report(FORMAT_MESSAGE);
        return -1;
    }
    const int result = vfontReadMemory(data, size, font);
    std::free(data);
    return result;
}

int vfontLoad(const char* path) {
    VectorFontState& s = vectorFontState;
    int slot = 0;
    while (slot < VFONT_MAX_FONTS && s.fonts[slot]) ++slot;
    if (slot == VFONT_MAX_FONTS) return -1;
    VectorFont* font = static_cast<VectorFont*>(std::calloc(1, sizeof(VectorFont)));
    if (!font) return -1;
    if (vfontReadFile(path, font) != 0) {
        vfontFreeFont(font);
        return -1;
    }
    s.fonts[slot] = font;
    s.currentFont = slot;
    return slot;
}
