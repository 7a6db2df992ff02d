// png_file.h - writes an RGB picture as a PNG file through libpng.
#ifndef QUILLBROOK_FONTSHEET_PNG_FILE_H
#define QUILLBROOK_FONTSHEET_PNG_FILE_H

#include <string>
#include <vector>

// Writes width x height RGB pixels, 3 bytes each, rows given bottom row first (as glReadPixels
// returns them), to path as an 8-bit RGB PNG with the top row first. Returns false when the file
// cannot be written; a file left half written is removed.
bool writeRgbPng(const std::string& path, const std::vector<unsigned char>& bottomUpRgb, int width,
                 int height);

#endif
