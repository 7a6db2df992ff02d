// stl_read.cpp - binary STL read back through the bounds-checked cursor.
#include "stl_read.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/byte_reader.h"

namespace {

// Turns the bytes of a binary STL into either a list of facets or a welded indexed mesh, and
// offers both for files as gtest assertions. Both parsers take the same path: readCount matches
// the size to the header's count, then readFacet runs once per facet on the same advancing cursor,
// and a failure leaves the output empty. The indexed parser passes each corner through Welder,
// which numbers vertices in order of first appearance. For files, readAs holds the buffer for the
// length of one parse.
constexpr std::size_t HEADER_BYTES = 84, FACET_BYTES = 50;
// Far beyond any mesh the tests make (the long text's are a few hundred MB); it also keeps the
// corner count, and so every vertex number, within 32 bits.
constexpr std::size_t MAX_FILE_BYTES = std::size_t{1} << 32;

// Checks the header's facet count against the size before anything is allocated; leaves the
// cursor on the first facet.
bool readCount(ByteCursor& c, std::uint32_t* count, std::string* why) {
    const std::size_t size = c.size;
    unsigned char b[4];
    if (!cursorSkip(c, 80) || !cursorBytes(c, b, 4)) {
        *why = "not a binary STL: " + std::to_string(size) + " bytes, shorter than its " +
               std::to_string(HEADER_BYTES) + "-byte header";
        return false;
    }
    *count = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
             (std::uint32_t{b[3]} << 24);
    // Checked arithmetic, since a large count times 50 could wrap a 32-bit size_t and match a
    // small file. The match must be exact: 2 facets need 2 * 50 + 84 = 184 bytes, so 183 is
    // reported as truncated and 185 as bytes after the last facet.
    std::size_t expected = 0;
    const bool fits = checkedMul(*count, FACET_BYTES, &expected) &&
                      checkedAdd(expected, HEADER_BYTES, &expected);
    if (fits && expected == size) return true;
    const std::string facets = std::to_string(*count) + " facets take " +
                               (fits ? std::to_string(expected) : std::string("more")) +
                               " bytes, the file holds " + std::to_string(size);
    *why = !fits || size < expected ? "truncated: its header's " + facets
                                    : "bytes after the last facet: its header's " + facets;
    return false;
}

// One facet's twelve floats; false with *why where the bytes end early (which the count check
// rules out) or a corner is not finite.
bool readFacet(ByteCursor& c, std::uint32_t index, float v[12], std::string* why) {
    // Twelve floats take 48 bytes; skipping 2 more completes the 50, so the next call starts on a
    // facet boundary.
    if (!cursorF32LEArray(c, v, 12) || !cursorSkip(c, 2)) {
        *why = "truncated in facet " + std::to_string(index);
        return false;
    }
    // Starts at 3 because v[0] to v[2] are the normal, which may be non-finite without failing the
    // read.
    for (int k = 3; k < 12; ++k)
        if (!std::isfinite(v[k])) {
            *why = "facet " + std::to_string(index) + " has a corner that is not finite";
            return false;
        }
    return true;
}

// Corners welded by their bits in an open-addressed table of vertex numbers (the long text's
// meshes have millions of corners), kept at most half full.
struct Welder {
    IndexedMesh* mesh;
    std::vector<std::uint32_t> slots;  // vertex number + 1; 0 is a free slot
    // Also the number the next new vertex gets, so it must stay equal to positions.size() / 3; the
    // mesh has to start empty.
    std::size_t vertices = 0;

