// bmf_file.h - the bytes of a ".bmf" file: magic, name field, glyph table, SGI picture.
#ifndef QUILLBROOK_TOOLS_BMF_FILE_H
#define QUILLBROOK_TOOLS_BMF_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "bmf_render.h"
#include "sgi_writer.h"

// Length of the name field of the file header.
constexpr int BMF_NAME_BYTES = 96;

// The whole file. Each present glyph's record gives its cell as fractions of the picture; a name
// longer than the field is cut (the field need not be terminated; readers ignore it).
std::vector<std::uint8_t> bmfEncodeFile(const std::string& name,
                                        const std::vector<BmfGlyph>& glyphs, int cellHeight,
                                        const SgiPicture& picture, bool runLength);

#endif
