// bmf_fixture.cpp - byte-level builders for ".bmf" test files.
#include "bmf_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "test_platform.h"

// Builds SGI pictures and glyph files in memory as byte vectors and can write such a vector to a
// temporary file. A picture starts as a header, and its rows are appended behind it, raw or
// run-length encoded. The glyph file then copies a finished picture in behind its own fixed-size
// front part. The two put functions overwrite bytes that already exist, so a caller must size the
// vector first.
void put16BE(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void put32BE(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

Bytes sgiHeader(std::uint8_t storage, std::uint16_t xsize, std::uint16_t ysize,
                std::uint16_t zsize) {
    Bytes h(512, 0);
    put16BE(h, 0, 474);
    h[2] = storage;
    h[3] = 1;
    put16BE(h, 4, zsize > 1 ? 3 : 2);
    put16BE(h, 6, xsize);
    put16BE(h, 8, ysize);
    put16BE(h, 10, zsize);
    put32BE(h, 16, 255);  // pixmax
    return h;
}

Bytes sgiVerbatim(std::uint16_t xsize, std::uint16_t ysize, const std::vector<Bytes>& planes) {
    Bytes b = sgiHeader(0, xsize, ysize, static_cast<std::uint16_t>(planes.size()));
    for (const Bytes& p : planes) b.insert(b.end(), p.begin(), p.end());
    return b;
}

Bytes sgiEncodedRows(std::uint16_t xsize, std::uint16_t ysize, std::uint16_t zsize,
                     const std::vector<Bytes>& encodedRows) {
    Bytes b = sgiHeader(1, xsize, ysize, zsize);
    std::size_t n = encodedRows.size();
    // Two tables follow the header: n row starts, then n row lengths, 4 bytes each. With n = 2 the
    // starts lie at 512 and 516, the lengths at 520 and 524, and the first row at 528.
    std::size_t tables = b.size();
    b.resize(tables + 8 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // The size before the insert is this row's file offset, so the start must be stored before
        // the row is appended.
        put32BE(b, tables + 4 * i, static_cast<std::uint32_t>(b.size()));
        put32BE(b, tables + 4 * (n + i), static_cast<std::uint32_t>(encodedRows[i].size()));
        b.insert(b.end(), encodedRows[i].begin(), encodedRows[i].end());
    }
    return b;
}

Bytes encodeRow(const std::uint8_t* row, std::size_t n) {
    Bytes out;
    std::size_t i = 0;
    while (i < n) {
        // Counts stop at 127 because the high bit of the count byte marks a literal packet. The
        // row 5 5 5 9 becomes 3, 5, 0x81, 9, 0.
        std::size_t run = 1;
        while (i + run < n && run < 127 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t start = i, len = 0;
        // A literal ends where three equal bytes begin, leaving them to the next round as a run.
        // Pairs stay in the literal.
        while (i < n && len < 127 && !(i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])) {
            ++i;
            ++len;
        }
        out.push_back(static_cast<std::uint8_t>(0x80 | len));
        out.insert(out.end(), row + start, row + start + len);
    }
    out.push_back(0);
    return out;
}

Bytes sgiRunLength(std::uint16_t xsize, std::uint16_t ysize, const std::vector<Bytes>& planes) {
    std::vector<Bytes> rows;
    for (const Bytes& p : planes)
        for (std::size_t y = 0; y < ysize; ++y) rows.push_back(encodeRow(&p[y * xsize], xsize));
    return sgiEncodedRows(xsize, ysize, static_cast<std::uint16_t>(planes.size()), rows);
}

Bytes bmfFile(const std::vector<GlyphRect>& glyphs, const Bytes& picture) {
    // 3 magic bytes, 96 for the name and 256 records of 16 bytes make 4195.
    Bytes b(4195, 0);
    std::memcpy(b.data(), "BMF", 3);
    std::memcpy(b.data() + 3, "fixture", 7);
    for (std::size_t c = 0; c < glyphs.size() && c < 256; ++c) {
        const float v[4] = {glyphs[c].x, glyphs[c].y, glyphs[c].width, glyphs[c].height};
        for (int k = 0; k < 4; ++k) {
            std::uint32_t bits;
            std::memcpy(&bits, &v[k], 4);
            // Floats go in low byte first whatever the host's order, unlike the big-endian
            // picture.
            for (int i = 0; i < 4; ++i)
                b[99 + c * 16 + k * 4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
    }
    b.insert(b.end(), picture.begin(), picture.end());
    return b;
}

std::string tempDir() { return qbtest::privateTempDir(); }

std::string writeTempFile(const Bytes& bytes, const std::string& name) {
    std::string path = tempDir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The path comes back even when the open fails, so a caller cannot tell from the result.
    if (!f) return path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

int openDescriptorCount() { return qbtest::openDescriptorCount(); }
