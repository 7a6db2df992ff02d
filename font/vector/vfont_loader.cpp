// vfont_loader.cpp - reads ".glf" vector font files into the slot table.
//
// The file is read once into a block that then becomes the font's glyph data: the glyph records
// are built in the room left ahead of the file's bytes, and each glyph's arrays are moved back in
// place (to align the vertices) rather than copied out, so a load costs one allocation (and one
// more to drop whatever the file carried after its last record, which is never parsed). Every
// record's size is checked against the bytes left through the checked byte cursor, and a glyph
// whose indexes point outside its own vertex list is refused, so that no drawer can read outside
// a glyph's arrays.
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
// Room ahead of the file's bytes in the glyph data block: one record for each possible glyph.
// A multiple of 16, so that the file's bytes start as aligned as the block itself.
constexpr std::size_t RECORD_AREA = 256 * sizeof(VectorSymbol);
static_assert(RECORD_AREA % 16 == 0, "the file's bytes follow the records aligned");

const char FORMAT_MESSAGE[] = "Error reading font file: incorrect file format\n";
const char DUPLICATE_MESSAGE[] = "Error reading font file: encountered symbols in font\n";

void report(const char* message) {
    if (vectorFontState.consoleMessages == VFONT_ON) std::fputs(message, stdout);
}

// Every triangle index and contour end must name one of the glyph's vertices, and vertices
// need at least one contour to belong to; the drawers rely on both. The largest index is found
// without an early exit, which lets the compiler keep several bytes in flight.
bool indexesValid(const VectorSymbol& g) {
    unsigned char highest = 0;
    const std::size_t n = 3u * g.triangleCount;
    for (std::size_t i = 0; i < n; ++i)
        highest = g.triangles[i] > highest ? g.triangles[i] : highest;
    for (std::size_t k = 0; k < g.contourCount; ++k)
        highest = g.contourEnds[k] > highest ? g.contourEnds[k] : highest;
    if ((n > 0 || g.contourCount > 0) && highest >= g.vertexCount) return false;
    return g.vertexCount == 0 || g.contourCount > 0;
}

// The extent rule, scanned in file order: starting at 10, -10, 10, -10, each extent takes a
// vertex's coordinate when it is strictly smaller (larger).
void scanExtentsInOrder(const float* xy, std::size_t v, float lo[2], float hi[2]) {
    lo[0] = lo[1] = 10.0f;
    hi[0] = hi[1] = -10.0f;
    for (std::size_t j = 0; j < v; ++j)
        for (int c = 0; c < 2; ++c) {
            const float p = xy[2 * j + c];
            if (p < lo[c]) lo[c] = p;
            if (p > hi[c]) hi[c] = p;
        }
}

// The extent rule over two vertices (x, y, x, y) per vector, two vectors per step, which breaks
// the chain of dependent comparisons of the plain scan. Values that compare equal are equal in
// bits except +0 and -0, so when an extent comes out zero the plain scan decides which zero the
// rule keeps.
void scanExtents(const float* xy, std::size_t v, VectorSymbol* g) {
    float lo[2], hi[2];
#if defined(__GNUC__)
    typedef float Pair2 __attribute__((vector_size(16)));
    Pair2 vlo = {10.0f, 10.0f, 10.0f, 10.0f}, vhi = {-10.0f, -10.0f, -10.0f, -10.0f};
    Pair2 wlo = vlo, whi = vhi;
    std::size_t j = 0;
    for (; j + 4 <= v; j += 4) {
        Pair2 p, q;
        std::memcpy(&p, xy + 2 * j, sizeof p);
        std::memcpy(&q, xy + 2 * j + 4, sizeof q);
        vlo = p < vlo ? p : vlo;
        vhi = p > vhi ? p : vhi;
        wlo = q < wlo ? q : wlo;
        whi = q > whi ? q : whi;
    }
    vlo = wlo < vlo ? wlo : vlo;
    vhi = whi > vhi ? whi : vhi;
    lo[0] = vlo[2] < vlo[0] ? vlo[2] : vlo[0];
    lo[1] = vlo[3] < vlo[1] ? vlo[3] : vlo[1];
    hi[0] = vhi[2] > vhi[0] ? vhi[2] : vhi[0];
    hi[1] = vhi[3] > vhi[1] ? vhi[3] : vhi[1];
    for (; j < v; ++j)
        for (int c = 0; c < 2; ++c) {
            const float p = xy[2 * j + c];
            if (p < lo[c]) lo[c] = p;
            if (p > hi[c]) hi[c] = p;
        }
    if (lo[0] == 0.0f || lo[1] == 0.0f || hi[0] == 0.0f || hi[1] == 0.0f)
        scanExtentsInOrder(xy, v, lo, hi);
#else
    scanExtentsInOrder(xy, v, lo, hi);
#endif
    g->minX = lo[0];
    g->maxX = hi[0];
    g->minY = lo[1];
    g->maxY = hi[1];
}

