// bmf_file.cpp - encoding of a ".bmf" file.
#include "bmf_file.h"

#include <algorithm>
#include <cstring>

#include <quillbrook/bfont.h>

namespace {

// Builds the font file in a zero-filled header buffer, writes each present glyph's cell as four
// fractions of the picture through putFloatLE, then appends the encoded picture. The glyphs must
// already be packed, since their atlas positions are read here. Floats are stored lowest byte
// first by shifting, so the host's byte order does not affect the result.
void putFloatLE(std::vector<std::uint8_t>& b, std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> bmfEncodeFile(const std::string& name,
                                        const std::vector<BmfGlyph>& glyphs, int cellHeight,
                                        const SgiPicture& picture, bool runLength) {
    // Magic, name field, glyph table, then the picture at BFONT_SGI_OFFSET.
    std::vector<std::uint8_t> file(BFONT_SGI_OFFSET, 0);
    std::memcpy(file.data(), "BMF", 3);
    std::memcpy(&file[3], name.data(),
                std::min<std::size_t>(name.size(), static_cast<std::size_t>(BMF_NAME_BYTES)));
    const float width = static_cast<float>(picture.width);
    const float height = static_cast<float>(picture.height);
    for (std::size_t code = 0; code < glyphs.size() && code < BMF_CODES; ++code) {
        const BmfGlyph& g = glyphs[code];
        if (!g.present) continue;
        // Records are four 4-byte floats indexed by code, so code 65 starts at 3 + 96 + 65 * 16 =
        // 1139; skipped codes keep their zeros.
        std::size_t at = 3 + BMF_NAME_BYTES + code * 16;
        putFloatLE(file, at, static_cast<float>(g.atlasX) / width);
        putFloatLE(file, at + 4, static_cast<float>(g.atlasY) / height);
        putFloatLE(file, at + 8, static_cast<float>(g.cellWidth) / width);
        putFloatLE(file, at + 12, static_cast<float>(cellHeight) / height);
    }
    std::vector<std::uint8_t> sgi = writeSgi(picture, runLength, name);
    file.insert(file.end(), sgi.begin(), sgi.end());
    return file;
}