    // Multiplication carries differences only upward, and floats such as 1.0 have all-zero low
    // bits. The final shift folds high bits down, because the table's mask keeps only the low
    // ones.
    static std::size_t hashOf(const std::uint32_t b[3]) {
        std::uint64_t h = b[0];
        h = h * 0x9E3779B97F4A7C15ull ^ b[1];
        h = h * 0x9E3779B97F4A7C15ull ^ b[2];
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    void bitsOf(std::uint32_t vertex, std::uint32_t b[3]) const {
        std::memcpy(b, &mesh->positions[3 * std::size_t{vertex}], 12);
    }
    // Does not look for duplicates: the vertex must not be in the table yet. The probe ends only
    // because a free slot exists, and the mask works only while the size is a power of two.
    void place(std::uint32_t vertex, const std::uint32_t b[3]) {
        const std::size_t mask = slots.size() - 1;
        std::size_t at = hashOf(b) & mask;
        while (slots[at]) at = (at + 1) & mask;
        slots[at] = vertex + 1;
    }
    // A vertex's slot depends on the table size, so doubling means placing every vertex again,
    // from its bits in the mesh.
    void grow() {
        slots.assign(slots.empty() ? 1024 : 2 * slots.size(), 0);
        std::uint32_t b[3];
        for (std::size_t v = 0; v < vertices; ++v) {
            bitsOf(static_cast<std::uint32_t>(v), b);
            place(static_cast<std::uint32_t>(v), b);
        }
    }
    std::uint32_t idOf(const float p[3]) {
        // Must come before the mask is taken, as it changes the size. It also makes the first
        // table: 2 * 1 > 0 gives 1024 slots, and with 512 vertices stored, 2 * 513 > 1024 gives
        // 2048.
        if (2 * (vertices + 1) > slots.size()) grow();
        std::uint32_t b[3], other[3];
        std::memcpy(b, p, 12);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = hashOf(b) & mask;; at = (at + 1) & mask) {
            // Entries are never removed singly, so a free slot on the probe path proves the corner
            // is new.
            if (!slots[at]) break;
            bitsOf(slots[at] - 1, other);
            if (std::memcmp(b, other, 12) == 0) return slots[at] - 1;
        }
        const std::uint32_t id = static_cast<std::uint32_t>(vertices++);
        mesh->positions.insert(mesh->positions.end(), {p[0], p[1], p[2]});
        place(id, b);
        return id;
    }
};

// The file's bytes, or false with *why.
bool readFile(const std::string& path, unsigned char** data, std::size_t* size, std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    const bool ok = readRestOfFile(f, MAX_FILE_BYTES, data, size);
    std::fclose(f);
    if (!ok) *why = "cannot read it whole (unreadable, or larger than 4 GiB)";
    return ok;
}

template <typename View, typename Parse>
::testing::AssertionResult readAs(const std::string& path, View* out, Parse parse) {
    *out = View{};
    // Null until the read fills it, so the free below is harmless when the file cannot be opened.
    unsigned char* data = nullptr;
    std::size_t size = 0;
    std::string why;
    bool ok = readFile(path, &data, &size, &why);
    if (ok) ok = parse(data, size, out, &why);
    std::free(data);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << path << "': " << why;
}

}  // namespace

bool stlParseFacets(const unsigned char* data, std::size_t size, std::vector<StlFacet>* out,
                    std::string* why) {
    out->clear();
    ByteCursor c = cursorOver(data, size);
    std::uint32_t count = 0;
    if (!readCount(c, &count, why)) return false;
    out->reserve(count);
    for (std::uint32_t t = 0; t < count; ++t) {
        float v[12];
        if (!readFacet(c, t, v, why)) {
            out->clear();
            return false;
        }
        StlFacet facet;
        // The first 3 floats are the normal, the other 9 the corners.
        std::memcpy(facet.normal, v, sizeof facet.normal);
        std::memcpy(facet.corners, v + 3, sizeof facet.corners);
        out->push_back(facet);
    }
    return true;
}

bool stlParseIndexed(const unsigned char* data, std::size_t size, IndexedMesh* out,
                     std::string* why) {
    *out = IndexedMesh{};
    ByteCursor c = cursorOver(data, size);
    std::uint32_t count = 0;
    if (!readCount(c, &count, why)) return false;
    out->indices.reserve(3 * std::size_t{count});
    Welder welder{out, {}, 0};
    for (std::uint32_t t = 0; t < count; ++t) {
        float v[12];
        if (!readFacet(c, t, v, why)) {
            *out = IndexedMesh{};
            return false;
        }
        // k starts at 1 to pass over the normal: the corners lie at v + 3, v + 6 and v + 9. A box
        // of 12 facets whose shared corners match bit for bit gives 36 indices but 8 vertices.
        for (int k = 1; k < 4; ++k) out->indices.push_back(welder.idOf(v + 3 * k));
    }
    return true;
}

::testing::AssertionResult stlReadFacets(const std::string& path, std::vector<StlFacet>* out) {
    return readAs(path, out, stlParseFacets);
}

::testing::AssertionResult stlReadIndexed(const std::string& path, IndexedMesh* out) {
    return readAs(path, out, stlParseIndexed);
}

StlBox stlBoxOf(const IndexedMesh& mesh) {
    // Inverted infinities, so the first vertex replaces both ends and an empty mesh keeps lo above
    // hi.
    StlBox b = {{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}};
    for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::fmin(b.lo[k], mesh.positions[i + k]);
            b.hi[k] = std::fmax(b.hi[k], mesh.positions[i + k]);
        }
    return b;
}
