// text_fixture.h - fonts from Debian's font packages, a context per test, and small helpers.
#ifndef QUILLBROOK_TESTS_TEXT_FIXTURE_H
#define QUILLBROOK_TESTS_TEXT_FIXTURE_H

#include <quillbrook/tfont.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace textfix {

// Gives the text tests their common ground: fixed font paths with a check that they exist, a way
// to read a command's output, an owner for the library context, and a builder that returns a
// layout's mesh in vectors. The paths are only names, so a test has to check a font before relying
// on it. The mesh builder works on whatever layout the given context currently holds, so text must
// be laid out first.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kDeva = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kArabic = "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf";
constexpr const char* kInter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
constexpr const char* kGaramondOtf = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";

inline bool exists(const char* path) {
    struct stat st;
    // Any stat error counts as missing, including a directory that may not be searched.
    return stat(path, &st) == 0;
}

// Skips the test, naming the file, when a font package is not installed.
#define TEXT_NEED_FONT(path)                                                              \
    do {                                                                                  \
        if (!textfix::exists(path)) GTEST_SKIP() << "font not installed: " << (path);     \
    } while (0)

// What a command prints on standard output ("" when it cannot be started).
inline std::string run(const std::string& command) {
    std::string out;
    // The string goes through the shell, so callers must quote paths themselves. The exit status
    // is dropped and standard error is not captured, which leaves the returned text as the only
    // sign of success.
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

struct Context {
    TfontContext* ctx = tfontCreate(0);
    ~Context() { tfontDestroy(ctx); }
    Context() = default;
    // The destructor destroys the context, so a copy would destroy the same one twice.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

// The two-call pattern with vectors.
struct Mesh {
    // Two or three floats per vertex, depending on the style; normals take three in either case.
    std::vector<float> positions, normals;
    std::vector<TfontIndex> indices;
    std::vector<unsigned int> glyphFirst;
    // The code of the second call, or of the first when that one already failed.
    int result = 0;
};

inline Mesh meshOf(TfontContext* ctx, int style, float depth, unsigned int glyphCount = 0) {
    Mesh out;
    TfontMesh m;
    // Zeroed buffers and capacities make the first call a pure count.
    std::memset(&m, 0, sizeof m);
    int first = tfontLayoutMesh(ctx, style, depth, &m);
    // TFONT_SHORT is the normal answer when there is no room yet, so only other errors stop here,
    // with the vectors left empty.
    if (first != TFONT_SHORT && first != TFONT_OK) {
        out.result = first;
        return out;
    }
    // The frame flag can be combined with a style and would defeat the comparisons below if left
    // in.
    const int plain = style & ~TFONT_MESH_GLYPH_FRAME;
    int dims = (plain == TFONT_MESH_SOLID_3D || plain == TFONT_MESH_WIRE_3D) ? 3 : 2;
    // The spare element keeps data() non-null even for an empty mesh. Four vertices in 3D get 13
    // floats here and are cut to 12 at the end.
    out.positions.resize(static_cast<std::size_t>(m.vertexCount) * dims + 1);
    out.normals.resize(static_cast<std::size_t>(m.vertexCount) * 3 + 1);
    out.indices.resize(m.indexCount + 1);
    out.glyphFirst.resize(glyphCount + 1);
    m.positions = out.positions.data();
    // Other styles get no normals buffer, so their normals vector comes back as zeros.
    m.normals = plain == TFONT_MESH_SOLID_3D ? out.normals.data() : nullptr;
    m.indices = out.indices.data();
    m.glyphFirstIndex = glyphCount ? out.glyphFirst.data() : nullptr;
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    m.glyphCapacity = glyphCount;
    out.result = tfontLayoutMesh(ctx, style, depth, &m);
    // Cuts off the spare elements, using the counts the second call left in the struct.
    out.positions.resize(static_cast<std::size_t>(m.vertexCount) * dims);
    out.normals.resize(static_cast<std::size_t>(m.vertexCount) * 3);
    out.indices.resize(m.indexCount);
    out.glyphFirst.resize(glyphCount);
    return out;
}

}  // namespace textfix

#endif
