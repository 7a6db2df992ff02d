// glf_fixture.cpp - the ".glf" byte builder for the vector font tests.
#include "glf_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "test_platform.h"

namespace {

// Builds font files as byte vectors and puts them on disk for a loader to read. A glyph
// description goes through glfBytes, which lays out a 128-byte header and then the records, while
// putF32LE turns a coordinate into four bytes, lowest first, whatever the host's byte order.
// writeTempFile stores the result under a numbered path and remembers it in a static list, whose
// destructor deletes the files when the program exits.
void putF32LE(std::vector<unsigned char>& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> glfBytes(const std::vector<GlyphSpec>& glyphs, const std::string& name,
                                    int declared) {
    std::vector<unsigned char> out = {'G', 'L', 'F'};
    for (std::size_t i = 0; i < 96; ++i)
        out.push_back(i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    // The cast keeps the low eight bits, so 256 glyphs would be stored as a count of 0.
    out.push_back(static_cast<unsigned char>(declared >= 0 ? declared : int(glyphs.size())));
    // 3 + 96 + 1 = 100 bytes stand here, so this adds 28 zeros.
    out.resize(128, 0);
    for (const GlyphSpec& g : glyphs) {
        out.push_back(g.code);
        out.push_back(static_cast<unsigned char>(g.xy.size() / 2));
        out.push_back(static_cast<unsigned char>(g.triangles.size() / 3));
        out.push_back(static_cast<unsigned char>(g.contourEnds.size()));
        for (float f : g.xy) putF32LE(out, f);
        out.insert(out.end(), g.triangles.begin(), g.triangles.end());
        out.insert(out.end(), g.contourEnds.begin(), g.contourEnds.end());
    }
    return out;
}

GlyphSpec boxGlyph(unsigned char code, float x0, float y0, float x1, float y1) {
    return {code, {x0, y0, x1, y0, x1, y1, x0, y1}, {0, 1, 2, 0, 2, 3}, {3}};
}

namespace {

// Removes the files written by one test program when it ends.
struct TempFiles {
    std::vector<std::string> paths;
    ~TempFiles() {
        for (const std::string& p : paths) std::remove(p.c_str());
    }
};

}  // namespace

std::string writeTempFile(const std::vector<unsigned char>& bytes, const std::string& stem) {
    static TempFiles written;
    static int counter = 0;
    const std::string path =
        qbtest::privateTempDir() + "/" + stem + "_" + std::to_string(++counter) + ".glf";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    // Recorded after the open succeeds: a path that could not be opened is still returned, but is
    // not removed at exit.
    written.paths.push_back(path);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
