// png_file.h - encodes an RGB picture as a PNG file through libpng.
#ifndef QUILLBROOK_FONTSHEET_PNG_FILE_H
#define QUILLBROOK_FONTSHEET_PNG_FILE_H

#include <vector>

// Encodes width x height RGB pixels, 3 bytes each, rows given bottom row first (as glReadPixels
// returns them), as the bytes of an 8-bit RGB PNG file with the top row first. Returns false
// when the sizes disagree or libpng fails.
bool encodeRgbPng(const std::vector<unsigned char>& bottomUpRgb, int width, int height,
                  std::vector<unsigned char>* png);

#endif