enum class RecordResult { ok, duplicate, malformed };

// Reads record `index` of the file standing at data + RECORD_AREA: its record goes to slot
// `index` of the record area, its arrays move back to `*write` (rounded up to a float boundary),
// which then points past them. The write position never passes the record being read: each
// record's arrays lose its 4 header bytes and gain at most 3 bytes of alignment.
RecordResult readRecord(ByteCursor& cur, unsigned char* data, unsigned index, std::size_t* write,
                        VectorFont* font) {
    unsigned char head[4];
    if (!cursorBytes(cur, head, sizeof head)) return RecordResult::malformed;
    const unsigned char code = head[0], v = head[1], t = head[2], k = head[3];
    if (font->symbols[code]) return RecordResult::duplicate;
    // 8V + 3T + K is at most 3060 for byte counts, so it cannot overflow.
    const std::size_t body = 8u * v + 3u * t + k;
    if (body > cursorRemaining(cur)) return RecordResult::malformed;
    const std::size_t to = (*write + alignof(float) - 1) / alignof(float) * alignof(float);
    // The vertices become host-order floats and the index bytes follow them, both moved back
    // in place by the cursor.
    float* vertices = reinterpret_cast<float*>(data + to);
    cursorF32LEArray(cur, vertices, 2u * v);
    cursorBytes(cur, data + to + 8u * v, 3u * t + k);
    *write = to + body;

    VectorSymbol* g = reinterpret_cast<VectorSymbol*>(data) + index;
    g->vertexCount = v;
    g->triangleCount = t;
    g->contourCount = k;
    g->vertices = vertices;
    g->triangles = data + to + 8u * v;
    g->contourEnds = g->triangles + 3u * t;
    font->symbols[code] = g;

    scanExtents(g->vertices, v, g);
    if (!indexesValid(*g)) return RecordResult::malformed;
    return RecordResult::ok;
}

// Moves the glyph data into a block of exactly `used` bytes, so that bytes the file carried
// after its last record are not kept with the font. Without memory for it the larger block stays.
void keepOnly(VectorFont* font, std::size_t used) {
    unsigned char* from = font->glyphData;
    unsigned char* to = static_cast<unsigned char*>(std::malloc(used));
    if (!to) return;
    std::memcpy(to, from, used);
    VectorSymbol* records = reinterpret_cast<VectorSymbol*>(to);
    for (VectorSymbol*& g : font->symbols)
        if (g) g = records + (g - reinterpret_cast<VectorSymbol*>(from));
    for (unsigned i = 0; i < font->symbolCount; ++i) {
        VectorSymbol& g = records[i];
        g.vertices =
            reinterpret_cast<float*>(to + (reinterpret_cast<unsigned char*>(g.vertices) - from));
        g.triangles = to + (g.triangles - from);
        g.contourEnds = to + (g.contourEnds - from);
    }
    std::free(from);
    font->glyphData = to;
}

// Parses the `size` bytes of a file standing at data + RECORD_AREA, in place. On success the
// font owns `data` as its glyph data; on failure `data` is freed and the glyph table is empty.
int parseInPlace(unsigned char* data, std::size_t size, VectorFont* font) {
    ByteCursor cur = cursorOver(data + RECORD_AREA, size);
    char magic[4] = {0, 0, 0, 0};
    // A file shorter than the magic leaves zeros behind, which compare unequal like a wrong magic.
    cursorBytes(cur, magic, 3);
    if (std::strcmp(magic, "GLF") != 0) {
        std::free(data);
        report(FORMAT_MESSAGE);
        return -1;
    }
    std::memset(font->name, 0, sizeof font->name);
    cursorBytes(cur, font->name, NAME_SIZE);
    font->name[NAME_SIZE] = '\0';
    font->symbolCount = cursorU8(cur);
    for (VectorSymbol*& g : font->symbols) g = nullptr;
    font->glyphData = data;
    cursorSkip(cur, RESERVED_SIZE);
    if (cur.failed) {
        vfontFreeGlyphs(font);
        report(FORMAT_MESSAGE);
        return -1;
    }

    std::size_t write = RECORD_AREA + cur.pos;
    for (unsigned i = 0; i < font->symbolCount; ++i) {
        const RecordResult r = readRecord(cur, data, i, &write, font);
        if (r == RecordResult::ok) continue;
        vfontFreeGlyphs(font);
        if (r == RecordResult::duplicate) report(DUPLICATE_MESSAGE);
        if (r == RecordResult::malformed) report(FORMAT_MESSAGE);
        return -1;
    }
    if (cursorRemaining(cur) > 0) keepOnly(font, write);
    return 0;
}

}  // namespace

int isLittleEndianHost(void) { return hostIsLittleEndian() ? 1 : 0; }

int vfontReadMemory(const unsigned char* data, std::size_t size, VectorFont* font) {
    // Every font's records fit in MAX_FILE_SIZE; bytes after the last record are never read.
    const std::size_t used = size < MAX_FILE_SIZE ? size : MAX_FILE_SIZE;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(RECORD_AREA + used));
    if (!block) return -1;
    if (used) std::memcpy(block + RECORD_AREA, data, used);
    return parseInPlace(block, used, font);
}

int vfontReadFile(const char* path, VectorFont* font) {
    if (!path) return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    unsigned char* block = nullptr;
    std::size_t size = 0;
    // Every font's records fit in MAX_FILE_SIZE, so the read stops there whatever follows them.
    const bool read = readFileUpToAfter(file, MAX_FILE_SIZE, RECORD_AREA, &block, &size);
    std::fclose(file);
    if (!read) {
        report(FORMAT_MESSAGE);
        return -1;
    }
    return parseInPlace(block, size, font);
}

namespace {

// Fills the lowest empty slot with what `read` parses and makes it current.
template <class Read>
int loadInto(Read read) {
    VectorFontState& s = vectorFontState;
    int slot = 0;
    while (slot < VFONT_MAX_FONTS && s.fonts[slot]) ++slot;
    if (slot == VFONT_MAX_FONTS) return -1;
    VectorFont* font = static_cast<VectorFont*>(std::calloc(1, sizeof(VectorFont)));
    if (!font) return -1;
    if (read(font) != 0) {
        vfontFreeFont(font);
        return -1;
    }
    s.fonts[slot] = font;
    s.currentFont = slot;
    return slot;
}

}  // namespace

int vfontLoad(const char* path) {
    return loadInto([path](VectorFont* font) { return vfontReadFile(path, font); });
}

int vfontLoadMemory(const void* data, size_t size) {
    if (!data && size) return -1;
    return loadInto([data, size](VectorFont* font) {
        return vfontReadMemory(static_cast<const unsigned char*>(data), size, font);
    });
}
